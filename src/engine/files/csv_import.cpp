// The delimited-text import. The file is read whole and split into cells that point into it
// (delimited_text.h); then every cell is classified once, in parallel for a large file, the header
// and the numeric columns are found, the numbers converted, the missing values dealt with and the
// series named.
#include "files/csv_import.h"

#include "files/c_format.h"
#include "files/delimited_text.h"
#include "files/number_text.h"
#include "threads/run_parts.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <limits>
#include <memory>
#include <new>
#include <sys/stat.h>
#include <unistd.h>

namespace quilmor {

namespace {

using namespace delimited;

// Whether `text` is well-formed UTF-8 (as far as the lengths of its sequences go).
bool is_utf8(std::string_view text)
{
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        std::size_t extra = c < 0x80         ? 0
                            : (c >> 5) == 6  ? 1
                            : (c >> 4) == 14 ? 2
                            : (c >> 3) == 30 ? 3
                                             : 4;
        if (extra == 4 || text.size() - i <= extra)
            return false;
        for (; extra > 0 && i + 1 < text.size(); --extra)
            if ((static_cast<unsigned char>(text[++i]) >> 6) != 2)
                return false;
    }
    return true;
}

// The file-name form of a header: accented Latin letters without their accents, upper case, each
// run of other characters as one '_', no '_' at either end, at most 60 characters. The header
// is read as UTF-8 when it is valid UTF-8, otherwise as Windows-1252 (as spreadsheets write).
std::string safe_name(std::string_view header)
{
    // The letters U+00C0 to U+00FF (the same bytes in Windows-1252) without their marks.
    static constexpr const char* latin[64] = {
        "A", "A", "A", "A", "A", "A", "AE", "C", "E", "E", "E", "E", "I", "I", "I",  "I",
        "D", "N", "O", "O", "O", "O", "O",  "_", "O", "U", "U", "U", "U", "Y", "TH", "SS",
        "A", "A", "A", "A", "A", "A", "AE", "C", "E", "E", "E", "E", "I", "I", "I",  "I",
        "D", "N", "O", "O", "O", "O", "O",  "_", "O", "U", "U", "U", "U", "Y", "TH", "Y"};
    const bool utf8 = is_utf8(header);
    std::string plain;
    for (std::size_t i = 0; i < header.size(); ++i) {
        const auto c = static_cast<unsigned char>(header[i]);
        if (c < 0x80) {
            plain += static_cast<char>(c);
            continue;
        }
        unsigned code = c;
        if (utf8) {
            std::size_t extra = (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : 3;
            code = c & (0x3Fu >> extra);
            for (std::size_t k = 0; k < extra; ++k)
                code = (code << 6) | (static_cast<unsigned char>(header[++i]) & 0x3Fu);
        }
        plain += (code >= 0xC0 && code <= 0xFF) ? latin[code - 0xC0] : "_";
    }
    std::string name;
    for (const char c : plain) {
        const char u = upper(c);
        if (is_digit(u) || (u >= 'A' && u <= 'Z'))
            name += u;
        else if (!name.empty() && name.back() != '_')
            name += '_';
    }
    if (name.size() > 60)
        name.resize(60);
    while (!name.empty() && name.back() == '_')
        name.pop_back();
    return name;
}

// The header as UTF-8: as it is when it is valid UTF-8, otherwise read as Windows-1252, the
// single-byte text that spreadsheets write on Windows.
std::string as_utf8(std::string_view header)
{
    if (is_utf8(header))
        return std::string(header);
    // U+20AC, U+201A ... for 0x80 to 0x9F; the five bytes the table leaves out stay as Latin-1.
    static constexpr char16_t high[32] = {
        0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
        0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
        0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};
    std::string text;
    for (const char byte : header) {
        const auto c = static_cast<unsigned char>(byte);
        const unsigned code = (c >= 0x80 && c < 0xA0) ? high[c - 0x80] : c;
        if (code < 0x80) {
            text += static_cast<char>(code);
        } else if (code < 0x800) {
            text += static_cast<char>(0xC0 | (code >> 6));
            text += static_cast<char>(0x80 | (code & 0x3F));
        } else {
            text += static_cast<char>(0xE0 | (code >> 12));
            text += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            text += static_cast<char>(0x80 | (code & 0x3F));
        }
    }
    return text;
}

// The number of parts a pass over n cells or rows is split into: one for every 2^16, at most
// eight and at most the processors there are.
constexpr std::size_t max_parts = 8;
std::size_t part_count(std::size_t n)
{
    return std::clamp<std::size_t>(n >> 16, 1, thread_count(max_parts));
}

// The whole contents of a regular file; false when it cannot be opened or read, or is not a
// regular file (a folder, a pipe or a device could hang or never end).
struct FileBytes {
    std::unique_ptr<char[]> data;
    std::size_t size = 0;
};

bool read_whole_file(const std::string& path, FileBytes& bytes)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return false;
    struct stat st {};
    bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    // One byte more than the size, so that a file grown since fstat is noticed and read on.
    std::size_t capacity = ok ? static_cast<std::size_t>(st.st_size) + 1 : 0;
    if (ok)
        bytes.data.reset(new (std::nothrow) char[capacity]);
    ok = ok && bytes.data;
    while (ok) {
        if (bytes.size == capacity) {
            std::unique_ptr<char[]> grown(new (std::nothrow) char[capacity * 2]);
            if (!grown) {
                ok = false;
                break;
            }
            std::memcpy(grown.get(), bytes.data.get(), bytes.size);
            bytes.data = std::move(grown);
            capacity *= 2;
        }
        const ssize_t n = ::read(fd, bytes.data.get() + bytes.size, capacity - bytes.size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            ok = n == 0;
            break;
        }
        bytes.size += static_cast<std::size_t>(n);
    }
    ::close(fd);
    return ok;
}

CsvImport failure(std::string problem)
{
    CsvImport import;
    import.status = ImportStatus::failed;
    import.problem = std::move(problem);
    return import;
}

std::string column_label(const SkippedColumn& column)
{
    if (column.line == 0)
        return column.name;
    return c_format("%s (riga %ld)", column.name.c_str(), column.line);
}

// Runs work(begin, end, part) over 0 .. n in `parts` parts through run_parts, part t being
// [n * t / parts, n * (t + 1) / parts): a large file is split, classified and converted in
// parallel. An exception of any part is thrown here once every part has ended.
template <class Work> void parallel_for(std::size_t n, std::size_t parts, Work work)
{
    run_parts(parts, [&](std::size_t t) { work(n * t / parts, n * (t + 1) / parts, t); });
}

// The file split into rows of `width` cells, with the shape of each cell.
struct Table {
    std::vector<Cell> cells;
    std::vector<long> lines; // the line on which each row starts
    std::size_t width = 0;
    std::vector<Shape> shapes;
    long points = 0; // cells that are numbers with a decimal point
    long commas = 0; // and with a decimal comma
};

// One stretch of the text split on its own: its cells with their shapes, the lines its rows
// start on (counted from the stretch's start), the first row of another length, and its line
// ends (for the line numbers of the stretches after it).
struct Piece {
    std::vector<Cell> cells;
    std::vector<Shape> shapes;
    std::vector<long> lines;
    long odd_line = 0; // the first row that has not `fields` cells, 0 for none
    long odd_count = 0;
    long line_ends = 0;
    long points = 0;
    long commas = 0;
};

void read_piece(Tokenizer& tokens, long fields, std::size_t cells_expected, Piece& piece)
{
    piece.cells.reserve(cells_expected);
    for (;;) {
        const long n = tokens.next(piece.cells);
        if (n < 0)
            break;
        if (n != fields) {
            piece.odd_line = tokens.record_line();
            piece.odd_count = n;
            break;
        }
        piece.lines.push_back(tokens.record_line());
    }
    piece.shapes.resize(piece.cells.size());
    for (std::size_t i = 0; i < piece.cells.size(); ++i) {
        const Shape s = classify(piece.cells[i].view());
        piece.shapes[i] = s;
        piece.points += s == shape_point;
        piece.commas += s == shape_comma;
    }
}

// Where the stretches of a text of `parts` stretches begin: each after a line end.
std::vector<std::size_t> stretch_starts(std::string_view text, std::size_t parts)
{
    std::vector<std::size_t> starts{0};
    for (std::size_t k = 1; k < parts; ++k) {
        std::size_t at = std::max(starts.back(), text.size() * k / parts);
        while (at < text.size() && text[at] != '\n' && text[at] != '\r')
            ++at;
        at = static_cast<std::size_t>(skip_line_end(text.data() + at, text.data() + text.size()) -
                                      text.data());
        starts.push_back(at);
    }
    starts.push_back(text.size());
    return starts;
}

// Splits the whole text as `choice` says and classifies every cell; answers the failure's
// message, empty when none. A text without quotes is split in stretches on several threads (a
// quote could open in one stretch and close in the next); `tokens` splits any other.
std::string read_table(std::string_view text, const Choice& choice, Tokenizer& tokens,
                       const char* file, Table& table)
{
    const long fields = choice.fields;
    // Room for the cells as the sample's rows promise them, so that the arrays grow rarely.
    const double cells_per_byte =
        choice.sample_bytes > 0
            ? static_cast<double>(choice.sample_cells) / static_cast<double>(choice.sample_bytes)
            : 0.0;
    const std::size_t parts =
        std::memchr(text.data(), '"', text.size()) ? 1 : part_count(text.size() >> 4);
    const std::vector<std::size_t> starts = stretch_starts(text, parts);
    std::vector<Piece> pieces(parts);
    const auto expected = [&](std::size_t k) {
        return static_cast<std::size_t>(
            static_cast<double>(starts[k + 1] - starts[k]) * cells_per_byte * 1.05 + 16);
    };
    if (parts == 1) {
        read_piece(tokens, fields, expected(0), pieces[0]);
    } else {
        parallel_for(parts, parts, [&](std::size_t from, std::size_t to, std::size_t) {
            for (std::size_t k = from; k < to; ++k) {
                const std::string_view stretch = text.substr(starts[k], starts[k + 1] - starts[k]);
                Tokenizer stretch_tokens(stretch, choice.separator);
                read_piece(stretch_tokens, fields, expected(k), pieces[k]);
                pieces[k].line_ends = stretch_tokens.line() - 1;
            }
        });
    }
    if (tokens.failed())
        return c_format("Il file %s, riga %ld: virgolette aperte e mai chiuse", file,
                        tokens.open_quote_line());
    long first_line = 0; // the line ends before the stretch
    std::size_t cells = 0, rows = 0;
    for (const Piece& piece : pieces) {
        if (piece.odd_line != 0)
            return c_format("Il file %s, riga %ld: %ld %s invece di %ld", file,
                            first_line + piece.odd_line, piece.odd_count,
                            piece.odd_count == 1 ? "campo" : "campi", fields);
        first_line += piece.line_ends;
        cells += piece.cells.size();
        rows += piece.lines.size();
        table.points += piece.points;
        table.commas += piece.commas;
    }
    if (rows == 0)
        return c_format("Il file %s è vuoto", file);
    if (rows > static_cast<std::size_t>(INT_MAX))
        return c_format("Il file %s ha troppe righe", file);
    table.width = static_cast<std::size_t>(fields);
    if (parts == 1) {
        table.cells = std::move(pieces[0].cells);
        table.shapes = std::move(pieces[0].shapes);
        table.lines = std::move(pieces[0].lines);
    } else {
        table.cells.reserve(cells);
        table.shapes.reserve(cells);
        table.lines.reserve(rows);
        first_line = 0;
        for (Piece& piece : pieces) {
            table.cells.insert(table.cells.end(), piece.cells.begin(), piece.cells.end());
            table.shapes.insert(table.shapes.end(), piece.shapes.begin(), piece.shapes.end());
            for (const long line : piece.lines)
                table.lines.push_back(first_line + line);
            first_line += piece.line_ends;
            piece = Piece{};
        }
    }
    return {};
}

// What a column's data rows hold under the decimal mark.
struct ColumnShape {
    long numbers = 0;
    long texts = 0;
    std::size_t first_text = 0; // the row of its first text
};

// The shapes of the columns over rows from_row to the end.
std::vector<ColumnShape> column_shapes(const Table& table, std::size_t from_row, char mark)
{
    const std::size_t width = table.width;
    const std::size_t rows = table.lines.size() - from_row;
    std::array<std::vector<ColumnShape>, max_parts> parts;
    parallel_for(rows, part_count(rows), [&](std::size_t from, std::size_t to, std::size_t part) {
        std::vector<ColumnShape>& columns = parts[part];
        columns.resize(width);
        for (std::size_t r = from_row + from; r < from_row + to; ++r)
            for (std::size_t c = 0; c < width; ++c) {
                const Shape s = table.shapes[r * width + c];
                ColumnShape& column = columns[c];
                if (is_number(s, mark))
                    ++column.numbers;
                else if (s != shape_missing && column.texts++ == 0)
                    column.first_text = r;
            }
    });
    std::vector<ColumnShape> all(width);
    for (const std::vector<ColumnShape>& part : parts)
        for (std::size_t c = 0; c < part.size(); ++c) {
            if (all[c].texts == 0)
                all[c].first_text = part[c].first_text;
            all[c].numbers += part[c].numbers;
            all[c].texts += part[c].texts;
        }
    return all;
}

// Sets import.header: the first row is a header when it has a text over a column whose other
// cells are numbers, or when it has no number and some text. Answers the columns' shapes over
// the data rows.
std::vector<ColumnShape> find_header(const Table& table, char mark, CsvImport& import)
{
    std::vector<ColumnShape> below = column_shapes(table, 1, mark);
    bool text_over_numbers = false, no_number = true, some_text = false;
    for (std::size_t c = 0; c < table.width; ++c) {
        const Shape s = table.shapes[c];
        const bool text = !is_number(s, mark) && s != shape_missing;
        some_text = some_text || text;
        no_number = no_number && !is_number(s, mark);
        text_over_numbers =
            text_over_numbers || (text && below[c].texts == 0 && below[c].numbers > 0);
    }
    import.header = text_over_numbers || (no_number && some_text);
    if (!import.header)
        for (std::size_t c = 0; c < table.width; ++c) {
            const Shape s = table.shapes[c];
            if (is_number(s, mark)) {
                ++below[c].numbers;
            } else if (s != shape_missing) {
                ++below[c].texts;
                below[c].first_text = 0;
            }
        }
    return below;
}

// The numeric columns with their values, NaN where one is missing; the others go to
// import.skipped.
std::vector<ImportedColumn>
numeric_columns(const Table& table, const std::vector<ColumnShape>& shapes, CsvImport& import)
{
    const std::size_t first_row = import.header ? 1 : 0;
    const std::size_t rows = table.lines.size();
    std::vector<ImportedColumn> columns;
    for (std::size_t c = 0; c < table.width; ++c) {
        const ColumnShape& shape = shapes[c];
        const std::string header = import.header ? as_utf8(table.cells[c].view()) : std::string();
        SkippedColumn skipped{static_cast<int>(c + 1),
                              header.empty() ? c_format("colonna %zu", c + 1) : header, 0};
        if (shape.texts > 0 || shape.numbers == 0) {
            if (shape.numbers > shape.texts)
                skipped.line = table.lines[shape.first_text];
            // A column with nothing in it and no name says nothing worth a word.
            if (shape.numbers > 0 || shape.texts > 0 || !header.empty())
                import.skipped.push_back(skipped);
            continue;
        }
        ImportedColumn column;
        column.position = static_cast<int>(c + 1);
        column.name = header;
        column.values.resize(rows - first_row);
        std::array<long, max_parts> missing{};
        // Each part's first row with a value beyond the range of a double, plus one; 0 for none.
        std::array<std::size_t, max_parts> bad_row{};
        parallel_for(rows - first_row, part_count(rows - first_row),
                     [&](std::size_t from, std::size_t to, std::size_t part) {
                         long missed = 0;
                         for (std::size_t r = first_row + from; r < first_row + to; ++r) {
                             const std::size_t i = r * table.width + c;
                             double& v = column.values[r - first_row];
                             if (table.shapes[i] == shape_missing) {
                                 v = std::numeric_limits<double>::quiet_NaN();
                                 ++missed;
                             } else if (v = value_of(table.cells[i].view()); std::isnan(v)) {
                                 bad_row[part] = r + 1;
                                 break;
                             }
                         }
                         missing[part] = missed;
                     });
        for (std::size_t t = 0; t < max_parts; ++t) {
            column.missing += missing[t];
            if (bad_row[t] != 0 && skipped.line == 0)
                skipped.line = table.lines[bad_row[t] - 1];
        }
        if (skipped.line != 0)
            import.skipped.push_back(skipped);
        else
            columns.push_back(std::move(column));
    }
    return columns;
}

// Applies the missing-value policy to `columns` (NaN for a missing value) and counts in
// `import`; answers the failure's message when no row is left, empty otherwise.
std::string apply_missing_policy(std::vector<ImportedColumn>& columns, MissingPolicy policy,
                                 const char* file, CsvImport& import)
{
    const std::size_t n = columns.front().values.size();
    std::size_t keep_from = 0, keep_to = n; // interpolate: the rows kept
    std::vector<char> keep;                 // the rows kept in every column
    for (const ImportedColumn& column : columns)
        import.missing += column.missing;
    import.policy = policy;
    if (policy == MissingPolicy::interpolate) {
        // Rows before the first value or after the last value of some column have nothing to
        // interpolate from on one side.
        for (const ImportedColumn& column : columns) {
            const std::vector<double>& v = column.values;
            std::size_t first = 0, last = n;
            while (first < n && std::isnan(v[first]))
                ++first;
            while (last > first && std::isnan(v[last - 1]))
                --last;
            keep_from = std::max(keep_from, first);
            keep_to = std::min(keep_to, last);
        }
        for (ImportedColumn& column : columns) {
            std::vector<double>& v = column.values;
            std::size_t known = n; // the last row with a value so far
            for (std::size_t r = 0; r < n; ++r) {
                if (std::isnan(v[r]))
                    continue;
                if (known != n && r > known + 1) {
                    const double rise = v[r] - v[known];
                    const double run = static_cast<double>(r - known);
                    for (std::size_t k = known + 1; k < r; ++k) {
                        v[k] = v[known] + rise * static_cast<double>(k - known) / run;
                        import.interpolated += k >= keep_from && k < keep_to;
                    }
                }
                known = r;
            }
        }
        keep.assign(n, 0);
        for (std::size_t r = keep_from; r < keep_to; ++r)
            keep[r] = 1;
    } else {
        keep.assign(n, 1);
        for (const ImportedColumn& column : columns)
            for (std::size_t r = 0; r < n; ++r)
                if (std::isnan(column.values[r]))
                    keep[r] = 0;
    }
    std::size_t kept = 0;
    for (const char k : keep)
        kept += static_cast<std::size_t>(k);
    if (kept == 0)
        return c_format("Il file %s non ha righe con un valore in ogni colonna numerica", file);
    import.rows_left_out = static_cast<long>(n - kept);
    if (kept != n)
        for (ImportedColumn& column : columns) {
            std::size_t out = 0;
            for (std::size_t r = 0; r < n; ++r)
                if (keep[r])
                    column.values[out++] = column.values[r];
            column.values.resize(out);
        }
    return {};
}

// File names from the header, else by position; a name taken earlier gets a number.
void name_files(std::vector<ImportedColumn>& columns)
{
    std::vector<std::string> taken;
    for (ImportedColumn& column : columns) {
        std::string base = safe_name(column.name);
        if (base.empty())
            base = c_format("COL%d", column.position);
        std::string chosen = base;
        for (int k = 2; std::find(taken.begin(), taken.end(), chosen) != taken.end(); ++k)
            chosen = c_format("%s_%d", base.c_str(), k);
        taken.push_back(chosen);
        column.file_name = chosen + ".DAT";
    }
}

} // namespace

