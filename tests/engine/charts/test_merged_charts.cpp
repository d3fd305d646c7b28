// Tests of the drawings that gather what falls on one pixel, or keep what a pass over the values
// found, before painting: the stepped line rule against its definition, the pair charts' merged
// trajectory against the line drawn for every pair of points, the correlogram repainted from its
// trace against its fresh drawing, the spectrum from its pyramid and
// the histogram from its summary against the charts drawn from every value, and the
// cross-correlation's one pass against its sums written out.
#include "analysis/statistics.h"
#include "charts/line_chart.h"
#include "charts/min_max_pyramid.h"
#include "charts/pair_chart.h"
#include "charts/plot_viewport.h"
#include "charts/primitives.h"
#include "charts/range_chart.h"
#include "support/chart_checks.h"
#include "surfaces/qimage_surface.h"

#include <QtTest>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <utility>
#include <vector>

using namespace quilmor;

namespace {

using Pixels = std::vector<std::pair<int, int>>;

// The pixels of the line from a towards b on a width x height surface by the rule's definition:
// step t of the longer axis for t = 0 to steps - 1, the other coordinate the nearest integer to
// the exact line, the smaller of two equally near ones, those inside the surface. Sorted.
Pixels defined_line(Point a, Point b, int width, int height)
{
    const long long dx = static_cast<long long>(b.x) - a.x;
    const long long dy = static_cast<long long>(b.y) - a.y;
    const bool along_x = std::llabs(dx) >= std::llabs(dy);
    const long long steps = along_x ? std::llabs(dx) : std::llabs(dy);
    Pixels pixels;
    for (long long t = 0; t < steps; ++t) {
        // minor = start + delta t / steps rounded half down: ceil((2 delta t - steps) / 2 steps).
        const long long delta = along_x ? dy : dx;
        const long long num = 2 * delta * t - steps;
        const long long den = 2 * steps;
        long long q = num / den;
        if (num % den != 0 && num > 0)
            ++q;
        const long long sign = (along_x ? dx : dy) > 0 ? 1 : -1;
        const long long major = (along_x ? a.x : a.y) + sign * t;
        const long long minor = (along_x ? a.y : a.x) + q;
        const long long x = along_x ? major : minor;
        const long long y = along_x ? minor : major;
        if (x >= 0 && y >= 0 && x < width && y < height)
            pixels.emplace_back(static_cast<int>(x), static_cast<int>(y));
    }
    std::sort(pixels.begin(), pixels.end());
    return pixels;
}

Pixels stepped_line(Point a, Point b, int width, int height)
{
    Pixels pixels;
    for_each_line_run(a.x, a.y, b.x, b.y, width, height, [&](const PixelRun& run) {
        for (int k = 0; k < run.length; ++k)
            pixels.emplace_back(run.along_x ? run.x + k : run.x, run.along_x ? run.y : run.y + k);
    });
    std::sort(pixels.begin(), pixels.end());
    return pixels;
}

// A surface's picture before a chart: a pattern of two colours, so that a pixel painted where
// it should not be, or left out, shows whatever colour the chart paints in.
QImage patterned(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, to_qrgb((x / 3 + y / 5) % 2 ? palette[7] : palette[14]));
    return image;
}

QString first_difference(const QImage& got, const QImage& expected)
{
    for (int y = 0; y < got.height(); ++y)
        for (int x = 0; x < got.width(); ++x)
            if (got.pixel(x, y) != expected.pixel(x, y))
                return QString("first difference at (%1, %2)").arg(x).arg(y);
    return {};
}

// Sequences of the kinds a pair chart meets, n values each, from `seed`.
std::vector<double> sequence(const QString& kind, std::size_t n, unsigned seed)
{
    std::mt19937_64 random(seed);
    std::normal_distribution<double> normal;
    std::uniform_real_distribution<double> uniform(-3, 7);
    std::vector<double> v(n);
    double walk = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const double t = static_cast<double>(i);
        if (kind == "uniform")
            v[i] = uniform(random);
        else if (kind == "normal")
            v[i] = normal(random);
        else if (kind == "walk")
            v[i] = walk += normal(random);
        else if (kind == "few values")
            v[i] = std::floor(uniform(random)) * 0.5;
        else if (kind == "periodic")
            v[i] = std::sin(t * 1.7) + std::sin(t * 1e-4);
        else if (kind == "constant")
            v[i] = 2.5;
        else if (kind == "infinities")
            v[i] = i % 1009 == 500 ? (i % 2 ? 1 : -1) * std::numeric_limits<double>::infinity()
                                   : normal(random);
        else // "spikes": mostly still, with rare far values
            v[i] = i % 997 == 0 ? 1e6 * uniform(random) : 0.001 * normal(random);
    }
    return v;
}

} // namespace

