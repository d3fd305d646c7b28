// Calendars: period arithmetic, labels, the calendar file and the dates series share.
#include "calendar/calendar.h"

#include "files/c_format.h"
#include "files/replace_file.h"
#include "files/series_file.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <new>
#include <sstream>

namespace quilmor {

namespace {

// Turns dates into a compact time axis for a series and back again. A regular calendar is a
// frequency and the number of its first period, with no length of its own; anything else is a list
// of moments. Cells are parsed, numbered as periods and tested for equal steps, and period_number
// and period_start turn an index back into a number or a day for the labels, the file text, the
// positions and the shared dates. These words are indexed by the value of Frequency and are what
// the calendar file holds, so their order must match the enum's.
constexpr std::array<const char*, 7> frequency_words = {"annual", "quarterly", "monthly", "weekly",
                                                        "daily",  "business",  "dates"};

// Monday 1969-12-29, where the business-day numbers start.
constexpr DayNumber business_origin = -3;

// Integer division in C++ cuts toward zero, which would put days before an origin in the wrong
// week. Here -1 over 7 has quotient 0 and remainder -1, the signs differ, and the result is -1.
std::int64_t floor_div(std::int64_t a, std::int64_t b)
{
    const std::int64_t q = a / b;
    return (a % b != 0 && ((a < 0) != (b < 0))) ? q - 1 : q;
}

// For a positive b the result lies in 0 .. b - 1, also for negative a: -1 modulo 12 is -1 + 12 =
// 11.
std::int64_t floor_mod(std::int64_t a, std::int64_t b)
{
    return a - floor_div(a, b) * b;
}

// A weekly calendar numbers its periods by the day each week starts on, so neighbours are 7 apart;
// the other regular ones count by one.
std::int64_t step_of(Frequency frequency)
{
    return frequency == Frequency::weekly ? 7 : 1;
}

// The moment as a count of days with its fraction.
double day_time(const DateTime& when)
{
    return static_cast<double>(when.day) + when.second / 86400.0;
}

// The index of the period that holds `when` in a regular calendar (possibly outside the series).
std::int64_t index_holding(const Calendar& c, const DateTime& when)
{
    const CivilDate d = civil_date(when.day);
    switch (c.frequency) {
    case Frequency::annual:
        return d.year - c.first;
    case Frequency::quarterly:
        // Quarters are numbered through the years: May 2020 is 2020 * 4 + 4 / 3 = 8081, from which
        // the calendar's first quarter is taken.
        return std::int64_t{d.year} * 4 + (d.month - 1) / 3 - c.first;
    case Frequency::monthly:
        return std::int64_t{d.year} * 12 + (d.month - 1) - c.first;
    case Frequency::weekly:
        // Weeks run from the weekday of `first`, whichever it is, and the floor gives a day before
        // the series a negative index.
        return floor_div(when.day - c.first, 7);
    case Frequency::daily:
        return when.day - c.first;
    case Frequency::business: {
        // A weekend day belongs to the Friday before it.
        const std::int64_t offset = when.day - business_origin;
        // Saturday 1970-01-03 is day 2: offset 5, week 0, and w is cut from 5 to 4, the same as
        // for Friday 1970-01-02.
        const std::int64_t week = floor_div(offset, 7);
        const std::int64_t w = std::min<std::int64_t>(floor_mod(offset, 7), 4);
        return week * 5 + w - c.first;
    }
    case Frequency::dates:
        break;
    }
    return 0;
}

std::string lower_trimmed(std::string_view s)
{
    // The casts to unsigned char are needed because isspace and tolower are undefined for negative
    // values, which bytes above 127 give where char is signed.
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front())))
        s.remove_prefix(1);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back())))
        s.remove_suffix(1);
    std::string out(s);
    for (char& ch : out)
        ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    return out;
}

