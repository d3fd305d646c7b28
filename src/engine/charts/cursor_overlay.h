// The cursor on the line chart of the series: a ring of 16 pixels around a vertex, drawn over
// the chart after its pixels were saved and erased by painting them back, with the status line.
#pragma once

#include "analysis/statistics.h"
#include "calendar/calendar.h"
#include "charts/chart_settings.h"
#include "charts/drawing_surface.h"

#include <array>
#include <span>
#include <string>

namespace quilmor {

inline constexpr int marker_pixel_count = 16;
using SavedPixels = std::array<Colour, marker_pixel_count>;

// The marker's pixels as offsets from its centre, in the order the saved pixels keep: a ring two
// pixels out without its corners, then the four neighbours of the centre (never painted itself).
inline constexpr std::array<Point, marker_pixel_count> marker_offsets = {{
    {-1, -2},
    {0, -2},
    {1, -2},
    {2, -1},
    {2, 0},
    {2, 1},
    {1, 2},
    {0, 2},
    {-1, 2},
    {-2, -1},
    {-2, 0},
    {-2, 1},
    {0, -1},
    {1, 0},
    {0, 1},
    {-1, 0},
}};

// The series the cursor walks: its values, the series count N and its statistics.
struct CursorSeries {
    std::span<const double> values;
    int count = 0;
    SeriesStatistics statistics;
    // The dates of the whole series (null: none) and the index in it of values[0].
    const Calendar* calendar = nullptr;
    int first = 0;
};

// The marker's centre for index i on the graph area: x = (W - 10) i / N + 5 in integer
// division, y = trunc(H - 5 - h (values[i] - minimum) / range), h = H - 10 - line height, the
// vertex of point i of the line chart. Equal values (range 0): the middle line, where the line
// chart draws them. Answers false when there is no plot area (H <= 5 or W <= 10) or i is not an
// index of the series.
bool marker_centre(const DrawingSurface& graph_area, int line_height, const CursorSeries& series,
                   int index, Point& centre);

// Reads the 16 marker pixels around index i's centre into `saved`.
void save_marker_pixels(const DrawingSurface& graph_area, int line_height,
                        const CursorSeries& series, int index, SavedPixels& saved);

// Paints `saved` back at index i's marker pixels, erasing a marker drawn there.
void restore_marker_pixels(DrawingSurface& graph_area, int line_height, const CursorSeries& series,
                           int index, const SavedPixels& saved);

// Saves the marker pixels of index i, then paints them in `colour`.
void draw_marker(DrawingSurface& graph_area, int line_height, const CursorSeries& series,
                 Colour colour, int index, SavedPixels& saved);

// "dato numero %i, valore %f" with the 1-based number and the value, in the C locale; with a
// date, the date's text and ": " before it ("mar 1955: dato numero 3, valore 317.000000").
std::string cursor_status_text(int index, double value, const std::string& date = {});

// The cursor shown at index i: the status line at (2, 2) and the marker, both in the text colour.
void show_cursor(DrawingSurface& graph_area, const ChartSettings& settings,
                 const CursorSeries& series, int index, SavedPixels& saved);

// An arrow key: clears the header strip (rows 0 to 15), erases the marker at the cursor, moves
// the cursor by `step` within 0 to N - 1 and shows it there. A cursor that lies beyond the end
// of the series (the series was shortened since) is first brought to its last index, with no
// marker erased, since where the old one lay cannot be known. An empty series does nothing.
void step_cursor(DrawingSurface& graph_area, const ChartSettings& settings,
                 const CursorSeries& series, int& cursor_index, int step, SavedPixels& saved);

// The first step of a jump: erases the marker at the cursor (brought within the series as
// step_cursor does), leaving the header strip as it is.
void erase_cursor(DrawingSurface& graph_area, const ChartSettings& settings,
                  const CursorSeries& series, int& cursor_index, const SavedPixels& saved);

// The end of a jump to the 1-based data point `number`: when 1 <= number <= N, the cursor moves
// there, the header strip is cleared and the cursor shown; otherwise nothing happens (the marker
// stays erased). Answers whether the cursor moved.
bool jump_cursor(DrawingSurface& graph_area, const ChartSettings& settings,
                 const CursorSeries& series, int& cursor_index, int number, SavedPixels& saved);

} // namespace quilmor