class TestMergedCharts : public QObject {
    Q_OBJECT

  private slots:
    void stepped_line_rule_is_the_definition();
    void merged_trajectory_paints_every_line_data();
    void merged_trajectory_paints_every_line();
    void correlogram_from_its_trace();
    void pair_charts_from_what_is_kept();
    void pair_charts_from_what_is_prepared();
    void spectrum_from_the_pyramid_data();
    void spectrum_from_the_pyramid();
    void histogram_from_its_summary_data();
    void histogram_from_its_summary();
    void cross_correlations_are_the_sums_data();
    void cross_correlations_are_the_sums();
};

// The line rule, stepped without a division per pixel, paints exactly the pixels of its
// definition, on lines of every slope and direction, short and long, inside the surface, across
// its edges and wholly outside it.
void TestMergedCharts::stepped_line_rule_is_the_definition()
{
    std::mt19937 random(7);
    const std::vector<std::pair<int, int>> sizes = {{400, 258}, {17, 300}, {1, 1}, {64, 64}};
    for (const auto& [width, height] : sizes) {
        for (int reach : {3, 40, 700, 100000}) {
            std::uniform_int_distribution<int> coordinate(-reach, reach + std::max(width, height));
            for (int k = 0; k < 400; ++k) {
                const Point a{coordinate(random), coordinate(random)};
                Point b{coordinate(random), coordinate(random)};
                if (k % 5 == 0) // lines at 45 degrees and axis-parallel ones
                    b = k % 10 == 0 ? Point{a.x + (b.x - a.x), a.y + (b.x - a.x)} : Point{a.x, b.y};
                const Pixels expected = defined_line(a, b, width, height);
                const Pixels got = stepped_line(a, b, width, height);
                if (got != expected)
                    QFAIL(qPrintable(QString("line (%1, %2) to (%3, %4) on %5 x %6: %7 pixels "
                                             "instead of %8")
                                         .arg(a.x)
                                         .arg(a.y)
                                         .arg(b.x)
                                         .arg(b.y)
                                         .arg(width)
                                         .arg(height)
                                         .arg(got.size())
                                         .arg(expected.size())));
            }
        }
    }
}

void TestMergedCharts::merged_trajectory_paints_every_line_data()
{
    QTest::addColumn<QString>("x_kind");
    QTest::addColumn<QString>("y_kind");
    QTest::addColumn<int>("n");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<double>("zoom"); // > 1: the scale's range shrunk, points beyond the square
    const QList<std::pair<QString, QString>> kinds = {
        {"uniform", "uniform"}, {"normal", "normal"},       {"walk", "walk"},
        {"walk", "uniform"},    {"few values", "periodic"}, {"periodic", "periodic"},
        {"constant", "walk"},   {"spikes", "normal"},
    };
    const QList<std::pair<int, int>> sizes = {{400, 258}, {90, 70}, {37, 500}};
    for (const auto& [x_kind, y_kind] : kinds)
        for (int n : {2, 3, 100, 5000, 60000})
            for (const auto& [width, height] : sizes)
                QTest::addRow("%s/%s %d on %dx%d", qPrintable(x_kind), qPrintable(y_kind), n, width,
                              height)
                    << x_kind << y_kind << n << width << height << 1.0;
    // Long enough to be gathered in parts, one a thread.
    for (const auto& [x_kind, y_kind] : kinds.mid(0, 4))
        QTest::addRow("%s/%s 300000 on 400x258", qPrintable(x_kind), qPrintable(y_kind))
            << x_kind << y_kind << 300000 << 400 << 258 << 1.0;
    // On the plot of a chart with scales, which passes what lies off it on to the area.
    QTest::newRow("walk on a plot") << "walk"
                                    << "normal" << 20000 << 400 << 258 << 1.0;
    QTest::newRow("infinities on a plot") << "infinities"
                                          << "walk" << 20000 << 400 << 258 << 1.0;
    QTest::newRow("walk beyond the square") << "walk"
                                            << "walk" << 60000 << 400 << 258 << 3.0;
    QTest::newRow("uniform beyond the square") << "uniform"
                                               << "normal" << 20000 << 90 << 70 << 5.0;
}

