// The command line and the start of a batch run.
#include "batch/batch_mode.h"

#include "batch/batch_run.h"
#include "batch/batch_script.h"
#include "commands/command_table.h"
#include "window/main_window.h"
#include "workspace/workspace.h"

#include <QApplication>

#include <algorithm>
#include <cstdio>
#include <string_view>
#include <vector>

namespace quilmor {

namespace {

// Reads the whole script with C stdio, whose read errors (a folder's, for one) come back as an
// error flag rather than as an exception out of the stream buffer. A NUL byte ends the reading
// as a failure: it is in no text, and a device such as /dev/zero would otherwise never end.
std::optional<std::string> read_script(const std::string& script)
{
    const bool from_stdin = script == "-";
    std::FILE* in = from_stdin ? stdin : std::fopen(script.c_str(), "rb");
    if (in == nullptr)
        return std::nullopt;
    std::string text;
    char buffer[65536];
    bool readable = true;
    for (;;) {
        const std::size_t got = std::fread(buffer, 1, sizeof buffer, in);
        const std::string_view chunk(buffer, got);
        if (chunk.find('\0') != std::string_view::npos) {
            readable = false;
            break;
        }
        text.append(chunk);
        if (got < sizeof buffer) {
            readable = !std::ferror(in);
            break;
        }
    }
    if (!from_stdin)
        std::fclose(in);
    if (!readable)
        return std::nullopt;
    return text;
}

// The offscreen platform says on every window shown that it keeps no size hints; a batch run's
// standard error is for what went wrong in the script.
QtMessageHandler platform_handler = nullptr;

void quiet_offscreen_notes(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    // Notes of the platform that say nothing about the script: the offscreen platform's size
    // hints, and the runtime folder a session without a desktop does not set.
    if (type == QtWarningMsg &&
        (text == QLatin1String("This plugin does not support propagateSizeHints()") ||
         text.startsWith(QLatin1String("QStandardPaths: XDG_RUNTIME_DIR not set"))))
        return;
    if (platform_handler != nullptr)
        platform_handler(type, context, text);
}

// The width of the help's lines.
constexpr std::size_t help_width = 79;

// `pieces` appended to `text` parted by blanks, in lines of at most help_width characters: the
// first goes on from the `column` the last line of `text` has reached, the others start with
// `indent` blanks. A piece is never split.
void append_wrapped(std::string& text, const std::vector<std::string>& pieces, std::size_t column,
                    std::size_t indent)
{
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        if (i > 0 && column + 1 + pieces[i].size() > help_width) {
            text += '\n';
            text.append(indent, ' ');
            column = indent;
        } else if (i > 0) {
            text += ' ';
            ++column;
        }
        text += pieces[i];
        column += pieces[i].size();
    }
    text += '\n';
}

std::vector<std::string> words_of(std::string_view text)
{
    std::vector<std::string> words;
    while (!text.empty()) {
        const std::size_t end = std::min(text.find(' '), text.size());
        words.emplace_back(text.substr(0, end));
        text.remove_prefix(std::min(end + 1, text.size()));
    }
    return words;
}

// "  NAME   what it does", the description from `tab` on; after a name that reaches it, on the
// next line.
void append_entry(std::string& text, std::string_view name, std::string_view summary,
                  std::size_t tab)
{
    text.append("  ").append(name);
    std::size_t column = 2 + name.size();
    if (column + 2 > tab) {
        text += '\n';
        column = 0;
    }
    text.append(tab - column, ' ');
    append_wrapped(text, words_of(summary), tab, tab);
}

// The command numbers: the menu items menu by menu, in the order of the menu bar, with their
// keys, then the keys and controls.
void append_commands(std::string& text)
{
    const std::vector<CommandReference> commands = command_reference();
    // Each menu with its items, a menu that a submenu interrupts listed once.
    std::vector<std::pair<std::string, std::vector<std::string>>> menus;
    for (const CommandReference& command : commands) {
        if (command.item.empty())
            continue;
        auto menu = std::find_if(menus.begin(), menus.end(),
                                 [&](const auto& m) { return m.first == command.menu_path; });
        if (menu == menus.end())
            menu = menus.insert(menus.end(), {command.menu_path, {}});
        if (!menu->second.empty())
            menu->second.back() += ',';
        std::string item = std::to_string(command.number) + ' ' + command.item;
        if (!command.key.empty())
            item.append(" (").append(command.key).append(")");
        menu->second.push_back(std::move(item));
    }
    text += "\nCommand numbers, for command N, menu by menu:\n";
    for (const auto& [path, items] : menus) {
        text.append("  ").append(path).append(": ");
        append_wrapped(text, items, 2 + path.size() + 2, 4);
    }
    text += "\nKeys and controls with no menu item:\n";
    for (const CommandReference& command : commands) {
        if (!command.item.empty())
            continue;
        std::string name = std::to_string(command.number);
        if (!command.key.empty())
            name.append(" ").append(command.key);
        append_entry(text, name, command.action, 14);
    }
}

} // namespace

