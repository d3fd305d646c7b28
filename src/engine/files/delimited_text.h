// The cells of delimited text: splitting rows into cells, what a cell holds, and the separator
// that a file's first rows show. The parts of the import that read the text itself.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

namespace quilmor::delimited {

struct Cell {
    const char* data;
    std::uint32_t size;
    std::string_view view() const { return {data, size}; }
};

// point3 and comma3 are the numbers of one to three digits, the mark and three digits ("1.234",
// "-12,500"): a decimal point or comma, or a thousands separator. The grouped shapes are numbers
// written with digit grouping that no decimal mark alone reads: grouped_point ones have a
// decimal point or are grouped by commas ("1,234.5", "1,234,567"), grouped_comma ones a decimal
// comma or points ("1.234,5", "1.234.567"), grouped_either ones neither ("1 234", "1'234").
enum Shape : std::uint8_t {
    shape_missing,
    shape_integer,
    shape_point,
    shape_comma,
    shape_text,
    shape_point3,
    shape_comma3,
    shape_grouped_point,
    shape_grouped_comma,
    shape_grouped_either,
};
inline constexpr std::size_t shape_count = 10;

inline bool is_grouped(Shape shape)
{
    return shape == shape_grouped_point || shape == shape_grouped_comma ||
           shape == shape_grouped_either;
}

// The position after the line end at p (CR LF, LF or CR alone), p when there is none.
const char* skip_line_end(const char* p, const char* end);

// The number of line ends (CR LF, LF or CR alone) from p to end.
long count_line_ends(const char* p, const char* end);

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

    // Drops the copies of the quoted cells read so far, which the cells of earlier records
    // point into.
    void clear_copies() { unescaped_.clear(); }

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
    // The line the reading has reached: 1 + the line ends passed so far.
    long line() const { return line_; }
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

inline bool is_digit(char c)
{
    return c >= '0' && c <= '9';
}

inline char upper(char c)
{
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

// ASCII letters compared without regard to case.
bool equal_no_case(std::string_view a, std::string_view b);

// What a cell holds: nothing or a missing-value marker, an integer, a number with a decimal
// point or comma (an optional sign, digits with at most one mark, an optional exponent), a
// number with grouped digits, or anything else.
Shape classify(std::string_view cell);

// Whether a cell of that shape is a number when `mark` is the decimal mark and, with
// `thousands`, the digits of the integer part may be grouped in threes by one separator (the
// other mark, a blank, a no-break space, an apostrophe).
bool is_number(Shape shape, char mark, bool thousands);

// The value of a cell that classify() found a number (a comma decimal mark read as a point).
// Answers NaN when it is beyond the range of a double.
double value_of(std::string_view cell);

// The value of a number with grouped digits under `mark` (point3, comma3 with the other mark, or
// a grouped shape that is a number under `mark`): its digits without the separators. NaN beyond
// the range of a double.
double grouped_value_of(std::string_view cell, char mark);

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
// reported. `decimal_mark` (0 when not known) settles a comma that may separate decimals or
// columns.
Choice choose_separator(std::string_view text, char decimal_mark);

} // namespace quilmor::delimited