// The merged trajectory paints exactly the pixels of the line drawn from every point to the
// next, over a patterned picture, for sequences dense and sparse, still and jumping, at sizes
// where the square fills the area and where it is clipped.
void TestMergedCharts::merged_trajectory_paints_every_line()
{
    QFETCH(QString, x_kind);
    QFETCH(QString, y_kind);
    QFETCH(int, n);
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(double, zoom);
    const std::vector<double> x = sequence(x_kind, std::size_t(n), 11);
    const std::vector<double> y = sequence(y_kind, std::size_t(n), 12);
    const SeriesStatistics sx = compute_statistics(x.data(), n);
    const SeriesStatistics sy = compute_statistics(y.data(), n);
    const int bottom = std::min(height - 22, width - 10);
    const int side = std::max(bottom - 22, 1);
    const SquareScale scale{sx.minimum, sx.range / zoom, sy.minimum, sy.range / zoom, bottom, side};

    QImage merged_image = patterned(width, height);
    QImage plain_image = merged_image;
    QImageSurface merged(merged_image);
    QImageSurface plain(plain_image);
    if (QByteArray(QTest::currentDataTag()).endsWith("on a plot")) {
        PlotViewport merged_plot(merged, {40, 30}, 0);
        PlotViewport plain_plot(plain, {40, 30}, 0);
        draw_trajectory(merged_plot, scale, x, y, palette[0], true);
        draw_trajectory(plain_plot, scale, x, y, palette[0], false);
    } else {
        draw_trajectory(merged, scale, x, y, palette[0], true);
        draw_trajectory(plain, scale, x, y, palette[0], false);
    }
    QVERIFY2(merged_image == plain_image, qPrintable(first_difference(merged_image, plain_image)));
}

// One trace kept for the repaints of one graph area, as the window keeps it: each drawing of the
// correlogram is the one drawn afresh without a trace, pixel for pixel and palette step for
// palette step, whether it is built, reused, built again at another size or for another series,
// or not kept (a short series, a point off the area). A series changed in place keeps its address,
// count and here even its minimum and range: whoever changes it clears the trace, and the
// drawing after that is the new series' own, not the old one's pixels.
void TestMergedCharts::correlogram_from_its_trace()
{
    std::vector<double> walk = sequence("walk", 60000, 21);
    const std::vector<double> uniform = sequence("uniform", 300000, 22);
    const std::vector<double> short_one = sequence("normal", 3000, 23);
    const std::vector<double> infinities = sequence("infinities", 20000, 24);
    std::vector<double> gap = sequence("normal", 20000, 25);
    gap[5000] = std::numeric_limits<double>::quiet_NaN();
    struct Drawing {
        const char* what;
        const std::vector<double>* values;
        int width;
        int height;
        bool rotate;
        bool kept; // whether the trace holds this drawing's afterwards
        bool sort; // the values sorted in place (and the trace cleared) first
    };
    const Drawing drawings[] = {
        {"walk, built", &walk, 400, 258, false, true, false},
        {"walk, again", &walk, 400, 258, false, true, false},
        {"walk, rotated colours", &walk, 400, 258, true, true, false},
        {"walk, wider", &walk, 520, 300, false, true, false},
        {"walk, taller", &walk, 258, 400, true, true, false},
        {"walk, first size again", &walk, 400, 258, false, true, false},
        {"walk sorted in place", &walk, 400, 258, false, true, true},
        {"sorted walk, again", &walk, 400, 258, true, true, false},
        {"uniform, in parts", &uniform, 400, 258, false, true, false},
        {"uniform, again", &uniform, 400, 258, false, true, false},
        {"short series", &short_one, 400, 258, false, false, false},
        {"infinities", &infinities, 400, 258, false, true, false},
        {"infinities, again", &infinities, 400, 258, false, true, false},
        {"a point off the area", &gap, 400, 258, false, false, false},
        {"a point off the area, again", &gap, 400, 258, false, false, false},
    };
    CorrelogramTrace trace;
    QImage unsorted; // the walk's last chart on 400 x 258 in the line colour
    for (const Drawing& d : drawings) {
        const int n = int(d.values->size());
        if (d.sort) {
            const SeriesStatistics before = compute_statistics(d.values->data(), n);
            const double* storage = walk.data();
            std::sort(walk.begin(), walk.end());
            QCOMPARE(walk.data(), storage);
            const SeriesStatistics after = compute_statistics(d.values->data(), n);
            QCOMPARE(after.minimum, before.minimum);
            QCOMPARE(after.range, before.range);
            trace.clear();
        }
        const SeriesStatistics statistics = compute_statistics(d.values->data(), n);
        PairChartData data;
        QVERIFY(make_correlogram_data(*d.values, n, "S.DAT", data));
        QImage traced = patterned(d.width, d.height);
        QImage fresh = traced;
        QImageSurface traced_surface(traced);
        QImageSurface fresh_surface(fresh);
        ChartSettings settings = settings_for(fresh_surface);
        settings.rotate_colours = d.rotate;
        int traced_rotation = 3;
        int fresh_rotation = 3;
        trace.follow(*d.values, n, statistics);
        draw_pair_chart(traced_surface, settings, traced_rotation, data, true, false, &trace);
        draw_pair_chart(fresh_surface, settings, fresh_rotation, data, true, false);
        QVERIFY2(traced == fresh,
                 qPrintable(QString(d.what) + ": " + first_difference(traced, fresh)));
        // The sorted series' chart is not the one before: the old pixels would show.
        if (d.sort)
            QVERIFY(fresh != unsorted);
        if (d.values == &walk && d.width == 400 && !d.rotate)
            unsorted = fresh;
        QCOMPARE(traced_rotation, fresh_rotation);
        QVERIFY2(trace.holds(d.width, d.height, settings.line_height) == d.kept, d.what);
        // A run a pixel at most, and a gap after it: bytes per pixel of the area, however long
        // the series.
        QVERIFY(trace.memory() <=
                std::size_t(d.height) * std::size_t(d.width / 2 + 1) * sizeof(PixelRun));
    }
}