// The regular calendar of consecutive periods, else `dates`.
Calendar from_periods(Frequency frequency, const std::vector<ParsedDate>& parsed, std::int64_t step,
                      const std::vector<std::int64_t>& periods)
{
    // `periods` must not be empty, as front() is read below. A single period has no gap to test
    // and so counts as regular.
    bool consecutive = true;
    for (std::size_t i = 1; i < periods.size() && consecutive; ++i)
        consecutive = periods[i] - periods[i - 1] == step;
    Calendar c;
    if (consecutive) {
        c.frequency = frequency;
        c.first = periods.front();
        return c;
    }
    // One unequal gap is enough to end here: months 24240, 24241, 24243 keep their moments. The
    // fallback reads `when`, so callers must have it filled in.
    c.frequency = Frequency::dates;
    for (const ParsedDate& p : parsed)
        c.dates.push_back(p.when);
    return c;
}

std::optional<Calendar> from_days(const std::vector<ParsedDate>& parsed)
{
    // Tries daily, then business, then weekly, and the last call falls back to `dates` by itself.
    // The order settles what fits twice: Monday to Friday of one week is daily, while Thursday,
    // Friday, Monday has a gap of 3 days and becomes business.
    std::vector<std::int64_t> days;
    bool weekdays = true;
    for (const ParsedDate& p : parsed) {
        days.push_back(p.when.day);
        weekdays = weekdays && weekday(p.when.day) < 5;
    }
    // A first gap other than 1 already rules out daily and spares from_periods the copying of the
    // dates into a result that would be dropped. A single day passes and becomes daily.
    const bool one_step = days.size() < 2 || days[1] - days[0] == 1;
    if (one_step) {
        Calendar daily = from_periods(Frequency::daily, parsed, 1, days);
        if (daily.regular())
            return daily;
    }
    // business_day_number folds a weekend onto its Friday, so without this test Thursday,
    // Saturday, Monday would pass as the consecutive numbers 3, 4, 5.
    if (weekdays) {
        std::vector<std::int64_t> numbers;
        for (std::int64_t d : days)
            numbers.push_back(business_day_number(d));
        Calendar business = from_periods(Frequency::business, parsed, 1, numbers);
        if (business.regular())
            return business;
    }
    return from_periods(Frequency::weekly, parsed, 7, days);
}

std::optional<Calendar> from_decimal_years(const std::vector<ParsedDate>& parsed)
{
    // The coarsest frequency that fits wins: 2020.25 is no whole year, but times 4 it is 8081, so
    // it is read as quarterly before monthly is tried.
    for (const auto& [frequency, per_year] :
         {std::pair{Frequency::annual, 1}, {Frequency::quarterly, 4}, {Frequency::monthly, 12}}) {
        std::vector<std::int64_t> periods;
        bool whole = true;
        for (const ParsedDate& p : parsed) {
            const double v =
                (p.precision == DatePrecision::decimal_year ? p.decimal_year
                                                            : static_cast<double>(p.period)) *
                per_year;
            const double nearest = std::round(v);
            // The tolerance is in periods and leaves room for years cut to two decimals: 2020.08 *
            // 12 = 24240.96 is 0.04 from 24241, February 2020.
            if (std::fabs(v - nearest) > 0.05) {
                whole = false;
                break;
            }
            periods.push_back(static_cast<std::int64_t>(nearest));
        }
        if (!whole)
            continue;
        // Equal or falling periods refuse the whole column instead of moving on to a finer
        // frequency: 2020.01 and 2020.04 both round to the year 2020.
        for (std::size_t i = 1; i < periods.size(); ++i)
            if (periods[i] <= periods[i - 1])
                return std::nullopt;
        // from_periods needs moments for its fallback, so each period gets its first day: quarter
        // 8081 is year 2020, part 1, month 1 * 3 + 1 = 4.
        std::vector<ParsedDate> starts;
        for (std::int64_t period : periods) {
            ParsedDate p;
            const auto year = static_cast<int>(floor_div(period, per_year));
            const auto part = static_cast<int>(floor_mod(period, per_year));
            p.when.day = day_number({year, part * (12 / per_year) + 1, 1});
            starts.push_back(p);
        }
        return from_periods(frequency, starts, 1, periods);
    }
    return std::nullopt;
}

} // namespace

