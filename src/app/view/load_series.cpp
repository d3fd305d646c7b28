// Loading the series file of the selected entry as the current series.
#include "view/load_series.h"

#include "charts/cursor_overlay.h"
#include "view/browser.h"
#include "view/chart_explore.h"
#include "view/graph_area.h"
#include "view/messages.h"
#include "view/repaint.h"
#include "view/status_label.h"
#include "workspace/workspace.h"
#include "files/c_format.h"
#include "files/series_file.h"

#include <QListWidget>

#include <new>
#include <unistd.h>

namespace quilmor {

namespace {

void release_series_arrays()
{
    workspace.series_values = {};
    workspace.autocorrelation = {};
    workspace.spectrum = {};
    workspace.wave_indices = {};
}

bool allocate_series_arrays(int n)
{
    if (!memory_available_for(series_memory_need(n)))
        return false;
    try {
        const auto count = static_cast<std::size_t>(n);
        workspace.series_values.assign(count, 0.0);
        workspace.autocorrelation.assign(count, 0.0);
        workspace.spectrum.assign(count / 2, 0.0);
        workspace.wave_indices.assign(count / 2, 0);
    } catch (const std::bad_alloc&) {
        return false;
    }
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

    SeriesWarningBoxes warnings;
    workspace.series_count = count_series_file(workspace.name_buffer, &warnings);
    if (workspace.comparison_flag == 0)
        clear_graph_area();

    const std::string label = c_format("%s -> %u dati", workspace.name_buffer.c_str(),
                                       static_cast<unsigned>(workspace.series_count));
    workspace.series_label->blank();
    workspace.difference_order = 0;
    workspace.series_label->show_text(label);

    release_series_arrays();
    const int n = workspace.series_count;
    if (n == 0)
        return;
    if (!allocate_series_arrays(n)) {
        workspace.difference_order = 0;
        show_plain_message("Memoria insufficiente");
        release_series_arrays();
        workspace.series_count = 0;
        return;
    }
    read_series_file(workspace.name_buffer, workspace.series_values.data(), n);
    refresh_series_views();
    // The pixels under the cursor marker's first place, for the first cursor step to put back.
    save_first_marker_pixels();
}

} // namespace quilmor
