// Start-up of the window program and its end.
#include "program/application.h"

#include "batch/batch_mode.h"
#include "commands/import_commands.h"
#include "dialogs/window_places.h"
#include "files/replace_file.h"
#include "view/pair_view.h"
#include "window/main_window.h"
#include "workspace/workspace.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QTranslator>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

namespace quilmor {

std::string command_line_folder(int argc, char** argv)
{
    std::string line;
    for (int i = 1; i < argc; ++i) {
        if (i > 1)
            line += ' ';
        line += argv[i];
    }
    std::erase(line, '"');
    const auto slash = line.rfind('/');
    if (slash == std::string::npos)
        return {};
    return slash == 0 ? std::string("/") : line.substr(0, slash);
}

namespace {

// The absolute form of an existing regular file's path; empty for anything else.
std::string regular_file(std::string path)
{
    std::erase(path, '"');
    struct stat info {};
    if (path.empty() || ::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
        return {};
    char* real = ::realpath(path.c_str(), nullptr);
    if (real == nullptr)
        return {};
    std::string absolute(real);
    std::free(real);
    return absolute;
}

} // namespace

std::vector<std::string> command_line_files(int argc, char** argv)
{
    std::vector<std::string> files;
    std::string line;
    for (int i = 1; i < argc; ++i) {
        files.push_back(regular_file(argv[i]));
        line += (i > 1 ? " " : "") + std::string(argv[i]);
    }
    if (std::find(files.begin(), files.end(), std::string()) == files.end())
        return files;
    files.clear();
    if (std::string joined = regular_file(line); argc > 2 && !joined.empty())
        files.push_back(std::move(joined));
    return files;
}

bool install_qt_translation()
{
    static QTranslator qt_translation;
    if (!qt_translation.load(QStringLiteral("qtbase_it"),
                             QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        return false;
    return QCoreApplication::installTranslator(&qt_translation);
}

int run_application(int argc, char** argv)
{
    // A write past the file size limit then fails with an error, which the command reports like
    // any other failed write, instead of ending the program.
    std::signal(SIGXFSZ, SIG_IGN);
    // Ctrl+C or a hang-up during a save or an import leaves no temporary file behind.
    remove_pending_files_on_signals();
    const CommandLine command_line = parse_command_line(argc, argv);
    switch (command_line.mode) {
    case StartMode::help:
        std::fputs(usage_text().c_str(), stdout);
        return 0;
    case StartMode::version:
        std::fputs(version_text().c_str(), stdout);
        return 0;
    case StartMode::wrong:
        std::fprintf(stderr, "quilmor: %s\nTry 'quilmor --help'.\n", command_line.problem.c_str());
        return 2;
    case StartMode::batch:
        return run_batch_mode(argc, argv, command_line.script);
    case StartMode::window:
        break;
    }

    QApplication app(argc, argv); // takes its own options out of argv
    QApplication::setApplicationName(QStringLiteral("Quilmor"));
    // Lets the desktop match the window to its installed entry and icon.
    QGuiApplication::setDesktopFileName(QStringLiteral("org.quilmor.Quilmor"));

    install_qt_translation();

    // Files named on the command line are opened in the folder of the first; otherwise the
    // command line names only the folder to start in.
    const std::vector<std::string> files = command_line_files(argc, argv);
    const std::string folder = files.empty() ? command_line_folder(argc, argv)
                                             : files.front().substr(0, files.front().rfind('/'));
    // A folder that cannot be made current is ignored: the program starts where it was started.
    if (!folder.empty()) {
        [[maybe_unused]] const int entered = chdir(folder.c_str());
    }

    remember_window_places(true);
    // The window's pair charts read their files on a thread of their own, so that it keeps
    // repainting; batch mode reads them at once.
    set_pair_readings_in_background(true);
    MainWindow window(user_settings_path());
    restore_window_place(&window, "main");
    if (!files.empty()) {
        // The first series opened is drawn at once, not covered by the about panel.
        window.stop_about_timer();
        workspace.about_timer = 0;
        QMetaObject::invokeMethod(
            &window, [&files] { open_files(files); }, Qt::QueuedConnection);
    }
    window.show();
    return app.exec();
}

} // namespace quilmor