const char* frequency_word(Frequency frequency)
{
    return frequency_words[static_cast<std::size_t>(frequency)];
}

// The comparison is exact, case included; parse_calendar_text lowers and trims the word before it
// asks.
std::optional<Frequency> frequency_of_word(std::string_view word)
{
    for (std::size_t i = 0; i < frequency_words.size(); ++i)
        if (word == frequency_words[i])
            return static_cast<Frequency>(i);
    return std::nullopt;
}

// Italian names, apart from the words of the calendar file: frequency_of_word does not accept
// them.
const char* frequency_name(Frequency frequency)
{
    switch (frequency) {
    case Frequency::annual:
        return "annuale";
    case Frequency::quarterly:
        return "trimestrale";
    case Frequency::monthly:
        return "mensile";
    case Frequency::weekly:
        return "settimanale";
    case Frequency::daily:
        return "giornaliera";
    case Frequency::business:
        return "giorni lavorativi";
    case Frequency::dates:
        break;
    }
    return "date";
}

std::int64_t business_day_number(DayNumber weekday_day)
{
    // Five numbers a week make Friday and the next Monday neighbours: 1970-01-02 has offset 4 and
    // number 4, 1970-01-05 has offset 7 and number 5.
    const std::int64_t offset = weekday_day - business_origin;
    return floor_div(offset, 7) * 5 + std::min<std::int64_t>(floor_mod(offset, 7), 4);
}

DayNumber day_of_business_number(std::int64_t number)
{
    // The inverse of business_day_number for weekdays: 5 gives -3 + 7 + 0 = 4, which is
    // 1970-01-05. The remainder is 0 .. 4, so the result is never a weekend day.
    return business_origin + floor_div(number, 5) * 7 + floor_mod(number, 5);
}

std::int64_t period_number(const Calendar& calendar, std::int64_t index)
{
    // A list of dates is read without a bounds check, so `index` must lie inside it; a regular
    // calendar takes an index beyond either end.
    if (!calendar.regular())
        return calendar.dates[static_cast<std::size_t>(index)].day;
    return calendar.first + step_of(calendar.frequency) * index;
}

DateTime period_start(const Calendar& calendar, std::int64_t index)
{
    DateTime when;
    // Regular calendars extrapolate past both ends, while a list gives its nearest date. The empty
    // list returns first, because the clamp would otherwise have an upper bound of -1, below its
    // lower one.
    if (!calendar.regular()) {
        if (calendar.dates.empty())
            return when;
        const auto last = static_cast<std::int64_t>(calendar.dates.size()) - 1;
        return calendar.dates[static_cast<std::size_t>(std::clamp<std::int64_t>(index, 0, last))];
    }
    const std::int64_t p = period_number(calendar, index);
    switch (calendar.frequency) {
    case Frequency::annual:
        when.day = day_number({static_cast<int>(p), 1, 1});
        break;
    case Frequency::quarterly:
        when.day = day_number(
            {static_cast<int>(floor_div(p, 4)), static_cast<int>(floor_mod(p, 4)) * 3 + 1, 1});
        break;
    case Frequency::monthly:
        when.day = day_number(
            {static_cast<int>(floor_div(p, 12)), static_cast<int>(floor_mod(p, 12)) + 1, 1});
        break;
    case Frequency::business:
        when.day = day_of_business_number(p);
        break;
    case Frequency::weekly:
    case Frequency::daily:
    case Frequency::dates:
        // Weekly and daily numbers are day numbers already.
        when.day = p;
        break;
    }
    return when;
}

