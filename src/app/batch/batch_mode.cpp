// The command line and the start of a batch run.
#include "batch/batch_mode.h"

#include "batch/batch_run.h"
#include "batch/batch_script.h"
#include "window/main_window.h"
#include "workspace/workspace.h"

#include <QApplication>

#include <cstdio>
#include <string_view>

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
    return "Usage: quilmor [FILE...]\n"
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
           "Statements, one a line (# starts a comment line):\n"
           "  cd PATH, add NAME, select NAME | select #K, remove, command N, key KEY,\n"
           "  answer [TEXT], cancel, save-as NAME, save-cancel,\n"
           "  import FILE [interpolate] [comma or point] [replace],\n"
           "  model p d q [P D Q s] [mean or nomean] [forecast H],\n"
           "  model auto [d D s] [forecast H], resize W H, wait MS,\n"
           "  export FILE.png|FILE.svg, screenshot FILE, print WHAT\n"
           "  (WHAT: count values stats acf spectrum waves view cursor order selection\n"
           "   files folders labels options)\n";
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
