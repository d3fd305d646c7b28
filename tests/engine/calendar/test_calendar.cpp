// Tests of date texts, calendars, their files and the dates series share.
#include "calendar/calendar.h"
#include "calendar/dates.h"

#include <QtTest>

#include <fstream>
#include <string>
#include <vector>

using namespace quilmor;

namespace {

using Cells = std::vector<std::string>;

// Writes a day without leading zeros, 1949-1-1, so expected texts in this form differ from the
// padded ISO texts that period_iso_text gives.
std::string civil_text(DayNumber day)
{
    const CivilDate d = civil_date(day);
    return std::to_string(d.year) + "-" + std::to_string(d.month) + "-" + std::to_string(d.day);
}

// A regular calendar needs no list of dates: first is the number of its first period, counted in
// the unit of the frequency. Months count as year * 12 + month - 1, quarters as year * 4 + quarter
// - 1, years as themselves, days and weeks by day number, business days by business_day_number.
Calendar regular(Frequency frequency, std::int64_t first)
{
    Calendar c;
    c.frequency = frequency;
    c.first = first;
    return c;
}

// Builds a calendar that lists its dates one by one, all without a time of day. The days are
// stored in the order given, so callers pass them in ascending order, which calendar files also
// have to follow.
Calendar of_dates(const std::vector<CivilDate>& days)
{
    Calendar c;
    c.frequency = Frequency::dates;
    for (const CivilDate& d : days)
        c.dates.push_back({day_number(d), 0, false});
    return c;
}

} // namespace

// Qt's test tables store their cells as QVariant, so these types must be declared to the meta-type
// system at global scope and before the first addColumn or QFETCH that uses them.
Q_DECLARE_METATYPE(std::string)
Q_DECLARE_METATYPE(Cells)
Q_DECLARE_METATYPE(DatePrecision)
Q_DECLARE_METATYPE(Frequency)
Q_DECLARE_METATYPE(Calendar)

class TestCalendar : public QObject {
    Q_OBJECT

  private slots:
    // Day numbers against a day-by-day walk from 1970-01-01 through the month lengths, and the
    // known day numbers of a few dates far apart.
    void day_numbers_follow_the_civil_calendar()
    {
        // The walk keeps its own date and advances it by month lengths, so it checks the
        // conversion formulas in both directions without using them. It does rely on
        // days_in_month.
        CivilDate d{1970, 1, 1};
        // 73200 days reach into the year 2170, so the walk crosses 2000, a leap year, and 2100,
        // which is not one.
        for (DayNumber n = 0; n < 200 * 366; ++n) {
            QCOMPARE(day_number(d), n);
            const CivilDate back = civil_date(n);
            QVERIFY(back.year == d.year && back.month == d.month && back.day == d.day);
            // The day carries into the month and the month into the year, as on a calendar.
            if (++d.day > days_in_month(d.year, d.month)) {
                d.day = 1;
                if (++d.month > 12) {
                    d.month = 1;
                    ++d.year;
                }
            }
        }
        QCOMPARE(day_number({2024, 2, 29}), DayNumber{19782});
        // Days before 1970 have negative numbers, where division that rounds toward zero would go
        // wrong; this date and the next check that side.
        QCOMPARE(day_number({1600, 3, 1}), DayNumber{-135080});
        QCOMPARE(day_number({1, 1, 1}), DayNumber{-719162});
        QCOMPARE(civil_text(-719162), std::string("1-1-1"));
        // This Monday is day -3, so it also checks that the weekday of a negative day still falls
        // in 0 .. 6, with Monday as 0.
        QCOMPARE(weekday(day_number({1969, 12, 29})), 0); // a Monday
        QCOMPARE(weekday(day_number({2024, 3, 3})), 6);   // a Sunday
    }

