// The delimited-text import. The file is read whole and split into cells that point into it
// (delimited_text.h); then every cell is classified once, in parallel for a large file, the header
// and the numeric columns are found, the numbers converted, the missing values dealt with and the
// series named.
#include "files/csv_import.h"

#include "files/c_format.h"
#include "files/delimited_text.h"
#include "files/huge_pages.h"
#include "files/number_text.h"
#include "threads/run_parts.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <limits>
#include <memory>
#include <new>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_map>
#include <unordered_set>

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
// sixteen and at most the processors there are.
constexpr std::size_t max_parts = 16;
std::size_t part_count(std::size_t n)
{
    return pass_parts(n, std::size_t{1} << 16, max_parts);
}

// The whole contents of a regular file; false when it cannot be opened or read, or is not a
// regular file (a folder, a pipe or a device could hang or never end).
struct FileBytes {
    std::unique_ptr<char[]> data;
    std::size_t size = 0;
};

// Reads bytes [offset, offset + size) of `fd` into `buffer`: answers how many it read before the
// end of the file, or failed_read.
constexpr std::size_t failed_read = static_cast<std::size_t>(-1);
std::size_t read_at(int fd, char* buffer, std::size_t size, std::size_t offset)
{
    std::size_t done = 0;
    while (done < size) {
        const ssize_t n =
            ::pread(fd, buffer + done, size - done, static_cast<off_t>(offset + done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return failed_read;
        if (n == 0)
            break;
        done += static_cast<std::size_t>(n);
    }
    return done;
}

bool read_whole_file(const std::string& path, FileBytes& bytes)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return false;
    // Closed however this ends, the memory running short included.
    const struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    struct stat st {};
    bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    // One byte more than the size, so that a file grown since fstat is noticed and read on.
    const std::size_t expected = ok ? static_cast<std::size_t>(st.st_size) : 0;
    std::size_t capacity = expected + 1;
    // The file's bytes that cannot be had are memory that runs short, as for anything else the
    // import holds (std::bad_alloc), not a file that cannot be read.
    if (ok) {
        bytes.data.reset(new char[capacity]);
        advise_huge_pages(bytes.data.get(), capacity);
    }
    if (ok) {
        // A large file is read in parts on several threads, each touching its own pages.
        const std::size_t parts =
            std::clamp<std::size_t>(expected >> 23, 1, thread_count(max_parts));
        std::vector<std::size_t> got(parts);
        run_parts(parts, [&](std::size_t k) {
            const std::size_t first = expected / parts * k;
            const std::size_t last = k + 1 == parts ? expected : expected / parts * (k + 1);
            got[k] = read_at(fd, bytes.data.get() + first, last - first, first);
        });
        // The bytes run on up to the first part the file ended in (it became shorter).
        for (std::size_t k = 0; k < parts && ok; ++k) {
            const std::size_t first = expected / parts * k;
            const std::size_t last = k + 1 == parts ? expected : expected / parts * (k + 1);
            if (got[k] == failed_read)
                ok = false;
            else
                bytes.size += got[k];
            if (got[k] < last - first)
                break;
        }
    }
    while (ok) {
        if (bytes.size == capacity) {
            std::unique_ptr<char[]> grown(new char[capacity * 2]);
            std::memcpy(grown.get(), bytes.data.get(), bytes.size);
            bytes.data = std::move(grown);
            capacity *= 2;
        }
        const std::size_t n =
            read_at(fd, bytes.data.get() + bytes.size, capacity - bytes.size, bytes.size);
        if (n == failed_read || n == 0) {
            ok = n == 0;
            break;
        }
        bytes.size += n;
    }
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

// The file split into rows of `width` cells, with the shape of each cell. The cells themselves
// are not kept (they would take many times the file's size): a row is split again where its
// cells are needed (RowReader), from where its reading begins.
struct Table {
    std::string_view text;
    char separator = 0;
    std::size_t width = 0;
    std::vector<std::uint32_t> starts; // where the reading of each row begins in the text
    std::vector<std::uint32_t> lines;  // the line on which each row starts
    std::vector<Shape> shapes;
    std::array<long, shape_count> counts{}; // the cells of each shape
    // The values of the columns converted as the text was split (converted[c]), for rows 1 on
    // (row r at r - 1; its room is one more, for row 0 in front) and row 0 in first_values: a
    // cell of a number shape as value_of reads it, NaN for any other. Beside them, by column,
    // the missing cells of rows 1 on and the first of those rows whose number is beyond the
    // range of a double, plus one (0 for none). Nothing is converted when `converted` is empty.
    std::vector<char> converted;
    std::vector<std::vector<double>> values;
    std::vector<double> first_values;
    std::vector<long> missing;
    std::vector<std::size_t> first_out_of_range;
};

// The rows of a table from row `first` on, split again one after the other; the cells of a row
// point into the text or into the reader's copies of quoted cells, until the next row is read.
class RowReader {
  public:
    RowReader(const Table& table, std::size_t first)
        : tokens_(table.text.substr(table.starts[first]), table.separator)
    {
        cells_.reserve(table.width);
    }
    const std::vector<Cell>& next()
    {
        cells_.clear();
        tokens_.clear_copies();
        tokens_.next(cells_);
        return cells_;
    }

  private:
    Tokenizer tokens_;
    std::vector<Cell> cells_;
};

// One stretch of the text split on its own: the shapes of its cells, where its rows begin and
// the lines they start on (counted from the stretch's start), the first row of another length,
// and its line ends (for the line numbers of the stretches after it).
struct Piece {
    std::vector<Shape> shapes;
    std::vector<std::uint32_t> starts;
    std::vector<std::uint32_t> lines;
    long odd_line = 0; // the first row that has not `fields` cells, 0 for none
    long odd_count = 0;
    long line_ends = 0;
    std::array<long, shape_count> counts{};
};

// Reads the rows of `tokens`, which reads the text from `offset` on.
void read_piece(Tokenizer& tokens, std::string_view stretch, std::size_t offset, long fields,
                std::size_t cells_expected, Piece& piece)
{
    reserve_on_huge_pages(piece.shapes, cells_expected);
    const std::size_t rows_expected = cells_expected / static_cast<std::size_t>(fields) + 16;
    reserve_on_huge_pages(piece.starts, rows_expected);
    reserve_on_huge_pages(piece.lines, rows_expected);
    std::vector<Cell> cells;
    for (;;) {
        const auto start = static_cast<std::uint32_t>(
            offset + static_cast<std::size_t>(tokens.position() - stretch.data()));
        cells.clear();
        tokens.clear_copies();
        const long n = tokens.next(cells);
        if (n < 0)
            break;
        if (n != fields) {
            piece.odd_line = tokens.record_line();
            piece.odd_count = n;
            break;
        }
        piece.starts.push_back(start);
        piece.lines.push_back(static_cast<std::uint32_t>(tokens.record_line()));
        for (const Cell& cell : cells) {
            const Shape s = classify(cell.view());
            piece.shapes.push_back(s);
            ++piece.counts[s];
        }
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

// The records and line ends of a stretch without quotes, counted as Tokenizer::next reads them
// from the line ends alone: a line is a record unless it holds blanks only. False when the
// stretch has a CR without an LF after it (the tokenizer is left to count such text).
bool count_records(std::string_view stretch, char separator, std::size_t& records, long& line_ends)
{
    const char* p = stretch.data();
    const char* const end = p + stretch.size();
    const bool trim_tab = separator != '\t';
    // Counted here and handed over at the end: the callers' counts lie side by side, where the
    // stores of several threads would take the same cache line from one another at every line.
    std::size_t found = 0;
    long ends = 0;
    while (p != end) {
        const auto rest = static_cast<std::size_t>(end - p);
        const char* nl = static_cast<const char*>(std::memchr(p, '\n', rest));
        const char* const line_end = nl ? nl : end;
        if (const void* cr = std::memchr(p, '\r', static_cast<std::size_t>(line_end - p));
            cr && static_cast<const char*>(cr) + 1 != nl)
            return false;
        const char* q = p;
        while (q != line_end && (*q == ' ' || (*q == '\t' && trim_tab)))
            ++q;
        found += q != line_end && *q != '\r';
        if (!nl)
            break;
        ++ends;
        p = nl + 1;
    }
    records = found;
    line_ends = ends;
    return true;
}

// Whether a cell of `shape` is a number converted as the text is split: one without groups of
// digits, which value_of reads.
bool converted_shape(Shape shape)
{
    return shape == shape_integer || shape == shape_point || shape == shape_comma ||
           shape == shape_point3 || shape == shape_comma3;
}

// The columns whose values are converted as the text is split: all but those whose cell on the
// second row, always a data row, is a text, which no column of numbers holds.
std::vector<char> columns_to_convert(std::string_view text, const Choice& choice)
{
    const auto width = static_cast<std::size_t>(choice.fields);
    std::vector<char> convert(width, 1);
    Tokenizer tokens(text, choice.separator);
    std::vector<Cell> cells;
    if (tokens.next(cells) < 0)
        return convert;
    cells.clear();
    if (tokens.next(cells) != choice.fields)
        return convert;
    for (std::size_t c = 0; c < width; ++c) {
        const Shape s = classify(cells[c].view());
        convert[c] = s == shape_missing || converted_shape(s);
    }
    return convert;
}

// What the reading of one stretch in place found besides the table's rows.
struct StretchReading {
    std::size_t rows = 0;
    long odd_line = 0; // the first row that has not `fields` cells (from the stretch's start)
    long odd_count = 0;
    bool overrun = false; // more rows than counted
    std::array<long, shape_count> counts{};
    std::vector<long> missing;                   // by column, of rows 1 on
    std::vector<std::size_t> first_out_of_range; // by column, as in Table
};

// Splits a stretch whose rows are rows first_row .. first_row + rows of the table straight into
// their places: the shapes, starts and lines, and the values of the converted columns.
void read_stretch_in_place(std::string_view stretch, std::size_t offset, char separator,
                           std::size_t first_row, std::size_t rows, long line_before, Table& table,
                           StretchReading& reading)
{
    const std::size_t width = table.width;
    // The counts are the thread's own until the end, away from those of the other stretches.
    std::array<long, shape_count> counts{};
    std::vector<long> missing(width);
    std::vector<std::size_t> first_out_of_range(width);
    Tokenizer tokens(stretch, separator);
    std::vector<Cell> cells;
    cells.reserve(width);
    std::size_t r = first_row;
    for (;;) {
        const auto start = static_cast<std::uint32_t>(
            offset + static_cast<std::size_t>(tokens.position() - stretch.data()));
        cells.clear();
        const long n = tokens.next(cells);
        if (n < 0)
            break;
        if (static_cast<std::size_t>(n) != width) {
            reading.odd_line = tokens.record_line();
            reading.odd_count = n;
            break;
        }
        if (r == first_row + rows) {
            reading.overrun = true;
            break;
        }
        table.starts[r] = start;
        table.lines[r] = static_cast<std::uint32_t>(line_before + tokens.record_line());
        Shape* const shapes = table.shapes.data() + r * width;
        for (std::size_t c = 0; c < width; ++c) {
            const Shape s = classify(cells[c].view());
            shapes[c] = s;
            ++counts[s];
            if (!table.converted[c])
                continue;
            double v = std::numeric_limits<double>::quiet_NaN();
            if (converted_shape(s)) {
                v = value_of(cells[c].view());
                if (std::isnan(v) && r > 0 && first_out_of_range[c] == 0)
                    first_out_of_range[c] = r + 1;
            } else if (s == shape_missing && r > 0) {
                ++missing[c];
            }
            if (r == 0)
                table.first_values[c] = v;
            else
                table.values[c][r - 1] = v;
        }
        ++r;
    }
    reading.rows = r - first_row;
    reading.counts = counts;
    reading.missing = std::move(missing);
    reading.first_out_of_range = std::move(first_out_of_range);
}

// The message for the row at `line` of the file that has `count` cells, not `fields`.
std::string odd_row_problem(const char* file, long line, long count, long fields)
{
    return c_format("Il file %s, riga %ld: %ld %s invece di %ld", file, line, count,
                    count == 1 ? "campo" : "campi", fields);
}

// The single pass over a text without quotes: the records of every stretch counted first, on
// threads, so that each stretch is then split, classified and converted straight into its
// rows' places. Answers false, the table left empty, when the counting cannot tell (a CR alone)
// or the rows are not those counted; the failure's message goes to `problem`.
bool read_table_in_place(std::string_view text, const Choice& choice,
                         const std::vector<std::size_t>& starts, const char* file, Table& table,
                         std::string& problem)
{
    const std::size_t parts = starts.size() - 1;
    std::vector<std::size_t> records(parts);
    std::vector<long> line_ends(parts);
    std::vector<char> counted(parts);
    parallel_for(parts, parts, [&](std::size_t from, std::size_t to, std::size_t) {
        for (std::size_t k = from; k < to; ++k)
            counted[k] = count_records(text.substr(starts[k], starts[k + 1] - starts[k]),
                                       choice.separator, records[k], line_ends[k]);
    });
    if (std::find(counted.begin(), counted.end(), 0) != counted.end())
        return false;
    std::vector<std::size_t> first_row(parts + 1);
    std::vector<long> line_before(parts + 1);
    for (std::size_t k = 0; k < parts; ++k) {
        first_row[k + 1] = first_row[k] + records[k];
        line_before[k + 1] = line_before[k] + line_ends[k];
    }
    const std::size_t rows = first_row[parts];
    if (rows == 0 || rows > static_cast<std::size_t>(INT_MAX))
        return false;
    const auto width = static_cast<std::size_t>(choice.fields);
    table.text = text;
    table.separator = choice.separator;
    table.width = width;
    table.converted = columns_to_convert(text, choice);
    table.values.resize(width);
    table.first_values.assign(width, 0.0);
    std::vector<std::size_t> converted;
    for (std::size_t c = 0; c < width; ++c)
        if (table.converted[c])
            converted.push_back(c);
    // The arrays are had (and their pages first touched) side by side.
    run_parts(3 + converted.size(), [&](std::size_t k) {
        if (k == 0) {
            reserve_on_huge_pages(table.shapes, rows * width);
            table.shapes.resize(rows * width);
        } else if (k == 1) {
            reserve_on_huge_pages(table.starts, rows);
            table.starts.resize(rows);
        } else if (k == 2) {
            reserve_on_huge_pages(table.lines, rows);
            table.lines.resize(rows);
        } else {
            std::vector<double>& values = table.values[converted[k - 3]];
            reserve_on_huge_pages(values, rows);
            values.resize(rows - 1);
        }
    });
    std::vector<StretchReading> readings(parts);
    parallel_for(parts, parts, [&](std::size_t from, std::size_t to, std::size_t) {
        for (std::size_t k = from; k < to; ++k)
            read_stretch_in_place(text.substr(starts[k], starts[k + 1] - starts[k]), starts[k],
                                  choice.separator, first_row[k], records[k], line_before[k], table,
                                  readings[k]);
    });
    table.missing.assign(width, 0);
    table.first_out_of_range.assign(width, 0);
    for (std::size_t k = 0; k < parts; ++k) {
        const StretchReading& reading = readings[k];
        if (reading.odd_line != 0) {
            problem = odd_row_problem(file, line_before[k] + reading.odd_line, reading.odd_count,
                                      choice.fields);
            return true;
        }
        if (reading.overrun || reading.rows != records[k]) {
            table = Table{};
            return false;
        }
        for (std::size_t s = 0; s < shape_count; ++s)
            table.counts[s] += reading.counts[s];
        for (std::size_t c = 0; c < width; ++c) {
            table.missing[c] += reading.missing[c];
            if (table.first_out_of_range[c] == 0)
                table.first_out_of_range[c] = reading.first_out_of_range[c];
        }
    }
    return true;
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
    const bool quoted = std::memchr(text.data(), '"', text.size()) != nullptr;
    const std::size_t parts = quoted ? 1 : part_count(text.size() >> 4);
    const std::vector<std::size_t> starts = stretch_starts(text, parts);
    if (std::string problem;
        !quoted && read_table_in_place(text, choice, starts, file, table, problem))
        return problem;
    std::vector<Piece> pieces(parts);
    const auto expected = [&](std::size_t k) {
        return static_cast<std::size_t>(
            static_cast<double>(starts[k + 1] - starts[k]) * cells_per_byte * 1.05 + 16);
    };
    if (parts == 1) {
        read_piece(tokens, text, 0, fields, expected(0), pieces[0]);
    } else {
        parallel_for(parts, parts, [&](std::size_t from, std::size_t to, std::size_t) {
            for (std::size_t k = from; k < to; ++k) {
                const std::string_view stretch = text.substr(starts[k], starts[k + 1] - starts[k]);
                Tokenizer stretch_tokens(stretch, choice.separator);
                read_piece(stretch_tokens, stretch, starts[k], fields, expected(k), pieces[k]);
                pieces[k].line_ends = stretch_tokens.line() - 1;
            }
        });
    }
    if (tokens.failed())
        return c_format("Il file %s, riga %ld: virgolette aperte e mai chiuse", file,
                        tokens.open_quote_line());
    long first_line = 0; // the line ends before the stretch
    std::size_t cells = 0, rows = 0;
    table.text = text;
    table.separator = choice.separator;
    for (const Piece& piece : pieces) {
        if (piece.odd_line != 0)
            return odd_row_problem(file, first_line + piece.odd_line, piece.odd_count, fields);
        first_line += piece.line_ends;
        cells += piece.shapes.size();
        rows += piece.lines.size();
        for (std::size_t k = 0; k < shape_count; ++k)
            table.counts[k] += piece.counts[k];
    }
    if (rows == 0)
        return c_format("Il file %s è vuoto", file);
    if (rows > static_cast<std::size_t>(INT_MAX))
        return c_format("Il file %s ha troppe righe", file);
    table.width = static_cast<std::size_t>(fields);
    if (parts == 1) {
        table.shapes = std::move(pieces[0].shapes);
        table.starts = std::move(pieces[0].starts);
        table.lines = std::move(pieces[0].lines);
    } else {
        // Each piece is copied to its place on a thread of its own, and given back there; the
        // three arrays are had (and their pages first touched) side by side.
        run_parts(3, [&](std::size_t k) {
            if (k == 0) {
                reserve_on_huge_pages(table.shapes, cells);
                table.shapes.resize(cells);
            } else if (k == 1) {
                reserve_on_huge_pages(table.starts, rows);
                table.starts.resize(rows);
            } else {
                reserve_on_huge_pages(table.lines, rows);
                table.lines.resize(rows);
            }
        });
        std::vector<std::size_t> first_cell(parts), first_row(parts);
        std::vector<long> line_before(parts);
        for (std::size_t k = 1; k < parts; ++k) {
            first_cell[k] = first_cell[k - 1] + pieces[k - 1].shapes.size();
            first_row[k] = first_row[k - 1] + pieces[k - 1].lines.size();
            line_before[k] = line_before[k - 1] + pieces[k - 1].line_ends;
        }
        parallel_for(parts, parts, [&](std::size_t from, std::size_t to, std::size_t) {
            for (std::size_t k = from; k < to; ++k) {
                Piece& piece = pieces[k];
                std::copy(piece.shapes.begin(), piece.shapes.end(),
                          table.shapes.begin() + static_cast<std::ptrdiff_t>(first_cell[k]));
                std::copy(piece.starts.begin(), piece.starts.end(),
                          table.starts.begin() + static_cast<std::ptrdiff_t>(first_row[k]));
                std::transform(piece.lines.begin(), piece.lines.end(),
                               table.lines.begin() + static_cast<std::ptrdiff_t>(first_row[k]),
                               [&](std::uint32_t line) {
                                   return static_cast<std::uint32_t>(line_before[k] + line);
                               });
                piece = Piece{};
            }
        });
    }
    return {};
}

// What a column's data rows hold under the decimal mark.
struct ColumnShape {
    long numbers = 0;
    long integers = 0; // of the numbers, those without a decimal mark
    long texts = 0;
    std::size_t first_text = 0; // the row of its first text
};

// The shapes of the columns over rows from_row to the end.
std::vector<ColumnShape> column_shapes(const Table& table, std::size_t from_row, char mark,
                                       bool thousands)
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
                if (is_number(s, mark, thousands)) {
                    ++column.numbers;
                    column.integers += s == shape_integer;
                } else if (s != shape_missing && column.texts++ == 0)
                    column.first_text = r;
            }
    });
    std::vector<ColumnShape> all(width);
    for (const std::vector<ColumnShape>& part : parts)
        for (std::size_t c = 0; c < part.size(); ++c) {
            if (all[c].texts == 0)
                all[c].first_text = part[c].first_text;
            all[c].numbers += part[c].numbers;
            all[c].integers += part[c].integers;
            all[c].texts += part[c].texts;
        }
    return all;
}

