// Tests of several series on one chart: their alignment, scales, colours, pixels and readout.
#include "calendar/calendar.h"
#include "charts/overlay_chart.h"
#include "charts/primitives.h"
#include "surfaces/qimage_surface.h"

#include "support/chart_checks.h"

#include <QtTest>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

using namespace quilmor;

namespace {

Calendar regular(Frequency frequency, std::int64_t first)
{
    Calendar c;
    c.frequency = frequency;
    c.first = first;
    return c;
}

OverlaySeries series(const std::string& name, std::vector<double> values,
                     std::optional<Calendar> calendar = std::nullopt)
{
    return {name, std::move(values), std::move(calendar)};
}

std::vector<double> ramp(int n, double from, double step)
{
    std::vector<double> v;
    for (int i = 0; i < n; ++i)
        v.push_back(from + i * step);
    return v;
}

// The WCAG contrast ratio, computed afresh from its definition.
double wcag_contrast(Colour a, Colour b)
{
    const auto lum = [](Colour c) {
        const auto lin = [](int v) {
            const double s = v / 255.0;
            return s <= 0.04045 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * lin(colour_red(c)) + 0.7152 * lin(colour_green(c)) +
               0.0722 * lin(colour_blue(c));
    };
    const double x = lum(a) + 0.05, y = lum(b) + 0.05;
    return x > y ? x / y : y / x;
}

} // namespace

class TestOverlayChart : public QObject {
    Q_OBJECT

  private slots:
    // A quarterly series from 1990 and one from 1995 share one axis from 1990: the second's
    // first value stands at position 20.
    void series_of_one_frequency_align_by_date()
    {
        std::vector<OverlaySeries> s;
        s.push_back(series("A", ramp(40, 0, 1), regular(Frequency::quarterly, 1990 * 4)));
        s.push_back(series("B", ramp(30, 5, 1), regular(Frequency::quarterly, 1995 * 4)));
        const OverlayChart c = make_overlay_chart(std::move(s));
        QVERIFY(c.by_date);
        QCOMPARE(c.offsets, (std::vector<std::int64_t>{0, 20}));
        QCOMPARE(c.length, std::int64_t{50}); // 1990-Q1 to 2002-Q2
        QCOMPARE(period_iso_text(c.axis, c.length - 1), std::string("2002-Q2"));
        QCOMPARE(overlay_readout(c, 0), std::string("T1 1990: A 0, B -"));
        QCOMPARE(overlay_readout(c, 21), std::string("T2 1995: A 21, B 6"));
        QCOMPARE(overlay_readout(c, 45), std::string("T2 2001: A -, B 30"));
    }

    // Series with dates of their own stand on every date of any of them, in order; so do weeks
    // on other weekdays.
    void dates_of_several_series_make_one_axis()
    {
        const auto dates = [](std::vector<int> days) {
            Calendar c;
            c.frequency = Frequency::dates;
            for (int d : days)
                c.dates.push_back({day_number({2024, 3, d}), 0, false});
            return c;
        };
        std::vector<OverlaySeries> s;
        s.push_back(series("A", {10, 11, 12}, dates({1, 3, 5})));
        s.push_back(series("B", {20, 21, 22}, dates({2, 3, 6})));
        const OverlayChart c = make_overlay_chart(std::move(s));
        QVERIFY(c.by_date);
        QCOMPARE(c.length, std::int64_t{5});
        QCOMPARE(c.places[0], (std::vector<std::int64_t>{0, 2, 3}));
        QCOMPARE(c.places[1], (std::vector<std::int64_t>{1, 2, 4}));
        QCOMPARE(overlay_readout(c, 1), std::string("2 mar 2024: A -, B 20"));
        QCOMPARE(overlay_readout(c, 2), std::string("3 mar 2024: A 11, B 21"));
        QCOMPARE(overlay_readout(c, 4), std::string("6 mar 2024: A -, B 22"));

        std::vector<OverlaySeries> w;
        w.push_back(series("M", {1, 2}, regular(Frequency::weekly, day_number({2024, 3, 4}))));
        w.push_back(series("F", {3, 4}, regular(Frequency::weekly, day_number({2024, 3, 8}))));
        const OverlayChart weeks = make_overlay_chart(std::move(w));
        QVERIFY(weeks.by_date);
        QCOMPARE(weeks.places[0], (std::vector<std::int64_t>{0, 2})); // Mondays 4 and 11
        QCOMPARE(weeks.places[1], (std::vector<std::int64_t>{1, 3})); // Fridays 8 and 15
    }

    void other_series_align_by_index_data()
    {
        QTest::addColumn<bool>("second_has_calendar");
        QTest::addColumn<int>("second_frequency");
        QTest::newRow("one without a calendar") << false << 0;
        QTest::newRow("monthly beside quarterly") << true << int(Frequency::monthly);
        QTest::newRow("dates") << true << int(Frequency::dates);
    }

    void other_series_align_by_index()
    {
        QFETCH(bool, second_has_calendar);
        QFETCH(int, second_frequency);
        std::vector<OverlaySeries> s;
        s.push_back(series("A", ramp(8, 0, 1), regular(Frequency::quarterly, 1990 * 4)));
        std::optional<Calendar> second;
        if (second_has_calendar) {
            second = regular(static_cast<Frequency>(second_frequency), 1995 * 12);
            if (second->frequency == Frequency::dates)
                for (int i = 0; i < 5; ++i)
                    second->dates.push_back({i * 3, 0, false});
        }
        s.push_back(series("B", ramp(5, 1, 1), second));
        const OverlayChart c = make_overlay_chart(std::move(s));
        QVERIFY(!c.by_date);
        QCOMPARE(c.offsets, (std::vector<std::int64_t>{0, 0}));
        QCOMPARE(c.length, std::int64_t{8});
        QCOMPARE(overlay_readout(c, 4), std::string("Indice 4: A 4, B 5"));
    }

