// Day numbers of civil dates, and the reading and writing of date texts.
#include "calendar/dates.h"

#include "files/c_format.h"

#include <array>
#include <cctype>
#include <charconv>
#include <cmath>
#include <vector>

namespace quilmor {

namespace {

// Turns a date text into a ParsedDate and a day number back into text. parse_date_text trims the
// text and picks a grammar by its first four characters; that grammar consumes the text through a
// Scanner, and a form is accepted only when nothing is left over. The accepted fields go to the
// of_ builders, which set the precision, the first day of the period and the period number. All of
// this rests on day_number and civil_date, inverse conversions between civil dates and days
// counted from 1970-01-01, which the two label writers also use.
constexpr std::array<const char*, 12> abbreviations = {"gen", "feb", "mar", "apr", "mag", "giu",
                                                       "lug", "ago", "set", "ott", "nov", "dic"};

// Month names as written in Italian and English, full and short, lower case.
struct MonthName {
    const char* text;
    int month;
};
// Entries must be lower case, since month_name lowers the scanned word before comparing. The whole
// word has to match, so the order of entries does not matter and "genn" is refused. Spellings that
// both languages share, such as "feb" and "nov", stand once.
constexpr MonthName month_names[] = {
    {"gennaio", 1},   {"febbraio", 2},  {"marzo", 3},     {"aprile", 4},    {"maggio", 5},
    {"giugno", 6},    {"luglio", 7},    {"agosto", 8},    {"settembre", 9}, {"ottobre", 10},
    {"novembre", 11}, {"dicembre", 12}, {"january", 1},   {"february", 2},  {"march", 3},
    {"april", 4},     {"may", 5},       {"june", 6},      {"july", 7},      {"august", 8},
    {"september", 9}, {"october", 10},  {"november", 11}, {"december", 12}, {"gen", 1},
    {"feb", 2},       {"mar", 3},       {"apr", 4},       {"mag", 5},       {"giu", 6},
    {"lug", 7},       {"ago", 8},       {"set", 9},       {"ott", 10},      {"nov", 11},
    {"dic", 12},      {"jan", 1},       {"jun", 6},       {"jul", 7},       {"aug", 8},
    {"sep", 9},       {"sept", 9},      {"oct", 10},      {"dec", 12},
};

bool is_digit(char c)
{
    return c >= '0' && c <= '9';
}

// The result is a view into the caller's characters, not a copy. The casts to unsigned char are
// needed because isspace is undefined for negative values, which bytes above 127 can have as plain
// char.
std::string_view trimmed(std::string_view s)
{
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front())))
        s.remove_prefix(1);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back())))
        s.remove_suffix(1);
    return s;
}

// A text scanned from the front.
struct Scanner {
    // What is still unread. A failed read leaves it untouched, so a caller can try another form at
    // the same place.
    std::string_view rest;

    bool done() const { return rest.empty(); }
    // Exactly `digits` digits (or 1 to `digits` when `at_most`).
    std::optional<int> number(int digits, bool at_most = false)
    {
        int count = 0;
        int value = 0;
        while (count < digits && count < static_cast<int>(rest.size()) && is_digit(rest[count]))
            value = value * 10 + (rest[static_cast<std::size_t>(count++)] - '0');
        // Without `at_most` a shorter run is refused: number(2) on "4/" gives nothing, while
        // number(2, true) gives 4.
        if (count == 0 || (!at_most && count != digits))
            return std::nullopt;
        if (count < static_cast<int>(rest.size()) &&
            is_digit(rest[static_cast<std::size_t>(count)]))
            return std::nullopt; // more digits than allowed
        rest.remove_prefix(static_cast<std::size_t>(count));
        return value;
    }
    bool take(char c)
    {
        if (rest.empty() || rest.front() != c)
            return false;
        rest.remove_prefix(1);
        return true;
    }
    bool take_any(std::string_view set)
    {
        if (rest.empty() || set.find(rest.front()) == std::string_view::npos)
            return false;
        rest.remove_prefix(1);
        return true;
    }
    void skip_spaces()
    {
        while (!rest.empty() && std::isspace(static_cast<unsigned char>(rest.front())))
            rest.remove_prefix(1);
    }
    // A month name followed by an optional full stop.
    std::optional<int> month_name()
    {
        std::size_t n = 0;
        while (n < rest.size() && std::isalpha(static_cast<unsigned char>(rest[n])))
            ++n;
        if (n == 0)
            return std::nullopt;
        std::string word(rest.substr(0, n));
        for (char& c : word)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        // The word is consumed only on a match, which lets parse_other try a month name first and
        // then read a day from the same position.
        for (const MonthName& m : month_names) {
            if (word == m.text) {
                rest.remove_prefix(n);
                take('.');
                return m.month;
            }
        }
        return std::nullopt;
    }
};

bool valid_day(int year, int month, int day)
{
    return month >= 1 && month <= 12 && day >= 1 && day <= days_in_month(year, month);
}

