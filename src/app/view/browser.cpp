// The series browser: listings of the current folder, the two modes, ins and del, entering
// folders, adding and removing series, deleting a series file.
#include "view/browser.h"

#include "dialogs/windows_1252_text.h"
#include "view/command_word.h"
#include "view/repaint.h"
#include "view/status_label.h"
#include "view/window_parts.h"
#include "workspace/workspace.h"

#include <QKeyEvent>
#include <QListWidget>
#include <QMainWindow>
#include <QMouseEvent>
#include <QSignalBlocker>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quilmor {

namespace {

QString display_text(const std::string& name)
{
    return decode_file_name(QByteArrayView(name.data(), static_cast<qsizetype>(name.size())));
}

// The brackets belong to the sort key as well, since list_folders sorts by this text. ']' comes
// after digits and before lower-case letters, so "[a1]" is listed before "[a]", and "[a]" before
// "[ab]".
QString folder_text(const std::string& name)
{
    return u'[' + display_text(name) + u']';
}

// Names of the current folder's entries for which `keep` answers true, sorted as `shown`
// displays them without regard to case (ties by bytes, so the order is always the same).
template <class Keep, class Shown>
std::vector<std::string> list_current_folder(Keep keep, Shown shown)
{
    std::vector<std::string> names;
    DIR* dir = opendir(".");
    // A folder that cannot be opened gives an empty list, just as a folder without matching
    // entries does.
    if (dir == nullptr)
        return names;
    while (const dirent* entry = readdir(dir)) {
        std::string name = entry->d_name;
        struct stat info {};
        // stat follows symbolic links, so a link to a folder counts as a folder. A link that leads
        // nowhere, or an entry removed since readdir, fails here and is left out. The bare name is
        // enough because the folder being read is the current one.
        if (stat(name.c_str(), &info) != 0)
            continue;
        if (keep(name, info))
            names.push_back(std::move(name));
    }
    closedir(dir);
    std::sort(names.begin(), names.end(), [&](const std::string& a, const std::string& b) {
        const int c = shown(a).compare(shown(b), Qt::CaseInsensitive);
        // "A.dat" and "a.dat" compare equal without case; their bytes then put "A.dat" first.
        // Without this second test std::sort could leave such pairs in either order.
        return c != 0 ? c < 0 : a < b;
    });
    return names;
}

void fill_list(QListWidget* list, const std::vector<std::string>& names, bool folders)
{
    // The blocker silences the list's own signals, so refilling is not taken for a change of
    // selection by the user. The model inside the list is another object and still tells the view
    // what to repaint.
    const QSignalBlocker blocker(list);
    list->clear();
    for (const std::string& name : names)
        append_entry(list, name, folders ? folder_text(name) : display_text(name));
}

void focus(QListWidget* list)
{
    if (list != nullptr)
        list->setFocus(Qt::OtherFocusReason);
}

// Without a main window the height is 0, for which lower_list_height answers its fixed 115.
int main_client_height()
{
    return workspace.main_window != nullptr ? client_height(workspace.main_window) : 0;
}

// The lower place holds the file list in folder mode and the selection list in file mode.
void place_lower(QListWidget* list)
{
    list->setGeometry(2, 175, 110, lower_list_height(main_client_height()));
}

// The upper place ends at 26 + 115 = 141, above the lower one, which starts at 175.
void place_upper(QListWidget* list)
{
    list->setGeometry(2, 26, 110, 115);
}

// Reads folder_mode, so a mode switch must set that field before calling this.
void set_browser_checks()
{
    set_menu_check(cmd_folders, workspace.folder_mode == 1);
    set_menu_check(cmd_files, workspace.folder_mode == 0);
}

void remove_entry(QListWidget* list, int index)
{
    const QSignalBlocker blocker(list);
    // takeItem hands the item over to the caller, who must delete it. For a row that does not
    // exist it answers null, and deleting null does nothing.
    delete list->takeItem(index);
    // When the current row goes, the view may make a neighbour current and select it. Both are
    // undone here, so a second del finds nothing selected instead of removing the next series.
    list->setCurrentItem(nullptr);
    list->clearSelection();
}

void blank_series_label()
{
    if (workspace.series_label != nullptr)
        workspace.series_label->blank();
}

// What a list box does that a list view does not: a click on the blank part of the list below
// its entries only gives it the focus, keeping its selection; with no entry selected, the
// first Down or Up selects the first entry (a list view would move past the entry that is
// current without being selected).
class ListBoxKeeping final : public QObject {
  public:
    // The list is the filter's parent, so the filter is destroyed with it and needs no other
    // owner.
    explicit ListBoxKeeping(QListWidget* list)
        : QObject(list), list_(list), viewport_(list->viewport())
    {
    }

