// The delimited-text import. The file is read whole and split into cells that point into it (a
// quoted cell with doubled quotes gets an unescaped copy); the separator is chosen on a sample of
// the first rows, then every cell is classified once (number with a point, with a comma, integer,
// missing, text) and the numbers of the numeric columns are converted.
#include "files/csv_import.h"

#include "files/c_format.h"
#include "files/number_text.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <deque>
#include <fcntl.h>
#include <limits>
#include <memory>
#include <new>
#include <sys/stat.h>
#include <system_error>
#include <thread>
#include <unistd.h>

namespace quilmor {

namespace {

struct Cell {
    const char* data;
    std::uint32_t size;
    std::string_view view() const { return {data, size}; }
};

enum Shape : std::uint8_t { shape_missing, shape_integer, shape_point, shape_comma, shape_text };

// A line break: CR LF, LF or CR alone. Answers the position after it.
const char* skip_line_end(const char* p, const char* end)
{
    if (p != end && *p == '\r') {
        ++p;
        if (p != end && *p == '\n')
            ++p;
    } else if (p != end && *p == '\n') {
        ++p;
    }
    return p;
}

long count_line_ends(const char* p, const char* end)
{
    long n = 0;
    for (; p != end; ++p)
        if (*p == '\n' || (*p == '\r' && (p + 1 == end || p[1] != '\n')))
            ++n;
    return n;
}

// Splits the text into records of cells. `separator` is ',', ';' or '\t' (each one ends a cell),
// ' ' (a run of blanks ends a cell, blanks around the row are ignored) or 0 (the whole line is
// one cell). Blanks around a cell are dropped (tabs too, unless they separate); a cell that
// begins with '"' is quoted up to the next lone '"', "" inside standing for '"'.
class Tokenizer {
  public:
    Tokenizer(std::string_view text, char separator)
        : p_(text.data()), end_(text.data() + text.size()), separator_(separator)
    {
        for (const char c : {'\r', '\n'})
            stop_[static_cast<unsigned char>(c)] = true;
        if (separator == ' ') {
            stop_[' '] = stop_['\t'] = true;
        } else if (separator != 0) {
            stop_[static_cast<unsigned char>(separator)] = true;
        }
        trim_tab_ = separator != '\t';
    }

    // Appends the next record that is not a blank line to `cells` and answers its number of
    // cells; -1 at the end of the text or when a quote is left open (failed() tells which).
    long next(std::vector<Cell>& cells)
    {
        for (;;) {
            const char* q = p_;
            while (q != end_ && is_trim_blank(*q))
                ++q;
            if (q == end_) {
                p_ = end_;
                return -1;
            }
            if (*q != '\r' && *q != '\n')
                break;
            p_ = skip_line_end(q, end_);
            ++line_;
        }
        record_line_ = line_;
        const std::size_t first = cells.size();
        if (separator_ == ' ') {
            for (;;) {
                while (p_ != end_ && (*p_ == ' ' || *p_ == '\t'))
                    ++p_;
                if (p_ == end_ || *p_ == '\r' || *p_ == '\n')
                    break;
                if (!read_cell(cells))
                    return -1;
            }
        } else {
            for (;;) {
                if (!read_cell(cells))
                    return -1;
                if (p_ != end_ && *p_ == separator_ && separator_ != 0) {
                    ++p_;
                    continue;
                }
                break;
            }
        }
        if (p_ != end_) {
            p_ = skip_line_end(p_, end_);
            ++line_;
        }
        return static_cast<long>(cells.size() - first);
    }

    long record_line() const { return record_line_; }
    const char* position() const { return p_; }
    bool failed() const { return open_quote_line_ != 0; }
    long open_quote_line() const { return open_quote_line_; }

  private:
    bool is_trim_blank(char c) const { return c == ' ' || (c == '\t' && trim_tab_); }

