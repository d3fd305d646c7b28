// Openers of the text window; they hand it the file name and the kind of text through the
// Workspace, as every modal question of the program does.
#include "commands/text_window_commands.h"

#include "dialogs/user_dialogs.h"
#include "workspace/workspace.h"

#include <QMainWindow>

namespace quilmor {

namespace {

void show_report(const char* file_name)
{
    workspace.series_text_flag = 0;
    open_text_window(nullptr, file_name);
    workspace.prompt_value.clear();
}

} // namespace

void open_text_window(QWidget* owner)
{
    const std::string file_name = workspace.prompt_value;
    open_text_window(owner, file_name);
}

void open_text_window(QWidget* owner, const std::string& file_name)
{
    workspace.prompt_value = file_name.substr(0, prompt_value_limit);
    workspace.accelerator_bypass = 1;
    user_dialogs().show_text_window(owner ? owner : workspace.main_window, file_name,
                                    workspace.series_text_flag == 1);
    workspace.accelerator_bypass = 0;
}

void edit_series_file(const std::string& entry_name)
{
    workspace.name_buffer = entry_name.substr(0, name_buffer_limit);
    workspace.series_text_flag = 1;
    open_text_window(nullptr, entry_name);
}

void show_regression_report()
{
    show_report("Quilmor.txt");
}

void show_fdh_report()
{
    show_report("QLFDHMSR.txt");
}

} // namespace quilmor