// Whether the integers of the first row over numeric columns look like names rather than data:
// all of them integers over columns whose numbers below are all fractions, or a run of years
// (two or more integers from 1000 to 2999 rising by one step of at most 10).
bool first_row_may_name(const Table& table, const std::vector<ColumnShape>& below, char mark,
                        bool thousands)
{
    RowReader reader(table, 0);
    const std::vector<Cell>& first = reader.next();
    bool over_fractions = true;
    long integers = 0;
    std::vector<long> years;
    bool run = true;
    for (std::size_t c = 0; c < table.width; ++c) {
        const Shape s = table.shapes[c];
        if (!is_number(s, mark, thousands) || below[c].numbers == 0)
            continue;
        if (s != shape_integer)
            return false;
        ++integers;
        over_fractions = over_fractions && below[c].integers == 0;
        const double v = value_of(first[c].view());
        run = run && v >= 1000 && v <= 2999;
        if (run)
            years.push_back(static_cast<long>(v));
    }
    if (integers == 0)
        return false;
    if (over_fractions)
        return true;
    if (!run || years.size() < 2)
        return false;
    const long step = years[1] - years[0];
    if (step < 1 || step > 10)
        return false;
    for (std::size_t k = 2; k < years.size(); ++k)
        if (years[k] - years[k - 1] != step)
            return false;
    return true;
}

