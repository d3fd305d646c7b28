// The statements of a batch script. Each one does what the user's action it names does, with
// the program's own operations; none computes anything of its own.
#include "batch/batch_run.h"

#include "analysis/smoothed_spectrum.h"
#include "batch/batch_script.h"
#include "calendar/calendar.h"
#include "charts/overlay_chart.h"
#include "commands/chart_export.h"
#include "commands/command_dispatch.h"
#include "commands/import_commands.h"
#include "commands/result_commands.h"
#include "dialogs/text_window.h"
#include "dialogs/user_dialogs.h"
#include "files/c_format.h"
#include "files/replace_file.h"
#include "regression/fdh.h"
#include "regression/regression_report.h"
#include "timeseries/arima_report.h"
#include "timeseries/correlogram_table.h"
#include "timeseries/unit_root.h"
#include "view/browser.h"
#include "view/repaint.h"
#include "view/status_label.h"
#include "window/main_window.h"
#include "workspace/workspace.h"

#include <QAction>
#include <QApplication>
#include <QEventLoop>
#include <QFile>
#include <QKeyEvent>
#include <QKeySequence>
#include <QListWidget>
#include <QTimer>

#include <algorithm>
#include <charconv>
#include <new>
#include <optional>
#include <span>

namespace quilmor {

// Runs the lines of a batch script against the live main window and stops at the first that fails.
// Each line is split into words and given to one BatchRun, whose statement table picks the member
// that sends a command or key, queues a dialog answer or prints state. After each statement the
// event loop is drained, the messages shown are written out, and a failure is looked for among
// them. Answers queued by one statement wait in the shared dialogs object for a later one, so the
// order of the lines matters.
void run_pending_events()
{
    // Counts the commands run while draining, because a command may post further work that the
    // current marker does not cover.
    long commands = 0;
    set_command_observer([&commands](CommandWord) { ++commands; });
    for (;;) {
        // Everything queued before the marker has run when it runs; what that posted comes
        // after it, so another round follows whenever a command ran.
        bool reached = false;
        // The flag is captured by reference, which is sound because the loop below does not leave
        // this scope until the marker has run.
        QMetaObject::invokeMethod(
            qApp, [&reached] { reached = true; }, Qt::QueuedConnection);
        // Taken before the round: if the round runs one command, 1 is compared with 0 and another
        // round follows; a round that runs none compares 1 with 1 and ends the loop.
        const long before = commands;
        // processEvents does not wait for new events with these flags, so it is called again until
        // the marker is seen.
        while (!reached)
            QCoreApplication::processEvents(QEventLoop::AllEvents);
        if (commands == before)
            break;
    }
    // The observer refers to the local counter and must be gone before this function returns.
    set_command_observer(nullptr);
}

namespace {

// Reads the whole text as a decimal number. Empty text, a leading blank or plus sign, trailing
// characters as in "12x", and a value beyond long long all give nullopt. A minus sign is accepted,
// so callers check the range themselves.
std::optional<long long> whole_number(const std::string& text)
{
    long long value = 0;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    // Stopping before the end means that something other than digits followed the number.
    if (error != std::errc() || stop != end || text.empty())
        return std::nullopt;
    return value;
}

std::string utf8(const QString& text)
{
    return text.toUtf8().toStdString();
}

// Seventeen significant digits are enough to read the same double back; 0.1 is written as
// 0.10000000000000001.
std::string number_text(double value)
{
    return c_format("%.17g", value);
}

// Searches by entry name over the whole list before trying the displayed texts, so a match by name
// wins even over an earlier row whose text matches. Of equal entries the first is taken; -1 means
// none.
int row_named(const QListWidget* list, const std::string& name)
{
    for (int i = 0; i < list->count(); ++i)
        if (entry_name(list, i) == name)
            return i;
    for (int i = 0; i < list->count(); ++i)
        if (utf8(list->item(i)->text()) == name)
            return i;
    return -1;
}

// Carries out statements and keeps what lasts from one to the next: the scripted dialogs, the
// count of messages already written and the current problem. The callbacks capture this object and
// the installed dialogs are a member of it, so it must stay at the same address until it is
// destroyed.
class BatchRun {
  public:
    // All callbacks are set before the dialogs are installed, so no dialog can reach them half
    // configured.
    BatchRun(MainWindow& window, std::FILE* out) : window_(window), out_(out)
    {
        // Keeps the first unanswered dialog of a statement, since later ones may only follow from
        // it.
        dialogs_.on_unanswered = [this](const QString& what) {
            if (problem_.empty())
                problem_ = unanswered_problem(what);
        };
        // Messages still waiting are written first, so that the output keeps the order in which
        // things were shown.
        dialogs_.on_text_window = [this](const std::string& file_name, bool) {
            write_messages();
            write_line("text-window: " + escaped(file_name));
        };
        dialogs_.in_text_window = [this](TextWindow& text_window) {
            write_messages();
            text_window.close_action()->trigger(); // "&Chiudi"
        };
        // The question before a save replaces a file under a name the user chose is answered
        // yes, unless `keep` queued a no, and written out as a message is.
        dialogs_.saved_replace_answer = true;
        // The name arrives as file system bytes and is decoded before it goes into the question's
        // text, which is then written as UTF-8.
        dialogs_.on_replace_question = [this](const std::string& file_name) {
            write_messages();
            const QString name = QFile::decodeName(QByteArray::fromStdString(file_name));
            write_line("question: " + escaped(utf8(replace_question_caption())) + ": " +
                       escaped(utf8(replace_question_text(name))));
        };
        install_user_dialogs(&dialogs_);
    }
    // Runs before the members are destroyed, so the program never holds a pointer to dialogs that
    // are gone.
    ~BatchRun() { install_user_dialogs(nullptr); }