    bool read_cell(std::vector<Cell>& cells)
    {
        while (p_ != end_ && is_trim_blank(*p_))
            ++p_;
        if (p_ != end_ && *p_ == '"')
            return read_quoted(cells);
        const char* start = p_;
        while (p_ != end_ && !stop_[static_cast<unsigned char>(*p_)])
            ++p_;
        const char* stop = p_;
        while (stop != start && is_trim_blank(stop[-1]))
            --stop;
        cells.push_back({start, static_cast<std::uint32_t>(stop - start)});
        return true;
    }

    bool read_quoted(std::vector<Cell>& cells)
    {
        const long quote_line = line_;
        const char* start = ++p_;
        bool doubled = false;
        const char* close = nullptr;
        while (!close) {
            const char* q =
                static_cast<const char*>(std::memchr(p_, '"', static_cast<std::size_t>(end_ - p_)));
            if (!q) {
                open_quote_line_ = quote_line;
                p_ = end_;
                return false;
            }
            if (q + 1 != end_ && q[1] == '"') {
                doubled = true;
                p_ = q + 2;
            } else {
                close = q;
            }
        }
        line_ += count_line_ends(start, close);
        p_ = close + 1;
        // Text between the closing quote and the separator stays part of the cell.
        const char* rest = p_;
        while (p_ != end_ && !stop_[static_cast<unsigned char>(*p_)])
            ++p_;
        const char* rest_end = p_;
        while (rest_end != rest && is_trim_blank(rest_end[-1]))
            --rest_end;
        if (!doubled && rest == rest_end) {
            cells.push_back({start, static_cast<std::uint32_t>(close - start)});
            return true;
        }
        std::string& copy = unescaped_.emplace_back();
        for (const char* c = start; c != close; ++c) {
            copy += *c;
            if (*c == '"')
                ++c; // the second of a doubled quote
        }
        copy.append(rest, rest_end);
        cells.push_back({copy.data(), static_cast<std::uint32_t>(copy.size())});
        return true;
    }

