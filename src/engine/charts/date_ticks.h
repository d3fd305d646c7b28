// Ticks at round dates for an index axis whose values have a calendar: years, quarters, months
// or days, in steps as the range asks, labelled with Italian month abbreviations.
#pragma once

#include "calendar/calendar.h"

#include <string>
#include <vector>

namespace quilmor {

// A tick at a round date: its position along the values (index i where value i's period
// begins, fractions between) and its label.
struct DateTick {
    double position = 0;
    std::string label;
};

// The unit of a date axis: every `step` days, months or years.
enum class DateUnit { day, month, year };
struct DateStep {
    DateUnit unit = DateUnit::year;
    int step = 1;
};

// The steps a calendar's axis may take, finest first: days in 1, 2, 7 and 14 (from a daily,
// business or `dates` calendar; weekly from 7), months in 1, 2, 3 and 6 (monthly; quarterly from
// 3), then years in 1, 2, 5, 10, 20, 25, 50, 100 ... 5000 for every calendar.
std::vector<DateStep> date_steps(Frequency frequency);

// The ticks of the finest step that puts at most `max_ticks` (at least 1) round dates between
// positions `first` and `last` of a calendar (none when no round date lies between; the first of
// a finer step's when the next step leaves none); the coarsest step, cut to `max_ticks`, when no
// step is coarse enough. A round date
// begins its unit: a day (Mondays for steps of 7 and 14, weekdays only on a business calendar),
// the first of a month whose number from January of year 0 is a multiple of the step, 1 January
// of a year that is a multiple of the step. Labels: "1990" for years, "T1 1990" for quarters of
// a quarterly calendar, "gen 1990" for months, "4 mar 2024" for days.
std::vector<DateTick> date_axis_ticks(const Calendar& calendar, double first, double last,
                                      int max_ticks);

// The widest label date_axis_ticks may give a calendar, in characters.
int date_label_length(const Calendar& calendar);

} // namespace quilmor