    // Runs one statement and what it posted; answers what went wrong, empty when nothing did.
    std::string run(const std::vector<std::string>& words)
    {
        // A problem left by the previous statement must not fail this one.
        problem_.clear();
        // The message list grows through the whole script; this index marks where the current
        // statement's messages begin.
        const std::size_t first_message = dialogs_.messages.size();
        std::string refused;
        try {
            // Needs at least one word. The arguments are a view into the caller's words, with no
            // copy, and are valid only during the call.
            refused = dispatch(words.front(), std::span(words).subspan(1));
        } catch (const std::bad_alloc&) {
            // The statements that reach an operation without the dispatch (export, screenshot).
            refused = "the command failed: Memoria insufficiente";
        }
        // Dialogs opened by posted work also record problems and messages, so the queue must be
        // empty before either is examined.
        run_pending_events();
        write_messages();
        // The most specific reason wins: first the statement's own refusal, then a dialog with no
        // answer, and last the first message of this statement that is not a notice.
        if (refused.empty())
            refused = problem_;
        // A command that could not do its work says so in a message box of a failure's kind.
        for (std::size_t i = first_message; refused.empty() && i < dialogs_.messages.size(); ++i)
            if (const ScriptedUserDialogs::Message& m = dialogs_.messages[i];
                m.kind != MessageKind::notice)
                refused = m.file.empty() ? "the command failed: " + utf8(m.text)
                                         : "cannot write \"" + m.file + "\": " + utf8(m.text);
        // Brings this statement's output out before the caller writes the problem to the error
        // stream.
        std::fflush(out_);
        return refused;
    }

    using Arguments = std::span<const std::string>;

    // One statement: its name, the fewest and the most arguments it takes, what it does, and
    // what --help and the manual page show of it: its form with its arguments (forms that differ
    // parted by " | ") and a line on what it does. `usage` follows the message of a wrong number
    // of arguments.
    struct Statement {
        const char* name;
        std::size_t fewest;
        std::size_t most;
        // A lambda without captures converts to this pointer, which lets the table be constexpr;
        // the object therefore comes in as an argument.
        std::string (*run)(BatchRun& batch, Arguments args);
        const char* synopsis;
        const char* summary;
        // Appended directly after the statement's name, so a text given here begins with a blank.
        const char* usage = "";
    };

    // Every statement, one row each; a new statement is a new row, and its entry in the manual
    // page.
    static std::span<const Statement> statements()
    {
        // The table has static storage, so the returned span stays valid after the call. The
        // counts in a row are what dispatch checks, so raising the most arguments also means
        // handling the new ones in the member.
        static constexpr Statement table[] = {
            {"cd", 1, 1, [](BatchRun& b, Arguments a) { return b.change_folder(a[0]); }, "cd PATH",
             "make PATH the current folder, as the folder list enters a folder"},
            {"add", 1, 1, [](BatchRun& b, Arguments a) { return b.add_file(a[0]); }, "add NAME",
             "add the file list's entry NAME to the selection list"},
            {"select", 1, 1, [](BatchRun& b, Arguments a) { return b.select_entry(a[0]); },
             "select NAME | select #K",
             "make the selection list's entry NAME (or its entry K, from 0) the current series"},
            {"remove", 0, 0, [](BatchRun& b, Arguments) { return b.remove_entry(); }, "remove",
             "take the selected entry out of the selection list"},
            {"command", 1, 1, [](BatchRun& b, Arguments a) { return b.run_command_number(a[0]); },
             "command N", "run command N as its menu item, key or control does"},
            {"key", 1, 1, [](BatchRun& b, Arguments a) { return b.press_key(a[0]); }, "key KEY",
             "press KEY (Ctrl+T, Alt+Y, Left, Tab, ...) on the main window"},
            {"answer", 0, 1, [](BatchRun& b, Arguments a) { return b.queue_answer(a); },
             "answer [TEXT]", "answer the next prompt with TEXT, or accept its proposed answer",
             " (a text with blanks is written in double quotes)"},
            {"cancel", 0, 0, [](BatchRun& b, Arguments) { return b.queue_cancel(); }, "cancel",
             "cancel the next prompt"},
            {"save-as", 1, 1, [](BatchRun& b, Arguments a) { return b.queue_save_name(a[0]); },
             "save-as NAME", "answer the next save dialog with NAME"},
            {"save-cancel", 0, 0, [](BatchRun& b, Arguments) { return b.queue_save_cancel(); },
             "save-cancel", "cancel the next save dialog"},
            {"keep", 0, 0, [](BatchRun& b, Arguments) { return b.queue_keep(); }, "keep",
             "answer the next question whether to replace a file no, keeping the file"},
            {"import", 1, 7, [](BatchRun& b, Arguments a) { return b.import_delimited(a); },
             "import FILE [WORD...]",
             "import delimited text, the import dialog answered from the words interpolate, "
             "comma or point, thousands, header or noheader, nodates, replace"},
            {"model", 1, 10, [](BatchRun& b, Arguments a) { return b.fit_model(a); },
             "model p d q [P D Q s] [mean|nomean] [forecast H]",
             "fit a seasonal ARIMA and forecast it, the model dialog answered from the words; "
             "model auto [d D s] [forecast H] chooses its order",
             model_usage},
            {"resize", 2, 2, [](BatchRun& b, Arguments a) { return b.resize_client(a[0], a[1]); },
             "resize W H", "make the main window's client area W x H pixels"},
            {"wait", 1, 1, [](BatchRun& b, Arguments a) { return b.wait(a[0]); }, "wait MS",
             "let MS milliseconds pass with the event loop running"},
            {"export", 1, 3, [](BatchRun& b, Arguments a) { return b.export_statement(a); },
             "export FILE [W H]",
             "write the graph area as .png, .svg or .pdf, or the view drawn again at W x H",
             " (export FILE, or export FILE W H)"},
            {"screenshot", 1, 1, [](BatchRun& b, Arguments a) { return b.screenshot(a[0]); },
             "screenshot FILE", "write the whole main window as PNG"},
            {"print", 1, 1, [](BatchRun& b, Arguments a) { return b.print(a[0]); }, "print WHAT",
             "write \"key: value\" lines of WHAT to standard output"},
        };
        return table;
    }

