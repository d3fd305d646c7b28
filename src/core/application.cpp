// Start-up of the window program.
#include "core/application.h"

#include <QApplication>
#include <QMainWindow>

namespace quilmor {

int run_application(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quilmor"));
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Quilmor"));
    window.resize(518, 292);
    window.show();
    return app.exec();
}

}  // namespace quilmor