// The date must already be valid, as day_number checks nothing. The other builders start from this
// one and then replace the precision and period.
ParsedDate of_day(int year, int month, int day)
{
    ParsedDate p;
    p.precision = DatePrecision::day;
    p.when.day = day_number({year, month, day});
    p.period = p.when.day;
    return p;
}

ParsedDate of_month(int year, int month)
{
    ParsedDate p = of_day(year, month, 1);
    p.precision = DatePrecision::month;
    // Consecutive months differ by one even across a year end: December 1955 is 23471 and January
    // 1956 is 23472.
    p.period = std::int64_t{year} * 12 + (month - 1);
    return p;
}

ParsedDate of_quarter(int year, int quarter)
{
    // The quarter's first month: 1, 4, 7 or 10.
    ParsedDate p = of_day(year, 3 * (quarter - 1) + 1, 1);
    p.precision = DatePrecision::quarter;
    p.period = std::int64_t{year} * 4 + (quarter - 1);
    return p;
}

// "HH:MM" or "HH:MM:SS", then an optional "Z"; the whole rest.
std::optional<std::int32_t> time_of_day(Scanner& s)
{
    const auto h = s.number(2);
    if (!h || !s.take(':'))
        return std::nullopt;
    const auto m = s.number(2);
    if (!m)
        return std::nullopt;
    int sec = 0;
    if (s.take(':')) {
        const auto v = s.number(2);
        if (!v)
            return std::nullopt;
        sec = *v;
    }
    s.take('Z');
    // Hours stop at 23 and seconds at 59, so "24:00" and a leap second are refused. The result
    // lies in 0 to 86399; "10:30" gives 37800.
    if (!s.done() || *h > 23 || *m > 59 || sec > 59)
        return std::nullopt;
    return *h * 3600 + *m * 60 + sec;
}

// Forms that begin with a four-digit year.
std::optional<ParsedDate> parse_year_first(std::string_view text)
{
    Scanner s{text};
    // A fifth digit makes this fail, so a compact "20240304" is not read as a date.
    const auto year = s.number(4);
    if (!year)
        return std::nullopt;
    if (s.done()) {
        ParsedDate p = of_day(*year, 1, 1);
        p.precision = DatePrecision::year;
        p.period = *year;
        return p;
    }
    if (s.rest.front() == '.') {
        // A decimal year: digits after the point and nothing else.
        const std::string_view fraction = s.rest.substr(1);
        if (fraction.empty())
            return std::nullopt;
        // from_chars alone would also take an exponent, as in "2024.5e1"; this check keeps the
        // value within the year that was read.
        for (char c : fraction)
            if (!is_digit(c))
                return std::nullopt;
        double value = 0;
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
        if (error != std::errc() || end != text.data() + text.size())
            return std::nullopt;
        ParsedDate p = of_day(*year, 1, 1);
        p.precision = DatePrecision::decimal_year;
        p.decimal_year = value;
        p.period = *year;
        return p;
    }
    // Quarters: 2024Q1, 2024-Q1, 2024 Q1, 2024-T1.
    {
        // Works on a copy because the separator may belong to a month instead: in "2024-03" the
        // copy takes the hyphen, finds no quarter letter, and `s` still stands before the hyphen.
        Scanner q = s;
        q.take_any("- ");
        if (q.take_any("QqTt")) {
            const auto quarter = q.number(1);
            if (!quarter || !q.done() || *quarter < 1 || *quarter > 4)
                return std::nullopt;
            return of_quarter(*year, *quarter);
        }
    }
    if (!s.take('-'))
        return std::nullopt;
    const auto month = s.number(2);
    if (!month || *month < 1 || *month > 12)
        return std::nullopt;
    if (s.done())
        return of_month(*year, *month);
    if (!s.take('-'))
        return std::nullopt;
    const auto day = s.number(2);
    if (!day || !valid_day(*year, *month, *day))
        return std::nullopt;
    if (s.done())
        return of_day(*year, *month, *day);
    if (!s.take_any("T "))
        return std::nullopt;
    const auto second = time_of_day(s);
    if (!second)
        return std::nullopt;
    // The period stays the day number, so two times on one day share a period and differ only in
    // `when`.
    ParsedDate p = of_day(*year, *month, *day);
    p.precision = DatePrecision::time;
    p.when.second = *second;
    p.when.timed = true;
    return p;
}

