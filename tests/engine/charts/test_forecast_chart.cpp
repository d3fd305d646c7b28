// Tests of the forecast chart: which values it keeps, the bounds of its value axis, and where its
// values, forecasts and bands land on the graph area by the placement its header states.
#include "calendar/calendar.h"
#include "charts/forecast_chart.h"
#include "charts/primitives.h"

#include "support/chart_checks.h"
#include "surfaces/qimage_surface.h"

#include <QtTest>

#include <cmath>
#include <vector>

using namespace quilmor;

namespace {

// `share` quarters of the way from `colour` to `background`.
QRgb between(Colour colour, Colour background, unsigned share)
{
    Colour out = 0;
    for (int shift = 0; shift < 24; shift += 8) {
        const unsigned a = (colour >> shift) & 0xFFu;
        const unsigned b = (background >> shift) & 0xFFu;
        out |= ((a * (4 - share) + b * share) / 4) << shift;
    }
    return qRgb(int(out & 0xFF), int((out >> 8) & 0xFF), int((out >> 16) & 0xFF));
}

QRgb rgb_of(Colour c)
{
    return qRgb(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF));
}

ForecastChart sample_chart(std::size_t length, std::size_t steps)
{
    std::vector<double> y;
    for (std::size_t t = 0; t < length; ++t)
        y.push_back(10 + std::sin(0.7 * double(t)));
    std::vector<double> point, l80, u80, l95, u95;
    for (std::size_t k = 1; k <= steps; ++k) {
        const double p = 10 + 0.1 * double(k), se = 0.5 * std::sqrt(double(k));
        point.push_back(p);
        l80.push_back(p - 1.28 * se);
        u80.push_back(p + 1.28 * se);
        l95.push_back(p - 1.96 * se);
        u95.push_back(p + 1.96 * se);
    }
    return make_forecast_chart("Previsione", y, point, l80, u80, l95, u95);
}

} // namespace

class TestForecastChart : public QObject {
    Q_OBJECT

  private slots:
    // With the series' monthly calendar the axis is labelled with its dates, continued over the
    // forecasts: January 1956, the first forecast after twelve months from January 1955, is a
    // round date at every step the axis takes, and its tick stands at entry 12 of 15.
    void the_axis_continues_the_dates()
    {
        QImage image(400, 258, QImage::Format_RGB32);
        QImageSurface surface(image);
        ChartSettings settings = settings_for(surface);
        settings.scales = true;
        Calendar months;
        months.frequency = Frequency::monthly;
        months.first = 1955 * 12;
        settings.calendar = &months;
        std::vector<double> y;
        for (int i = 0; i < 12; ++i)
            y.push_back(std::sin(i) * 10 + 50);
        const std::vector<double> f = {50, 51, 52};
        const ForecastChart chart = make_forecast_chart("Previsione", y, f, f, f, f, f);
        QCOMPARE(chart.points(), std::size_t{15});
        clear_graph_area(surface, settings.background_colour, false);
        int rotation = 0;
        draw_forecast_chart(surface, settings, rotation, chart);
        const PlotInsets insets = forecast_chart_insets(surface, settings, chart);
        const int plot_width = 400 - insets.left - 10;
        const int axis_y = 258 - insets.bottom - 5 + 2;
        const auto x_at = [&](double entry) {
            return insets.left + static_cast<int>(5 + entry * plot_width / 14);
        };
        QCOMPARE(surface.pixel(x_at(12), axis_y + 2), settings.text_colour);
        QVERIFY(surface.pixel(x_at(12.5), axis_y + 2) != settings.text_colour);
    }

    void keeps_the_last_values_and_their_bounds()
    {
        const ForecastChart long_series = sample_chart(50, 5);
        QCOMPARE(long_series.history.size(), std::size_t(20));
        QCOMPARE(long_series.first, std::size_t(30));
        QCOMPARE(long_series.history.front(), 10 + std::sin(0.7 * 30));
        const ForecastChart short_series = sample_chart(10, 5);
        QCOMPARE(short_series.history.size(), std::size_t(10));
        QCOMPARE(short_series.first, std::size_t(0));
        double lo = 0, hi = 0;
        forecast_chart_bounds(long_series, lo, hi);
        QCOMPARE(lo, 10 + 0.1 * 5 - 1.96 * 0.5 * std::sqrt(5.0));
        QCOMPARE(hi, 10 + 0.1 * 5 + 1.96 * 0.5 * std::sqrt(5.0));
    }

    void draws_values_forecasts_and_bands_where_placed()
    {
        const ForecastChart chart = sample_chart(50, 5);
        QImage image(400, 258, QImage::Format_RGB32);
        QImageSurface surface(image);
        ChartSettings settings = settings_for(surface);
        settings.rotate_colours = false;
        settings.scales = false;
        int rotation = 0;
        draw_forecast_chart(surface, settings, rotation, chart);
        double lo = 0, hi = 0;
        forecast_chart_bounds(chart, lo, hi);
        const int y0 = 258 - 5, h = y0 - (settings.line_height + 5);
        const std::size_t m = chart.points(), n = chart.history.size();
        const auto x_of = [&](std::size_t i) { return int(double(i) * 390 / double(m - 1) + 5); };
        const auto row = [&](double v) { return int(y0 - (v - lo) * h / (hi - lo)); };
        // The last value starts the forecasts' polyline, which is drawn over it.
        for (std::size_t i = 0; i + 1 < n; ++i)
            QCOMPARE(image.pixel(x_of(i), row(chart.history[i])), rgb_of(settings.line_colour));
        const QRgb band_95 = between(settings.line_colour, settings.background_colour, 3);
        const QRgb band_80 = between(settings.line_colour, settings.background_colour, 2);
        for (std::size_t k = 0; k < chart.point.size(); ++k) {
            const int x = x_of(n + k);
            QCOMPARE(image.pixel(x, row(chart.point[k])), rgb_of(settings.text_colour));
            // Between the 95 % and 80 % upper bounds, then between the 80 % upper bound and the
            // forecast.
            const int outer = row((chart.upper_95[k] + chart.upper_80[k]) / 2);
            const int inner = row((chart.upper_80[k] + 2 * chart.point[k]) / 3);
            QCOMPARE(image.pixel(x, outer), band_95);
            QCOMPARE(image.pixel(x, inner), band_80);
        }
        // Nothing of the bands before the last value.
        for (int x = 0; x < x_of(n - 1); ++x)
            for (int y = 15; y < 258; ++y)
                if (image.pixel(x, y) == band_95 || image.pixel(x, y) == band_80)
                    QFAIL(qPrintable(QString("band at %1, %2").arg(x).arg(y)));
    }
};

QTEST_MAIN(TestForecastChart)
#include "test_forecast_chart.moc"