    // Rows marked as not valid carry placeholder values in the remaining columns; the test returns
    // before comparing them.
    void date_texts_read_as_their_dates_data()
    {
        QTest::addColumn<std::string>("text");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<DatePrecision>("precision");
        QTest::addColumn<std::string>("day"); // the first day of the period, y-m-d
        // Seconds since midnight, 0 for a text without a time.
        QTest::addColumn<int>("second");
        using P = DatePrecision;
        QTest::newRow("ISO day") << std::string("2024-03-04") << true << P::day
                                 << std::string("2024-3-4") << 0;
        QTest::newRow("ISO month")
            << std::string("1949-01") << true << P::month << std::string("1949-1-1") << 0;
        // Blanks around a text are ignored.
        QTest::newRow("year") << std::string(" 1960 ") << true << P::year << std::string("1960-1-1")
                              << 0;
        // A quarter starts in month 3 (q - 1) + 1, so the third begins in July. The rows below
        // show that T may stand for Q and that the quarter may come before the year.
        QTest::newRow("quarter Q")
            << std::string("2024Q3") << true << P::quarter << std::string("2024-7-1") << 0;
        QTest::newRow("quarter -Q")
            << std::string("1990-Q1") << true << P::quarter << std::string("1990-1-1") << 0;
        QTest::newRow("quarter -T")
            << std::string("2024-T4") << true << P::quarter << std::string("2024-10-1") << 0;
        QTest::newRow("quarter first")
            << std::string("T2 2024") << true << P::quarter << std::string("2024-4-1") << 0;
        QTest::newRow("day first slash")
            << std::string("31/01/2024") << true << P::day << std::string("2024-1-31") << 0;
        QTest::newRow("day first dot")
            << std::string("31.01.2024") << true << P::day << std::string("2024-1-31") << 0;
        // Both readings would be possible here, and day first wins: the text is 1 February, not 2
        // January.
        QTest::newRow("day first is not month first")
            << std::string("01/02/2024") << true << P::day << std::string("2024-2-1") << 0;
        QTest::newRow("single digits")
            << std::string("1.2.2024") << true << P::day << std::string("2024-2-1") << 0;
        QTest::newRow("Italian short")
            << std::string("gen 2024") << true << P::month << std::string("2024-1-1") << 0;
        QTest::newRow("Italian full")
            << std::string("Dicembre 2023") << true << P::month << std::string("2023-12-1") << 0;
        // The abbreviation may end in a stop, and upper or lower case makes no difference, as the
        // rows around this one show.
        QTest::newRow("Italian short with stop")
            << std::string("ago. 2023") << true << P::month << std::string("2023-8-1") << 0;
        QTest::newRow("English short")
            << std::string("Jan 2024") << true << P::month << std::string("2024-1-1") << 0;
        QTest::newRow("English full")
            << std::string("SEPTEMBER 2001") << true << P::month << std::string("2001-9-1") << 0;
        QTest::newRow("day and month name")
            << std::string("4 mar 2024") << true << P::day << std::string("2024-3-4") << 0;
        // 10 * 3600 + 30 * 60 + 15 = 37815.
        QTest::newRow("date and time") << std::string("2024-03-04T10:30:15") << true << P::time
                                       << std::string("2024-3-4") << 37815;
        // The seconds may be left out: 23 * 3600 + 59 * 60 = 86340.
        QTest::newRow("date, space, time") << std::string("2024-03-04 23:59") << true << P::time
                                           << std::string("2024-3-4") << 86340;
        QTest::newRow("time in UTC") << std::string("2024-03-04T00:00:01Z") << true << P::time
                                     << std::string("2024-3-4") << 1;
        // The decimals point to February, yet the date stays at 1 January. One number alone
        // doesn't settle whether it names a month or a quarter; that is decided over a whole
        // column, in calendar_from_cells.
        QTest::newRow("decimal year")
            << std::string("1949.0833") << true << P::decimal_year << std::string("1949-1-1") << 0;
        QTest::newRow("leap day") << std::string("2000-02-29") << true << P::day
                                  << std::string("2000-2-29") << 0;
        // 1900 is divisible by 100 but not by 400, so it has no 29 February, while 2000 in the row
        // above has one.
        QTest::newRow("no leap day in 1900")
            << std::string("1900-02-29") << false << P::day << std::string() << 0;
        QTest::newRow("no 30 February")
            << std::string("30/02/2024") << false << P::day << std::string() << 0;
        QTest::newRow("no 31 April")
            << std::string("31.04.2024") << false << P::day << std::string() << 0;
        QTest::newRow("month 13") << std::string("2024-13") << false << P::day << std::string()
                                  << 0;
        // Day first makes this month 13. It must be refused and not retried as month first, or one
        // column could mix both readings.
        QTest::newRow("month first US form")
            << std::string("01/13/2024") << false << P::day << std::string() << 0;
        QTest::newRow("quarter 5")
            << std::string("2024Q5") << false << P::day << std::string() << 0;
        QTest::newRow("two-digit year")
            << std::string("31/01/24") << false << P::day << std::string() << 0;
        QTest::newRow("two-digit year with name")
            << std::string("gen 24") << false << P::day << std::string() << 0;
        QTest::newRow("mixed separators")
            << std::string("31/01.2024") << false << P::day << std::string() << 0;
        // The hours end at 23; midnight has to be written as 00:00 of the next day.
        QTest::newRow("hour 24") << std::string("2024-03-04T24:00") << false << P::day
                                 << std::string() << 0;
        QTest::newRow("not a month")
            << std::string("foo 2024") << false << P::day << std::string() << 0;
        // Plain numbers count as years with exactly four digits before the decimal point, which
        // keeps ordinary data values from turning into dates.
        QTest::newRow("a number") << std::string("317") << false << P::day << std::string() << 0;
        QTest::newRow("a negative number")
            << std::string("-1949.5") << false << P::day << std::string() << 0;
        QTest::newRow("five-digit year")
            << std::string("19490") << false << P::day << std::string() << 0;
        QTest::newRow("trailing text")
            << std::string("2024-03-04x") << false << P::day << std::string() << 0;
        QTest::newRow("empty") << std::string("  ") << false << P::day << std::string() << 0;
    }

