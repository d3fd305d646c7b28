// Start-up of the window program and its end.
#include "core/application.h"

#include "core/main_window.h"

#include <QApplication>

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
    QApplication app(argc, argv); // takes its own options out of argv
    QApplication::setApplicationName(QStringLiteral("Quilmor"));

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
