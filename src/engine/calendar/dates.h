// Civil dates as day numbers, the texts a date may be written in (ISO 8601, day-first,
// quarters, Italian and English month names, decimal years) and the program's own date texts.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quilmor {

// A day of the proleptic Gregorian calendar, as its number of days after 1970-01-01.
using DayNumber = std::int64_t;

struct CivilDate {
    int year = 1970;
    int month = 1; // 1 to 12
    int day = 1;   // 1 to the month's length
};

DayNumber day_number(const CivilDate& date);
CivilDate civil_date(DayNumber day);
bool is_leap_year(int year);
int days_in_month(int year, int month);
// 0 for Monday to 6 for Sunday.
int weekday(DayNumber day);

// A moment: a day and the seconds into it (0 to 86399); `timed` when a time of day was given.
struct DateTime {
    DayNumber day = 0;
    std::int32_t second = 0;
    bool timed = false;

    friend bool operator==(const DateTime& a, const DateTime& b)
    {
        return a.day == b.day && a.second == b.second;
    }
    friend bool operator<(const DateTime& a, const DateTime& b)
    {
        return a.day != b.day ? a.day < b.day : a.second < b.second;
    }
};

// How much of a date a text gave.
enum class DatePrecision {
    year,         // "2024"
    quarter,      // "2024Q1", "2024-Q1", "2024-T1", "Q1 2024"
    month,        // "2024-01", "gen 2024", "gennaio 2024", "Jan 2024"
    day,          // "2024-01-31", "31/01/2024", "31.01.2024", "31 gen 2024"
    time,         // "2024-01-31T10:30", "2024-01-31 10:30:15"
    decimal_year, // "1949.0833": a year and a fraction of it, as R writes time()
};

// A date read from a text. `when` is the first day of the period named (the day itself for
// a day, with the time for a time); `period` numbers the year (year), quarter (4 year + q - 1)
// or month (12 year + m - 1), and is the day number for a day or a time. A decimal year keeps
// its value in `decimal_year` and `when` is the first day of its year.
struct ParsedDate {
    DatePrecision precision = DatePrecision::day;
    DateTime when;
    std::int64_t period = 0;
    double decimal_year = 0;
};

// The date a cell of text names, or nothing. Surrounding spaces are ignored, letters in any
// case. Years have four digits (a two-digit year is ambiguous and refused); a day-first date is
// day, month, year ("01/02/2024" is the first of February); a date that does not exist
// ("2023-02-29", "31/04/2024") and a time past 23:59:59 are refused.
std::optional<ParsedDate> parse_date_text(std::string_view text);

// The Italian abbreviation of month 1 to 12: "gen", "feb", ... "dic".
const char* month_abbreviation(int month);

// ISO 8601 texts: "2024-03-04", and "2024-03-04T10:30:00" for a timed moment.
std::string iso_date_text(const DateTime& when);

// The program's text of a day: "4 mar 2024", with " 10:30" (and ":15" when the seconds are not
// zero) for a timed moment.
std::string day_label(const DateTime& when);

} // namespace quilmor