    // What `print` can show: the name after the statement, a line on what it writes for --help
    // and the manual page, and what writes its lines, which answers what went wrong, empty when
    // nothing did.
    struct Printout {
        const char* what;
        const char* summary;
        // Takes no arguments besides the object; a printout with a parameter would need the print
        // statement's own row to admit more than one word.
        std::string (*print)(BatchRun& batch);
    };

    // Every printout, one row each; a new one is a new row and its entry in the manual page, and
    // the message for an unknown name lists the rows.
    static std::span<const Printout> printouts()
    {
        // The rows are searched by exact name and listed in this order in both the help and the
        // message for an unknown name. A row that prints a kept result gives the result's word and
        // the ending of the message used when there is none.
        static constexpr Printout table[] = {
            {"count", "the number of values of the current series",
             [](BatchRun& b) {
                 return b.print_line(c_format("count: %i", workspace.series.size()));
             }},
            {"values", "the values of the current series",
             [](BatchRun& b) { return b.print_values("values", workspace.series.values()); }},
            {"stats", "its summary statistics", [](BatchRun& b) { return b.print_statistics(); }},
            {"acf", "its autocorrelation",
             [](BatchRun& b) { return b.print_values("acf", workspace.series.autocorrelation()); }},
            {"spectrum", "its spectrum",
             [](BatchRun& b) { return b.print_values("spectrum", workspace.series.spectrum()); }},
            {"waves", "its wave indices", [](BatchRun& b) { return b.print_waves(); }},
            {"view", "the view that the graph area shows, as a number",
             [](BatchRun& b) {
                 return b.print_line(c_format("view: %i", static_cast<int>(workspace.view_mode)));
             }},
            {"cursor", "the cursor's index",
             [](BatchRun& b) {
                 return b.print_line(c_format("cursor: %i", workspace.cursor_index));
             }},
            {"order", "the difference order",
             [](BatchRun& b) {
                 return b.print_line(c_format("order: %i", workspace.series.difference_order()));
             }},
            {"selection", "the selection list's entries and its selected index",
             [](BatchRun& b) { return b.print_selection(); }},
            {"files", "the file list",
             [](BatchRun& b) { return b.print_list("files", workspace.file_list); }},
            {"folders", "the folder list",
             [](BatchRun& b) { return b.print_list("folders", workspace.folder_list); }},
            {"labels", "the texts of the path label and the series label",
             [](BatchRun& b) { return b.print_labels(); }},
            {"options", "the colours, the switches and the radial period",
             [](BatchRun& b) { return b.print_options(); }},
            {"regression", "every number of the last fitted regression's report",
             [](BatchRun& b) {
                 return b.print_result(regression_result_word, "no regression has been fitted");
             }},
            {"fdh", "the numbers of the last FDH analysis's report",
             [](BatchRun& b) {
                 return b.print_result(fdh_result_word, "no FDH analysis has been run");
             }},
            {"smoothed_spectrum",
             "the last smoothed spectrum: its degrees of freedom, bandwidth, Fisher's test and "
             "points",
             [](BatchRun& b) {
                 return b.print_result(smoothed_spectrum_word,
                                       "no smoothed spectrum has been estimated");
             }},
            {"pacf", "the partial autocorrelations of the current series",
             [](BatchRun& b) { return b.print_partial_autocorrelation(); }},
            {"correlogram", "the numbers of the last correlogram table",
             [](BatchRun& b) {
                 return b.print_result(correlogram_result_word,
                                       "no correlogram table has been made");
             }},
            {"unit_root", "the numbers of the last unit-root tests",
             [](BatchRun& b) {
                 return b.print_result(unit_root_result_word, "no unit-root test has been run");
             }},
            {"decomposition",
             "the last seasonal decomposition written: its period, method and components",
             [](BatchRun& b) {
                 return b.print_result("decomposition", "no seasonal decomposition has been made");
             }},
            {"model", "the last fitted model: its coefficients, criteria, tests and forecasts",
             [](BatchRun& b) {
                 return b.print_result(arima_result_word, "no model has been fitted");
             }},
            {"calendar",
             "the current series' calendar: its frequency, first and last period, and each date "
             "of a dates calendar",
             [](BatchRun& b) { return b.print_calendar(); }},
            {"overlay", "the series last drawn together, their places and their alignment",
             [](BatchRun& b) { return b.print_overlay(); }},
        };
        return table;
    }

  private:
    // Finds the row by exact, case-sensitive name and checks the argument count before the call.
    // The members rely on this: they index the arguments up to the row's fewest without testing
    // the size.
    std::string dispatch(const std::string& statement, Arguments args)
    {
        for (const Statement& row : statements()) {
            if (statement != row.name)
                continue;
            // For example, "resize 800" brings one argument where the row wants two, and is
            // refused before resize_client could read a second.
            if (args.size() < row.fewest || args.size() > row.most)
                return "wrong number of arguments for " + statement + row.usage;
            return row.run(*this, args);
        }
        return "unknown statement \"" + statement + "\"";
    }

    // The table can only state a range, 1 to 3, so the case of two arguments passes dispatch and
    // has to be refused here.
    std::string export_statement(Arguments args)
    {
        // The empty braces make a default QSize, which is invalid and stands for the graph area as
        // it is, without a size of its own.
        if (args.size() == 1)
            return export_chart(args[0], {});
        if (args.size() == 3)
            return export_chart_at(args[0], args[1], args[2]);
        return "wrong number of arguments for export (export FILE, or export FILE W H)";
    }

