// The main window: the menu bar built from the command table, the eight controls of the browser
// and the graph area at their places in the client area, the layout on resizing, the about timer
// and the end of the program.
#pragma once

#include "view/window_parts.h"

#include <QMainWindow>

#include <string>
#include <unordered_map>
#include <vector>

class QAction;
class QMimeData;
class QTimer;

namespace quilmor {

// The interface font's family (Debian's fonts-dejavu-extra), at 8 points; where it is missing
// the desktop's sans serif takes its place.
inline constexpr const char* interface_font_family = "DejaVu Sans Condensed";

class MainWindow final : public QMainWindow {
    Q_OBJECT
  public:
    // Starts the Workspace afresh for the current folder and the settings file at
    // `settings_path`, builds the window and its controls, applies the settings, starts the
    // about timer and centres the window on the primary screen. Not shown yet.
    explicit MainWindow(const std::string& settings_path);
    ~MainWindow() override;

    QAction* menu_action(int number) const;
    QTimer* about_timer() const { return about_timer_; }

    // The about timer: due in 1 ms (the panel), then in 2500 ms (the clearing).
    void start_about_timer(int interval_ms);
    void stop_about_timer();

  protected:
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

  private:
    void build_menu_bar();
    void create_controls();
    void load_settings();
    void client_resized(int width, int height);
    void about_tick();

    friend class ClientArea;

    std::unordered_map<int, QAction*> actions_;
    QTimer* about_timer_ = nullptr;
};

// The local series files (.dat) and delimited-text files (.csv, .tsv) among the URLs of a drag,
// as file-system bytes, in their order.
std::vector<std::string> dropped_files(const QMimeData* data);

// The settings file in the user's configuration folder, which is created when missing.
std::string user_settings_path();

} // namespace quilmor