// Sets import.header: the first row is a header when it has a text over a column whose other
// cells are numbers, or when it has no number and some text; `header` says so instead unless it
// is HeaderRow::find. `ambiguous` tells when the first row was taken for data but its numbers
// may be names (first_row_may_name). Answers the columns' shapes over the data rows.
std::vector<ColumnShape> find_header(const Table& table, char mark, bool thousands,
                                     HeaderRow header, CsvImport& import, bool& ambiguous)
{
    std::vector<ColumnShape> below = column_shapes(table, 1, mark, thousands);
    bool text_over_numbers = false, no_number = true, some_text = false;
    for (std::size_t c = 0; c < table.width; ++c) {
        const Shape s = table.shapes[c];
        const bool text = !is_number(s, mark, thousands) && s != shape_missing;
        some_text = some_text || text;
        no_number = no_number && !is_number(s, mark, thousands);
        text_over_numbers =
            text_over_numbers || (text && below[c].texts == 0 && below[c].numbers > 0);
    }
    import.header = text_over_numbers || (no_number && some_text);
    ambiguous = header == HeaderRow::find && !import.header && table.lines.size() > 1 &&
                first_row_may_name(table, below, mark, thousands);
    if (header != HeaderRow::find)
        import.header = header == HeaderRow::names;
    if (!import.header)
        for (std::size_t c = 0; c < table.width; ++c) {
            const Shape s = table.shapes[c];
            if (is_number(s, mark, thousands)) {
                ++below[c].numbers;
            } else if (s != shape_missing) {
                ++below[c].texts;
                below[c].first_text = 0;
            }
        }
    return below;
}

