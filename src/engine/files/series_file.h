// Series files: plain text, one decimal number per line, read through count_series_file then
// read_series_file and written by write_series_file.
#pragma once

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

// Checks the file `name` and answers how many values it holds (0 to INT_MAX).
// Lines end with LF, and a CR before the LF is dropped first, so CR LF and LF files read alike.
// Only lines ending with a line feed count; text after the last one is ignored. A line of any
// length is one line. Counting stops before the first line whose first character is none of
// " .0123456789E-+\n" (after reporting not_numeric); a file that cannot be opened reports
// cannot_open and counts 0. `warnings` may be null: then nothing is reported.
int count_series_file(const std::string& name, SeriesFileWarnings* warnings);

// Reads the first `count` lines of `name` into values[0 .. count-1]: each value is the longest
// decimal prefix of its line (parse_decimal_prefix), 0 when there is none. Lines are split as in
// count_series_file, but their first character is not checked. Entries that the file does not
// reach (it vanished or became shorter since it was counted) are set to 0. Reports nothing.
void read_series_file(const std::string& name, double* values, int count);

// count_series_file and read_series_file of `name` from a single reading of the file: the values
// of the lines that count_series_file counts (reporting its warnings), as read_series_file reads
// them. For the analyses that read several long files, each once.
std::vector<double> load_series_values(const std::string& name, SeriesFileWarnings* warnings);

// Writes values[0 .. count-1] as a series file, each with "%f" in the C locale and a CR LF line
// end, replacing `name` safely. Answers false when the file could not be written (the old file
// is then left as it was); a count of 0 or less writes nothing and answers true.
bool write_series_file(const std::string& name, const double* values, int count);

} // namespace quilmor
