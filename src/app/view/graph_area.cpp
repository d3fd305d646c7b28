// The graph area widget and its image.
#include "view/graph_area.h"

#include "view/command_word.h"
#include "view/repaint.h"

#include <QMouseEvent>
#include <QPainter>

namespace quilmor {

GraphArea::GraphArea(QWidget* parent)
    : QFrame(parent), image_(1, 1, QImage::Format_RGB32), surface_(image_)
{
    setFrameStyle(QFrame::WinPanel | QFrame::Sunken);
    setAttribute(Qt::WA_OpaquePaintEvent);
    image_.fill(Qt::white);
}

void GraphArea::fit_image()
{
    const QSize size = contentsRect().size().expandedTo(QSize(1, 1));
    if (image_.size() == size)
        return;
    image_ = QImage(size, QImage::Format_RGB32);
    image_.fill(Qt::white);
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
    if (event->button() == Qt::LeftButton)
        send_command(make_command_word(cmd_graph_area, code_graph_double_click), this);
    event->accept();
}

} // namespace quilmor
