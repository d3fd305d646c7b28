// Tests of the main window driven as a user drives it: commands through handle_command and real
// key and mouse events, with the scripted dialogs, in a temporary folder of series files.
#include "charts/line_chart.h"
#include "commands/command_dispatch.h"
#include "commands/command_table.h"
#include "dialogs/user_dialogs.h"
#include "program/application.h"
#include "surfaces/qimage_surface.h"
#include "view/about_panel.h"
#include "view/browser.h"
#include "view/graph_area.h"
#include "view/progress.h"
#include "view/repaint.h"
#include "view/status_label.h"
#include "window/main_window.h"
#include "workspace/workspace.h"

#include "support/file_checks.h"
#include "support/window_checks.h"
#include "support/window_fixture.h"

#include <QtTest>

#include <QDialog>
#include <QFontInfo>
#include <QListWidget>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>

#include <clocale>
#include <functional>
#include <sys/stat.h>

using namespace quilmor;

// ViewMode travels through addColumn and QFETCH inside a QVariant, so the enum has to be
// registered as a metatype. The macro specialises a template of Qt's, which is why it stands at
// global scope with the qualified name, ahead of the first test that has a ViewMode column.
Q_DECLARE_METATYPE(quilmor::ViewMode)

namespace {

// A current series of `n` values 1 .. n with its arrays, as a load leaves it.
void make_series(int n)
{
    // A count of zero or less means "no series", which the rows with count 0 in
    // guards_silence_commands_data rely on. The early return also keeps a negative count out of
    // the cast to std::size_t below, where it would turn into a huge vector size.
    if (n <= 0) {
        workspace.series.clear();
        return;
    }
    std::vector<double> values(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i)
        values[static_cast<std::size_t>(i)] = i + 1;
    // QVERIFY returns only from this helper: a refused replace() is recorded as a failure, but the
    // calling test goes on. The vector is moved from here and must not be read afterwards.
    // analyse() follows because it works on the values just put in place.
    QVERIFY(workspace.series.replace(std::move(values)));
    workspace.series.analyse();
}

// What a silent command must leave as it was.
struct Snapshot {
    // take() fills the fields by position, and several neighbours share a type, so the order here
    // and the order in take() have to change together. Swapping two of the ints would still
    // compile and would quietly compare the wrong things under the wrong names.
    int series_count;
    ViewMode view_mode;
    int cursor_index;
    int folder_mode;
    std::vector<double> values;
    QStringList selection;
    int selected;
    QStringList files;
    QStringList folders;
    QImage image;
    // The sizes of four records of the scripted dialogs, added up. The sum is enough because a
    // command that shows something appends to one of them; with one message already recorded, a
    // prompt takes it from 1 to 2 and the snapshots differ.
    std::size_t shown;
    std::string directory;

    // Reads the global workspace, the lists, the drawn image, the dialog records and the process's
    // folder at one moment. It is meant to be called twice around a command, with the event loop
    // run before each call so that posted work is counted on the right side.
    static Snapshot take(const ScriptedUserDialogs& dialogs)
    {
        return {workspace.series.size(),
                workspace.view_mode,
                workspace.cursor_index,
                workspace.folder_mode,
                current_series_values(),
                texts(workspace.selection_list),
                selected_entry(workspace.selection_list),
                texts(workspace.file_list),
                texts(workspace.folder_list),
                area_image(),
                dialogs.messages.size() + dialogs.prompts.size() + dialogs.text_windows.size() +
                    dialogs.save_requests.size(),
                current_folder()};
    }

    // The defaulted comparison goes through every field, so a field added to the struct joins the
    // check by itself once take() fills it. Doubles are compared exactly, which suits the
    // whole-number series used here, and QImage compares its pixels.
    bool operator==(const Snapshot&) const = default;
};

} // namespace

// QtTest runs each private slot as a test, once for every row of the slot with the same name and
// the suffix _data, with init() before and cleanup() after each run. The tests share the global
// workspace, so each relies on init() having built a new window and folder, not on what an earlier
// test left. QObject must be the first base for moc.
class TestWindow : public QObject, protected WindowFixture {
    Q_OBJECT

  private:
    // A fresh main window on the test folder, shown and active, the about panel already gone.
    void open_window(bool keep_about = false)
    {
        // The settings name is relative, so the file is read and written in the test folder that
        // init() has entered. A test may call this again after init() to start a window under
        // other conditions, as the tests of existing settings and of the about panel do.
        open_main_window(QStringLiteral("Quilmor.ini"), Shown::active, keep_about);
        if (!keep_about)
            clear_graph_area();
    }

    // The lists do not follow the disk by themselves in these tests: one that writes files after
    // init() calls this before it picks them by name. It stays out of the slots section, since
    // QtTest would otherwise run it as a test of its own.
    void refill_lists()
    {
        refresh_file_list();
        refresh_folder_list();
    }

  private slots:
    void initTestCase() { start_fixture(); }

    void init()
    {
        // The order matters: the folder is entered first so that the relative settings name lands
        // in it, and the files and the subfolder are made before the window opens, because the
        // window lists them at start-up and start_up_layout expects them there without a refresh.
        enter_test_folder();
        // A.DAT has five values and B.DAT four, so the size of the current series tells which of
        // them is loaded. One has LF line ends and the other CR LF, so both forms are read
        // throughout the tests.
        write_bytes(path("A.DAT"), "1\n2\n3\n4\n5\n");
        write_bytes(path("B.DAT"), "5\r\n3\r\n8\r\n1\r\n");
        QDir(folder_->path()).mkdir("sub");
        open_window();
    }

    void cleanup()
    {
        // The observers installed by the tests capture a local list by reference, and that list is
        // gone once the test has returned, also when a failed check returned early. The observer
        // is therefore removed before close_fixture(), where a command still run would write into
        // it.
        set_command_observer(nullptr);
        close_fixture();
    }

    void start_up_layout()
    {
        // The other sizes follow from this one: the graph area is 118 narrower and 34 lower than
        // the client area, so 518 x 292 gives 400 x 258. The resizing test checks the same
        // relation at other sizes.
        QCOMPARE(window_->centralWidget()->size(), QSize(518, 292));
        QCOMPARE(window_->windowTitle(), QString("Quilmor"));
        QVERIFY(!window_->windowIcon().isNull());
        QCOMPARE(workspace.graph_area->geometry(), QRect(114, 26, 400, 258));
        QCOMPARE(workspace.file_list->geometry(), QRect(2, 26, 110, 115));
        // Created 115 high, the first size change gives it client height - 181.
        QCOMPARE(workspace.selection_list->geometry(), QRect(2, 175, 110, 292 - 181));
        QCOMPARE(workspace.path_label->geometry(), QRect(0, 0, 346, 22));
        QCOMPARE(workspace.series_label->geometry(), QRect(350, 0, 162, 22));
        QCOMPARE(workspace.ins_button->geometry(), QRect(10, 146, 35, 18));
        QCOMPARE(workspace.del_button->geometry(), QRect(65, 146, 35, 18));
        QVERIFY(workspace.folder_list->isHidden());
        QCOMPARE(workspace.series_label->text(), QString("<serie>"));
        QCOMPARE(workspace.path_label->text(), QString::fromStdString(current_folder()));
        // The folder also holds the settings file by now, and it is not listed: only the two
        // series files appear. The parent entry comes first in the folder list and each folder
        // name stands in brackets.
        QCOMPARE(texts(workspace.file_list), QStringList({"A.DAT", "B.DAT"}));
        QCOMPARE(texts(workspace.folder_list), QStringList({"[..]", "[sub]"}));
        QCOMPARE(QApplication::focusWidget(), workspace.file_list);
        QVERIFY(workspace.line_height > 0);
        QCOMPARE(workspace.line_height, workspace.graph_area->surface().line_height());

        // No settings file yet: the defaults are written and in force.
        QCOMPARE(read_bytes(path("Quilmor.ini")), std::string("7\r\n0\r\n1\r\nS\r\nS\r\nS"));
        // The six lines of the settings file are, in order, the background, line and text colours
        // as palette indices, then the flags for colour rotation, trend and intercept, S for on
        // and N for off. So 7 gives palette[7] here and the 1 in the third line gives palette[1].
        // The last line has no line end.
        QCOMPARE(workspace.background_colour, palette[7]);
        QCOMPARE(workspace.text_colour, palette[1]);
        // Checks that the menu shows what is in force: file mode and the three flags that the
        // defaults set to S. The message carries the command number, since the line alone would
        // not tell which pass of the loop failed.
        for (int checked : {cmd_files, cmd_rotate_colours, cmd_trend, cmd_intercept})
            QVERIFY2(window_->menu_action(checked)->isChecked(),
                     qPrintable(QString::number(checked)));
        for (int unchecked : {cmd_folders, cmd_grid, cmd_comparison})
            QVERIFY(!window_->menu_action(unchecked)->isChecked());
    }

    // A list shows its scroll bar only while its entries do not fit, and never a horizontal one.
    void lists_scroll_only_when_their_entries_do_not_fit()
    {
        QListWidget* list = workspace.file_list;
        // The scroll bars are brought up to date while events are processed, so the visibility is
        // waited for instead of read once.
        QTRY_VERIFY(!list->verticalScrollBar()->isVisible());
        for (int i = 0; i < 30; ++i)
            write_bytes(path(QString("S%1.DAT").arg(i, 2, 10, QChar('0'))), "1\n");
        // The names run from S00.DAT to S29.DAT, the number padded to two digits, and with A.DAT
        // and B.DAT they make 32 entries. The horizontal bar is looked at only after the vertical
        // one has appeared, because that one takes width from the entries and could otherwise
        // bring the other with it.
        refresh_file_list();
        QTRY_VERIFY(list->verticalScrollBar()->isVisible());
        QVERIFY(!list->horizontalScrollBar()->isVisible());
        QVERIFY(!workspace.selection_list->verticalScrollBar()->isVisible());
    }

