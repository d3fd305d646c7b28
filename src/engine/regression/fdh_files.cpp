// The FDH result files and report, and the whole analysis over series files.
#include "regression/fdh.h"

#include "files/c_format.h"
#include "files/replace_file.h"
#include "files/series_file.h"

#include <algorithm>
#include <charconv>
#include <cstddef>

namespace quilmor {

namespace {

// An empty folder gives the bare name, which the system resolves against the current folder. A
// separator is added only when the folder doesn't end in one, so "out" and "out/" both give
// "out/QLFDHDOF.dat".
std::string path_in(const std::string& folder, const std::string& name)
{
    if (folder.empty())
        return name;
    if (folder.back() == '/')
        return folder + name;
    return folder + "/" + name;
}

// Passes the warnings of load_series_file on with the entry's own name, not its path.
class EntryWarnings : public SeriesFileWarnings {
  public:
    // Neither the target nor the entry name is copied, so both must outlive this object. The
    // target may be null at construction, but then neither warning method may be called.
    EntryWarnings(SeriesFileWarnings* target, const std::string& entry)
        : target_(target), entry_(entry)
    {
    }
    void cannot_open(const std::string&) override { target_->cannot_open(entry_); }
    void not_numeric(const std::string&) override { target_->not_numeric(entry_); }

  private:
    SeriesFileWarnings* target_;
    const std::string& entry_;
};

} // namespace

std::string format_fdh_count_file(const std::vector<int>& counts)
{
    std::string out;
    out.reserve(counts.size() * 6);
    // The longest 32-bit int, "-2147483648", takes 11 characters, so std::to_chars always has room
    // and its error code isn't looked at. It writes no terminating zero, which is why the text is
    // appended as a range.
    char buf[16];
    for (int v : counts) {
        const auto end = std::to_chars(buf, buf + sizeof buf, v).ptr;
        out.append(buf, end);
        out += "\r\n";
    }
    return out;
}

std::string format_fdh_measure_file(const std::vector<double>& measures)
{
    std::string out;
    // A measure from 0 to 1 takes 8 characters plus CR LF, as in "0.873512", hence 10 bytes each;
    // longer texts only make the string grow.
    out.reserve(measures.size() * 10);
    for (double v : measures)
        c_append(out, "%8.6f\r\n", v);
    return out;
}

namespace {

// The keys of the report's numbers, in the order it writes them.
constexpr KeyRow<FdhResult> fdh_key_rows[] = {
    {"dmus", [](const FdhResult& r) { return double(r.dmu_count); }},
    {"inputs", [](const FdhResult& r) { return double(r.input_count); }},
    {"outputs", [](const FdhResult& r) { return double(r.output_count); }},
};

} // namespace

std::string format_fdh_report(const FdhResult& result, const std::vector<std::string>& names)
{
    const int m = result.input_count;
    const int q = result.output_count;
    // A list of names shorter than m + q gives empty lines for the missing ones instead of an
    // access past its end.
    auto name = [&](int i) {
        return i < static_cast<int>(names.size()) ? names[i] : std::string();
    };
    std::string out = c_format("Punteggi sulla frontiera FDH per %i DMUs.\r\n\r\nInput %i:\r\n",
                               result.dmu_count, m);
    for (int i = 0; i < m; ++i)
        out += name(i) + "\r\n";
    c_append(out, "\r\nOutput %i:\r\n", q);
    for (int i = m; i < m + q; ++i)
        out += name(i) + "\r\n";
    out += "\r\n\r\nFile generati:\r\n";
    out += std::string(fdh_strong_file) + "\tconteggio dei dominanti in senso forte\r\n";
    out += std::string(fdh_weak_file) + "\tconteggio dei dominanti in senso debole\r\n";
    out += std::string(fdh_input_file) + "\tmisura di Debreu e Farrell sugli input\r\n";
    out += std::string(fdh_output_file) + "\tmisura di Debreu e Farrell sugli output\r\n";
    return out;
}

ResultKeys fdh_keys(const FdhResult& result)
{
    ResultKeys keys;
    append_keys(keys, fdh_key_rows, result);
    return keys;
}

ResultDescription describe_fdh(const FdhResult& result, const std::vector<std::string>& names)
{
    return {fdh_result_word, fdh_report_file, format_fdh_report(result, names), fdh_keys(result)};
}

bool write_fdh_files(const std::string& folder, const FdhResult& result,
                     const std::vector<std::string>& names, std::string* failed_file)
{
    return write_fdh_files(folder, describe_fdh(result, names), result, failed_file);
}

bool write_fdh_files(const std::string& folder, const ResultDescription& description,
                     const FdhResult& result, std::string* failed_file)
{
    // These strings own the bytes that `files` only views, so they must stay alive until
    // replace_files has returned.
    const std::string series[] = {
        format_fdh_count_file(result.strong_counts),
        format_fdh_count_file(result.weak_counts),
        format_fdh_measure_file(result.input_measures),
        format_fdh_measure_file(result.output_measures),
    };
    // The order matters: the index replace_files answers is looked up in this same array to name
    // the file that failed.
    const std::pair<const char*, std::string_view> files[] = {
        {fdh_strong_file, series[0]},          {fdh_weak_file, series[1]},
        {fdh_input_file, series[2]},           {fdh_output_file, series[3]},
        {fdh_report_file, description.report},
    };
    std::vector<FileContents> replaced;
    for (const auto& [name, bytes] : files)
        replaced.push_back({path_in(folder, name), bytes});
    // Index 0 is a failure too, that of the strong counts; only a negative answer means that all
    // five were replaced.
    if (const int failed = replace_files(replaced); failed >= 0) {
        if (failed_file)
            *failed_file = files[failed].first;
        return false;
    }
    // Cleared on success so that a name left by an earlier call isn't taken for a failure of this
    // one.
    if (failed_file)
        failed_file->clear();
    return true;
}

FdhRun run_fdh_files(const std::string& folder, const std::vector<std::string>& names,
                     int input_count, SeriesFileWarnings* warnings, const FdhProgress& progress)
{
    FdhRun run;
    if (input_count < 1 || input_count >= static_cast<int>(names.size()))
        return run;
    // Each file is read once, its values counted and kept together.
    std::vector<std::vector<double>> columns;
    size_t n = 0;
    for (const std::string& name : names) {
        // Built even when `warnings` is null, but then the loader is handed a null pointer
        // instead, so the null target is never followed.
        EntryWarnings entry_warnings(warnings, name);
        columns.push_back(
            load_series_file(path_in(folder, name), warnings ? &entry_warnings : nullptr).values);
        // The first file sets n, since a minimum taken from the initial 0 would stay 0. Files of
        // 12, 10 and 11 values give 12, 10, 10.
        n = columns.size() == 1 ? columns.back().size() : std::min(n, columns.back().size());
    }
    // Tested only after the loop, so an empty file doesn't keep the later ones from being read and
    // warned about.
    if (n == 0)
        return run;
    // The columns go in at full length: analyse_fdh takes the shortest length itself, so its
    // dmu_count equals n.
    run.result = analyse_fdh(columns, input_count, progress);
    run.description = describe_fdh(run.result, names);
    run.written = write_fdh_files(folder, run.description, run.result, &run.failed_file);
    return run;
}

} // namespace quilmor
