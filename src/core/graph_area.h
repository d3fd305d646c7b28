// The graph area: a sunken frame whose inside is an image, the area's pixels. Every chart paints
// into the image through its drawing surface and pixel reads come from it; the widget only shows
// it. The area asks for redraw_graph_area when it is first shown and whenever its size changes.
#pragma once

#include "charts/qimage_surface.h"

#include <QFrame>
#include <QImage>

namespace quilmor {

class GraphArea final : public QFrame {
    Q_OBJECT
  public:
    explicit GraphArea(QWidget* parent);

    DrawingSurface& surface() { return surface_; }
    const QImage& image() const { return image_; }
    QImage& image() { return image_; }

    // Shows what the image holds now (the next paint of the widget).
    void show_image() { update(); }

  protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

  private:
    void fit_image();

    QImage image_;
    QImageSurface surface_;
    bool shown_once_ = false;
};

} // namespace quilmor