// The XY chart drawn with one trace kept for its data, and the cross-correlation with its
// coefficients computed once, are each drawing the chart drawn afresh, pixel for pixel and
// palette step for palette step: built, reused, at other sizes (the statistics kept from the
// first), with and without the scales.
void TestMergedCharts::pair_charts_from_what_is_kept()
{
    PairChartData data{sequence("walk", 50000, 31), sequence("periodic", 50001, 32), "X.DAT",
                       "Y.DAT"};
    data.y.resize(data.x.size());
    const CrossCorrelations coefficients = cross_correlations(data.x, data.y, 40);
    QCOMPARE(coefficients.left.size(), std::size_t{40});
    struct Drawing {
        const char* what;
        int width;
        int height;
        bool scales;
    };
    const Drawing drawings[] = {
        {"built", 400, 258, false},      {"again", 400, 258, false},
        {"wider", 640, 300, false},      {"taller", 258, 400, false},
        {"scales", 400, 258, true},      {"scales, again", 400, 258, true},
        {"first size", 400, 258, false},
    };
    CorrelogramTrace trace;
    for (const Drawing& d : drawings) {
        for (const bool cross : {false, true}) {
            QImage kept_image = patterned(d.width, d.height);
            QImage fresh_image = kept_image;
            QImageSurface kept_surface(kept_image);
            QImageSurface fresh_surface(fresh_image);
            ChartSettings settings = settings_for(fresh_surface);
            settings.scales = d.scales;
            settings.rotate_colours = true;
            int kept_rotation = 5;
            int fresh_rotation = 5;
            if (cross)
                draw_pair_chart(kept_surface, settings, kept_rotation, data, false, true, nullptr,
                                &coefficients);
            else
                draw_pair_chart(kept_surface, settings, kept_rotation, data, false, false, &trace);
            draw_pair_chart(fresh_surface, settings, fresh_rotation, data, false, cross);
            const QString what = QString(d.what) + (cross ? ", cross-correlation" : ", XY chart");
            QVERIFY2(kept_image == fresh_image,
                     qPrintable(what + ": " + first_difference(kept_image, fresh_image)));
            QCOMPARE(kept_rotation, fresh_rotation);
            if (!cross && !d.scales)
                QVERIFY(trace.holds(d.width, d.height, settings.line_height));
        }
    }
}

