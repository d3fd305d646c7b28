// The prompt dialog and ask_value, the call by which every command asks for a number or a name
// and gets the answer back.
#include "dialogs/prompt_dialog.h"

#include "dialogs/dialog_units.h"
#include "dialogs/user_dialogs.h"
#include "dialogs/windows_1252_text.h"
#include "workspace/workspace.h"

#include <QApplication>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QPushButton>

#include <algorithm>

namespace quilmor {

PromptDialog::PromptDialog(QWidget* owner, const QString& caption, const QString& proposed)
    : QDialog(owner, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                         Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint),
      question_(new QLabel(caption, this)), edit_(new QLineEdit(proposed, this)),
      cancel_(new QPushButton(QStringLiteral("A&nnulla"), this)),
      accept_(new QPushButton(QStringLiteral("&Accetta"), this))
{
    setWindowTitle(QStringLiteral("Quilmor"));
    setModal(true);
    // The layout in dialog units, widened where the question would not fit, so that it is read
    // whole; the buttons stay centred.
    const QFontMetrics metrics(QApplication::font());
    const QRect frame = dialog_units_rect(metrics, 120, 40, 100, 46);
    const QRect label = dialog_units_rect(metrics, 0, 2, 98, 12);
    const int indent = 2;
    const int needed = indent + metrics.horizontalAdvance(caption) + metrics.averageCharWidth();
    // The title bar holds the window's title beside its icon and buttons, in a font the desktop
    // may make larger than the dialog's: room for the whole title there as well.
    const int title_needed =
        metrics.horizontalAdvance(windowTitle()) * 3 / 2 + 8 * metrics.height() - frame.width();
    const int extra = std::max({0, needed - label.width(), title_needed});
    setFixedSize(frame.width() + extra, frame.height());
    if (owner)
        move(owner_client_to_global(owner, frame.topLeft()));

    question_->setGeometry(label.adjusted(0, 0, extra, 0));
    question_->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    question_->setIndent(indent);
    edit_->setGeometry(dialog_units_rect(metrics, 1, 16, 98, 14).adjusted(0, 0, extra, 0));
    cancel_->setGeometry(dialog_units_rect(metrics, 15, 34, 30, 10).translated(extra / 2, 0));
    accept_->setGeometry(dialog_units_rect(metrics, 55, 34, 30, 10).translated(extra / 2, 0));

    // Enter accepts as "&Accetta" does (handled in keyPressEvent, so that neither button looks
    // like the default one when the focus is in the field); Escape and the close box cancel as
    // "A&nnulla" does.
    for (QPushButton* button : {cancel_, accept_}) {
        button->setAutoDefault(false);
        button->setDefault(false);
    }
    connect(cancel_, &QPushButton::clicked, this, &PromptDialog::reject);
    connect(accept_, &QPushButton::clicked, this, [this] {
        answer_ = edit_->text().left(prompt_answer_limit);
        done(Accepted);
    });
    edit_->setFocus();
}

void PromptDialog::reject()
{
    answer_.clear();
    QDialog::reject();
}

void PromptDialog::keyPressEvent(QKeyEvent* event)
{
    const bool plain = (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
    if (plain && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)) {
        // On "A&nnulla" with the focus, Enter presses it as Space would.
        (focusWidget() == cancel_ ? cancel_ : accept_)->click();
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void PromptDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    edit_->setFocus();
}

QString prompt_text(const std::string& bytes)
{
    return decode_file_name(QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())));
}

std::string prompt_bytes(const QString& text)
{
    return QFile::encodeName(text).toStdString();
}

std::string ask_value(const std::string& caption, const std::string& proposed, QWidget* owner)
{
    const QString shown = prompt_text(proposed);
    const std::optional<QString> answer = user_dialogs().ask_prompt(
        owner ? owner : workspace.main_window, prompt_text(caption), shown);
    if (!answer)
        return {};
    // The proposal accepted as it stands keeps its bytes (a file name need not be UTF-8).
    if (*answer == shown && proposed.size() <= prompt_value_limit)
        return proposed;
    // Whole characters only, within both the answer's length and the field's size in bytes.
    QString text = answer->left(prompt_answer_limit);
    std::string bytes = prompt_bytes(text);
    while (bytes.size() > prompt_value_limit) {
        text.chop(text.size() >= 2 && text.back().isLowSurrogate() ? 2 : 1);
        bytes = prompt_bytes(text);
    }
    return bytes;
}

} // namespace quilmor
