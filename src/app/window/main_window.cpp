// The main window: controls at their places, the menu bar from the command table, the settings
// applied at creation, the resizing rules, the about timer and the end of the program.
#include "window/main_window.h"

#include "commands/command_dispatch.h"
#include "commands/import_commands.h"
#include "dialogs/window_places.h"
#include "files/csv_import.h"
#include "settings/settings_file.h"
#include "view/about_panel.h"
#include "view/browser.h"
#include "view/graph_area.h"
#include "view/repaint.h"
#include "view/status_label.h"
#include "window/accelerators.h"
#include "workspace/workspace.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QIcon>
#include <QListWidget>
#include <QMenuBar>
#include <QMimeData>
#include <QPushButton>
#include <QScreen>
#include <QStandardPaths>
#include <QTimer>
#include <QUrl>

#include <sys/stat.h>
#include <vector>

static void init_program_resources()
{
    Q_INIT_RESOURCE(quilmor);
}

namespace quilmor {

// The main window's client area: the controls sit at fixed places in it, and its size changes
// drive the layout.
class ClientArea final : public QWidget {
  public:
    explicit ClientArea(MainWindow* owner) : QWidget(owner), owner_(owner) {}

  protected:
    void resizeEvent(QResizeEvent* event) override
    {
        QWidget::resizeEvent(event);
        owner_->client_resized(width(), height());
    }

  private:
    MainWindow* owner_;
};

namespace {

constexpr int start_client_width = 518;
constexpr int start_client_height = 292;

QListWidget* make_list(QWidget* parent, QRect place)
{
    auto* list = new QListWidget(parent);
    list->setGeometry(place);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    // The scroll bar appears only while the entries do not fit, as a list box's does.
    list->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list->setSortingEnabled(false); // the listings come sorted; the selection keeps its order
    list->setFocusPolicy(Qt::StrongFocus);
    list->setTextElideMode(Qt::ElideNone); // a long name is cut at the edge, not shortened
    keep_list_box_ways(list);
    return list;
}

// A list's notifications: 1 when the user moved its selection, 2 on a double-click.
void connect_list(QListWidget* list, int number)
{
    // The selection, not the current row: a mouse press makes the row current before it selects
    // it, and the keys select before they move the current row.
    QObject::connect(list, &QListWidget::itemSelectionChanged, list, [list, number] {
        if (selected_entry(list) >= 0)
            handle_command(make_command_word(number, code_selection_change), list);
    });
    QObject::connect(list, &QListWidget::itemDoubleClicked, list, [list, number] {
        handle_command(make_command_word(number, code_double_click), list);
    });
}

QString menu_text(const char* text)
{
    return QString::fromUtf8(text);
}

bool file_exists(const std::string& path)
{
    struct stat info {};
    return lstat(path.c_str(), &info) == 0;
}

} // namespace

MainWindow::MainWindow(const std::string& settings_path)
{
    init_program_resources();

    workspace = Workspace{};
    workspace.current_directory = current_folder();
    workspace.settings_path = settings_path;
    workspace.name_buffer = workspace.current_directory;
    workspace.main_window = this;

    // The layout of the controls and charts was drawn for a compact 8-point interface font. The
    // family is a condensed sans serif, so that the statistics header of the line chart
    // ("min %8.5e max %8.5e med %8.5e sqm %8.5e") is whole in the 396 pixels of the graph area
    // at the start for values of either sign up to 1e99 in size; its lines are as high as the
    // plain face's, so the charts' margins stay.
    QFont interface_font = QApplication::font();
    interface_font.setFamilies({QString::fromLatin1(interface_font_family)});
    interface_font.setPointSize(8);
    if (QApplication::font() != interface_font) {
        QApplication::setFont(interface_font);
        QCoreApplication::sendPostedEvents();
    }

    setWindowTitle(QStringLiteral("Quilmor"));
    // Series and delimited-text files dropped anywhere on the window are opened (dropped_files).
    setAcceptDrops(true);
    static const QIcon program_icon(QStringLiteral(":/quilmor/quilmor.svg"));
    workspace.icon = &program_icon;
    setWindowIcon(program_icon);

    // The lists and the graph area hand their command words to the dispatch through these.
    install_command_sender({handle_command, post_command});
    build_menu_bar();
    create_controls();
    install_accelerators(this);

    workspace.cursor_index = 0;

    about_timer_ = new QTimer(this);
    connect(about_timer_, &QTimer::timeout, this, &MainWindow::about_tick);
    workspace.about_clock = about_timer_;
    show_about_panel();

    // The client area starts at 518 x 292, so that the graph area starts at 400 x 258; the
    // window is centred as a 524 x 336 frame would be.
    resize(start_client_width, start_client_height + menuBar()->sizeHint().height());
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->geometry();
        move(area.x() + area.width() / 2 - 261, area.y() + area.height() / 2 - 167);
    }
}

