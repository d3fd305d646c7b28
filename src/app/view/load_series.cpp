// Loading the series file of the selected entry as the current series.
#include "view/load_series.h"

#include "calendar/calendar.h"
#include "charts/cursor_overlay.h"
#include "files/c_format.h"
#include "files/series_file.h"
#include "view/browser.h"
#include "view/chart_explore.h"
#include "view/graph_area.h"
#include "view/messages.h"
#include "view/progress.h"
#include "view/repaint.h"
#include "view/status_label.h"
#include "workspace/workspace.h"

#include <QListWidget>

#include <cstddef>
#include <cstdint>
#include <new>
#include <utility>

namespace quilmor {

namespace {

struct HandedSeries {
    std::string name;
    std::vector<double> values;
    bool current = false; // the current series holds them, analysed
};

HandedSeries& handed_series()
{
    static HandedSeries handed;
    return handed;
}

} // namespace

void hand_series_to_next_load(std::string name, std::vector<double>&& values)
{
    handed_series() = {std::move(name), std::move(values)};
}

void forget_handed_series()
{
    handed_series() = {};
}

void hand_current_series_to_next_load(std::string name)
{
    handed_series() = {std::move(name), {}, true};
}

void load_current_series()
{
    workspace.cursor_index = 0;
    if (workspace.folder_mode == 1)
        return;
    const int index = selected_entry(workspace.selection_list);
    if (index < 0)
        return;
    workspace.name_buffer = entry_name(workspace.selection_list, index);

    // The file is counted and read in one pass; its values are held until the old series is
    // released below.
    SeriesWarningBoxes warnings;
    SeriesFileContents contents;
    bool out_of_memory = false;
    HandedSeries handed = std::move(handed_series());
    handed_series() = {};
    // No memory for the series: no current series, and the message.
    const auto give_up = [] {
        workspace.series.set_difference_order(0);
        show_out_of_memory_message();
        workspace.series.clear();
    };
    // The graph area cleared (unless a comparison is drawn) and the label of `count` values.
    const auto show_label = [](std::size_t count) {
        if (workspace.comparison_flag == 0)
            clear_graph_area();
        workspace.series_label->blank();
        workspace.series.set_difference_order(0);
        workspace.series_label->show_text(
            c_format("%s -> %u dati", workspace.name_buffer.c_str(), static_cast<unsigned>(count)));
    };
    if (handed.current && handed.name == workspace.name_buffer && !workspace.series.empty()) {
        const std::size_t count = workspace.series.values().size();
        show_label(count);
        workspace.series.set_calendar(
            read_calendar_beside(workspace.name_buffer, static_cast<std::int64_t>(count)));
        try {
            show_analysed_series();
        } catch (const std::bad_alloc&) {
            restore_path_label();
            give_up();
            return;
        }
        save_first_marker_pixels();
        return;
    }
    if (!handed.values.empty() && handed.name == workspace.name_buffer) {
        contents.status = SeriesFileStatus::loaded;
        contents.values = std::move(handed.values);
    } else {
        handed = {};
        try {
            contents = load_series_file(workspace.name_buffer, &warnings);
        } catch (const std::bad_alloc&) {
            out_of_memory = true;
        }
    }
    const std::size_t count = contents.values.size();
    show_label(count);

    // The old series goes before the new one's arrays are obtained, so that the two are never
    // held together.
    workspace.series.clear();
    if (count == 0 && !out_of_memory)
        return;
    if (out_of_memory || !workspace.series.replace(std::move(contents.values))) {
        give_up();
        return;
    }
    // The dates beside the file, when they are those of its values.
    workspace.series.set_calendar(
        read_calendar_beside(workspace.name_buffer, static_cast<std::int64_t>(count)));
    try {
        refresh_series_views();
    } catch (const std::bad_alloc&) {
        // The spectrum's working storage: as when the arrays cannot be had.
        restore_path_label();
        give_up();
        return;
    }
    // The pixels under the cursor marker's first place, for the first cursor step to put back.
    save_first_marker_pixels();
}

} // namespace quilmor