// Day first: 31/01/2024, 31.01.2024; quarters: Q1 2024, T1 2024; names: gen 2024,
// 31 gen 2024.
std::optional<ParsedDate> parse_other(std::string_view text)
{
    Scanner s{text};
    // No month name begins with q or t, so these letters can be claimed for quarters before names
    // are tried.
    if (s.take_any("QqTt")) {
        const auto quarter = s.number(1);
        s.skip_spaces();
        const auto year = s.number(4);
        if (!quarter || !year || !s.done() || *quarter < 1 || *quarter > 4)
            return std::nullopt;
        return of_quarter(*year, *quarter);
    }
    if (const auto month = s.month_name()) {
        s.take_any("-");
        s.skip_spaces();
        const auto year = s.number(4);
        if (!year || !s.done())
            return std::nullopt;
        return of_month(*year, *month);
    }
    const auto day = s.number(2, true);
    if (!day)
        return std::nullopt;
    if (s.take_any("/.")) {
        // The separator just taken is the last consumed character. In "31/01/2024" 10 characters
        // less 7 unread, less 1, gives index 2. The same one must come again, so "31/01.2024" is
        // refused.
        const char separator = text[text.size() - s.rest.size() - 1];
        const auto month = s.number(2, true);
        if (!month || !s.take(separator))
            return std::nullopt;
        const auto year = s.number(4);
        if (!year || !s.done() || !valid_day(*year, *month, *day))
            return std::nullopt;
        return of_day(*year, *month, *day);
    }
    // The spaces are optional, so "31gen2024" reads as well as "31 gen 2024".
    s.skip_spaces();
    const auto month = s.month_name();
    if (!month)
        return std::nullopt;
    s.skip_spaces();
    const auto year = s.number(4);
    if (!year || !s.done() || !valid_day(*year, *month, *day))
        return std::nullopt;
    return of_day(*year, *month, *day);
}

} // namespace

bool is_leap_year(int year)
{
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

// An impossible month gives 0 days.
int days_in_month(int year, int month)
{
    static constexpr int lengths[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 1 || month > 12)
        return 0;
    return month == 2 && is_leap_year(year) ? 29 : lengths[month - 1];
}

// The day count of a civil date through eras of 400 years (146097 days each).
DayNumber day_number(const CivilDate& date)
{
    // Years are counted from March, so January and February belong to the year before and the leap
    // day falls at the year's end, where it shifts no month.
    const std::int64_t y = std::int64_t{date.year} - (date.month <= 2 ? 1 : 0);
    // Subtracting 399 makes the division round down for negative years, which keeps `yoe` in 0 to
    // 399.
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const std::int64_t yoe = y - era * 400;
    const std::int64_t mp = (date.month + 9) % 12; // March is 0
    // Gives the days before each month from March: 0, 31, 61 and so on.
    const std::int64_t doy = (153 * mp + 2) / 5 + date.day - 1;
    const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // 719468 moves day 0 to 1970-01-01: that date has era 4 and doe 135080, and 584388 + 135080 -
    // 719468 is 0.
    return era * 146097 + doe - 719468;
}

CivilDate civil_date(DayNumber day)
{
    const std::int64_t z = day + 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const std::int64_t doe = z - era * 146097;
    // Takes out the leap days before dividing by 365. The last term matters on an era's final day:
    // 146096 - 100 + 4 - 1 is 145999, giving year 399 where 146000 would give 400.
    const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const std::int64_t mp = (5 * doy + 2) / 153;
    CivilDate date;
    date.day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    date.month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    // Undoes the March-based year: January and February go back to the following civil year.
    date.year = static_cast<int>(yoe + era * 400 + (date.month <= 2 ? 1 : 0));
    return date;
}

int weekday(DayNumber day)
{
    // 1970-01-01 was a Thursday (3).
    const std::int64_t w = (day + 3) % 7;
    // Monday is 0 and Sunday 6. The remainder is negative for days before 1969-12-29: day -4 gives
    // -1, which becomes 6, a Sunday.
    return static_cast<int>(w < 0 ? w + 7 : w);
}

std::optional<ParsedDate> parse_date_text(std::string_view text)
{
    text = trimmed(text);
    if (text.empty())
        return std::nullopt;
    // Four leading digits settle the grammar for good; a failure there does not fall back to
    // parse_other.
    if (text.size() >= 4 && is_digit(text[0]) && is_digit(text[1]) && is_digit(text[2]) &&
        is_digit(text[3]))
        return parse_year_first(text);
    return parse_other(text);
}

const char* month_abbreviation(int month)
{
    return month >= 1 && month <= 12 ? abbreviations[static_cast<std::size_t>(month - 1)] : "";
}

std::string iso_date_text(const DateTime& when)
{
    const CivilDate d = civil_date(when.day);
    std::string text = c_format("%04d-%02d-%02d", d.year, d.month, d.day);
    if (when.timed)
        c_append(text, "T%02d:%02d:%02d", when.second / 3600, when.second / 60 % 60,
                 when.second % 60);
    return text;
}

std::string day_label(const DateTime& when)
{
    const CivilDate d = civil_date(when.day);
    std::string text = c_format("%d %s %d", d.day, month_abbreviation(d.month), d.year);
    if (when.timed) {
        c_append(text, " %02d:%02d", when.second / 3600, when.second / 60 % 60);
        // Seconds appear only when they are not zero, so 37800 is written "10:30" and 37805
        // "10:30:05".
        if (when.second % 60 != 0)
            c_append(text, ":%02d", when.second % 60);
    }
    return text;
}

} // namespace quilmor