double index_position(const Calendar& calendar, std::int64_t count, const DateTime& when)
{
    const double t = day_time(when);
    if (calendar.regular()) {
        // `count` plays no part here, so positions below 0 or past the series are possible. In a
        // monthly calendar from January 2020, noon of the 16th is 15.5 / 31 = 0.5; in a business
        // one, Saturday at midnight lies a third of the way from Friday to Monday.
        const std::int64_t i = index_holding(calendar, when);
        const double start = day_time(period_start(calendar, i));
        const double next = day_time(period_start(calendar, i + 1));
        return static_cast<double>(i) + (next > start ? (t - start) / (next - start) : 0);
    }
    const std::vector<DateTime>& d = calendar.dates;
    count = std::min<std::int64_t>(count, static_cast<std::int64_t>(d.size()));
    // With fewer than two dates there is no spacing to measure by.
    if (count < 2)
        return 0;
    const auto end = d.begin() + count;
    // The clamp below keeps both neighbours inside the list and extends the end pair's spacing
    // outward: for days 10, 20, 40 and a `when` of 50, i is cut from 2 to 1 and the position is 1
    // + 30 / 20 = 2.5.
    auto after = std::upper_bound(d.begin(), end, when);
    // The neighbouring pair around `when`, or the pair at the nearer end.
    std::int64_t i = std::clamp<std::int64_t>((after - d.begin()) - 1, 0, count - 2);
    const double start = day_time(d[static_cast<std::size_t>(i)]);
    const double next = day_time(d[static_cast<std::size_t>(i + 1)]);
    // The dates must ascend strictly, or this divides by zero; both calendar_from_cells and
    // parse_calendar_text refuse lists that do not.
    return static_cast<double>(i) + (t - start) / (next - start);
}

std::string period_label(const Calendar& calendar, std::int64_t index)
{
    const DateTime when = period_start(calendar, index);
    const CivilDate d = civil_date(when.day);
    switch (calendar.frequency) {
    case Frequency::annual:
        return c_format("%d", d.year);
    case Frequency::quarterly:
        return c_format("T%d %d", (d.month - 1) / 3 + 1, d.year);
    case Frequency::monthly:
        return c_format("%s %d", month_abbreviation(d.month), d.year);
    case Frequency::weekly:
    case Frequency::daily:
    case Frequency::business:
    case Frequency::dates:
        break;
    }
    // Weekly periods are labelled by the day they start on.
    return day_label(when);
}

std::string period_iso_text(const Calendar& calendar, std::int64_t index)
{
    const DateTime when = period_start(calendar, index);
    const CivilDate d = civil_date(when.day);
    // parse_calendar_text accepts a first period just in the precision of its frequency, so each
    // form here must stay one that parse_date_text reads with that precision.
    switch (calendar.frequency) {
    case Frequency::annual:
        return c_format("%04d", d.year);
    case Frequency::quarterly:
        return c_format("%04d-Q%d", d.year, (d.month - 1) / 3 + 1);
    case Frequency::monthly:
        return c_format("%04d-%02d", d.year, d.month);
    case Frequency::weekly:
    case Frequency::daily:
    case Frequency::business:
    case Frequency::dates:
        break;
    }
    return iso_date_text(when);
}

Calendar calendar_part(const Calendar& calendar, std::int64_t first, std::int64_t count)
{
    Calendar part;
    part.frequency = calendar.frequency;
    // A regular part needs nothing but its new first period, so `count` is ignored and `first` is
    // not checked: monthly from 24240 with `first` 3 starts at 24243.
    if (calendar.regular()) {
        part.first = period_number(calendar, first);
        return part;
    }
    const auto size = static_cast<std::int64_t>(calendar.dates.size());
    // `first` is clamped before `count`, so that size - first cannot be negative: 10 dates with
    // `first` 8 and `count` 5 give 2.
    first = std::clamp<std::int64_t>(first, 0, size);
    count = std::clamp<std::int64_t>(count, 0, size - first);
    part.dates.assign(calendar.dates.begin() + first, calendar.dates.begin() + first + count);
    return part;
}