    void date_texts_read_as_their_dates()
    {
        QFETCH(std::string, text);
        QFETCH(bool, valid);
        QFETCH(DatePrecision, precision);
        QFETCH(std::string, day);
        QFETCH(int, second);
        const std::optional<ParsedDate> p = parse_date_text(text);
        QCOMPARE(p.has_value(), valid);
        // A refused text has no value to look into, so the test stops here.
        if (!valid)
            return;
        QCOMPARE(p->precision, precision);
        QCOMPARE(civil_text(p->when.day), day);
        QCOMPARE(p->when.second, second);
    }

    // The rows run from regular columns, through irregular ones that fall back to a list of dates,
    // to columns that give no calendar.
    void columns_of_dates_make_calendars_data()
    {
        QTest::addColumn<Cells>("cells");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<Frequency>("frequency");
        QTest::addColumn<std::string>("first"); // ISO text of the first value's period
        using F = Frequency;
        QTest::newRow("months") << Cells{"gen 2024", "feb 2024", "mar 2024"} << true << F::monthly
                                << std::string("2024-01");
        // December 2023 is month 24287 and January 2024 is 24288, so the step over the year end is
        // 1 like any other.
        QTest::newRow("months over a year end") << Cells{"2023-11", "2023-12", "2024-01"} << true
                                                << F::monthly << std::string("2023-11");
        QTest::newRow("years") << Cells{"1960", "1961", "1962"} << true << F::annual
                               << std::string("1960");
        // The cells may use T, but the ISO text is written with Q.
        QTest::newRow("quarters") << Cells{"2023-T4", "2024-T1", "2024-T2"} << true << F::quarterly
                                  << std::string("2023-Q4");
        QTest::newRow("days over a month end") << Cells{"30/01/2024", "31/01/2024", "01/02/2024"}
                                               << true << F::daily << std::string("2024-01-30");
        // Seven days apart throughout, and 2024 being a leap year, 26 February plus 7 is 4 March.
        QTest::newRow("weeks") << Cells{"2024-02-26", "2024-03-04", "2024-03-11"} << true
                               << F::weekly << std::string("2024-02-26");
        // From Friday the 8th to Monday the 11th is three days, so the column isn't daily, but no
        // working day is missing and it counts as business days.
        QTest::newRow("business days over a weekend")
            << Cells{"2024-03-07", "2024-03-08", "2024-03-11", "2024-03-12"} << true << F::business
            << std::string("2024-03-07");
        // The cells are twelfths rounded to four decimals, 1/12 as .0833 and 2/12 as .1667, so
        // they have to be matched to a month within a tolerance. The first cell has no decimals at
        // all.
        QTest::newRow("monthly decimal years") << Cells{"1949", "1949.0833", "1949.1667", "1949.25"}
                                               << true << F::monthly << std::string("1949-01");
        QTest::newRow("quarterly decimal years") << Cells{"1990.75", "1991", "1991.25"} << true
                                                 << F::quarterly << std::string("1990-Q4");
        // A gap doesn't refuse the column: it becomes a list of dates, each month standing for its
        // first day, which is why the expected text has a day.
        QTest::newRow("a month missing") << Cells{"2024-01", "2024-02", "2024-04"} << true
                                         << F::dates << std::string("2024-01-01");
        // Thursday and Monday leave out Friday, so neither days nor business days fit.
        QTest::newRow("a business day missing")
            << Cells{"2024-03-07", "2024-03-11"} << true << F::dates << std::string("2024-03-07");
        QTest::newRow("irregular days") << Cells{"2024-03-01", "2024-03-03", "2024-03-10"} << true
                                        << F::dates << std::string("2024-03-01");
        // Cells with a time give a list of dates, and the ISO text then includes the seconds.
        QTest::newRow("times") << Cells{"2024-03-01T10:00", "2024-03-01T10:05"} << true << F::dates
                               << std::string("2024-03-01T10:00:00");
        // With one cell there is no step to measure, so its precision alone decides the frequency.
        QTest::newRow("one month")
            << Cells{"mar 1955"} << true << F::monthly << std::string("1955-03");
        // Dates must strictly ascend, so a repeated date and a column running backwards are both
        // refused; the values are not sorted.
        QTest::newRow("a duplicate")
            << Cells{"2024-01", "2024-01", "2024-02"} << false << F::dates << std::string();
        QTest::newRow("newest first")
            << Cells{"2024-02", "2024-01"} << false << F::dates << std::string();
        // Both cells are valid dates, but a month and a day in one column don't agree on what a
        // row stands for.
        QTest::newRow("months and days mixed")
            << Cells{"2024-01", "2024-02-01"} << false << F::dates << std::string();
        QTest::newRow("a cell not a date")
            << Cells{"2024-01", "n.d.", "2024-03"} << false << F::dates << std::string();
        QTest::newRow("an empty cell")
            << Cells{"2024-01", "", "2024-03"} << false << F::dates << std::string();
        // 0.3 * 12 = 3.6 and 0.7 * 12 = 8.4, so neither falls on the start of a month or a
        // quarter.
        QTest::newRow("decimals that are no periods")
            << Cells{"1949.3", "1949.7"} << false << F::dates << std::string();
        QTest::newRow("no cells") << Cells{} << false << F::dates << std::string();
    }

