// The overlay command: the selection list's series read with their dates and drawn together.
#include "commands/overlay_commands.h"

#include "calendar/calendar.h"
#include "charts/overlay_chart.h"
#include "files/series_file.h"
#include "view/browser.h"
#include "view/messages.h"
#include "view/repaint.h"
#include "workspace/workspace.h"

#include <QListWidget>

#include <new>
#include <utility>
#include <vector>

namespace quilmor {

namespace {

// The legend's name of a file: its name without the extension.
std::string series_name(const std::string& file)
{
    const std::size_t slash = file.find_last_of('/');
    const std::size_t start = slash == std::string::npos ? 0 : slash + 1;
    // The last full stop may belong to a folder or open the file name; at or before `start` it
    // marks no extension. "a.b/pil" gives "pil", ".serie" stays whole, and "dir/pil.dat" has start
    // 4 and dot 7, which gives "pil".
    const std::size_t dot = file.find_last_of('.');
    return dot == std::string::npos || dot <= start ? file.substr(start)
                                                    : file.substr(start, dot - start);
}

} // namespace

void show_overlay_chart()
{
    if (workspace.selection_list == nullptr)
        return;
    const int entries = workspace.selection_list->count();
    if (entries <= 0)
        return;
    std::vector<OverlaySeries> series;
    // One object takes the warnings of every file in the loop.
    SeriesWarningBoxes warnings;
    try {
        for (int i = 0; i < entries; ++i) {
            const std::string file = entry_name(workspace.selection_list, i);
            OverlaySeries s;
            s.name = series_name(file);
            s.values = load_series_file(file, &warnings).values;
            // The values must be loaded first, because their count is passed to the calendar
            // reading.
            s.calendar = read_calendar_beside(file, static_cast<std::int64_t>(s.values.size()));
            series.push_back(std::move(s));
        }
        // The series are moved into the chart, so the vector must not be used afterwards.
        workspace.overlay = make_overlay_chart(std::move(series));
    } catch (const std::bad_alloc&) {
        // Drops the chart of an earlier run too. The view mode is set only after the try block, so
        // a failed run leaves it unchanged.
        workspace.overlay = {};
        show_out_of_memory_message();
        return;
    }
    workspace.view_mode = ViewMode::overlay;
    clear_graph_area();
    draw_overlay_view();
}

} // namespace quilmor
