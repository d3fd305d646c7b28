// Lays out the texts of the statistics listing.
#include "analysis/statistics_listing.h"

#include "files/c_format.h"

#include <cmath>

namespace quilmor {

// Turns finished statistics and a wave ranking into positioned texts, without drawing them. Both
// lambdas append to one vector, so the order of the calls is the drawing order. Short series end
// after the statistics block; longer ones go on to a table read from the strong end of the
// ranking.
std::vector<ListingText> lay_out_statistics_listing(std::string_view series_name,
                                                    const SeriesStatistics& stats,
                                                    const int* wave_indices,
                                                    const SpectrumLayout& layout, int count,
                                                    int line_height)
{
    std::vector<ListingText> texts;
    if (count <= 0)
        return texts;
    const int h = line_height;
    const auto left = [&](std::string text, int x, int y) {
        texts.push_back({std::move(text), x, y, TextAlignment::left});
    };
    const auto right = [&](std::string text, int x, int y) {
        texts.push_back({std::move(text), x, y, TextAlignment::right});
    };

    left("Serie: " + std::string(series_name), 1, 2);
    const struct {
        const char* label;
        double value;
    } rows[] = {{"min", stats.minimum},  {"max", stats.maximum}, {"med", stats.mean},
                {"var", stats.variance}, {"sqm", stats.std_dev}, {"c.v.", stats.range}};
    for (int r = 1; r <= 6; ++r) {
        const int y = r * h + 2;
        // Only the first value's format lacks the leading blank.
        right(c_format(r == 1 ? "%18.5f" : " %18.5f", rows[r - 1].value), 138, y);
        left(rows[r - 1].label, 2, y);
    }
    // Twelve values give a point_count of 6, so k = 6 below reads wave_indices[0]; with 11 it
    // would read index -1.
    if (count < 12)
        return texts;

    // The division truncates: h = 15 gives 92 + 30 - 5 = 117, and the first wave row lands at 132.
    int y = 6 * h + 2 + 2 * h - h / 3;
    left("Onde", 10, y);
    left("Indice", 100, y);
    left("Frequenza", 200, y);
    left("Periodo", 320, y);
    const double two_pi = 8 * std::atan(1.0);
    for (int k = 1; k <= 6; ++k) {
        y += h;
        const int wave = wave_indices[layout.point_count - k];
        // Ranked indices start at 1, so the division by frequency below is never by 0. Wave 3 of
        // 12 values has period 4.
        const double frequency = wave * layout.angular_step;
        right(c_format("(%i°)", k), 27, y);
        right(c_format("%i", wave), 125, y);
        right(c_format("%10.5f", frequency), 250, y);
        right(c_format("%10.4f", two_pi / frequency), 360, y);
    }
    return texts;
}

} // namespace quilmor