// The value of a number cell under the decimal mark: a point3 or comma3 cell whose mark is not
// the decimal mark has its thousands grouped.
double cell_value(std::string_view cell, Shape shape, char mark)
{
    if (is_grouped(shape) || (shape == shape_point3 && mark == ',') ||
        (shape == shape_comma3 && mark == '.'))
        return grouped_value_of(cell, mark);
    return value_of(cell);
}

// The decimal mark and whether the other mark groups thousands, as the options give them or the
// cells show them; the mark is 0 when the file cannot tell.
struct Marks {
    char mark = 0;
    bool thousands = false;
    bool grouping_question = false; // every comma number may group thousands ("1,234")
};

Marks decide_marks(const Table& table, const Choice& choice, const ImportOptions& options)
{
    const long points = table.counts[shape_point], commas = table.counts[shape_comma];
    const long points3 = table.counts[shape_point3], commas3 = table.counts[shape_comma3];
    Marks marks{options.decimal_mark, options.thousands, false};
    if (marks.mark != 0 || choice.comma_or_columns)
        return marks;
    if (!options.thousands) {
        if (points + points3 > 0 && commas + commas3 > 0)
            return marks; // both marks in numbers
        if (commas3 > 0 && commas == 0) {
            marks.grouping_question = true; // "1,234" is 1.234 or 1234
            return marks;
        }
        marks.mark = commas + commas3 > 0 ? ',' : '.';
        return marks;
    }
    // With thousands grouped, a mark followed by other than three digits, or after the groups,
    // is the decimal mark; failing that, the mark that appears groups.
    const bool point_decimal = points > 0 || table.counts[shape_grouped_point] > 0;
    const bool comma_decimal = commas > 0 || table.counts[shape_grouped_comma] > 0;
    if (point_decimal != comma_decimal)
        marks.mark = point_decimal ? '.' : ',';
    else if (!point_decimal && (points3 > 0) != (commas3 > 0))
        marks.mark = points3 > 0 ? ',' : '.';
    else if (!point_decimal && points3 == 0)
        marks.mark = '.'; // no mark at all: the grouping is by blanks or apostrophes
    return marks;
}

