// The statistics listing and the wave export as commands on the Workspace.
#include "commands/listing_commands.h"
#include "commands/options_commands.h"

#include "analysis/statistics_listing.h"
#include "analysis/wave_files.h"
#include "charts/primitives.h"
#include "dialogs/prompt_dialog.h"
#include "files/number_text.h"
#include "view/browser.h"
#include "view/graph_area.h"
#include "view/messages.h"
#include "view/repaint.h"
#include "workspace/workspace.h"

#include <QListWidget>
#include <QMainWindow>

#include <cstddef>

namespace quilmor {

namespace {

// The upper bound that save_waves_command checks; the prompt text spells out the same 12, so the
// two have to change together.
constexpr long long max_wave_pairs = 12;

} // namespace

void draw_statistics_listing()
{
    const CurrentSeries& series = workspace.series;
    if (workspace.graph_area == nullptr || series.empty())
        return;
    const int selected = selected_entry(workspace.selection_list);
    if (selected < 0)
        return;
    // The title comes from the selected row while the figures come from the current series, so a
    // caller needs the two to name the same series.
    const std::string name = workspace.selection_list->item(selected)->text().toStdString();

    DrawingSurface& surface = workspace.graph_area->surface();
    // Picked before the loop so that the whole listing shares one colour; asking inside the loop
    // would take a palette step for each text.
    const Colour colour = workspace.rotate_colours_flag != 0
                              ? palette[static_cast<std::size_t>(
                                    next_palette_index(surface, workspace.rotation_index))]
                              : workspace.text_colour;
    for (const ListingText& text :
         lay_out_statistics_listing(name, series.statistics(), series.wave_indices().data(),
                                    series.spectrum_layout(), series.size(), workspace.line_height))
        draw_text(surface, text.x, text.y, text.text, colour,
                  text.alignment == TextAlignment::right);
    workspace.graph_area->show_image();
}

void statistics_listing_command()
{
    clear_graph_area();
    draw_statistics_listing();
}

void save_waves_command()
{
    const CurrentSeries& series = workspace.series;
    if (series.empty())
        return;
    const std::string answer = ask_value("Numero componenti [max 12]", "6");
    // An answer with no leading integer counts as 0 and ends the command below without a message.
    // So does 13: a number out of range is refused, not brought down to 12.
    const long long pairs = parse_integer_prefix(answer).value_or(0);
    if (pairs < 1 || pairs > max_wave_pairs)
        return;
    // The cast to int cannot lose anything, since pairs is already within 1 to 12. A series
    // without a calendar passes a null pointer.
    const WaveFilesResult written =
        export_wave_files(std::string(), static_cast<int>(pairs), series.wave_indices().data(),
                          series.spectrum_layout(), series.size(), series_number_form(),
                          series.calendar() ? &*series.calendar() : nullptr);
    if (!written.failed_file.empty())
        show_cannot_save_message(written.failed_file);
    // Runs after a failed export too, because pairs written before the failure are already in the
    // folder.
    refresh_file_list();
}

} // namespace quilmor
