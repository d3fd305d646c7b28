// The dispatch of command words to their operations, the guards that silence a command, and
// the queue of posted commands.
#include "commands/command_dispatch.h"

#include "commands/listing_commands.h"
#include "commands/spectrum_commands.h"
#include "commands/chart_commands.h"
#include "commands/chart_export.h"
#include "commands/cursor_commands.h"
#include "window/about_panel.h"
#include "window/browser.h"
#include "window/load_series.h"
#include "window/messages.h"
#include "commands/options_commands.h"
#include "window/repaint.h"
#include "window/workspace.h"
#include "commands/save_commands.h"
#include "commands/text_window_commands.h"
#include "commands/regression_commands.h"
#include "commands/transform_commands.h"

#include <QListWidget>
#include <QMainWindow>
#include <QPointer>
#include <QPushButton>

#include <cstdint>
#include <new>
#include <stdexcept>

namespace quilmor {

namespace {

std::function<void(CommandWord)>& command_observer()
{
    static std::function<void(CommandWord)> observer;
    return observer;
}

// What a command needs before it may act; a command that lacks any of it does nothing.
enum Need : std::uint16_t {
    needs_series = 1 << 0,             // series count > 0
    needs_two_values = 1 << 1,         // series count >= 2
    needs_three_values = 1 << 2,       // series count >= 3
    needs_view = 1 << 3,               // view mode != 0
    needs_line_view = 1 << 4,          // view mode = 1
    needs_file_mode = 1 << 5,          // not in folder mode
    needs_selected = 1 << 6,           // a selected entry in the selection list
    needs_selected_not_first = 1 << 7, // ... and it is not the first entry
    needs_double_click = 1 << 8,       // the list's double-click code, 2
    needs_graph_click = 1 << 9,        // the graph area's double-click code, 1
};

struct Guard {
    int number;
    std::uint16_t needs;
};

constexpr std::uint16_t save_needs = needs_series | needs_view | needs_file_mode;
constexpr std::uint16_t cursor_needs = needs_series | needs_line_view;

// Command 116 is left out: both of its codes run their own steps (they reset the cursor index
// before any test).
constexpr Guard guards[] = {
    {1005, save_needs},
    {1006, save_needs},
    {6777, save_needs},
    {6888, save_needs},
    {1010, needs_series},
    {1021, needs_series},
    {1022, needs_series},
    {1023, needs_series},
    {1024, needs_series},
    {1025, needs_series},
    {1026, needs_series},
    {1027, needs_series},
    {1051, needs_series},
    {1052, needs_series},
    {1053, needs_series},
    {1054, needs_series},
    {1055, needs_series},
    {6660, needs_series},
    {7675, cursor_needs},
    {7676, cursor_needs},
    {7678, cursor_needs},
    {1012, needs_two_values},
    {1013, needs_two_values},
    {4501, needs_two_values},
    {4777, needs_two_values},
    {1028, needs_three_values},
    {1007, needs_file_mode | needs_selected},
    {1011, needs_file_mode | needs_selected},
    {3777, needs_file_mode | needs_selected},
    {6669, needs_selected},
    {1056, needs_selected | needs_selected_not_first},
    {1057, needs_selected | needs_selected_not_first},
    {1058, needs_selected | needs_selected_not_first},
    {1059, needs_selected | needs_selected_not_first},
    {1060, needs_selected | needs_selected_not_first},
    {110, needs_double_click},
    {112, needs_double_click},
    {118, needs_graph_click},
};

std::uint16_t needs_of(int number)
{
    for (const Guard& guard : guards)
        if (guard.number == number)
            return guard.needs;
    return 0;
}

void run_command(int number, int code)
{
    switch (number) {
    case cmd_folders:
        switch_to_folder_mode();
        break;
    case cmd_files:
        switch_to_file_mode();
        break;
    case cmd_select:
    case cmd_insert_key:
        post_command(make_command_word(cmd_ins_button, code_clicked), workspace.ins_button);
        break;
    case cmd_deselect:
    case cmd_delete_key:
        post_command(make_command_word(cmd_del_button, code_clicked), workspace.del_button);
        break;
    case cmd_tab:
        cycle_list_focus();
        break;
    case cmd_ins_button:
        press_ins_button();
        break;
    case cmd_del_button:
        press_del_button();
        break;
    case cmd_folder_list:
        enter_selected_folder();
        break;
    case cmd_file_list:
        add_selected_file();
        break;
    case cmd_selection_list:
        if (code == code_selection_change)
            load_current_series();
        else if (code == code_double_click)
            remove_selected_series();
        break;
    case cmd_graph_area:
        graph_area_double_click();
        break;
    case cmd_delete_series:
        delete_selected_series_file();
        break;
    case cmd_clear_graph:
        clear_graph_command();
        break;
    case cmd_natural_numbers:
    case cmd_random:
    case cmd_reciprocal:
    case cmd_exponential:
    case cmd_logarithm:
    case cmd_cosine:
    case cmd_sine:
    case cmd_arc_tangent:
    case cmd_add_constant:
    case cmd_multiply_constant:
    case cmd_subtract_constant:
    case cmd_divide_constant:
    case cmd_power_constant:
    case cmd_sort:
    case cmd_add_series:
    case cmd_multiply_series:
    case cmd_subtract_series:
    case cmd_divide_series:
    case cmd_append_series:
    case cmd_first_differences:
    case cmd_cumulate:
        run_transformation(number);
        break;
    case cmd_save_series:
    case cmd_save_autocorrelation:
    case cmd_save_spectrum:
        save_series_command(number);
        break;
    case cmd_save_waves:
        save_waves_command();
        break;
    case cmd_save_chart:
        save_chart_command();
        break;
    case cmd_statistics_listing:
        statistics_listing_command();
        break;
    case 2001:
    case 2002:
    case 2003:
    case 2004:
    case 2005:
    case 2006:
    case 2007:
    case 2008:
    case 2009:
    case 2021:
    case 2022:
    case 2023:
    case 2024:
    case 2025:
    case 2026:
    case 2027:
    case 2028:
    case 2029:
    case 2031:
    case 2032:
    case 2033:
    case 2034:
    case 2035:
    case 2036:
    case 2037:
    case 2038:
    case 2039:
        colour_command(number);
        break;
    case cmd_next_text_colour:
        next_text_colour_command();
        break;
    case cmd_rotate_colours:
    case cmd_trend:
    case cmd_intercept:
    case cmd_grid:
    case cmd_comparison:
        toggle_switch_command(number);
        break;
    case cmd_radial_period:
        radial_period_command();
        break;
    case cmd_save_options:
        save_settings();
        break;
    case cmd_correlation:
        workspace.correlation_matrix_flag = 1;
        post_command(make_command_word(cmd_regression, code_menu));
        break;
    case cmd_regression:
        run_regression();
        break;
    case cmd_fdh:
        run_fdh_analysis();
        break;
    case cmd_autocorrelation:
        show_autocorrelation_chart();
        break;
    case cmd_spectrum:
        show_spectrum_chart();
        break;
    case cmd_histogram:
        show_histogram();
        break;
    case cmd_xy_chart:
        show_xy_chart();
        break;
    case cmd_correlogram:
        show_correlogram();
        break;
    case cmd_cross_correlation:
        show_cross_correlation();
        break;
    case cmd_radial_chart:
        show_radial_chart();
        break;
    case cmd_cursor_right:
        step_cursor_command(1);
        break;
    case cmd_cursor_left:
        step_cursor_command(-1);
        break;
    case cmd_move_cursor:
        move_cursor_command();
        break;
    case cmd_edit_series:
        edit_series_file(
            entry_name(workspace.selection_list, selected_entry(workspace.selection_list)));
        refresh_file_list();
        break;
    case cmd_regression_report:
        show_regression_report();
        break;
    case cmd_fdh_report:
        show_fdh_report();
        break;
    case cmd_about:
        show_about_panel();
        break;
    case cmd_exit:
        if (workspace.main_window != nullptr)
            workspace.main_window->close();
        break;
    default:
        // The commands of the analyses, transformations and options come with their own
        // operations; until then their menu items do nothing.
        break;
    }
}

} // namespace

bool command_guard_passes(CommandWord word)
{
    const int number = command_number(word);
    const int code = notification_code(word);
    const std::uint16_t needs = needs_of(number);
    const int n = workspace.series_count;
    const int selected = selected_entry(workspace.selection_list);
    if ((needs & needs_series) && n <= 0)
        return false;
    if ((needs & needs_two_values) && n < 2)
        return false;
    if ((needs & needs_three_values) && n < 3)
        return false;
    if ((needs & needs_view) && workspace.view_mode == ViewMode::None)
        return false;
    if ((needs & needs_line_view) && workspace.view_mode != ViewMode::LineChart)
        return false;
    if ((needs & needs_file_mode) && workspace.folder_mode == 1)
        return false;
    if ((needs & needs_selected) && selected < 0)
        return false;
    if ((needs & needs_selected_not_first) && selected == 0)
        return false;
    if ((needs & needs_double_click) && code != code_double_click)
        return false;
    if ((needs & needs_graph_click) && code != code_graph_double_click)
        return false;
    return true;
}

void handle_command(CommandWord word, [[maybe_unused]] QObject* source)
{
    if (workspace.main_window == nullptr)
        return;
    if (command_observer())
        command_observer()(word);
    const int number = command_number(word);
    if (find_command(number) == nullptr)
        return;
    if (!command_guard_passes(word)) {
        // The correlation-matrix flag lasts for one run of the regression, even a silent one.
        if (number == cmd_regression)
            workspace.correlation_matrix_flag = 0;
        return;
    }
    // Every command gets what it needs before it changes the Workspace or a file, so memory that
    // runs short leaves both as they were; the command ends with the program's message for it.
    // A length beyond what a container may hold is a size taken from the input: the same case.
    try {
        run_command(number, notification_code(word));
    } catch (const std::bad_alloc&) {
        show_out_of_memory_message();
    } catch (const std::length_error&) {
        show_out_of_memory_message();
    }
}

void post_command(CommandWord word, QObject* source)
{
    if (workspace.main_window == nullptr)
        return;
    QPointer<QObject> from(source);
    QMetaObject::invokeMethod(
        workspace.main_window, [word, from] { handle_command(word, from.data()); },
        Qt::QueuedConnection);
}

void set_command_observer(std::function<void(CommandWord)> observer)
{
    command_observer() = std::move(observer);
}

} // namespace quilmor