    void two_ranges_far_apart_take_a_scale_each_data()
    {
        QTest::addColumn<double>("second_from");
        QTest::addColumn<double>("second_step");
        QTest::addColumn<int>("extra_series");
        QTest::addColumn<bool>("two_scales");
        // The first series spans 0 to 9.
        QTest::newRow("alike") << 2.0 << 1.0 << 0 << false;
        QTest::newRow("a hundred times wider") << 0.0 << 100.0 << 0 << true;
        QTest::newRow("as wide, far above") << 1000.0 << 1.0 << 0 << true;
        QTest::newRow("ten times the smaller exactly") << 0.0 << 10.0 << 0 << false;
        QTest::newRow("three series share one") << 0.0 << 100.0 << 1 << false;
    }

    void two_ranges_far_apart_take_a_scale_each()
    {
        QFETCH(double, second_from);
        QFETCH(double, second_step);
        QFETCH(int, extra_series);
        QFETCH(bool, two_scales);
        std::vector<OverlaySeries> s;
        s.push_back(series("A", ramp(10, 0, 1)));
        s.push_back(series("B", ramp(10, second_from, second_step)));
        for (int k = 0; k < extra_series; ++k)
            s.push_back(series("C", ramp(10, 0, 1)));
        const OverlayChart c = make_overlay_chart(std::move(s));
        QCOMPARE(c.two_scales, two_scales);
        if (two_scales) {
            QCOMPARE(c.left_hi, 9.0);
            QCOMPARE(c.right_lo, second_from);
        }
    }

    // Every background of the palette gets colours that read on it, all different up to as
    // many as there are.
    void colours_read_on_every_background()
    {
        for (Colour background : palette) {
            const std::vector<Colour> colours = overlay_colours(background, 6);
            QCOMPARE(colours.size(), std::size_t{6});
            for (Colour c : colours) {
                QVERIFY(wcag_contrast(c, background) >= 3);
                QCOMPARE(contrast_ratio(c, background), wcag_contrast(c, background));
            }
        }
        QCOMPARE(contrast_ratio(make_colour(0, 0, 0), make_colour(255, 255, 255)), 21.0);
    }

    // Without scales, position p of `length` lies at x = trunc(p / length (W - 10) + 5) and a
    // value v at y = trunc(y0 - (v - lo) h / (hi - lo)), y0 = H - 5, h = y0 - header rows: the
    // first vertex of each line is painted there in its colour, and the readout at that x names
    // its position.
    void lines_stand_where_their_dates_are()
    {
        QImage image(400, 258, QImage::Format_RGB32);
        QImageSurface surface(image);
        const ChartSettings settings = settings_for(surface);
        clear_graph_area(surface, settings.background_colour, false);
        std::vector<OverlaySeries> s;
        s.push_back(series("A", ramp(24, 10, 1), regular(Frequency::monthly, 1949 * 12)));
        s.push_back(series("B", ramp(12, 0, 0.5), regular(Frequency::monthly, 1950 * 12)));
        const OverlayChart c = make_overlay_chart(std::move(s));
        QVERIFY(!c.two_scales);
        draw_overlay_chart(surface, settings, c);
        const std::vector<Colour> colours = overlay_colours(settings.background_colour, 2);
        const int y0 = 258 - 5;
        const int h = y0 - (settings.line_height + 5);
        const auto x_of = [](int p) { return static_cast<int>(p / 24.0 * (400 - 10) + 5); };
        const auto y_of = [&](double v) { return static_cast<int>(y0 - (v - 0) * h / (33 - 0)); };
        QCOMPARE(surface.pixel(x_of(0), y_of(10)), colours[0]);
        QCOMPARE(surface.pixel(x_of(12), y_of(0)), colours[1]);
        QCOMPARE(surface.pixel(x_of(22), y_of(32)),
                 colours[0]); // the last point, as on the line chart, is not painted
        // Nothing of B before its first date.
        for (int x = 0; x < x_of(12); ++x)
            for (int y = y_of(10) + 1; y < 258; ++y)
                QVERIFY(surface.pixel(x, y) != colours[1]);
        QCOMPARE(overlay_position_at(surface, settings, c, x_of(12)),
                 std::optional<std::int64_t>(12));
        QCOMPARE(overlay_readout(c, 12), std::string("gen 1950: A 22, B 0"));

        // Zoomed to positions 12 to 17, position p lies at trunc((p - 12) / 6 (W - 10) + 5) and
        // the scale spans the values shown (0 to 27).
        OverlayChart zoomed = c;
        zoomed.zoom = {12, 6};
        clear_graph_area(surface, settings.background_colour, false);
        draw_overlay_chart(surface, settings, zoomed);
        const auto zx = [](int p) { return static_cast<int>((p - 12) / 6.0 * (400 - 10) + 5); };
        const auto zy = [&](double v) { return static_cast<int>(y0 - v * h / 27); };
        QCOMPARE(surface.pixel(zx(12), zy(0)), colours[1]);
        QCOMPARE(surface.pixel(zx(12), zy(22)), colours[0]);
        QCOMPARE(overlay_position_at(surface, settings, zoomed, zx(15)),
                 std::optional<std::int64_t>(15));
    }
};

QTEST_MAIN(TestOverlayChart)
#include "test_overlay_chart.moc"