std::optional<Calendar> calendar_from_cells(std::span<const std::string> cells)
{
    if (cells.empty())
        return std::nullopt;
    std::vector<ParsedDate> parsed;
    parsed.reserve(cells.size());
    bool years = true; // every cell a year or a decimal year
    for (const std::string& cell : cells) {
        const std::optional<ParsedDate> p = parse_date_text(cell);
        if (!p)
            return std::nullopt;
        years = years && (p->precision == DatePrecision::year ||
                          p->precision == DatePrecision::decimal_year);
        parsed.push_back(*p);
    }
    const DatePrecision precision = parsed.front().precision;
    const bool whole_years = std::all_of(parsed.begin(), parsed.end(), [](const ParsedDate& p) {
        return p.precision == DatePrecision::year;
    });
    // This must come before the test for one precision below, which would refuse a mix such as
    // 2020 and 2020.25.
    if (years && !whole_years)
        return from_decimal_years(parsed);
    const bool timed = std::any_of(parsed.begin(), parsed.end(), [](const ParsedDate& p) {
        return p.precision == DatePrecision::time;
    });
    for (std::size_t i = 0; i < parsed.size(); ++i) {
        const DatePrecision here = parsed[i].precision;
        // One cell with a time of day lets plain days stand beside it; any other mix of precisions
        // is refused.
        const bool same = here == precision ||
                          (timed && (here == DatePrecision::day || here == DatePrecision::time));
        if (!same)
            return std::nullopt;
        // Duplicates and steps backward refuse the whole column.
        if (i > 0 && !(parsed[i - 1].when < parsed[i].when))
            return std::nullopt;
    }
    std::vector<std::int64_t> periods;
    for (const ParsedDate& p : parsed)
        periods.push_back(p.period);
    // Moments with a time of day are kept as a list even when they are evenly spaced.
    if (timed) {
        Calendar c;
        c.frequency = Frequency::dates;
        for (const ParsedDate& p : parsed)
            c.dates.push_back(p.when);
        return c;
    }
    switch (precision) {
    case DatePrecision::year:
        return from_periods(Frequency::annual, parsed, 1, periods);
    case DatePrecision::quarter:
        return from_periods(Frequency::quarterly, parsed, 1, periods);
    case DatePrecision::month:
        return from_periods(Frequency::monthly, parsed, 1, periods);
    case DatePrecision::day:
        return from_days(parsed);
    case DatePrecision::time:
    case DatePrecision::decimal_year:
        break;
    }
    return std::nullopt;
}

std::optional<Calendar> calendar_from_decimal_years(std::span<const double> values)
{
    if (values.empty())
        return std::nullopt;
    std::vector<ParsedDate> parsed;
    parsed.reserve(values.size());
    for (double v : values) {
        // Written as a negation so that a non-number is refused along with years outside 1000 ..
        // 9999.
        if (!(v >= 1000 && v < 10000))
            return std::nullopt;
        ParsedDate p;
        p.precision = DatePrecision::decimal_year;
        p.decimal_year = v;
        p.period = static_cast<std::int64_t>(std::floor(v));
        parsed.push_back(p);
    }
    std::optional<Calendar> c = from_decimal_years(parsed);
    // Stricter than calendar_from_cells: plain numbers that rise with gaps are not taken as dates.
    if (!c || !c->regular())
        return std::nullopt;
    return c;
}

std::string calendar_path(const std::string& series_path)
{
    const std::size_t slash = series_path.find_last_of('/');
    const std::size_t name_start = slash == std::string::npos ? 0 : slash + 1;
    const std::size_t dot = series_path.find_last_of('.');
    // A dot in a folder name or at the start of the file name is no extension: "a.b/serie" gives
    // "a.b/serie.cal" and ".dat" gives ".dat.cal", while "serie.dat" gives "serie.cal".
    if (dot == std::string::npos || dot < name_start || dot == name_start)
        return series_path + ".cal";
    return series_path.substr(0, dot) + ".cal";
}

