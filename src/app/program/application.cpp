// Start-up of the window program and its end.
#include "program/application.h"

#include "batch/batch_mode.h"
#include "window/main_window.h"

#include <QApplication>

#include <csignal>
#include <cstdio>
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

int run_application(int argc, char** argv)
{
    // A write past the file size limit then fails with an error, which the command reports like
    // any other failed write, instead of ending the program.
    std::signal(SIGXFSZ, SIG_IGN);
    const CommandLine command_line = parse_command_line(argc, argv);
    switch (command_line.mode) {
    case StartMode::Help:
        std::fputs(usage_text().c_str(), stdout);
        return 0;
    case StartMode::Version:
        std::fputs(version_text().c_str(), stdout);
        return 0;
    case StartMode::Wrong:
        std::fprintf(stderr, "quilmor: %s\nTry 'quilmor --help'.\n", command_line.problem.c_str());
        return 2;
    case StartMode::Batch:
        return run_batch_mode(argc, argv, command_line.script);
    case StartMode::Window:
        break;
    }

    QApplication app(argc, argv); // takes its own options out of argv
    QApplication::setApplicationName(QStringLiteral("Quilmor"));
    // Lets the desktop match the window to its installed entry and icon.
    QGuiApplication::setDesktopFileName(QStringLiteral("org.quilmor.Quilmor"));

    const std::string folder = command_line_folder(argc, argv);
    // A folder that cannot be made current is ignored: the program starts where it was started.
    if (!folder.empty()) {
        [[maybe_unused]] const int entered = chdir(folder.c_str());
    }

    MainWindow window(user_settings_path());
    window.show();
    return app.exec();
}

} // namespace quilmor