    void columns_of_dates_make_calendars()
    {
        QFETCH(Cells, cells);
        QFETCH(bool, valid);
        QFETCH(Frequency, frequency);
        QFETCH(std::string, first);
        const std::optional<Calendar> c = calendar_from_cells(cells);
        QCOMPARE(c.has_value(), valid);
        if (!valid)
            return;
        QCOMPARE(c->frequency, frequency);
        QCOMPARE(period_iso_text(*c, 0), first);
        // Every value's period is the date its cell names.
        for (std::size_t i = 0; i < cells.size(); ++i) {
            // Every cell of a valid row parses on its own, so the result is used without a check.
            const std::optional<ParsedDate> p = parse_date_text(cells[i]);
            // Parsed alone, a decimal year gives 1 January, not the month it stands for in the
            // column, so there is nothing to compare.
            if (p->precision == DatePrecision::decimal_year)
                continue;
            QCOMPARE(period_start(*c, static_cast<std::int64_t>(i)), p->when);
        }
    }

    // Numbers are dates only as consecutive years, quarters or months of four-digit years.
    void numbers_that_are_decimal_years()
    {
        using V = std::vector<double>;
        // Joins the frequency and the first period into one text, or gives none, so that a single
        // comparison covers both the refusal and the result.
        const auto frequency_of = [](const V& v) {
            const std::optional<Calendar> c = calendar_from_decimal_years(v);
            return c ? std::string(frequency_word(c->frequency)) + " " + period_iso_text(*c, 0)
                     : std::string("none");
        };
        QCOMPARE(frequency_of({1960, 1961, 1962}), std::string("annual 1960"));
        // These twelfths carry double rounding only, unlike the four-decimal texts of the test
        // above.
        QCOMPARE(frequency_of({1949, 1949 + 1.0 / 12, 1949 + 2.0 / 12}),
                 std::string("monthly 1949-01"));
        QCOMPARE(frequency_of({1990.75, 1991, 1991.25}), std::string("quarterly 1990-Q4"));
        QCOMPARE(frequency_of({1960, 1962}), std::string("none"));     // a year skipped
        QCOMPARE(frequency_of({1960, 1960}), std::string("none"));     // repeated
        // Consecutive whole numbers aren't enough: a column numbering its rows 1, 2, 3 must stay a
        // column of numbers.
        QCOMPARE(frequency_of({1, 2, 3}), std::string("none"));        // not years
        QCOMPARE(frequency_of({1949.3, 1949.7}), std::string("none")); // no periods
        QCOMPARE(frequency_of({}), std::string("none"));
    }

