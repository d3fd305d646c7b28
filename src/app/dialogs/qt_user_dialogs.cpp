// The real dialogs behind the user-dialogs seam: message boxes, the prompt, the text window and
// the save dialog, each run modally over its owner.
#include "dialogs/import_dialog.h"
#include "dialogs/model_dialog.h"
#include "dialogs/prompt_dialog.h"
#include "dialogs/text_window.h"
#include "dialogs/user_dialogs.h"
#include "dialogs/window_places.h"
#include "dialogs/windows_1252_text.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QScreen>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>
#include <string>
#include <unistd.h>

namespace quilmor {

namespace {

// The suffix a filter names, "svg" for "SVG (*.svg)"; `otherwise` when it names none.
QString suffix_of_filter(const QString& filter, const QString& otherwise)
{
    const qsizetype start = filter.indexOf(QLatin1String("(*."));
    if (start < 0)
        return otherwise;
    const qsizetype from = start + 3;
    qsizetype end = from;
    while (end < filter.size() && filter[end].isLetterOrNumber())
        ++end;
    return end > from ? filter.mid(from, end - from) : otherwise;
}

QMessageBox::Icon message_box_icon(MessageIcon icon)
{
    switch (icon) {
    case MessageIcon::none:
        break;
    case MessageIcon::information:
        return QMessageBox::Information;
    case MessageIcon::exclamation:
        return QMessageBox::Warning;
    case MessageIcon::error:
        return QMessageBox::Critical;
    }
    return QMessageBox::NoIcon;
}

// Whether a message is too long for a message box on the screen (the box grows with its text,
// its button going off the screen): an import of thousands of columns names them all.
bool needs_scrolling(const QString& text)
{
    return text.size() > 1500 || text.count(QLatin1Char('\n')) > 20;
}

// A long message in a box of at most half the screen, its text in a list that scrolls.
void show_scrolling_message(QWidget* owner, const QString& caption, const QString& text,
                            MessageIcon icon)
{
    QDialog box(owner);
    box.setWindowTitle(caption);
    auto* layout = new QVBoxLayout(&box);
    auto* row = new QHBoxLayout;
    if (const QMessageBox::Icon shown = message_box_icon(icon); shown != QMessageBox::NoIcon) {
        auto* picture = new QLabel(&box);
        const QStyle::StandardPixmap which =
            shown == QMessageBox::Information ? QStyle::SP_MessageBoxInformation
            : shown == QMessageBox::Warning   ? QStyle::SP_MessageBoxWarning
                                              : QStyle::SP_MessageBoxCritical;
        const int size = box.style()->pixelMetric(QStyle::PM_MessageBoxIconSize);
        picture->setPixmap(box.style()->standardIcon(which).pixmap(size, size));
        picture->setAlignment(Qt::AlignTop);
        row->addWidget(picture);
    }
    auto* list = new QPlainTextEdit(text, &box);
    list->setReadOnly(true);
    list->setObjectName(QStringLiteral("message_text"));
    row->addWidget(list);
    layout->addLayout(row);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, &box);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &box, &QDialog::accept);
    layout->addWidget(buttons);
    const QRect screen =
        (owner != nullptr && owner->screen() != nullptr ? owner->screen()
                                                        : QGuiApplication::primaryScreen())
            ->availableGeometry();
    box.resize(std::min(640, screen.width() / 2), std::min(480, screen.height() / 2));
    box.exec();
}

} // namespace

void QtUserDialogs::show_message(QWidget* owner, const QString& caption, const QString& text,
                                 MessageIcon icon, MessageKind, const std::string&)
{
    if (needs_scrolling(text))
        return show_scrolling_message(owner, caption, text, icon);
    QMessageBox box(message_box_icon(icon), caption, text, QMessageBox::Ok, owner);
    // The texts hold file names, which are shown as they are: "<h1>x.dat" is no heading.
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

std::optional<QString> QtUserDialogs::ask_prompt(QWidget* owner, const QString& caption,
                                                 const QString& proposed)
{
    PromptDialog dialog(owner, caption, proposed);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.answer();
}

void QtUserDialogs::show_text_window(QWidget* owner, const std::string& file_name, bool series_text)
{
    TextWindow window(owner, file_name, series_text);
    restore_window_place(&window, "text");
    window.exec();
    keep_window_place(&window, "text");
}

std::optional<std::string> QtUserDialogs::ask_save_file_name(QWidget* owner,
                                                             const SaveRequest& request)
{
    QFileDialog dialog(owner);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setDirectory(QDir::current());
    const QString filter = request.filter_text.contains(request.filter_pattern)
                               ? request.filter_text
                               : request.filter_text + QStringLiteral(" (") +
                                     request.filter_pattern + QLatin1Char(')');
    dialog.setNameFilter(filter);
    dialog.setDefaultSuffix(request.default_suffix);
    // A bare name takes the suffix of the filter chosen, as the filter says what is saved.
    QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog,
                     [&dialog, &request](const QString& chosen) {
                         dialog.setDefaultSuffix(suffix_of_filter(chosen, request.default_suffix));
                     });
    // The dialog itself asks before an existing file is replaced.
    dialog.setOption(QFileDialog::DontConfirmOverwrite, false);
    const std::string& proposed = request.proposed_name;
    const QString shown =
        decode_file_name(QByteArrayView(proposed.data(), static_cast<qsizetype>(proposed.size())));
    if (!proposed.empty())
        dialog.selectFile(shown);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    const QString chosen = dialog.selectedFiles().constFirst();
    // The proposed file chosen as it stands keeps its name's bytes, which need not be UTF-8
    // (the dialog knows names only as text).
    if (!proposed.empty() &&
        QDir::cleanPath(chosen) == QDir::cleanPath(QDir::current().absoluteFilePath(shown))) {
        if (proposed.front() == '/')
            return proposed;
        std::string folder(4096, '\0');
        if (getcwd(folder.data(), folder.size()) != nullptr) {
            folder.resize(std::char_traits<char>::length(folder.c_str()));
            return folder + (folder.back() == '/' ? "" : "/") + proposed;
        }
    }
    return QFile::encodeName(chosen).toStdString();
}

std::optional<std::string> QtUserDialogs::ask_import_file_name(QWidget* owner)
{
    QFileDialog dialog(owner, QStringLiteral("Importa"));
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setDirectory(QDir::current());
    dialog.setNameFilters({QStringLiteral("Testo delimitato (*.csv *.CSV *.tsv *.TSV)"),
                           QStringLiteral("Tutti i file (*)")});
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return QFile::encodeName(dialog.selectedFiles().constFirst()).toStdString();
}

std::optional<ImportChoices> QtUserDialogs::ask_import_choices(QWidget* owner,
                                                               const ImportQuestion& question)
{
    ImportDialog dialog(owner, question);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.choices();
}

std::optional<ModelChoices> QtUserDialogs::ask_model_choices(QWidget* owner,
                                                             const ModelQuestion& question)
{
    ModelDialog dialog(owner, question);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.choices();
}

bool QtUserDialogs::ask_replace(QWidget* owner, const std::string& file_name)
{
    // The question and buttons of the save dialog's own, with No as the default.
    QMessageBox box(QMessageBox::Warning, replace_question_caption(),
                    replace_question_text(QFile::decodeName(QByteArray::fromStdString(file_name))),
                    QMessageBox::Yes | QMessageBox::No, owner);
    box.setDefaultButton(QMessageBox::No);
    box.setTextFormat(Qt::PlainText);
    return box.exec() == QMessageBox::Yes;
}

} // namespace quilmor