std::string calendar_file_text(const Calendar& calendar, std::int64_t count)
{
    std::string text = frequency_word(calendar.frequency);
    text += "\r\n";
    // The first period is enough for a regular calendar, since the series supplies the length:
    // "monthly" and "2020-01" are the whole file.
    if (calendar.regular()) {
        text += period_iso_text(calendar, 0);
        text += "\r\n";
        return text;
    }
    count = std::min<std::int64_t>(count, static_cast<std::int64_t>(calendar.dates.size()));
    for (std::int64_t i = 0; i < count; ++i) {
        text += iso_date_text(calendar.dates[static_cast<std::size_t>(i)]);
        text += "\r\n";
    }
    return text;
}

std::optional<Calendar> parse_calendar_text(std::string_view text, std::int64_t count)
{
    // A UTF-8 byte order mark would otherwise stick to the frequency word and make it unknown.
    if (text.substr(0, 3) == "\xEF\xBB\xBF")
        text.remove_prefix(3);
    std::vector<std::string> lines;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        // Without a final line feed `end` is npos and the rest of the text is taken as the last
        // line. Trimming also removes the carriage return, and blank lines are dropped before
        // lines are counted.
        std::string line = lower_trimmed(text.substr(0, end));
        if (!line.empty())
            lines.push_back(std::move(line));
        if (end == std::string_view::npos)
            break;
        text.remove_prefix(end + 1);
    }
    if (lines.empty())
        return std::nullopt;
    const std::optional<Frequency> frequency = frequency_of_word(lines.front());
    if (!frequency)
        return std::nullopt;
    Calendar c;
    c.frequency = *frequency;
    if (c.regular()) {
        if (lines.size() != 2)
            return std::nullopt;
        const std::optional<ParsedDate> p = parse_date_text(lines[1]);
        if (!p)
            return std::nullopt;
        DatePrecision wanted = DatePrecision::day;
        if (c.frequency == Frequency::annual)
            wanted = DatePrecision::year;
        else if (c.frequency == Frequency::quarterly)
            wanted = DatePrecision::quarter;
        else if (c.frequency == Frequency::monthly)
            wanted = DatePrecision::month;
        // A precision that does not fit the word refuses the file, as "monthly" followed by "2020"
        // does.
        if (p->precision != wanted)
            return std::nullopt;
        if (c.frequency == Frequency::business) {
            // A weekend start would be silently numbered as the Friday before it.
            if (weekday(p->when.day) >= 5)
                return std::nullopt;
            c.first = business_day_number(p->when.day);
        } else {
            c.first = p->period;
        }
        return c;
    }
    // Each value needs its own date, so a list of another length is refused; a regular calendar is
    // not compared with `count`.
    if (static_cast<std::int64_t>(lines.size()) - 1 != count)
        return std::nullopt;
    c.dates.reserve(lines.size() - 1);
    for (std::size_t i = 1; i < lines.size(); ++i) {
        // lower_trimmed turned a "T" between date and time into "t".
        std::string& line = lines[i];
        if (line.size() > 10 && line[10] == 't')
            line[10] = 'T';
        const std::optional<ParsedDate> p = parse_date_text(line);
        if (!p || (p->precision != DatePrecision::day && p->precision != DatePrecision::time))
            return std::nullopt;
        // Strict ascent is what the binary search in index_position and the walk in shared_dates
        // rely on.
        if (!c.dates.empty() && !(c.dates.back() < p->when))
            return std::nullopt;
        c.dates.push_back(p->when);
    }
    return c;
}

std::optional<Calendar> read_calendar_beside(const std::string& series_path, std::int64_t count)
{
    try {
        std::ifstream in(calendar_path(series_path), std::ios::binary);
        // An absent calendar and an unreadable or malformed one give the same empty result, so
        // callers cannot tell them apart.
        if (!in)
            return std::nullopt;
        std::ostringstream bytes;
        bytes << in.rdbuf();
        if (in.bad())
            return std::nullopt;
        return parse_calendar_text(bytes.str(), count);
    } catch (const std::bad_alloc&) {
        // A calendar too large to hold is one that cannot be read.
        return std::nullopt;
    }
}