    void periods_step_through_the_calendar_data()
    {
        QTest::addColumn<Calendar>("calendar");
        QTest::addColumn<int>("index");
        QTest::addColumn<std::string>("iso");
        QTest::addColumn<std::string>("label");
        // 7 March 2024 is a Thursday. business_day_number turns it into a count of working days,
        // so adding an index skips the weekends.
        const auto business =
            regular(Frequency::business, business_day_number(day_number({2024, 3, 7})));
        // 1955 * 12 is January, so index 2 is March. ISO texts are numeric, while labels use
        // Italian month names.
        QTest::newRow("month 3 of 1955") << regular(Frequency::monthly, 1955 * 12) << 2
                                         << std::string("1955-03") << std::string("mar 1955");
        // Indices before the series are allowed: 1955 * 12 - 1 = 23459 is 1954 * 12 + 11, December
        // 1954.
        QTest::newRow("months back over a year")
            << regular(Frequency::monthly, 1955 * 12) << -1 << std::string("1954-12")
            << std::string("dic 1954");
        // 1990 * 4 + 5 = 7965 = 1991 * 4 + 1, the second quarter of 1991.
        QTest::newRow("quarters") << regular(Frequency::quarterly, 1990 * 4) << 5
                                  << std::string("1991-Q2") << std::string("T2 1991");
        QTest::newRow("years") << regular(Frequency::annual, 1960) << 64 << std::string("2024")
                               << std::string("2024");
        QTest::newRow("weeks") << regular(Frequency::weekly, day_number({2024, 2, 26})) << 1
                               << std::string("2024-03-04") << std::string("4 mar 2024");
        QTest::newRow("days over a leap day")
            << regular(Frequency::daily, day_number({2024, 2, 28})) << 2
            << std::string("2024-03-01") << std::string("1 mar 2024");
        QTest::newRow("business: Friday")
            << business << 1 << std::string("2024-03-08") << std::string("8 mar 2024");
        QTest::newRow("business: the Monday after")
            << business << 2 << std::string("2024-03-11") << std::string("11 mar 2024");
        // Ten working days are two full weeks, so 7 March leads to 21 March.
        QTest::newRow("business: two weeks on")
            << business << 10 << std::string("2024-03-21") << std::string("21 mar 2024");
        Calendar timed = of_dates({{2024, 3, 4}});
        // Half past ten is second 37800 of the day.
        timed.dates[0].second = 10 * 3600 + 30 * 60;
        // The flag, not the second, says that a time was given; midnight would otherwise look like
        // a plain day. The label shows hours and minutes, the ISO text the seconds too.
        timed.dates[0].timed = true;
        QTest::newRow("a timed date")
            << timed << 0 << std::string("2024-03-04T10:30:00") << std::string("4 mar 2024 10:30");
    }

