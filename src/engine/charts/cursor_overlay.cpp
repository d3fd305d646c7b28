// The cursor marker and the status line over the line chart.
#include "charts/cursor_overlay.h"

#include "charts/primitives.h"
#include "files/c_format.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace quilmor {

namespace {

// Moves a ring marker along the vertices of a plotted series without redrawing the chart. Saving,
// painting and erasing all take their place from marker_centre, so they hit the same pixels only
// while surface size, line height and series stay the same. The caller keeps the cursor index and
// the saved pixels between calls. An arrow key is one call of step_cursor; a jump is erase_cursor
// followed by jump_cursor.
int series_length(const CursorSeries& series)
{
    return static_cast<int>(
        std::min(series.values.size(), static_cast<std::size_t>(std::max(series.count, 0))));
}

// Brings a cursor left beyond the end of a shortened series to its last index; answers whether
// it was within the series already.
bool bring_within(const CursorSeries& series, int& cursor_index)
{
    const int n = series_length(series);
    if (cursor_index >= 0 && cursor_index < n)
        return true;
    // The inner max keeps the upper bound at 0 for an empty series, since clamp needs low <= high.
    // With 50 values a cursor at 80 becomes 49 and the answer is false, which tells erase_cursor
    // not to paint back.
    cursor_index = std::clamp(cursor_index, 0, std::max(n - 1, 0));
    return false;
}

} // namespace

bool marker_centre(const DrawingSurface& graph_area, int line_height, const CursorSeries& series,
                   int index, Point& centre)
{
    const int width = graph_area.width();
    const int height = graph_area.height();
    // The index test also guarantees series.count > 0, so the division below cannot be by zero.
    if (height <= 5 || width <= 10 || index < 0 || index >= series_length(series))
        return false;
    const int y0 = height - 5;
    const int h = y0 - (line_height + 5);
    // 64-bit product: a long series times a wide area does not fit in 32 bits.
    centre.x = static_cast<int>(static_cast<std::int64_t>(width - 10) * index / series.count + 5);
    // With height 215 and line height 15, y0 is 210 and h is 190: the minimum lies at y = 210, the
    // maximum at 20, and equal values at 115.
    const double v = series.values[static_cast<std::size_t>(index)];
    const SeriesStatistics& s = series.statistics;
    centre.y =
        s.range == 0 ? to_pixel(y0 - h * 0.5) : to_pixel(y0 - (h * (v - s.minimum)) / s.range);
    return true;
}

void save_marker_pixels(const DrawingSurface& graph_area, int line_height,
                        const CursorSeries& series, int index, SavedPixels& saved)
{
    Point c;
    if (!marker_centre(graph_area, line_height, series, index, c))
        return;
    for (std::size_t k = 0; k < marker_offsets.size(); ++k)
        saved[k] = graph_area.pixel(c.x + marker_offsets[k].x, c.y + marker_offsets[k].y);
}

void restore_marker_pixels(DrawingSurface& graph_area, int line_height, const CursorSeries& series,
                           int index, const SavedPixels& saved)
{
    Point c;
    if (!marker_centre(graph_area, line_height, series, index, c))
        return;
    // Pixels that lay outside the surface when saved hold invalid_colour and are skipped, as that
    // is no real colour to paint.
    for (std::size_t k = 0; k < marker_offsets.size(); ++k)
        if (saved[k] != invalid_colour)
            graph_area.set_pixel(c.x + marker_offsets[k].x, c.y + marker_offsets[k].y, saved[k]);
}

void draw_marker(DrawingSurface& graph_area, int line_height, const CursorSeries& series,
                 Colour colour, int index, SavedPixels& saved)
{
    Point c;
    if (!marker_centre(graph_area, line_height, series, index, c))
        return;
    // Must come before the painting: saved afterwards, the ring's own colour would be stored and
    // erasing would leave it on the chart.
    save_marker_pixels(graph_area, line_height, series, index, saved);
    for (const Point& offset : marker_offsets)
        graph_area.set_pixel(c.x + offset.x, c.y + offset.y, colour);
}

std::string cursor_status_text(int index, double value, const std::string& date)
{
    std::string text = date.empty() ? std::string() : date + ": ";
    c_append(text, "dato numero %i, valore %f", index + 1, value);
    return text;
}

void show_cursor(DrawingSurface& graph_area, const ChartSettings& settings,
                 const CursorSeries& series, int index, SavedPixels& saved)
{
    if (index < 0 || index >= series_length(series))
        return;
    const std::string date =
        series.calendar != nullptr ? period_label(*series.calendar, series.first + index) : "";
    // The text goes first, so wherever the ring overlaps it the saved pixels already include the
    // text.
    draw_text(graph_area, 2, 2,
              cursor_status_text(index, series.values[static_cast<std::size_t>(index)], date),
              settings.text_colour);
    draw_marker(graph_area, settings.line_height, series, settings.text_colour, index, saved);
}

void step_cursor(DrawingSurface& graph_area, const ChartSettings& settings,
                 const CursorSeries& series, int& cursor_index, int step, SavedPixels& saved)
{
    const int n = series_length(series);
    if (n <= 0)
        return;
    fill_window(graph_area, settings.background_colour, 16, settings.background_colour);
    erase_cursor(graph_area, settings, series, cursor_index, saved);
    // Steps from the index erase_cursor may just have corrected: a cursor at 80 in a series of 50
    // values goes to 49, and a step of -1 then shows 48.
    cursor_index = std::clamp(cursor_index + step, 0, n - 1);
    show_cursor(graph_area, settings, series, cursor_index, saved);
}

void erase_cursor(DrawingSurface& graph_area, const ChartSettings& settings,
                  const CursorSeries& series, int& cursor_index, const SavedPixels& saved)
{
    if (bring_within(series, cursor_index))
        restore_marker_pixels(graph_area, settings.line_height, series, cursor_index, saved);
}

bool jump_cursor(DrawingSurface& graph_area, const ChartSettings& settings,
                 const CursorSeries& series, int& cursor_index, int number, SavedPixels& saved)
{
    if (number < 1 || number > series_length(series))
        return false;
    // The old ring must be gone by now: from here on `saved` is overwritten with the pixels of the
    // new position, and the old ones are lost.
    cursor_index = number - 1;
    fill_window(graph_area, settings.background_colour, 16, settings.background_colour);
    save_marker_pixels(graph_area, settings.line_height, series, cursor_index, saved);
    show_cursor(graph_area, settings, series, cursor_index, saved);
    return true;
}

} // namespace quilmor