// The first data rows as they are read: the values of the imported columns in their exact form.
ImportPreview make_preview(const Table& table, const CsvImport& import,
                           const std::vector<ImportedColumn>& columns)
{
    constexpr std::size_t shown_rows = 5;
    ImportPreview preview;
    preview.kept.assign(table.width, false);
    preview.headings.resize(table.width);
    RowReader reader(table, 0);
    if (import.header) {
        const std::vector<Cell>& names = reader.next();
        for (std::size_t c = 0; c < table.width; ++c)
            preview.headings[c] = as_utf8(names[c].view());
    }
    for (const ImportedColumn& column : columns) {
        const auto c = static_cast<std::size_t>(column.position - 1);
        preview.kept[c] = true;
        preview.headings[c] = column.file_name;
    }
    const std::size_t first = import.header ? 1 : 0;
    for (std::size_t r = first; r < table.lines.size() && r < first + shown_rows; ++r) {
        const std::vector<Cell>& cells = reader.next();
        std::vector<std::string>& row = preview.rows.emplace_back(table.width);
        for (std::size_t c = 0; c < table.width; ++c) {
            const Shape shape = table.shapes[r * table.width + c];
            if (!preview.kept[c]) {
                row[c] = as_utf8(cells[c].view());
            } else if (shape != shape_missing) {
                char text[64];
                const double v = cell_value(cells[c].view(), shape, import.decimal_mark);
                row[c].assign(text, std::to_chars(text, text + sizeof text, v).ptr);
            }
        }
    }
    return preview;
}