    // Nothing is shown yet: the answer waits in the dialogs until a later statement opens a
    // prompt. It must therefore come before the statement that needs it.
    std::string queue_answer(Arguments args)
    {
        if (args.empty())
            dialogs_.queue_prompt_accept();
        else
            dialogs_.queue_prompt_accept(QString::fromUtf8(args[0]));
        return {};
    }

    // Like an answer, this has to stand before the statement whose prompt it cancels.
    std::string queue_cancel()
    {
        dialogs_.queue_prompt_cancel();
        return {};
    }

    // Only stores the name; no file is touched until a save dialog asks for it.
    std::string queue_save_name(const std::string& name)
    {
        dialogs_.queue_save_name(name);
        return {};
    }

    std::string queue_save_cancel()
    {
        dialogs_.queue_save_cancel();
        return {};
    }

    // Queues a no for one question, against the standing yes set in the constructor.
    std::string queue_keep()
    {
        dialogs_.queue_replace(false);
        return {};
    }

    std::string change_folder(const std::string& path)
    {
        if (!enter_folder(path))
            return "cannot enter the folder \"" + path + "\"";
        return {};
    }

    // Looks only in the file list as it is now, so the folder must have been entered first.
    std::string add_file(const std::string& name)
    {
        const int row = row_named(workspace.file_list, name);
        if (row < 0)
            return "\"" + name + "\" is not in the file list";
        // The first click selects the entry (its notification, code 1, is ignored by 112); the
        // double-click adds it.
        workspace.file_list->setCurrentRow(row);
        // The command word carries a control and a notification code but no row, which is why the
        // row has to be set on the list before this call.
        handle_command(make_command_word(cmd_file_list, code_double_click), workspace.file_list);
        return {};
    }

    // A leading # means an index, so an entry whose name begins with # can be chosen by its index
    // but not by its name. The row stays -1 until a valid one is found.
    std::string select_entry(const std::string& which)
    {
        QListWidget* list = workspace.selection_list;
        int row = -1;
        if (which.starts_with('#')) {
            const std::optional<long long> index = whole_number(which.substr(1));
            if (!index)
                return "\"" + which + "\" is not an index of the selection list";
            // Compared as long long before the cast, so a huge index such as 4294967296 is refused
            // and cannot wrap round to row 0.
            if (*index >= 0 && *index < list->count())
                row = static_cast<int>(*index);
            if (row < 0)
                return "the selection list has no entry " + which;
        } else {
            row = row_named(list, which);
            if (row < 0)
                return "\"" + which + "\" is not in the selection list";
        }
        {
            // Holds back the list's own signals while the row changes, so that the selection is
            // handled once, by the explicit command below. The block ends before that command
            // runs, which leaves signals working inside it.
            const QSignalBlocker quiet(list);
            list->setCurrentRow(row);
        }
        // The click's selection change, sent even when the entry was already selected, so that
        // the statement always makes that series current afresh.
        handle_command(make_command_word(cmd_selection_list, code_selection_change), list);
        return {};
    }

    // A double-click adds in the file list but removes in this one. The test turns a removal with
    // nothing selected into a failed statement.
    std::string remove_entry()
    {
        if (selected_entry(workspace.selection_list) < 0)
            return "the selection list has no selected entry to remove";
        handle_command(make_command_word(cmd_selection_list, code_double_click),
                       workspace.selection_list);
        return {};
    }

    // Text that is not a number fails the statement, while a number outside 0 to 65535 counts as
    // done with nothing run.
    std::string run_command_number(const std::string& text)
    {
        const std::optional<long long> number = whole_number(text);
        if (!number)
            return "\"" + text + "\" is not a command number";
        // Beyond 16 bits a number would alias a command in the table; it is in none.
        if (*number < 0 || *number > 0xFFFF)
            return {};
        const int n = static_cast<int>(*number);
        // A command with a menu item goes through its action, so whatever is connected to the
        // action takes part. The others, reached by keys or controls, are sent straight to the
        // dispatcher.
        if (QAction* action = window_.menu_action(n))
            action->trigger();
        else
            handle_command(make_command_word(n, code_menu));
        return {};
    }

    // Builds the press and release that the keyboard would give and delivers them to the widget
    // with the focus.
    std::string press_key(const std::string& text)
    {
        // Portable text has the same key names in whatever language the desktop uses.
        const QKeySequence sequence =
            QKeySequence::fromString(QString::fromUtf8(text), QKeySequence::PortableText);
        // An empty text has count 0 and a chord of several keys a higher count than 1; both are
        // refused.
        if (sequence.count() != 1 || sequence[0].key() == Qt::Key_unknown)
            return "\"" + text + "\" is not a key";
        const QKeyCombination pressed = sequence[0];
        const Qt::Key key = pressed.key();
        const Qt::KeyboardModifiers modifiers = pressed.keyboardModifiers();
        // Stays empty for keys that type nothing, such as Left, and for combinations with Ctrl,
        // Alt or Meta.
        QString typed;
        if (!(modifiers & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) &&
            key >= Qt::Key_Space && key <= Qt::Key_AsciiTilde) {
            // The key codes of letters are those of the capitals: "A" is therefore lowered to a
            // typed "a", and only "Shift+A" keeps the capital.
            typed = QChar(static_cast<char16_t>(key));
            if (!(modifiers & Qt::ShiftModifier))
                typed = typed.toLower();
        }
        // This is null when no widget in the window has the focus; the window itself then receives
        // the key.
        QWidget* target = window_.focusWidget();
        if (target == nullptr)
            target = &window_;
        // The events can live on the stack because sendEvent delivers at once and does not take
        // ownership, unlike postEvent.
        QKeyEvent press(QEvent::KeyPress, key, modifiers, typed);
        QApplication::sendEvent(target, &press);
        QKeyEvent release(QEvent::KeyRelease, key, modifiers, typed);
        QApplication::sendEvent(target, &release);
        return {};
    }

