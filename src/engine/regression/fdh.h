// Free-disposal-hull (FDH) efficiency analysis: dominance counts and Debreu-Farrell measures of
// every DMU, the four result series files and the FDH report.
#pragma once

#include "analysis/progress_sink.h"
#include "analysis/result_report.h"

#include <string>
#include <vector>

namespace quilmor {

class SeriesFileWarnings;

inline constexpr const char* fdh_strong_file = "QLFDHDOF.dat";
inline constexpr const char* fdh_weak_file = "QLFDHDOD.dat";
inline constexpr const char* fdh_input_file = "QLFDHDFI.dat";
inline constexpr const char* fdh_output_file = "QLFDHDFO.dat";
inline constexpr const char* fdh_report_file = "QLFDHMSR.txt";
// The word `print` names the FDH analysis by.
inline constexpr const char* fdh_result_word = "fdh";

// Per-DMU results, index o = DMU o (line o + 1 of the series files).
struct FdhResult {
    int dmu_count = 0;                   // N
    int input_count = 0;                 // m
    int output_count = 0;                // q
    std::vector<int> strong_counts;      // other DMUs that dominate o strongly
    std::vector<int> weak_counts;        // other DMUs that dominate o weakly
    std::vector<double> input_measures;  // Debreu-Farrell input efficiency, at most 1
    std::vector<double> output_measures; // reciprocal Debreu-Farrell output efficiency, <= 1
};

// Where the analysis reports its progress (null: nowhere): a phase of N steps opened before the
// first DMU (when N >= 1) and one step after each.
using FdhProgress = ProgressSink*;

// Analyses the DMUs whose values are `columns` (list order: inputs 0 … input_count−1, then the
// outputs); N is the length of the shortest column and longer columns contribute their first N
// values. A DMU d ≠ o weakly dominates o when no input of o is smaller and no output of o greater
// than d's; strongly when, besides, one of its values differs from o's. Input measure of o = min
// of 1 and, over its weak dominators d, max over inputs of x_d/x_o; output measure = min of 1 and,
// over d, max over outputs of y_o/y_d. Each maximum is seeded with the first ratio and replaced
// only by a greater one, each minimum replaced only by a smaller score, so a 0/0 in the first
// input (output) makes that dominator's score a non-number that never counts, a later 0/0 never
// replaces the maximum, and a comparison with a non-number is false throughout. Answers N = 0
// (and empty vectors) unless 1 <= input_count < columns.size().
FdhResult analyse_fdh(const std::vector<std::vector<double>>& columns, int input_count,
                      const FdhProgress& progress = {});

// The series file of counts, "%i" and CR LF per DMU.
std::string format_fdh_count_file(const std::vector<int>& counts);

// The series file of measures, "%8.6f" and CR LF per DMU (a measure of −∞ from negative data is
// written "    -inf").
std::string format_fdh_measure_file(const std::vector<double>& measures);

// The FDH report: N, the input names (names[0 … m−1]) and the output names (names[m … m+q−1]),
// then the four result files, with CR LF line ends. Names are written whole, as given.
std::string format_fdh_report(const FdhResult& result, const std::vector<std::string>& names);

// The keys of `print fdh`, the numbers of the FDH report in its order: dmus (N), inputs (m),
// outputs (q).
ResultKeys fdh_keys(const FdhResult& result);

// The FDH analysis as the user sees it: the report "QLFDHMSR.txt" (format_fdh_report) and its
// keys (fdh_keys), formatted once.
ResultDescription describe_fdh(const FdhResult& result, const std::vector<std::string>& names);

// Writes the four result files and the report into `folder` (empty: the current folder),
// replaced together: when any of them (strong, weak, input measure, output measure, report, in
// that order) cannot be written, all five keep their old contents, and the answer is false with
// the first such name in `failed_file`; answers true when all five are in place.
bool write_fdh_files(const std::string& folder, const FdhResult& result,
                     const std::vector<std::string>& names, std::string* failed_file = nullptr);

// The same, with the report's bytes taken from `description`, the result's own (describe_fdh).
bool write_fdh_files(const std::string& folder, const ResultDescription& description,
                     const FdhResult& result, std::string* failed_file = nullptr);

// What run_fdh_files did: `result` is empty (N = 0) when the entries or the files gave no DMU,
// and then nothing was written and `description` is empty too.
struct FdhRun {
    FdhResult result;
    ResultDescription description; // describe_fdh of the result, the report written
    bool written = false;          // all five files are in place
    std::string failed_file;       // the first file that could not be written; empty otherwise
};

// The whole analysis over series files: `names` are the entries in list order, the first
// `input_count` of them inputs and the rest outputs, each a file of `folder` (empty: the current
// folder). Nothing happens unless 1 <= input_count < names.size(). Each file is read once by
// load_series_file, whose warnings (those of count_series_file) go to `warnings` naming the entry
// as given; N is the smallest count, and when it is 0 nothing more is done. Then the first N
// values of every file are analysed (`progress` as in analyse_fdh) and the files written by
// write_fdh_files.
FdhRun run_fdh_files(const std::string& folder, const std::vector<std::string>& names,
                     int input_count, SeriesFileWarnings* warnings,
                     const FdhProgress& progress = {});

} // namespace quilmor
