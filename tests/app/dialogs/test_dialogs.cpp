// Tests of the prompt dialog, the text window, their openers and the user-dialogs seam: the
// dialogs' own keys and cuts on the real widgets, the rest through the scripted dialogs.
#include "commands/text_window_commands.h"
#include "dialogs/prompt_dialog.h"
#include "dialogs/text_window.h"
#include "dialogs/user_dialogs.h"
#include "dialogs/window_places.h"
#include "dialogs/windows_1252_text.h"
#include "files/replace_file.h"
#include "workspace/workspace.h"

#include "support/file_checks.h"

#include <QDialogButtonBox>
#include <QGuiApplication>
#include <QScreen>
#include <QtTest>

#include <QAction>
#include <QComboBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenuBar>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSettings>

#include <sys/stat.h>

using namespace quilmor;

namespace {

// Runs `act` on the modal dialog once exec() has shown and activated it. A dialog that `act`
// leaves open (a failed check) is closed, so the test fails instead of waiting for ever.
template <class F> void when_modal(F act, int tries = 500)
{
    // The timer is set before the caller enters exec(), so it fires inside that dialog's own event
    // loop while the caller is blocked. Whatever `act` captures by reference must therefore live
    // until exec() returns. `act` itself is copied into each new timer.
    QTimer::singleShot(10, [act, tries] {
        QWidget* modal = QApplication::activeModalWidget();
        // A window that is shown but not yet active has no focus widget, and tests that look at
        // the focus would fail, so the wait goes on. With 500 tries of 10 ms each it lasts about
        // five seconds; after that a dialog that is modal but still not active is used as it is.
        if ((!modal || !modal->isActiveWindow()) && tries > 0) {
            when_modal(act, tries - 1);
            return;
        }
        // No dialog came up in all the tries, so `act` is dropped without a word. Tests notice
        // this through variables that `act` would have set, such as a flag that stays false or a
        // number that stays -1.
        if (!modal)
            return;
        // QVERIFY and QCOMPARE inside `act` return from `act` alone, not from the test function. A
        // failed check there skips the rest of `act`, including the step that would have closed
        // the dialog.
        act(modal);
        // The pointer is still good here, because the exec() that owns the dialog is below this
        // call on the stack. The result -1 is neither Accepted (1) nor Rejected (0), so a test
        // that compares the result code also sees that the dialog was closed by force.
        if (auto* dialog = qobject_cast<QDialog*>(modal); dialog && dialog->isVisible())
            dialog->done(-1);
    });
}

// Types `text` into `widget` as key presses, accents and line ends included.
void type_text(QWidget* widget, const QString& text)
{
    // The events are built by hand because QTest::keyClicks narrows each character to Latin-1,
    // which has no euro sign and no arrow. Here the character travels as the text of the event and
    // the key code is left unknown.
    for (const QChar c : text) {
        // A line end has to arrive as the Return key, since it is the key and not the character
        // that makes the edit field start a new line.
        if (c == '\n') {
            QTest::keyClick(widget, Qt::Key_Return);
            continue;
        }
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(widget, &press);
        QApplication::sendEvent(widget, &release);
    }
}

// Installs a scripted implementation for one test and puts the real dialogs back after it.
struct Scripted {
    // The scripted dialogs live inside this object and are installed by plain pointer. The
    // destructor body runs before members are destroyed, so the pointer is taken back while they
    // still exist, also when a failed check leaves the test early.
    ScriptedUserDialogs dialogs;
    Scripted() { install_user_dialogs(&dialogs); }
    ~Scripted() { install_user_dialogs(nullptr); }
};

// Every byte value once, CR and LF left out (they are line ends, tested on their own).
std::string every_byte()
{
    std::string bytes;
    // The counter is an int because a char could not reach 256 to end the loop. The result has 254
    // bytes, one of them NUL, so its length must be taken from size() and not from a search for a
    // terminator.
    for (int b = 0; b < 256; ++b) {
        if (b != '\r' && b != '\n')
            bytes.push_back(static_cast<char>(b));
    }
    return bytes;
}

} // namespace

// Data tables hand their values over through Qt's meta-type system, which has to know std::string
// before addColumn and QFETCH can use it. The declaration must stand at global scope, ahead of the
// class that uses it.
Q_DECLARE_METATYPE(std::string)

class TestDialogs : public QObject {
    Q_OBJECT

  private slots:
    // QtTest calls this before each test function and again before each row of its data table, so
    // no row sees the flags, names or line height that an earlier one left in the global
    // workspace.
    void init() { workspace = Workspace{}; }

    void prompt_keys_close_the_dialog_data()
    {
        QTest::addColumn<QString>("way");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("Enter") << "Enter" << true;
        QTest::newRow("keypad Enter") << "keypad Enter" << true;
        QTest::newRow("Enter on Annulla") << "Enter on Annulla" << false;
        QTest::newRow("Escape") << "Escape" << false;
        QTest::newRow("close box") << "close box" << false;
    }

    // Real key events on the real dialog, after typing into its field: Enter accepts what was
    // typed, Escape and the close box cancel it (an empty answer).
    void prompt_keys_close_the_dialog()
    {
        QFETCH(QString, way);
        QFETCH(bool, accepted);
        // The proposal "0" is there to be typed over: if it were not selected when the dialog
        // opens, typing 25 would leave "025" or "250" in the field.
        PromptDialog dialog(nullptr, "numero dati?", "0");
        when_modal([&](QWidget* modal) {
            QCOMPARE(modal, static_cast<QWidget*>(&dialog));
            // The field must have the focus without a click or a Tab, so that a user can start
            // typing at once.
            QCOMPARE(QApplication::focusWidget(), dialog.edit_field());
            QTest::keyClicks(dialog.edit_field(), "25");
            if (way == "Enter")
                QTest::keyClick(dialog.edit_field(), Qt::Key_Return);
            else if (way == "keypad Enter")
                QTest::keyClick(dialog.edit_field(), Qt::Key_Enter, Qt::KeypadModifier);
            else if (way == "Enter on Annulla") {
                // With the focus on the cancel button, Enter has to press that button and not the
                // default one, so this row expects a rejected dialog although the key is the same
                // as in the first row.
                dialog.cancel_button()->setFocus();
                QTest::keyClick(dialog.cancel_button(), Qt::Key_Return);
            } else if (way == "Escape")
                QTest::keyClick(dialog.edit_field(), Qt::Key_Escape);
            else
                dialog.close();
        });
        // exec() returns only after the function above has closed the dialog, so the result code
        // and the answer checked from here on are final. The dialog object outlives exec(), which
        // is why answer() can still be asked.
        QCOMPARE(dialog.exec(), int(accepted ? QDialog::Accepted : QDialog::Rejected));
        // The proposal is selected when the dialog opens, so typing replaced it.
        QCOMPARE(dialog.answer(), accepted ? QString("25") : QString());
    }

