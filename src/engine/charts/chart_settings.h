// What the charts read besides their data: the colour settings and switches and the measured
// text metrics, copied from the application's state by the caller; how a computed position
// becomes a pixel, and how many values a chart draws.
#pragma once

#include "charts/palette.h"

namespace quilmor {
struct Calendar;
}

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <span>

namespace quilmor {

struct ChartSettings {
    Colour background_colour = palette[7];
    Colour line_colour = palette[0];
    Colour text_colour = palette[1];
    bool grid = false;           // clear in the grid pattern
    bool rotate_colours = false; // take the charts' colours from the palette rotation
    bool scales = false;         // draw the charts with their scales ("&Assi")
    int line_height = 0;         // text line height of the graph area's font, leading included
    int char_width = 0;          // its average character width
    int number_char_width = 0;   // its widest character of a number (0: char_width)
    // The dates of the series' values (null: none): the line chart's index axis is labelled
    // with them. Not owned; it outlives the drawing.
    const Calendar* calendar = nullptr;
};

// The counts of the histogram's 13 classes, lowest class first.
inline constexpr int histogram_class_count = 13;
using ClassCounts = std::array<std::int32_t, histogram_class_count>;

// A computed position as a pixel coordinate: truncated toward zero. Positions beyond +-2^24
// (from huge or infinite values) are held there, far outside any surface, and a position that
// is not a number goes to the far left or top, so nothing out of range reaches an int.
inline int to_pixel(double position)
{
    constexpr double far = 16777216.0;
    const double above = position > -far ? position : -far; // not a number: -far
    const double held = above > far ? far : above;
    return static_cast<int>(held); // the conversion truncates toward zero
}

// How many of `values` a chart of n values draws: n, within 0 and the values there are.
inline int clip_count(std::span<const double> values, int n)
{
    return static_cast<int>(
        std::min<std::size_t>(static_cast<std::size_t>(std::max(n, 0)), values.size()));
}

} // namespace quilmor