    void periods_step_through_the_calendar()
    {
        QFETCH(Calendar, calendar);
        QFETCH(int, index);
        QFETCH(std::string, iso);
        QFETCH(std::string, label);
        QCOMPARE(period_iso_text(calendar, index), iso);
        QCOMPARE(period_label(calendar, index), label);
        // The round trip from index to first moment and back is checked for regular calendars,
        // where an index outside the series, like -1 above, has a position as well.
        if (calendar.regular()) {
            // The position of a period's first moment is its index.
            QCOMPARE(index_position(calendar, 100, period_start(calendar, index)), double(index));
        }
    }

    void positions_fall_between_the_dates()
    {
        const Calendar months = regular(Frequency::monthly, 2024 * 12); // from January 2024
        // 16 February 2024 is 15 days into a month of 29.
        QCOMPARE(index_position(months, 12, {day_number({2024, 2, 16}), 0, false}), 1 + 15.0 / 29);
        const Calendar irregular = of_dates({{2024, 3, 1}, {2024, 3, 3}, {2024, 3, 11}});
        // 7 March is 4 of the 8 days between the dates at index 1 and 2, hence 1.5: positions run
        // linearly between neighbouring dates.
        QCOMPARE(index_position(irregular, 3, {day_number({2024, 3, 7}), 0, false}), 1.5);
        // Beyond the last date by its last step.
        QCOMPARE(index_position(irregular, 3, {day_number({2024, 3, 19}), 0, false}), 3.0);
        // A Saturday lies a third of the way from Friday to Monday.
        const Calendar business =
            regular(Frequency::business, business_day_number(day_number({2024, 3, 8})));
        // The business calendar starts on Friday 8 March, so Friday is 0 and Monday is 1 although
        // three days apart; Saturday is one of those three.
        QCOMPARE(index_position(business, 5, {day_number({2024, 3, 9}), 0, false}), 1.0 / 3);
    }

    void parts_of_a_calendar_keep_their_dates()
    {
        const Calendar months = regular(Frequency::monthly, 1955 * 12);
        // For a regular calendar taking a part means moving the first period: index 0 of the part
        // must be index 3 of the whole, April 1955.
        const Calendar dropped = calendar_part(months, 3, 9);
        QCOMPARE(period_label(dropped, 0), period_label(months, 3));
        const Calendar irregular =
            of_dates({{2024, 3, 1}, {2024, 3, 3}, {2024, 3, 11}, {2024, 4, 2}});
        // A calendar with listed dates has to take over the matching entries instead, times
        // included.
        const Calendar middle = calendar_part(irregular, 1, 2);
        QCOMPARE(middle.dates.size(), std::size_t{2});
        QCOMPARE(middle.dates[0], irregular.dates[1]);
        QCOMPARE(middle.dates[1], irregular.dates[2]);
    }

    void calendar_files_read_back_data()
    {
        QTest::addColumn<Calendar>("calendar");
        // Number of values in the series. Regular files don't store it, while a file of dates must
        // have exactly that many date lines.
        QTest::addColumn<int>("count");
        QTest::addColumn<std::string>("text");
        // 144 values but two lines: the frequency and the first period are enough to restore a
        // regular calendar.
        QTest::newRow("monthly") << regular(Frequency::monthly, 1949 * 12) << 144
                                 << std::string("monthly\r\n1949-01\r\n");
        QTest::newRow("quarterly") << regular(Frequency::quarterly, 1990 * 4) << 8
                                   << std::string("quarterly\r\n1990-Q1\r\n");
        QTest::newRow("annual") << regular(Frequency::annual, 1960) << 3
                                << std::string("annual\r\n1960\r\n");
        QTest::newRow("business") << regular(Frequency::business,
                                             business_day_number(day_number({2024, 3, 4})))
                                  << 3 << std::string("business\r\n2024-03-04\r\n");
        // Irregular dates can't be derived from the first, so every one is written on its own
        // line.
        QTest::newRow("dates") << of_dates({{2024, 3, 1}, {2024, 3, 3}}) << 2
                               << std::string("dates\r\n2024-03-01\r\n2024-03-03\r\n");
        Calendar timed = of_dates({{2024, 3, 1}});
        // Second 3723 is 1 * 3600 + 2 * 60 + 3, written as 01:02:03.
        timed.dates[0] = {timed.dates[0].day, 3723, true};
        QTest::newRow("timed") << timed << 1 << std::string("dates\r\n2024-03-01T01:02:03\r\n");
    }

