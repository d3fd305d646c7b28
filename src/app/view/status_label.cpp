// A sunken label that can be blanked.
#include "view/status_label.h"

#include <QPainter>

namespace quilmor {

StatusLabel::StatusLabel(const QString& text, QWidget* parent) : QLabel(text, parent)
{
    setFrameStyle(QFrame::Panel | QFrame::Sunken);
    setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    setWordWrap(false);
    setTextFormat(Qt::PlainText);
}

void StatusLabel::blank()
{
    blank_ = true;
    update();
}

void StatusLabel::show_text(const std::string& text)
{
    blank_ = false;
    setText(QString::fromLocal8Bit(text.data(), static_cast<qsizetype>(text.size())));
    update();
}

void StatusLabel::paintEvent(QPaintEvent* event)
{
    if (!blank_) {
        QLabel::paintEvent(event);
        return;
    }
    QPainter painter(this);
    drawFrame(&painter);
    painter.fillRect(contentsRect(), QColor(192, 192, 192));
}

} // namespace quilmor