// The first cell of `shape`, for the question that names it.
std::string first_cell_of(const Table& table, Shape shape)
{
    const auto at = std::find(table.shapes.begin(), table.shapes.end(), shape);
    if (at == table.shapes.end())
        return {};
    const auto i = static_cast<std::size_t>(at - table.shapes.begin());
    RowReader reader(table, i / table.width);
    return std::string(reader.next()[i % table.width].view());
}

// The numeric columns with their values, NaN where one is missing; the others go to
// import.skipped. The values converted as the text was split are taken over; the numbers of any
// other column are converted in one pass over the rows, each row split again.
std::vector<ImportedColumn> numeric_columns(Table& table, const std::vector<ColumnShape>& shapes,
                                            CsvImport& import)
{
    const char mark = import.decimal_mark;
    const std::size_t first_row = import.header ? 1 : 0;
    const std::size_t rows = table.lines.size();
    std::vector<std::string> headers(table.width);
    if (import.header) {
        RowReader reader(table, 0);
        const std::vector<Cell>& names = reader.next();
        for (std::size_t c = 0; c < table.width; ++c)
            headers[c] = as_utf8(names[c].view());
    }
    std::vector<ImportedColumn> columns;
    std::vector<std::size_t> numeric; // the positions of the columns in `columns`
    for (std::size_t c = 0; c < table.width; ++c) {
        const ColumnShape& shape = shapes[c];
        if (shape.texts > 0 || shape.numbers == 0)
            continue;
        ImportedColumn& column = columns.emplace_back();
        column.position = static_cast<int>(c + 1);
        column.name = headers[c];
        numeric.push_back(c);
    }
    // The values converted as the text was split are those of the decimal mark unless a number
    // groups its digits under it.
    const bool grouped_under_mark = table.counts[shape_grouped_point] +
                                            table.counts[shape_grouped_comma] +
                                            table.counts[shape_grouped_either] >
                                        0 ||
                                    (mark == ',' && table.counts[shape_point3] > 0) ||
                                    (mark == '.' && table.counts[shape_comma3] > 0);
    const bool use_converted = !table.converted.empty() && !grouped_under_mark;
    std::vector<std::size_t> reread; // the columns whose rows are split again, by k
    for (std::size_t k = 0; k < columns.size(); ++k)
        if (!use_converted || !table.converted[numeric[k]])
            reread.push_back(k);
    // The columns' values are had side by side, their pages first touched on several threads.
    parallel_for(reread.size(),
                 std::min(reread.size(), part_count((rows - first_row) * reread.size())),
                 [&](std::size_t from, std::size_t to, std::size_t) {
                     for (std::size_t i = from; i < to; ++i) {
                         std::vector<double>& values = columns[reread[i]].values;
                         reserve_on_huge_pages(values, rows - first_row);
                         values.resize(rows - first_row);
                     }
                 });
    const std::size_t n = rows - first_row;
    const std::size_t parts = reread.empty() ? 1 : part_count(n * reread.size());
    // By part and column: the missing cells, and the first row with a value beyond the range of
    // a double, plus one (0 for none).
    std::vector<long> missing(parts * columns.size());
    std::vector<std::size_t> bad_row(parts * columns.size());
    if (use_converted) {
        // The converted columns are taken over; with row 0 a data row, its value goes in front
        // (into room kept for it) and its cell counts.
        for (std::size_t k = 0; k < columns.size(); ++k) {
            const std::size_t c = numeric[k];
            if (!table.converted[c])
                continue;
            std::vector<double>& values = columns[k].values;
            values = std::move(table.values[c]);
            missing[k] = table.missing[c];
            bad_row[k] = table.first_out_of_range[c];
            if (first_row == 0) {
                const Shape shape = table.shapes[c];
                const double v = table.first_values[c];
                values.insert(values.begin(), v);
                if (shape == shape_missing)
                    ++missing[k];
                else if (std::isnan(v))
                    bad_row[k] = 1;
            }
        }
        // Those of the other columns are not needed.
        std::vector<std::vector<double>>().swap(table.values);
    }
    if (!reread.empty() && n > 0)
        parallel_for(n, parts, [&](std::size_t from, std::size_t to, std::size_t part) {
            if (from == to)
                return;
            RowReader reader(table, first_row + from);
            for (std::size_t r = first_row + from; r < first_row + to; ++r) {
                const std::vector<Cell>& cells = reader.next();
                for (const std::size_t k : reread) {
                    const std::size_t c = numeric[k];
                    const Shape shape = table.shapes[r * table.width + c];
                    double& v = columns[k].values[r - first_row];
                    if (shape == shape_missing) {
                        v = std::numeric_limits<double>::quiet_NaN();
                        ++missing[part * columns.size() + k];
                    } else if (v = cell_value(cells[c].view(), shape, mark);
                               std::isnan(v) && bad_row[part * columns.size() + k] == 0) {
                        bad_row[part * columns.size() + k] = r + 1;
                    }
                }
            }
        });
    std::vector<ImportedColumn> kept;
    std::size_t k = 0;
    for (std::size_t c = 0; c < table.width; ++c) {
        const ColumnShape& shape = shapes[c];
        SkippedColumn skipped{static_cast<int>(c + 1),
                              headers[c].empty() ? c_format("colonna %zu", c + 1) : headers[c], 0};
        if (k == columns.size() || numeric[k] != c) {
            if (shape.numbers > shape.texts)
                skipped.line = table.lines[shape.first_text];
            // A column with nothing in it and no name says nothing worth a word.
            if (shape.numbers > 0 || shape.texts > 0 || !headers[c].empty())
                import.skipped.push_back(skipped);
            continue;
        }
        ImportedColumn& column = columns[k];
        for (std::size_t t = 0; t < parts; ++t) {
            column.missing += missing[t * columns.size() + k];
            if (bad_row[t * columns.size() + k] != 0 && skipped.line == 0)
                skipped.line = table.lines[bad_row[t * columns.size() + k] - 1];
        }
        ++k;
        if (skipped.line != 0) {
            skipped.out_of_range = true;
            import.skipped.push_back(skipped);
            std::vector<double>().swap(column.values);
        } else {
            kept.push_back(std::move(column));
        }
    }
    return kept;
}