    void calendar_files_read_back()
    {
        QFETCH(Calendar, calendar);
        QFETCH(int, count);
        QFETCH(std::string, text);
        // The expected text is compared as written and then parsed, so a change of format can't
        // pass merely because writer and reader changed together.
        QCOMPARE(calendar_file_text(calendar, count), text);
        const std::optional<Calendar> back = parse_calendar_text(text, count);
        QVERIFY(back.has_value());
        QVERIFY(*back == calendar);
        // LF lines, a byte order mark and blank lines read alike.
        std::string lf;
        for (char ch : text)
            if (ch != '\r')
                lf += ch;
        const std::optional<Calendar> plain =
            parse_calendar_text("\xEF\xBB\xBF" + lf + "\n\n", count);
        QVERIFY(plain.has_value() && *plain == calendar);
    }

    // Each row breaks one rule of the format, and the parser has to refuse the whole file and not
    // return a part of it.
    void calendar_files_that_are_no_calendar_data()
    {
        QTest::addColumn<std::string>("text");
        QTest::addColumn<int>("count");
        QTest::newRow("empty") << std::string() << 3;
        QTest::newRow("unknown frequency") << std::string("hourly\n2024-01-01\n") << 3;
        QTest::newRow("no first period") << std::string("monthly\n") << 3;
        // The first period must have the precision of the frequency, even though this day would
        // lie in a clear month.
        QTest::newRow("a day for a month") << std::string("monthly\n2024-01-01\n") << 3;
        QTest::newRow("a month for a quarter") << std::string("quarterly\n2024-01\n") << 3;
        QTest::newRow("two first periods") << std::string("annual\n1960\n1961\n") << 3;
        // 9 March 2024 is a Saturday, which isn't a working day and so can't start a business
        // calendar.
        QTest::newRow("business on a Saturday") << std::string("business\n2024-03-09\n") << 3;
        // A list of dates has to match the number of values exactly. This row has one date too few
        // and the next one too many, so a calendar left over from a longer or shorter series is
        // refused.
        QTest::newRow("too few dates") << std::string("dates\n2024-03-01\n2024-03-02\n") << 3;
        QTest::newRow("too many dates") << std::string("dates\n2024-03-01\n2024-03-02\n") << 1;
        // The strict ascending order asked of columns holds for files too, and a repeated date
        // breaks it.
        QTest::newRow("dates out of order") << std::string("dates\n2024-03-02\n2024-03-01\n") << 2;
        QTest::newRow("a date twice") << std::string("dates\n2024-03-02\n2024-03-02\n") << 2;
        QTest::newRow("a bad date") << std::string("dates\n2024-02-30\n") << 1;
    }

    void calendar_files_that_are_no_calendar()
    {
        QFETCH(std::string, text);
        QFETCH(int, count);
        QVERIFY(!parse_calendar_text(text, count).has_value());
    }

