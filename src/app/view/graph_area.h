// The graph area: a sunken frame whose inside is an image, the area's pixels. Every chart paints
// into the image through its drawing surface and pixel reads come from it; the widget only shows
// it. The surface keeps the drawings that make up the picture, so that an export can draw what
// the area shows again elsewhere. The area asks for redraw_graph_area when it is first shown and
// whenever its size changes. The mouse reads the charts: moving shows the value under it, a
// click moves the line chart's cursor, the wheel zooms the line chart, a drag pans it, a drag
// with Shift or the right button draws a rubber band that zooms to its range, Esc or a
// double-click shows the whole series.
#pragma once

#include "surfaces/qimage_surface.h"
#include "surfaces/recording_surface.h"

#include <QFrame>
#include <QImage>
#include <QPoint>

#include <utility>

class QRubberBand;

namespace quilmor {

class GraphArea final : public QFrame {
    Q_OBJECT
  public:
    explicit GraphArea(QWidget* parent);
    // Waits for a reading of a pair chart that runs, which would tell this area of its end.
    ~GraphArea() override;

    // The surface every drawing goes to: the image's, keeping what it draws.
    DrawingSurface& surface() { return recording_; }
    // Paints an image (the about panel's icon) at (x, y), kept like the other drawings.
    void draw_image(int x, int y, const QImage& image) { recording_.draw_image(x, y, image); }
    // The drawings that make up what the area shows (complete() false when they are not known).
    const RecordingSurface& shown_drawings() const { return recording_; }
    const DrawingSurface& image_surface() const { return surface_; }
    const QImage& image() const { return image_; }

    // Shows what the image holds now (the next paint of the widget).
    void show_image() { update(); }

    // Whether the image was made afresh for a new size (blank) since this was last asked.
    bool take_refit() { return std::exchange(refit_, false); }

  protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

  private:
    void fit_image();

    QImage image_;
    QImageSurface surface_;
    RecordingSurface recording_;
    bool shown_once_ = false;
    bool refit_ = false;

    // A press of the mouse and what it became: a click, a drag that pans, or a rubber band.
    enum class Gesture { none, pressed, pan, band };
    QPoint image_point(QPointF widget_point) const;
    Gesture gesture_ = Gesture::none;
    bool band_button_ = false;
    QPoint press_at_;
    QPoint last_at_;
    QRubberBand* band_ = nullptr;
};

} // namespace quilmor