// What prepare_pair_chart computes without a surface, for a surface of the same metrics, is
// what the drawing needs: each chart drawn from it is the chart drawn afresh, pixel for pixel and
// palette step for palette step, the trace holding that size; the coefficients are those of
// cross_correlations to the bit.
void TestMergedCharts::pair_charts_from_what_is_prepared()
{
    PairChartData data{sequence("walk", 30000, 41), sequence("periodic", 30000, 42), "X.DAT",
                       "Y.DAT"};
    struct Drawing {
        const char* what;
        int width;
        int height;
        bool scales;
        bool lagged;
        bool cross;
    };
    const Drawing drawings[] = {
        {"XY chart", 400, 258, false, false, false},
        {"XY chart, tall", 258, 400, false, false, false},
        {"XY chart with scales", 640, 300, true, false, false},
        {"correlogram", 400, 258, false, true, false},
        {"correlogram with scales", 400, 258, true, true, false},
        {"cross-correlation", 400, 258, false, false, true},
        {"cross-correlation with scales", 500, 320, true, false, true},
    };
    for (const Drawing& d : drawings) {
        QImage prepared_image = patterned(d.width, d.height);
        QImage fresh_image = prepared_image;
        QImageSurface prepared_surface(prepared_image);
        QImageSurface fresh_surface(fresh_image);
        ChartSettings settings = settings_for(fresh_surface);
        settings.scales = d.scales;
        settings.rotate_colours = true;
        CorrelogramTrace trace;
        CrossCorrelations coefficients;
        prepare_pair_chart(surface_metrics(prepared_surface), settings, data, d.lagged, d.cross,
                           trace, coefficients);
        int prepared_rotation = 2;
        int fresh_rotation = 2;
        draw_pair_chart(prepared_surface, settings, prepared_rotation, data, d.lagged, d.cross,
                        d.cross ? nullptr : &trace, d.cross ? &coefficients : nullptr);
        draw_pair_chart(fresh_surface, settings, fresh_rotation, data, d.lagged, d.cross);
        QVERIFY2(
            prepared_image == fresh_image,
            qPrintable(QString(d.what) + ": " + first_difference(prepared_image, fresh_image)));
        QCOMPARE(prepared_rotation, fresh_rotation);
        if (d.cross) {
            const CrossCorrelations computed = cross_correlations(data.x, data.y, 40);
            QVERIFY(coefficients.left.size() == 40 && coefficients.right.size() == 40);
            QVERIFY(std::memcmp(coefficients.left.data(), computed.left.data(),
                                40 * sizeof(double)) == 0);
            QVERIFY(std::memcmp(coefficients.right.data(), computed.right.data(),
                                40 * sizeof(double)) == 0);
        } else if (!d.scales) {
            QVERIFY2(trace.holds(d.width, d.height, settings.line_height), d.what);
        }
    }
}

void TestMergedCharts::spectrum_from_the_pyramid_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("n");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<bool>("rotate");
    for (const char* kind : {"uniform", "normal", "walk", "few values", "spikes", "constant"})
        for (const auto& [width, height] : QList<std::pair<int, int>>{{400, 258}, {1200, 700}})
            QTest::addRow("%s on %dx%d", kind, width, height)
                << QString(kind) << int(series_columns_from) + 4099 << width << height << false;
    QTest::newRow("walk in rotated colours")
        << "walk" << int(series_columns_from) * 3 << 400 << 258 << true;
    QTest::newRow("too short for the pyramid")
        << "normal" << int(series_columns_from) - 1 << 400 << 258 << false;
}

// The spectrum drawn from its pyramid is the chart of a stem per value and the polyline through
// every value, pixel for pixel, with values on both sides of zero and of one value only.
void TestMergedCharts::spectrum_from_the_pyramid()
{
    QFETCH(QString, kind);
    QFETCH(int, n);
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(bool, rotate);
    const std::vector<double> values = sequence(kind, std::size_t(n), 31);
    const MinMaxPyramid pyramid(values);
    const SeriesStatistics statistics = compute_statistics(values.data(), n);
    QImage from_pyramid = patterned(width, height);
    QImage plain = from_pyramid;
    QImageSurface pyramid_surface(from_pyramid);
    QImageSurface plain_surface(plain);
    ChartSettings settings = settings_for(plain_surface);
    settings.rotate_colours = rotate;
    ClassCounts counts{};
    int pyramid_rotation = 3;
    int plain_rotation = 3;
    draw_spectrum_chart(pyramid_surface, settings, pyramid_rotation, values, pyramid, statistics,
                        2 * n, counts);
    draw_chart(plain_surface, settings, plain_rotation, values, n, true, spectrum_title, statistics,
               2 * n, counts);
    QVERIFY2(from_pyramid == plain, qPrintable(first_difference(from_pyramid, plain)));
    QCOMPARE(pyramid_rotation, plain_rotation);
}