CommandLine parse_command_line(int argc, char** argv)
{
    CommandLine line;
    if (argc < 2)
        return line;
    const std::string_view first = argv[1];
    const auto alone = [&](StartMode mode) {
        if (argc == 2)
            line.mode = mode;
        else {
            line.mode = StartMode::wrong;
            line.problem = std::string(first) + " takes no arguments";
        }
        return line;
    };
    if (first == "--help" || first == "-h")
        return alone(StartMode::help);
    if (first == "--version")
        return alone(StartMode::version);
    if (first == "--batch") {
        if (argc != 3) {
            line.mode = StartMode::wrong;
            line.problem = "--batch needs one script (a file name, or - for standard input)";
        } else {
            line.mode = StartMode::batch;
            line.script = argv[2];
        }
        return line;
    }
    if (first.starts_with("--")) {
        line.mode = StartMode::wrong;
        line.problem = "unknown option " + std::string(first);
    }
    return line;
}

std::string usage_text()
{
    std::string text =
        "Usage: quilmor [FILE...]\n"
        "       quilmor --batch SCRIPT\n"
        "       quilmor --help | --version\n"
        "\n"
        "Statistical analysis of numeric time series.\n"
        "\n"
        "  FILE...         open series files (.dat) and import delimited text (.csv,\n"
        "                  .tsv) in the folder of the first; another FILE names the\n"
        "                  folder to start in\n"
        "  --batch SCRIPT  run the statements of SCRIPT (- for standard input) without\n"
        "                  showing a window; exit status 0 when every statement ran,\n"
        "                  1 at the first that could not run, 2 for a wrong command line\n"
        "  --help          show this help\n"
        "  --version       show the version\n"
        "\n"
        "Statements, one a line (# starts a comment line):\n";
    for (const StatementHelp& row : statement_help())
        append_entry(text, row.synopsis, row.summary, 24);
    text += "\nWHAT, what print writes:\n";
    for (const PrintoutHelp& row : printout_help())
        append_entry(text, row.word, row.summary, 14);
    append_commands(text);
    return text;
}

std::string version_text()
{
    return std::string("quilmor ") + QUILMOR_VERSION + "\n";
}

int run_batch_mode(int argc, char** argv, const std::string& script)
{
    const std::optional<std::string> text = read_script(script);
    if (!text) {
        std::fprintf(stderr, "quilmor: cannot read the script %s\n", script.c_str());
        return 2;
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    platform_handler = qInstallMessageHandler(quiet_offscreen_notes);
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quilmor"));

    MainWindow window(user_settings_path());
    // No about panel at the start of a batch run: its timer never runs.
    window.stop_about_timer();
    workspace.about_timer = 0;
    workspace.about_shown = 0;
    window.show();
    window.activateWindow();
    run_pending_events();

    return run_batch_script(window, script, script_lines(*text), stdout, stderr);
}

} // namespace quilmor