    void menu_texts_with_key_hints_data()
    {
        // The expected text is compared to the character, blanks included: "&Spettro" keeps its
        // five blanks before the tab. The tab is what Qt uses to set the hint apart in a
        // right-hand column, so it has to be part of the action's text.
        QTest::addColumn<int>("number");
        QTest::addColumn<QString>("text");
        QTest::newRow("key of its own") << 1005 << "&Serie\tCtrl+U";
        QTest::newRow("blank before the hint") << 5000 << "&Esci \tAlt+Q";
        QTest::newRow("blanks in the label") << 1013 << "&Spettro     \tCtrl+F";
        QTest::newRow("hint of the Insert key's command") << 1003 << "&Seleziona\tIns";
        QTest::newRow("hint of the Delete key's command") << 1004 << "&Deseleziona\tCanc";
        QTest::newRow("hint of the arrow keys") << 7678 << "&Muovi indice\t  <-/->";
        QTest::newRow("check mark and key") << 3003 << "&Griglia\tCtrl+B";
        QTest::newRow("no key") << 3777 << "&Debreu-Farrel e Dominanti";
    }

    // The whole text of an item is made from its row: the label, then the hint or the key.
    void menu_texts_with_key_hints()
    {
        QFETCH(int, number);
        QFETCH(QString, text);
        QAction* action = window_->menu_action(number);
        // An unknown number gives a null action. It is checked first so that a missing item is
        // reported as a failure and does not crash the whole test program on the next line.
        QVERIFY(action != nullptr);
        QCOMPARE(action->text(), text);
    }

    void menu_bar_from_the_command_table()
    {
        const QList<QAction*> menus = window_->menuBar()->actions();
        QStringList titles;
        for (const QAction* a : menus)
            titles << a->text();
        QCOMPARE(titles,
                 QStringList({"&Selezione", "&Analisi", "&Trasformazioni", "&Opzioni", "&?"}));
        int items = 0;
        // Rows without a menu text are commands that no menu shows, so they are passed over. For
        // the others the item must exist, carry the row's UTF-8 text unchanged and be checkable
        // exactly when the row says so.
        for (const Command& command : command_table())
            if (command.menu_text != nullptr) {
                QAction* action = window_->menu_action(command.number);
                QVERIFY2(action != nullptr, command.menu_text);
                QCOMPARE(action->text(), QString::fromUtf8(command.menu_text));
                QCOMPARE(action->isCheckable(), command.checkable);
                ++items;
            }
        // Adding the comparison counts 1 for an item and 0 for any other kind of entry, such as a
        // submenu. The total is then held against the number of rows with a text.
        int placed = 0;
        for (const MenuEntry& entry : menu_layout())
            placed += entry.kind == MenuEntry::item;
        QCOMPARE(placed, items); // every item in exactly one place
        // A colour of "&Linea", inside "C&olori" of "&Opzioni".
        auto* linea = qobject_cast<QMenu*>(window_->menu_action(2005)->parent());
        // The cast gives null if the action's parent is not a menu, so this has to come before the
        // title is read. The nesting is checked through QObject parents: the action belongs to its
        // menu, and that menu to the one around it.
        QVERIFY(linea != nullptr);
        QCOMPARE(linea->title(), QString("&Linea"));
        QCOMPARE(qobject_cast<QMenu*>(linea->parent())->title(), QString("C&olori"));
    }

    // What the help and the manual page list of each command is what the menus show: walking
    // the real menu bar gives the items in the same order, under the same menu path, with the
    // same text; the commands no menu holds come after them, each saying what it does.
    void command_reference_follows_the_menus()
    {
        // Turns a menu text into what a reader sees: "&Spettro     \tCtrl+F" becomes "Spettro". A
        // doubled ampersand stands for a real one, so it is parked as \x01 while the single ones
        // are removed and then put back: "A && &B" gives "A & B". Removing the single ones first
        // would lose both.
        const auto shown = [](QString text) {
            text = text.section(u'\t', 0, 0).trimmed();
            return text.replace(QStringLiteral("&&"), QStringLiteral("\x01"))
                .remove(u'&')
                .replace(u'\x01', u'&')
                .toStdString();
        };
        struct Shown {
            int number;
            std::string path;
            std::string item;
        };
        std::vector<Shown> walked;
        // Goes through the menus depth first, in the order in which they are shown, and collects
        // one entry for each command. It is a std::function captured by reference because the
        // lambda has to call itself for submenus.
        std::function<void(const QMenu*, const std::string&)> walk = [&](const QMenu* menu,
                                                                         const std::string& path) {
            for (const QAction* action : menu->actions()) {
                if (action->isSeparator())
                    continue;
                // A submenu adds its title to the path and is not an entry itself. The command
                // 2005, for instance, is reached under "Opzioni > Colori > Linea".
                if (action->menu() != nullptr) {
                    walk(action->menu(), path + " > " + shown(action->menu()->title()));
                    continue;
                }
                // An action does not give its command number here, so the table is searched for
                // the row whose action is this very object. An action that belongs to no row adds
                // nothing, and the comparison below then finds the lists out of step.
                for (const Command& command : command_table())
                    if (window_->menu_action(command.number) == action)
                        walked.push_back({command.number, path, shown(action->text())});
            }
        };
        for (const QAction* top : window_->menuBar()->actions())
            walk(top->menu(), shown(top->menu()->title()));

        const std::vector<CommandReference> reference = command_reference();
        // The reference holds one entry for each row of the table, so the walked items fill its
        // first part and the commands without an item the rest. The next check keeps the menus
        // from being longer than the reference, since the surplus would never be reached by the
        // loop.
        QCOMPARE(reference.size(), command_table().size());
        QVERIFY(walked.size() <= reference.size());
        for (std::size_t i = 0; i < reference.size(); ++i) {
            const CommandReference& r = reference[i];
            const Command* row = find_command(r.number);
            QVERIFY(row != nullptr);
            // A row without a key has a null pointer there, and building a std::string from null
            // is undefined, hence the empty string in its place.
            QCOMPARE(r.key, std::string(row->key != nullptr ? row->key : ""));
            // The two halves are told apart by position alone. Entries up to the number walked
            // must agree with the menus one by one and have no description; the later ones must
            // have no item in the window, an empty path and a description instead.
            if (i < walked.size()) {
                QCOMPARE(r.number, walked[i].number);
                QCOMPARE(r.menu_path, walked[i].path);
                QCOMPARE(r.item, walked[i].item);
                QVERIFY(r.action.empty());
            } else {
                QVERIFY2(window_->menu_action(r.number) == nullptr,
                         qPrintable(QString::number(r.number)));
                QVERIFY(r.menu_path.empty() && r.item.empty() && !r.action.empty());
            }
        }
    }

    void settings_of_an_existing_file_are_in_force()
    {
        // init() has already opened a window and left a file of defaults, so it is overwritten
        // before a second window is opened to read it. The values differ from the defaults in all
        // three colours and in two flags; the third flag stays S, which shows that the flags are
        // read one by one.
        write_bytes(path("Quilmor.ini"), "1\r\n14\r\n15\r\nN\r\nN\r\nS");
        open_window();
        QCOMPARE(workspace.background_colour, palette[1]);
        QCOMPARE(workspace.line_colour, palette[14]);
        QCOMPARE(workspace.text_colour, palette[15]);
        QCOMPARE(int(workspace.rotate_colours_flag), 0);
        QCOMPARE(int(workspace.trend_flag), 0);
        QCOMPARE(int(workspace.intercept_flag), 1);
        QVERIFY(!window_->menu_action(cmd_rotate_colours)->isChecked());
        QVERIFY(!window_->menu_action(cmd_trend)->isChecked());
        QVERIFY(window_->menu_action(cmd_intercept)->isChecked());
        // Starting with an existing file must not rewrite it: the bytes are still those written
        // above.
        QCOMPARE(read_bytes(path("Quilmor.ini")), std::string("1\r\n14\r\n15\r\nN\r\nN\r\nS"));
        QVERIFY(image_is_uniform(workspace.graph_area->image(), to_qrgb(palette[1])));
    }

    void command_line_folder_data()
    {
        // An empty result means that the command line names no folder. The row with blanks shows
        // that the arguments are joined again with a blank: "/my" and "data/A.DAT" become "/my
        // data/A.DAT", whose folder is "/my data". At the root the slash itself is the folder, not
        // an empty text.
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("folder");
        QTest::newRow("none") << QStringList{} << "";
        QTest::newRow("bare name") << QStringList{"A.DAT"} << "";
        QTest::newRow("full path") << QStringList{"/data/serie/A.DAT"} << "/data/serie";
        QTest::newRow("quoted") << QStringList{"\"/data/serie/A.DAT\""} << "/data/serie";
        QTest::newRow("blanks in the path") << QStringList{"/my", "data/A.DAT"} << "/my data";
        QTest::newRow("at the root") << QStringList{"/A.DAT"} << "/";
    }

