// The options commands on the Workspace and the settings file.
#include "commands/options_commands.h"

#include "charts/primitives.h"
#include "commands/command_table.h"
#include "dialogs/prompt_dialog.h"
#include "files/c_format.h"
#include "files/number_text.h"
#include "settings/settings_file.h"
#include "view/graph_area.h"
#include "view/messages.h"
#include "view/repaint.h"
#include "view/window_parts.h"
#include "workspace/workspace.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

namespace quilmor {

namespace {

// The nine names of each colour submenu, in menu order: nero, bianco, rosso, verde, blu,
// celeste, grigio, giallo, viola.
constexpr std::array<int, 9> bright_colours = {0, 15, 11, 10, 9, 12, 7, 14, 13};
// Nero, bianco and grigio have the same index in both tables (0, 15 and 7); the other six names
// lie 8 lower here, so rosso is 3 instead of 11 and giallo 6 instead of 14.
constexpr std::array<int, 9> dark_colours = {0, 15, 3, 2, 1, 4, 7, 6, 5};

} // namespace

// The offset from the first number of a submenu is the position in its table, so each range must
// span at most nine numbers. Item 2023 has offset 2 in "&Sfondo" and gives dark_colours[2], which
// is 3.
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
    // Upper bounds are enough here because the lookup has already rejected numbers outside the
    // three ranges. They rely on the order line, background, text: 2025 is above 2009 but not
    // above 2029, so it sets the background.
    if (number <= cmd_line_colour_last) {
        workspace.line_colour = colour;
    } else if (number <= cmd_background_colour_last) {
        // Without a graph area there is no surface to clear, so the colour is only stored.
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

// The next index is worked out from the graph area's surface and the rotation index, so without a
// graph area the text colour stays as it is.
void next_text_colour_command()
{
    if (workspace.graph_area == nullptr)
        return;
    const int index = next_palette_index(workspace.graph_area->surface(), workspace.rotation_index);
    workspace.text_colour = palette[static_cast<std::size_t>(index)];
}

void toggle_switch_command(int number, OptionSwitch which)
{
    // Each enumerator must have a case that sets this pointer, since it is dereferenced right
    // after the switch; a new OptionSwitch value needs its own case.
    std::uint8_t* flag = nullptr;
    // Stays empty for grid and comparison, whose state is not copied to the settings record. For
    // the other three the copy matters: save_settings reads them from the record, so a toggle that
    // changed only the flag would not reach the file.
    std::optional<SettingsSwitch> saved;
    switch (which) {
    case OptionSwitch::rotate_colours:
        flag = &workspace.rotate_colours_flag;
        saved = SettingsSwitch::rotate_colours;
        break;
    case OptionSwitch::trend:
        flag = &workspace.trend_flag;
        saved = SettingsSwitch::trend;
        break;
    case OptionSwitch::intercept:
        flag = &workspace.intercept_flag;
        saved = SettingsSwitch::intercept;
        break;
    case OptionSwitch::grid:
        flag = &workspace.grid_flag;
        break;
    case OptionSwitch::comparison:
        flag = &workspace.comparison_flag;
        break;
    }
    *flag = *flag != 0 ? 0 : 1;
    set_menu_check(number, *flag != 0);
    if (saved)
        set_record_switch(workspace.settings_record, *saved, *flag != 0);
    // Comes after the flag has changed, so that the cleared area shows the new grid setting.
    if (which == OptionSwitch::grid)
        clear_graph_area();
}

void radial_period_command()
{
    const std::string answer =
        ask_value("Lunghezza periodo", c_format("%i", static_cast<int>(workspace.radial_period)));
    // An answer that gives no integer counts as 0, which the lower bound below rejects.
    const long long period = parse_integer_prefix(answer).value_or(0);
    // The comparison is made in long long, before the narrowing to 32 bits, so a huge answer is
    // refused and not cut down to a valid-looking one. With 12 values the periods 1 to 11 are
    // accepted; with an empty series the upper bound is -1 and nothing is.
    if (period >= 1 && period <= static_cast<long long>(workspace.series.size()) - 1)
        workspace.radial_period = static_cast<std::int32_t>(period);
}

// The settings record is not touched here, unlike in toggle_switch_command: save_settings takes
// this switch straight from the flag.
void toggle_axes_command()
{
    workspace.axes_flag = workspace.axes_flag != 0 ? 0 : 1;
    set_menu_check(cmd_axes, workspace.axes_flag != 0);
    redraw_graph_area();
}

// Nothing is drawn again, because the flag only changes how numbers are written to series files,
// through series_number_form.
void toggle_full_precision_command()
{
    workspace.full_precision_flag = workspace.full_precision_flag != 0 ? 0 : 1;
    set_menu_check(cmd_full_precision, workspace.full_precision_flag != 0);
}

// Reads the flag at each call, so a toggle applies from the next file written.
SeriesNumberForm series_number_form()
{
    return workspace.full_precision_flag != 0 ? SeriesNumberForm::exact : SeriesNumberForm::fixed;
}

std::string settings_not_saved_message(const std::string& path)
{
    return c_format("Impossibile salvare le opzioni nel file %s", path.c_str());
}

// Gathers the options from two places: colours, axes and full precision from the Workspace, the
// other three switches from the settings record kept up to date by toggle_switch_command.
void save_settings()
{
    Settings settings;
    settings.background_colour = workspace.background_colour;
    settings.line_colour = workspace.line_colour;
    settings.text_colour = workspace.text_colour;
    // This is a reference to the record that is replaced below, so the three switches must be read
    // from it before that assignment.
    const SettingsRecord& record = workspace.settings_record;
    settings.rotate_colours = record_switch(record, SettingsSwitch::rotate_colours);
    settings.trend = record_switch(record, SettingsSwitch::trend);
    settings.intercept = record_switch(record, SettingsSwitch::intercept);
    settings.axes = workspace.axes_flag != 0;
    settings.full_precision = workspace.full_precision_flag != 0;
    // The new record is in place before the file is written, so it stays in force even when the
    // write fails.
    workspace.settings_record = make_settings_record(settings);
    // An empty path counts as a failed save: no write is tried and the same warning appears.
    if (workspace.settings_path.empty() || !write_settings_file(workspace.settings_path, settings))
        show_file_warning(settings_not_saved_message(workspace.settings_path),
                          MessageKind::file_not_written);
}

} // namespace quilmor
