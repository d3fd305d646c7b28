// Loading the series file of the selected entry as the current series.
#include "view/load_series.h"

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

#include <cstdint>
#include <new>
#include <unistd.h>
#include <utility>
#include <vector>

namespace quilmor {

namespace {

void release_series_arrays()
{
    workspace.series_values = {};
    workspace.autocorrelation = {};
    workspace.spectrum = {};
    workspace.wave_indices = {};
}

// Takes `values` as the series values and obtains the three derived arrays for them.
bool install_series_arrays(std::vector<double>&& values)
{
    const std::size_t count = values.size();
    if (!memory_available_for(series_memory_need(static_cast<int>(count))))
        return false;
    try {
        workspace.autocorrelation.assign(count, 0.0);
        workspace.spectrum.assign(count / 2, 0.0);
        workspace.wave_indices.assign(count / 2, 0);
    } catch (const std::bad_alloc&) {
        return false;
    }
    workspace.series_values = std::move(values);
    return true;
}

} // namespace

std::size_t series_memory_need(int count)
{
    const auto n = static_cast<std::size_t>(count > 0 ? count : 0);
    // values, autocorrelation, spectrum, wave indices, and about 4n doubles of spectrum work
    return n * sizeof(double) * 2 + (n / 2) * (sizeof(double) + sizeof(std::int32_t)) +
           n * sizeof(double) * 4;
}

bool memory_available_for(std::size_t bytes)
{
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long page_size = sysconf(_SC_PAGESIZE);
    if (pages <= 0 || page_size <= 0)
        return true;
    return bytes / static_cast<std::size_t>(page_size) <= static_cast<std::size_t>(pages);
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
    try {
        contents = load_series_file(workspace.name_buffer, &warnings);
    } catch (const std::bad_alloc&) {
        out_of_memory = true;
    }
    workspace.series_count = static_cast<std::int32_t>(contents.values.size());
    if (workspace.comparison_flag == 0)
        clear_graph_area();

    const std::string label = c_format("%s -> %u dati", workspace.name_buffer.c_str(),
                                       static_cast<unsigned>(workspace.series_count));
    workspace.series_label->blank();
    workspace.difference_order = 0;
    workspace.series_label->show_text(label);

    release_series_arrays();
    const int n = workspace.series_count;
    if (n == 0 && !out_of_memory)
        return;
    // No memory for the series: no current series, and the message.
    const auto give_up = [] {
        workspace.difference_order = 0;
        show_out_of_memory_message();
        release_series_arrays();
        workspace.series_count = 0;
    };
    if (out_of_memory || !install_series_arrays(std::move(contents.values))) {
        give_up();
        return;
    }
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
