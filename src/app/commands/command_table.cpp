// The command table: one row per command number with everything about it, and the menu bar's
// layout. Menus, accelerators, guards and dispatch all read these rows.
#include "commands/command_table.h"

#include "commands/chart_commands.h"
#include "commands/chart_export.h"
#include "commands/command_dispatch.h"
#include "commands/cursor_commands.h"
#include "commands/decomposition_commands.h"
#include "commands/import_commands.h"
#include "commands/listing_commands.h"
#include "commands/model_commands.h"
#include "commands/options_commands.h"
#include "commands/overlay_commands.h"
#include "commands/regression_commands.h"
#include "commands/save_commands.h"
#include "commands/smoothed_spectrum_commands.h"
#include "commands/spectrum_commands.h"
#include "commands/text_window_commands.h"
#include "commands/transform_commands.h"
#include "commands/unit_root_commands.h"
#include "view/about_panel.h"
#include "view/browser.h"
#include "view/load_series.h"
#include "view/repaint.h"
#include "workspace/workspace.h"

#include <QMainWindow>
#include <QPushButton>

#include <algorithm>
#include <string>
#include <type_traits>
#include <vector>

namespace quilmor {

namespace {

// Handlers made from operations: run<f, a...> calls f(a...), numbered<f, a...> calls
// f(number of the row, a...). Both answer what f answers, false when f answers nothing.
template <auto Operation, auto... Arguments> bool run(const CommandCall&)
{
    // Decided at compile time, so only the branch that fits the operation is instantiated;
    // returning the result of a void call as bool would not compile. The false given for a void
    // operation makes handle_command skip refresh_series_views, even in a row marked `refresh`.
    if constexpr (std::is_void_v<decltype(Operation(Arguments...))>) {
        Operation(Arguments...);
        return false;
    } else {
        // The answer is converted to bool. In a row marked `refresh`, true means that the common
        // refresh has to follow.
        return Operation(Arguments...);
    }
}

// The number comes from the call, so one operation can serve many rows: the 27 colour rows all
// hold numbered<colour_command>, and this number is all that tells them apart.
template <auto Operation, auto... Arguments> bool numbered(const CommandCall& call)
{
    // decltype does not evaluate the call it looks at, so the operation runs once, in the branch
    // that is taken.
    if constexpr (std::is_void_v<decltype(Operation(call.number, Arguments...))>) {
        Operation(call.number, Arguments...);
        return false;
    } else {
        return Operation(call.number, Arguments...);
    }
}

// "&Seleziona" and Ins, "&Deseleziona" and Delete: the click of their button, queued.
void post_ins_button()
{
    // Queued, not called: the button's command starts after the present one has returned, and goes
    // through handle_command by itself, with its own guards and its own catch for memory that runs
    // short.
    post_command(make_command_word(cmd_ins_button, code_clicked), workspace.ins_button);
}

// The menu item 1004 and the Del key of row 46 both end here. Neither removes anything itself;
// that is left to the command posted, so menu, key and button share one path.
void post_del_button()
{
    // post_command keeps the button in a QPointer, so a button destroyed before the event runs
    // arrives as null and not as a dangling pointer.
    post_command(make_command_word(cmd_del_button, code_clicked), workspace.del_button);
}

// The selection list: a new selection loads the series, a double-click takes the entry out.
bool selection_list_notified(const CommandCall& call)
{
    // Row 116 sets no guard bits, so every notification of the list reaches this test, and a code
    // other than these two does nothing.
    if (call.code == code_selection_change)
        load_current_series();
    else if (call.code == code_double_click)
        remove_selected_series();
    // Row 116 is marked `keep`, so no common refresh would follow even if this were true.
    return false;
}

// Counts on the guard of row 6669: needs_selected lets the command through only when
// selected_entry is 0 or more. A call from anywhere else has to make that test first, as the entry
// number is passed on here without one.
void edit_selected_series()
{
    edit_series_file(
        entry_name(workspace.selection_list, selected_entry(workspace.selection_list)));
    // Done after every normal return of edit_series_file, whatever came of the edit, as no answer
    // of it is looked at.
    refresh_file_list();
}

// "Correla&zione" is the regression with the correlation matrix: the flag, then 1011 queued.
void correlation_command()
{
    // Set before the post, so the flag is in place when the queued regression starts. If the guard
    // of 1011 fails by then (folder mode, or no selected entry), forget_correlation_matrix takes
    // it back.
    workspace.correlation_matrix_flag = 1;
    // Posting the command, where run_regression could be called directly, puts the guards of row
    // 1011 to work; the row of this command, 6663, has needs_nothing and would let it through in
    // folder mode.
    post_command(make_command_word(cmd_regression, code_menu));
}

// The correlation-matrix flag lasts for one run of the regression, even a silent one.
void forget_correlation_matrix()
{
    // Runs as the `silenced` handler of row 1011, which handle_command calls in place of the
    // handler when the guard fails. Without it the 1 set by "Correla&zione" would outlive the
    // silent run, and the next plain "&Regressione" would start with it.
    workspace.correlation_matrix_flag = 0;
}

// close() sends the window a close event, which the window may refuse, so the program has not
// necessarily ended when this returns.
void close_main_window()
{
    if (workspace.main_window != nullptr)
        workspace.main_window->close();
}

// The names the rows use.
using enum ConstantOperator;
using enum ElementFunction;
using enum OptionSwitch;
using enum SavedArray;
using enum SeriesOperation;

// A null pointer and not an empty string: rows_are_sound, table() and command_reference test for
// null, so an empty label would count as a label and an empty key would become an accelerator.
constexpr const char* none = nullptr;
constexpr bool check = true;   // the menu item carries a check mark
constexpr bool plain = false;  // it does not
// The mark alone does not refresh: refresh_series_views runs when the row has it and the handler
// also answered true, so a transformation that answers false leaves the views alone.
constexpr bool refresh = true; // a handler that changed the series ends in the common refresh
constexpr bool keep = false;   // the handler does all there is to do

// Bits are joined with "or", yet command_guard_passes wants the condition of each set bit to hold:
// the series has a value, the view mode is not none, and the browser is not in folder mode.
constexpr std::uint16_t save_needs = needs_series | needs_view | needs_file_mode;
// Shared by the menu item 7678 and the arrow keys 7675 and 7676, which therefore stay silent on
// any view but the line chart and when the series is empty.
constexpr std::uint16_t cursor_needs = needs_series | needs_line_view;
// Both bits are necessary. needs_selected_not_first turns down entry 0 only, so a missing
// selection, which is negative, would pass it; needs_selected turns down the negative number but
// takes entry 0. Together they leave entries 1 and up.
constexpr std::uint16_t pair_needs = needs_selected | needs_selected_not_first;
// For the commands that start from the selected entry's file. The folder mode is tested as well as
// the selection, so a selected entry is not enough while folders are browsed.
constexpr std::uint16_t file_selected = needs_file_mode | needs_selected;

// One row per command. To add a command, add its row here (a menu item also goes into menu_bar
// below); its menu text, key, guards and dispatch all follow from the row, and so do its lines in
// --help and the manual page's table of commands. A row with no menu item ends with what it is
// and does, after the handler for a failed guard (nullptr: none). Command 116 has no
// guards: both of its codes run their own steps (they reset the cursor index before any test).
// clang-format off
constexpr Command rows[] = {
    // no. label                         key       hint       mark   guards              after    handler
    {1001, "&Cartelle",                  none,     none,      check, needs_nothing,      keep,    run<switch_to_folder_mode>},
    {1002, "&File",                      none,     none,      check, needs_nothing,      keep,    run<switch_to_file_mode>},
    {1003, "&Seleziona",                 none,     "Ins",     plain, needs_nothing,      keep,    run<post_ins_button>},
    {1004, "&Deseleziona",               none,     "Canc",    plain, needs_nothing,      keep,    run<post_del_button>},
    {1009, "&Importa...",                none,     none,      plain, needs_nothing,      keep,    run<import_command>},
    {6669, "Ed&ita serie",               "Ctrl+Q", none,      plain, needs_selected,     keep,    run<edit_selected_series>},
    {1005, "&Serie",                     "Ctrl+U", none,      plain, save_needs,         keep,    run<save_series_command, series>},
    {6777, "&Autocorrelazione",          none,     none,      plain, save_needs,         keep,    run<save_series_command, autocorrelation>},
    {6888, "S&pettro",                   none,     none,      plain, save_needs,         keep,    run<save_series_command, spectrum>},
    {1006, "&Onde",                      none,     none,      plain, save_needs,         keep,    run<save_waves_command>},
    {1008, "&Grafico...",                none,     none,      plain, needs_nothing,      keep,    run<save_chart_command>},
    {1014, "Co&pia grafico",             none,     none,      plain, needs_nothing,      keep,    run<copy_chart_command>},
    {6667, "Cancella Gra&fico",          "Ctrl+C", none,      plain, needs_nothing,      keep,    run<clear_graph_command>},
    {1007, "Eli&mina serie",             "Alt+Y",  none,      plain, file_selected,      keep,    run<delete_selected_series_file>},
    {5000, "&Esci ",                     "Alt+Q",  none,      plain, needs_nothing,      keep,    run<close_main_window>},
    {1010, "&Istogramma",                "Ctrl+A", none,      plain, needs_series,       keep,    run<show_histogram>},
    {1012, "&Autocorrelazione",          "Ctrl+S", none,      plain, needs_two_values,   keep,    run<show_autocorrelation_chart>},
    {8001, "Autocorrelazione &parziale", none,     none,      plain, needs_two_values,   keep,    run<show_partial_autocorrelation_chart>},
    {8002, "&Tabella dei correlogrammi", none,     none,      plain, needs_two_values,   keep,    run<correlogram_table_command>},
    {8003, "Test di &radice unitaria",   none,     none,      plain, needs_two_values,   keep,    run<unit_root_command>},
    {6664, "&Correlogramma",             "Ctrl+D", none,      plain, needs_nothing,      keep,    run<show_correlogram>},
    {1013, "&Spettro     ",              "Ctrl+F", none,      plain, needs_two_values,   keep,    run<show_spectrum_chart>},
    {8030, "Spettro &smussato...",       none,     none,      plain, needs_three_values, keep,    run<show_smoothed_spectrum>},
    {6660, "Grafico ra&diale",           "Ctrl+G", none,      plain, needs_series,       keep,    run<show_radial_chart>},
    {6665, "&GraficoXY",                 "Ctrl+X", none,      plain, needs_nothing,      keep,    run<show_xy_chart>},
    {6662, "&Correlazione incrociata",   "Ctrl+Z", none,      plain, needs_nothing,      keep,    run<show_cross_correlation>},
    {8040, "Serie &sovrapposte",         none,     none,      plain, needs_nothing,      keep,    run<show_overlay_chart>},
    {2000, "S&tatistica",                "Ctrl+E", none,      plain, needs_nothing,      keep,    run<statistics_listing_command>},
    {6663, "Correla&zione",              "Ctrl+R", none,      plain, needs_nothing,      keep,    run<correlation_command>},
    {1011, "&Regressione",               "Ctrl+T", none,      plain, file_selected,      keep,    run<run_regression>, run<forget_correlation_matrix>},
    {6668, "R&isultati regrs/corr",      "Ctrl+W", none,      plain, needs_nothing,      keep,    run<show_regression_report>},
    {3777, "&Debreu-Farrel e Dominanti", none,     none,      plain, file_selected,      keep,    run<run_fdh_analysis>},
    {3778, "&Riepilogo FDH",             none,     none,      plain, needs_nothing,      keep,    run<show_fdh_report>},
    {8010, "Modello &ARIMA...",          none,     none,      plain, needs_series,       keep,    run<run_arima_model>},
    {8011, "&Previsione",                none,     none,      plain, needs_series,       keep,    run<show_forecast_view>},
    {1020, "&Vettore num. naturali",     none,     none,      plain, needs_nothing,      refresh, run<natural_numbers_command>},
    {1021, "Vettore num cas&uali",       none,     none,      plain, needs_series,       refresh, run<random_values_command>},
    {1022, "&Reciproco",                 none,     none,      plain, needs_series,       refresh, run<element_function_command, reciprocal>},
    {1023, "&Esponenziale",              none,     none,      plain, needs_series,       refresh, run<element_function_command, exponential>},
    {1024, "&Logaritmo",                 none,     none,      plain, needs_series,       refresh, run<element_function_command, logarithm>},
    {1025, "&Coseno",                    none,     none,      plain, needs_series,       refresh, run<element_function_command, cosine>},
    {1026, "&Seno",                      none,     none,      plain, needs_series,       refresh, run<element_function_command, sine>},
    {1027, "&Arcotangente",              none,     none,      plain, needs_series,       refresh, run<element_function_command, arctangent>},
    {1051, "&Somma",                     none,     none,      plain, needs_series,       refresh, run<constant_operator_command, add>},
    {1052, "&Moltiplica",                none,     none,      plain, needs_series,       refresh, run<constant_operator_command, multiply>},
    {1053, "So&ttrai",                   none,     none,      plain, needs_series,       refresh, run<constant_operator_command, subtract>},
    {1054, "&Dividi",                    none,     none,      plain, needs_series,       refresh, run<constant_operator_command, divide>},
    {1055, "&Eleva a potenza",           none,     none,      plain, needs_series,       refresh, run<constant_operator_command, power>},
    {4501, "&Ordina",                    none,     none,      plain, needs_two_values,   refresh, run<sort_command>},
    {1056, "&Somma",                     none,     none,      plain, pair_needs,         refresh, run<series_operation_command, sum>},
    {1057, "&Moltiplica",                none,     none,      plain, pair_needs,         refresh, run<series_operation_command, product>},
    {1058, "So&ttrai",                   none,     none,      plain, pair_needs,         refresh, run<series_operation_command, difference>},
    {1059, "&Dividi",                    none,     none,      plain, pair_needs,         refresh, run<series_operation_command, quotient>},
    {1060, "&Accoda",                    none,     none,      plain, pair_needs,         refresh, run<series_operation_command, append>},
    {1028, "&Differenze prime",          "Ctrl+V", none,      plain, needs_three_values, refresh, run<first_differences_command>},
    {4777, "Cu&mulata",                  "Ctrl+H", none,      plain, needs_two_values,   refresh, run<cumulate_command>},
    {8020, "Media &mobile...",           none,     none,      plain, needs_series,       refresh, run<moving_average_command>},
    {8021, "Filtro HP: &trend...",       none,     none,      plain, needs_series,       refresh, run<hp_filter_command, HpPart::trend>},
    {8022, "Filtro HP: &ciclo...",       none,     none,      plain, needs_series,       refresh, run<hp_filter_command, HpPart::cycle>},
    {8023, "&Scomposizione stagionale...", none,   none,      plain, needs_series,       keep,    run<decomposition_command>},
    {3001, "&Trend",                     none,     none,      check, needs_nothing,      keep,    numbered<toggle_switch_command, trend>},
    {3002, "&Intercetta",                none,     none,      check, needs_nothing,      keep,    numbered<toggle_switch_command, intercept>},
    {6659, "&Periodo grafico radiale",   none,     none,      plain, needs_nothing,      keep,    run<radial_period_command>},
    {3003, "&Griglia",                   "Ctrl+B", none,      check, needs_nothing,      keep,    numbered<toggle_switch_command, grid>},
    {3004, "&Assi",                      none,     none,      check, needs_nothing,      keep,    run<toggle_axes_command>},
    {3005, "&Precisione completa",       none,     none,      check, needs_nothing,      keep,    run<toggle_full_precision_command>},
    {7777, "Co&nfronto",                 "Ctrl+N", none,      check, needs_nothing,      keep,    numbered<toggle_switch_command, comparison>},
    {7678, "&Muovi indice",              none,     "  <-/->", plain, cursor_needs,       keep,    run<move_cursor_command>},
    {2001, "&nero",                      none,     none,      plain, needs_nothing,      keep,    numbered<colour_command>},
    {2002, "b&ianco",                    none,     none,      plain, needs_nothing,      keep,    numbered<colour_command>},
    {2003, "&rosso",                     none,     none,      plain, needs_nothing,      keep,    numbered<colour_command>},
    {2004, "&verde",                     none,     none,      plain, needs_nothing,      keep,    numbered<colour_command>},
    {2005, "&blu",                       none,     none,      plain, needs_nothing,      keep,    numbered<colour_command>},
    {2006, "&celeste",                   none,     none,      plain, needs_nothing,      keep,    numbered<colour_command>},
    {2007, "&grigio",                    none,     none,      plain, needs_nothing,      keep,    numbered<colour_command>},
    {2008, "gi&allo",                    none,     none,      plain, needs_nothing,      keep,    numbered<colour_command>},
    {2009, "vio&la",                     none,     none,      plain, needs_nothing,      keep,    numbered<colour_command>},
    {2021, "&nero",                      none,     none,      plain, needs_nothing,      keep,    numbered<colour_command>},
    {2022, "b&ianco",                    none,     none,      plain, needs_nothing,      keep,    numbered<colour_command>},
    {2023, "&rosso",                     none,     none,      plain, needs_nothing,      keep,    numbered<colour_command>},
    {2024, "&verde",                     none,     none,      plain, needs_nothing,      keep,    numbered<colour_command>},
    {2025, "&blu",                       none,     none,      plain, needs_nothing,      keep,    numbered<colour_command>},
    {2026, "&celeste",                   none,     none,      plain, needs_nothing,      keep,    numbered<colour_command>},
    {2027, "&grigio",                    none,     none,      plain, needs_nothing,      keep,    numbered<colour_command>},
    {2028, "gi&allo",                    none,     none,      plain, needs_nothing,      keep,    numbered<colour_command>},
    {2029, "vio&la",                     none,     none,      plain, needs_nothing,      keep,    numbered<colour_command>},
    {2031, "&nero",                      none,     none,      plain, needs_nothing,      keep,    numbered<colour_command>},
    {2032, "b&ianco",                    none,     none,      plain, needs_nothing,      keep,    numbered<colour_command>},
    {2033, "&rosso",                     none,     none,      plain, needs_nothing,      keep,    numbered<colour_command>},
    {2034, "&verde",                     none,     none,      plain, needs_nothing,      keep,    numbered<colour_command>},
    {2035, "&blu",                       none,     none,      plain, needs_nothing,      keep,    numbered<colour_command>},
    {2036, "&celeste",                   none,     none,      plain, needs_nothing,      keep,    numbered<colour_command>},
    {2037, "&grigio",                    none,     none,      plain, needs_nothing,      keep,    numbered<colour_command>},
    {2038, "gi&allo",                    none,     none,      plain, needs_nothing,      keep,    numbered<colour_command>},
    {2039, "vio&la",                     none,     none,      plain, needs_nothing,      keep,    numbered<colour_command>},
    {2999, "&Ruota colori",              none,     none,      check, needs_nothing,      keep,    numbered<toggle_switch_command, rotate_colours>},
    {3000, "Sal&va opzioni",             none,     none,      plain, needs_nothing,      keep,    run<save_settings>},
    {6666, "&Informazioni",              none,     none,      plain, needs_nothing,      keep,    run<show_about_panel>},
    {9,    none,                         "Tab",    none,      plain, needs_nothing,      keep,    run<cycle_list_focus>, nullptr, "moves the focus to the next list"},
    {45,   none,                         "Ins",    none,      plain, needs_nothing,      keep,    run<post_ins_button>, nullptr, "clicks the ins button"},
    {46,   none,                         "Del",    none,      plain, needs_nothing,      keep,    run<post_del_button>, nullptr, "clicks the del button"},
    {7675, none,                         "Right",  none,      plain, cursor_needs,       keep,    run<step_cursor_command, 1>, nullptr, "moves the cursor to the next value"},
    {7676, none,                         "Left",   none,      plain, cursor_needs,       keep,    run<step_cursor_command, -1>, nullptr, "moves the cursor to the value before"},
    {7876, none,                         "Space",  none,      plain, needs_nothing,      keep,    run<next_text_colour_command>, nullptr, "the text colour becomes the next of the palette"},
    {103,  none,                         none,     none,      plain, needs_nothing,      keep,    run<press_ins_button>, nullptr, "the ins button: adds the file list's entry (enters the folder list's folder in folder mode)"},
    {104,  none,                         none,     none,      plain, needs_nothing,      keep,    run<press_del_button>, nullptr, "the del button: removes the selection list's entry (back to file mode in folder mode)"},
    {110,  none,                         none,     none,      plain, needs_double_click, keep,    run<enter_selected_folder>, nullptr, "the folder list: a double-click enters the folder"},
    {112,  none,                         none,     none,      plain, needs_double_click, keep,    run<add_selected_file>, nullptr, "the file list: a double-click adds the file to the selection list"},
    {116,  none,                         none,     none,      plain, needs_nothing,      keep,    selection_list_notified, nullptr, "the selection list: a new selection makes its series current, a double-click removes the entry"},
    {118,  none,                         none,     none,      plain, needs_graph_click,  keep,    run<graph_area_double_click>, nullptr, "the graph area: a double-click clears it"},
};
// clang-format on

// Each number has one row, each row a handler, and each row with no menu item says what it does.
constexpr bool rows_are_sound()
{
    // Runs in the compiler, for the static_assert below, so comparing every pair of rows costs
    // nothing when the program starts.
    for (std::size_t i = 0; i < std::size(rows); ++i) {
        // The two null tests are equal when label and action are both present or both absent, so
        // exactly one of them is demanded: 1001 has a label and no action, 9 has an action and no
        // label.
        if (rows[i].handler == nullptr || (rows[i].label == nullptr) == (rows[i].action == nullptr))
            return false;
        // Starting at i + 1 compares each pair once and no row with itself. Numbers must differ
        // because find_command stops at the first match: a second row with the same number could
        // not be reached.
        for (std::size_t j = i + 1; j < std::size(rows); ++j)
            if (rows[i].number == rows[j].number)
                return false;
    }
    return true;
}
// A row that breaks these rules stops the build. The test covers `rows` alone; the numbers in
// menu_bar are looked up when they are used, and command_reference passes over an item that finds
// no row.
static_assert(rows_are_sound(), "a command number with two rows, a row without a handler, or a "
                                "row with both or neither of a label and an action");

using E = MenuEntry;
// The layout is one flat list whose order gives the nesting: menu and submenu open a level, and
// `end` closes the one opened last. Every opening needs its `end`, because command_reference pops
// its stack at each, and pop_back on an empty vector is undefined.
constexpr E menu(const char* text)
{
    return {E::menu, 0, text};
}
// Opens a level inside the one still open, to any depth: "&Testo" lies in "C&olori", which lies in
// "&Opzioni", so item 2039 is followed by two ends, one for each of the inner levels.
constexpr E submenu(const char* text)
{
    return {E::submenu, 0, text};
}
// Carries the number only. Text, key and guards stay in the command's row, so a changed label
// needs no change in the layout.
constexpr E item(int number)
{
    return {E::item, number, nullptr};
}
// Does not say which level it closes, so one too few or too many moves all the entries after it to
// another level.
constexpr E end{E::end, 0, nullptr};
// Opens and closes nothing, and adds no entry to command_reference.
constexpr E separator{E::separator, 0, nullptr};

// One line per run of items between separators, as the menus show them.
// clang-format off
constexpr MenuEntry menu_bar[] = {
    menu("&Selezione"),
    item(1001), item(1002), separator, item(1003), item(1004), item(1009), separator, item(6669),
    submenu("S&alva"), item(1005), item(6777), item(6888), item(1006), item(1008), end,
    item(1014), separator, item(6667), separator, item(1007), separator, item(5000),
    end,

    menu("&Analisi"),
    item(1010), item(1012), item(8001), item(8002), item(8003), item(6664), item(1013),
    item(8030), item(6660), separator, item(6665),
    item(6662), item(8040), separator, item(2000), item(6663), item(1011), item(6668), separator,
    submenu("&Misura su frontiera FDH"), item(3777), item(3778), end, separator,
    item(8010), item(8011),
    end,

    menu("&Trasformazioni"),
    item(1020), item(1021), item(1022), item(1023), item(1024), item(1025), item(1026),
    item(1027), separator,
    submenu("&Operatori sulla serie"), item(1051), item(1052), item(1053), item(1054),
    item(1055), item(4501), end,
    separator,
    submenu("O&perazioni tra serie"), item(1056), item(1057), item(1058), item(1059),
    item(1060), end,
    submenu("&Filtri"), item(8020), item(8021), item(8022), item(8023), end,
    separator, item(1028), item(4777),
    end,

    menu("&Opzioni"),
    item(3001), item(3002), separator, item(6659), item(3003), item(3004), item(3005), item(7777), item(7678),
    separator,
    submenu("C&olori"),
    submenu("&Linea"), item(2001), item(2002), item(2003), item(2004), item(2005), item(2006),
    item(2007), item(2008), item(2009), end,
    submenu("&Sfondo"), item(2021), item(2022), item(2023), item(2024), item(2025), item(2026),
    item(2027), item(2028), item(2029), end,
    submenu("&Testo"), item(2031), item(2032), item(2033), item(2034), item(2035), item(2036),
    item(2037), item(2038), item(2039), end,
    end,
    item(2999), separator, item(3000),
    end,

    menu("&?"),
    item(6666),
    end,
};
// clang-format on

// The rows with their whole menu text, and the accelerator table, made once from `rows`.
struct Table {
    // Owns the characters that `menu_text` of the commands points to. It must live as long as they
    // do, and must not grow beyond its reserved room once the first pointer is taken.
    std::vector<std::string> menu_texts;
    // Copies of `rows` in the same order. The copies are needed because `rows` is constexpr and
    // cannot take a pointer to a text put together at run time.
    std::vector<Command> commands;
    // One for each row with a key, with or without a menu item: Ctrl+A for 1010 as well as Tab for
    // 9.
    std::vector<Accelerator> accelerators;
};

// The lambda runs at the first call, and the language makes sure that a local static is
// initialised once, even when threads meet here. Nothing changes the object afterwards, so the
// pointers and spans handed out from it stay valid while the program runs.
const Table& table()
{
    static const Table made = [] {
        Table t;
        // Room for one text a row, which is more than the rows with a label need. Without it a
        // later push_back could move the strings to new memory and leave the `menu_text` of
        // earlier rows dangling.
        t.menu_texts.reserve(std::size(rows));
        for (const Command& row : rows) {
            Command command = row;
            if (row.label != nullptr) {
                std::string text = row.label;
                // A hint goes before the key, so an item can show a key that another row owns:
                // 1003 shows "Ins", which is the key of row 45. With no hint the key is shown, so
                // 1005 becomes "&Serie", a tab and "Ctrl+U"; with neither, as in 1001, the label
                // stays alone.
                if (const char* hint = row.hint != nullptr ? row.hint : row.key)
                    text.append("\t").append(hint);
                t.menu_texts.push_back(std::move(text));
                // Taken from the string in its final place. The local `text` has been moved from
                // and ends with this block, so a pointer into it would dangle.
                command.menu_text = t.menu_texts.back().c_str();
            }
            // Rows without a label go in as well, because find_command has to find the keys and
            // the control notifications too.
            t.commands.push_back(command);
            // Looks at the key and not at the hint: "Canc" in 1004 is only shown, and the Del key
            // itself comes from row 46.
            if (row.key != nullptr)
                t.accelerators.push_back({row.key, row.number});
        }
        // The table is built in place or moved, and a moved vector hands over its buffer, so the
        // strings stay where they are and `menu_text` stays valid. A copy of a Table would point
        // into the strings of its source.
        return t;
    }();
    return made;
}

// A menu text as the menu shows it: without its "&" marks ("&&" shows one "&") and its closing
// blanks.
std::string shown_text(const char* text)
{
    std::string shown;
    for (const char* c = text; *c != '\0'; ++c) {
        // Steps past the "&" before the copy below, so the character behind it is taken as it is:
        // "S&pettro" gives "Spettro", and "&&" gives one "&". An "&" at the very end leaves the
        // loop, as the step of the loop would otherwise go past the closing zero.
        if (*c == '&' && *++c == '\0')
            break;
        shown += *c;
    }
    // Labels such as "&Spettro     " and "&Esci " end in blanks. The test for an empty string
    // comes first because back() on one is undefined, and a text of blanks alone gets there.
    while (!shown.empty() && shown.back() == ' ')
        shown.pop_back();
    return shown;
}

} // namespace

// Walks the menu bar with a stack of the open menus, then adds the rows that the walk did not
// meet. The menu items therefore come first, in menu order, and the keys and control notifications
// after them, in table order.
std::vector<CommandReference> command_reference()
{
    // Turns a null label, key or action into an empty text, so whoever prints the entries has no
    // null to test for. As rows_are_sound demands, one of label and action is present in each row.
    const auto entry_of = [](const Command& row, std::string menu_path) {
        return CommandReference{row.number, std::move(menu_path),
                                row.label != nullptr ? shown_text(row.label) : std::string(),
                                row.key != nullptr ? row.key : "",
                                row.action != nullptr ? row.action : ""};
    };
    std::vector<CommandReference> entries;
    // The numbers that have an entry from the menu walk; the last loop reads them to avoid listing
    // a command twice.
    std::vector<int> placed;
    // The shown names of the menus around the current entry, outermost first. It is empty between
    // two top-level menus.
    std::vector<std::string> open;
    for (const MenuEntry& entry : menu_bar) {
        switch (entry.kind) {
        case MenuEntry::menu:
        case MenuEntry::submenu:
            open.push_back(shown_text(entry.text));
            break;
        case MenuEntry::end:
            open.pop_back();
            break;
        case MenuEntry::separator:
            break;
        case MenuEntry::item:
            if (const Command* row = find_command(entry.number)) {
                std::string path;
                // Joins the names from the outside in, with no separator before the first: for
                // 2001 the path is "Opzioni > Colori > Linea".
                for (const std::string& menu : open)
                    path.append(path.empty() ? "" : " > ").append(menu);
                entries.push_back(entry_of(*row, std::move(path)));
                placed.push_back(entry.number);
            }
            break;
        }
    }
    // Picks up what no menu holds, such as 9, 45 and 116, with an empty menu path. A row with a
    // label that was left out of menu_bar would turn up here too, with its text but no path.
    for (const Command& row : rows)
        if (std::find(placed.begin(), placed.end(), row.number) == placed.end())
            entries.push_back(entry_of(row, {}));
    return entries;
}

// Gives the finished copies and not `rows`, since only the copies have their `menu_text` filled
// in.
std::span<const Command> command_table()
{
    return table().commands;
}

// Answers null for an unknown number; handle_command takes that as the sign to ignore the word.
// The pointer leads into the static table and may be kept.
const Command* find_command(int number)
{
    // Bound by reference: a copy of the vector would end with this call and the answer would point
    // into freed memory.
    const std::vector<Command>& commands = table().commands;
    const auto it = std::find_if(commands.begin(), commands.end(),
                                 [number](const Command& c) { return c.number == number; });
    return it == commands.end() ? nullptr : &*it;
}

// The array has static storage, so the span stays valid for the whole run. The texts still have
// their "&" marks, which command_reference removes for its own use.
std::span<const MenuEntry> menu_layout()
{
    return menu_bar;
}

// In the order of the rows. rows_are_sound compares numbers and not keys, so whoever gives a row a
// key has to see to it that no other row uses the same one.
std::span<const Accelerator> accelerator_table()
{
    return table().accelerators;
}

} // namespace quilmor
