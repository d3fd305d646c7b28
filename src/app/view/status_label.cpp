// A sunken label that can be blanked.
#include "view/status_label.h"

#include "dialogs/windows_1252_text.h"

#include <QPainter>

namespace quilmor {

StatusLabel::StatusLabel(const QString& text, QWidget* parent)
    : QLabel(text, parent), bytes_(text.toStdString())
{
    setFrameStyle(QFrame::Panel | QFrame::Sunken);
    setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    setWordWrap(false);
    setTextFormat(Qt::PlainText);
}

void StatusLabel::blank()
{
    blank_ = Blank::asked;
    update();
}

void StatusLabel::show_text(const std::string& text)
{
    blank_ = Blank::none;
    bytes_ = text;
    setText(decode_file_name(QByteArrayView(text.data(), static_cast<qsizetype>(text.size()))));
    update();
}

void StatusLabel::paintEvent(QPaintEvent* event)
{
    if (blank_ != Blank::asked) {
        // The first paint after the silver one shows the text again.
        blank_ = Blank::none;
        QLabel::paintEvent(event);
        return;
    }
    blank_ = Blank::shown;
    QPainter painter(this);
    drawFrame(&painter);
    painter.fillRect(contentsRect(), QColor(192, 192, 192));
}

} // namespace quilmor
