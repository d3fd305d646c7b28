// Round dates along an index axis.
#include "charts/date_ticks.h"

#include "files/c_format.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

namespace quilmor {

namespace {

// Chooses tick positions and labels at round dates for a range of value positions. date_axis_ticks
// turns the range into days, then tries the steps of date_steps from finest to coarsest;
// round_days lists the candidate dates of a step, and their positions decide which lie inside. The
// first step that does not exceed the limit wins, so the order of the steps matters. No state is
// kept between calls.
std::int64_t floor_div(std::int64_t a, std::int64_t b)
{
    const std::int64_t q = a / b;
    return (a % b != 0 && ((a < 0) != (b < 0))) ? q - 1 : q;
}

// A regular calendar has no list of dates to bound it, so its count is the largest integer, in
// effect no end.
std::int64_t count_of(const Calendar& calendar)
{
    return calendar.regular() ? std::numeric_limits<std::int64_t>::max()
                              : static_cast<std::int64_t>(calendar.dates.size());
}

// The day that begins the period at a position, the ends held inside a `dates` calendar.
DayNumber day_at(const Calendar& calendar, double position)
{
    return period_start(calendar, static_cast<std::int64_t>(std::floor(position))).day;
}

// The round dates of one step from day d0 to day d1, in order; stops once more than `limit`.
std::vector<DayNumber> round_days(const Calendar& calendar, DateStep s, DayNumber d0, DayNumber d1,
                                  int limit)
{
    std::vector<DayNumber> days;
    // Stops at limit + 1 dates, enough for the caller to see an overflow without listing every day
    // of a long range.
    const auto full = [&] { return static_cast<int>(days.size()) > limit; };
    switch (s.unit) {
    case DateUnit::day: {
        // Steps of a week start on Mondays (day -3 was one).
        const std::int64_t origin = s.step >= 7 ? -3 : 0;
        // Rounds d0 up to the step's grid. For step 7 and d0 = 1 this gives -3 + floor(10 / 7) * 7
        // = 4, the first Monday not before day 1.
        std::int64_t d = origin + floor_div(d0 - origin + s.step - 1, s.step) * s.step;
        for (; d <= d1 && !full(); d += s.step)
            if (calendar.frequency != Frequency::business || s.step >= 7 || weekday(d) < 5)
                days.push_back(d);
        break;
    }
    case DateUnit::month: {
        const CivilDate c0 = civil_date(d0);
        // Months are counted from January of year 0, so stepping crosses year ends by plain
        // addition. For 15 February 1990 and step 3, m is 23881, then 23882 as 1 February is
        // already past, then rounded up to 23883: 1 April 1990.
        std::int64_t m = std::int64_t{c0.year} * 12 + (c0.month - 1);
        if (day_number({c0.year, c0.month, 1}) < d0)
            ++m;
        m = floor_div(m + s.step - 1, s.step) * s.step;
        for (; !full(); m += s.step) {
            const DayNumber d = day_number({static_cast<int>(floor_div(m, 12)),
                                            static_cast<int>(m - floor_div(m, 12) * 12) + 1, 1});
            if (d > d1)
                break;
            days.push_back(d);
        }
        break;
    }
    case DateUnit::year: {
        const CivilDate c0 = civil_date(d0);
        // A year already begun is passed over: from 15 February 1990 with step 5, y is 1991 and
        // rounds up to 1995.
        std::int64_t y = c0.year + (day_number({c0.year, 1, 1}) < d0 ? 1 : 0);
        y = floor_div(y + s.step - 1, s.step) * s.step;
        for (; !full(); y += s.step) {
            const DayNumber d = day_number({static_cast<int>(y), 1, 1});
            if (d > d1)
                break;
            days.push_back(d);
        }
        break;
    }
    }
    return days;
}

std::string label_of(const Calendar& calendar, DateStep s, DayNumber day)
{
    const CivilDate c = civil_date(day);
    switch (s.unit) {
    case DateUnit::year:
        return c_format("%d", c.year);
    case DateUnit::month:
        // Ticks of a quarterly calendar fall on the first month of a quarter, as its month steps
        // are 3 and 6; April gives (4 - 1) / 3 + 1 = 2, "T2".
        if (calendar.frequency == Frequency::quarterly)
            return c_format("T%d %d", (c.month - 1) / 3 + 1, c.year);
        return c_format("%s %d", month_abbreviation(c.month), c.year);
    case DateUnit::day:
        break;
    }
    return day_label({day, 0, false});
}

} // namespace

std::vector<DateStep> date_steps(Frequency frequency)
{
    std::vector<DateStep> steps;
    // Each frequency enters at its own finest step and falls through to the coarser ones, which
    // keeps the list ordered from fine to coarse.
    switch (frequency) {
    case Frequency::daily:
    case Frequency::business:
    case Frequency::dates:
        steps.insert(steps.end(), {{DateUnit::day, 1}, {DateUnit::day, 2}});
        [[fallthrough]];
    case Frequency::weekly:
        steps.insert(steps.end(), {{DateUnit::day, 7}, {DateUnit::day, 14}});
        [[fallthrough]];
    case Frequency::monthly:
        steps.insert(steps.end(), {{DateUnit::month, 1}, {DateUnit::month, 2}});
        [[fallthrough]];
    case Frequency::quarterly:
        steps.insert(steps.end(), {{DateUnit::month, 3}, {DateUnit::month, 6}});
        [[fallthrough]];
    case Frequency::annual:
        break;
    }
    for (int step : {1, 2, 5, 10, 20, 25, 50, 100, 200, 250, 500, 1000, 2000, 5000})
        steps.push_back({DateUnit::year, step});
    return steps;
}

std::vector<DateTick> date_axis_ticks(const Calendar& calendar, double first, double last,
                                      int max_ticks)
{
    std::vector<DateTick> ticks;
    // Written as a negated comparison so that an end that is not a number is refused too; infinite
    // ends must not reach the integer conversion in day_at.
    if (!(last >= first) || !std::isfinite(first) || !std::isfinite(last))
        return ticks;
    max_ticks = std::max(max_ticks, 1);
    const DayNumber d0 = day_at(calendar, std::floor(first));
    // The day range is widened to whole periods, one beyond the end; the test on position below
    // then trims it exactly.
    const DayNumber d1 = day_at(calendar, std::ceil(last) + 1);
    const std::int64_t count = count_of(calendar);
    // Positions a hair outside the ends still count as inside: the ends are whole indices.
    constexpr double slack = 1e-9;
    // The ticks of the last step that had too many. On an annual axis from 1996 to 1999 with
    // max_ticks 1, step 2 gives 1996 and 1998, step 5 gives none, so 1996 alone is returned.
    std::vector<DateTick> finer;
    for (const DateStep& step : date_steps(calendar.frequency)) {
        ticks.clear();
        // The limit is well above max_ticks because some candidates may fall outside the range and
        // be dropped.
        for (DayNumber d : round_days(calendar, step, d0, d1, 4 * max_ticks + 4)) {
            const double position = index_position(calendar, count, {d, 0, false});
            if (position >= first - slack && position <= last + slack)
                ticks.push_back({position, label_of(calendar, step, d)});
            if (static_cast<int>(ticks.size()) > max_ticks)
                break;
        }
        if (static_cast<int>(ticks.size()) > max_ticks) {
            finer = std::move(ticks);
            continue;
        }
        // A step that leaves no round date inside, after one that had too many: the first of
        // those alone.
        if (ticks.empty() && !finer.empty())
            ticks.push_back(finer.front());
        return ticks;
    }
    ticks.resize(std::min<std::size_t>(ticks.size(), static_cast<std::size_t>(max_ticks)));
    return ticks;
}

int date_label_length(const Calendar& calendar)
{
    switch (calendar.frequency) {
    case Frequency::annual:
        return 4;
    case Frequency::quarterly:
    case Frequency::monthly:
        return 8;
    case Frequency::weekly:
    case Frequency::daily:
    case Frequency::business:
    case Frequency::dates:
        break;
    }
    // Room for a two-digit day, as in "14 mar 2024"; the month and year labels of these calendars
    // are shorter.
    return 11;
}

} // namespace quilmor