bool write_series_with_calendar(const std::string& series_path, const double* values, int count,
                                const Calendar* calendar, SeriesNumberForm form)
{
    if (calendar == nullptr || count <= 0) {
        if (!write_series_file(series_path, values, count, form))
            return false;
        // An old calendar left here would be read as the dates of the new values. It goes after
        // the series is written, so a failed write leaves it in place, and the outcome of the
        // removal is ignored because often there is no such file.
        if (count > 0)
            std::remove(calendar_path(series_path).c_str());
        return true;
    }
    const std::string series = series_file_text(values, count, form);
    const std::string dates = calendar_file_text(*calendar, count);
    const FileContents files[] = {{series_path, series}, {calendar_path(series_path), dates}};
    // A negative return from replace_files is the success case.
    return replace_files(files) < 0;
}

std::optional<SharedDates> shared_dates(std::span<const Calendar* const> calendars,
                                        std::span<const std::int64_t> counts)
{
    // Calendars that cannot be compared give no result, whereas comparable ones without a common
    // date give empty rows. Two monthly calendars of 12 values from 24240 and 24243 give the rows
    // 3 .. 11 and 0 .. 8.
    if (calendars.empty() || calendars.size() != counts.size())
        return std::nullopt;
    for (const Calendar* c : calendars)
        if (c == nullptr || c->frequency != calendars.front()->frequency)
            return std::nullopt;
    const std::size_t k = calendars.size();
    // The key of a value: its period, or its moment in seconds.
    const auto key = [&](std::size_t s, std::int64_t i) {
        const Calendar& c = *calendars[s];
        if (c.regular())
            return period_number(c, i);
        const DateTime& d = c.dates[static_cast<std::size_t>(i)];
        // Day and second become one integer that keeps the order of the moments: day 1, second 30
        // is 86430.
        return d.day * 86400 + d.second;
    };
    std::vector<std::int64_t> limit(k);
    for (std::size_t s = 0; s < k; ++s)
        limit[s] = calendars[s]->regular()
                       ? counts[s]
                       : std::min<std::int64_t>(
                             counts[s], static_cast<std::int64_t>(calendars[s]->dates.size()));
    SharedDates shared;
    shared.rows.resize(k);
    std::vector<std::int64_t> at(k, 0);
    // Each round either records a match and advances all series, or moves those behind up to the
    // highest key. Positions only rise, so the loop ends when one series runs out.
    for (;;) {
        for (std::size_t s = 0; s < k; ++s)
            if (at[s] >= limit[s])
                return shared;
        std::int64_t highest = key(0, at[0]);
        for (std::size_t s = 1; s < k; ++s)
            highest = std::max(highest, key(s, at[s]));
        bool all = true;
        for (std::size_t s = 0; s < k; ++s) {
            // A regular calendar steps straight to the period; `dates` walk to it.
            if (calendars[s]->regular() && key(s, at[s]) < highest) {
                // Rounded up, so the step lands on the highest key or just past it: weekly from
                // day 4 with the highest at 20 moves (16 + 6) / 7 = 3 weeks, to 25. That is no
                // match, and 25 takes part in the next round's highest.
                const std::int64_t step = step_of(calendars[s]->frequency);
                at[s] += (highest - key(s, at[s]) + step - 1) / step;
            }
            while (at[s] < limit[s] && key(s, at[s]) < highest)
                ++at[s];
            // Must come before the next key call, which would read past the end of a list of
            // dates.
            if (at[s] >= limit[s])
                return shared;
            all = all && key(s, at[s]) == highest;
        }
        if (!all)
            continue;
        // The index is recorded and then advanced, so the next round starts after this match.
        for (std::size_t s = 0; s < k; ++s)
            shared.rows[s].push_back(at[s]++);
    }
}

} // namespace quilmor
