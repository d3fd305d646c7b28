// What the tests of the main window share for their set-up: a temporary folder made current for
// each test, the real main window on it with the scripted dialogs installed, and the way back to
// the folder the program started in; with the list actions the tests drive the window by.
#pragma once

#include "commands/command_dispatch.h"
#include "dialogs/user_dialogs.h"
#include "view/browser.h"
#include "window/main_window.h"
#include "workspace/workspace.h"

#include "support/window_checks.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>
#include <string>
#include <unistd.h>

namespace quilmor {

// Adds the files named to the selection list through the file list, as double-clicks do.
inline void add_to_selection(const QStringList& names)
{
    for (const QString& name : names) {
        select_quietly(workspace.file_list, row_of(workspace.file_list, name));
        handle_command(make_command_word(cmd_file_list, code_double_click));
    }
}

// Selects the entry `name` of the selection list as a click does, which loads its series.
inline void select_series(const QString& name)
{
    select_quietly(workspace.selection_list, row_of(workspace.selection_list, name));
    handle_command(make_command_word(cmd_selection_list, code_selection_change));
}

// Lets the events the window posted (repaints, queued calls) run: ten rounds of the event loop.
inline void settle()
{
    for (int i = 0; i < 10; ++i)
        QCoreApplication::processEvents();
}

// The graph area's picture as it stands now.
inline QImage area_image()
{
    return workspace.graph_area->image().copy();
}

// A base for a test class (beside QObject): its slots call start_fixture() from initTestCase,
// enter_test_folder() and open_main_window() from init, and close_fixture() from cleanup.
class WindowFixture {
  protected:
    // How open_main_window waits for the window it shows.
    enum class Shown { exposed, active };

    std::unique_ptr<QTemporaryDir> folder_;
    std::unique_ptr<MainWindow> window_;
    ScriptedUserDialogs dialogs_;

    // The file `name` in the test folder.
    QString path(const QString& name) const { return folder_->filePath(name); }

    // Qt's own settings and caches in their test places, and the folder to come back to.
    void start_fixture()
    {
        QStandardPaths::setTestModeEnabled(true);
        start_folder_ = current_folder();
    }

    // A fresh temporary folder, made current.
    void enter_test_folder()
    {
        folder_ = std::make_unique<QTemporaryDir>();
        QVERIFY(folder_->isValid());
        QVERIFY(chdir(QFile::encodeName(folder_->path()).constData()) == 0);
    }

    // A fresh main window with fresh scripted dialogs, its settings file `settings` in the test
    // folder (the folder made when missing), shown and exposed or active. Unless `keep_about`,
    // the about panel's timer is stopped before it is shown.
    void open_main_window(const QString& settings = QStringLiteral("Quilmor.ini"),
                          Shown shown = Shown::exposed, bool keep_about = false)
    {
        window_.reset();
        dialogs_ = ScriptedUserDialogs{};
        install_user_dialogs(&dialogs_);
        const QString settings_path = path(settings);
        QDir().mkpath(QFileInfo(settings_path).absolutePath());
        window_ = std::make_unique<MainWindow>(QFile::encodeName(settings_path).toStdString());
        if (!keep_about) {
            window_->stop_about_timer();
            workspace.about_timer = 0;
        }
        window_->show();
        if (shown == Shown::active) {
            window_->activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(window_.get()));
        } else {
            QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
        }
    }

    // The window closed, the real dialogs back, the start folder current again and the test
    // folder removed.
    void close_fixture()
    {
        window_.reset();
        install_user_dialogs(nullptr);
        QVERIFY(chdir(start_folder_.c_str()) == 0);
        folder_.reset();
    }

  private:
    std::string start_folder_;
};

} // namespace quilmor
