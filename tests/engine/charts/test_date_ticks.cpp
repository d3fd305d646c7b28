// Tests of the round dates along an index axis, for ranges from days to centuries.
#include "calendar/calendar.h"
#include "charts/date_ticks.h"

#include <QtTest>

#include <string>
#include <vector>

using namespace quilmor;

namespace {

using Labels = std::vector<std::string>;

// The unit of `first` follows the frequency: months are year * 12 + month - 1, quarters year * 4 +
// quarter - 1, annual periods the year itself, while days and weeks take a day number and business
// days their own count.
Calendar regular(Frequency frequency, std::int64_t first)
{
    Calendar c;
    c.frequency = frequency;
    c.first = first;
    return c;
}

DayNumber day(int y, int m, int d)
{
    return day_number({y, m, d});
}

} // namespace

// QVariant carries the columns from the data function to QFETCH, so both types must be registered,
// and at global scope, outside the unnamed namespace.
Q_DECLARE_METATYPE(Calendar)
Q_DECLARE_METATYPE(Labels)

class TestDateTicks : public QObject {
    Q_OBJECT

  private slots:
    void ticks_fall_on_round_dates_data()
    {
        QTest::addColumn<Calendar>("calendar");
        QTest::addColumn<double>("first");
        QTest::addColumn<double>("last");
        QTest::addColumn<int>("max_ticks");
        QTest::addColumn<Labels>("labels");
        const Calendar months = regular(Frequency::monthly, 1949 * 12); // from January 1949
        QTest::newRow("eight years of months by years")
            << months << 0.0 << 95.0 << 10
            << Labels{"1949", "1950", "1951", "1952", "1953", "1954", "1955", "1956"};
        // Yearly ticks would be eight, so the step doubles. Ticks stand on even years instead of
        // being counted from the start of the range, which is why 1949 has none.
        QTest::newRow("eight years of months, room for four")
            << months << 0.0 << 95.0 << 4 << Labels{"1950", "1952", "1954", "1956"};
        // Index 14 is March 1950 and 25 is February 1951, so the quarters beginning inside the
        // range are at 15, 18, 21 and 24.
        QTest::newRow("a zoomed year of months by quarters")
            << months << 14.0 << 25.0 << 5
            << Labels{"apr 1950", "lug 1950", "ott 1950", "gen 1951"};
        QTest::newRow("a zoomed half year by months")
            << months << 2.0 << 7.0 << 8
            << Labels{"mar 1949", "apr 1949", "mag 1949", "giu 1949", "lug 1949", "ago 1949"};
        QTest::newRow("quarters by quarters")
            << regular(Frequency::quarterly, 2023 * 4 + 1) << 0.0 << 3.0 << 6
            << Labels{"T2 2023", "T3 2023", "T4 2023", "T1 2024"};
        // Room for twelve ticks still gives two: the step is no finer than the calendar's own
        // period.
        QTest::newRow("quarters never by months") << regular(Frequency::quarterly, 2023 * 4) << 0.0
                                                  << 1.0 << 12 << Labels{"T1 2023", "T2 2023"};
        // The range ends at 1701 + 299 = 2000. Steps of fifty years would need six ticks, over the
        // limit of four.
        QTest::newRow("three centuries of years") << regular(Frequency::annual, 1701) << 0.0
                                                  << 299.0 << 4 << Labels{"1800", "1900", "2000"};
        QTest::newRow("a millennium of years")
            << regular(Frequency::annual, 1000) << 0.0 << 1000.0 << 6
            << Labels{"1000", "1200", "1400", "1600", "1800", "2000"};
        QTest::newRow("ten days by days")
            << regular(Frequency::daily, day(2024, 2, 27)) << 0.0 << 4.0 << 6
            << Labels{"27 feb 2024", "28 feb 2024", "29 feb 2024", "1 mar 2024", "2 mar 2024"};
        // 1 March 2024 is a Friday, so the Mondays are at indices 3, 10, 17, 24 and 31, exactly
        // the five allowed.
        QTest::newRow("five weeks of days by Mondays")
            << regular(Frequency::daily, day(2024, 3, 1)) << 0.0 << 34.0 << 5
            << Labels{"4 mar 2024", "11 mar 2024", "18 mar 2024", "25 mar 2024", "1 apr 2024"};
        // 7 March 2024 is a Thursday: index 2 is already Monday the 11th.
        QTest::newRow("business days skip the weekend")
            << regular(Frequency::business, business_day_number(day(2024, 3, 7))) << 0.0 << 3.0 << 6
            << Labels{"7 mar 2024", "8 mar 2024", "11 mar 2024", "12 mar 2024"};
        QTest::newRow("weeks by months")
            << regular(Frequency::weekly, day(2024, 1, 1)) << 0.0 << 20.0 << 5
            << Labels{"gen 2024", "feb 2024", "mar 2024", "apr 2024", "mag 2024"};
        // A range of zero width must still give its one tick.
        QTest::newRow("a range inside one period")
            << months << 3.0 << 3.0 << 5 << Labels{"apr 1949"};
    }

    void ticks_fall_on_round_dates()
    {
        QFETCH(Calendar, calendar);
        QFETCH(double, first);
        QFETCH(double, last);
        QFETCH(int, max_ticks);
        QFETCH(Labels, labels);
        const std::vector<DateTick> ticks = date_axis_ticks(calendar, first, last, max_ticks);
        Labels got;
        for (const DateTick& t : ticks) {
            got.push_back(t.label);
            // Both ends of the range count as inside it.
            QVERIFY(t.position >= first && t.position <= last);
        }
        QCOMPARE(got, labels);
        QVERIFY(static_cast<int>(ticks.size()) <= max_ticks);
    }

    // On regular calendars a round date begins a period: its position is that period's index.
    void ticks_stand_at_their_periods()
    {
        const Calendar months = regular(Frequency::monthly, 1949 * 12 + 6); // from July 1949
        for (const DateTick& t : date_axis_ticks(months, 0, 100, 9)) {
            // The cast drops any fraction, so comparing it back with the position proves the
            // position whole.
            const auto i = static_cast<std::int64_t>(t.position);
            QCOMPARE(t.position, static_cast<double>(i));
            QCOMPARE(period_label(months, i).substr(0, 3), std::string("gen"));
        }
        // Irregular dates: a round date between two values lies between their indices.
        Calendar irregular;
        irregular.frequency = Frequency::dates;
        // The gaps are 21 and 41 days. 1 January is 12 days into the first, giving 12/21, and 1
        // February 22 days into the second, giving 1 + 22/41.
        for (DayNumber d : {day(2023, 12, 20), day(2024, 1, 10), day(2024, 2, 20)})
            irregular.dates.push_back({d, 0, false});
        const std::vector<DateTick> ticks = date_axis_ticks(irregular, 0, 2, 2);
        // A failed comparison leaves the test here, before the ticks are indexed.
        QCOMPARE(ticks.size(), std::size_t{2});
        QCOMPARE(ticks[0].label, std::string("gen 2024"));
        QCOMPARE(ticks[0].position, 12.0 / 21);
        QCOMPARE(ticks[1].label, std::string("feb 2024"));
        QCOMPARE(ticks[1].position, 1 + 22.0 / 41);
    }
};

// No application object is created, as these tests need neither an event loop nor a window.
QTEST_APPLESS_MAIN(TestDateTicks)
#include "test_date_ticks.moc"