    // import FILE [interpolate] [comma | point] [thousands] [header | noheader] [nodates]
    // [replace]: the import with its
    // dialog answered from the words; without replace, an existing series file is not replaced
    // and the statement fails with nothing written.
    std::string import_delimited(Arguments args)
    {
        ImportChoices choices;
        choices.decimal_mark = 0; // the mark the file shows
        bool replace = false;
        // The words may come in any order, and of two that set the same choice the last one
        // counts: "comma point" leaves the point. An unknown word returns before anything is
        // queued.
        for (const std::string& word : args.subspan(1)) {
            if (word == "interpolate")
                choices.missing = MissingPolicy::interpolate;
            else if (word == "comma" || word == "point")
                choices.decimal_mark = word == "comma" ? ',' : '.';
            else if (word == "thousands")
                choices.thousands = true;
            else if (word == "nodates")
                choices.dates = false;
            else if (word == "header" || word == "noheader")
                choices.header = word == "header" ? HeaderRow::names : HeaderRow::data;
            else if (word == "replace")
                replace = true;
            else
                return "import takes FILE [interpolate] [comma or point] [thousands] [header or "
                       "noheader] [nodates] [replace], not \"" +
                       word + "\"";
        }
        // Queued only after all words have been accepted, so a refused statement leaves no choices
        // behind for the next import.
        dialogs_.queue_import_choices(choices);
        // Without the word the answer stays unset, and a replace question is then reported as
        // unanswered.
        if (replace)
            dialogs_.replace_answer = true;
        // Marks where the import's own messages start, as the list also holds those of earlier
        // statements.
        const std::size_t shown = dialogs_.messages.size();
        // While this is set, unanswered_problem words a replace question as advice about the
        // import statement.
        importing_ = true;
        const int first = import_file(args[0]);
        importing_ = false;
        // The permission covers this import alone; left set, it would also answer the questions of
        // later statements.
        dialogs_.replace_answer.reset();
        // Memory that ran short is told by its message, as after any command.
        const bool out_of_memory =
            std::any_of(dialogs_.messages.begin() + static_cast<std::ptrdiff_t>(shown),
                        dialogs_.messages.end(), [](const ScriptedUserDialogs::Message& m) {
                            return m.kind == MessageKind::out_of_memory;
                        });
        // A negative result means that no series was written. This general message is given only
        // when no better one exists, because run prefers a returned text over the recorded problem
        // and the message boxes.
        if (first < 0 && problem_.empty() && !out_of_memory)
            return "the import of \"" + args[0] + "\" wrote no series file";
        return {};
    }

    // Begins with a blank because it follows the statement's name, both in dispatch and in the
    // refusals of fit_model.
    static constexpr const char* model_usage =
        " (model p d q [P D Q s] [mean or nomean] [forecast H], or model auto [d D s] "
        "[forecast H])";

    // model p d q [P D Q s] [mean | nomean] [forecast H], or model auto [d D s] [forecast H]:
    // "Modello &ARIMA..." with its dialog answered from the words. The mean is on for d + D = 0
    // unless nomean; the horizon is 2 s with a season, else 12; auto without d D s chooses d and
    // takes D = 0 and the radial chart's period. The statement fails when no model was fitted.
    std::string fit_model(Arguments args)
    {
        // The words are read in two passes, first the leading numbers and then the options. From
        // "1 0 1 mean forecast 24" the first loop takes 1, 0, 1 and stops at "mean", where the
        // second goes on.
        ModelChoices choices;
        std::vector<int> numbers;
        std::size_t i = 0;
        choices.automatic = args[0] == "auto";
        if (choices.automatic)
            ++i;
        for (; i < args.size(); ++i) {
            const std::optional<long long> n = whole_number(args[i]);
            if (!n)
                break;
            // The upper limit also ensures that the cast to int below fits.
            if (*n < 0 || *n > 100000)
                return "the orders of model are whole numbers from 0 to 100000";
            numbers.push_back(static_cast<int>(*n));
        }
        // Optional values tell "not given" from a given one, which serves both the defaults below
        // and the refusal of repeated words.
        std::optional<bool> mean;
        std::optional<int> horizon;
        for (; i < args.size(); ++i) {
            // A second mean word, or any under auto, fails this test and ends in the refusal
            // below, as does "forecast" without a number after it.
            if (!choices.automatic && (args[i] == "mean" || args[i] == "nomean") && !mean) {
                mean = args[i] == "mean";
            } else if (args[i] == "forecast" && i + 1 < args.size() && !horizon) {
                // The increment steps over the horizon, so the loop does not read it again as an
                // option.
                const std::optional<long long> h = whole_number(args[++i]);
                if (!h || *h < 1 || *h > 10000)
                    return "the forecast horizon of model is a whole number from 1 to 10000";
                horizon = static_cast<int>(*h);
            } else {
                return std::string("wrong words for model") + model_usage;
            }
        }
        // A reference into the choices, so that what is set here is what gets queued.
        ArimaOrder& o = choices.order;
        if (choices.automatic) {
            if (numbers.size() != 0 && numbers.size() != 3)
                return std::string("wrong words for model") + model_usage;
            // With no numbers the order of differencing is left to the search; with three, the
            // given values are fixed.
            choices.automatic_d = numbers.empty();
            if (numbers.size() == 3) {
                o.d = numbers[0];
                o.seasonal_d = numbers[1];
                o.period = numbers[2];
            } else {
                o.period = workspace.radial_period;
            }
        } else {
            // The seasonal part comes complete or not at all: three numbers, or seven with P, D, Q
            // and s.
            if (numbers.size() != 3 && numbers.size() != 7)
                return std::string("wrong words for model") + model_usage;
            o.p = numbers[0];
            o.d = numbers[1];
            o.q = numbers[2];
            if (numbers.size() == 7) {
                o.seasonal_p = numbers[3];
                o.seasonal_d = numbers[4];
                o.seasonal_q = numbers[5];
                o.period = numbers[6];
            }
            // "1 0 1" has no differencing and gets a mean, while "0 1 1" does not, unless a word
            // says otherwise.
            o.mean = mean.value_or(o.d + o.seasonal_d == 0);
        }
        // A period of 0 or 1 is no season, so the period and the seasonal orders are all set to
        // zero together.
        if (o.period <= 1) {
            o.period = 0;
            o.seasonal_p = o.seasonal_d = o.seasonal_q = 0;
        }
        // A period of 12 gives a horizon of 24; without a season it is 12.
        choices.horizon = horizon.value_or(o.period > 1 ? 2 * o.period : 12);
        dialogs_.queue_model_choices(choices);
        const std::size_t first_message = dialogs_.messages.size();
        // The choices must be queued before this, as the action opens the dialog that takes them.
        if (QAction* action = window_.menu_action(8010))
            action->trigger();
        // Returning empty here lets run report the recorded problem, which names the dialog that
        // had no answer.
        if (!problem_.empty())
            return {};
        // With no kept model, the first message shown since the action was triggered becomes the
        // reason; if there was none, the lack of a current series is given.
        if (kept_result_keys(arima_result_word) == nullptr) {
            if (dialogs_.messages.size() > first_message)
                return "no model was fitted: " +
                       escaped(utf8(dialogs_.messages[first_message].text));
            return "no model was fitted: there is no current series";
        }
        return {};
    }