    void calendar_sits_beside_its_series()
    {
        // The last extension gives way to .cal, whatever its case.
        QCOMPARE(calendar_path("dir/VENDITE.DAT"), std::string("dir/VENDITE.cal"));
        // A dot in a folder name is not an extension, so here .cal is appended and the folder is
        // left alone.
        QCOMPARE(calendar_path("a.b/SERIE"), std::string("a.b/SERIE.cal"));
        QCOMPARE(calendar_path("x.y.dat"), std::string("x.y.cal"));
        // A leading dot belongs to the name, which therefore has no extension to replace.
        QCOMPARE(calendar_path(".hidden"), std::string(".hidden.cal"));
        QTemporaryDir dir;
        const std::string series = dir.filePath("S.DAT").toStdString();
        // No file beside the series is an ordinary case and gives an empty result.
        QVERIFY(!read_calendar_beside(series, 4).has_value());
        // The stream is a temporary, destroyed at the end of the statement, which flushes and
        // closes the file before it is read below.
        std::ofstream(dir.filePath("S.cal").toStdString()) << "quarterly\r\n1990-Q1\r\n";
        const std::optional<Calendar> c = read_calendar_beside(series, 4);
        QVERIFY(c.has_value());
        // Index 3 from the first quarter is the fourth one, the last of the four values.
        QCOMPARE(period_label(*c, 3), std::string("T4 1990"));
    }

    // Two quarterly series of different spans share the quarters of their overlap; monthly and
    // quarterly share nothing to align.
    void series_share_their_common_dates()
    {
        const Calendar a = regular(Frequency::quarterly, 1990 * 4);     // 1990-Q1, 40 values
        const Calendar b = regular(Frequency::quarterly, 1995 * 4 + 2); // 1995-Q3, 30 values
        // The order of the pointers sets the order of the results: rows[0] holds indices into a
        // and rows[1] indices into b. counts must follow the same order.
        const Calendar* both[] = {&a, &b};
        const std::int64_t counts[] = {40, 30};
        const std::optional<SharedDates> shared = shared_dates(both, counts);
        QVERIFY(shared.has_value());
        // By hand: 1995-Q3 (index 22 of a) to 1999-Q4 (index 39 of a, 17 of b).
        QCOMPARE(shared->size(), std::int64_t{18});
        for (std::int64_t r = 0; r < 18; ++r) {
            // The first shared quarter is 1995 * 4 + 2 - 1990 * 4 = 22 places into a and the first
            // of b, and both advance together from there.
            QCOMPARE(shared->rows[0][static_cast<std::size_t>(r)], 22 + r);
            QCOMPARE(shared->rows[1][static_cast<std::size_t>(r)], r);
        }
        const Calendar m = regular(Frequency::monthly, 1990 * 12);
        const Calendar* mixed[] = {&a, &m};
        // Different frequencies give no result at all, which differs from the empty result of the
        // two weekly series below.
        QVERIFY(!shared_dates(mixed, counts).has_value());

        const Calendar x = of_dates({{2024, 1, 1}, {2024, 1, 5}, {2024, 1, 9}, {2024, 2, 1}});
        const Calendar y = of_dates({{2024, 1, 5}, {2024, 1, 6}, {2024, 2, 1}});
        const Calendar* irregular[] = {&x, &y};
        const std::int64_t irregular_counts[] = {4, 3};
        const std::optional<SharedDates> common = shared_dates(irregular, irregular_counts);
        QVERIFY(common.has_value());
        // The common dates are 5 January and 1 February, at 1 and 3 in x and at 0 and 2 in y.
        // Dates found in one list alone are passed over.
        QCOMPARE(common->rows[0], (std::vector<std::int64_t>{1, 3}));
        QCOMPARE(common->rows[1], (std::vector<std::int64_t>{0, 2}));

        // Weeks on other weekdays share no date.
        const Calendar mondays = regular(Frequency::weekly, day_number({2024, 3, 4}));
        // Both series are weekly, but their weeks start on a Monday and a Friday, so their day
        // numbers never coincide.
        const Calendar fridays = regular(Frequency::weekly, day_number({2024, 3, 8}));
        const Calendar* weeks[] = {&mondays, &fridays};
        const std::int64_t week_counts[] = {10, 10};
        // The frequencies agree, so there is a result to look into, with zero rows. Callers have
        // to tell this case from having no result.
        QCOMPARE(shared_dates(weeks, week_counts)->size(), std::int64_t{0});
    }
};

// As in other Qt tests of a class declared in a .cpp file, the generated .moc must be included
// after the class; without it the Q_OBJECT members have no definitions and the program doesn't
// link.
QTEST_APPLESS_MAIN(TestCalendar)
#include "test_calendar.moc"
