// The graph area: a sunken frame whose inside is an image, the area's pixels. Every chart paints
// into the image through its drawing surface and pixel reads come from it; the widget only shows
// it. The area asks for redraw_graph_area when it is first shown and whenever its size changes.
#pragma once

#include "surfaces/qimage_surface.h"

#include <QFrame>
#include <QImage>

namespace quilmor {

class GraphArea final : public QFrame {
    Q_OBJECT
  public:
    explicit GraphArea(QWidget* parent);

    // The surface every drawing goes to: the image's own, unless redirect_drawing sent it
    // elsewhere (an export drawing the view again as vector graphics).
    DrawingSurface& surface() { return redirect_ != nullptr ? *redirect_ : surface_; }
    DrawingSurface& image_surface() { return surface_; }
    void redirect_drawing(DrawingSurface* surface) { redirect_ = surface; }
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
    DrawingSurface* redirect_ = nullptr;
    bool shown_once_ = false;
};

} // namespace quilmor
