// The options commands on the Workspace and the settings file.
#include "commands/options_commands.h"

#include "charts/primitives.h"
#include "commands/command_table.h"
#include "window/graph_area.h"
#include "window/main_window.h"
#include "window/messages.h"
#include "window/repaint.h"
#include "settings/settings_file.h"
#include "window/workspace.h"
#include "files/c_format.h"
#include "files/number_text.h"
#include "dialogs/prompt_dialog.h"

#include <array>
#include <cstddef>
#include <cstdint>

namespace quilmor {

namespace {

// The nine names of each colour submenu, in menu order: nero, bianco, rosso, verde, blu,
// celeste, grigio, giallo, viola.
constexpr std::array<int, 9> bright_colours = {0, 15, 11, 10, 9, 12, 7, 14, 13};
constexpr std::array<int, 9> dark_colours = {0, 15, 3, 2, 1, 4, 7, 6, 5};

char switch_byte(std::uint8_t flag)
{
    return flag != 0 ? 'S' : 'N';
}

} // namespace

int colour_command_palette_index(int number)
{
    if (number >= cmd_line_colour_first && number <= cmd_line_colour_last)
        return bright_colours[static_cast<std::size_t>(number - cmd_line_colour_first)];
    if (number >= cmd_text_colour_first && number <= cmd_text_colour_last)
        return bright_colours[static_cast<std::size_t>(number - cmd_text_colour_first)];
    if (number >= cmd_background_colour_first && number <= cmd_background_colour_last)
        return dark_colours[static_cast<std::size_t>(number - cmd_background_colour_first)];
    return -1;
}

void colour_command(int number)
{
    const int index = colour_command_palette_index(number);
    if (index < 0)
        return;
    const Colour colour = palette[static_cast<std::size_t>(index)];
    if (number <= cmd_line_colour_last) {
        workspace.line_colour = colour;
    } else if (number <= cmd_background_colour_last) {
        if (workspace.graph_area == nullptr) {
            workspace.background_colour = colour;
            return;
        }
        set_background(workspace.graph_area->surface(), workspace.background_colour, colour,
                       workspace.grid_flag != 0);
        workspace.graph_area->show_image();
    } else {
        workspace.text_colour = colour;
    }
}

void next_text_colour_command()
{
    if (workspace.graph_area == nullptr)
        return;
    const int index = next_palette_index(workspace.graph_area->surface(), workspace.rotation_index);
    workspace.text_colour = palette[static_cast<std::size_t>(index)];
}

void toggle_switch_command(int number)
{
    std::uint8_t* flag = nullptr;
    int record_byte = -1;
    switch (number) {
    case cmd_rotate_colours:
        flag = &workspace.rotate_colours_flag;
        record_byte = 12;
        break;
    case cmd_trend:
        flag = &workspace.trend_flag;
        record_byte = 15;
        break;
    case cmd_intercept:
        flag = &workspace.intercept_flag;
        record_byte = 18;
        break;
    case cmd_grid:
        flag = &workspace.grid_flag;
        break;
    case cmd_comparison:
        flag = &workspace.comparison_flag;
        break;
    default:
        return;
    }
    *flag = *flag != 0 ? 0 : 1;
    set_menu_check(number, *flag != 0);
    if (record_byte >= 0)
        workspace.settings_record[static_cast<std::size_t>(record_byte)] = switch_byte(*flag);
    if (number == cmd_grid)
        clear_graph_area();
}

void radial_period_command()
{
    workspace.prompt_caption = "Lunghezza periodo";
    workspace.prompt_value = c_format("%i", static_cast<int>(workspace.radial_period));
    ask_value();
    const long long period = parse_integer_prefix(workspace.prompt_value).value_or(0);
    if (period >= 1 && period <= static_cast<long long>(workspace.series_count) - 1)
        workspace.radial_period = static_cast<std::int32_t>(period);
}

std::string settings_not_saved_message(const std::string& path)
{
    return c_format("Impossibile salvare le opzioni nel file %s", path.c_str());
}

void save_settings()
{
    Settings settings;
    settings.background_colour = workspace.background_colour;
    settings.line_colour = workspace.line_colour;
    settings.text_colour = workspace.text_colour;
    settings.rotate_colours = workspace.settings_record[12] != 'N';
    settings.trend = workspace.settings_record[15] != 'N';
    settings.intercept = workspace.settings_record[18] != 'N';
    workspace.settings_record = make_settings_record(settings);
    if (workspace.settings_path.empty() || !write_settings_file(workspace.settings_path, settings))
        show_file_warning(settings_not_saved_message(workspace.settings_path));
}

} // namespace quilmor