bool is_delimited_text_name(std::string_view name)
{
    if (name.size() < 4)
        return false;
    const std::string_view tail = name.substr(name.size() - 4);
    return equal_no_case(tail, ".csv") || equal_no_case(tail, ".tsv");
}

CsvImport import_delimited_file(const std::string& path, const ImportOptions& options)
{
    FileBytes bytes;
    if (!read_whole_file(path, bytes))
        return failure(c_format("Impossibile aprire il file %s", path.c_str()));
    return import_delimited_text(std::string_view(bytes.data.get(), bytes.size), path, options);
}

CsvImport import_delimited_text(std::string_view text, const std::string& name,
                                const ImportOptions& options)
{
    const char* file = name.c_str();
    if (const void* nul = std::memchr(text.data(), '\0', text.size()))
        return failure(c_format("Il file %s non è un file di testo (riga %ld)", file,
                                1 + count_line_ends(text.data(), static_cast<const char*>(nul))));
    if (text.starts_with("\xEF\xBB\xBF"))
        text.remove_prefix(3);
    if (text.size() >= std::numeric_limits<std::uint32_t>::max())
        return failure(c_format("Il file %s è troppo grande per essere importato", file));

    const Choice choice = choose_separator(text, options.decimal_mark);
    Tokenizer tokens(text, choice.separator); // owns the unescaped cells of the table
    Table table;
    if (std::string problem = read_table(text, choice, tokens, file, table); !problem.empty())
        return failure(std::move(problem));

    CsvImport import;
    import.separator = choice.separator;
    char mark = options.decimal_mark;
    if (mark == 0) {
        if (choice.comma_or_columns || (table.points > 0 && table.commas > 0)) {
            import.status = ImportStatus::decimal_ambiguous;
            return import;
        }
        mark = table.commas > 0 ? ',' : '.';
    }
    import.decimal_mark = mark;

    const std::vector<ColumnShape> shapes = find_header(table, mark, import);
    import.data_rows = static_cast<long>(table.lines.size()) - (import.header ? 1 : 0);
    std::vector<ImportedColumn> columns = numeric_columns(table, shapes, import);
    if (columns.empty()) {
        std::string problem = c_format("Il file %s non ha colonne numeriche", file);
        for (const SkippedColumn& column : import.skipped)
            if (column.line != 0) {
                c_append(problem, ": nella colonna %s, riga %ld, un valore non è un numero",
                         column.name.c_str(), column.line);
                break;
            }
        return failure(std::move(problem));
    }
    if (std::string problem = apply_missing_policy(columns, options.missing, file, import);
        !problem.empty())
        return failure(std::move(problem));
    name_files(columns);
    import.columns = std::move(columns);
    import.status = ImportStatus::imported;
    return import;
}