  protected:
    // Events still come while the list is being destroyed, when it is no longer a list: only
    // the pointers are compared before the event is known to be a press.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        const QEvent::Type type = event->type();
        if (watched == viewport_ &&
            (type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick)) {
            const auto* mouse = static_cast<QMouseEvent*>(event);
            // Mouse events arrive at the viewport, and their position is in its coordinates, which
            // are those itemAt expects.
            if (list_->itemAt(mouse->position().toPoint()) == nullptr) {
                list_->setFocus(Qt::MouseFocusReason);
                // Answering true stops the event here; passed on, the press would make the view
                // drop its selection.
                return true;
            }
        }
        // Key presses go to the list itself and not to its viewport, hence the different object
        // compared here.
        if (watched == list_ && type == QEvent::KeyPress) {
            const auto* key = static_cast<QKeyEvent*>(event);
            if ((key->key() == Qt::Key_Down || key->key() == Qt::Key_Up) &&
                key->modifiers() == Qt::NoModifier && list_->count() > 0 &&
                selected_entry(list_) < 0) {
                list_->setCurrentRow(0, QItemSelectionModel::ClearAndSelect);
                return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }

  private:
    QListWidget* list_;
    QObject* viewport_;
};

} // namespace

std::vector<std::string> list_folders()
{
    // An unreadable current folder gives an empty string, which differs from "/", so ".." is still
    // offered as a way out.
    const bool has_parent = current_folder() != "/";
    return list_current_folder(
        [has_parent](const std::string& name, const struct stat& info) {
            if (!S_ISDIR(info.st_mode) || name == ".")
                return false;
            // This test must come before the one for hidden names, because ".." starts with a dot
            // itself.
            if (name == "..")
                return has_parent;
            return name[0] != '.';
        },
        folder_text);
}

std::vector<std::string> list_series_files()
{
    return list_current_folder(
        [](const std::string& name, const struct stat& info) {
            return S_ISREG(info.st_mode) && name[0] != '.' && ends_with_no_case(name, ".dat");
        },
        display_text);
}

bool ends_with_no_case(std::string_view name, std::string_view lower_tail)
{
    if (name.size() < lower_tail.size())
        return false;
    // Keeps just the tail: "A.DAT" has 5 bytes and ".dat" 4, so one byte is dropped and ".DAT" is
    // compared. An empty tail matches every name.
    name.remove_prefix(name.size() - lower_tail.size());
    for (std::size_t i = 0; i < lower_tail.size(); ++i) {
        const char c = name[i];
        // Lowers A to Z by arithmetic, so the locale plays no part and bytes of other letters must
        // match exactly. The tail is not lowered: a capital letter in it would match nothing.
        const char lower = (c >= 'A' && c <= 'Z') ? static_cast<char>(c + ('a' - 'A')) : c;
        if (lower != lower_tail[i])
            return false;
    }
    return true;
}

std::string current_folder()
{
    std::string path(PATH_MAX, '\0');
    // getcwd reports a buffer that is too short with ERANGE; the buffer is then doubled and the
    // call repeated. Another error ends the search with an empty answer.
    while (getcwd(path.data(), path.size()) == nullptr) {
        if (errno != ERANGE)
            return {};
        path.resize(path.size() * 2);
    }
    // Cuts the string at the terminating zero. With the padding left in, the comparison with "/"
    // in list_folders would fail at the root.
    path.resize(std::char_traits<char>::length(path.c_str()));
    return path;
}

int lower_list_height(int client_height)
{
    // A client area 500 high gives 319: the list runs from 175 to 494 and leaves 6 pixels below
    // it. Up to 182 the height is a fixed 115, so it cannot become zero or negative.
    return client_height <= 182 ? 115 : client_height - 181;
}

// The filter sits on both objects because keys reach the list and clicks its viewport. Call it
// once per list: another call would add a second filter.
void keep_list_box_ways(QListWidget* list)
{
    auto* keeping = new ListBoxKeeping(list);
    list->installEventFilter(keeping);
    list->viewport()->installEventFilter(keeping);
}

int selected_entry(const QListWidget* list)
{
    if (list == nullptr)
        return -1;
    // The lists hold one selected entry at most.
    const QList<QListWidgetItem*> items = list->selectedItems();
    return items.isEmpty() ? -1 : list->row(items.first());
}

std::string entry_name(const QListWidget* list, int index)
{
    // A row outside the list yields a null item and so an empty name. The list itself must not be
    // null here, unlike in selected_entry.
    const QListWidgetItem* item = list->item(index);
    return item != nullptr ? item->data(Qt::UserRole).toByteArray().toStdString() : std::string();
}

std::string selected_entry_name(const QListWidget* list)
{
    const int selected = list != nullptr ? selected_entry(list) : -1;
    return selected >= 0 ? entry_name(list, selected) : std::string();
}

void append_entry(QListWidget* list, const std::string& name, const QString& text)
{
    auto* item = new QListWidgetItem(text);
    // Stores a copy of the raw bytes beside the text. chdir and unlink later use these bytes, so
    // the decoding done for display cannot change which file is meant.
    item->setData(Qt::UserRole, QByteArray(name.data(), static_cast<qsizetype>(name.size())));
    const QSignalBlocker blocker(list);
    // From here on the list owns the item.
    list->addItem(item);
}

void clear_list(QListWidget* list)
{
    const QSignalBlocker blocker(list);
    list->clear();
}

int find_selection_prefix(const QString& text)
{
    const QListWidget* list = workspace.selection_list;
    // A longer entry counts as well: "a.dat" finds "A.DAT.dat". An empty text finds the first
    // entry, if there is one.
    for (int i = 0; i < list->count(); ++i)
        if (list->item(i)->text().startsWith(text, Qt::CaseInsensitive))
            return i;
    return -1;
}

void refresh_file_list()
{
    if (workspace.file_list != nullptr)
        fill_list(workspace.file_list, list_series_files(), false);
}

void refresh_folder_list()
{
    if (workspace.folder_list != nullptr)
        fill_list(workspace.folder_list, list_folders(), true);
}

void switch_to_folder_mode()
{
    clear_graph_area();
    // The entries hold names relative to the current folder, and folder mode exists to change that
    // folder, so the selection is emptied first.
    clear_list(workspace.selection_list);
    workspace.view_mode = ViewMode::none;
    workspace.selection_list->hide();
    workspace.selection_list->setEnabled(false);
    // The list is enabled and shown before focus() is called below, since a disabled widget does
    // not take the focus.
    workspace.folder_list->setEnabled(true);
    workspace.folder_list->show();
    place_lower(workspace.file_list);
    focus(workspace.folder_list);
    workspace.folder_mode = 1;
    set_browser_checks();
}

void switch_to_file_mode()
{
    workspace.folder_list->hide();
    workspace.folder_list->setEnabled(false);
    // The selection list takes over the lower place, from which the next line moves the file list
    // back up.
    place_lower(workspace.selection_list);
    place_upper(workspace.file_list);
    workspace.selection_list->setEnabled(true);
    workspace.selection_list->show();
    clear_list(workspace.selection_list);
    clear_graph_area();
    focus(workspace.file_list);
    workspace.folder_mode = 0;
    set_browser_checks();
}

void cycle_list_focus()
{
    // With the focus anywhere but on the file list, the file list gets it; from there it goes to
    // the other list of the current mode.
    if (workspace.file_list->hasFocus())
        focus(workspace.folder_mode == 1 ? workspace.folder_list : workspace.selection_list);
    else
        focus(workspace.file_list);
}

// Queues the command of a double-click on the list, so button and mouse share one path: entering
// the folder in folder mode, adding the file in file mode.
void press_ins_button()
{
    if (workspace.folder_mode == 1)
        queue_command(make_command_word(cmd_folder_list, code_double_click), workspace.folder_list);
    else
        queue_command(make_command_word(cmd_file_list, code_double_click), workspace.file_list);
}

void press_del_button()
{
    // In folder mode there is no selection to take from, and the button stands for the menu
    // command that returns to file mode.
    if (workspace.folder_mode == 1)
        queue_command(make_command_word(cmd_files, code_menu));
    else
        queue_command(make_command_word(cmd_selection_list, code_double_click),
                      workspace.selection_list);
}

void enter_selected_folder()
{
    const int index = selected_entry(workspace.folder_list);
    if (index < 0)
        return;
    // The list keeps each folder's own name beside the bracketed text it shows, so a name that
    // itself holds brackets is entered as it is.
    enter_folder(entry_name(workspace.folder_list, index));
}

bool enter_folder(const std::string& name)
{
    workspace.name_buffer = name;
    // A folder that cannot be entered leaves the current one, for which the lists are rebuilt.
    const bool entered = chdir(name.c_str()) == 0;
    refresh_file_list();
    const std::string folder = current_folder();
    // When the folder's path cannot be read, the last known one stays in place and is shown again.
    if (!folder.empty())
        workspace.current_directory = folder;
    workspace.path_label->blank();
    workspace.path_label->show_text(workspace.current_directory);
    refresh_folder_list();
    focus(workspace.folder_list);
    return entered;
}

void add_selected_file()
{
    const int index = selected_entry(workspace.file_list);
    if (index < 0)
        return;
    workspace.name_buffer = entry_name(workspace.file_list, index);
    const QString text = workspace.file_list->item(index)->text();
    if (find_selection_prefix(text) >= 0)
        return;
    append_entry(workspace.selection_list, workspace.name_buffer, text);
    focus(workspace.file_list);
}

int add_series_to_selection(const std::string& name)
{
    QListWidget* list = workspace.selection_list;
    // The test by beginning can refuse a name that is not in the list itself: with "a.dat.dat"
    // there, "a.dat" is not added, and the search below by exact bytes then answers -1.
    if (find_selection_prefix(display_text(name)) < 0)
        append_entry(list, name, display_text(name));
    for (int i = 0; i < list->count(); ++i)
        if (entry_name(list, i) == name)
            return i;
    return -1;
}

void make_selection_current(int row)
{
    QListWidget* list = workspace.selection_list;
    if (row < 0 || row >= list->count())
        return;
    {
        // The list's own notification is held back and the command sent once by hand. The series
        // is thus made current even when the row was selected already, in which case the list
        // would report no change.
        const QSignalBlocker quiet(list);
        list->setCurrentRow(row);
    }
    send_command(make_command_word(cmd_selection_list, code_selection_change), list);
}

void remove_selected_series()
{
    // These two are reset even when no entry is selected and nothing is removed.
    workspace.cursor_index = 0;
    workspace.name_buffer.clear();
    const int index = selected_entry(workspace.selection_list);
    if (index < 0) {
        focus(workspace.file_list);
        return;
    }
    blank_series_label();
    workspace.series.clear();
    remove_entry(workspace.selection_list, index);
    focus(workspace.selection_list);
    // With the last series gone, the focus moves on to the file list, where the next one can be
    // added.
    if (workspace.selection_list->count() == 0)
        focus(workspace.file_list);
}

void delete_selected_series_file()
{
    if (workspace.folder_mode == 1)
        return;
    const int index = selected_entry(workspace.selection_list);
    if (index < 0)
        return;
    // The name is copied before the entry that holds it is removed; unlink takes it relative to
    // the current folder.
    workspace.name_buffer = entry_name(workspace.selection_list, index);
    // A file that cannot be deleted stays on the disk; its entry goes all the same.
    [[maybe_unused]] const int deleted = unlink(workspace.name_buffer.c_str());
    workspace.series.clear();
    workspace.name_buffer.clear();
    blank_series_label();
    remove_entry(workspace.selection_list, index);
    // Reads the folder again: a deleted file leaves the file list, while one that could not be
    // deleted is still shown there.
    refresh_file_list();
}

} // namespace quilmor
