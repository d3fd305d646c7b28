// Importing delimited text (the CSV and TSV files that spreadsheets and statistics packages write)
// as series files: one series a numeric column, with the separator, the header row and the
// decimal mark found in the file itself.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace quilmor {

// What becomes of the missing values (empty cells and the markers NA, N/A, NaN, #N/A, #N/D,
// NULL, None, <NA>, in any letter case) of the imported columns.
enum class MissingPolicy {
    // A row with a missing value in any imported column is left out of every column, so the
    // series stay aligned row by row.
    leave_out_rows,
    // A gap inside a column is filled by the straight line between the values on either side of
    // it, each column on its own. A missing value at the start or the end of a column has no
    // value on one side: once every column is interpolated, those first or last rows are left
    // out of every column, as above, so nothing is extrapolated and the series stay aligned.
    // A row need not be complete before interpolation for the table to be kept.
    interpolate,
};

// Whether the first row names the columns.
enum class HeaderRow {
    find,  // as the file shows it; header_ambiguous when it cannot tell
    names, // it does
    data,  // it is a row of data
};

struct ImportOptions {
    // '.' or ','; 0 finds it in the file and answers decimal_ambiguous when the file cannot
    // tell (both marks in numbers, a comma that may separate decimals or columns, or numbers
    // whose every comma may group thousands, "1,234").
    char decimal_mark = 0;
    MissingPolicy missing = MissingPolicy::leave_out_rows;
    // The digits of the integer part are grouped in threes by the mark that is not the decimal
    // mark, or by blanks, no-break spaces or apostrophes ("1.234,5", "1,234.5", "1 234,5",
    // "1'234.5"). With the mark 0, the decimal mark is then the one that ends a number's groups
    // or is followed by other than three digits, else the one that does not appear.
    bool thousands = false;
    // A first row of numbers only that differs in kind from the rows below (integers over
    // columns of fractions, a run of years such as 1960, 1961, ...) may name the columns:
    // HeaderRow::find then answers header_ambiguous.
    HeaderRow header = HeaderRow::find;
    // Keep the cells of the first column of text (every cell of it a text, none missing, no
    // number) for the rows imported, in CsvImport::text_cells: the dates the series may have.
    bool keep_text_column = false;
};

enum class ImportStatus { imported, decimal_ambiguous, header_ambiguous, failed };

// One numeric column, made a series.
struct ImportedColumn {
    int position = 0; // 1 for the file's first column
    // The header's text in UTF-8 (a header that is not UTF-8 is read as Windows-1252); empty
    // without one.
    std::string name;
    std::string file_name; // the series file to write: "PREZZO.DAT", "COL2.DAT"
    std::vector<double> values;
    long missing = 0; // missing cells of this column among the data rows
};

// A column that holds something other than numbers (dates, labels), or nothing at all.
struct SkippedColumn {
    int position = 0;
    std::string name; // the header's text in UTF-8, or "colonna K" without a header
    // The line of its first cell that is not a number, when most of its cells are numbers (a
    // stray word in a column of numbers); 0 otherwise.
    long line = 0;
    // That cell is a number beyond the range of a double ("1e999").
    bool out_of_range = false;
};

// The first rows as the import reads them, for the dialog to show.
struct ImportPreview {
    std::vector<bool> kept;            // by column: a numeric column, made a series
    std::vector<std::string> headings; // by column: the series file, or the header's text
    // Up to five data rows, by column: a kept column's value as its series file writes it
    // exactly (empty when missing), another column's cell as it stands.
    std::vector<std::vector<std::string>> rows;
};

struct CsvImport {
    ImportStatus status = ImportStatus::failed;
    // Failed: the message for the user, naming the file and, where there is one, the line;
    // decimal_ambiguous: what the file does not tell.
    std::string problem;
    // decimal_ambiguous because every comma number may group thousands; ambiguous_cell is the
    // first of them ("1,234").
    bool grouping_ambiguous = false;
    std::string ambiguous_cell;
    // Some numbers may have grouped digits ("1.234", "1,234", "1.234,5"): the question of the
    // grouping is worth asking.
    bool grouping_seen = false;
    bool thousands = false; // the import read grouped thousands
    // header_ambiguous, or decimal_ambiguous with the header in question under either mark.
    bool header_ambiguous = false;
    char separator = 0; // ',', ';', '\t', ' ' (runs of blanks) or 0 (one column a line)
    char decimal_mark = '.';
    bool header = false; // the first row names the columns
    long data_rows = 0;  // rows below the header, before any is left out
    MissingPolicy policy = MissingPolicy::leave_out_rows;
    long missing = 0;                    // missing cells in the imported columns
    long interpolated = 0;               // of those, filled in by interpolation
    long rows_left_out = 0;              // rows left out of every column
    std::vector<ImportedColumn> columns; // in the file's order; all of the same length
    std::vector<SkippedColumn> skipped;
    ImportPreview preview;
    // With ImportOptions::keep_text_column: the position of that column (0: none) and its cells,
    // in UTF-8, of the rows kept in every imported column.
    int text_column = 0;
    std::vector<std::string> text_cells;
};

// Imports `text`, the contents of the file `name` (used in messages only). The separator is the
// one of tab, semicolon, comma and blanks that splits every row into the same number of fields
// and most into numbers; fields may be quoted with '"' (a doubled '"' inside stands for one, and
// a quoted field may hold separators and line ends). A UTF-8 byte order mark is dropped; lines
// end with CR LF, LF or CR; blank lines are skipped. The first row is a header when it holds a
// text over a column of numbers. A number is an optional sign, digits with at most one decimal
// mark and an optional exponent, with blanks around it; digit grouping ("1.234,5") is a number
// only with options.thousands. A column is imported when all its cells are numbers or missing and
// at least one is a number. Series file names come from the header, made upper case with every run
// of characters other than A-Z and 0-9 as one '_' (accented Latin letters lose their accents), at
// most 60 characters, then ".DAT"; "COLK.DAT" for column K without a usable name; a name already
// taken by an earlier column gets "_2", "_3"... Fails, with nothing imported, on a text that is not
// text (a NUL byte), an empty one, a quote left open, rows of different lengths, no numeric
// column, or no row left once missing values are dealt with.
CsvImport import_delimited_text(std::string_view text, const std::string& name,
                                const ImportOptions& options);

// The same for the file at `path` (named in messages as given); fails when it cannot be read
// or is not a regular file, and throws std::bad_alloc, as the import does for anything else it
// holds, when there is no memory for the file's bytes.
CsvImport import_delimited_file(const std::string& path, const ImportOptions& options);

// Whether `name` ends in ".csv" or ".tsv", in any letter case: a file the program imports
// rather than reads as a series.
bool is_delimited_text_name(std::string_view name);

// The closing message of an import of `source` (its name as shown) whose files `written` were
// written: the files and their length, the columns skipped, and what was missing and what
// became of it, with a warning when interpolation still left out more than half the rows.
// Italian, as the program's messages.
std::string import_summary(const CsvImport& import, const std::string& source,
                           const std::vector<std::string>& written);

} // namespace quilmor