MainWindow::~MainWindow()
{
    // The controls go after this body; nothing may reach them through the Workspace then.
    if (workspace.main_window == this)
        workspace = Workspace{};
}

void MainWindow::build_menu_bar()
{
    QMenuBar* bar = menuBar();
    workspace.main_menu = bar;
    std::vector<QMenu*> open;
    for (const MenuEntry& entry : menu_layout()) {
        switch (entry.kind) {
        case MenuEntry::menu:
            open.push_back(bar->addMenu(menu_text(entry.text)));
            break;
        case MenuEntry::submenu:
            open.push_back(open.back()->addMenu(menu_text(entry.text)));
            break;
        case MenuEntry::end:
            open.pop_back();
            break;
        case MenuEntry::separator:
            open.back()->addSeparator();
            break;
        case MenuEntry::item: {
            const Command* command = find_command(entry.number);
            QAction* action = open.back()->addAction(menu_text(command->menu_text));
            const int number = entry.number;
            action->setData(number);
            action->setCheckable(command->checkable);
            // A check mark changes only when the command sets it, never by the click itself.
            connect(action, &QAction::triggered, this, [action, number] {
                if (action->isCheckable())
                    action->setChecked(!action->isChecked());
                handle_command(make_command_word(number, code_menu));
            });
            actions_[number] = action;
            break;
        }
        }
    }
}

void MainWindow::create_controls()
{
    auto* client = new ClientArea(this);
    setCentralWidget(client);
    client->resize(start_client_width, start_client_height);
    const QFont font = QApplication::font();

    workspace.folder_list = make_list(client, QRect(2, 26, 110, 115));
    workspace.file_list = make_list(client, QRect(2, 26, 110, 115));
    workspace.selection_list = make_list(client, QRect(2, 175, 110, 115));
    workspace.path_label = new StatusLabel(QStringLiteral("cartella"), client);
    workspace.path_label->setGeometry(0, 0, 346, 22);
    workspace.series_label = new StatusLabel(QStringLiteral("<serie>"), client);
    workspace.series_label->setGeometry(350, 0, 162, 22);
    workspace.graph_area = new GraphArea(client);
    workspace.graph_area->setGeometry(114, 26, 400, 258);
    workspace.ins_button = new QPushButton(QStringLiteral("ins"), client);
    workspace.ins_button->setGeometry(10, 146, 35, 18);
    workspace.del_button = new QPushButton(QStringLiteral("del"), client);
    workspace.del_button->setGeometry(65, 146, 35, 18);
    for (QWidget* control : std::initializer_list<QWidget*>{
             workspace.folder_list, workspace.file_list, workspace.selection_list,
             workspace.path_label, workspace.series_label, workspace.graph_area,
             workspace.ins_button, workspace.del_button})
        control->setFont(font);

    connect_list(workspace.folder_list, cmd_folder_list);
    connect_list(workspace.file_list, cmd_file_list);
    connect_list(workspace.selection_list, cmd_selection_list);
    connect(workspace.ins_button, &QPushButton::clicked, this, [] {
        handle_command(make_command_word(cmd_ins_button, code_clicked), workspace.ins_button);
    });
    connect(workspace.del_button, &QPushButton::clicked, this, [] {
        handle_command(make_command_word(cmd_del_button, code_clicked), workspace.del_button);
    });

    refresh_folder_list();
    workspace.folder_list->hide();
    workspace.folder_list->setEnabled(false);
    refresh_file_list();

    set_menu_check(cmd_folders, false);
    set_menu_check(cmd_files, true);

    workspace.current_directory = current_folder();
    workspace.path_label->show_text(workspace.current_directory);

    workspace.line_height = workspace.graph_area->surface().line_height();
    workspace.char_width = workspace.graph_area->surface().char_width();
    workspace.number_char_width = workspace.graph_area->surface().number_char_width();

    workspace.file_list->setFocus(Qt::OtherFocusReason);

    load_settings();

    workspace.folder_mode = 0;
    workspace.correlation_mode = 0;
    workspace.correlation_matrix_flag = 0;
    workspace.series.set_difference_order(0);
    workspace.comparison_flag = 0;
    set_menu_check(cmd_comparison, false);
}

