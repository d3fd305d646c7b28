// The command word that every menu item, key and control sends: the command number with its
// notification code, the numbers the program's own code names, and how a control below the
// command layer hands its word to the dispatch above it.
#pragma once

#include <cstdint>

class QObject;

namespace quilmor {

// A command word: the command number in the low 16 bits, the notification code in the high 16.
using CommandWord = std::uint32_t;

// Notification codes: menu items send 0, accelerator keys 1; lists send 1 when their selection
// changed and 2 on a double-click; the graph area sends 1 on a double-click; buttons send 0.
inline constexpr int code_menu = 0;
inline constexpr int code_key = 1;
inline constexpr int code_selection_change = 1;
inline constexpr int code_double_click = 2;
inline constexpr int code_graph_double_click = 1;
inline constexpr int code_clicked = 0;

constexpr CommandWord make_command_word(int number, int code)
{
    return (static_cast<CommandWord>(number) & 0xFFFFu) | (static_cast<CommandWord>(code) & 0xFFFFu)
                                                              << 16;
}
constexpr int command_number(CommandWord word)
{
    return static_cast<int>(word & 0xFFFFu);
}
constexpr int notification_code(CommandWord word)
{
    return static_cast<int>(word >> 16);
}

// Command numbers that the program's own code names.
enum CommandNumber : int {
    cmd_tab = 9,
    cmd_insert_key = 45,
    cmd_delete_key = 46,
    cmd_ins_button = 103,
    cmd_del_button = 104,
    cmd_path_label = 105,
    cmd_series_label = 107,
    cmd_folder_list = 110,
    cmd_file_list = 112,
    cmd_selection_list = 116,
    cmd_graph_area = 118,
    cmd_folders = 1001,
    cmd_files = 1002,
    cmd_select = 1003,
    cmd_deselect = 1004,
    cmd_save_series = 1005,
    cmd_save_waves = 1006,
    cmd_delete_series = 1007,
    cmd_save_chart = 1008,
    cmd_import = 1009,
    cmd_copy_chart = 1014,
    cmd_histogram = 1010,
    cmd_regression = 1011,
    cmd_autocorrelation = 1012,
    cmd_spectrum = 1013,
    cmd_natural_numbers = 1020,
    cmd_random = 1021,
    cmd_reciprocal = 1022,
    cmd_exponential = 1023,
    cmd_logarithm = 1024,
    cmd_cosine = 1025,
    cmd_sine = 1026,
    cmd_arc_tangent = 1027,
    cmd_first_differences = 1028,
    cmd_add_constant = 1051,
    cmd_multiply_constant = 1052,
    cmd_subtract_constant = 1053,
    cmd_divide_constant = 1054,
    cmd_power_constant = 1055,
    cmd_add_series = 1056,
    cmd_multiply_series = 1057,
    cmd_subtract_series = 1058,
    cmd_divide_series = 1059,
    cmd_append_series = 1060,
    cmd_statistics_listing = 2000,
    cmd_line_colour_first = 2001,
    cmd_line_colour_last = 2009,
    cmd_background_colour_first = 2021,
    cmd_background_colour_last = 2029,
    cmd_text_colour_first = 2031,
    cmd_text_colour_last = 2039,
    cmd_rotate_colours = 2999,
    cmd_save_options = 3000,
    cmd_trend = 3001,
    cmd_intercept = 3002,
    cmd_grid = 3003,
    cmd_axes = 3004,
    cmd_full_precision = 3005,
    cmd_fdh = 3777,
    cmd_fdh_report = 3778,
    cmd_sort = 4501,
    cmd_cumulate = 4777,
    cmd_exit = 5000,
    cmd_radial_period = 6659,
    cmd_radial_chart = 6660,
    cmd_cross_correlation = 6662,
    cmd_correlation = 6663,
    cmd_correlogram = 6664,
    cmd_xy_chart = 6665,
    cmd_about = 6666,
    cmd_clear_graph = 6667,
    cmd_regression_report = 6668,
    cmd_edit_series = 6669,
    cmd_save_autocorrelation = 6777,
    cmd_save_spectrum = 6888,
    cmd_cursor_right = 7675,
    cmd_cursor_left = 7676,
    cmd_move_cursor = 7678,
    cmd_comparison = 7777,
    cmd_next_text_colour = 7876,
    cmd_moving_average = 8020,
    cmd_hp_trend = 8021,
    cmd_hp_cycle = 8022,
    cmd_decomposition = 8023,
};

// The dispatch's two entries, which the main window installs when it is built: `run` acts on a
// word at once, `queue` after the current command has returned. A control sends its word
// through them, as if it came from `source`; nothing is sent before they are installed.
struct CommandSender {
    void (*run)(CommandWord word, QObject* source) = nullptr;
    void (*queue)(CommandWord word, QObject* source) = nullptr;
};

void install_command_sender(CommandSender sender);

void send_command(CommandWord word, QObject* source = nullptr);
void queue_command(CommandWord word, QObject* source = nullptr);

} // namespace quilmor
