// Splitting delimited text into cells and classifying them; the choice of the separator on a
// sample of the first rows.
#include "files/delimited_text.h"

#include "files/number_text.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

namespace quilmor::delimited {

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

bool equal_no_case(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (upper(a[i]) != upper(b[i]))
            return false;
    return true;
}

namespace {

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
                const Shape s = classify(c.view());
                return s == shape_text || is_grouped(s);
            });
            reading.header_cells = n >= 2 && all_text ? n : 0;
            continue;
        }
        for (const Cell& c : cells) {
            const Shape s = classify(c.view());
            if (s != shape_missing)
                ++present;
            if (s != shape_missing && s != shape_text && !is_grouped(s))
                ++numeric;
        }
    }
    reading.open_quote = tokens.failed();
    reading.bytes = static_cast<std::size_t>(tokens.position() - text.data());
    if (counts.size() == 1) {
        for (const Cell& c : cells) {
            const Shape s = classify(c.view());
            present += s != shape_missing;
            numeric += s != shape_missing && s != shape_text && !is_grouped(s);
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

} // namespace

namespace {

// The length of the group separator at p: '.', ',', ' ', '\'' (one byte), a no-break space
// (U+00A0), a narrow no-break space (U+202F) or a right single quote (U+2019) in UTF-8; 0 for
// anything else.
std::size_t separator_length(const char* p, const char* end)
{
    const auto n = static_cast<std::size_t>(end - p);
    if (n == 0)
        return 0;
    if (*p == '.' || *p == ',' || *p == ' ' || *p == '\'')
        return 1;
    if (n >= 2 && p[0] == '\xC2' && p[1] == '\xA0')
        return 2;
    if (n >= 3 && p[0] == '\xE2' && p[1] == '\x80' && (p[2] == '\xAF' || p[2] == '\x99'))
        return 3;
    return 0;
}

// A number with grouped digits: sign, one to three digits, then groups of a separator and three
// digits (the same separator every time), then at most a decimal mark ('.' or ',', not the
// separator) and digits. `digits` gets the number with the separators dropped and a point for
// the mark; `separator` the first byte of the separator, `mark` the decimal mark or 0.
struct Grouped {
    std::string digits;
    std::string_view separator;
    char mark = 0;
    int groups = 0;
};

bool parse_grouped(std::string_view cell, Grouped& out)
{
    const char* p = cell.data();
    const char* const end = p + cell.size();
    if (p != end && (*p == '+' || *p == '-')) {
        if (*p == '-')
            out.digits += '-';
        ++p;
    }
    int lead = 0;
    while (p != end && is_digit(*p) && lead < 4)
        out.digits += *p++, ++lead;
    if (lead == 0 || lead > 3)
        return false;
    for (;;) {
        const std::size_t length = separator_length(p, end);
        if (length == 0 || static_cast<std::size_t>(end - p) < length + 3)
            break;
        const std::string_view separator(p, length);
        if (!out.separator.empty() && separator != out.separator)
            break;
        if (!is_digit(p[length]) || !is_digit(p[length + 1]) || !is_digit(p[length + 2]) ||
            (p + length + 3 != end && is_digit(p[length + 3])))
            break;
        out.separator = separator;
        out.digits.append(p + length, 3);
        p += length + 3;
        ++out.groups;
    }
    if (out.groups == 0)
        return false;
    if (p != end && (*p == '.' || *p == ',') && std::string_view(p, 1) != out.separator) {
        out.mark = *p++;
        out.digits += '.';
        const char* const first = p;
        while (p != end && is_digit(*p))
            out.digits += *p++;
        if (p == first)
            return false;
    }
    return p == end;
}

} // namespace

double grouped_value_of(std::string_view cell, char mark)
{
    Grouped g;
    if (!parse_grouped(cell, g) || g.separator == std::string_view(&mark, 1) ||
        (g.mark != 0 && g.mark != mark))
        return std::numeric_limits<double>::quiet_NaN();
    return value_of(g.digits);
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
    const char* const mantissa_end = p;
    if (p != end && (*p == 'e' || *p == 'E')) {
        ++p;
        if (p != end && (*p == '+' || *p == '-'))
            ++p;
        if (p == end || !is_digit(*p))
            return shape_text;
        while (p != end && is_digit(*p))
            ++p;
    }
    if (p != end) {
        Grouped g;
        if (!parse_grouped(cell, g))
            return shape_text;
        // "1,234,567" groups by commas, so its decimal mark is a point.
        const char decimal = g.mark != 0          ? g.mark
                             : g.separator == "." ? ','
                             : g.separator == "," ? '.'
                                                  : 0;
        return decimal == '.'   ? shape_grouped_point
               : decimal == ',' ? shape_grouped_comma
                                : shape_grouped_either;
    }
    // One to three digits, the mark and three digits, no exponent: also a thousands separator.
    if ((shape == shape_point || shape == shape_comma) && mantissa_end == end) {
        const char* start = cell.data() + (*cell.data() == '+' || *cell.data() == '-');
        const auto before = static_cast<std::size_t>(end - start) - 4;
        if (end - start >= 5 && end - start <= 7 &&
            start[before] == (shape == shape_point ? '.' : ','))
            return shape == shape_point ? shape_point3 : shape_comma3;
    }
    return shape;
}

bool is_number(Shape shape, char mark, bool thousands)
{
    switch (shape) {
    case shape_integer:
        return true;
    case shape_grouped_point:
        return thousands && mark == '.';
    case shape_grouped_comma:
        return thousands && mark == ',';
    case shape_grouped_either:
        return thousands;
    case shape_point:
        return mark == '.';
    case shape_comma:
        return mark == ',';
    case shape_point3:
        return mark == '.' || thousands;
    case shape_comma3:
        return mark == ',' || thousands;
    default:
        return false;
    }
}

namespace {

// The value of a cell of a sign, digits and at most one mark ('.' or ','), when its digits are a
// double exactly and its decimals at most 22: their quotient by the power of ten, rounded once, is
// the nearest double, what std::from_chars gives. False for any other cell.
bool exact_quotient_value(std::string_view cell, double& value)
{
    const char* p = cell.data();
    const char* const end = p + cell.size();
    const bool negative = p != end && *p == '-';
    if (p != end && (*p == '-' || *p == '+'))
        ++p;
    std::uint64_t digits = 0;
    int count = 0, decimals = 0;
    for (; p != end && is_digit(*p); ++p, ++count)
        digits = digits * 10 + static_cast<unsigned>(*p - '0');
    if (p != end && (*p == '.' || *p == ',')) {
        for (++p; p != end && is_digit(*p); ++p, ++count, ++decimals)
            digits = digits * 10 + static_cast<unsigned>(*p - '0');
    }
    if (p != end || count == 0 || count > 19 || digits > exact_integer_limit ||
        decimals >= static_cast<int>(exact_powers_of_ten.size()))
        return false;
    const double magnitude =
        static_cast<double>(digits) / exact_powers_of_ten[static_cast<std::size_t>(decimals)];
    value = negative ? -magnitude : magnitude;
    return true;
}

} // namespace

double value_of(std::string_view cell)
{
    if (double value = 0; exact_quotient_value(cell, value))
        return value;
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

} // namespace quilmor::delimited
