// The series browser on the left of the main window: the folder list, the file list and the
// selection list, the ins and del buttons, and the commands that move between them.
#pragma once

#include <string>
#include <string_view>
#include <vector>

class QListWidget;
class QString;

namespace quilmor {

// Names (bytes) of the sub-folders of the current folder that are not hidden, with ".." where
// there is a parent; and of its regular files whose names end in ".dat" in any letter case,
// hidden files left out. Both sorted without regard to case, as the lists show them.
std::vector<std::string> list_folders();
std::vector<std::string> list_series_files();

// Whether `name` ends with `lower_tail` (lower case), ASCII letters compared without regard to
// case: ".dat" matches "A.DAT", ".png" matches "grafico.PNG".
bool ends_with_no_case(std::string_view name, std::string_view lower_tail);

// The current folder as the process sees it; empty when it cannot be read.
std::string current_folder();

// Height of the list in the lower place for a main window client area of `client_height`.
int lower_list_height(int client_height);

// Gives a list the ways of a list box: a click below its entries keeps the selection, and the
// first Down or Up with no entry selected selects the first one.
void keep_list_box_ways(QListWidget* list);

// The index of a list's selected entry, -1 when none is selected.
int selected_entry(const QListWidget* list);
// The file-system name that entry `index` of a list stands for.
std::string entry_name(const QListWidget* list, int index);
// The file-system name of a list's selected entry; empty when the list is null or none is selected.
std::string selected_entry_name(const QListWidget* list);
// Appends an entry for `name` (bytes) showing `text`.
void append_entry(QListWidget* list, const std::string& name, const QString& text);
// Empties a list; no notification is sent.
void clear_list(QListWidget* list);

// The first entry of the selection list whose text begins with `text`, letters compared without
// regard to case; -1 when there is none.
int find_selection_prefix(const QString& text);

void refresh_file_list();   // refills the file list from the current folder
void refresh_folder_list(); // refills the folder list from the current folder

void switch_to_folder_mode(); // 1001
void switch_to_file_mode();   // 1002
void cycle_list_focus();      // 9, Tab
void press_ins_button();      // 103
void press_del_button();      // 104
void enter_selected_folder(); // 110, double-click
// Makes `name` (bytes, relative to the current folder or absolute) the current folder and rebuilds
// the lists and the path label, as entering a folder of the folder list does; false when the
// folder could not be entered (the lists are rebuilt for the current one all the same).
bool enter_folder(const std::string& name);
void add_selected_file();           // 112, double-click
void remove_selected_series();      // 116, double-click
void delete_selected_series_file(); // 1007

// Adds the series file `name` (bytes, in the current folder) to the selection list as adding it
// from the file list does, unless an entry that begins with its name is there already. Answers
// the row of the entry that holds exactly that name, -1 when none does.
int add_series_to_selection(const std::string& name);
// Selects row `row` of the selection list as a click does, which makes its series current.
void make_selection_current(int row);

} // namespace quilmor