    // Turns the dialogs' description of what was asked into advice on what to write in the script.
    // The longer import texts are tested before the bare "import dialog" prefix, which would
    // otherwise catch them and give the advice on the decimal mark.
    std::string unanswered_problem(const QString& what) const
    {
        if (what == QStringLiteral("save dialog"))
            return "a save dialog opened with no save-as or save-cancel queued";
        if (what == QStringLiteral("import file dialog"))
            return "the import's file dialog opened: the statement import FILE names the file";
        if (what == QStringLiteral("import dialog: the header"))
            return "the file does not tell whether its first row names the columns: say import "
                   "FILE header or import FILE noheader";
        // The prefix is 31 characters long, so mid(31) is the example from the file. A change to
        // the prefix must change that number too.
        if (what.startsWith(QStringLiteral("import dialog: the grouping of ")))
            return "the file does not tell whether the comma in \"" + utf8(what.mid(31)) +
                   "\" separates decimals or thousands: say import FILE comma, or import FILE "
                   "thousands";
        if (what.startsWith(QStringLiteral("import dialog")))
            return "the file does not tell its decimal mark: say import FILE comma or import "
                   "FILE point";
        // The file name starts after the 8 characters of "replace ", and the advice depends on
        // whether an import is running.
        if (what.startsWith(QStringLiteral("replace ")))
            return "\"" + utf8(what.mid(8)) + "\" exists and was not replaced: " +
                   (importing_ ? "say import FILE replace to replace it"
                               : "a command's replace question has no answer in batch mode");
        // Anything not recognised above is taken as the text of a prompt.
        return "a prompt opened with no answer queued: \"" + utf8(what) + "\"";
    }

    // Sizes the window so that its central widget, not its outer edge, gets the wanted size, and
    // fails if it does not.
    std::string resize_client(const std::string& width_text, const std::string& height_text)
    {
        const std::optional<long long> w = whole_number(width_text);
        const std::optional<long long> h = whole_number(height_text);
        constexpr long long largest = 16384;
        if (!w || !h || *w <= 0 || *h <= 0 || *w > largest || *h > largest)
            return "resize needs a width and a height in pixels, from 1 to 16384";
        QWidget* client = window_.centralWidget();
        // What the window needs around the client area. With a window of 820 x 660 and a client of
        // 800 x 600 this is 20 x 60, so asking for 1000 x 700 resizes the window to 1020 x 760.
        const QSize frame = window_.size() - client->size();
        window_.resize(static_cast<int>(*w) + frame.width(), static_cast<int>(*h) + frame.height());
        // The layout may change the client only when its events run, so they must be handled
        // before the size is compared.
        run_pending_events();
        // A minimum size, for one, can hold the window back; the message then gives both sizes.
        if (client->size() != QSize(static_cast<int>(*w), static_cast<int>(*h)))
            return c_format("the client area became %i x %i, not %lld x %lld", client->width(),
                            client->height(), *w, *h);
        return {};
    }

    // The limit is one day, 86,400,000 milliseconds, which fits the int that the timer is given.
    // Zero is allowed.
    std::string wait(const std::string& text)
    {
        const std::optional<long long> ms = whole_number(text);
        if (!ms || *ms < 0 || *ms > 24LL * 3600 * 1000)
            return "wait needs a number of milliseconds";
        // A nested loop keeps timers and repaints going, which a plain sleep would stop.
        QEventLoop loop;
        // Can be started before the loop, because the timer fires only once events are being
        // processed.
        QTimer::singleShot(static_cast<int>(*ms), &loop, &QEventLoop::quit);
        loop.exec();
        return {};
    }

    std::string export_chart_at(const std::string& file_name, const std::string& width,
                                const std::string& height)
    {
        const std::optional<long long> w = whole_number(width);
        const std::optional<long long> h = whole_number(height);
        // Both numbers are checked before they are cast to int, and the message takes its limit
        // from the same constant as the test.
        if (!w || !h || *w < 1 || *h < 1 || *w > export_size_limit || *h > export_size_limit)
            return c_format("export needs a width and a height from 1 to %i", export_size_limit);
        return export_chart(file_name, QSize(static_cast<int>(*w), static_cast<int>(*h)));
    }