    void command_line_folder()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, folder);
        // This vector owns the text that argv points into, so it is filled completely before the
        // first pointer is taken and stays alive through the call. The first element takes the
        // place of the program's name, as in a real argv.
        std::vector<QByteArray> bytes{"quilmor"};
        for (const QString& a : arguments)
            bytes.push_back(a.toUtf8());
        std::vector<char*> argv;
        for (QByteArray& b : bytes)
            argv.push_back(b.data());
        // The function under test needs its namespace here, because inside the class the plain
        // name means this test slot, which takes no arguments.
        QCOMPARE(
            QString::fromStdString(quilmor::command_line_folder(int(argv.size()), argv.data())),
            folder);
    }

    // Each row sets up a Workspace in which the command's guard fails: the command must change
    // nothing, show nothing and post nothing.
    void guards_silence_commands_data()
    {
        QTest::addColumn<int>("number");
        QTest::addColumn<int>("code");
        QTest::addColumn<int>("count");
        QTest::addColumn<ViewMode>("view");
        QTest::addColumn<bool>("folder_mode");
        QTest::addColumn<int>("selected"); // -2: empty selection list, -1: entries, none selected

        // The values must be streamed in the order of the addColumn calls, which is not the order
        // of the parameters: the code comes last here because few rows need it. The defaults
        // describe file mode with an empty selection list and code 0.
        const auto row = [](const char* name, int number, int count, ViewMode view,
                            bool folder_mode = false, int selected = -2, int code = 0) {
            QTest::newRow(name) << number << code << count << view << folder_mode << selected;
        };
        const ViewMode line = ViewMode::line_chart;
        // The rows with one or two values sit just under the length the command asks for: 1012
        // ignores a single value, while 1028 still ignores two.
        row("1012 on one value", 1012, 1, line);
        row("1013 on one value", 1013, 1, line);
        row("4501 on one value", 4501, 1, line);
        row("4777 on one value", 4777, 1, line);
        row("1028 on two values", 1028, 2, line);
        // 7675 is the command of the Right key. Here a series is loaded and only the view is wrong
        // for the command, whereas the row without series further down fails for the opposite
        // reason.
        row("7675 in view mode 2", 7675, 5, ViewMode::autocorrelation);
        row("7676 in view mode 0", 7676, 5, ViewMode::none);
        row("7678 in view mode 3", 7678, 5, ViewMode::spectrum);
        row("1010 without series", 1010, 0, line);
        row("1024 without series", 1024, 0, line);
        row("1051 without series", 1051, 0, line);
        row("6660 without series", 6660, 0, line);
        row("7675 without series", 7675, 0, line);
        row("1005 in view mode 0", 1005, 5, ViewMode::none);
        row("6777 in view mode 0", 6777, 5, ViewMode::none);
        row("6888 without series", 6888, 0, line);
        row("1006 in folder mode", 1006, 5, line, true);
        row("1005 in folder mode", 1005, 5, line, true);
        row("1007 none selected", 1007, 5, line, false, -1);
        row("1007 in folder mode", 1007, 5, line, true, 0);
        row("1011 none selected", 1011, 5, line, false, -1);
        row("3777 in folder mode", 3777, 5, line, true, 0);
        row("6669 none selected", 6669, 5, line, false, -1);
        row("1056 first entry selected", 1056, 5, line, false, 0);
        row("1060 none selected", 1060, 5, line, false, -2);
        // A command word is a number and a code, and the code alone can make it mean nothing: 112
        // acts on its double-click but ignores a change of selection.
        row("116 selection change in folder mode", 116, 5, line, true, 0, code_selection_change);
        row("110 selection change", 110, 5, line, true, 1, code_selection_change);
        row("112 selection change", 112, 5, line, false, -2, code_selection_change);
        row("118 with the list code", 118, 5, line, false, -2, code_double_click);
        // A number that has no row in the table must pass through handle_command without effect.
        row("4001 not in the table", 4001, 5, line);
    }

    void guards_silence_commands()
    {
        QFETCH(int, number);
        QFETCH(int, code);
        QFETCH(int, count);
        QFETCH(ViewMode, view);
        QFETCH(bool, folder_mode);
        QFETCH(int, selected);

        // The switch to folder mode comes first because it sets the view mode to none; done later,
        // it would undo the view that the row asks for.
        if (folder_mode)
            handle_command(make_command_word(cmd_folders, code_menu));
        // The list is filled for -1 as well as for real rows, so that "entries but none selected"
        // and "no entries" are two different cases. select_quietly then sets the row, or -1 for
        // none, where setCurrentRow would load the file.
        if (selected > -2)
            add_to_selection({"A.DAT", "B.DAT"});
        select_quietly(workspace.selection_list, selected >= 0 ? selected : -1);
        select_quietly(workspace.file_list, 0);
        // The file and the folder list get a selected row too, so a command that slips past its
        // guard finds something to act on and the change shows in the snapshot.
        select_quietly(workspace.folder_list, row_of(workspace.folder_list, "[sub]"));
        make_series(count);
        workspace.view_mode = view;
        workspace.cursor_index = 0;
        // A chart is put on the graph area so that a command that clears or redraws it changes the
        // image. On a blank area a wrong clearing would go unseen.
        draw_workspace_chart(workspace.series.values(), count, false, "stat");
        // Whatever the set-up has left in the event queue runs now, before the first snapshot. The
        // second call, after the command, gives a wrongly posted command the chance to run before
        // the second snapshot is taken.
        QCoreApplication::processEvents();

        const Snapshot before = Snapshot::take(dialogs_);
        handle_command(make_command_word(number, code));
        QCoreApplication::processEvents();
        QVERIFY(Snapshot::take(dialogs_) == before);
        // The snapshot knows the file list but not the disk, so a file deleted without a refresh
        // of the list would not show there.
        QVERIFY(QFile::exists(path("A.DAT")));
    }

    // Commands that post run the posted command only after they have returned themselves.
    void posted_commands_run_after_the_poster_data()
    {
        QTest::addColumn<bool>("folder_mode");
        QTest::addColumn<uint>("word");
        // The words expected after the poster, in the order they are handled. The Insert key and
        // "Seleziona" must lead to the same two words, and the number of the second depends on the
        // mode: 112 in file mode, 110 in folder mode.
        QTest::addColumn<QList<uint>>("later");

        const auto w = [](int number, int code = 0) {
            return uint(make_command_word(number, code));
        };
        QTest::newRow("6663 then 1011") << false << w(6663) << QList<uint>{w(1011)};
        QTest::newRow("Insert in file mode") << false << w(45, 1) << QList<uint>{w(103), w(112, 2)};
        QTest::newRow("Seleziona in file mode")
            << false << w(1003) << QList<uint>{w(103), w(112, 2)};
        QTest::newRow("Insert in folder mode")
            << true << w(45, 1) << QList<uint>{w(103), w(110, 2)};
        QTest::newRow("Delete in file mode") << false << w(46, 1) << QList<uint>{w(104), w(116, 2)};
        QTest::newRow("Deseleziona in folder mode")
            << true << w(1004) << QList<uint>{w(104), w(1002)};
    }

    void posted_commands_run_after_the_poster()
    {
        QFETCH(bool, folder_mode);
        QFETCH(uint, word);
        QFETCH(QList<uint>, later);
        if (folder_mode)
            handle_command(make_command_word(cmd_folders, code_menu));
        QList<uint> trace;
        // Each word that is handled goes into the list, which the observer holds by reference. It
        // is set after the switch to folder mode, so that command does not appear in the trace.
        set_command_observer([&trace](CommandWord w) { trace << w; });
        handle_command(word);
        // Right after the call only the poster itself may have been handled. If it called the
        // others directly they would be in the trace already; the waiting comparison further down
        // then runs the event loop until they have come, in order.
        QCOMPARE(trace, QList<uint>{word});
        const bool correlation = word == make_command_word(cmd_correlation, code_menu);
        // The flag is how the first command tells the posted one that a correlation matrix is
        // wanted. It must be set between the two and used up by the later run, even though that
        // run does nothing else here.
        if (correlation)
            QCOMPARE(int(workspace.correlation_matrix_flag), 1);
        QTRY_COMPARE(trace, QList<uint>{word} + later);
        if (correlation) // the regression's one run, silenced by its guard, used the flag up
            QCOMPARE(int(workspace.correlation_matrix_flag), 0);
    }

    void insert_key_adds_as_a_double_click_does()
    {
        // The double-click on the file list's entry.
        const int row = row_of(workspace.file_list, "B.DAT");
        // The rectangle is in the coordinates of the viewport, so the mouse events go to the
        // viewport and not to the list around it.
        const QRect place = workspace.file_list->visualItemRect(workspace.file_list->item(row));
        QTest::mouseClick(workspace.file_list->viewport(), Qt::LeftButton, {}, place.center());
        QTest::mouseDClick(workspace.file_list->viewport(), Qt::LeftButton, {}, place.center());
        // Compared without waiting: the double-click adds the entry before the event returns,
        // while the Insert key below goes through posted commands.
        QCOMPARE(texts(workspace.selection_list), QStringList{"B.DAT"});

        // Insert with the focus in the selection list adds the file list's selection, not the
        // selection list's own entry.
        select_quietly(workspace.file_list, row_of(workspace.file_list, "A.DAT"));
        workspace.selection_list->setFocus();
        QTest::keyClick(workspace.selection_list, Qt::Key_Insert);
        QCOMPARE(texts(workspace.selection_list), QStringList{"B.DAT"}); // posted, not yet run
        QTRY_COMPARE(texts(workspace.selection_list), QStringList({"B.DAT", "A.DAT"}));
        QCOMPARE(QApplication::focusWidget(), workspace.file_list);
    }

    void adding_keeps_out_names_that_an_entry_begins_with_data()
    {
        QTest::addColumn<QString>("present");
        QTest::addColumn<QString>("added");
        QTest::addColumn<bool>("appended");
        // An entry keeps a new name out when it begins with that name, letter case ignored.
        // "AB.DAT" does not begin with "A.DAT", so the latter is appended; "A.DAT.DAT" does, so it
        // is kept out although the names differ.
        QTest::newRow("same name in other letter case") << "DATI.DAT"
                                                        << "dati.dat" << false;
        QTest::newRow("shorter name that is no prefix") << "AB.DAT"
                                                        << "A.DAT" << true;
        QTest::newRow("name the entry begins with") << "A.DAT.DAT"
                                                    << "A.DAT" << false;
        QTest::newRow("the same name") << "A.DAT"
                                       << "A.DAT" << false;
    }

    void adding_keeps_out_names_that_an_entry_begins_with()
    {
        QFETCH(QString, present);
        QFETCH(QString, added);
        QFETCH(bool, appended);
        // Both names must exist as files and be in the refreshed file list before they can be
        // added. The two additions are separate calls, so the first name is already an entry when
        // the second is tried.
        write_bytes(path(present), "1\n");
        write_bytes(path(added), "2\n");
        refill_lists();
        add_to_selection({present});
        add_to_selection({added});
        const QStringList expected = appended ? QStringList{present, added} : QStringList{present};
        QCOMPARE(texts(workspace.selection_list), expected);
    }

    void tab_cycles_the_focus_between_the_lists_data()
    {
        QTest::addColumn<bool>("folder_mode");
        // The rows name the controls by words because QtTest runs a _data function before init(),
        // when the window of the test does not exist yet. The test turns the words into widgets
        // once it has one.
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::newRow("file mode, file list") << false << "file"
                                              << "selection";
        QTest::newRow("file mode, selection list") << false << "selection"
                                                   << "file";
        QTest::newRow("file mode, ins button") << false << "ins"
                                               << "file";
        QTest::newRow("folder mode, file list") << true << "file"
                                                << "folder";
        QTest::newRow("folder mode, folder list") << true << "folder"
                                                  << "file";
    }

    void tab_cycles_the_focus_between_the_lists()
    {
        QFETCH(bool, folder_mode);
        QFETCH(QString, from);
        QFETCH(QString, to);
        // Built anew for each row, since init() opens a new window each time and the pointers of
        // an earlier one would be stale.
        const std::map<QString, QWidget*> controls = {{"file", workspace.file_list},
                                                      {"selection", workspace.selection_list},
                                                      {"folder", workspace.folder_list},
                                                      {"ins", workspace.ins_button}};
        if (folder_mode)
            handle_command(make_command_word(cmd_folders, code_menu));
        controls.at(from)->setFocus();
        // Makes sure that the control really took the focus. Without an active window it would
        // not, and the check after the Tab key would say nothing about the cycle.
        QCOMPARE(QApplication::focusWidget(), controls.at(from));
        QTest::keyClick(controls.at(from), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), controls.at(to));
    }

    void accelerator_keys_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<int>("number"); // 0: no command
        // The modifiers must match exactly: Ctrl+C is 6667, but Ctrl+Shift+C and C alone are
        // nothing. The keypad modifier is the one that does not count, so both Insert keys give
        // 45.
        const int ctrl = Qt::ControlModifier;
        QTest::newRow("Insert") << int(Qt::Key_Insert) << 0 << 45;
        QTest::newRow("Insert on the keypad")
            << int(Qt::Key_Insert) << int(Qt::KeypadModifier) << 45;
        QTest::newRow("Delete") << int(Qt::Key_Delete) << 0 << 46;
        QTest::newRow("Tab") << int(Qt::Key_Tab) << 0 << 9;
        QTest::newRow("Right") << int(Qt::Key_Right) << 0 << 7675;
        QTest::newRow("Space") << int(Qt::Key_Space) << 0 << 7876;
        QTest::newRow("Ctrl+C") << int(Qt::Key_C) << ctrl << 6667;
        QTest::newRow("Ctrl+U") << int(Qt::Key_U) << ctrl << 1005;
        QTest::newRow("Ctrl+H") << int(Qt::Key_H) << ctrl << 4777;
        QTest::newRow("Alt+Y") << int(Qt::Key_Y) << int(Qt::AltModifier) << 1007;
        QTest::newRow("Shift+Insert") << int(Qt::Key_Insert) << int(Qt::ShiftModifier) << 0;
        QTest::newRow("Ctrl+Shift+C") << int(Qt::Key_C) << (ctrl | int(Qt::ShiftModifier)) << 0;
        QTest::newRow("C alone") << int(Qt::Key_C) << 0 << 0;
        QTest::newRow("Down") << int(Qt::Key_Down) << 0 << 0;
    }

    void accelerator_keys()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(int, number);
        QList<uint> trace;
        set_command_observer([&trace](CommandWord w) { trace << w; });
        QTest::keyClick(workspace.file_list, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        // The trace need not be empty here, because a key that reaches the list can make it notify
        // a change of selection. So each word seen is held against the accelerators' numbers
        // instead.
        if (number == 0) {
            // The key reaches the list (Down moves its selection, which the list notifies) and
            // runs no accelerator command.
            for (uint word : trace)
                for (const Accelerator& a : accelerator_table())
                    QVERIFY(command_number(word) != a.number);
        } else {
            // value(0) gives 0 for an empty trace, so a key that runs nothing fails the comparison
            // and does not read past the end. Only the first word is compared, as Insert and
            // Delete post others after it.
            QCOMPARE(trace.value(0), uint(make_command_word(number, code_key)));
        }
    }

    void keys_act_as_commands_not_on_the_lists()
    {
        add_to_selection({"A.DAT", "B.DAT"});
        // With the second of two entries selected, a Left key that the list took for itself could
        // move the selection to the first, which the check after the keys would show.
        select_quietly(workspace.selection_list, 1);
        QList<uint> trace;
        set_command_observer([&trace](CommandWord w) { trace << w; });
        // Left, Right and Space are commands; the list's own selection does not move.
        for (Qt::Key key : {Qt::Key_Left, Qt::Key_Right, Qt::Key_Space})
            QTest::keyClick(workspace.selection_list, key);
        QCOMPARE(trace, QList<uint>({make_command_word(7676, 1), make_command_word(7675, 1),
                                     make_command_word(7876, 1)}));
        QCOMPARE(selected_entry(workspace.selection_list), 1);

        // Delete with the focus in the file list removes the selected entry of the selection
        // list and deletes no file.
        workspace.file_list->setFocus();
        QTest::keyClick(workspace.file_list, Qt::Key_Delete);
        // Waited for because the Delete key posts its work. The entry leaves no selection behind
        // and takes the current series with it, which the next checks confirm.
        QTRY_COMPARE(texts(workspace.selection_list), QStringList{"A.DAT"});
        QVERIFY(QFile::exists(path("B.DAT")));
        QCOMPARE(selected_entry(workspace.selection_list), -1);
        QCOMPARE(workspace.series.size(), 0);
    }

    void keys_do_not_reach_commands_while_a_modal_window_is_open()
    {
        QList<uint> trace;
        set_command_observer([&trace](CommandWord w) { trace << w; });
        QDialog modal(window_.get());
        // The keys have to be sent while the dialog is open, and exec() does not return until it
        // closes. The timer therefore fires inside the dialog's own event loop, and the accept()
        // at its end is what lets the test go on.
        QTimer::singleShot(0, &modal, [&] {
            QTest::keyClick(workspace.file_list, Qt::Key_C, Qt::ControlModifier);
            QTest::keyClick(workspace.file_list, Qt::Key_Left);
            modal.accept();
        });
        modal.exec();
        QVERIFY(trace.isEmpty());
        // The same key works again once the dialog is closed, which shows that the silence came
        // from the modal window and not from a key that never arrives.
        QTest::keyClick(workspace.file_list, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(trace, QList<uint>{make_command_word(cmd_clear_graph, code_key)});
    }

    void resizing_places_the_graph_area_and_the_lower_list_data()
    {
        QTest::addColumn<bool>("folder_mode");
        QTest::addColumn<int>("height");
        QTest::addColumn<int>("list_height");
        // The lower list is the client height less 181: 400 gives 219 and 183 gives 2. At 182 only
        // 1 would be left, and the list is 115 high instead, so these two rows mark the border
        // between the rules.
        QTest::newRow("182") << false << 182 << 115;
        QTest::newRow("183") << false << 183 << 2;
        QTest::newRow("400") << false << 400 << 219;
        QTest::newRow("400, folder mode") << true << 400 << 219;
    }

    void resizing_places_the_graph_area_and_the_lower_list()
    {
        QFETCH(bool, folder_mode);
        QFETCH(int, height);
        QFETCH(int, list_height);
        if (folder_mode)
            handle_command(make_command_word(cmd_folders, code_menu));
        const int width = 600;
        // The size of a main window includes its menu bar, so the bar's height is added to reach
        // the wanted client height. The next line waits until the layout has followed.
        window_->resize(width, height + window_->menuBar()->height());
        QTRY_COMPARE(window_->centralWidget()->size(), QSize(width, height));
        QCOMPARE(client_height(window_.get()), height);
        QCOMPARE(workspace.graph_area->geometry(), QRect(114, 26, width - 118, height - 34));
        // In folder mode the file list moves to the lower place and the folder list takes the
        // upper one. Only the lower list follows the window's height.
        QListWidget* lower = folder_mode ? workspace.file_list : workspace.selection_list;
        QListWidget* upper = folder_mode ? workspace.folder_list : workspace.file_list;
        QCOMPARE(lower->geometry(), QRect(2, 175, 110, list_height));
        QCOMPARE(upper->geometry(), QRect(2, 26, 110, 115));
        // The drawn image covers the inside of the frame, not the whole widget, and must have been
        // made anew at the new size; drawing on the old one would cut off or scale the chart.
        QCOMPARE(workspace.graph_area->image().size(), workspace.graph_area->contentsRect().size());
    }

    void resizing_redraws_the_chart_at_the_new_size()
    {
        // With rotation on, each drawing could take another colour. It is switched off so that the
        // pixels below can be compared with line_colour.
        workspace.rotate_colours_flag = 0;
        add_to_selection({"A.DAT"});
        workspace.selection_list->setCurrentRow(0); // the user's selection: loads A.DAT
        QCOMPARE(workspace.series.size(), 5);
        window_->resize(700, 450);
        QTRY_COMPARE(workspace.graph_area->width(), 700 - 118);
        // The vertices of the polyline of 1 .. 5 at the new size; the last one is the line's end
        // point, which is not painted.
        const int W = workspace.graph_area->image().width();
        const int H = workspace.graph_area->image().height();
        QCOMPARE(W, workspace.graph_area->contentsRect().width());
        const int y0 = H - 5;
        const double h = y0 - (workspace.line_height + 5);
        // Recomputes the chart's own scaling, including its truncation to whole pixels. The area
        // is 582 wide less its frame, so W is 578 and the second value lies at x = int(1 / 5 * 568
        // + 5) = 118. The value 1 sits on y0 and 5 would touch the line under the header, so each
        // step rises by a quarter of h.
        for (int i = 0; i < 4; ++i) {
            const int x = int(double(i) / 5 * (W - 10) + 5);
            const int y = int(y0 - (double(i) * h) / 4);
            QCOMPARE(pixel(x, y), rgb(workspace.line_colour));
        }

        // A width that leaves no room stops the layout after the clearing.
        const QRect before = workspace.graph_area->geometry();
        // The graph area needs 118 of the width for the lists and margins. It keeps its old
        // geometry when too little is left, and the chart has gone without being redrawn.
        window_->resize(120, 450);
        QTRY_VERIFY(window_->centralWidget()->width() <= 125);
        QCOMPARE(workspace.graph_area->geometry(), before);
        QVERIFY(
            image_is_uniform(workspace.graph_area->image(), to_qrgb(workspace.background_colour)));
    }

    void minimising_clears_and_restoring_redraws()
    {
        workspace.rotate_colours_flag = 0;
        add_to_selection({"B.DAT"});
        workspace.selection_list->setCurrentRow(0);
        const QImage chart = area_image();
        const QRect place = workspace.graph_area->geometry();
        window_->setWindowState(Qt::WindowMinimized);
        // The clearing is checked without waiting, so it has to happen while the state changes.
        // The geometry must stay, or the restored chart could not equal the first image pixel for
        // pixel.
        QVERIFY(image_is_uniform(workspace.graph_area->image(), rgb(workspace.background_colour)));
        QCOMPARE(workspace.graph_area->geometry(), place);
        window_->setWindowState(Qt::WindowNoState);
        QCOMPARE(workspace.graph_area->image(), chart);
    }

    void progress_indicator_steps_data()
    {
        QTest::addColumn<int>("total");
        QTest::addColumn<int>("step");
        QTest::addColumn<int>("maximum");
        // The rows fit a step of total / 32768 + 1 in whole numbers, which keeps the bar's maximum
        // within 32767: 70000 / 32768 is 2, so the step is 3 and the maximum 70000 / 3 = 23333.
        // The pair 32767 and 32768 marks where the step first becomes 2.
        QTest::newRow("10 calls") << 10 << 1 << 10;
        QTest::newRow("32767 calls") << 32767 << 1 << 32767;
        QTest::newRow("32768 calls") << 32768 << 2 << 16384;
        QTest::newRow("70000 calls") << 70000 << 3 << 23333;
    }

    void progress_indicator_steps()
    {
        QFETCH(int, total);
        QFETCH(int, step);
        QFETCH(int, maximum);
        QProgressBar* bar = start_progress(total);
        QVERIFY(bar != nullptr);
        QCOMPARE(bar->parent(), workspace.path_label);
        QCOMPARE(bar->geometry(), QRect(1, 1, 340, 16));
        QCOMPARE(workspace.progress.step, step);
        QCOMPARE(bar->minimum(), 0);
        QCOMPARE(bar->maximum(), maximum);
        // The bar is deleted by the last step, which leaves the plain pointer dangling. The
        // QPointer turns null at that moment and is what the checks after the loop use.
        QPointer<QProgressBar> watched(bar);
        // Stops one call short of the total, so the bar must still exist afterwards. With a step
        // of 3 the fourth call gives (4 - 1) / 3 + 1 = 2. The value is compared on the first calls
        // and then on every 9973rd, which keeps the long rows quick.
        for (int call = 1; call < total; ++call) {
            step_progress(0);
            // It advances on calls 1, 1 + step, 1 + 2 step, ...
            if (call <= 7 || call % 9973 == 0)
                QCOMPARE(bar->value(), (call - 1) / step + 1);
        }
        QVERIFY(!watched.isNull());
        step_progress(0);
        QVERIFY(watched.isNull());
        QVERIFY(workspace.progress.bar == nullptr);
        step_progress(0); // no indicator: nothing happens
    }

    void progress_indicator_removal_and_empty_total()
    {
        QPointer<QProgressBar> bar(start_progress(10));
        step_progress(0);
        // A negative argument removes the indicator at once, although only one of the ten steps
        // has been made. This is how work that ends early gets rid of it.
        step_progress(-1);
        QVERIFY(bar.isNull());
        // A total of zero makes no bar at all, and callers get null. The step that follows must
        // cope with that, since a loop's code may call it all the same.
        QVERIFY(start_progress(0) == nullptr);
        QVERIFY(workspace.path_label->findChildren<QProgressBar*>().isEmpty());
        step_progress(0);
        QPointer<QProgressBar> first(start_progress(5));
        QPointer<QProgressBar> second(start_progress(5));
        QVERIFY(first.isNull()); // a new indicator replaces the old one
        QCOMPARE(workspace.path_label->findChildren<QProgressBar*>().size(), 1);
    }

    // What a load leaves for the files that cannot be read whole.
    void load_outcomes_data()
    {
        // Two contents are markers and not data: they are written like the others so that the name
        // gets into the lists, and the test then puts a folder in the file's place or deletes it.
        QTest::addColumn<QByteArray>("contents"); // "<folder>": a folder of that name
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("warning");
        const QString open = QString::fromUtf8("Impossibile aprire il file S.DAT");
        const QString numeric = QString::fromUtf8(
            "Il file S.DAT non contiene solo dati numerici: non è possibile caricarlo "
            "integralmente!");
        QTest::newRow("whole file") << QByteArray("1.5\n-2\n3e2\n") << 3 << "";
        QTest::newRow("CR LF lines") << QByteArray("1\r\n2\r\n") << 2 << "";
        QTest::newRow("one value") << QByteArray("7\n") << 1 << "";
        // The values before the first bad line are kept and the rest is dropped, so 1 and 2 stay
        // and the 4 after the x is not read. A bad first line therefore leaves nothing.
        QTest::newRow("non-numeric third line") << QByteArray("1\n2\nx\n4\n") << 2 << numeric;
        QTest::newRow("non-numeric first line") << QByteArray("abc\n1\n") << 0 << numeric;
        QTest::newRow("empty file") << QByteArray() << 0 << "";
        QTest::newRow("no line feed") << QByteArray("12") << 0 << "";
        // The length is given because the bytes contain zeros, at which a C string would end. The
        // literal is split after \x7f since the E and F that follow are hexadecimal digits and
        // would be taken into the escape.
        QTest::newRow("binary") << QByteArray("\x7f"
                                              "ELF\x02\x01\x00\x00\n\xff\xfe",
                                              12)
                                << 0 << numeric;
        QTest::newRow("cannot be opened") << QByteArray("<folder>") << 0 << open;
        QTest::newRow("deleted after listing") << QByteArray("<deleted>") << 0 << open;
    }

    void load_outcomes()
    {
        QFETCH(QByteArray, contents);
        QFETCH(int, count);
        QFETCH(QString, warning);
        write_bytes(path("S.DAT"), contents.toStdString());
        refill_lists();
        add_to_selection({"S.DAT"});
        if (contents == "<folder>") {
            QFile::remove(path("S.DAT"));
            QVERIFY(QDir(folder_->path()).mkdir("S.DAT"));
        } else if (contents == "<deleted>") {
            QFile::remove(path("S.DAT"));
        }
        // None of the rows expects four values, so an old series left in place is recognised by
        // its size. The view mode and the cursor are likewise set to values that a load with data
        // has to change.
        make_series(4); // an earlier series, which the load replaces
        workspace.view_mode = ViewMode::autocorrelation;
        workspace.cursor_index = 3;
        handle_command(make_command_word(cmd_selection_list, code_selection_change)); // no entry
        QCOMPARE(workspace.series.size(), 4);

        select_quietly(workspace.selection_list, 0);
        handle_command(make_command_word(cmd_selection_list, code_selection_change));
        QCOMPARE(workspace.series.size(), count);
        QCOMPARE(workspace.cursor_index, 0);
        QCOMPARE(workspace.name_buffer, std::string("S.DAT"));
        // The label gives the number of values really read, not the number of lines: the file with
        // a bad third line shows "S.DAT -> 2 dati".
        QCOMPARE(workspace.series_label->text(), QString("S.DAT -> %1 dati").arg(count));
        QVERIFY(!workspace.series_label->is_blank());
        if (warning.isEmpty()) {
            QVERIFY(dialogs_.messages.empty());
        } else {
            QCOMPARE(dialogs_.messages.size(), std::size_t(1));
            QCOMPARE(dialogs_.messages[0].caption, QString("Quilmor"));
            QCOMPARE(dialogs_.messages[0].text, warning);
            QCOMPARE(dialogs_.messages[0].icon, MessageIcon::exclamation);
        }
        const auto n = static_cast<std::size_t>(count);
        QCOMPARE(workspace.series.values().size(), n);
        // The autocorrelation has one value for each value of the series, the spectrum one for
        // each two, rounded down: three values give one frequency and a single value none. The
        // indicator must be gone by the time the load returns.
        if (count > 0) {
            QCOMPARE(workspace.view_mode, ViewMode::line_chart);
            QCOMPARE(workspace.series.autocorrelation().size(), n);
            QCOMPARE(workspace.series.spectrum().size(), n / 2);
            QCOMPARE(workspace.series.wave_indices().size(), n / 2);
            QCOMPARE(workspace.series.spectrum_points(), count / 2);
            QVERIFY(workspace.progress.bar == nullptr);
        } else {
            QCOMPARE(workspace.view_mode, ViewMode::autocorrelation); // kept, nothing to draw
            redraw_graph_area();
            QVERIFY(image_is_uniform(workspace.graph_area->image(),
                                     to_qrgb(workspace.background_colour)));
        }
        if (contents == "1\n2\nx\n4\n")
            QCOMPARE(current_series_values(), std::vector<double>({1, 2}));
    }

    void loading_reads_full_stops_under_an_italian_locale()
    {
        // setlocale returns a pointer to storage that the next call may overwrite, so the name is
        // copied into a string before the locale is changed.
        const std::string before = std::setlocale(LC_ALL, nullptr);
        if (std::setlocale(LC_ALL, "it_IT.UTF-8") == nullptr)
            QSKIP("the it_IT.UTF-8 locale is not installed");
        write_bytes(path("S.DAT"), "1.5\n-2.25\n1e3\n");
        refill_lists();
        add_to_selection({"S.DAT"});
        workspace.selection_list->setCurrentRow(0);
        // The old locale comes back before the first comparison, because a failed one returns from
        // the test at once and would leave the Italian locale in force for the tests after it. A
        // reader that followed that locale would stop at the full stop and take 1.5 for 1.
        std::setlocale(LC_ALL, before.c_str());
        QCOMPARE(current_series_values(), std::vector<double>({1.5, -2.25, 1000}));
        QCOMPARE(workspace.series.statistics().minimum, -2.25);
    }

    void loading_a_million_values_shows_the_progress_indicator()
    {
        std::string text;
        text.reserve(8'000'000);
        // The remainders run from 0 to 976 over and over, so the maximum is known without another
        // pass through the data.
        for (int i = 0; i < 1'000'000; ++i)
            text += std::to_string(i % 977) + "\n";
        write_bytes(path("BIG.DAT"), text);
        refill_lists();
        add_to_selection({"BIG.DAT"});
        int indicators = 0;
        int largest = 0;
        struct Watch : QObject {
            int* shown;
            int* largest;
            bool eventFilter(QObject*, QEvent* e) override
            {
                // The event waited for is ChildPolished and not ChildAdded, which is sent while
                // the child is still being constructed and the cast to QProgressBar would fail.
                // The filter returns false so that the label still gets its events.
                if (e->type() == QEvent::ChildPolished)
                    if (auto* bar =
                            qobject_cast<QProgressBar*>(static_cast<QChildEvent*>(e)->child())) {
                        ++*shown;
                        *largest = std::max(*largest, bar->maximum());
                    }
                return false;
            }
        } watch;
        watch.shown = &indicators;
        watch.largest = &largest;
        workspace.path_label->installEventFilter(&watch);
        QElapsedTimer clock;
        clock.start();
        // The load runs to its end inside this call, so the clock and the filter cover exactly
        // that. The time is only reported: a limit would make the test depend on the machine.
        workspace.selection_list->setCurrentRow(0);
        const qint64 ms = clock.elapsed();
        workspace.path_label->removeEventFilter(&watch);
        qInfo("loading 10^6 values took %lld ms", static_cast<long long>(ms));
        QCOMPARE(workspace.series.size(), 1'000'000);
        QCOMPARE(indicators, 2); // the lags, then the frequencies
        QVERIFY(largest > 0);
        QVERIFY(workspace.path_label->findChildren<QProgressBar*>().isEmpty());
        QCOMPARE(workspace.path_label->text(), QString::fromStdString(workspace.current_directory));
        QCOMPARE(workspace.series.statistics().maximum, 976.0);
    }

    void about_panel_at_start_up_then_cleared()
    {
        open_window(true);
        // The panel is drawn from the event loop after the window has opened, so its flag is
        // waited for before any pixel is read.
        QTRY_COMPARE(int(workspace.about_shown), 1);
        const QRgb navy = qRgb(0, 0, 128);
        // qRgb sets the alpha byte to 0xFF and the helper's pixels are compared without it, so the
        // mask reduces the colour to its 24 bits. Unmasked, equal colours would never match.
        QCOMPARE(pixel(5, 5), navy & 0xFFFFFFu); // the frame
        QCOMPARE(pixel(194, 140), navy & 0xFFFFFFu);
        QCOMPARE(pixel(150, 100), qRgb(192, 192, 192) & 0xFFFFFFu);
        QVERIFY(pixel(66 + 16, 20 + 16) != (qRgb(192, 192, 192) & 0xFFFFFFu)); // the icon
        QCOMPARE(window_->about_timer()->interval(), 2500);
        QCOMPARE(workspace.about_timer, 1);
        // Ten seconds leave ample room around the interval of 2.5 seconds, also on a slow machine.
        // The panel goes away by the real timer here, while the next test calls the tick itself.
        QTRY_COMPARE_WITH_TIMEOUT(workspace.about_timer, 0, 10000);
        QVERIFY(!window_->about_timer()->isActive());
        QCOMPARE(workspace.view_mode, ViewMode::none);
        QVERIFY(
            image_is_uniform(workspace.graph_area->image(), to_qrgb(workspace.background_colour)));
    }

    void about_panel_covers_the_chart_until_a_repaint()
    {
        workspace.rotate_colours_flag = 0;
        add_to_selection({"B.DAT"});
        workspace.selection_list->setCurrentRow(0);
        const QImage chart = area_image();
        handle_command(make_command_word(cmd_about, code_menu));
        QTRY_COMPARE(int(workspace.about_shown), 1);
        QCOMPARE(pixel(5, 5), qRgb(0, 0, 128) & 0xFFFFFFu);
        about_timer_tick(); // the second tick, as the timer gives it 2.5 s later
        QCOMPARE(workspace.about_timer, 0);
        QVERIFY(
            image_is_uniform(workspace.graph_area->image(), to_qrgb(workspace.background_colour)));
        // The panel was painted over the chart without touching the view mode or the series, so
        // one repaint is enough to get the very same image back.
        redraw_graph_area();
        QCOMPARE(workspace.graph_area->image(), chart);
    }

    void repaint_draws_the_view_again_data()
    {
        QTest::addColumn<ViewMode>("view");
        QTest::addColumn<bool>("draws");
        QTest::addColumn<int>("rotation_steps"); // what a repaint advances the rotation by
        QTest::newRow("none") << ViewMode::none << false << 0;
        QTest::newRow("line chart") << ViewMode::line_chart << true << 0;
        QTest::newRow("autocorrelation") << ViewMode::autocorrelation << true << 0;
        QTest::newRow("spectrum") << ViewMode::spectrum << true << 0;
        QTest::newRow("histogram") << ViewMode::histogram << true << 0;
        // Its right-hand bars and title take the next palette colours on every drawing.
        QTest::newRow("cross-correlation") << ViewMode::cross_correlation << true << 2;
        QTest::newRow("correlogram") << ViewMode::correlogram << true << 0;
        QTest::newRow("XY chart") << ViewMode::xy_chart << true << 0;
        QTest::newRow("radial chart") << ViewMode::radial_chart << true << 0;
    }

    void repaint_draws_the_view_again()
    {
        QFETCH(ViewMode, view);
        QFETCH(bool, draws);
        QFETCH(int, rotation_steps);
        add_to_selection({"A.DAT", "B.DAT"});
        workspace.selection_list->setCurrentRow(1);
        // The view is set directly and not through its command, so that what appears can only come
        // from redraw_graph_area() reading the view mode.
        workspace.view_mode = view;
        workspace.rotate_colours_flag = 1;
        const int rotation = workspace.rotation_index;
        redraw_graph_area();
        // A repaint must not use up colours of the rotation, or a window merely uncovered would
        // change its chart. The flag is checked as well, since it has to be on again if the
        // drawing switched it off for a while.
        QCOMPARE(workspace.rotation_index, rotation + rotation_steps);
        QCOMPARE(int(workspace.rotate_colours_flag), 1);
        const QImage drawn = area_image();
        QCOMPARE(image_is_uniform(drawn, rgb(workspace.background_colour)), !draws);

        // A double-click on the graph area clears it; the next repaint brings the view back.
        const QPoint inside = workspace.graph_area->rect().center();
        QTest::mouseDClick(workspace.graph_area, Qt::LeftButton, {}, inside);
        QVERIFY(image_is_uniform(workspace.graph_area->image(), rgb(workspace.background_colour)));
        QCOMPARE(workspace.view_mode, view);
        // The cross-correlation moves the rotation on by two with each drawing. Without setting
        // the index back, the second drawing would use other colours and could not equal the
        // first.
        workspace.rotation_index = rotation;
        redraw_graph_area();
        QCOMPARE(workspace.graph_area->image(), drawn);

        // "Cancella Grafico" clears for good.
        handle_command(make_command_word(cmd_clear_graph, code_key));
        QCOMPARE(workspace.view_mode, ViewMode::none);
        redraw_graph_area();
        QVERIFY(image_is_uniform(workspace.graph_area->image(), rgb(workspace.background_colour)));
    }

    void repaint_after_removing_the_series_draws_nothing()
    {
        add_to_selection({"A.DAT", "B.DAT"});
        workspace.selection_list->setCurrentRow(1);
        QCOMPARE(workspace.series.size(), 4);
        const QImage chart = area_image();
        QTest::mouseClick(workspace.del_button, Qt::LeftButton);
        // The button's work is posted, so the list is waited for. The series is then gone while
        // its chart stays on the screen, and only the repaint below finds nothing to draw.
        QTRY_COMPARE(texts(workspace.selection_list), QStringList{"A.DAT"});
        QCOMPARE(workspace.series.size(), 0);
        QVERIFY(workspace.series_label->is_blank());
        QCOMPARE(workspace.graph_area->image(), chart); // the last chart stays
        QCOMPARE(selected_entry(workspace.selection_list), -1);
        redraw_graph_area();
        QVERIFY(
            image_is_uniform(workspace.graph_area->image(), to_qrgb(workspace.background_colour)));
    }

    void comparison_keeps_the_earlier_lines()
    {
        workspace.rotate_colours_flag = 0;
        add_to_selection({"A.DAT", "B.DAT"});
        workspace.selection_list->setCurrentRow(0);
        const QImage first = area_image();
        workspace.comparison_flag = 1;
        workspace.selection_list->setCurrentRow(1);
        const QImage both = area_image();
        workspace.comparison_flag = 0;
        workspace.selection_list->setCurrentRow(0);
        // With the flag off again the area is cleared before the drawing, so no trace of the
        // second line may remain and the image equals the first one exactly.
        QCOMPARE(workspace.graph_area->image(), first);
        // Every line pixel of the first chart below the header is still there with both.
        const QRgb line = to_qrgb(workspace.line_colour) & 0xFFFFFFu;
        // The count keeps the loop from passing on nothing: if no pixel had the line's colour, not
        // one comparison would be made. The rows above 16 are left out because the header text
        // there changes with the series.
        int kept = 0;
        for (int y = 16; y < first.height(); ++y)
            for (int x = 0; x < first.width(); ++x)
                if ((first.pixel(x, y) & 0xFFFFFFu) == line) {
                    QCOMPARE(both.pixel(x, y) & 0xFFFFFFu, line);
                    ++kept;
                }
        QVERIFY(kept > 100);
        QVERIFY(both != first);
    }

    // A click or an arrow key on the selection list makes the entry it selects current.
    void selecting_with_the_mouse_and_the_keys_loads()
    {
        add_to_selection({"A.DAT", "B.DAT"});
        QListWidget* list = workspace.selection_list;
        window_->show();
        QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                          list->visualItemRect(list->item(1)).center());
        // Compared without waiting, so the click loads the entry before it returns. Up then goes
        // from the second entry to the first and loads that one the same way.
        QCOMPARE(workspace.series_label->text(), QString("B.DAT -> 4 dati"));
        list->setFocus();
        QTest::keyClick(list, Qt::Key_Up);
        QCOMPARE(workspace.series_label->text(), QString("A.DAT -> 5 dati"));
        QCOMPARE(workspace.series.size(), 5);
    }

    void folder_mode_and_back()
    {
        add_to_selection({"A.DAT"});
        workspace.selection_list->setCurrentRow(0);
        // A click on a checked item does not take its check away; only the command sets it.
        window_->menu_action(cmd_files)->trigger();
        QVERIFY(window_->menu_action(cmd_files)->isChecked());
        window_->menu_action(cmd_grid)->trigger();
        QVERIFY(window_->menu_action(cmd_grid)->isChecked());
        QCOMPARE(int(workspace.grid_flag), 1);
        window_->menu_action(cmd_grid)->trigger();
        QVERIFY(!window_->menu_action(cmd_grid)->isChecked());
        QCOMPARE(int(workspace.grid_flag), 0);
        // Choosing the files command above emptied the selection list, so the entry has to be
        // added and loaded once more before the switch to folder mode.
        add_to_selection({"A.DAT"});
        workspace.selection_list->setCurrentRow(0);
        window_->menu_action(cmd_folders)->trigger();
        QCOMPARE(int(workspace.folder_mode), 1);
        QCOMPARE(workspace.view_mode, ViewMode::none);
        QCOMPARE(workspace.series.size(), 5); // the current series stays
        QVERIFY(workspace.selection_list->isHidden());
        QVERIFY(!workspace.selection_list->isEnabled());
        QVERIFY(workspace.folder_list->isVisible());
        QCOMPARE(workspace.file_list->geometry(), QRect(2, 175, 110, 292 - 181));
        QCOMPARE(QApplication::focusWidget(), workspace.folder_list);
        QVERIFY(window_->menu_action(cmd_folders)->isChecked());
        QVERIFY(!window_->menu_action(cmd_files)->isChecked());

        // del in folder mode goes back to file mode with an empty selection list.
        QTest::mouseClick(workspace.del_button, Qt::LeftButton);
        // The button posts its commands in folder mode as well, so the mode is waited for; the
        // checks after it can then read the state directly.
        QTRY_COMPARE(int(workspace.folder_mode), 0);
        QVERIFY(workspace.folder_list->isHidden());
        QVERIFY(workspace.selection_list->isVisible());
        QCOMPARE(workspace.file_list->geometry(), QRect(2, 26, 110, 115));
        QCOMPARE(workspace.selection_list->count(), 0);
        QCOMPARE(QApplication::focusWidget(), workspace.file_list);
        QVERIFY(window_->menu_action(cmd_files)->isChecked());

        // Choosing "&File" in file mode empties the selection but keeps the series.
        add_to_selection({"B.DAT"});
        handle_command(make_command_word(cmd_files, code_menu));
        QCOMPARE(workspace.selection_list->count(), 0);
        QCOMPARE(workspace.series.size(), 5);
    }

    void entering_folders()
    {
        QDir root(folder_->path());
        QVERIFY(root.mkpath("sub/inner"));
        QVERIFY(root.mkdir("[odd]"));
        QVERIFY(root.mkdir(".hidden"));
        QVERIFY(root.mkdir("Zeta"));
        write_bytes(path("sub/C.dat"), "1\n");
        write_bytes(path("sub/d.Dat"), "1\n");
        write_bytes(path("sub/.e.dat"), "1\n");
        write_bytes(path("sub/f.txt"), "1\n");
        QVERIFY(root.mkdir("sub/g.dat"));
        refill_lists();
        // The order ignores letter case: by bytes, "Zeta" would come before "sub". The hidden
        // folder is left out, and a folder whose name has brackets gets a second pair around them.
        QCOMPARE(texts(workspace.folder_list), QStringList({"[..]", "[[odd]]", "[sub]", "[Zeta]"}));
        handle_command(make_command_word(cmd_folders, code_menu));

        const auto enter = [](const QString& text) {
            select_quietly(workspace.folder_list, row_of(workspace.folder_list, text));
            handle_command(make_command_word(cmd_folder_list, code_double_click));
        };
        enter("[sub]");
        // The test folder may be reached through a symbolic link, while the program reports the
        // folder with links resolved. Both sides are therefore compared in canonical form.
        const QString sub = QDir(path("sub")).canonicalPath();
        QCOMPARE(QString::fromStdString(current_folder()), sub);
        QCOMPARE(workspace.path_label->text(), sub);
        // The ending counts in any letter case. The hidden file and the .txt file are left out,
        // and g.dat, which is a folder in spite of its ending, shows up among the folders.
        QCOMPARE(texts(workspace.file_list), QStringList({"C.dat", "d.Dat"}));
        QCOMPARE(texts(workspace.folder_list), QStringList({"[..]", "[g.dat]", "[inner]"}));
        QCOMPARE(QApplication::focusWidget(), workspace.folder_list);

        enter("[..]");
        QCOMPARE(QString::fromStdString(current_folder()), QDir(folder_->path()).canonicalPath());
        QCOMPARE(texts(workspace.file_list), QStringList({"A.DAT", "B.DAT"}));

        enter("[[odd]]"); // a folder whose own name has brackets
        QCOMPARE(QFileInfo(QString::fromStdString(current_folder())).fileName(), QString("[odd]"));
        enter("[..]");

        // A folder that is gone by the time it is entered leaves the current folder; the lists
        // are rebuilt for it.
        QVERIFY(root.rmdir("Zeta"));
        enter("[Zeta]");
        QCOMPARE(QString::fromStdString(current_folder()), QDir(folder_->path()).canonicalPath());
        QCOMPARE(texts(workspace.folder_list), QStringList({"[..]", "[[odd]]", "[sub]"}));
        QCOMPARE(workspace.path_label->text(), QDir(folder_->path()).canonicalPath());

        // The selection-change code does not enter anything.
        select_quietly(workspace.folder_list, row_of(workspace.folder_list, "[sub]"));
        handle_command(make_command_word(cmd_folder_list, code_selection_change));
        QCOMPARE(QString::fromStdString(current_folder()), QDir(folder_->path()).canonicalPath());
    }

    void deleting_the_series_file()
    {
        add_to_selection({"A.DAT", "B.DAT"});
        workspace.selection_list->setCurrentRow(0);
        handle_command(make_command_word(cmd_delete_series, code_key));
        QVERIFY(!QFile::exists(path("A.DAT")));
        QCOMPARE(texts(workspace.selection_list), QStringList{"B.DAT"});
        QCOMPARE(texts(workspace.file_list), QStringList{"B.DAT"});
        QCOMPARE(workspace.series.size(), 0);
        QVERIFY(workspace.name_buffer.empty());
        QVERIFY(workspace.series_label->is_blank());
        QVERIFY(dialogs_.messages.empty());

        // A file that cannot be deleted: its entry goes, the file stays.
        QVERIFY(QDir(folder_->path()).mkpath("C.DAT/inside"));
        // The entry is put in directly because a folder never gets into the file list, from which
        // entries are otherwise added. Having a folder inside it, C.DAT cannot be removed even as
        // an empty folder.
        append_entry(workspace.selection_list, "C.DAT", "C.DAT");
        select_quietly(workspace.selection_list, 1);
        handle_command(make_command_word(cmd_delete_series, code_menu));
        QCOMPARE(texts(workspace.selection_list), QStringList{"B.DAT"});
        QVERIFY(QFileInfo::exists(path("C.DAT")));
    }

    void text_window_commands_open_their_files()
    {
        add_to_selection({"B.DAT"});
        select_quietly(workspace.selection_list, 0);
        handle_command(make_command_word(cmd_edit_series, code_key));
        handle_command(make_command_word(cmd_regression_report, code_key));
        handle_command(make_command_word(cmd_fdh_report, code_menu));
        // The scripted dialogs keep a record of each window asked for, in order. Only the first
        // depends on the selected entry and is marked as series text; the two reports have fixed
        // names.
        QCOMPARE(dialogs_.text_windows.size(), std::size_t(3));
        QCOMPARE(dialogs_.text_windows[0].file_name, std::string("B.DAT"));
        QVERIFY(dialogs_.text_windows[0].series_text);
        QCOMPARE(dialogs_.text_windows[1].file_name, std::string("Quilmor.txt"));
        QVERIFY(!dialogs_.text_windows[1].series_text);
        QCOMPARE(dialogs_.text_windows[2].file_name, std::string("QLFDHMSR.txt"));
    }

    void exit_releases_the_series_and_closes()
    {
        add_to_selection({"A.DAT"});
        workspace.selection_list->setCurrentRow(0);
        // Makes sure that there is something to release, since the check after the key would also
        // hold if nothing had ever been loaded.
        QVERIFY(!workspace.series.values().empty());
        QTest::keyClick(workspace.file_list, Qt::Key_Q, Qt::AltModifier);
        QVERIFY(!window_->isVisible());
        QVERIFY(workspace.series.values().empty());
        QVERIFY(workspace.series.autocorrelation().empty());
    }

    // A name in another code page than UTF-8 (0xC8 is E grave in Windows-1252): it shows as
    // Windows-1252 text, and its bytes go from the folder listing to the selection, the label,
    // the file read, the save proposal and the file written.
    void names_that_are_not_utf8_keep_their_bytes()
    {
        const std::string name = "CAFF\xC8.DAT";
        // The path is put together from bytes and not with path(), because a QString would be
        // written out as UTF-8 and the single byte 0xC8 would become two, naming another file.
        write_bytes(folder_->path().toStdString() + "/" + name, "7\n8\n9\n");
        refill_lists();
        const int row = row_of(workspace.file_list, QString::fromUtf8("CAFF\u00C8.DAT"));
        QVERIFY(row >= 0);
        // An entry has two sides: the text it shows, by which it is found, and the bytes of the
        // name, by which the file is opened. Both must survive the copy into the selection list.
        QCOMPARE(entry_name(workspace.file_list, row), name);
        add_to_selection({QString::fromUtf8("CAFF\u00C8.DAT")});
        QCOMPARE(entry_name(workspace.selection_list, 0), name);
        select_series(QString::fromUtf8("CAFF\u00C8.DAT"));
        QCOMPARE(workspace.series.size(), 3);
        QCOMPARE(workspace.series.values()[2], 9.0);
        QCOMPARE(workspace.series_label->text(), QString::fromUtf8("CAFF\u00C8.DAT -> 3 dati"));
        QCOMPARE(workspace.series_label->bytes(), name + " -> 3 dati");

        // 1005 proposes the loaded name; accepted as it stands it names the loaded file but for
        // letter case, which the replace question names by its bytes and which is replaced.
        dialogs_.queue_prompt_accept();
        dialogs_.queue_replace(true);
        // The answers are queued before the command, as the dialogs ask for them while it runs:
        // first the name, then whether to replace the file.
        handle_command(make_command_word(cmd_save_series, code_key));
        QCOMPARE(dialogs_.prompts.size(), std::size_t(1));
        QCOMPARE(dialogs_.prompts[0].proposed, QString::fromUtf8("CAFF\u00C8"));
        QCOMPARE(dialogs_.replace_questions, std::vector<std::string>{name});
        // The new contents prove that this file was written and not another: six decimals and CR
        // LF ends in place of the plain digits and LF it began with. The two checks below look for
        // a stray file beside it, one under a replacement character and one with a small ending.
        QCOMPARE(read_bytes(folder_->path().toStdString() + "/" + name),
                 std::string("7.000000\r\n8.000000\r\n9.000000\r\n"));
        QVERIFY(!QFile::exists(path(QString::fromUtf8("CAFF\uFFFD.dat"))));
        QVERIFY(access((folder_->path().toStdString() + "/CAFF\xC8.dat").c_str(), F_OK) != 0);
        // The file list shows the file by its own bytes still.
        const int saved = row_of(workspace.file_list, QString::fromUtf8("CAFF\u00C8.DAT"));
        QVERIFY(saved >= 0);
        QCOMPARE(entry_name(workspace.file_list, saved), name);

        // "Ed&ita serie" opens the file by its bytes.
        handle_command(make_command_word(cmd_edit_series, code_key));
        QCOMPARE(dialogs_.text_windows.size(), std::size_t(1));
        QCOMPARE(dialogs_.text_windows[0].file_name, name);

        // Qt cannot name these files to remove the test folder: away with them by their bytes.
        QCOMPARE(unlink((folder_->path().toStdString() + "/" + name).c_str()), 0);
    }

    // A click on the blank part of a list, below its entries, keeps the selection (and the
    // commands that need it still act); the first Down in a list with no selection selects the
    // first entry.
    void list_blank_click_and_first_down()
    {
        add_to_selection({"A.DAT", "B.DAT"});
        QTest::mouseClick(
            workspace.selection_list->viewport(), Qt::LeftButton, {},
            workspace.selection_list->visualItemRect(workspace.selection_list->item(1)).center());
        QCOMPARE(selected_entry(workspace.selection_list), 1);
        QCOMPARE(workspace.series.size(), 4);
        const QPoint blank(20, workspace.selection_list->viewport()->height() - 5);
        // Confirms that the point really lies below the entries; with a click on an entry the rest
        // would prove nothing.
        QVERIFY(workspace.selection_list->itemAt(blank) == nullptr);
        QTest::mouseClick(workspace.selection_list->viewport(), Qt::LeftButton, {}, blank);
        QCOMPARE(selected_entry(workspace.selection_list), 1);
        QVERIFY(workspace.selection_list->hasFocus());
        // A double-click on an entry of this list removes it, so one on the blank part must leave
        // both entries where they are.
        QTest::mouseDClick(workspace.selection_list->viewport(), Qt::LeftButton, {}, blank);
        QCOMPARE(selected_entry(workspace.selection_list), 1);
        QCOMPARE(workspace.selection_list->count(), 2);
        // Ctrl+Q still finds the selected series.
        QTest::keyClick(workspace.selection_list, Qt::Key_Q, Qt::ControlModifier);
        QCOMPARE(dialogs_.text_windows.size(), std::size_t(1));
        QCOMPARE(dialogs_.text_windows[0].file_name, std::string("B.DAT"));

        // A blank click in the file list keeps its selection too.
        workspace.file_list->setCurrentRow(0);
        const QPoint file_blank(20, workspace.file_list->viewport()->height() - 5);
        QVERIFY(workspace.file_list->itemAt(file_blank) == nullptr);
        QTest::mouseClick(workspace.file_list->viewport(), Qt::LeftButton, {}, file_blank);
        QCOMPARE(selected_entry(workspace.file_list), 0);

        // Removing the selected series leaves no selection; the first Down selects (and loads)
        // the first entry.
        handle_command(make_command_word(cmd_selection_list, code_double_click));
        QCOMPARE(selected_entry(workspace.selection_list), -1);
        QCOMPARE(workspace.series.size(), 0);
        workspace.selection_list->setFocus();
        QTest::keyClick(workspace.selection_list, Qt::Key_Down);
        QCOMPARE(selected_entry(workspace.selection_list), 0);
        QCOMPARE(workspace.series.size(), 5);
        QCOMPARE(workspace.series_label->text(), QString("A.DAT -> 5 dati"));
        // There is no entry to move on to, so the selection stays at the first and does not become
        // empty.
        QTest::keyClick(workspace.selection_list, Qt::Key_Down);
        QCOMPARE(selected_entry(workspace.selection_list), 0); // the only entry left
    }

    // With no entry selected in a list freshly filled, the first Down selects its first entry.
    void first_down_in_a_fresh_list()
    {
        add_to_selection({"A.DAT", "B.DAT"});
        workspace.selection_list->setFocus();
        QTRY_VERIFY(workspace.selection_list->hasFocus());
        QCOMPARE(selected_entry(workspace.selection_list), -1);
        // From no selection the key must give the first entry and not skip to the second, as it
        // would if an unselected first row counted as the place to start from.
        QTest::keyClick(workspace.selection_list, Qt::Key_Down);
        QCOMPARE(selected_entry(workspace.selection_list), 0);
        QCOMPARE(workspace.series_label->text(), QString("A.DAT -> 5 dati"));
        QTest::keyClick(workspace.selection_list, Qt::Key_Down);
        QCOMPARE(selected_entry(workspace.selection_list), 1);
        QCOMPARE(workspace.series_label->text(), QString("B.DAT -> 4 dati"));
    }

    // Blanking a label paints it silver once; the next time it is painted its text is back.
    void series_label_text_back_at_the_next_paint()
    {
        add_to_selection({"A.DAT"});
        select_series("A.DAT");
        StatusLabel* label = workspace.series_label;
        // Gives the share of silver pixels, leaving out a border of three pixels on each side so
        // that the label's frame does not count. The result is exactly 1 when nothing but silver
        // is left inside.
        const auto silver_share = [](const QImage& image) {
            int n = 0;
            for (int y = 3; y < image.height() - 3; ++y)
                for (int x = 3; x < image.width() - 3; ++x)
                    n += (image.pixel(x, y) & 0xFFFFFF) == 0xC0C0C0;
            return double(n) / ((image.width() - 6) * (image.height() - 6));
        };
        handle_command(make_command_word(cmd_selection_list, code_double_click));
        QVERIFY(label->is_blank());
        // grab() paints the label, so each call stands for one paint on the screen. The first
        // shows silver and the second the text again, which is why the two grabs cannot be merged
        // into one or moved.
        QCOMPARE(silver_share(label->grab().toImage()), 1.0); // painted silver
        QVERIFY(label->is_blank());
        const QImage again = label->grab().toImage(); // painted again: the text is back
        QVERIFY(silver_share(again) < 0.98);
        QVERIFY(!label->is_blank());
        QCOMPARE(label->text(), QString("A.DAT -> 5 dati"));
    }

    void statistics_header_whole_in_the_default_window_data()
    {
        QTest::addColumn<QByteArray>("values");
        QTest::newRow("monthly sales") << QByteArray("97.07\n305.96\n172.174\n133.3\n");
        QTest::newRow("all negative") << QByteArray("-98765432\n-12345678\n-55555555\n");
        QTest::newRow("negative, two-digit exponents")
            << QByteArray("-9.87654e99\n-1.23456e98\n-5.5e99\n");
        QTest::newRow("tiny negative") << QByteArray("-9.87654e-99\n-1.23456e-98\n-5.5e-99\n");
    }

    // The interface font is the condensed face at 8 points, in which the header line of the
    // line chart is whole within the graph area of the window at its first size for values of
    // any sign up to 1e99 in size (exponents of two digits).
    void statistics_header_whole_in_the_default_window()
    {
        QFETCH(QByteArray, values);
        const QFontInfo face(QApplication::font());
        // QFontInfo reports the font really in use, not the one asked for. If the condensed face
        // were not available, Qt would quietly take another and the widths below would be measured
        // in that.
        QCOMPARE(face.family(), QString::fromLatin1(interface_font_family));
        QCOMPARE(QApplication::font().pointSize(), 8);
        QVERIFY(QFontMetrics(QApplication::font()).height() >= 12); // readable

        write_bytes(path("H.DAT"), values.toStdString());
        refill_lists();
        add_to_selection({"H.DAT"});
        select_series("H.DAT");
        QVERIFY(workspace.series.size() >= 3);
        const QImage& area = workspace.graph_area->image();
        // The graph area is 400 wide at the first size and its frame takes two pixels on each
        // side.
        QCOMPARE(area.width(), 396);
        const std::string header = statistics_header(workspace.series.statistics());
        // The metrics are made for the image, so the text is measured at the resolution it is
        // painted in. One pixel is added for the place where the header begins.
        const QFontMetrics metrics(QGuiApplication::font(), &area);
        const int right = 1 + metrics.horizontalAdvance(QString::fromStdString(header));
        QVERIFY2(right <= area.width(),
                 qPrintable(QString("%1 ends at %2").arg(header.c_str()).arg(right)));
        // The last glyph is painted inside the area, in the header's colour.
        int last = -1;
        // Looks through the rows of the header for the rightmost pixel that differs from the one
        // at its left edge, which is taken as background. If nothing was painted, the result stays
        // -1 and the check fails.
        for (int y = 2; y < 2 + workspace.line_height; ++y)
            for (int x = 0; x < area.width(); ++x)
                if ((area.pixel(x, y) & 0xFFFFFF) != (area.pixel(0, 2) & 0xFFFFFF))
                    last = std::max(last, x);
        // The last glyph may end a few pixels before its advance width, so up to 12 are allowed.
        // The upper limit leaves the final column free, since ink there could mean a glyph cut off
        // at the edge.
        QVERIFY(last > right - 12 && last < area.width() - 1);
    }
};

// Supplies main() with a QApplication and runs the class. The class is declared in a source file
// and has Q_OBJECT, so the code moc makes for it has to be included below, after the full
// declaration.
QTEST_MAIN(TestWindow)
#include "test_window.moc"