// Applies the missing-value policy to `columns` (NaN for a missing value) and counts in
// `import`; answers the failure's message when no row is left, empty otherwise.
std::string apply_missing_policy(std::vector<ImportedColumn>& columns, MissingPolicy policy,
                                 const char* file, CsvImport& import, std::vector<char>& keep)
{
    const std::size_t n = columns.front().values.size();
    std::size_t keep_from = 0, keep_to = n; // interpolate: the rows kept
    keep.clear();                           // the rows kept in every column
    for (const ImportedColumn& column : columns)
        import.missing += column.missing;
    import.policy = policy;
    if (import.missing == 0) {
        // Nothing to fill in or leave out: every row is kept as it is.
        keep.assign(n, 1);
        return {};
    }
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

// The cells of the first column made only of texts, for the rows kept.
void keep_text_column(const Table& table, const std::vector<ColumnShape>& shapes, CsvImport& import,
                      const std::vector<char>& keep)
{
    const std::size_t first_row = import.header ? 1 : 0;
    const std::size_t n = table.lines.size() - first_row;
    std::size_t c = 0;
    while (c < table.width && !(shapes[c].numbers == 0 && shapes[c].texts > 0 &&
                                static_cast<std::size_t>(shapes[c].texts) == n))
        ++c;
    if (c == table.width)
        return;
    import.text_column = static_cast<int>(c + 1);
    RowReader reader(table, first_row);
    for (std::size_t r = 0; r < n; ++r) {
        const std::vector<Cell>& cells = reader.next();
        if (keep[r])
            import.text_cells.push_back(as_utf8(cells[c].view()));
    }
}

// File names from the header, else by position; a name taken earlier gets a number, the next
// one its base has not yet given, so that naming stays linear in the number of columns.
void name_files(std::vector<ImportedColumn>& columns)
{
    std::unordered_set<std::string> taken;
    std::unordered_map<std::string, int> next_number;
    taken.reserve(columns.size());
    for (ImportedColumn& column : columns) {
        std::string base = safe_name(column.name);
        if (base.empty())
            base = c_format("COL%d", column.position);
        std::string chosen = base;
        if (taken.contains(chosen)) {
            int& k = next_number.try_emplace(base, 2).first->second;
            do
                chosen = c_format("%s_%d", base.c_str(), k++);
            while (taken.contains(chosen));
        }
        column.file_name = chosen + ".DAT";
        taken.insert(std::move(chosen));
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
    Tokenizer tokens(text, choice.separator);
    Table table;
    if (std::string problem = read_table(text, choice, tokens, file, table); !problem.empty())
        return failure(std::move(problem));

    CsvImport import;
    import.separator = choice.separator;
    import.grouping_seen = table.counts[shape_point3] + table.counts[shape_comma3] +
                               table.counts[shape_grouped_point] +
                               table.counts[shape_grouped_comma] +
                               table.counts[shape_grouped_either] >
                           0;
    const Marks marks = decide_marks(table, choice, options);
    if (marks.mark == 0) {
        import.status = ImportStatus::decimal_ambiguous;
        if (marks.grouping_question) {
            import.grouping_ambiguous = true;
            import.ambiguous_cell = first_cell_of(table, shape_comma3);
            import.problem = c_format("Il file %s non permette di stabilire se in %s la virgola "
                                      "separa i decimali o le migliaia",
                                      file, import.ambiguous_cell.c_str());
        } else {
            import.problem =
                c_format("Il file %s non permette di stabilire il separatore dei decimali", file);
        }
        // Whatever the mark, the header may be in question too: both are asked at once.
        for (const char candidate : {'.', ','}) {
            CsvImport trial;
            bool ambiguous = false;
            find_header(table, candidate, options.thousands, options.header, trial, ambiguous);
            import.header_ambiguous = import.header_ambiguous || ambiguous;
        }
        return import;
    }
    const char mark = marks.mark;
    const bool thousands = marks.thousands;
    import.decimal_mark = mark;
    import.thousands = thousands;

    bool header_ambiguous = false;
    const std::vector<ColumnShape> shapes =
        find_header(table, mark, thousands, options.header, import, header_ambiguous);
    if (header_ambiguous) {
        import.status = ImportStatus::header_ambiguous;
        import.header_ambiguous = true;
        import.problem = c_format("Il file %s non permette di stabilire se la prima riga contiene "
                                  "i nomi delle colonne",
                                  file);
        return import;
    }
    import.data_rows = static_cast<long>(table.lines.size()) - (import.header ? 1 : 0);
    std::vector<ImportedColumn> columns = numeric_columns(table, shapes, import);
    if (columns.empty()) {
        std::string problem = c_format("Il file %s non ha colonne numeriche", file);
        for (const SkippedColumn& column : import.skipped)
            if (column.line != 0) {
                c_append(problem,
                         column.out_of_range
                             ? ": nella colonna %s, riga %ld, un valore è fuori dall'intervallo "
                               "dei numeri"
                             : ": nella colonna %s, riga %ld, un valore non è un numero",
                         column.name.c_str(), column.line);
                break;
            }
        return failure(std::move(problem));
    }
    std::vector<char> kept_rows;
    if (std::string problem =
            apply_missing_policy(columns, options.missing, file, import, kept_rows);
        !problem.empty())
        return failure(std::move(problem));
    if (options.keep_text_column)
        keep_text_column(table, shapes, import, kept_rows);
    name_files(columns);
    import.preview = make_preview(table, import, columns);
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
    for (const bool out_of_range : {false, true}) {
        std::vector<const SkippedColumn*> listed;
        for (const SkippedColumn& column : import.skipped)
            if (column.out_of_range == out_of_range)
                listed.push_back(&column);
        if (listed.empty())
            continue;
        if (out_of_range)
            text += listed.size() == 1
                        ? "\nColonna tralasciata per un valore fuori dall'intervallo dei numeri: "
                        : "\nColonne tralasciate per un valore fuori dall'intervallo dei numeri: ";
        else
            text += listed.size() == 1 ? "\nColonna non numerica tralasciata: "
                                       : "\nColonne non numeriche tralasciate: ";
        for (std::size_t i = 0; i < listed.size(); ++i)
            text += (i ? ", " : "") + column_label(*listed[i]);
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
    // Interpolation that still leaves out most rows (columns whose values begin late or end
    // early) is said aloud: the series may cover much less than the file.
    if (import.policy == MissingPolicy::interpolate && 2 * import.rows_left_out > import.data_rows)
        c_append(text, "\nAttenzione: sono state tralasciate %ld righe su %ld, più della metà.",
                 import.rows_left_out, import.data_rows);
    return text;
}

} // namespace quilmor
