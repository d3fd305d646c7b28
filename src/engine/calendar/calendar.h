// The calendar of a series: the date of each value, either a regular frequency from a first
// period or one date per value; its file NAME.cal beside the series file NAME.DAT, the calendar a
// column of date texts makes, the dates of a part of a series and the dates series share.
#pragma once

#include "calendar/dates.h"
#include "files/series_file.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace quilmor {

// `business` days are Monday to Friday; `dates` gives every value a date of its own.
enum class Frequency { annual, quarterly, monthly, weekly, daily, business, dates };

// The word of a frequency in a calendar file ("annual" ... "dates"), and back.
const char* frequency_word(Frequency frequency);
std::optional<Frequency> frequency_of_word(std::string_view word);
// Its Italian name, as the reports write it: "annuale", "trimestrale", "mensile",
// "settimanale", "giornaliera", "giorni lavorativi", "date".
const char* frequency_name(Frequency frequency);

// The dates of the values of a series. For a regular frequency value i lies in period
// first + i (weekly: first + 7 i, the periods being day numbers), where a period is numbered as
// ParsedDate numbers it: the year, 4 year + quarter - 1, 12 year + month - 1, the day number,
// or for business days the count of weekdays since Monday 1969-12-29. For `dates`, `dates`
// holds one strictly increasing date per value and `first` is unused.
struct Calendar {
    Frequency frequency = Frequency::annual;
    std::int64_t first = 0;
    std::vector<DateTime> dates;

    bool regular() const { return frequency != Frequency::dates; }
    friend bool operator==(const Calendar&, const Calendar&) = default;
};

// The business-day number of a weekday, and the day of a business-day number.
std::int64_t business_day_number(DayNumber weekday_day);
DayNumber day_of_business_number(std::int64_t number);

// The number of the period of value `index` (for `dates`, its day number), and the moment the
// value's period begins (its date for `dates`).
std::int64_t period_number(const Calendar& calendar, std::int64_t index);
DateTime period_start(const Calendar& calendar, std::int64_t index);

// The position of `when` along the values of a calendar of `count` values: i where value i's
// period begins, fractions between, beyond the ends by the last step seen.
double index_position(const Calendar& calendar, std::int64_t count, const DateTime& when);

// The program's text of value i's period: "1960", "T1 1990", "mar 1955", "4 mar 2024" (weekly,
// daily, business and untimed dates), "4 mar 2024 10:30".
std::string period_label(const Calendar& calendar, std::int64_t index);

// The ISO 8601 text of value i's period as the calendar file writes it: "1960", "1990-Q1",
// "1949-01", "2024-03-04", "2024-03-04T10:30:00".
std::string period_iso_text(const Calendar& calendar, std::int64_t index);

// The calendar of values first .. first + count - 1 of a series with `calendar` (a part of it:
// the differences drop the first dates, a moving average the dates at both ends).
Calendar calendar_part(const Calendar& calendar, std::int64_t first, std::int64_t count);

// The calendar a column of date texts makes, one cell per value: every cell must read as a date
// (parse_date_text) of one precision, the dates strictly increasing. Consecutive periods give
// the regular frequency (steps of one day daily, of seven weekly, weekdays with the weekends
// skipped business); other dates give `dates`. Decimal years give annual, quarterly or monthly
// when every value is a whole number of years, quarters or months (to 0.05 of one), as R's
// time() writes them. Nothing for a column that is not dates, or of a duplicate or a date
// earlier than the one before.
std::optional<Calendar> calendar_from_cells(std::span<const std::string> cells);

// The calendar a column of numbers makes when they are decimal years (R's time(), "1949.0833")
// or years: a regular annual, quarterly or monthly calendar of consecutive periods, every value
// a whole number of periods (to 0.05 of one) of a year from 1000 to 9999. Nothing otherwise:
// numbers whose periods skip or repeat are data rather than dates.
std::optional<Calendar> calendar_from_decimal_years(std::span<const double> values);

// The calendar file of a series file: its name with the extension (from the last full stop of
// the last part) replaced by ".cal", or ".cal" added.
std::string calendar_path(const std::string& series_path);

// The text of a calendar file for `count` values: the frequency word, then the first period
// (regular) or one date per value, each line ending in CR LF.
std::string calendar_file_text(const Calendar& calendar, std::int64_t count);

// Reads a calendar file's text for a series of `count` values (UTF-8, LF or CR LF, a byte order
// mark and blank lines ignored). Nothing when it is not a calendar, when a regular first period
// is not of the frequency's form (a business day must be a weekday), or when a `dates` calendar
// holds other than `count` strictly increasing dates.
std::optional<Calendar> parse_calendar_text(std::string_view text, std::int64_t count);

// The calendar file beside `series_path` for a series of `count` values, or nothing (none there,
// unreadable, too large to hold, or not a calendar of those values).
std::optional<Calendar> read_calendar_beside(const std::string& series_path, std::int64_t count);

// Writes values[0 .. count-1] as the series file `series_path` (write_series_file's text in
// `form`) and,
// with a calendar, its calendar file beside it, the two replaced together; without one, a
// calendar file left there by an earlier series of that name is removed once the series is
// written, so that it never gives the new values dates they do not have. Answers false when
// either file could not be written, leaving both as they were; throws std::bad_alloc, as
// series_file_text does, when their texts cannot be held.
bool write_series_with_calendar(const std::string& series_path, const double* values, int count,
                                const Calendar* calendar,
                                SeriesNumberForm form = SeriesNumberForm::fixed);

// The dates that every one of `calendars` (of counts[k] values each) holds, when all are of one
// frequency: for each shared date, in order, the index of its value in each series
// (rows[k][r] for series k). Nothing when the frequencies differ or there are no calendars.
struct SharedDates {
    std::vector<std::vector<std::int64_t>> rows;
    std::int64_t size() const
    {
        return rows.empty() ? 0 : static_cast<std::int64_t>(rows[0].size());
    }
};
std::optional<SharedDates> shared_dates(std::span<const Calendar* const> calendars,
                                        std::span<const std::int64_t> counts);

} // namespace quilmor