    // Serves both forms of the export and turns each result into the statement's answer. The
    // switch has no default, so a compiler can warn when a new result is not handled.
    std::string export_chart(const std::string& file_name, QSize size)
    {
        switch (export_graph_area(file_name, size)) {
        case ExportResult::written:
            return {};
        case ExportResult::unknown_format:
            return "cannot export to \"" + file_name +
                   "\": the name must end in .png, .svg or .pdf";
        case ExportResult::out_of_memory:
            return "the command failed: Memoria insufficiente";
        case ExportResult::write_failed:
            break;
        }
        return "cannot write \"" + file_name + "\"";
    }

    // Takes the picture in memory first, so nothing is written to the file when there is no
    // picture; an empty one is reported as a lack of memory.
    std::string screenshot(const std::string& file_name)
    {
        const QByteArray png = main_window_png();
        if (png.isEmpty())
            return "the command failed: Memoria insufficiente";
        // The size is passed along because PNG data contains zero bytes and cannot be treated as a
        // C string.
        if (!replace_file(file_name,
                          std::string_view(png.constData(), static_cast<std::size_t>(png.size()))))
            return "cannot write \"" + file_name + "\"";
        return {};
    }

    // Runs the matching row, or answers with the list of all names, built from the table so that a
    // new row appears in it without further work.
    std::string print(const std::string& what)
    {
        for (const Printout& row : printouts())
            if (what == row.what)
                return row.print(*this);
        // "count, values, ... labels or options"
        std::string names;
        const std::span<const Printout> rows = printouts();
        for (std::size_t i = 0; i < rows.size(); ++i) {
            // The last name is preceded by " or " and the others by a comma: three rows a, b, c
            // would give "a, b or c".
            if (i > 0)
                names += i + 1 == rows.size() ? " or " : ", ";
            names += rows[i].what;
        }
        return "cannot print \"" + what + "\": " + names;
    }

    // Each of `values`, as "<key>[i]: value".
    std::string print_values(const char* key, std::span<const double> values)
    {
        // An empty series writes no lines and is not an error.
        for (std::size_t i = 0; i < values.size(); ++i)
            write_line(c_format("%s[%zu]: ", key, i) + number_text(values[i]));
        return {};
    }

    std::string print_calendar()
    {
        const std::optional<Calendar>& c = workspace.series.calendar();
        const std::int64_t n = workspace.series.size();
        // The test for an empty series also keeps n - 1 below from becoming a period of -1.
        if (!c || n == 0)
            return print_line("frequency: none");
        write_line(std::string("frequency: ") + frequency_word(c->frequency));
        write_line("first: " + period_iso_text(*c, 0));
        write_line("last: " + period_iso_text(*c, n - 1));
        // The periods of a regular calendar follow from its frequency and its first one; otherwise
        // every date has to be written.
        if (!c->regular())
            for (std::int64_t i = 0; i < n; ++i)
                write_line(c_format("date[%lld]: ", static_cast<long long>(i)) +
                           period_iso_text(*c, i));
        return {};
    }

    // Describes the chart as last drawn, from the workspace, and fails if there is none, unlike
    // the calendar, which prints "none".
    std::string print_overlay()
    {
        const OverlayChart& o = workspace.overlay;
        if (o.empty())
            return "no series have been drawn together";
        write_line(std::string("alignment: ") + (o.by_date ? "date" : "index"));
        // The axis has a meaning only for an alignment by date, so its lines are left out for one
        // by index.
        if (o.by_date) {
            write_line(std::string("frequency: ") + frequency_word(o.axis.frequency));
            write_line("first: " + period_iso_text(o.axis, 0));
            write_line("last: " + period_iso_text(o.axis, o.length - 1));
        }
        write_line(c_format("positions: %lld", static_cast<long long>(o.length)));
        write_line(c_format("scales: %i", o.two_scales ? 2 : 1));
        // Offsets run parallel to the series, one for each k, and tell where in the common
        // positions a series begins.
        for (std::size_t k = 0; k < o.series.size(); ++k) {
            write_line(c_format("series[%zu]: ", k) + o.series[k].name);
            write_line(c_format("offset[%zu]: %lld", k, static_cast<long long>(o.offsets[k])));
            write_line(c_format("count[%zu]: %zu", k, o.series[k].values.size()));
        }
        return {};
    }

    // Returns the empty answer of success, so that a table row can be a single expression.
    std::string print_line(const std::string& line)
    {
        write_line(line);
        return {};
    }

    // The keys of the last result named `word`, as "key: value"; `missing` ends "cannot print"
    // when there is none ("no unit-root test has been run").
    std::string print_result(const char* word, const char* missing)
    {
        // The keys belong to the program's store of results; this only reads them.
        const ResultKeys* keys = kept_result_keys(word);
        if (keys == nullptr)
            return c_format("cannot print \"%s\": %s", word, missing);
        // A key holds either a text or a number, and an empty text means the number is the one to
        // print.
        for (const ResultKey& k : *keys)
            write_line(k.key + ": " + (k.text.empty() ? number_text(k.value) : escaped(k.text)));
        return {};
    }

    // pacf[k] for k = 1 to min(n - 1, 400): the partial autocorrelations view 9 shows.
    std::string print_partial_autocorrelation()
    {
        // Lag 0 is left out and the printed index is the lag itself. A vector of one element or
        // none writes nothing.
        const std::vector<double> pacf = workspace_partial_autocorrelation();
        for (std::size_t k = 1; k < pacf.size(); ++k)
            write_line(c_format("pacf[%zu]: ", k) + number_text(pacf[k]));
        return {};
    }

    // The values come from the series as stored, and nothing is recalculated for the printout.
    std::string print_statistics()
    {
        const SeriesStatistics& s = workspace.series.statistics();
        write_line("minimum: " + number_text(s.minimum));
        write_line("maximum: " + number_text(s.maximum));
        write_line("mean: " + number_text(s.mean));
        write_line("variance: " + number_text(s.variance));
        write_line("std_dev: " + number_text(s.std_dev));
        write_line("sum_sq_dev: " + number_text(s.sum_sq_dev));
        write_line("range: " + number_text(s.range));
        return {};
    }