void TestMergedCharts::histogram_from_its_summary_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("n");
    QTest::addColumn<bool>("rotate");
    for (const char* kind : {"uniform", "walk", "few values", "spikes", "constant"})
        for (int n : {1, 13, 5000})
            QTest::addRow("%s %d", kind, n) << QString(kind) << n << false;
    QTest::newRow("rotated colours") << "normal" << 777 << true;
}

// The histogram drawn again from its summary is the chart draw_chart draws from the values, with
// the same class counts and palette steps.
void TestMergedCharts::histogram_from_its_summary()
{
    QFETCH(QString, kind);
    QFETCH(int, n);
    QFETCH(bool, rotate);
    const std::vector<double> values = sequence(kind, std::size_t(n), 41);
    const SeriesStatistics statistics = compute_statistics(values.data(), n);
    QImage from_summary = patterned(400, 258);
    QImage plain = from_summary;
    QImageSurface summary_surface(from_summary);
    QImageSurface plain_surface(plain);
    ChartSettings settings = settings_for(plain_surface);
    settings.rotate_colours = rotate;
    ClassCounts summary_counts{};
    ClassCounts plain_counts{};
    int summary_rotation = 5;
    int plain_rotation = 5;
    draw_histogram_chart(summary_surface, settings, summary_rotation,
                         summarize_histogram(values, n), summary_counts);
    draw_chart(plain_surface, settings, plain_rotation, values, histogram_class_count, true,
               histogram_title, statistics, n, plain_counts);
    QVERIFY2(from_summary == plain, qPrintable(first_difference(from_summary, plain)));
    QCOMPARE(summary_counts, plain_counts);
    QCOMPARE(summary_rotation, plain_rotation);
}

void TestMergedCharts::cross_correlations_are_the_sums_data()
{
    QTest::addColumn<QString>("x_kind");
    QTest::addColumn<QString>("y_kind");
    QTest::addColumn<int>("n");
    QTest::addColumn<int>("lags");
    for (const auto& [x_kind, y_kind] : QList<std::pair<QString, QString>>{
             {"normal", "uniform"}, {"walk", "walk"}, {"periodic", "spikes"}})
        for (int n : {3, 39, 40, 41, 79, 4096 + 39, 4096 + 40, 20000})
            QTest::addRow("%s/%s %d", qPrintable(x_kind), qPrintable(y_kind), n)
                << x_kind << y_kind << n << 40;
    // Long enough for the lags to be added on several threads.
    QTest::newRow("normal/walk 300000") << "normal"
                                        << "walk" << 300000 << 40;
    QTest::newRow("fewer lags") << "normal"
                                << "walk" << 1000 << 7;
    QTest::newRow("constant") << "constant"
                              << "walk" << 1000 << 40;
}

// Both sides from one pass are to the bit the sums over j from n - 1 down to i, divided by the
// root of the product of the sums of squares, as written out here; a constant side has none.
void TestMergedCharts::cross_correlations_are_the_sums()
{
    QFETCH(QString, x_kind);
    QFETCH(QString, y_kind);
    QFETCH(int, n);
    QFETCH(int, lags);
    const std::vector<double> x = sequence(x_kind, std::size_t(n), 21);
    const std::vector<double> y = sequence(y_kind, std::size_t(n), 22);
    const SeriesStatistics sx = compute_statistics(x.data(), n);
    const SeriesStatistics sy = compute_statistics(y.data(), n);
    const double product = sx.sum_sq_dev * sy.sum_sq_dev;
    const auto sums = [&](const std::vector<double>& a, double ma, const std::vector<double>& b,
                          double mb) {
        std::vector<double> r;
        if (!(product > 0))
            return r;
        for (int i = 0; i < std::min(lags, n); ++i) {
            double sum = 0;
            for (int j = n - 1; j >= i; --j)
                sum += (a[std::size_t(j)] - ma) * (b[std::size_t(j - i)] - mb);
            r.push_back(sum / std::sqrt(product));
        }
        return r;
    };
    const CrossCorrelations r = cross_correlations(x, y, lags);
    QCOMPARE(r.left, sums(x, sx.mean, y, sy.mean));
    QCOMPARE(r.right, sums(y, sy.mean, x, sx.mean));
}

QTEST_MAIN(TestMergedCharts)
#include "test_merged_charts.moc"