void MainWindow::load_settings()
{
    Settings settings;
    if (!read_settings_file(workspace.settings_path, settings)) {
        settings = Settings{};
        // Only a missing file gets the defaults written; one that exists but cannot be read
        // is left alone, so the user's saved options are not lost to a passing fault.
        if (!file_exists(workspace.settings_path))
            write_default_settings_file(workspace.settings_path);
    }
    workspace.background_colour = settings.background_colour;
    workspace.line_colour = settings.line_colour;
    workspace.text_colour = settings.text_colour;
    SettingsRecord& record = workspace.settings_record;
    set_record_switch(record, SettingsSwitch::rotate_colours, settings.rotate_colours);
    set_record_switch(record, SettingsSwitch::trend, settings.trend);
    set_record_switch(record, SettingsSwitch::intercept, settings.intercept);
    workspace.rotate_colours_flag = settings.rotate_colours ? 1 : 0;
    workspace.trend_flag = settings.trend ? 1 : 0;
    workspace.intercept_flag = settings.intercept ? 1 : 0;
    set_menu_check(cmd_rotate_colours, settings.rotate_colours);
    set_menu_check(cmd_trend, settings.trend);
    set_menu_check(cmd_intercept, settings.intercept);
    workspace.axes_flag = settings.axes ? 1 : 0;
    set_menu_check(cmd_axes, settings.axes);
    workspace.full_precision_flag = settings.full_precision ? 1 : 0;
    set_menu_check(cmd_full_precision, settings.full_precision);
}

QAction* MainWindow::menu_action(int number) const
{
    const auto it = actions_.find(number);
    return it == actions_.end() ? nullptr : it->second;
}

void MainWindow::start_about_timer(int interval_ms)
{
    about_timer_->start(interval_ms);
}

void MainWindow::stop_about_timer()
{
    about_timer_->stop();
}

void MainWindow::about_tick()
{
    about_timer_tick();
    if (workspace.graph_area != nullptr)
        workspace.graph_area->show_image();
}

void MainWindow::client_resized(int width, int height)
{
    if (workspace.graph_area == nullptr)
        return;
    clear_graph_area();
    workspace.graph_area->show_image();
    if (isMinimized() || width <= 125 || height <= 2 * workspace.line_height + 26)
        return;
    const QRect place(114, 26, width - 118, height - 34);
    if (workspace.graph_area->geometry() == place) {
        redraw_graph_area();
        workspace.graph_area->show_image();
    } else {
        workspace.graph_area->setGeometry(place); // its resize draws the view at the new size
    }
    QListWidget* lower =
        workspace.folder_mode == 1 ? workspace.file_list : workspace.selection_list;
    lower->setGeometry(2, 175, 110, lower_list_height(client_height(this)));
}

void MainWindow::changeEvent(QEvent* event)
{
    QMainWindow::changeEvent(event);
    if (event->type() != QEvent::WindowStateChange || workspace.graph_area == nullptr)
        return;
    const auto* change = static_cast<QWindowStateChangeEvent*>(event);
    if (isMinimized()) {
        clear_graph_area();
    } else if (change->oldState() & Qt::WindowMinimized) {
        redraw_graph_area();
    }
    workspace.graph_area->show_image();
}

void MainWindow::dragEnterEvent(QDragEnterEvent* event)
{
    if (!dropped_files(event->mimeData()).empty())
        event->acceptProposedAction();
}

void MainWindow::dropEvent(QDropEvent* event)
{
    std::vector<std::string> files = dropped_files(event->mimeData());
    if (files.empty())
        return;
    event->acceptProposedAction();
    // The about panel would clear the first series' chart when its time is up.
    if (workspace.about_timer != 0) {
        stop_about_timer();
        workspace.about_timer = 0;
    }
    // Opened once the drop is over: the import asks questions, and the drag's source should
    // not wait on them.
    QMetaObject::invokeMethod(
        this, [files = std::move(files)] { open_files(files); }, Qt::QueuedConnection);
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    keep_window_place(this, "main");
    stop_about_timer();
    workspace.series.clear();
    event->accept();
    QCoreApplication::exit(0);
}

std::vector<std::string> dropped_files(const QMimeData* data)
{
    std::vector<std::string> files;
    if (data == nullptr)
        return files;
    for (const QUrl& url : data->urls()) {
        if (!url.isLocalFile())
            continue;
        const std::string path = QFile::encodeName(url.toLocalFile()).toStdString();
        if (ends_with_no_case(path, ".dat") || is_delimited_text_name(path))
            files.push_back(path);
    }
    return files;
}

std::string user_settings_path()
{
    QString folder = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    if (folder.isEmpty())
        folder = QDir::homePath() + QStringLiteral("/.config");
    QDir().mkpath(folder);
    return QFile::encodeName(folder + QStringLiteral("/Quilmor.ini")).toStdString();
}

} // namespace quilmor