    // The dialog is wide enough for its whole title beside the title bar's buttons, in a title
    // font half as large again as its own, and for the whole question.
    void prompt_shows_its_whole_title()
    {
        for (const char* question : {"Lunghezza periodo", "raggio dell'intervallo random?"}) {
            // The dialog is never shown in this test, so the widths measured are those its
            // constructor has already settled.
            PromptDialog dialog(nullptr, question, "0");
            const QFontMetrics metrics(QApplication::font());
            // The sum is in whole pixels: with a title 50 wide in the application font and a line
            // height of 16, the dialog must be at least 50 * 3 / 2 + 8 * 16 = 203 wide. The eight
            // line heights are the room left for the title bar's buttons.
            QVERIFY(dialog.width() >=
                    metrics.horizontalAdvance("Quilmor") * 3 / 2 + 8 * metrics.height());
            QVERIFY(dialog.findChild<QLabel*>()->width() >= metrics.horizontalAdvance(question));
        }
    }

    void prompt_answer_data()
    {
        // A null `typed` leaves the proposal alone, while an empty one deletes it. In the rows
        // below QString() gives the null value and a bare "" the empty one, so the two must not be
        // exchanged.
        QTest::addColumn<QString>("proposed");
        QTest::addColumn<QString>("typed");  // replaces the proposed text when not null
        QTest::addColumn<QString>("closer"); // a button clicked, or its mnemonic typed
        QTest::addColumn<QString>("expected");
        // The text is 70 + 13 = 83 characters long, so a cut to 79 keeps the 70 x's and
        // "012345678" and drops "9abc". The row after the cut feeds exactly 79 characters, to show
        // that the limit itself still fits.
        const QString long_answer = QString(70, 'x') + "0123456789abc";
        QTest::newRow("accept unchanged") << "6" << QString() << "Accetta"
                                          << "6";
        QTest::newRow("accept typed") << "0"
                                      << "-2.5e3"
                                      << "Accetta"
                                      << "-2.5e3";
        QTest::newRow("Alt+A accepts") << "0"
                                       << "4"
                                       << "Alt+A"
                                       << "4";
        QTest::newRow("cancel drops proposed") << "12" << QString() << "Annulla"
                                               << "";
        QTest::newRow("Alt+N cancels") << "0"
                                       << "7"
                                       << "Alt+N"
                                       << "";
        QTest::newRow("cut to 79") << "" << long_answer << "Accetta" << long_answer.left(79);
        QTest::newRow("79 kept whole")
            << "" << long_answer.left(79) << "Accetta" << long_answer.left(79);
        // An accepted empty field and a cancelled dialog both come out of ask_value as an empty
        // string, so a caller cannot tell them apart by the answer.
        QTest::newRow("empty accepted") << "3"
                                        << ""
                                        << "Accetta"
                                        << "";
    }

    // The whole protocol on the real dialog: the question and proposal in, typing, a button, the
    // answer out.
    void prompt_answer()
    {
        QFETCH(QString, proposed);
        QFETCH(QString, typed);
        QFETCH(QString, closer);
        QFETCH(QString, expected);
        when_modal([&](QWidget* modal) {
            // ask_value makes the dialog itself, so the test has no object to compare with and
            // recognises it by its type.
            auto* dialog = qobject_cast<PromptDialog*>(modal);
            QVERIFY(dialog);
            QCOMPARE(dialog->findChild<QLabel*>()->text(), QString("Numero da sommare?"));
            QCOMPARE(dialog->edit_field()->text(), proposed);
            // Clearing the field by keys, rather than relying on the selection made at opening,
            // makes the typed text the whole content. For the empty row the deletion is all that
            // happens.
            if (!typed.isNull()) {
                QTest::keyClick(dialog->edit_field(), Qt::Key_A, Qt::ControlModifier);
                QTest::keyClick(dialog->edit_field(), Qt::Key_Delete);
                QTest::keyClicks(dialog->edit_field(), typed);
            }
            if (closer == "Accetta")
                dialog->accept_button()->click();
            else if (closer == "Annulla")
                dialog->cancel_button()->click();
            else
                QTest::keyClick(dialog->edit_field(), closer == "Alt+A" ? Qt::Key_A : Qt::Key_N,
                                Qt::AltModifier);
            // A mnemonic presses its button after a short animation.
            QTRY_VERIFY(!dialog->isVisible());
        });
        // This call blocks until one of the closers above has worked; the steps queued with
        // when_modal run inside it.
        const std::string answer = ask_value("Numero da sommare?", proposed.toStdString());
        QCOMPARE(QString::fromStdString(answer), expected);
    }

    void ask_value_through_script()
    {
        Scripted s;
        QStringList reported;
        // The hook collects the captions of prompts for which the script holds no answer, so that
        // the second half of the test can check what was asked in vain.
        s.dialogs.on_unanswered = [&](const QString& what) { reported << what; };
        // The 90 characters queued break both limits in turn. The cut to 79 leaves 40 accented
        // letters and 39 y's, which in UTF-8 take 80 + 39 = 119 bytes. The result keeps 80 + 15 =
        // 95 bytes, hence the 15 y's expected below.
        s.dialogs.queue_prompt_accept(QString(40, QChar(0xE0)) + QString(50, 'y'));
        const std::string answer = ask_value("Lunghezza periodo", "12");
        // 79 characters at most, and no more bytes than the field holds, cut at a character.
        QCOMPARE(QString::fromStdString(answer), QString(40, QChar(0xE0)) + QString(15, 'y'));
        QCOMPARE(s.dialogs.prompts.size(), std::size_t(1));
        QCOMPARE(s.dialogs.prompts[0].caption, QString("Lunghezza periodo"));
        QCOMPARE(s.dialogs.prompts[0].proposed, QString("12"));
        QVERIFY(s.dialogs.script_finished());

        // The single queued answer is used up, so this prompt behaves like a cancelled one and
        // returns an empty string. It is also reported, and from then on the script no longer
        // counts as finished.
        QCOMPARE(ask_value("Lunghezza periodo", "6"), std::string());
        QCOMPARE(reported, QStringList{"Lunghezza periodo"});
        QVERIFY(!s.dialogs.script_finished());
    }

