// Writes the cosine and sine files of the strongest waves.
#include "analysis/wave_files.h"

#include "calendar/calendar.h"
#include "files/c_format.h"
#include "files/series_file.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace quilmor {

// Fills one cosine and one sine buffer for each wave, reused from wave to wave, and hands them to
// write_series_with_calendar before the next wave is computed, so memory stays at two series
// whatever `pairs` is. The cosine is written before the sine, and the first failure returns with
// the result built so far.
WaveFilesResult export_wave_files(const std::string& folder, int pairs, const int* wave_indices,
                                  const SpectrumLayout& layout, int count, SeriesNumberForm form,
                                  const Calendar* calendar)
{
    WaveFilesResult result;
    if (pairs <= 0 || count <= 0)
        return result;
    const int available = std::min(pairs, layout.point_count);
    const double omega = layout.angular_step;
    const std::string prefix = folder.empty() ? std::string() : folder + "/";
    std::vector<double> cosine(count), sine(count);
    for (int k = 1; k <= available; ++k) {
        // The ranking puts the strongest wave last: with point_count 10, k = 1 reads entry 9 and k
        // = 3 entry 7.
        const double wave = wave_indices[layout.point_count - k];
        for (int t = 1; t <= count; ++t) {
            const double angle = (t * omega) * wave;
            cosine[t - 1] = std::cos(angle);
            sine[t - 1] = std::sin(angle);
        }
        const std::string cose_name = c_format("cose%i.dat", k);
        if (!write_series_with_calendar(prefix + cose_name, cosine.data(), count, calendar, form)) {
            result.failed_file = cose_name;
            return result;
        }
        const std::string seno_name = c_format("seno%i.dat", k);
        if (!write_series_with_calendar(prefix + seno_name, sine.data(), count, calendar, form)) {
            result.failed_file = seno_name;
            return result;
        }
        // Counted after both writes, so a cosine file whose sine failed is not included.
        ++result.pairs_written;
    }
    return result;
}

} // namespace quilmor