std::string import_summary(const CsvImport& import, const std::string& source,
                           const std::vector<std::string>& written)
{
    std::string text;
    const long length =
        import.columns.empty() ? 0 : static_cast<long>(import.columns[0].values.size());
    if (written.empty()) {
        text = c_format("Da %s non è stato scritto nessun file.", source.c_str());
    } else {
        text = c_format("Da %s: ", source.c_str());
        for (std::size_t i = 0; i < written.size(); ++i)
            text += (i ? ", " : "") + written[i];
        c_append(text, " (%ld %s%s).", length, length == 1 ? "valore" : "valori",
                 written.size() == 1 ? "" : " ciascuno");
    }
    if (!import.skipped.empty()) {
        text += import.skipped.size() == 1 ? "\nColonna non numerica tralasciata: "
                                           : "\nColonne non numeriche tralasciate: ";
        for (std::size_t i = 0; i < import.skipped.size(); ++i)
            text += (i ? ", " : "") + column_label(import.skipped[i]);
        text += '.';
    }
    if (import.missing > 0) {
        if (import.policy == MissingPolicy::interpolate)
            c_append(text, "\nValori mancanti: %ld, di cui %ld %s", import.missing,
                     import.interpolated, import.interpolated == 1 ? "interpolato" : "interpolati");
        else
            c_append(text, "\nValori mancanti: %ld", import.missing);
        if (import.rows_left_out > 0)
            c_append(text,
                     import.policy == MissingPolicy::interpolate
                         ? "; righe tralasciate all'inizio o alla fine: %ld"
                         : "; righe tralasciate in ogni colonna: %ld",
                     import.rows_left_out);
        text += '.';
    }
    return text;
}

} // namespace quilmor
