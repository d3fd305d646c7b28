// The wave files: the cosine and sine of the strongest waves over the length of the series.
#pragma once

#include "analysis/spectrum.h"
#include "calendar/calendar.h"
#include "files/series_file.h"

#include <string>

namespace quilmor {

// What export_wave_files did: the pairs written completely, and the name of the file that could
// not be written (empty when none failed).
struct WaveFilesResult {
    int pairs_written = 0;
    std::string failed_file;
};

// Writes, for k = 1 .. min(pairs, point_count), the series files "cose<k>.dat" and "seno<k>.dat"
// of `count` lines: line t (1 .. count) is cos((t omega) w_k), resp. sin((t omega) w_k), with
// `form` and a CR LF line end (write_series_file), where w_k = wave_indices[point_count - k] is the
// k-th strongest wave and omega the angular step. Files go into `folder` (empty: the current
// folder) and replace files of the same name safely. At the first file that cannot be written the
// export stops and names it; the files written before stay. pairs <= 0 or count <= 0 write nothing.
// The waves run over the series' own values: with the series' `calendar` (may be null) each file
// has it beside it (write_series_with_calendar), both replaced together.
WaveFilesResult export_wave_files(const std::string& folder, int pairs, const int* wave_indices,
                                  const SpectrumLayout& layout, int count,
                                  SeriesNumberForm form = SeriesNumberForm::fixed,
                                  const Calendar* calendar = nullptr);

} // namespace quilmor
