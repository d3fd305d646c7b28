// Series files: plain text, one decimal number per line, written by write_series_file. Every
// reader in the program goes through load_series_file, which reads a file once; the two-step
// count_series_file then read_series_file it agrees with stay as the definition it is tested
// against.
#pragma once

#include <functional>
#include <span>
#include <string>
#include <vector>

namespace quilmor {

// The two warnings of count_series_file, with "%s" standing for the file name as given.
inline constexpr char cannot_open_warning[] = "Impossibile aprire il file %s";
inline constexpr char not_numeric_warning[] =
    "Il file %s non contiene solo dati numerici: non è possibile caricarlo integralmente!";
// What the caller shows when write_series_file answers false.
inline constexpr char cannot_save_message[] = "Impossibile salvare il file";

// Receives the warnings of count_series_file; the application shows them as message boxes.
class SeriesFileWarnings {
  public:
    virtual ~SeriesFileWarnings() = default;
    // The file could not be opened (missing, unreadable, not a regular file).
    virtual void cannot_open(const std::string& name) = 0;
    // A line begins with a character that no number line may begin with.
    virtual void not_numeric(const std::string& name) = 0;
};

// Warnings kept to be passed on later, in the order they came: a file read on another thread
// tells its warnings once the files before it have told theirs.
class KeptWarnings final : public SeriesFileWarnings {
  public:
    void cannot_open(const std::string& name) override { kept_.push_back({true, name}); }
    void not_numeric(const std::string& name) override { kept_.push_back({false, name}); }

    // Tells `to` every kept warning, in order; nothing when `to` is null.
    void report(SeriesFileWarnings* to) const
    {
        if (to == nullptr)
            return;
        for (const Warning& w : kept_) {
            if (w.cannot_open)
                to->cannot_open(w.name);
            else
                to->not_numeric(w.name);
        }
    }

  private:
    struct Warning {
        bool cannot_open;
        std::string name;
    };
    std::vector<Warning> kept_;
};

// Checks the file `name` and answers how many values it holds (0 to INT_MAX).
// Lines end with LF, and a CR before the LF is dropped first, so CR LF and LF files read alike.
// Only lines ending with a line feed count; text after the last one is ignored. A line of any
// length is one line. Counting stops before the first line whose first character is none of
// " .0123456789E-+\n" (after reporting not_numeric); a file that cannot be opened reports
// cannot_open and counts 0. `warnings` may be null: then nothing is reported.
// The four lines "inf", "-inf", "nan" and "-nan", which write_series_file makes of values that
// are not finite, are numbers too, so every file the program writes reads back whole.
// Throws std::bad_alloc when the file's bytes cannot be held in memory.
int count_series_file(const std::string& name, SeriesFileWarnings* warnings);

// Reads the first `count` lines of `name` into values[0 .. count-1]: each value is the longest
// decimal prefix of its line (parse_decimal_prefix), 0 when there is none; the four words above
// read as the values they name. Lines are split as in count_series_file, but their first
// character is not checked. Answers false when the file could not be read or holds fewer than
// `count` lines (it vanished or became shorter since it was counted); the entries it did not
// reach are then 0. Reports nothing. Throws std::bad_alloc as count_series_file does.
bool read_series_file(const std::string& name, double* values, int count);

// What load_series_file found.
enum class SeriesFileStatus {
    loaded,      // the values of every line (none for an empty file)
    not_numeric, // the values of the lines before the first one that is not numeric
    cannot_open, // nothing: the file could not be opened or read
};

struct SeriesFileContents {
    SeriesFileStatus status = SeriesFileStatus::cannot_open;
    std::vector<double> values;
};

// count_series_file and read_series_file in one: the file is read once and its lines are
// checked and converted in the same pass (on several threads when it is large), giving the
// values those two would give and reporting the same warnings. Throws std::bad_alloc when the
// file or its values cannot be held in memory (nothing is reported then).
SeriesFileContents load_series_file(const std::string& name, SeriesFileWarnings* warnings);

// The two files of a pair, `first` and `second`, read at the same time (each as
// load_series_file reads it, on threads of its own): the contents load_series_file gives for
// each, and its warnings, those of `first` before those of `second`, reported once both are
// read. Throws std::bad_alloc as load_series_file does, having reported the warnings of
// `first` when only `second` could not be held, as reading them one after the other would.
struct SeriesFilePair {
    SeriesFileContents first;
    SeriesFileContents second;
};
SeriesFilePair load_series_file_pair(const std::string& first, const std::string& second,
                                     SeriesFileWarnings* warnings);

// How a series file writes its values, each followed by CR LF, in the C locale.
enum class SeriesNumberForm {
    // "%f": six decimals ("0.000000" for 1.5e-7), the form of every series file by default.
    fixed,
    // The shortest text that reads back to the same double (std::to_chars: "1.5e-07",
    // "0.1234567890123"); the values that are not finite as "%f" writes them.
    exact,
};

// Appends `value` in `form` and its CR LF line end to `text`.
void append_series_line(std::string& text, double value, SeriesNumberForm form);

// Writes values[0 .. count-1] as a series file, each in `form` with a CR LF line end, replacing
// `name` safely. Answers false when the file could not be written (the old file is then left
// as it was); a count of 0 or less writes nothing and answers true.
bool write_series_file(const std::string& name, const double* values, int count,
                       SeriesNumberForm form = SeriesNumberForm::fixed);

// One series file of a set.
struct SeriesToWrite {
    std::string name;
    std::span<const double> values;
};

// Writes every series of `series` as write_series_file would, all together or none
// (replace_files_in_parallel): a failure anywhere leaves every old file as it was. The text of a
// file is made while it is written, a piece at a time on several threads (pieces of one series and
// of the next at once), so it is never held whole. `written(i)`, when given, is called on the
// calling thread, in order, once series i is written. Answers the index of the first series that
// could not be written among those tried, -1 when all are in place.
int write_series_files(std::span<const SeriesToWrite> series, SeriesNumberForm form,
                       const std::function<void(std::size_t)>& written = {});

// The contents write_series_file writes for the same values in `form` (empty for a count of 0
// or less), for a caller that must hold them before it writes any file. Throws std::bad_alloc
// when they cannot be held.
std::string series_file_text(const double* values, int count,
                             SeriesNumberForm form = SeriesNumberForm::fixed);

} // namespace quilmor