    const char* p_;
    const char* end_;
    char separator_;
    bool trim_tab_ = true;
    std::array<bool, 256> stop_{};
    long line_ = 1;
    long record_line_ = 0;
    long open_quote_line_ = 0;
    std::deque<std::string> unescaped_; // stable addresses for the cells that point into them
};

bool is_digit(char c)
{
    return c >= '0' && c <= '9';
}

char upper(char c)
{
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

bool equal_no_case(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (upper(a[i]) != upper(b[i]))
            return false;
    return true;
}

bool is_missing_marker(std::string_view cell)
{
    static constexpr std::string_view markers[] = {"NA",   "N/A", "NAN",  "-NAN", "#N/A",
                                                   "#N/D", "#NA", "NULL", "NONE", "<NA>"};
    if (cell.empty())
        return true;
    if (cell.size() > 5)
        return false;
    return std::any_of(std::begin(markers), std::end(markers),
                       [&](std::string_view m) { return equal_no_case(cell, m); });
}

Shape classify(std::string_view cell)
{
    const char* p = cell.data();
    const char* const end = p + cell.size();
    if (p == end)
        return shape_missing;
    if (*p == '+' || *p == '-')
        ++p;
    int digits = 0;
    while (p != end && is_digit(*p))
        ++p, ++digits;
    Shape shape = shape_integer;
    if (p != end && (*p == '.' || *p == ',')) {
        shape = *p == '.' ? shape_point : shape_comma;
        ++p;
        while (p != end && is_digit(*p))
            ++p, ++digits;
    }
    if (digits == 0)
        return is_missing_marker(cell) ? shape_missing : shape_text;
    if (p != end && (*p == 'e' || *p == 'E')) {
        ++p;
        if (p != end && (*p == '+' || *p == '-'))
            ++p;
        if (p == end || !is_digit(*p))
            return shape_text;
        while (p != end && is_digit(*p))
            ++p;
    }
    return p == end ? shape : shape_text;
}

bool is_number(Shape shape, char mark)
{
    return shape == shape_integer || (shape == shape_point && mark == '.') ||
           (shape == shape_comma && mark == ',');
}

// The value of a cell that classify() found a number (a comma decimal mark read as a point).
// Answers NaN when it is beyond the range of a double.
double value_of(std::string_view cell)
{
    char buffer[128];
    std::string long_copy;
    const char* p = cell.data();
    std::size_t n = cell.size();
    if (n != 0 && *p == '+')
        ++p, --n;
    if (const void* comma = std::memchr(p, ',', n)) {
        char* copy = buffer;
        if (n > sizeof buffer) {
            long_copy.assign(p, n);
            copy = long_copy.data();
        } else {
            std::memcpy(buffer, p, n);
        }
        copy[static_cast<const char*>(comma) - p] = '.';
        p = copy;
    }
    double value = 0.0;
    const auto result = std::from_chars(p, p + n, value, std::chars_format::general);
    if (result.ec == std::errc::result_out_of_range)
        value = parse_decimal_prefix(std::string_view(p, n));
    else if (result.ec != std::errc() || result.ptr != p + n)
        return std::numeric_limits<double>::quiet_NaN();
    return std::isfinite(value) ? value : std::numeric_limits<double>::quiet_NaN();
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
    const auto is_utf8 = [&] {
        for (std::size_t i = 0; i < header.size(); ++i) {
            const auto c = static_cast<unsigned char>(header[i]);
            std::size_t extra = c < 0x80         ? 0
                                : (c >> 5) == 6  ? 1
                                : (c >> 4) == 14 ? 2
                                : (c >> 3) == 30 ? 3
                                                 : 4;
            if (extra == 4 || header.size() - i <= extra)
                return false;
            for (; extra > 0 && i + 1 < header.size(); --extra)
                if ((static_cast<unsigned char>(header[++i]) >> 6) != 2)
                    return false;
        }
        return true;
    }();
    std::string plain;
    for (std::size_t i = 0; i < header.size(); ++i) {
        const auto c = static_cast<unsigned char>(header[i]);
        if (c < 0x80) {
            plain += static_cast<char>(c);
            continue;
        }
        unsigned code = c;
        if (is_utf8) {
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

// One way of splitting the file, tried on a sample of its first rows.
struct Reading {
    char separator = 0;
    bool consistent = false; // every row has `fields` cells
    long fields = 0;         // the commonest number of cells
    long rows_with_fields = 0;
    long rows = 0;
    double numbers = 0; // the share of numbers among the cells that are not missing
    bool open_quote = false;
    long header_cells = 0; // the first row's cells when it has two or more, all of them text
    std::size_t bytes = 0; // the length of text the sample spans
    std::size_t cells = 0; // and the cells in it
};

constexpr long sample_rows = 1000;

// The number of parts a pass over n cells or rows is split into: one for every 2^16, at most
// eight and at most the processors there are.
constexpr std::size_t max_parts = 8;
std::size_t part_count(std::size_t n)
{
    const std::size_t processors = std::max(1u, std::thread::hardware_concurrency());
    return std::clamp<std::size_t>(n >> 16, 1, std::min(max_parts, processors));
}

Reading try_reading(std::string_view text, char separator)
{
    Reading reading;
    reading.separator = separator;
    Tokenizer tokens(text, separator);
    std::vector<Cell> cells;
    std::vector<long> counts;
    long numeric = 0, present = 0;
    while (static_cast<long>(counts.size()) < sample_rows) {
        cells.clear();
        const long n = tokens.next(cells);
        if (n < 0)
            break;
        counts.push_back(n);
        reading.cells += static_cast<std::size_t>(n);
        // The first row may be a header: it counts for the share only when it is all there is.
        if (counts.size() == 1) {
            const bool all_text = std::all_of(cells.begin(), cells.end(), [](const Cell& c) {
                return classify(c.view()) == shape_text;
            });
            reading.header_cells = n >= 2 && all_text ? n : 0;
            continue;
        }
        for (const Cell& c : cells) {
            const Shape s = classify(c.view());
            if (s != shape_missing)
                ++present;
            if (s != shape_missing && s != shape_text)
                ++numeric;
        }
    }
    reading.open_quote = tokens.failed();
    reading.bytes = static_cast<std::size_t>(tokens.position() - text.data());
    if (counts.size() == 1) {
        for (const Cell& c : cells) {
            const Shape s = classify(c.view());
            present += s != shape_missing;
            numeric += s != shape_missing && s != shape_text;
        }
    }
    reading.rows = static_cast<long>(counts.size());
    if (counts.empty())
        return reading;
    std::vector<long> sorted = counts;
    std::sort(sorted.begin(), sorted.end());
    long best = 0, best_run = 0;
    for (std::size_t i = 0; i < sorted.size();) {
        std::size_t j = i;
        while (j < sorted.size() && sorted[j] == sorted[i])
            ++j;
        if (static_cast<long>(j - i) > best_run) {
            best_run = static_cast<long>(j - i);
            best = sorted[i];
        }
        i = j;
    }
    reading.fields = best;
    reading.rows_with_fields = best_run;
    reading.consistent = best_run == reading.rows && !reading.open_quote;
    reading.numbers = present == 0 ? 0.0 : static_cast<double>(numeric) / present;
    return reading;
}

struct Choice {
    char separator = 0;
    long fields = 1;               // the number of cells most sampled rows have
    std::size_t sample_bytes = 0;  // how much of the text the sample of the separator's reading
    std::size_t sample_cells = 0;  // spans, and the cells it held
    bool comma_or_columns = false; // a comma may separate decimals or two columns
};

// The separator: of the readings that split every sampled row alike into two cells or more, the
// one with the largest share of numbers (ties go to tab, semicolon, comma, blanks in this order);
// the whole line as one cell when that reads more numbers and no first row of texts splits as the
// rows do. Without such a reading, the whole line when most lines are numbers and no such first
// row says otherwise, else the reading that most rows agree with, whose odd rows are then
// reported.
Choice choose_separator(std::string_view text, char decimal_mark)
{
    const Reading whole = try_reading(text, 0);
    const Reading* best = nullptr;
    std::array<Reading, 4> readings;
    const char separators[] = {'\t', ';', ',', ' '};
    for (std::size_t i = 0; i < readings.size(); ++i) {
        readings[i] = try_reading(text, separators[i]);
        const Reading& r = readings[i];
        if (r.consistent && r.fields >= 2 && (!best || r.numbers > best->numbers))
            best = &r;
    }
    // A first row of two or more texts that splits as most rows do is a header of that many
    // columns: then the whole line is no reading, and a comma in it separates.
    const auto headed = [](const Reading& r) {
        return r.header_cells >= 2 && r.header_cells == r.fields && 2 * r.rows_with_fields > r.rows;
    };
    Choice choice;
    const Reading* chosen = &whole;
    if (best) {
        if (headed(*best) || whole.numbers < best->numbers) {
            chosen = best;
        } else if (best->separator == ',' && best->fields == 2 && whole.numbers == best->numbers &&
                   whole.numbers > 0) {
            // "1,5" on every line: one column with a decimal comma, or two columns of integers.
            if (decimal_mark != ',')
                chosen = best;
            choice.comma_or_columns = decimal_mark == 0;
        } else if (whole.numbers == best->numbers) {
            chosen = best;
        }
    } else if (whole.numbers <= 0.5 || std::any_of(readings.begin(), readings.end(), headed)) {
        for (const Reading& r : readings)
            if (r.fields >= 2 && 2 * r.rows_with_fields > r.rows &&
                (chosen == &whole || r.rows_with_fields > chosen->rows_with_fields))
                chosen = &r;
    }
    choice.separator = chosen->separator;
    choice.fields = std::max(chosen->fields, 1L);
    choice.sample_bytes = chosen->bytes;
    choice.sample_cells = chosen->cells;
    return choice;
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
    import.status = ImportStatus::Failed;
    import.problem = std::move(problem);
    return import;
}

std::string column_label(const SkippedColumn& column)
{
    if (column.line == 0)
        return column.name;
    return c_format("%s (riga %ld)", column.name.c_str(), column.line);
}

// Runs work(begin, end, part) over 0 .. n in up to eight parts on as many threads, the first
// part on this one; a large file's cells are classified and converted in parallel.
template <class Work> void parallel_for(std::size_t n, std::size_t parts_wanted, Work work)
{
    const std::size_t parts = std::min(parts_wanted, part_count(n));
    std::vector<std::thread> threads;
    std::size_t done_from = parts; // the parts not handed to a thread run here
    for (std::size_t t = 1; t < parts; ++t) {
        try {
            threads.emplace_back(work, n * t / parts, n * (t + 1) / parts, t);
        } catch (const std::system_error&) {
            done_from = t;
            break;
        }
    }
    work(0, n / parts, std::size_t{0});
    for (std::size_t t = done_from; t < parts; ++t)
        work(n * t / parts, n * (t + 1) / parts, t);
    for (std::thread& thread : threads)
        thread.join();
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

// Splits the whole text as `choice` says; answers the failure's message, empty when none.
std::string read_table(std::string_view text, const Choice& choice, Tokenizer& tokens,
                       const char* file, Table& table)
{
    // Room for the cells as the sample's rows promise them, so that the array grows rarely.
    if (choice.sample_bytes > 0)
        table.cells.reserve(static_cast<std::size_t>(
            static_cast<double>(text.size()) / static_cast<double>(choice.sample_bytes) *
                static_cast<double>(choice.sample_cells) * 1.05 +
            16));
    const long fields = choice.fields;
    for (;;) {
        const long n = tokens.next(table.cells);
        if (n < 0)
            break;
        if (n != fields)
            return c_format("Il file %s, riga %ld: %ld %s invece di %ld", file,
                            tokens.record_line(), n, n == 1 ? "campo" : "campi", fields);
        table.lines.push_back(tokens.record_line());
    }
    if (tokens.failed())
        return c_format("Il file %s, riga %ld: virgolette aperte e mai chiuse", file,
                        tokens.open_quote_line());
    if (table.lines.empty())
        return c_format("Il file %s è vuoto", file);
    if (table.lines.size() > static_cast<std::size_t>(INT_MAX))
        return c_format("Il file %s ha troppe righe", file);
    table.width = static_cast<std::size_t>(fields);
    table.shapes.resize(table.cells.size());
    std::array<long, max_parts> points{}, commas{};
    // Counted apart and added at the end: counters side by side in memory would be one cache
    // line that every thread writes.
    parallel_for(table.cells.size(), max_parts,
                 [&](std::size_t from, std::size_t to, std::size_t part) {
                     long p = 0, c = 0;
                     for (std::size_t i = from; i < to; ++i) {
                         const Shape s = classify(table.cells[i].view());
                         table.shapes[i] = s;
                         p += s == shape_point;
                         c += s == shape_comma;
                     }
                     points[part] = p;
                     commas[part] = c;
                 });
    for (std::size_t t = 0; t < max_parts; ++t) {
        table.points += points[t];
        table.commas += commas[t];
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
    parallel_for(rows, max_parts, [&](std::size_t from, std::size_t to, std::size_t part) {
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
        const std::string header =
            import.header ? std::string(table.cells[c].view()) : std::string();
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
        parallel_for(rows - first_row, max_parts,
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
    std::size_t keep_from = 0, keep_to = n; // Interpolate: the rows kept
    std::vector<char> keep;                 // the rows kept in every column
    for (const ImportedColumn& column : columns)
        import.missing += column.missing;
    import.policy = policy;
    if (policy == MissingPolicy::Interpolate) {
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
            import.status = ImportStatus::DecimalAmbiguous;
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
    import.status = ImportStatus::Imported;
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
        if (import.policy == MissingPolicy::Interpolate)
            c_append(text, "\nValori mancanti: %ld, di cui %ld %s", import.missing,
                     import.interpolated, import.interpolated == 1 ? "interpolato" : "interpolati");
        else
            c_append(text, "\nValori mancanti: %ld", import.missing);
        if (import.rows_left_out > 0)
            c_append(text,
                     import.policy == MissingPolicy::Interpolate
                         ? "; righe tralasciate all'inizio o alla fine: %ld"
                         : "; righe tralasciate in ogni colonna: %ld",
                     import.rows_left_out);
        text += '.';
    }
    return text;
}

} // namespace quilmor
