// The graph area widget and its image.
#include "view/graph_area.h"

#include "view/chart_explore.h"
#include "view/command_word.h"
#include "view/pair_view.h"
#include "view/repaint.h"

#include <QKeySequence>
#include <QMouseEvent>
#include <QPainter>
#include <QRubberBand>
#include <QShortcut>
#include <QWheelEvent>

#include <cmath>

namespace quilmor {

namespace {

constexpr Colour white = palette[15];

} // namespace

// The members are initialised in the order of their declaration, each handed to the next, so
// image_, surface_ and recording_ must stay declared in that order. The image starts at 1 by 1, so
// there is something to draw on before the first layout.
GraphArea::GraphArea(QWidget* parent)
    : QFrame(parent), image_(1, 1, QImage::Format_RGB32), surface_(image_), recording_(surface_)
{
    setFrameStyle(QFrame::WinPanel | QFrame::Sunken);
    // Qt then doesn't erase the background before a paint, so paintEvent has to cover the whole
    // widget: the frame and the image do so together.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Without tracking, moves arrive only while a button is held, and the readout under a free
    // mouse would never show.
    setMouseTracking(true);
    recording_.fill_rectangle(0, 0, image_.width(), image_.height(), white, white);
    // Esc anywhere in the main window shows the whole series again; it does nothing while a
    // modal dialog is open, as the other keys.
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    escape->setContext(Qt::WindowShortcut);
    connect(escape, &QShortcut::activated, this, [] { graph_area_unzoom(); });
}

GraphArea::~GraphArea()
{
    stop_pair_reading();
}

QPoint GraphArea::image_point(QPointF widget_point) const
{
    // Takes off the frame, so (0, 0) is the image's first pixel: with a frame 2 wide, (10.6, 7.2)
    // rounds to (11, 7) and gives (9, 5). The result isn't clamped and can be negative or past the
    // image.
    return widget_point.toPoint() - contentsRect().topLeft();
}

void GraphArea::fit_image()
{
    // A QImage with no width or height is null and can't be painted on, hence at least 1 by 1.
    const QSize size = contentsRect().size().expandedTo(QSize(1, 1));
    if (image_.size() == size)
        return;
    image_ = QImage(size, QImage::Format_RGB32);
    refit_ = true;
    // The pixels of a new QImage are uninitialised until filled.
    recording_.fill_rectangle(0, 0, image_.width(), image_.height(), white, white);
}

void GraphArea::paintEvent(QPaintEvent* event)
{
    QFrame::paintEvent(event);
    QPainter painter(this);
    painter.drawImage(contentsRect().topLeft(), image_);
}

void GraphArea::resizeEvent(QResizeEvent* event)
{
    QFrame::resizeEvent(event);
    fit_image();
    // Comes after fit_image, so that the chart is drawn at the new size.
    redraw_graph_area();
}

void GraphArea::showEvent(QShowEvent* event)
{
    QFrame::showEvent(event);
    if (!shown_once_) {
        shown_once_ = true;
        fit_image();
        redraw_graph_area();
    }
}

void GraphArea::mouseDoubleClickEvent(QMouseEvent* event)
{
    // A zoomed line chart returns to the whole series; otherwise the double-click clears the
    // area as it always has.
    if (event->button() == Qt::LeftButton && !graph_area_unzoom())
        send_command(make_command_word(cmd_graph_area, code_graph_double_click), this);
    // The release that ends the double-click then finds no gesture and doesn't count as another
    // click.
    gesture_ = Gesture::none;
    event->accept();
}

void GraphArea::mousePressEvent(QMouseEvent* event)
{
    const bool band =
        event->button() == Qt::RightButton ||
        (event->button() == Qt::LeftButton && (event->modifiers() & Qt::ShiftModifier) != 0);
    if (event->button() != Qt::LeftButton && event->button() != Qt::RightButton) {
        QFrame::mousePressEvent(event);
        return;
    }
    gesture_ = Gesture::pressed;
    band_button_ = band;
    press_at_ = last_at_ = image_point(event->position());
    event->accept();
}

void GraphArea::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint at = image_point(event->position());
    if (gesture_ == Gesture::none) {
        graph_area_mouse_move(at.x(), at.y());
        event->accept();
        return;
    }
    // A press becomes a drag once the mouse has moved a few pixels.
    if (gesture_ == Gesture::pressed && (at - press_at_).manhattanLength() >= 3)
        gesture_ = band_button_ ? Gesture::band : Gesture::pan;
    // last_at_ is still the press point when the pan starts, so the first pixels aren't lost:
    // pressed at x = 100, a move to 102 does nothing, and one to 104 pans by 4.
    if (gesture_ == Gesture::pan) {
        graph_area_drag(at.x() - last_at_.x());
        last_at_ = at;
    } else if (gesture_ == Gesture::band) {
        if (band_ == nullptr)
            band_ = new QRubberBand(QRubberBand::Rectangle, this);
        const QPoint origin = contentsRect().topLeft();
        const QRect rect = QRect(press_at_ + origin, at + origin).normalized();
        band_->setGeometry(
            QRect(rect.left(), contentsRect().top(), rect.width() + 1, contentsRect().height()));
        band_->show();
    }
    event->accept();
}

void GraphArea::mouseReleaseEvent(QMouseEvent* event)
{
    const QPoint at = image_point(event->position());
    const Gesture gesture = gesture_;
    gesture_ = Gesture::none;
    if (band_ != nullptr)
        band_->hide();
    // A pan needs nothing here, its moves being applied already. A right or Shift press that never
    // became a band does nothing.
    if (gesture == Gesture::pressed && event->button() == Qt::LeftButton && !band_button_)
        graph_area_click(at.x(), at.y());
    else if (gesture == Gesture::band)
        graph_area_rubber_band(press_at_.x(), at.x());
    event->accept();
}

void GraphArea::wheelEvent(QWheelEvent* event)
{
    const QPoint at = image_point(event->position());
    // Qt reports 120 for one notch, so a finer wheel's 60 gives 0.5; a purely horizontal scroll
    // gives 0 and is ignored.
    const double steps = event->angleDelta().y() / 120.0;
    if (steps != 0)
        graph_area_wheel(at.x(), at.y(), steps);
    event->accept();
}

} // namespace quilmor