    // Answers are taken in the order queued, each kind from its own queue.
    void script_answers_in_order()
    {
        Scripted s;
        // Queued without a text, an acceptance gives back whatever the dialog proposes, so the
        // first prompt below answers "p1".
        s.dialogs.queue_prompt_accept();
        s.dialogs.queue_save_name("a.dat");
        s.dialogs.queue_prompt_cancel();
        s.dialogs.queue_prompt_accept("x");
        s.dialogs.queue_save_cancel();
        // The questions go through the installed seam and not straight to the scripted object, so
        // the test also shows that installing it took effect.
        UserDialogs& dialogs = user_dialogs();
        QCOMPARE(dialogs.ask_prompt(nullptr, "q1", "p1"), std::optional<QString>("p1"));
        QCOMPARE(dialogs.ask_prompt(nullptr, "q2", "p2"), std::optional<QString>());
        // The save name was queued between two prompts and is asked for after both of them. One
        // queue shared by the two kinds would have offered it to the second prompt.
        QCOMPARE(dialogs.ask_save_file_name(nullptr, {}), std::optional<std::string>("a.dat"));
        QCOMPARE(dialogs.ask_prompt(nullptr, "q3", "p3"), std::optional<QString>("x"));
        QCOMPARE(dialogs.ask_save_file_name(nullptr, {}), std::optional<std::string>());
        QVERIFY(s.dialogs.script_finished());
        // With nothing left to take, the answer looks the same as a cancelled dialog. The entry in
        // `unanswered` is what tells the two cases apart.
        QCOMPARE(dialogs.ask_save_file_name(nullptr, {}), std::optional<std::string>());
        QCOMPARE(s.dialogs.unanswered, std::vector<QString>{"save dialog"});
        // Installing a null pointer brings back the real dialogs, which the cast in the next line
        // proves. The destructor of `s` does the same once more at the end, so a repeated call has
        // to be harmless.
        install_user_dialogs(nullptr);
        QVERIFY(dynamic_cast<QtUserDialogs*>(&user_dialogs()));
    }

    // The strip is one line high between the menu and the edit field, at any size.
    void text_window_layout()
    {
        Scripted s;
        QTemporaryDir dir;
        const std::string path = dir.filePath("serie.dat").toStdString();
        write_bytes(path, "1\r\n");
        // The strip takes its height from the workspace. It is set before the window is built, to
        // a value the checks below can recognise.
        workspace.line_height = 23;
        TextWindow window(nullptr, path, true);
        window.show();
        // The second size is smaller than the first, so the layout is tested while shrinking as
        // well as at its opening size.
        for (const QSize size : {QSize(500, 300), QSize(200, 120)}) {
            window.resize(size);
            // The resize may reach the window a little later, so this first check is repeated
            // until it holds, and the others can then be made once. QRect::bottom() is the last
            // row inside the rectangle, y + height - 1, which explains the -1 here and the +1 in
            // the checks below.
            QTRY_COMPARE(window.edit_field()->geometry().bottom(), window.height() - 1);
            QCOMPARE(window.strip()->height(), 23);
            QCOMPARE(window.edit_field()->y(), window.strip()->geometry().bottom() + 1);
            QCOMPARE(window.edit_field()->width(), window.width());
            QCOMPARE(window.strip()->y(), window.findChild<QMenuBar*>()->geometry().bottom() + 1);
        }
        QVERIFY(s.dialogs.messages.empty());
    }

    void dialogs_stand_on_the_owners_client_area_data()
    {
        QTest::addColumn<bool>("prompt");
        QTest::newRow("prompt at (120, 40)") << true;
        QTest::newRow("text window at (0, 0)") << false;
    }

    // The places are in dialog units of the owner's client area, which in the main window
    // starts below its menu bar.
    void dialogs_stand_on_the_owners_client_area()
    {
        QFETCH(bool, prompt);
        Scripted s;
        QMainWindow owner;
        owner.menuBar()->addMenu("&Selezione");
        owner.setCentralWidget(new QWidget);
        // The owner stands away from the corner of the screen, so a place computed in screen
        // coordinates instead of the owner's would not pass by chance.
        owner.setGeometry(100, 80, 518, 320);
        owner.show();
        // Positions are compared in screen coordinates, which can be relied on only once the
        // window system has shown the owner.
        QVERIFY(QTest::qWaitForWindowExposed(&owner));
        const QWidget* client = owner.centralWidget();
        // This is a condition of the test itself: if the menu bar took no room, the client area
        // and the window would start at the same point and the checks below could not tell which
        // one was used.
        QVERIFY(client->y() > 0);
        const QFontMetrics metrics(QApplication::font());
        if (prompt) {
            PromptDialog dialog(&owner, "Lunghezza periodo", "12");
            // A horizontal dialog unit is a quarter of the average character width and a vertical
            // one an eighth of the character height. With characters 8 wide and 16 high, (120, 40)
            // becomes 120 * 8 / 4 = 240 and 40 * 16 / 8 = 80 pixels. The dialog has its place
            // before it is shown.
            QCOMPARE(dialog.pos(), client->mapToGlobal(QPoint(120 * metrics.averageCharWidth() / 4,
                                                              40 * metrics.height() / 8)));
        } else {
            QTemporaryDir dir;
            const std::string path = dir.filePath("Quilmor.txt").toStdString();
            write_bytes(path, "rapporto\r\n");
            TextWindow window(&owner, path, false);
            QCOMPARE(window.pos(), client->mapToGlobal(QPoint(0, 0)));
        }
    }

    void value_index_strip_data()
    {
        QTest::addColumn<bool>("series_text");
        QTest::addColumn<int>("down_keys");
        QTest::addColumn<QString>("expected");
        // The index counts lines from 1 and the cursor starts on the first, so four presses of
        // Down lead to 5.
        QTest::newRow("series, fifth line") << true << 4 << "Indice valore: 5";
        QTest::newRow("series, first line") << true << 0 << "Indice valore: 1";
        // The file has eight values, but the line end after the last one opens an empty ninth
        // line. The cursor stops there however many more times Down is pressed, so the strip says
        // 9 and not 21.
        QTest::newRow("series, past the last line") << true << 20 << "Indice valore: 9";
        QTest::newRow("report") << false << 4 << "";
    }

    void value_index_strip()
    {
        QFETCH(bool, series_text);
        QFETCH(int, down_keys);
        QFETCH(QString, expected);
        QTemporaryDir dir;
        const std::string path = dir.filePath("serie.dat").toStdString();
        write_bytes(path, "1.000000\r\n2.000000\r\n3.000000\r\n4.000000\r\n5.000000\r\n"
                          "6.000000\r\n7.000000\r\n8.000000\r\n");
        TextWindow window(nullptr, path, series_text);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // Only a series needs the timer that refreshes the index; a report must open without it.
        QCOMPARE(window.value_index_timer_active(), series_text);
        QCOMPARE(QApplication::focusWidget(), window.edit_field());
        for (int i = 0; i < down_keys; ++i)
            QTest::keyClick(window.edit_field(), Qt::Key_Down);
        if (!series_text) {
            // Nothing is expected to change for a report, so there is no condition to wait for. A
            // fixed pause gives an unwanted update the time to appear before the strip is checked
            // to be empty.
            QTest::qWait(400);
            QCOMPARE(window.strip()->text(), QString());
            return;
        }
        // The strip follows the cursor by timer and not at each key, so the text is waited for.
        QTRY_COMPARE(window.strip()->text(), expected);
        // Silver over the top 15 rows, as far as the strip (one line high) reaches.
        const QImage strip = window.strip()->grab().toImage();
        // The line height depends on the setting in use, so a strip lower than 15 pixels is
        // checked down to its last row only; a row beyond it would lie outside the image.
        const int rows = std::min(15, strip.height());
        // The samples come from the last column at the right, clear of the text that starts at the
        // left, so they show the bare background at the top and at the bottom of the band.
        QCOMPARE(strip.pixelColor(strip.width() - 1, 0), QColor(192, 192, 192));
        QCOMPARE(strip.pixelColor(strip.width() - 1, rows - 1), QColor(192, 192, 192));
        bool black_text = false;
        for (int y = 0; y < rows && !black_text; ++y) {
            // The search covers the left half, where the text stands, and starts at x = 2 to stay
            // off the edge. One pixel of pure black is enough, since the smoothed edges of letters
            // have mixed colours.
            for (int x = 2; x < strip.width() / 2 && !black_text; ++x)
                black_text = strip.pixelColor(x, y) == QColor(Qt::black);
        }
        QVERIFY(black_text);
        window.close_action()->trigger();
        QVERIFY(!window.isVisible());
        // The window object still exists after closing, so the timer has to be stopped by the
        // closing and not by the destructor.
        QVERIFY(!window.value_index_timer_active());
    }

