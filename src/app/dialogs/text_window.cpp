// The text window, its loading and saving, and the value-index strip of a series file.
#include "dialogs/text_window.h"

#include "dialogs/dialog_units.h"
#include "dialogs/user_dialogs.h"
#include "dialogs/windows_1252_text.h"
#include "files/replace_file.h"
#include "workspace/workspace.h"

#include <QAction>
#include <QApplication>
#include <QFontDatabase>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPlainTextEdit>
#include <QTimer>
#include <QVBoxLayout>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <new>

namespace quilmor {

namespace {

// Shows a text file in an editable modal window and writes it back as Windows-1252 with CR LF line
// ends. The constructor reads the file before the window appears and keeps the outcome in loaded_,
// which showEvent turns into one message if the read failed. Saving runs from save_text_as through
// the save dialog and confirm_replacing to save_text_file and replace_file. For series text a
// timer polls the caret's line into the strip until done() stops it.
constexpr int value_index_interval_ms = 250;
constexpr int strip_fill_rows = 15;

// The Workspace's line height once the main window has measured it.
int general_line_height()
{
    // Until the height is measured, the application font's height plus leading stands in. The
    // strip fixes its height once, at construction, so a later measurement does not resize it.
    if (workspace.line_height > 0)
        return workspace.line_height;
    const QFontMetrics metrics(QApplication::font());
    return metrics.height() + metrics.leading();
}

// The whole content of a regular file; false when it cannot be opened or read. A FIFO or a
// device is refused rather than read, so that opening one cannot hang the window.
bool read_whole_file(const std::string& file_name, QByteArray& bytes)
{
    // O_NONBLOCK lets the open of a FIFO without a writer return at once; the S_ISREG test below
    // then refuses it.
    const int fd = ::open(file_name.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return false;
    struct stat info {};
    bool ok = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
    QByteArray content;
    if (ok) {
        try {
            // Only a hint that spares regrowing: the loop reads to the end of the file, so a size
            // that changes meanwhile does no harm.
            content.reserve(static_cast<qsizetype>(info.st_size));
        } catch (const std::bad_alloc&) {
            ok = false;
        }
    }
    char chunk[65536];
    while (ok) {
        const ssize_t got = ::read(fd, chunk, sizeof chunk);
        if (got < 0) {
            ok = false;
        } else if (got == 0) {
            break;
        } else {
            try {
                content.append(chunk, got);
            } catch (const std::bad_alloc&) {
                ok = false;
            }
        }
    }
    ::close(fd);
    // The caller's array is assigned only after a complete read, so an error halfway leaves it as
    // it was.
    if (ok)
        bytes = std::move(content);
    return ok;
}

} // namespace

ValueIndexStrip::ValueIndexStrip(QWidget* parent) : QWidget(parent)
{
    setFixedHeight(general_line_height());
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void ValueIndexStrip::set_text(const QString& text)
{
    text_ = text;
    update();
}

void ValueIndexStrip::paintEvent(QPaintEvent*)
{
    // Empty until the first tick; for text that is no series the timer never starts, and the strip
    // stays blank.
    if (text_.isEmpty())
        return;
    QPainter painter(this);
    // The band has a fixed height while the strip follows the font: in a strip 20 pixels high the
    // lowest 5 rows keep the widget's background.
    painter.fillRect(QRect(0, 0, width(), strip_fill_rows), QColor(192, 192, 192));
    painter.setPen(Qt::black);
    painter.setFont(QApplication::font());
    painter.drawText(QRect(2, 0, width() - 2, height()), Qt::AlignLeft | Qt::AlignTop, text_);
}

QString text_of_file_bytes(QByteArrayView bytes)
{
    // The document breaks lines at CR LF, LF and CR by itself.
    return decode_windows_1252(bytes);
}

QByteArray file_bytes_of_text(const QString& raw_text)
{
    QString text = raw_text;
    // The raw text separates its blocks with U+2029 and breaks lines inside a block with U+2028.
    // Nothing is added after the last block: a file "a" LF loads as the blocks "a" and "", and is
    // written as "a" CR LF.
    text.replace(QChar::ParagraphSeparator, QStringLiteral("\r\n"));
    text.replace(QChar::LineSeparator, QStringLiteral("\r\n"));
    return encode_windows_1252(text);
}

bool load_text_file(QPlainTextEdit* edit, const std::string& file_name)
{
    QByteArray bytes;
    if (!read_whole_file(file_name, bytes))
        return false;
    edit->setPlainText(text_of_file_bytes(bytes));
    return true;
}

bool save_text_file(const QPlainTextEdit* edit, const std::string& file_name)
{
    // toRawText keeps no-break spaces, which toPlainText would turn into ordinary ones.
    const QByteArray bytes = file_bytes_of_text(edit->document()->toRawText());
    return replace_file(file_name, std::string_view(bytes.constData(), bytes.size()));
}

TextWindow::TextWindow(QWidget* owner, const std::string& file_name, bool series_text)
    : QDialog(owner, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                         Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint),
      file_name_(file_name), series_text_(series_text), strip_(new ValueIndexStrip(this)),
      edit_(new QPlainTextEdit(this)), value_index_timer_(new QTimer(this))
{
    setWindowTitle(QStringLiteral("Quilmor"));
    setModal(true);

    auto* menu_bar = new QMenuBar(this);
    QMenu* file_menu = menu_bar->addMenu(QStringLiteral("&File"));
    save_ = file_menu->addAction(QStringLiteral("&Salva"));
    close_ = file_menu->addAction(QStringLiteral("&Chiudi"));
    connect(save_, &QAction::triggered, this, [this] {
        // Saving comes before reject(), while this window is still open to own the save dialog and
        // its messages.
        save_text_as();
        reject();
    });
    connect(close_, &QAction::triggered, this, &TextWindow::reject);

    edit_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    edit_->setLineWrapMode(QPlainTextEdit::NoWrap);
    edit_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    edit_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setFocusProxy(edit_);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->setMenuBar(menu_bar);
    layout->addWidget(strip_);
    layout->addWidget(edit_);

    const QRect client = dialog_units_rect(QFontMetrics(QApplication::font()), 0, 0, 230, 100);
    // The dialog units measure the area below the menu bar, so the bar's height is added.
    resize(client.width(), client.height() + menu_bar->sizeHint().height());
    if (owner)
        move(owner_client_to_global(owner, QPoint(0, 0)));

    // Building the text of a long file takes a while (about 3 s for a million lines).
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The outcome is only noted here: the window is not visible yet, so a message would have
    // nothing to stand over.
    loaded_ = load_text_file(edit_, file_name_);
    QApplication::restoreOverrideCursor();

    value_index_timer_->setInterval(value_index_interval_ms);
    connect(value_index_timer_, &QTimer::timeout, this, &TextWindow::show_value_index);
    // The first text appears one interval after the start, not at once.
    if (series_text_)
        value_index_timer_->start();
    edit_->setFocus();
}

bool TextWindow::value_index_timer_active() const
{
    return value_index_timer_->isActive();
}

void TextWindow::show_value_index()
{
    // Blocks count from 0: with the caret in the third one, blockNumber() is 2 and the strip shows
    // 3.
    const int line = edit_->textCursor().blockNumber() + 1;
    strip_->set_text(QStringLiteral("Indice valore: %1").arg(line));
}

void TextWindow::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    edit_->setFocus();
    if (!loaded_ && !load_failure_reported_) {
        // Set before the call is queued, since a window can be shown more than once and must
        // report only once. With `this` as the context, Qt drops the queued call if the window is
        // destroyed first.
        load_failure_reported_ = true;
        // After the window has appeared, so the message stands over it. The window stays open,
        // empty, to be typed in and saved: a notice, not a failure.
        QMetaObject::invokeMethod(
            this,
            [this] {
                user_dialogs().show_message(this, QStringLiteral("Quilmor"),
                                            QStringLiteral("Impossibile aprire il file!"),
                                            MessageIcon::none, MessageKind::notice);
            },
            Qt::QueuedConnection);
    }
}

bool TextWindow::save_text_as()
{
    SaveRequest request;
    request.proposed_name = file_name_;
    if (series_text_) {
        // The filter text already contains the pattern, so the real save dialog uses it as it
        // stands instead of appending the pattern again.
        request.filter_text = QStringLiteral("(*.dat)");
        request.filter_pattern = QStringLiteral("*.dat");
        request.default_suffix = QStringLiteral("dat");
    } else {
        request.filter_text = QStringLiteral("(*.txt)");
        request.filter_pattern = QStringLiteral("*.txt");
        request.default_suffix = QStringLiteral("txt");
    }
    std::optional<std::string> chosen = user_dialogs().ask_save_file_name(this, request);
    // Cancelling is not a failed write, so it answers true, as does declining the replacement
    // below.
    if (!chosen)
        return true;
    // The dialog asked about the name as typed; a file a letter case apart is asked about here.
    if (!confirm_replacing(this, *chosen, true))
        return true;
    // By now *chosen may hold the existing file's spelling, which confirm_replacing writes back
    // into it.
    bool saved = false;
    try {
        saved = save_text_file(edit_, *chosen);
    } catch (const std::bad_alloc&) {
        // The file's bytes could not be held: nothing was written.
        user_dialogs().show_message(this, QStringLiteral("Quilmor"),
                                    QStringLiteral("Memoria insufficiente"), MessageIcon::none,
                                    MessageKind::out_of_memory);
        return false;
    }
    if (!saved) {
        user_dialogs().show_message(this, QStringLiteral("Error"),
                                    QStringLiteral("Save file failed."), MessageIcon::exclamation,
                                    MessageKind::file_not_written);
        return false;
    }
    return true;
}

void TextWindow::done(int result)
{
    // Escape, the close box and both menu actions end here through reject(). The window object
    // outlives exec(), so the timer is stopped here rather than left to the destructor.
    value_index_timer_->stop();
    QDialog::done(result);
}

} // namespace quilmor
