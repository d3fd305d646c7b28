// The texts of the statistics listing: six statistics of the series and, for series of at least
// 12 values, the table of its six strongest waves, each text with its place on the graph area.
#pragma once

#include "analysis/spectrum.h"
#include "analysis/statistics.h"

#include <string>
#include <string_view>
#include <vector>

namespace quilmor {

enum class TextAlignment { left, right };

// One text of the listing: drawn with its left end (left) or its right end (right) at x, with
// its top at y, in pixels of the graph area.
struct ListingText {
    std::string text;
    int x = 0;
    int y = 0;
    TextAlignment alignment = TextAlignment::left;
};

// The listing's texts in drawing order, for `count` values with these statistics and ranking,
// laid out with the line height `line_height`: "Serie: <name>" at (1, 2); statistics row r
// (1 .. 6: min, max, med, var, sqm, c.v.) at y = r h + 2, label left at x = 2, value right at
// x = 138; then, when count >= 12, the wave headers at y = 8h + 2 - h/3 and the six strongest
// waves one line below another (k-th strongest: wave_indices[point_count - k]). Numbers are
// formatted in the C locale; the texts are UTF-8 ("(1°)"). count <= 0 gives no text.
std::vector<ListingText> lay_out_statistics_listing(std::string_view series_name,
                                                    const SeriesStatistics& stats,
                                                    const int* wave_indices,
                                                    const SpectrumLayout& layout, int count,
                                                    int line_height);

} // namespace quilmor