    // Written in stored order as whole numbers, with the same index form as print_values.
    std::string print_waves()
    {
        const std::span<const std::int32_t> waves = workspace.series.wave_indices();
        for (std::size_t i = 0; i < waves.size(); ++i)
            write_line(c_format("waves[%zu]: %i", i, waves[i]));
        return {};
    }

    // The last line gives the selected row counted from 0, the form that "select #K" takes; it is
    // negative when nothing is selected, as remove_entry tests.
    std::string print_selection()
    {
        const QListWidget* list = workspace.selection_list;
        for (int i = 0; i < list->count(); ++i)
            write_line(c_format("selection[%i]: ", i) + escaped(entry_name(list, i)));
        write_line(c_format("selected: %i", selected_entry(list)));
        return {};
    }

    // Escaped because a path or a name may hold line breaks, which would break the one-line form.
    std::string print_labels()
    {
        write_line("path: " + escaped(shown_text(workspace.path_label)));
        write_line("series: " + escaped(shown_text(workspace.series_label)));
        return {};
    }

    // Colours are written as their index in the palette and switches as their stored integers.
    std::string print_options()
    {
        write_line(c_format("background: %i", palette_index_of(workspace.background_colour)));
        write_line(c_format("line: %i", palette_index_of(workspace.line_colour)));
        write_line(c_format("text: %i", palette_index_of(workspace.text_colour)));
        write_line(c_format("grid: %i", workspace.grid_flag));
        write_line(c_format("rotate_colours: %i", workspace.rotate_colours_flag));
        write_line(c_format("comparison: %i", workspace.comparison_flag));
        write_line(c_format("trend: %i", workspace.trend_flag));
        write_line(c_format("intercept: %i", workspace.intercept_flag));
        write_line(c_format("correlation_matrix: %i", workspace.correlation_matrix_flag));
        write_line(c_format("radial_period: %i", workspace.radial_period));
        return {};
    }

    // Writes the name that row_named compares first, so apart from escaping it is what the add
    // statement looks for.
    std::string print_list(const char* key, const QListWidget* list)
    {
        for (int i = 0; i < list->count(); ++i)
            write_line(c_format("%s[%i]: ", key, i) + escaped(entry_name(list, i)));
        return {};
    }

    // A label marked blank prints as an empty text, whatever bytes it may still hold.
    static std::string shown_text(const StatusLabel* label)
    {
        return label->is_blank() ? std::string() : label->bytes();
    }

    // Writes the messages not yet written and moves the counter past them, so each appears once
    // although this is called both from the dialog callbacks and after every statement. The list
    // itself is kept, because run still looks through it for failures.
    void write_messages()
    {
        for (; messages_written_ < dialogs_.messages.size(); ++messages_written_) {
            const ScriptedUserDialogs::Message& m = dialogs_.messages[messages_written_];
            write_line("message: " + escaped(utf8(m.caption)) + ": " + escaped(utf8(m.text)));
        }
    }

    // Writes by length, so a zero byte in a line would not cut it short. The stream is flushed by
    // run, not here.
    void write_line(const std::string& line)
    {
        std::fwrite(line.data(), 1, line.size(), out_);
        std::fputc('\n', out_);
    }

    // Both the window and the stream belong to the caller and must outlive this object; neither is
    // closed here.
    MainWindow& window_;
    std::FILE* out_;
    ScriptedUserDialogs dialogs_;
    // The index of the first message still to be written; it never exceeds the size of the list.
    std::size_t messages_written_ = 0;
    // Set by the dialogs while a statement or its events run, and read by run once all have
    // finished.
    std::string problem_;
    bool importing_ = false; // a replace question then has its answer in the statement
};

} // namespace

// Copies the parts of the table that the help needs, as BatchRun is visible only in this file.
// Since dispatch reads the same rows, a statement cannot be in the help and unknown to the
// program.
std::vector<StatementHelp> statement_help()
{
    std::vector<StatementHelp> rows;
    for (const BatchRun::Statement& row : BatchRun::statements())
        rows.push_back({row.name, row.synopsis, row.summary});
    return rows;
}

// Does for the print statement's names what statement_help does for the statements.
std::vector<PrintoutHelp> printout_help()
{
    std::vector<PrintoutHelp> rows;
    for (const BatchRun::Printout& row : BatchRun::printouts())
        rows.push_back({row.what, row.summary});
    return rows;
}

// Returns 1 at the first failing line and 0 otherwise, whether the script ran to its end or the
// program was ended by a statement. The effects of earlier lines stay as they are.
int run_batch_script(MainWindow& window, const std::string& script_name,
                     const std::vector<std::string>& lines, std::FILE* out, std::FILE* err)
{
    // One object serves the whole script, so queued answers pass from line to line; its destructor
    // takes the dialogs away on every return below.
    BatchRun batch(window, out);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (is_comment_or_blank(lines[i]))
            continue;
        std::string problem;
        // No value means that the line could not be split because of an open quote, and then
        // nothing of it is run.
        const std::optional<std::vector<std::string>> words = statement_words(lines[i]);
        if (!words)
            problem = "a double quote is left open";
        else
            problem = batch.run(*words);
        if (!problem.empty()) {
            // Escaped as standard output is: a name or a message may hold control characters.
            std::fprintf(err, "%s:%zu: %s\n", escaped(script_name).c_str(), i + 1,
                         escaped(problem).c_str());
            // The message gives the line counted from 1, with comments and blank lines included,
            // so it matches what an editor shows.
            std::fflush(err);
            return 1;
        }
        // "&Esci" ended the program: nothing more runs.
        if (workspace.main_window != &window || !window.isVisible())
            return 0;
    }
    return 0;
}

} // namespace quilmor