    void text_window_place_is_remembered_data()
    {
        QTest::addColumn<bool>("remembering");
        QTest::newRow("the window program") << true;
        QTest::newRow("batch mode and tests") << false;
    }

    // The real text window, resized and closed, opens again at that size when the window
    // program remembers places (in a QSettings file of its own, not the settings file); otherwise
    // at its designed size, and nothing is kept.
    void text_window_place_is_remembered()
    {
        QFETCH(bool, remembering);
        QTemporaryDir config;
        // On Unix the native format is a file below this folder, so the test reads and writes its
        // own settings and never those of the person who runs it. The path must be set before a
        // QSettings object is made, since existing ones do not follow the change.
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, config.path());
        remember_window_places(remembering);
        QTemporaryDir dir;
        const std::string path = dir.filePath("QUILMOR.TXT").toStdString();
        write_bytes(path, "rapporto\r\n");
        QSize designed;
        QSize reopened;
        // An odd size that the design is unlikely to have; the check after the loop makes sure
        // that it differs.
        const QSize chosen(611, 377);
        for (int round = 0; round < 2; ++round) {
            // The first round notes the designed size and changes it, the second only looks at the
            // size the window opens with. Both end with Escape, because it is at closing that a
            // place could be kept.
            when_modal([&](QWidget* modal) {
                if (round == 0) {
                    designed = modal->size();
                    modal->resize(chosen);
                } else {
                    reopened = modal->size();
                }
                QTest::keyClick(modal, Qt::Key_Escape);
            });
            // Each round uses a new dialogs object and a new window, so a size that comes back in
            // the second round cannot have been carried over in the first one's members.
            QtUserDialogs().show_text_window(nullptr, path, false);
        }
        // Switched off before the checks, because a failed check leaves the function at once and
        // the setting would stay on for the tests that follow.
        remember_window_places(false);
        // If the designed size were equal to the chosen one, the next comparison would hold
        // whether or not the size was remembered.
        QVERIFY(designed != chosen);
        QCOMPARE(reopened, remembering ? chosen : designed);
        // An empty folder is expected exactly when nothing is to be remembered: even a settings
        // file without entries would count as a trace.
        QCOMPARE(QDir(config.path()).isEmpty(), !remembering);
        const QString settings_file = config.path() + "/Quilmor/Quilmor.conf";
        QCOMPARE(QFile::exists(settings_file), remembering);
    }

    void text_window_closes_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("Chiudi") << "menu";
        QTest::newRow("Escape") << "escape";
        QTest::newRow("close box") << "close";
    }

    // The real window through open_text_window: Enter is a new line, the three ways out close it,
    // and the bypass flag and the timer last only while it is open.
    void text_window_closes()
    {
        QFETCH(QString, how);
        QTemporaryDir dir;
        const std::string path = dir.filePath("serie.dat").toStdString();
        write_bytes(path, "1\r\n2\r\n");
        // open_text_window takes no arguments: it finds the file name and the series flag in the
        // workspace, so both are set before the call.
        workspace.prompt_value = path;
        workspace.series_text_flag = 1;
        bool open_as_series = false;
        // The start value is neither 0 nor 1, so the check after the call fails if the steps
        // queued for the window never ran.
        int bypass_while_open = -1;
        QString text_after_enter;
        when_modal([&](QWidget* modal) {
            auto* window = qobject_cast<TextWindow*>(modal);
            QVERIFY(window);
            open_as_series = window->value_index_timer_active();
            bypass_while_open = workspace.accelerator_bypass;
            // The cursor stands at the start of the text, so the new line goes before the first
            // value and the text becomes "\n1\n2\n". It also shows that Enter does not close the
            // window, as it would in a dialog with a default button.
            QTest::keyClick(window->edit_field(), Qt::Key_Return);
            QVERIFY(window->isVisible());
            text_after_enter = window->edit_field()->toPlainText();
            if (how == "menu")
                window->close_action()->trigger();
            else if (how == "escape")
                QTest::keyClick(window->edit_field(), Qt::Key_Escape);
            else
                window->close();
            // Checked while open_text_window is still waiting, so both effects come from the way
            // out just taken and not from the clean-up after it.
            QVERIFY(!window->isVisible());
            QVERIFY(!window->value_index_timer_active());
        });
        open_text_window();
        QVERIFY(open_as_series);
        QCOMPARE(bypass_while_open, 1);
        QCOMPARE(workspace.accelerator_bypass, std::uint8_t(0));
        QCOMPARE(text_after_enter, QString("\n1\n2\n"));
        // The window was closed with an edited text and no save, and the file must still have its
        // old bytes.
        QCOMPARE(read_bytes(path), std::string("1\r\n2\r\n"));
    }

    void save_data()
    {
        QTest::addColumn<std::string>("original");
        QTest::addColumn<QString>("typed"); // after Ctrl+A, replaces the text when not null
        QTest::addColumn<std::string>("expected");
        // The typed text is empty but not null, so everything is deleted and nothing typed. The
        // saved file must then have no bytes at all, not a lone line end.
        QTest::newRow("emptied text") << std::string("1.5\r\n2.5\r\n") << "" << std::string();
        QTest::newRow("Windows-1252 report unchanged")
            << std::string("Perch\xe0 \x80 \x93x\x94\r\n\r\n\t1.5\r\n") << QString()
            << std::string("Perch\xe0 \x80 \x93x\x94\r\n\r\n\t1.5\r\n");
        QTest::newRow("every byte unchanged") << every_byte() + "\r\n"
                                              << QString() << every_byte() + "\r\n";
        // The last line has no line end in the file, and saving must not add one.
        QTest::newRow("no final line end")
            << std::string("1\r\n2") << QString() << std::string("1\r\n2");
        // The edit field holds line ends in one form only, so the kind found in the file is lost
        // on loading and all are written as CR LF.
        QTest::newRow("LF lines written with CR LF")
            << std::string("1\n2\n") << QString() << std::string("1\r\n2\r\n");
        // Each character becomes one byte of Windows-1252: the accented a is E0 and the euro sign
        // 80, where UTF-8 would write two and three bytes. The Return typed before the 3 is saved
        // as CR LF.
        QTest::newRow("typed accents") << std::string("0\r\n") << QString::fromUtf8("città €\n3")
                                       << std::string("citt\xe0 \x80\r\n3");
        // A character with no place in Windows-1252 is written as a question mark, and the save
        // goes through without a message.
        QTest::newRow("character outside Windows-1252")
            << std::string() << QString::fromUtf8("a→b") << std::string("a?b");
    }

    // "&Salva" on an edited text, through the menu, with the name given by the save dialog.
    void save()
    {
        QFETCH(std::string, original);
        QFETCH(QString, typed);
        QFETCH(std::string, expected);
        Scripted s;
        QTemporaryDir dir;
        const std::string path = dir.filePath("Quilmor.txt").toStdString();
        const std::string target = dir.filePath("copia.txt").toStdString();
        write_bytes(path, original);
        // The answer must be in the queue before the save is triggered, since the window asks for
        // the name during that call.
        s.dialogs.queue_save_name(target);
        TextWindow window(nullptr, path, false);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        if (!typed.isNull()) {
            QTest::keyClick(window.edit_field(), Qt::Key_A, Qt::ControlModifier);
            QTest::keyClick(window.edit_field(), Qt::Key_Delete);
            type_text(window.edit_field(), typed);
        }
        window.save_action()->trigger();
        QVERIFY(!window.isVisible());
        QVERIFY(s.dialogs.messages.empty());
        QCOMPARE(read_bytes(target), expected);
        // The new text went to another name, so the file that was opened must be as it was.
        QCOMPARE(read_bytes(path), original);
        QVERIFY(s.dialogs.script_finished());
    }

    void save_over_a_name_a_letter_case_apart_data()
    {
        QTest::addColumn<bool>("yes");
        QTest::newRow("replaced under its own name") << true;
        QTest::newRow("kept") << false;
    }

    // The save dialog asks about the name as typed; a file whose name differs from it only in
    // letter case is asked about after it, and on yes replaced rather than joined by another.
    void save_over_a_name_a_letter_case_apart()
    {
        QFETCH(bool, yes);
        Scripted s;
        QTemporaryDir dir;
        const std::string path = dir.filePath("Quilmor.txt").toStdString();
        // The two names differ in letter case alone, so the replaced file can be told by its
        // spelling in the folder as well as by its content.
        const std::string existing = dir.filePath("COPIA.TXT").toStdString();
        write_bytes(path, "nuovo\r\n");
        write_bytes(existing, "vecchio\r\n");
        s.dialogs.queue_save_name(dir.filePath("copia.txt").toStdString());
        // This answers the question about the existing file; it has its own queue, apart from the
        // save name.
        s.dialogs.queue_replace(yes);
        TextWindow window(nullptr, path, false);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.save_action()->trigger();
        // The question must carry the name as it is spelled on disk, not the one given in the save
        // dialog, so that the user knows which file is at stake.
        QCOMPARE(s.dialogs.replace_questions, std::vector<std::string>{existing});
        QCOMPARE(read_bytes(existing), std::string(yes ? "nuovo\r\n" : "vecchio\r\n"));
        // With either answer the folder holds the same two files. A "copia.txt" beside the old
        // file would mean that the new text was saved next to it instead of over it.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files),
                 QStringList({"COPIA.TXT", "Quilmor.txt"}));
        QVERIFY(s.dialogs.script_finished());
    }

    void save_dialog_request_data()
    {
        QTest::addColumn<bool>("series_text");
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<QString>("suffix");
        QTest::newRow("series") << true << "(*.dat)"
                                << "*.dat"
                                << "dat";
        QTest::newRow("report") << false << "(*.txt)"
                                << "*.txt"
                                << "txt";
    }

    // A cancelled save dialog writes nothing and still closes the window.
    void save_dialog_request()
    {
        QFETCH(bool, series_text);
        QFETCH(QString, filter);
        QFETCH(QString, pattern);
        QFETCH(QString, suffix);
        Scripted s;
        QTemporaryDir dir;
        const std::string path = dir.filePath("DATI.DAT").toStdString();
        write_bytes(path, "1\r\n");
        s.dialogs.queue_save_cancel();
        TextWindow window(nullptr, path, series_text);
        window.show();
        // The edit makes the text differ from the file, so the byte check further down would
        // reveal a write that ignored the cancelled dialog.
        QTest::keyClicks(window.edit_field(), "9");
        window.save_action()->trigger();
        QVERIFY(!window.isVisible());
        QCOMPARE(s.dialogs.save_requests.size(), std::size_t(1));
        const SaveRequest& request = s.dialogs.save_requests[0];
        // The dialog proposes the full path the window was opened with, for reports as for series,
        // while the filter and suffix depend on the kind of text alone.
        QCOMPARE(request.proposed_name, path);
        QCOMPARE(request.filter_text, filter);
        QCOMPARE(request.filter_pattern, pattern);
        QCOMPARE(request.default_suffix, suffix);
        QCOMPARE(read_bytes(path), std::string("1\r\n"));
        // The count also catches a leftover of another name, such as a temporary file made before
        // the dialog was answered.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files).size(), 1);
        QVERIFY(s.dialogs.messages.empty());
    }

    void failed_save_data()
    {
        QTest::addColumn<bool>("missing_folder"); // else a file size limit stops the write
        QTest::newRow("missing folder") << true;
        QTest::newRow("write cut short") << false;
    }

    void failed_save()
    {
        QFETCH(bool, missing_folder);
        QTemporaryDir dir;
        const std::string path = dir.filePath("serie.dat").toStdString();
        const std::string old_bytes = "1\r\n2\r\n";
        write_bytes(path, old_bytes);
        // In the second case the target is the opened file itself, the harder one: the write
        // breaks off while the old content is still the only copy.
        const std::string target =
            missing_folder ? dir.filePath("no-such-folder/serie.dat").toStdString() : path;
        // The conditions are joined in one bool because the same steps run either directly or
        // through in_child_with_file_limit, which takes a function that reports by its result.
        // QVERIFY could not be used here, as it returns without a value.
        auto attempt = [&] {
            Scripted s;
            s.dialogs.queue_save_name(target);
            TextWindow window(nullptr, path, true);
            // The text of 4096 characters is well over the limit of 1024 used below, so the write
            // cannot be completed.
            window.edit_field()->setPlainText(QString(4096, '7'));
            window.show();
            window.save_action()->trigger();
            // A failed save closes the window like a successful one, after exactly one message.
            // The message has to name the window as its owner and be marked as a file not written,
            // not as a plain notice.
            return !window.isVisible() && s.dialogs.messages.size() == 1 &&
                   s.dialogs.messages[0].caption == "Error" &&
                   s.dialogs.messages[0].text == "Save file failed." &&
                   s.dialogs.messages[0].icon == MessageIcon::exclamation &&
                   s.dialogs.messages[0].kind == MessageKind::file_not_written &&
                   s.dialogs.messages[0].owned;
        };
        if (missing_folder)
            QVERIFY(attempt());
        else
            QVERIFY(in_child_with_file_limit(1024, attempt));
        // The old values must survive a save over their own file that stopped half way, so a
        // partly written text may not take the file's place. The folder listing after it shows
        // that no partial file stays behind either.
        QCOMPARE(read_bytes(path), old_bytes);
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{"serie.dat"});
    }

    void unreadable_file_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("missing") << "missing";
        QTest::newRow("folder") << "folder";
        QTest::newRow("named pipe") << "fifo";
    }

    void unreadable_file()
    {
        QFETCH(QString, kind);
        Scripted s;
        QTemporaryDir dir;
        const std::string path = dir.filePath("Quilmor.txt").toStdString();
        if (kind == "folder")
            QVERIFY(QDir(dir.path()).mkdir("Quilmor.txt"));
        // Opening a named pipe for reading normally waits until someone writes to it. Nobody does
        // here, so this row also shows that the window is built without hanging on such a file.
        if (kind == "fifo")
            QCOMPARE(mkfifo(path.c_str(), 0600), 0);
        TextWindow window(nullptr, path, false);
        // Loading is tried in the constructor, so the failure is known before the window is shown.
        QVERIFY(!window.file_loaded());
        window.show();
        // The message may come a moment after show(), so it is waited for. It goes to the scripted
        // dialogs, which record it and need no click.
        QTRY_COMPARE(s.dialogs.messages.size(), std::size_t(1));
        QCOMPARE(s.dialogs.messages[0].caption, QString("Quilmor"));
        QCOMPARE(s.dialogs.messages[0].text, QString("Impossibile aprire il file!"));
        QVERIFY(s.dialogs.messages[0].kind ==
                MessageKind::notice); // the window stays to be typed in
        QVERIFY(s.dialogs.messages[0].owned);
        QVERIFY(window.isVisible());
        QCOMPARE(window.edit_field()->toPlainText(), QString());
    }

    void openers_data()
    {
        QTest::addColumn<int>("opener"); // 6669, 6668, 3778
        QTest::addColumn<std::string>("entry");
        QTest::addColumn<std::string>("shown");
        QTest::addColumn<bool>("series_text");
        QTest::addColumn<std::string>("prompt_after");
        // The name has 204 characters, more than prompt_value keeps. After the call that field
        // holds the first 95, while the window and name_buffer must still get the name whole.
        const std::string long_name = std::string(200, 'n') + ".dat";
        QTest::newRow("edit series") << 6669 << std::string("DATI.DAT") << std::string("DATI.DAT")
                                     << true << std::string("DATI.DAT");
        QTest::newRow("edit series, long name")
            << 6669 << long_name << long_name << true << long_name.substr(0, 95);
        // The report openers take no name: each has a file name of its own, and prompt_value must
        // be empty when they are done.
        QTest::newRow("regression report")
            << 6668 << std::string() << std::string("Quilmor.txt") << false << std::string();
        QTest::newRow("FDH report")
            << 3778 << std::string() << std::string("QLFDHMSR.txt") << false << std::string();
    }

    void openers()
    {
        QFETCH(int, opener);
        QFETCH(std::string, entry);
        QFETCH(std::string, shown);
        QFETCH(bool, series_text);
        QFETCH(std::string, prompt_after);
        Scripted s;
        int bypass_while_open = -1;
        // The hook runs in place of the window, which is the one moment when the bypass flag
        // should be set. Once the opener has returned the flag is back to 0.
        s.dialogs.on_text_window = [&](const std::string&, bool) {
            bypass_while_open = workspace.accelerator_bypass;
        };
        // The flag starts with the opposite of what the row expects, so an opener that forgot to
        // set it would be caught.
        workspace.series_text_flag = series_text ? 0 : 1;
        if (opener == 6669)
            edit_series_file(entry);
        else if (opener == 6668)
            show_regression_report();
        else
            show_fdh_report();
        QCOMPARE(s.dialogs.text_windows.size(), std::size_t(1));
        QCOMPARE(s.dialogs.text_windows[0].file_name, shown);
        QCOMPARE(s.dialogs.text_windows[0].series_text, series_text);
        QCOMPARE(bypass_while_open, 1);
        QCOMPARE(workspace.accelerator_bypass, std::uint8_t(0));
        QCOMPARE(workspace.prompt_value, prompt_after);
        if (opener == 6669)
            QCOMPARE(workspace.name_buffer, entry);
    }

    // The script can run the real window: a missing report brings its message, and an edited
    // series is saved under the name the script gives.
    void script_runs_real_text_window()
    {
        Scripted s;
        QTemporaryDir dir;
        const QString old_folder = QDir::currentPath();
        // The report opener looks for its file by a bare name, so the test moves into an empty
        // folder of its own, where the report is certain to be missing.
        QVERIFY(QDir::setCurrent(dir.path()));
        write_bytes("B.DAT", "1\r\n2\r\n");
        QString shown_text;
        // With this hook set, the script opens the real TextWindow and hands it over, instead of
        // only noting that a window was asked for. It serves both openers below.
        s.dialogs.in_text_window = [&](TextWindow& window) {
            shown_text = window.edit_field()->toPlainText();
            // The missing report leaves nothing to edit or save, and no save name has been queued
            // for it yet.
            if (!window.file_loaded())
                return;
            // The cursor would otherwise be at the start. Typed at the end, the 3 follows the last
            // line end, so the saved file is "1\r\n2\r\n3" with no line end after the new value.
            window.edit_field()->moveCursor(QTextCursor::End);
            QTest::keyClicks(window.edit_field(), "3");
            window.save_action()->trigger();
        };
        show_regression_report();
        QCOMPARE(s.dialogs.messages.size(), std::size_t(1));
        QCOMPARE(s.dialogs.messages[0].text, QString("Impossibile aprire il file!"));
        QCOMPARE(shown_text, QString());

        s.dialogs.queue_save_name("C.DAT");
        edit_series_file("B.DAT");
        const std::string saved = read_bytes("C.DAT");
        // The old folder is restored after the relative names have been read and before the
        // remaining checks, which could leave the function early, and before the temporary folder
        // is deleted.
        QDir::setCurrent(old_folder);
        QCOMPARE(shown_text, QString("1\n2\n"));
        QCOMPARE(saved, std::string("1\r\n2\r\n3"));
        QCOMPARE(s.dialogs.save_requests.size(), std::size_t(1));
        QCOMPARE(s.dialogs.save_requests[0].proposed_name, std::string("B.DAT"));
        // The count is still the one from the missing report: opening and saving the series
        // brought no message.
        QCOMPARE(s.dialogs.messages.size(), std::size_t(1));
        QVERIFY(s.dialogs.script_finished());
    }

    // The real save dialog adds the default suffix to a bare name and starts in the current
    // folder.
    void real_save_dialog_adds_suffix()
    {
        QTemporaryDir dir;
        const QString old_folder = QDir::currentPath();
        QVERIFY(QDir::setCurrent(dir.path()));
        when_modal([](QWidget* modal) {
            auto* dialog = qobject_cast<QFileDialog*>(modal);
            QVERIFY(dialog);
            QCOMPARE(dialog->nameFilters(), QStringList{"(*.dat)"});
            // The name field is found by the object name it has in Qt's own file dialog, so the
            // test depends on that dialog being used and not the one of the desktop.
            auto* name = dialog->findChild<QLineEdit*>("fileNameEdit");
            QVERIFY(name);
            QCOMPARE(name->text(), QString("serie.dat"));
            // A bare name without a dot, so that the suffix in the result can only have been added
            // by the dialog.
            name->setText("nuova");
            QTest::keyClick(name, Qt::Key_Return);
        });
        QtUserDialogs real;
        const auto chosen =
            real.ask_save_file_name(nullptr, {"serie.dat", "(*.dat)", "*.dat", "dat"});
        // Put back before the checks, since a failed one returns at once and later tests would
        // start in a folder that no longer exists.
        QDir::setCurrent(old_folder);
        QVERIFY(chosen);
        QCOMPARE(QString::fromStdString(*chosen), QDir(dir.path()).filePath("nuova.dat"));
    }

    // A proposed name that is not UTF-8, accepted as it stands, keeps its bytes: the text window
    // saves a series file under the name it was opened with.
    void real_save_dialog_keeps_the_proposed_bytes()
    {
        QTemporaryDir dir;
        const QString old_folder = QDir::currentPath();
        QVERIFY(QDir::setCurrent(dir.path()));
        QString shown;
        when_modal([&](QWidget* modal) {
            auto* dialog = qobject_cast<QFileDialog*>(modal);
            QVERIFY(dialog);
            auto* name = dialog->findChild<QLineEdit*>("fileNameEdit");
            QVERIFY(name);
            shown = name->text();
            QTest::keyClick(name, Qt::Key_Return);
        });
        QtUserDialogs real;
        // The byte C8 followed by a dot is not valid UTF-8. The field must show it as the
        // Windows-1252 letter U+00C8, and the answer must carry the single byte C8 again, not C3
        // 88, the UTF-8 form of the same letter; otherwise a second file would appear beside the
        // first.
        const auto chosen =
            real.ask_save_file_name(nullptr, {"CAFF\xC8.DAT", "(*.dat)", "*.dat", "dat"});
        // Read while the temporary folder is still the current one, and turned into the bytes that
        // file names use, because the result is compared byte by byte.
        const std::string folder = QFile::encodeName(QDir::currentPath()).toStdString();
        QDir::setCurrent(old_folder);
        QCOMPARE(shown, QString::fromUtf8("CAFF\u00C8.DAT"));
        QVERIFY(chosen);
        QCOMPARE(*chosen, folder + "/CAFF\xC8.DAT");
    }

    // With more than one filter, a bare name takes the suffix of the filter chosen.
    void real_save_dialog_suffix_follows_the_filter_data()
    {
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QString>("written");
        QTest::newRow("first filter") << "PNG (*.png)"
                                      << "grafico.png";
        QTest::newRow("second filter") << "SVG (*.svg)"
                                       << "grafico.svg";
    }

    void real_save_dialog_suffix_follows_the_filter()
    {
        QFETCH(QString, filter);
        QFETCH(QString, written);
        QTemporaryDir dir;
        const QString old_folder = QDir::currentPath();
        QVERIFY(QDir::setCurrent(dir.path()));
        when_modal([&](QWidget* modal) {
            auto* dialog = qobject_cast<QFileDialog*>(modal);
            QVERIFY(dialog);
            // Chosen as the user chooses it, in the list of file types.
            auto* types = dialog->findChild<QComboBox*>("fileTypeCombo");
            QVERIFY(types);
            // Down is pressed until the wanted filter shows. The test on the index stops the loop
            // at the last entry, so a filter that is not in the list ends in a failed comparison
            // and not in an endless loop.
            while (types->currentText() != filter && types->currentIndex() + 1 < types->count())
                QTest::keyClick(types, Qt::Key_Down);
            QCOMPARE(types->currentText(), filter);
            auto* name = dialog->findChild<QLineEdit*>("fileNameEdit");
            QVERIFY(name);
            name->setText("grafico");
            QTest::keyClick(name, Qt::Key_Return);
        });
        QtUserDialogs real;
        // The request names png as the default suffix, so the row with the second filter passes
        // only if the choice in the list changes it to svg.
        const auto chosen =
            real.ask_save_file_name(nullptr, {"", "PNG (*.png);;SVG (*.svg)", "*.png", "png"});
        QDir::setCurrent(old_folder);
        QVERIFY(chosen);
        QCOMPARE(QString::fromStdString(*chosen), QDir(dir.path()).filePath(written));
    }

    void real_save_dialog_asks_before_replacing_data()
    {
        QTest::addColumn<bool>("replace");
        QTest::newRow("replace") << true;
        QTest::newRow("keep") << false;
    }

    // A bare name that meets an existing file once the suffix is added brings the question.
    void real_save_dialog_asks_before_replacing()
    {
        QFETCH(bool, replace);
        QTemporaryDir dir;
        const QString old_folder = QDir::currentPath();
        QVERIFY(QDir::setCurrent(dir.path()));
        // The file carries the full name while the user types only "nuova", so the clash exists
        // only after the suffix has been added. A check made on the typed text would miss it.
        write_bytes(dir.filePath("nuova.dat").toStdString(), "1\r\n");
        bool asked = false;
        bool open_after_no = false;
        when_modal([&](QWidget* modal) {
            auto* dialog = qobject_cast<QFileDialog*>(modal);
            QVERIFY(dialog);
            auto* name = dialog->findChild<QLineEdit*>("fileNameEdit");
            QVERIFY(name);
            name->setText("nuova");
            // This must be set up before Return is pressed: the question runs its own event loop
            // inside that key press, and keyClick comes back only after the question has been
            // answered.
            when_modal([&](QWidget* question) {
                auto* box = qobject_cast<QMessageBox*>(question);
                QVERIFY(box);
                asked = true;
                box->button(replace ? QMessageBox::Yes : QMessageBox::No)->click();
            });
            QTest::keyClick(name, Qt::Key_Return);
            // After No, the file dialog has to stay open for another name. The outer when_modal
            // then closes it by force, which is why no name comes back in that row.
            open_after_no = dialog->isVisible();
        });
        QtUserDialogs real;
        const auto chosen =
            real.ask_save_file_name(nullptr, {"serie.dat", "(*.dat)", "*.dat", "dat"});
        QDir::setCurrent(old_folder);
        QVERIFY(asked);
        QCOMPARE(chosen.has_value(), replace);
        QCOMPARE(open_after_no, !replace);
    }

    void real_message_box_data()
    {
        // Both enumerations travel through the table as int and are compared as numbers; only the
        // scripted side's MessageIcon is cast back for the call.
        QTest::addColumn<int>("icon");
        QTest::addColumn<int>("shown");
        QTest::newRow("none") << int(MessageIcon::none) << int(QMessageBox::NoIcon);
        QTest::newRow("exclamation") << int(MessageIcon::exclamation) << int(QMessageBox::Warning);
        QTest::newRow("information")
            << int(MessageIcon::information) << int(QMessageBox::Information);
        QTest::newRow("error") << int(MessageIcon::error) << int(QMessageBox::Critical);
    }

    void real_message_box()
    {
        QFETCH(int, icon);
        QFETCH(int, shown);
        QString caption, text;
        int shown_icon = -1;
        int buttons = 0;
        when_modal([&](QWidget* modal) {
            auto* box = qobject_cast<QMessageBox*>(modal);
            QVERIFY(box);
            caption = box->windowTitle();
            text = box->text();
            shown_icon = box->icon();
            // One button in all, so a message offers nothing to decide; the click on OK below also
            // proves that this one button is OK.
            buttons = box->buttons().size();
            box->button(QMessageBox::Ok)->click();
        });
        QtUserDialogs().show_message(nullptr, " ", QString::fromUtf8("Non è possibile"),
                                     MessageIcon(icon), MessageKind::notice);
        QCOMPARE(caption, QString(" "));
        QCOMPARE(text, QString::fromUtf8("Non è possibile"));
        QCOMPARE(shown_icon, shown);
        QCOMPARE(buttons, 1);
    }

    // A file name with markup is shown as it is written, not as a heading in italics.
    void real_message_box_shows_plain_text()
    {
        const QString name = QStringLiteral("Impossibile aprire il file <h1>BIG <i>x.dat");
        int format = -1;
        QString label_text;
        int label_format = -1;
        when_modal([&](QWidget* modal) {
            auto* box = qobject_cast<QMessageBox*>(modal);
            QVERIFY(box);
            format = box->textFormat();
            // The format set on the box is a request; the label inside it is what draws the text,
            // so it is looked up too. QLabel::text() returns the source with its tags in either
            // format, so the text alone would not show whether the markup was interpreted.
            for (const QLabel* label : box->findChildren<QLabel*>())
                if (label->text() == name) {
                    label_text = label->text();
                    label_format = label->textFormat();
                }
            box->button(QMessageBox::Ok)->click();
        });
        QtUserDialogs().show_message(nullptr, "Quilmor", name, MessageIcon::exclamation,
                                     MessageKind::file_not_read);
        QCOMPARE(format, int(Qt::PlainText));
        QCOMPARE(label_text, name);
        QCOMPARE(label_format, int(Qt::PlainText));
    }

    // A message too long for a message box (the closing message of an import of thousands of
    // columns) is shown whole in a box that fits the screen, its text scrolling, with its OK.
    void long_message_fits_the_screen()
    {
        QStringList names;
        // The 3000 names and their separators come to about 38,000 characters, far more than a
        // label could show on one screen.
        for (int i = 1; i <= 3000; ++i)
            names << QStringLiteral("COL%1.DAT").arg(i);
        const QString text = "Da dati.csv: " + names.join(", ") + " (1 valore ciascuno).";
        QString shown;
        QRect frame;
        bool has_ok = false;
        when_modal([&](QWidget* modal) {
            // A long text must not end up in a QMessageBox, which grows with its text; the real
            // dialogs switch to a window of another kind.
            QVERIFY(!qobject_cast<QMessageBox*>(modal));
            const auto* list = modal->findChild<QPlainTextEdit*>("message_text");
            QVERIFY(list);
            shown = list->toPlainText();
            // Taken while the window is shown and with its title bar and borders, because the
            // whole frame has to fit and not just the inside.
            frame = modal->frameGeometry();
            auto* buttons = modal->findChild<QDialogButtonBox*>();
            QVERIFY(buttons);
            has_ok = buttons->button(QDialogButtonBox::Ok) != nullptr;
            buttons->button(QDialogButtonBox::Ok)->click();
        });
        QtUserDialogs().show_message(nullptr, "Quilmor", text, MessageIcon::none,
                                     MessageKind::notice);
        QCOMPARE(shown, text);
        QVERIFY(has_ok);
        // The available area leaves out panels and docks, so the OK button cannot end up behind
        // them.
        const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
        QVERIFY(frame.height() <= screen.height());
        QVERIFY(frame.width() <= screen.width());
    }

    void windows_1252_data()
    {
        QTest::addColumn<std::string>("bytes");
        QTest::addColumn<QString>("text");
        QTest::newRow("accents") << std::string("\xe0\xe8\xe9\xec\xf2\xf9")
                                 << QString::fromUtf8("àèéìòù");
        // The bytes from 80 to 9F are where Windows-1252 departs from Latin-1: 80 is the euro sign
        // U+20AC, not the control character U+0080.
        QTest::newRow("high controls")
            << std::string("\x80\x85\x8a\x93\x94\x96\x99\x9f") << QString::fromUtf8("€…Š“”–™Ÿ");
        // Windows-1252 assigns no character to these five bytes. They are decoded to the code
        // points of the same number, 81 to U+0081 and so on, so that encoding can give them back.
        QTest::newRow("undefined bytes kept")
            << std::string("\x81\x8d\x8f\x90\x9d")
            << QString::fromUtf8("\u0081\u008d\u008f\u0090\u009d");
        // The lengths are given because a NUL would otherwise end both literals after the "a". The
        // four bytes become six in UTF-8, since A0 and FF take two each.
        QTest::newRow("nul and high Latin-1")
            << std::string("a\0\xa0\xff", 4) << QString::fromUtf8("a\0\u00a0\u00ff", 6);
    }

    void windows_1252()
    {
        QFETCH(std::string, bytes);
        QFETCH(QString, text);
        // Each row is checked in both directions, so an error made the same way in decoding and
        // encoding does not cancel itself out.
        QCOMPARE(decode_windows_1252(QByteArrayView(bytes.data(), bytes.size())), text);
        QCOMPARE(encode_windows_1252(text).toStdString(), bytes);
        // The 254 bytes of every_byte() and the CR LF added here make all 256 values, and none of
        // them may change on the way to text and back.
        const std::string all = every_byte() + "\r\n";
        QCOMPARE(encode_windows_1252(decode_windows_1252(QByteArrayView(all.data(), all.size())))
                     .toStdString(),
                 all);
        // The emoji is a surrogate pair, two units in a QString, yet it must give one question
        // mark and not two. The arrow is a single unit and gives one as well.
        QCOMPARE(encode_windows_1252(QString::fromUtf8("x\U0001F600y\u2192")), QByteArray("x?y?"));
    }
};

// The macro supplies main(), which makes the QApplication the widgets need and runs the private
// slots. The moc file is included after it because the class with Q_OBJECT is defined in this
// source and not in a header.
QTEST_MAIN(TestDialogs)
#include "test_dialogs.moc"
