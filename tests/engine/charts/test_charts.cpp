// Tests of the drawing surface on an image, the drawing primitives and the charts, checked on
// the pixels they paint. Geometry comes from the surface's measured line height.
#include "charts/cursor_overlay.h"
#include "charts/histogram_chart.h"
#include "charts/line_chart.h"
#include "charts/pair_chart.h"
#include "charts/primitives.h"
#include "charts/radial_chart.h"
#include "files/c_format.h"
#include "support/chart_checks.h"
#include "surfaces/qimage_surface.h"
#include "surfaces/svg_surface.h"

#include <QBuffer>
#include <QPainter>
#include <QSvgGenerator>
#include <QSvgRenderer>
#include <QtTest>

#include <clocale>
#include <cmath>
#include <random>
#include <vector>

using namespace quilmor;

Q_DECLARE_METATYPE(quilmor::Colour)

namespace {

constexpr Colour black = palette[0];
constexpr Colour navy = palette[1];
constexpr Colour green = palette[2];
constexpr Colour maroon = palette[3];
constexpr Colour purple = palette[5];
constexpr Colour silver = palette[7];
constexpr Colour grey = palette[8];
constexpr Colour blue = palette[9];
constexpr Colour lime = palette[10];
constexpr Colour red = palette[11];
constexpr Colour white = palette[15];

// An image of the graph area's first size with its surface, filled in one colour.
struct Area {
    QImage image;
    QImageSurface surface;
    explicit Area(int width = 400, int height = 258, Colour fill = white)
        : image(width, height, QImage::Format_RGB32), surface(image)
    {
        image.fill(to_qrgb(fill));
    }
    Colour at(int x, int y) const { return surface.pixel(x, y); }
    int count(Colour colour) const
    {
        int n = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                n += at(x, y) == colour;
        return n;
    }
    // Pixels of `colour` within rows [top, bottom).
    int count_rows(Colour colour, int top, int bottom) const
    {
        int n = 0;
        for (int y = top; y < bottom; ++y)
            for (int x = 0; x < image.width(); ++x)
                n += at(x, y) == colour;
        return n;
    }
};

SeriesStatistics statistics_of(const std::vector<double>& v)
{
    return compute_statistics(v.data(), static_cast<int>(v.size()));
}

// The line chart's geometry for a surface, as the chart computes it.
struct Plot {
    int width, y0, h;
    Plot(const QImageSurface& s, int line_height)
        : width(s.width()), y0(s.height() - 5), h(s.height() - 5 - (line_height + 5))
    {
    }
    int x_of(int i, int m) const { return int(std::trunc((double(i) / m) * (width - 10) + 5)); }
    int y_of(double v, double lo, double range) const
    {
        return int(std::trunc(y0 - ((v - lo) * h) / range));
    }
};

// The line rule, written out on its own: a segment steps along its longer axis from its first
// point up to the pixel before its last; at each step the other coordinate is the integer
// nearest to the exact line, the smaller of two equally near ones. A polyline is the union of
// its segments. Paints `colour` into `image` (clipped to it).
void reference_segment(QImage& image, Point a, Point b, Colour colour)
{
    const long long dx = b.x - a.x, dy = b.y - a.y;
    const bool along_x = std::llabs(dx) >= std::llabs(dy);
    const long long n = along_x ? std::llabs(dx) : std::llabs(dy);
    const auto nearest = [n](long long numerator) { // numerator / n, rounded as the rule says
        long long c = numerator / n;
        if (numerator % n != 0 && numerator < 0)
            --c;
        return 2 * (numerator - c * n) > n ? c + 1 : c;
    };
    for (long long t = 0; t < n; ++t) {
        long long x, y;
        if (along_x) {
            x = a.x + (dx > 0 ? t : -t);
            y = nearest(a.y * n + dy * t);
        } else {
            y = a.y + (dy > 0 ? t : -t);
            x = nearest(a.x * n + dx * t);
        }
        if (x >= 0 && y >= 0 && x < image.width() && y < image.height())
            image.setPixel(int(x), int(y), to_qrgb(colour));
    }
}

QImage reference_polyline(int width, int height, Colour fill, const std::vector<Point>& points,
                          Colour colour)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(to_qrgb(fill));
    for (std::size_t i = 0; i + 1 < points.size(); ++i)
        reference_segment(image, points[i], points[i + 1], colour);
    return image;
}

// Where two images differ, for a failure message.
QString first_difference(const QImage& got, const QImage& expected)
{
    for (int y = 0; y < got.height(); ++y)
        for (int x = 0; x < got.width(); ++x)
            if (got.pixel(x, y) != expected.pixel(x, y))
                return QString("first difference at (%1, %2): %3 instead of %4")
                    .arg(x)
                    .arg(y)
                    .arg(got.pixel(x, y) & 0xFFFFFF, 6, 16, QChar('0'))
                    .arg(expected.pixel(x, y) & 0xFFFFFF, 6, 16, QChar('0'));
    return {};
}

// What `draw` paints on the vector surface, rendered back at one pixel per unit over `fill`.
template <class Draw> QImage rendered_svg(int width, int height, Colour fill, Draw draw)
{
    QImage screen(width, height, QImage::Format_RGB32);
    screen.fill(to_qrgb(fill));
    QImageSurface screen_surface(screen);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QSvgGenerator generator;
    generator.setOutputDevice(&buffer);
    generator.setSize(screen.size());
    generator.setViewBox(QRect(QPoint(0, 0), screen.size()));
    {
        QPainter painter(&generator);
        SvgSurface svg(painter, screen_surface, QGuiApplication::font());
        draw(static_cast<DrawingSurface&>(svg));
        svg.finish();
    }
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(to_qrgb(fill));
    QSvgRenderer renderer(bytes);
    QPainter painter(&image);
    renderer.render(&painter, QRectF(0, 0, width, height));
    return image;
}

} // namespace

class TestCharts : public QObject {
    Q_OBJECT

  private slots:
    void surface_metrics_are_measured();
    void line_leaves_end_point_data();
    void line_leaves_end_point();
    void wide_line_data();
    void wide_line();
    void polyline_paints_all_vertices_but_the_last();
    void polyline_follows_the_line_rule_data();
    void polyline_follows_the_line_rule();
    void rectangle_covers_half_open_extent_data();
    void rectangle_covers_half_open_extent();
    void pattern_and_hatch_interiors();
    void pixel_outside_surface_is_invalid();

    void fill_window_extent_data();
    void fill_window_extent();
    void grid_pattern_uses_background_setting();
    void set_background_data();
    void set_background();
    void draw_text_negative_coordinate();
    void text_right_aligned_ends_at_x();
    void next_palette_index_data();
    void next_palette_index();
    void next_palette_index_reads_graph_area();

    void header_statistics_line();
    void header_strip_cleared_and_title_exact();
    void series_polyline_vertices();
    void line_chart_follows_the_line_rule_data();
    void line_chart_follows_the_line_rule();
    void zero_line_and_stems();
    void equal_values_flat_middle_line();
    void long_series_paints_every_segment();
    void long_charts_merge_pixel_columns_data();
    void long_radial_chart_paints_every_line();
    void long_charts_merge_pixel_columns();
    void non_numbers_are_left_out_data();
    void non_numbers_are_left_out();
    void correlation_reference_lines();
    void correlation_too_short_draws_header_only();
    void correlation_charts_place_their_lags_data();
    void correlation_charts_place_their_lags();
    void spectrum_two_entries();
    void rotated_colours_take_two_steps();

    void count_classes_data();
    void count_classes();
    void count_classes_follow_the_bounds_data();
    void count_classes_follow_the_bounds();
    void histogram_bars_mean_and_axis();
    void histogram_of_equal_values();

    void correlogram_data();
    void xy_chart_frame_means_and_trajectory();
    void xy_chart_zero_lines();
    void square_plot_in_tall_area();
    void xy_chart_without_scale_data();
    void xy_chart_without_scale();
    void cross_correlations_by_hand();
    void cross_correlation_chart();

    void radial_spokes_and_title();
    void radial_series_data();
    void radial_series();
    void radial_trace_paints_every_line_data();
    void radial_trace_paints_every_line();
    void radial_trace_follows_the_area();

    void marker_pixels_saved_drawn_restored();
    void cursor_steps_along_the_chart();
    void cursor_jump();
};

void TestCharts::surface_metrics_are_measured()
{
    Area a;
    const QFontMetrics fm(QGuiApplication::font(), &a.image);
    QCOMPARE(a.surface.line_height(), fm.height() + fm.leading());
    QCOMPARE(a.surface.char_width(), fm.averageCharWidth());
    QVERIFY(a.surface.line_height() > 0);
}

void TestCharts::line_leaves_end_point_data()
{
    QTest::addColumn<int>("x1");
    QTest::addColumn<int>("y1");
    QTest::addColumn<int>("x2");
    QTest::addColumn<int>("y2");
    QTest::newRow("right") << 5 << 10 << 30 << 10;
    QTest::newRow("left") << 30 << 10 << 5 << 10;
    QTest::newRow("down") << 10 << 5 << 10 << 30;
    QTest::newRow("up") << 10 << 30 << 10 << 5;
    QTest::newRow("down right") << 5 << 5 << 25 << 25;
    QTest::newRow("up left") << 25 << 25 << 5 << 5;
    QTest::newRow("up right") << 5 << 25 << 25 << 5;
    QTest::newRow("down left") << 25 << 5 << 5 << 25;
    QTest::newRow("shallow") << 3 << 4 << 33 << 14;
    QTest::newRow("shallow back") << 33 << 14 << 3 << 4;
    QTest::newRow("steep") << 8 << 2 << 12 << 37;
    QTest::newRow("steep back") << 12 << 37 << 8 << 2;
    QTest::newRow("no length") << 9 << 9 << 9 << 9;
    QTest::newRow("out of the image") << -20 << 10 << 10 << 10;
}

void TestCharts::line_leaves_end_point()
{
    QFETCH(int, x1);
    QFETCH(int, y1);
    QFETCH(int, x2);
    QFETCH(int, y2);
    for (int width : {0, 1}) {
        Area a(40, 40);
        draw_line(a.surface, x1, y1, x2, y2, red, width);
        QCOMPARE(a.at(x2, y2), white);
        const int length = std::max(std::abs(x2 - x1), std::abs(y2 - y1));
        const int inside_x = std::max(x1, 0); // the row clipped at the left edge
        QCOMPARE(a.count(red), length - (inside_x - x1));
        if (length > 0 && x1 >= 0)
            QCOMPARE(a.at(x1, y1), red);
    }
}

void TestCharts::wide_line_data()
{
    QTest::addColumn<int>("x1");
    QTest::addColumn<int>("y1");
    QTest::addColumn<int>("x2");
    QTest::addColumn<int>("y2");
    QTest::addColumn<QRect>("covered");
    // The histogram's axis: three pixels wide centred on x = 4, the end row left out.
    QTest::newRow("down") << 4 << 17 << 4 << 253 << QRect(3, 17, 3, 236);
    QTest::newRow("up") << 4 << 253 << 4 << 17 << QRect(3, 18, 3, 236);
    QTest::newRow("right") << 10 << 20 << 30 << 20 << QRect(10, 19, 20, 3);
    QTest::newRow("left") << 30 << 20 << 10 << 20 << QRect(11, 19, 20, 3);
}

void TestCharts::wide_line()
{
    QFETCH(int, x1);
    QFETCH(int, y1);
    QFETCH(int, x2);
    QFETCH(int, y2);
    QFETCH(QRect, covered);
    Area a(60, 258);
    draw_line(a.surface, x1, y1, x2, y2, navy, 3);
    QCOMPARE(a.count(navy), covered.width() * covered.height());
    for (int y = covered.top(); y <= covered.bottom(); ++y)
        for (int x = covered.left(); x <= covered.right(); ++x)
            QCOMPARE(a.at(x, y), navy);
}

void TestCharts::polyline_paints_all_vertices_but_the_last()
{
    Area a(60, 60);
    const std::vector<Point> points = {{5, 50}, {20, 10}, {21, 40}, {40, 40}, {55, 5}};
    a.surface.draw_polyline(points.data(), points.size(), black, 0);
    for (std::size_t i = 0; i + 1 < points.size(); ++i)
        QCOMPARE(a.at(points[i].x, points[i].y), black);
    QCOMPARE(a.at(55, 5), white);
    QCOMPARE(a.at(39, 40), black); // the horizontal segment between the vertices
}

// The radial chart as its definition reads, line by line: the spokes, every line from point i
// to point i + 1, the header strip cleared and the title.
void plain_radial_chart(DrawingSurface& surface, const ChartSettings& s,
                        const std::vector<double>& v, int period, const SeriesStatistics& st)
{
    const int xc = surface.width() / 2, yc = surface.height() / 2;
    const int radius = (std::min(surface.width(), surface.height()) - 2 * s.line_height) / 2;
    const double step = std::atan(1.0) * 8 / period;
    for (int k = 0; k < period; ++k)
        draw_line(surface, to_pixel(std::cos(k * step) * radius + xc),
                  to_pixel(yc - std::sin(k * step) * radius), xc, yc, s.text_colour);
    const auto point = [&](std::size_t j) {
        const double r = st.range == 0 ? radius * 0.5 : ((v[j] - st.minimum) / st.range) * radius;
        const double a = static_cast<int>(j % std::size_t(period)) * step;
        return Point{to_pixel(std::cos(a) * r + xc), to_pixel(yc - std::sin(a) * r)};
    };
    for (std::size_t i = 0; i + 1 < v.size(); ++i) {
        const Point a = point(i), b = point(i + 1);
        draw_line(surface, a.x, a.y, b.x, b.y, s.line_colour);
    }
    fill_window(surface, s.background_colour, 16, s.background_colour);
    draw_text(surface, 2, 2, c_format("Grafico radiale: periodo %i", period), s.text_colour);
}

// Series for the radial chart, by name: "uniform" (random in [-1, 1]), "seasonal" (a wave of
// the period with a drift and a little noise), "integers" (few distinct values), "walk" (a
// random walk: neighbours close, many points in one pixel), "spikes" (zeros with rare huge
// values: most points at the centre), "constant", "non-numbers" (uniform with a NaN every 997).
std::vector<double> radial_series_of(const QString& kind, int count, int period, unsigned seed)
{
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> unit(-1, 1);
    std::vector<double> v(static_cast<std::size_t>(count));
    double walk = 0;
    for (int j = 0; j < count; ++j) {
        double x = unit(random);
        if (kind == "seasonal")
            x = 3 * std::sin(6.283185307179586 * (j % period) / period) + j * 1e-5 + 0.2 * x;
        else if (kind == "integers")
            x = static_cast<double>((j * 7919 + j / 13) % 11);
        else if (kind == "walk")
            x = walk += 0.01 * x;
        else if (kind == "spikes")
            x = random() % 5000 == 0 ? 1e6 * (1 + x) : 0;
        else if (kind == "constant")
            x = 2.5;
        else if (kind == "non-numbers" && j % 997 == 500)
            x = std::nan("");
        v[static_cast<std::size_t>(j)] = x;
    }
    return v;
}

void TestCharts::polyline_follows_the_line_rule_data()
{
    QTest::addColumn<int>("seed");
    QTest::addColumn<int>("length");  // points
    QTest::addColumn<int>("spread");  // how far past the image's edges points may lie
    QTest::addColumn<bool>("zigzag"); // alternate top and bottom: sharp vertices everywhere
    QTest::newRow("two points") << 1 << 2 << 0 << false;
    QTest::newRow("three points") << 2 << 3 << 0 << false;
    QTest::newRow("ten points") << 3 << 10 << 0 << false;
    QTest::newRow("fifty points") << 4 << 50 << 0 << false;
    QTest::newRow("two hundred points") << 5 << 200 << 0 << false;
    QTest::newRow("ten points past the edges") << 6 << 10 << 60 << false;
    QTest::newRow("fifty points far past the edges") << 7 << 50 << 3000 << false;
    QTest::newRow("zigzag of twenty") << 8 << 20 << 0 << true;
    QTest::newRow("zigzag of two hundred") << 9 << 200 << 0 << true;
    QTest::newRow("zigzag past the edges") << 10 << 40 << 30 << true;
    for (int seed = 11; seed < 31; ++seed)
        QTest::newRow(qPrintable(QString("random %1").arg(seed)))
            << seed << 2 + seed % 9 << 0 << (seed % 3 == 0);
}

void TestCharts::polyline_follows_the_line_rule()
{
    QFETCH(int, seed);
    QFETCH(int, length);
    QFETCH(int, spread);
    QFETCH(bool, zigzag);
    const int width = 120, height = 90;
    std::mt19937 random(static_cast<unsigned>(seed));
    std::uniform_int_distribution<int> across(-spread, width - 1 + spread);
    std::uniform_int_distribution<int> down(-spread, height - 1 + spread);
    std::uniform_int_distribution<int> band(0, height / 6);
    std::vector<Point> points;
    for (int i = 0; i < length; ++i) {
        Point p{across(random), down(random)};
        if (zigzag) // x forward, y alternately near the top and near the bottom
            p = {i * (width - 1) / std::max(length - 1, 1) + across(random) % 3,
                 i % 2 == 0 ? band(random) : height - 1 - band(random)};
        points.push_back(p);
    }
    const QImage expected = reference_polyline(width, height, white, points, black);

    Area a(width, height);
    a.surface.draw_polyline(points.data(), points.size(), black, 0);
    QVERIFY2(a.image == expected, qPrintable(first_difference(a.image, expected)));
    // The same pixels one segment at a time through the primitive.
    Area b(width, height);
    for (std::size_t i = 0; i + 1 < points.size(); ++i)
        draw_line(b.surface, points[i].x, points[i].y, points[i + 1].x, points[i + 1].y, black);
    QVERIFY2(b.image == expected, qPrintable(first_difference(b.image, expected)));
    // The same pixels one at a time, as a chart marks them in a mask of its own.
    Area c(width, height);
    for (std::size_t i = 0; i + 1 < points.size(); ++i)
        for_each_line_pixel(points[i].x, points[i].y, points[i + 1].x, points[i + 1].y, width,
                            height, [&](int x, int y) {
                                QVERIFY(x >= 0 && y >= 0 && x < width && y < height);
                                c.image.setPixel(x, y, to_qrgb(black));
                            });
    QVERIFY2(c.image == expected, qPrintable(first_difference(c.image, expected)));
    // And as vector graphics: the squares of the same pixels.
    const QImage svg = rendered_svg(width, height, white, [&](DrawingSurface& surface) {
        surface.draw_polyline(points.data(), points.size(), black, 0);
    });
    QVERIFY2(svg == expected, qPrintable(first_difference(svg, expected)));
}

void TestCharts::rectangle_covers_half_open_extent_data()
{
    QTest::addColumn<QRect>("corners"); // x1, y1 as the top-left, x2, y2 as width, height
    QTest::newRow("plain") << QRect(3, 4, 12, 9);
    QTest::newRow("one pixel") << QRect(7, 7, 8, 8);
    QTest::newRow("two wide") << QRect(2, 2, 4, 10);
    QTest::newRow("no width") << QRect(5, 3, 5, 20);
    QTest::newRow("inverted") << QRect(10, 10, 4, 4);
    QTest::newRow("past the edges") << QRect(-5, -5, 50, 50);
}

void TestCharts::rectangle_covers_half_open_extent()
{
    QFETCH(QRect, corners);
    const int x1 = corners.x(), y1 = corners.y(), x2 = corners.width(), y2 = corners.height();
    Area a(30, 30);
    a.surface.fill_rectangle(x1, y1, x2, y2, red, navy);
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 30; ++x) {
            const bool inside = x >= x1 && x < x2 && y >= y1 && y < y2;
            const bool edge = x == x1 || x == x2 - 1 || y == y1 || y == y2 - 1;
            const Colour expected = !inside ? white : edge ? red : navy;
            if (a.at(x, y) != expected)
                QFAIL(qPrintable(QString("pixel %1,%2").arg(x).arg(y)));
        }
}

void TestCharts::pattern_and_hatch_interiors()
{
    Area a(40, 40);
    a.surface.pattern_rectangle(2, 3, 20, 21, red, histogram_pattern, black, white);
    // Inside: even rows alternate white (1 bits) from even columns, odd rows are black.
    QCOMPARE(a.at(4, 5), black);  // odd row
    QCOMPARE(a.at(4, 6), white);  // even row, even column: bit 7 - 4 of 0xAA is 1
    QCOMPARE(a.at(5, 6), black);  // even row, odd column
    QCOMPARE(a.at(16, 8), white); // the pattern is aligned on the surface's origin
    QCOMPARE(a.at(2, 6), red);    // outline
    QCOMPARE(a.at(20, 6), white); // outside
    a.image.fill(to_qrgb(white));
    a.surface.hatch_rectangle(0, 0, 40, 40, red, grey, silver);
    QCOMPARE(a.at(8, 5), grey);
    QCOMPARE(a.at(5, 16), grey);
    QCOMPARE(a.at(9, 9), silver);
    QCOMPARE(a.at(0, 9), red);
    QCOMPARE(a.at(39, 39), red);
}

void TestCharts::pixel_outside_surface_is_invalid()
{
    // An image not yet sized (a window before it is shown): everything is clipped away.
    QImage none;
    QImageSurface empty(none);
    empty.fill_rectangle(0, 0, 10, 10, red, red);
    empty.hatch_rectangle(0, 0, 10, 10, red, grey, silver);
    draw_line(empty, 0, 0, 5, 5, red);
    draw_text(empty, 0, 0, "x", red);
    QCOMPARE(empty.pixel(0, 0), invalid_colour);
    QCOMPARE(empty.width(), 0);

    Area a(10, 10);
    QCOMPARE(a.surface.pixel(10, 0), invalid_colour);
    QCOMPARE(a.surface.pixel(-1, 3), invalid_colour);
    QCOMPARE(palette_index_of(invalid_colour), palette_size);
    a.surface.set_pixel(3, 4, green);
    a.surface.set_pixel(-3, 40, green);
    QCOMPARE(a.at(3, 4), green);
    QCOMPARE(a.count(green), 1);
}

void TestCharts::fill_window_extent_data()
{
    QTest::addColumn<int>("extent");
    QTest::addColumn<int>("rows"); // rows changed, from the top
    QTest::newRow("header strip 15") << 15 << 15;
    QTest::newRow("header strip 16") << 16 << 16;
    QTest::newRow("whole area") << 0 << 258;
    QTest::newRow("one row") << 1 << 1;
    QTest::newRow("beyond the bottom") << 1000 << 258;
}

void TestCharts::fill_window_extent()
{
    QFETCH(int, extent);
    QFETCH(int, rows);
    Area a;
    fill_window(a.surface, silver, extent, silver);
    QCOMPARE(a.count_rows(silver, 0, rows), 400 * rows);
    QCOMPARE(a.count(silver), 400 * rows);
}

void TestCharts::grid_pattern_uses_background_setting()
{
    // Extent -1 covers the whole area: outline in the colour asked for, spaces in the
    // background setting, grey lines every 8 pixels.
    Area a;
    fill_window(a.surface, silver, -1, red);
    QCOMPARE(a.at(0, 100), silver);
    QCOMPARE(a.at(399, 257), silver);
    QCOMPARE(a.at(200, 0), silver);
    QCOMPARE(a.at(16, 101), grey);
    QCOMPARE(a.at(101, 248), grey);
    QCOMPARE(a.at(17, 101), red);
    QCOMPARE(a.count(white), 0);
}

void TestCharts::set_background_data()
{
    QTest::addColumn<bool>("grid");
    QTest::newRow("plain") << false;
    QTest::newRow("grid") << true;
}

void TestCharts::set_background()
{
    QFETCH(bool, grid);
    Area a;
    draw_line(a.surface, 10, 10, 300, 200, red);
    Colour background = silver;
    quilmor::set_background(a.surface, background, green, grid);
    QCOMPARE(background, green);
    QCOMPARE(a.count(red), 0);
    QCOMPARE(a.count(grey) > 0, grid);
    QCOMPARE(a.count(green) + a.count(grey), 400 * 258);
}

void TestCharts::draw_text_negative_coordinate()
{
    Area a(100, 40);
    draw_text(a.surface, -1, 0, "Quilmor", black);
    draw_text(a.surface, 0, -1, "Quilmor", black);
    QCOMPARE(a.count(black), 0);
    draw_text(a.surface, 0, 0, "Quilmor", black);
    QVERIFY(a.count(black) > 0);
    // One text line stays within its cell, rows 0 to line height - 1.
    QCOMPARE(a.count_rows(black, a.surface.line_height(), 40), 0);
}

void TestCharts::text_right_aligned_ends_at_x()
{
    Area a(200, 40);
    draw_text(a.surface, 150, 5, "12345", black, true);
    int rightmost = -1, leftmost = 200;
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 200; ++x)
            if (a.at(x, y) == black) {
                rightmost = std::max(rightmost, x);
                leftmost = std::min(leftmost, x);
            }
    QVERIFY(rightmost < 150);
    QVERIFY(rightmost > 150 - a.surface.char_width() - 2);
    QVERIFY(leftmost >=
            150 - QFontMetrics(QGuiApplication::font(), &a.image).horizontalAdvance("12345"));
}

void TestCharts::next_palette_index_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<Colour>("corner");
    QTest::addColumn<int>("expected");
    QTest::newRow("start-up") << 0 << silver << 1;
    QTest::newRow("start-up, navy corner") << 0 << navy << 2;
    QTest::newRow("15 wraps") << 15 << silver << 0;
    QTest::newRow("15 wraps over black") << 15 << black << 1;
    QTest::newRow("14 steps over white and wraps") << 14 << white << 0;
    QTest::newRow("13 steps over yellow") << 13 << palette[14] << 15;
    QTest::newRow("7 to silver, skipped") << 6 << silver << 8;
    QTest::newRow("corner outside the palette") << 3 << make_colour(1, 2, 3) << 4;
    QTest::newRow("damaged index") << -7 << silver << 0;
    QTest::newRow("damaged large index") << 99 << silver << 0;
}

void TestCharts::next_palette_index()
{
    QFETCH(int, index);
    QFETCH(Colour, corner);
    QFETCH(int, expected);
    Area a(20, 20, corner);
    QCOMPARE(quilmor::next_palette_index(a.surface, index), expected);
    QCOMPARE(index, expected);
}

void TestCharts::next_palette_index_reads_graph_area()
{
    // Only pixel (1, 1) counts; a surface too small to have it skips nothing.
    Area a(20, 20, silver);
    a.surface.set_pixel(1, 1, navy);
    int index = 0;
    QCOMPARE(quilmor::next_palette_index(a.surface, index), 2);
    Area tiny(1, 1, navy);
    index = 0;
    QCOMPARE(quilmor::next_palette_index(tiny.surface, index), 1);
    // Consecutive calls walk the palette over the background once per turn.
    Area b(20, 20, silver);
    index = 0;
    std::vector<int> seen;
    for (int i = 0; i < 16; ++i)
        seen.push_back(quilmor::next_palette_index(b.surface, index));
    const std::vector<int> walk = {1, 2, 3, 4, 5, 6, 8, 9, 10, 11, 12, 13, 14, 15, 0, 1};
    QCOMPARE(seen, walk);
}

void TestCharts::header_statistics_line()
{
    // The header keeps its full stops under a locale with a decimal comma.
    const std::string previous = std::setlocale(LC_ALL, nullptr);
    if (!std::setlocale(LC_ALL, "it_IT.UTF-8"))
        QSKIP("the it_IT.UTF-8 locale is not installed");
    const std::string italian = statistics_header(statistics_of({1.5, 2}));
    std::setlocale(LC_ALL, previous.c_str());
    QCOMPARE(italian,
             std::string("min 1.50000e+00 max 2.00000e+00 med 1.75000e+00 sqm 3.53553e-01"));

    QCOMPARE(statistics_header(statistics_of({1, 2, 3})),
             std::string("min 1.00000e+00 max 3.00000e+00 med 2.00000e+00 sqm 1.00000e+00"));
    QCOMPARE(statistics_header(statistics_of({-0.5, 1234.5})),
             std::string("min -5.00000e-01 max 1.23450e+03 med 6.17000e+02 sqm 8.73277e+02"));
}

void TestCharts::header_strip_cleared_and_title_exact()
{
    // draw_chart clears rows 0 to 14 only, and draws the header at (1, 2) in the text colour
    // (its cell, L rows high, reaches below the strip). A title that only begins with "stat" is
    // drawn as it stands.
    const std::vector<double> v = {1, 2, 3};
    for (std::string_view title : {std::string_view("stat"), std::string_view("statistica")}) {
        Area a(400, 258, red);
        const ChartSettings s = settings_for(a.surface);
        int rotation = 0;
        ClassCounts counts{};
        draw_chart(a.surface, s, rotation, v, 3, false, title, statistics_of(v), 3, counts);
        QCOMPARE(a.count_rows(red, 0, 15), 0);
        QCOMPARE(a.at(0, 15), red);
        const int L = s.line_height;
        QCOMPARE(a.count_rows(navy, 2 + L, 258), 0);

        Area expected(400, 258, red);
        fill_window(expected.surface, silver, 15, silver);
        const std::string text =
            title == statistics_title ? statistics_header(statistics_of(v)) : std::string(title);
        draw_text(expected.surface, 1, 2, text, navy);
        QCOMPARE(a.image.copy(0, 0, 400, L + 2), expected.image.copy(0, 0, 400, L + 2));
        QVERIFY(a.count_rows(navy, 0, 15) > 0);
    }
}

void TestCharts::series_polyline_vertices()
{
    // All positive: no zero line; the maximum touches y = L + 5, the minimum y = H - 5.
    const std::vector<double> v = {2, 5, 3, 4.5, 1, 2.25};
    Area a(400, 258, silver);
    const ChartSettings s = settings_for(a.surface);
    const Plot p(a.surface, s.line_height);
    int rotation = 0;
    ClassCounts counts{};
    draw_chart(a.surface, s, rotation, v, 6, false, "stat", statistics_of(v), 6, counts);
    for (int i = 0; i + 1 < 6; ++i)
        QCOMPARE(a.at(p.x_of(i, 6), p.y_of(v[i], 1, 4)), black);
    QCOMPARE(p.y_of(5, 1, 4), s.line_height + 5);
    QCOMPARE(a.at(p.x_of(1, 6), s.line_height + 5), black);
    QCOMPARE(a.at(p.x_of(4, 6), 258 - 5), black);
    QCOMPARE(a.count(purple), 0);
    QCOMPARE(a.count_rows(black, 0, s.line_height + 5), 0);
    QCOMPARE(a.count_rows(black, 258 - 4, 258), 0);
}

void TestCharts::line_chart_follows_the_line_rule_data()
{
    QTest::addColumn<QList<double>>("values");
    // Sharp V-shaped vertices down to the bottom line and up to the top.
    QTest::newRow("sharp vertices") << QList<double>{0, 10, 3, 10, 0, 7, 10, 0, 5, 10, 0};
    for (const int n : {50, 200, 5000}) {
        for (const unsigned seed : {1u, 2u, 3u}) {
            std::mt19937 random(seed);
            std::uniform_real_distribution<double> value(-3, 8);
            QList<double> values;
            for (int i = 0; i < n; ++i)
                values.push_back(value(random));
            QTest::newRow(qPrintable(QString("%1 random values, seed %2").arg(n).arg(seed)))
                << values;
        }
    }
}

void TestCharts::line_chart_follows_the_line_rule()
{
    // The graph area's inside at the start: 396 x 254.
    QFETCH(QList<double>, values);
    const std::vector<double> v(values.begin(), values.end());
    const int n = int(v.size());
    Area a(396, 254, silver);
    ChartSettings s = settings_for(a.surface);
    const Plot p(a.surface, s.line_height);
    const SeriesStatistics st = statistics_of(v);
    plot_series(a.surface, s, v, n, black, black, false, 0, false, 0);

    std::vector<Point> points;
    for (int i = 0; i < n; ++i)
        points.push_back({p.x_of(i, n), p.y_of(v[std::size_t(i)], st.minimum, st.range)});
    QImage expected(396, 254, QImage::Format_RGB32);
    expected.fill(to_qrgb(silver));
    if (st.minimum < 0 && 0 < st.maximum) {
        const int zero = int(std::trunc(p.y0 + (p.h * st.minimum) / st.range));
        reference_segment(expected, {5, zero}, {396 - 5, zero}, purple);
    }
    for (int i = 0; i + 1 < n; ++i)
        reference_segment(expected, points[std::size_t(i)], points[std::size_t(i) + 1], black);
    QVERIFY2(a.image == expected, qPrintable(first_difference(a.image, expected)));
    for (int i = 0; i + 1 < n; ++i)
        QCOMPARE(a.at(points[std::size_t(i)].x, points[std::size_t(i)].y), black);
    // Nothing below the bottom line y0 = H - 5.
    QCOMPARE(a.count_rows(black, p.y0 + 1, 254), 0);
}

void TestCharts::zero_line_and_stems()
{
    // Values from -3 to 5: the zero line at trunc(y0 - 3h/8); the stems start from it.
    const std::vector<double> v = {-3, 5, 1, -2, 4, 0.5};
    Area a(400, 258, silver);
    const ChartSettings s = settings_for(a.surface);
    const Plot p(a.surface, s.line_height);
    const int zero = int(std::trunc(p.y0 - 3.0 * p.h / 8));
    QCOMPARE(zero, int(std::trunc(p.y0 + (p.h * -3.0) / 8)));
    int rotation = 0;
    ClassCounts counts{};
    draw_chart(a.surface, s, rotation, v, 6, true, "Spettrogramma [0->Pigreco]", statistics_of(v),
               6, counts);
    // The zero line from x = 5 to W - 6, drawn by both passes, so over the stems' baseline; the
    // navy polyline crosses it.
    for (int x = 5; x < 395; ++x)
        QVERIFY(a.at(x, zero) == purple || a.at(x, zero) == navy);
    QCOMPARE(a.at(4, zero), silver);
    QCOMPARE(a.at(395, zero), silver);
    // Stem of the maximum: from the zero line up to the pixel below its vertex, in the line
    // colour, with the navy polyline through the vertex itself.
    const int x1 = p.x_of(1, 6), top = p.y_of(5, -3, 8);
    QCOMPARE(a.at(x1, top), navy);
    for (int y = top + 2; y < zero; ++y)
        QCOMPARE(a.at(x1, y), black);
    // Stem of the minimum falls from the zero line.
    QCOMPARE(a.at(5, zero + 1), black);
    QCOMPARE(a.at(5, (zero + p.y0) / 2), black);

    // One pass (the series chart): the purple zero line under the polyline.
    Area b(400, 258, silver);
    draw_chart(b.surface, s, rotation, v, 6, false, "stat", statistics_of(v), 6, counts);
    QVERIFY(b.count_rows(purple, zero, zero + 1) > 380);
    QCOMPARE(b.at(4, zero), silver);
    QCOMPARE(b.at(395, zero), silver);
}

void TestCharts::equal_values_flat_middle_line()
{
    const std::vector<double> v = {7, 7, 7, 7};
    Area a(400, 258, silver);
    const ChartSettings s = settings_for(a.surface);
    const Plot p(a.surface, s.line_height);
    const int middle = int(std::trunc(p.y0 - p.h * 0.5));
    int rotation = 0;
    ClassCounts counts{};
    draw_chart(a.surface, s, rotation, v, 4, false, "stat", statistics_of(v), 4, counts);
    QCOMPARE(a.count_rows(black, middle, middle + 1), p.x_of(3, 4) - 5);
    QCOMPARE(a.count(black), p.x_of(3, 4) - 5);
    QCOMPARE(a.at(5, middle), black);
}

void TestCharts::long_series_paints_every_segment()
{
    // Many values per pixel column: the chart paints exactly what the polyline through every
    // point paints.
    std::vector<double> v;
    for (int i = 0; i < 20000; ++i)
        v.push_back(std::sin(i * 0.0101) * 5 + std::cos(i * 1.7) + (i % 13) * 0.05);
    Area chart(400, 258, silver), direct(400, 258, silver);
    const ChartSettings s = settings_for(chart.surface);
    const Plot p(chart.surface, s.line_height);
    plot_series(chart.surface, s, v, int(v.size()), black, black, false, 0, false, 0);
    const SeriesStatistics st = statistics_of(v);
    std::vector<Point> points;
    for (int i = 0; i < int(v.size()); ++i)
        points.push_back(
            {p.x_of(i, int(v.size())), p.y_of(v[std::size_t(i)], st.minimum, st.range)});
    draw_line(direct.surface, 5, p.y_of(0, st.minimum, st.range), 395,
              p.y_of(0, st.minimum, st.range), purple);
    direct.surface.draw_polyline(points.data(), points.size(), black, 0);
    QCOMPARE(chart.image, direct.image);
}

void TestCharts::long_charts_merge_pixel_columns_data()
{
    QTest::addColumn<bool>("stems");
    QTest::addColumn<int>("stem_width");
    QTest::newRow("polyline") << false << 0;
    QTest::newRow("stems") << true << 1;
    QTest::newRow("wide stems") << true << 3;
}

// Many values per pixel column, crossing zero, with non-numbers among them: the chart, which
// merges each column's points, paints exactly what a stem per value (from the zero line) or the
// polyline through every point (broken at each non-number) paints.
void TestCharts::long_charts_merge_pixel_columns()
{
    QFETCH(bool, stems);
    QFETCH(int, stem_width);
    std::vector<double> v;
    for (int i = 0; i < 30011; ++i)
        v.push_back(std::sin(i * 0.0041) * 5 + std::cos(i * 1.3) * 2 - 1);
    for (int i : {0, 17, 5000, 5001, 5002, 12345, 29999})
        v[std::size_t(i)] = std::nan("");
    Area chart(400, 258, silver), direct(400, 258, silver);
    const ChartSettings s = settings_for(chart.surface);
    const Plot p(chart.surface, s.line_height);
    plot_series(chart.surface, s, v, int(v.size()), black, navy, stems, stem_width, false, 0);

    double lo = 1e300, hi = -1e300;
    for (double x : v)
        if (!std::isnan(x)) {
            lo = std::min(lo, x);
            hi = std::max(hi, x);
        }
    const int m = int(v.size());
    const int zero = int(std::trunc(p.y0 + (p.h * lo) / (hi - lo)));
    draw_line(direct.surface, 5, zero, 395, zero, purple);
    if (stems) {
        draw_line(direct.surface, 5, zero, 395, zero, navy, stem_width);
        for (int i = 0; i < m; ++i)
            if (!std::isnan(v[std::size_t(i)]))
                draw_line(direct.surface, p.x_of(i, m), zero, p.x_of(i, m),
                          p.y_of(v[std::size_t(i)], lo, hi - lo), navy, stem_width);
    } else {
        std::vector<Point> points;
        for (int i = 0; i <= m; ++i) {
            if (i == m || std::isnan(v[std::size_t(i)])) {
                direct.surface.draw_polyline(points.data(), points.size(), black, 0);
                points.clear();
                continue;
            }
            points.push_back({p.x_of(i, m), p.y_of(v[std::size_t(i)], lo, hi - lo)});
        }
    }
    QCOMPARE(chart.image, direct.image);
}

// A long series on the radial chart, whose lines join the same pixels again and again: the
// chart, which draws a line once, paints what drawing every line paints.
void TestCharts::long_radial_chart_paints_every_line()
{
    std::vector<double> v;
    for (int i = 0; i < 40000; ++i)
        v.push_back(std::floor(std::sin(i * 0.37) * 8) + (i % 5));
    const SeriesStatistics st = statistics_of(v);
    Area chart(400, 258, silver), direct(400, 258, silver);
    ChartSettings s = settings_for(chart.surface);
    s.rotate_colours = false;
    int rotation = 0;
    draw_radial_chart(chart.surface, s, rotation, v, int(v.size()), 12, st);

    const int radius = (258 - 2 * s.line_height) / 2;
    const double step = std::atan(1.0) * 8 / 12;
    for (int k = 0; k < 12; ++k)
        draw_line(direct.surface, int(std::trunc(std::cos(k * step) * radius + 200)),
                  int(std::trunc(129 - std::sin(k * step) * radius)), 200, 129, s.text_colour);
    const auto point = [&](int j) {
        const double r = ((v[std::size_t(j)] - st.minimum) / st.range) * radius;
        const double a = (j % 12) * step;
        return Point{int(std::trunc(std::cos(a) * r + 200)),
                     int(std::trunc(129 - std::sin(a) * r))};
    };
    for (int i = 0; i + 1 < int(v.size()); ++i)
        draw_line(direct.surface, point(i).x, point(i).y, point(i + 1).x, point(i + 1).y,
                  s.line_colour);
    fill_window(direct.surface, s.background_colour, 16, s.background_colour);
    draw_text(direct.surface, 2, 2, "Grafico radiale: periodo 12", s.text_colour);
    QCOMPARE(chart.image, direct.image);
}

void TestCharts::non_numbers_are_left_out_data()
{
    const double nan = std::nan("");
    QTest::addColumn<QList<double>>("values");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QList<int>>("vertices"); // indices whose vertex the polyline paints
    // A constant series has no autocorrelation nor spectrum: every entry is a non-number.
    QTest::newRow("constant series' autocorrelation")
        << QList<double>(40, nan) << QString("Funzione di Autocorrelazione") << QList<int>{};
    QTest::newRow("constant series' spectrum")
        << QList<double>(25, nan) << QString("Spettrogramma [0->Pigreco]") << QList<int>{};
    QTest::newRow("one inside the series")
        << QList<double>{1, 2, nan, 4, 5, 3} << QString("stat") << QList<int>{0, 3, 4};
    QTest::newRow("the first of the series")
        << QList<double>{nan, 1, 5, 3} << QString("stat") << QList<int>{1, 2};
}

void TestCharts::non_numbers_are_left_out()
{
    // No stem and no line runs to a non-number's point: nothing is painted above the plot's top
    // row, and the other points keep the scale of the values that are numbers.
    QFETCH(QList<double>, values);
    QFETCH(QString, title);
    QFETCH(QList<int>, vertices);
    const std::vector<double> v(values.begin(), values.end());
    const std::string t = title.toStdString();
    const bool stat = t == statistics_title;
    Area a(400, 258, silver);
    ChartSettings s = settings_for(a.surface);
    s.text_colour = palette[4]; // colour B, apart from the navy labels of the reference lines
    const Plot p(a.surface, s.line_height);
    const int L = s.line_height;
    int rotation = 0;
    ClassCounts counts{};
    draw_chart(a.surface, s, rotation, v, int(v.size()), !stat, t, {}, 50, counts);

    QCOMPARE(a.count_rows(black, 0, L + 5), 0);
    QCOMPARE(a.count_rows(palette[4], 2 + L, 258), 0);
    if (!stat) {
        // The stems' baseline at most: black on one row only.
        int rows = 0;
        for (int y = 0; y < 258; ++y)
            rows += a.count_rows(black, y, y + 1) > 0;
        QVERIFY(rows <= 1);
        return;
    }
    double lo = 1e300, hi = -1e300;
    for (double x : v)
        if (!std::isnan(x)) {
            lo = std::min(lo, x);
            hi = std::max(hi, x);
        }
    const int m = int(v.size());
    for (int i : vertices)
        QCOMPARE(a.at(p.x_of(i, m), p.y_of(v[std::size_t(i)], lo, hi - lo)), black);
    // The polyline breaks at a non-number: nothing in its column.
    for (int i = 0; i < m; ++i)
        if (std::isnan(v[std::size_t(i)]))
            for (int y = 0; y < 258; ++y)
                QCOMPARE(a.at(p.x_of(i, m), y) == black, false);
}

void TestCharts::correlation_reference_lines()
{
    // N = 100: 40 autocorrelation entries, lags 1 to 38 drawn at x of i / 39.
    std::vector<double> r(40);
    r[0] = 1;
    for (std::size_t k = 1; k < r.size(); ++k)
        r[k] = (k % 2 ? 0.05 : -0.04);
    Area a(400, 258, silver);
    const ChartSettings s = settings_for(a.surface);
    const Plot p(a.surface, s.line_height);
    const int L = s.line_height;
    int rotation = 0;
    ClassCounts counts{};
    SeriesStatistics st;
    draw_chart(a.surface, s, rotation, r, 40, true, "Funzione di Autocorrelazione", st, 100,
               counts);

    // +1 and -1 lines in maroon, right of the last lag, with their navy labels.
    QCOMPARE(a.at(393, L + 5), maroon);
    QCOMPARE(a.at(393, p.y0), maroon);
    QCOMPARE(a.at(395, L + 5), maroon); // the quarter line at x = W - 5, not the +1 line
    QCOMPARE(a.at(396, L + 5), silver);
    const int label_x = 400 - s.char_width - 15;
    QVERIFY(a.count_rows(navy, L + 6, L + 6 + L) > 0);
    int label_pixels = 0;
    for (int y = p.y0 - L; y < p.y0; ++y)
        for (int x = label_x; x < 400; ++x)
            label_pixels += a.at(x, y) == navy;
    QVERIFY(label_pixels > 0);

    // Significance lines at +-h / sqrt(N) around the unrounded zero, in green.
    const double zero = p.y0 + (p.h * -1.0) / 2;
    QCOMPARE(a.at(393, int(std::trunc(zero - p.h / 10.0))), green);
    QCOMPARE(a.at(393, int(std::trunc(zero + p.h / 10.0))), green);
    // The zero line, drawn again by the second pass over the stems' baseline.
    QCOMPARE(a.at(393, int(std::trunc(zero))), purple);
    QCOMPARE(a.at(396, int(std::trunc(zero))), silver);

    // Quarter lines at k / 40 of the width, between the +1 line and the upper green line.
    const int quiet_row = L + 5 + (int(std::trunc(zero - p.h / 10.0)) - (L + 5)) / 2;
    for (int k = 0; k <= 40; k += 10)
        QCOMPARE(a.at(int(std::trunc((k / 40.0) * 390 + 5)), quiet_row), maroon);
    QCOMPARE(a.count_rows(maroon, quiet_row, quiet_row + 1), 5);

    // Lag 1 is the first vertex (navy polyline over the black stem); lag 0 is not drawn.
    const int x1 = p.x_of(1, 39);
    QCOMPARE(a.at(x1, p.y_of(0.05, -1, 2)), navy);
    const int stem_row = p.y_of(0.05, -1, 2) + 1;
    if (stem_row < int(std::trunc(zero)))
        QCOMPARE(a.at(x1, stem_row), black);
    QCOMPARE(a.count_rows(black, L + 5, p.y_of(0.06, -1, 2)), 0);
}

void TestCharts::correlation_charts_place_their_lags_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<int>("plotted"); // m: lag k at k / m of the plot
    QTest::addColumn<bool>("last_drawn");
    QTest::newRow("autocorrelation: n - 1, the last entry left out")
        << "Funzione di Autocorrelazione" << 5 << false;
    QTest::newRow("partial autocorrelation: n, every lag from 1 drawn")
        << "Funzione di Autocorrelazione Parziale" << 6 << true;
}

// Six entries, lags 0 to 5: both charts leave lag 0 out, on the same reference lines; the
// partial autocorrelation draws lag 5 too, at 5 / 6 of the plot.
void TestCharts::correlation_charts_place_their_lags()
{
    QFETCH(QString, title);
    QFETCH(int, plotted);
    QFETCH(bool, last_drawn);
    const std::vector<double> r = {1, 0.3, 0.3, 0.3, 0.3, 0.6};
    Area a(400, 258, silver);
    const ChartSettings s = settings_for(a.surface);
    const Plot p(a.surface, s.line_height);
    int rotation = 0;
    ClassCounts counts{};
    SeriesStatistics st;
    draw_chart(a.surface, s, rotation, r, int(r.size()), true, title.toStdString(), st, 100,
               counts);
    // Each lag drawn has its black stem in its own column, from the zero line towards its value;
    // the polyline's navy runs through its value.
    const int zero = int(std::trunc(p.y0 + (p.h * -1.0) / 2));
    const auto stem_in = [&](int x, double v) {
        const int top = std::min(p.y_of(v, -1, 2), zero);
        const int bottom = std::max(p.y_of(v, -1, 2), zero);
        for (int y = top + 1; y < bottom; ++y)
            if (a.at(x, y) == black)
                return true;
        return false;
    };
    // (The second pass draws the quarter lines over the stems of their columns.)
    const auto quarter = [](int x) {
        for (int q = 0; q <= 40; q += 10)
            if (x == int(std::trunc((q / 40.0) * 390 + 5)))
                return true;
        return false;
    };
    for (int k = 1; k < plotted; ++k)
        if (!quarter(p.x_of(k, plotted)))
            QVERIFY2(stem_in(p.x_of(k, plotted), r[std::size_t(k)]),
                     qPrintable(QString::number(k)));
    QCOMPARE(a.at(p.x_of(1, plotted), p.y_of(0.3, -1, 2)), navy);
    // Lag 5 at 5 / 6 of the plot, its stem the highest.
    QCOMPARE(stem_in(p.x_of(5, 6), 0.6), last_drawn);
}

void TestCharts::correlation_too_short_draws_header_only()
{
    // N = 2: n = 2, m = 1, only the header.
    const std::vector<double> r = {1, -0.5};
    Area a(400, 258, red);
    const ChartSettings s = settings_for(a.surface);
    int rotation = 0;
    ClassCounts counts{};
    draw_chart(a.surface, s, rotation, r, 2, true, "Funzione di Autocorrelazione", {}, 2, counts);
    QCOMPARE(a.count_rows(red, 15, 258), 400 * (258 - 15));
    QVERIFY(a.count_rows(navy, 0, 15) > 0);
    // n <= 0: nothing at all, not even the header strip.
    Area b(400, 258, red);
    draw_chart(b.surface, s, rotation, r, 0, true, "Funzione di Autocorrelazione", {}, 2, counts);
    QCOMPARE(b.count(red), 400 * 258);
}

void TestCharts::spectrum_two_entries()
{
    // N = 5: two spectrum entries, at x = 5 and trunc(0.5 (W - 10) + 5).
    const std::vector<double> spectrum = {2, 6};
    Area a(400, 258, silver);
    const ChartSettings s = settings_for(a.surface);
    const Plot p(a.surface, s.line_height);
    int rotation = 0;
    ClassCounts counts{};
    draw_chart(a.surface, s, rotation, spectrum, 2, true, "Spettrogramma [0->Pigreco]", {}, 5,
               counts);
    QCOMPARE(p.x_of(1, 2), 200);
    // The second stem rises from the baseline y0 (the minimum) up to the maximum's vertex,
    // which neither the stem nor the polyline paints: both end there.
    for (int y = s.line_height + 6; y < p.y0; ++y)
        QVERIFY(a.at(200, y) == black);
    QCOMPARE(a.at(200, s.line_height + 5), silver);
    QCOMPARE(a.at(5, p.y0), navy); // first vertex, over the baseline
}

void TestCharts::rotated_colours_take_two_steps()
{
    const std::vector<double> v = {1, 3};
    Area a(400, 258, silver);
    ChartSettings s = settings_for(a.surface);
    s.rotate_colours = true;
    s.text_colour = green;
    int rotation = 0;
    ClassCounts counts{};
    draw_chart(a.surface, s, rotation, v, 2, false, "stat", statistics_of(v), 2, counts);
    QCOMPARE(rotation, 2);
    QVERIFY(a.count_rows(palette[1], 0, 15) > 0); // the header in colour A
    QCOMPARE(a.at(5, 258 - 5), palette[1]);       // the line in colour A
    QCOMPARE(a.count(s.line_colour), 0);
}

void TestCharts::count_classes_data()
{
    QTest::addColumn<QList<double>>("values");
    QTest::addColumn<QList<int>>("expected");
    QTest::newRow("0 to 12, one each") << QList<double>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}
                                       << QList<int>{1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
    QTest::newRow("upper bounds closed")
        << QList<double>{0, 1, 2, 12.5, 13} << QList<int>{2, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2};
    QTest::newRow("all equal") << QList<double>{4, 4, 4}
                               << QList<int>{3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    QTest::newRow("not a number in no class")
        << QList<double>{0, std::nan(""), 13} << QList<int>{1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1};
}

void TestCharts::count_classes()
{
    QFETCH(QList<double>, values);
    QFETCH(QList<int>, expected);
    const std::vector<double> v(values.begin(), values.end());
    double lo = v[0], hi = v[0];
    for (double x : v) {
        lo = std::min(lo, x);
        hi = std::max(hi, x);
    }
    ClassCounts counts;
    counts.fill(-5);
    quilmor::count_classes(v, lo, hi, int(v.size()), counts);
    QCOMPARE(QList<int>(counts.begin(), counts.end()), expected);
}

// Against the rule itself, value by value: the class is the number of the upper bounds
// lo + (j + 1) d, j = 0 to 11, below the value; above lo + 13 d or not a number, none. Values
// on each bound and one step either side of it, below lo, and class widths too wide for a
// guess from the quotient.
void TestCharts::count_classes_follow_the_bounds_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<double>("lo");
    QTest::addColumn<double>("hi");
    QTest::newRow("random, own bounds") << "random" << -3.7 << 4.1;
    QTest::newRow("on and beside every bound") << "bounds" << 0.1 << 1.3;
    QTest::newRow("on and beside every bound, large offset") << "bounds" << 1e15 << 1e15 + 7.0;
    QTest::newRow("random, bounds inside the values") << "random" << -1.0 << 1.0;
    QTest::newRow("bounds the wrong way round") << "random" << 2.0 << -2.0;
    QTest::newRow("width beyond the largest double") << "extreme" << -1e308 << 1e308;
    QTest::newRow("infinite bounds") << "extreme" << -HUGE_VAL << HUGE_VAL;
}

void TestCharts::count_classes_follow_the_bounds()
{
    QFETCH(QString, kind);
    QFETCH(double, lo);
    QFETCH(double, hi);
    const double d = std::fabs(hi - lo) / histogram_class_count;
    std::vector<double> v;
    if (kind == "bounds") {
        for (int j = -1; j <= histogram_class_count; ++j) {
            const double b = lo + (j + 1) * d;
            v.insert(v.end(), {std::nextafter(b, -INFINITY), b, std::nextafter(b, INFINITY)});
        }
    } else if (kind == "extreme") {
        v = {-INFINITY, -1e308, -1.0, 0.0, 1e300, 1e308, INFINITY, std::nan("")};
    } else {
        std::mt19937 random(7);
        std::normal_distribution<double> value(0, 2);
        for (int i = 0; i < 20000; ++i)
            v.push_back(value(random));
    }
    ClassCounts expected{};
    for (double x : v) {
        if (!(x <= lo + histogram_class_count * d))
            continue;
        int j = 0;
        for (int k = 0; k + 1 < histogram_class_count; ++k)
            j += x > lo + (k + 1) * d;
        ++expected[static_cast<std::size_t>(j)];
    }
    ClassCounts counts;
    counts.fill(-5);
    quilmor::count_classes(v, lo, hi, int(v.size()), counts);
    QCOMPARE(QList<int>(counts.begin(), counts.end()),
             QList<int>(expected.begin(), expected.end()));
}

void TestCharts::histogram_bars_mean_and_axis()
{
    // 13 values 0 to 12 through draw_chart: one value per class, bars of (W - 10) / 13.
    std::vector<double> v;
    for (int i = 0; i < 13; ++i)
        v.push_back(i);
    Area a(400, 258, silver);
    const ChartSettings s = settings_for(a.surface);
    const int L = s.line_height, y0 = 258 - 5, h = y0 - (L + 5), b = h / 13;
    int rotation = 0;
    ClassCounts counts{};
    draw_chart(a.surface, s, rotation, v, 13, true, "Istogramma", statistics_of(v), 13, counts);
    QCOMPARE(QList<int>(counts.begin(), counts.end()), QList<int>(13, 1));
    const int right = 390 / 13 + 5;
    for (int k = 0; k < 13; ++k) {
        const int top = y0 - ((k + 1) * b + 5), bottom = y0 - (k * b + 5);
        const int middle = (top + bottom) / 2;
        QCOMPARE(a.at(right - 1, middle), navy); // outline in colour B, the text colour
        QCOMPARE(a.at(right, middle), silver);
        QCOMPARE(a.at(20, top), navy);
        QCOMPARE(a.at(20, bottom - 1), navy);
    }
    // The stack spans from y0 - 5 - 13 b down to y0 - 6, whatever the remainder of h / 13.
    QCOMPARE(a.at(20, y0 - 5 - 13 * b - 1), silver);
    QCOMPARE(a.at(20, y0 - 5), silver);
    // The interior in the pattern's black and white.
    const int inside = y0 - (6 * b + 5) - b / 2;
    QVERIFY(a.at(20, inside) == black || a.at(20, inside) == white);
    // The mean line (mean 6 of range 12) in navy from x = 5 to W - 16, scaled like the line
    // chart; it is drawn over the bars.
    const int mean_y = int(std::trunc(y0 - (h * 6.0) / 12));
    QCOMPARE(a.at(5, mean_y), navy);
    QCOMPARE(a.at(384, mean_y), navy);
    QCOMPARE(a.at(385, mean_y), silver);
    QCOMPARE(a.count_rows(navy, mean_y, mean_y + 1), 380 + 2); // and the axis at x = 3, 4
    // The axis: x = 3 to 5, from L + 1 to y0 - 1.
    for (int x = 3; x <= 5; ++x) {
        QCOMPARE(a.at(x, L + 1), navy);
        QCOMPARE(a.at(x, y0 - 1), navy);
        QCOMPARE(a.at(x, y0), silver);
    }
    QCOMPARE(a.at(2, 100), silver);
}

void TestCharts::histogram_of_equal_values()
{
    // One class holds everything: a bar over the full plot width, x = 5 to W - 6; the mean line
    // on the middle line, where the line chart draws equal values.
    const std::vector<double> v = {5, 5, 5};
    Area a(400, 258, silver);
    const ChartSettings s = settings_for(a.surface);
    const int L = s.line_height, y0 = 258 - 5, h = y0 - (L + 5), b = h / 13;
    ClassCounts counts{};
    draw_histogram(a.surface, s, v, 3, red, counts);
    QCOMPARE(counts[0], 3);
    const int middle = y0 - 5 - b / 2;
    QCOMPARE(a.at(394, middle), red);
    QCOMPARE(a.at(395, middle), silver);
    QCOMPARE(a.at(200, y0 - 5 - b - 1), silver); // class 1 has no width
    const int mean_y = int(std::trunc(y0 - h * 0.5));
    QCOMPARE(a.count_rows(navy, mean_y, mean_y + 1), 380 + 2); // and the axis at x = 3, 4
}

// The square plot's geometry on a surface.
struct Square {
    int bottom, side;
    Square(const QImageSurface& s, int L)
    {
        bottom = s.height() - L - 5;
        side = bottom - (L + 5);
        if (!(s.width() - 10 > bottom)) {
            bottom = s.width() - 10;
            side = bottom - (L + 5);
        }
    }
    int x_of(double v, double lo, double range) const
    {
        return int(std::trunc(((v - lo) * side) / range + 5));
    }
    int y_of(double v, double lo, double range) const
    {
        return int(std::trunc(bottom - ((v - lo) * side) / range));
    }
};

void TestCharts::correlogram_data()
{
    PairChartData d;
    QVERIFY(make_correlogram_data(std::vector<double>{1, 2, 3, 4}, 4, "S", d));
    QCOMPARE(d.x, (std::vector<double>{1, 2, 3}));
    QCOMPARE(d.y, (std::vector<double>{2, 3, 4}));
    QCOMPARE(d.x_label, std::string("S[t-1]"));
    QCOMPARE(d.y_label, std::string("S[t]"));
    QVERIFY(!make_correlogram_data(std::vector<double>{1, 2}, 2, "S", d));
}

void TestCharts::xy_chart_frame_means_and_trajectory()
{
    PairChartData d{{1, 2, 3, 4}, {4, 1, 3, 2}, "A.DAT", "B.DAT"};
    Area a(400, 258, silver);
    const ChartSettings s = settings_for(a.surface);
    const int L = s.line_height;
    const Square q(a.surface, L);
    QCOMPARE(q.bottom, 258 - L - 5);
    int rotation = 0;
    draw_pair_chart(a.surface, s, rotation, d, false, false);
    QCOMPARE(rotation, 0);
    // Red frame from x = 5 to 5 + e, y = P2 - e to P2.
    QCOMPARE(a.at(5, q.bottom - q.side / 3), red);
    QCOMPARE(a.at(q.side + 5, q.bottom - q.side / 3), red);
    QCOMPARE(a.at(q.side / 3, q.bottom - q.side), red);
    QCOMPARE(a.at(q.side + 6, q.bottom - q.side / 3), silver);
    // Positive data: no zero lines. Mean lines at 2.5 of X and 2.5 of Y.
    QCOMPARE(a.count(blue), 0);
    const int mean_x = int(std::trunc(5 + (1.5 * q.side) / 3));
    const int mean_y = int(std::trunc(q.bottom - (1.5 * q.side) / 3));
    QCOMPARE(a.at(mean_x, q.bottom - 2), lime);
    QCOMPARE(a.at(8, mean_y), lime);
    // The trajectory through the points in order, in the line colour.
    for (int i = 0; i < 3; ++i)
        QCOMPARE(a.at(q.x_of(d.x[i], 1, 3), q.y_of(d.y[i], 1, 3)), black);
    // "GraficoXY" at the left of the header, B's name from x = e, A's under the frame.
    int right_of_e = 0, left = 0;
    for (int y = 2; y < 2 + L; ++y)
        for (int x = 0; x < 400; ++x)
            if (a.at(x, y) == black)
                (x >= q.side ? right_of_e : left) += 1;
    QVERIFY(right_of_e > 0 && left > 0);
    QVERIFY(a.count_rows(black, L + 5 + q.side + 1, 258) > 0);
}

void TestCharts::xy_chart_zero_lines()
{
    PairChartData d{{-1, 3}, {-1, 3}, "A", "B"};
    Area a(400, 258, silver);
    const ChartSettings s = settings_for(a.surface);
    const Square q(a.surface, s.line_height);
    int rotation = 0;
    draw_pair_chart(a.surface, s, rotation, d, false, false);
    const int zero_x = int(std::trunc(5 - (q.side * -1.0) / 4));
    const int zero_y = int(std::trunc(q.bottom + (q.side * -1.0) / 4));
    QCOMPARE(a.at(zero_x, q.bottom - q.side + 3), blue);
    QCOMPARE(a.at(q.side, zero_y), blue);
    QCOMPARE(a.at(zero_x + 1, q.bottom - q.side + 3), silver);
}

void TestCharts::square_plot_in_tall_area()
{
    // Taller than wide: the square's bottom at W - 10, its side W - L - 15.
    PairChartData d{{1, 2}, {1, 2}, "A", "B"};
    Area a(200, 400, silver);
    const ChartSettings s = settings_for(a.surface);
    const int L = s.line_height;
    int rotation = 0;
    draw_pair_chart(a.surface, s, rotation, d, true, false);
    QCOMPARE(a.at(100, 190), red);
    QCOMPARE(a.at(100, 190 - (200 - L - 15)), red);
    QCOMPARE(a.at(5 + 200 - L - 15, 150), red);
    QCOMPARE(a.count_rows(red, 191, 400), 0);
}

void TestCharts::xy_chart_without_scale_data()
{
    QTest::addColumn<QList<double>>("x");
    QTest::addColumn<QList<double>>("y");
    QTest::newRow("one point") << QList<double>{3} << QList<double>{4};
    QTest::newRow("constant X") << QList<double>{2, 2, 2} << QList<double>{1, 2, 3};
    QTest::newRow("constant X and Y") << QList<double>{2, 2} << QList<double>{5, 5};
}

void TestCharts::xy_chart_without_scale()
{
    // No division by a zero range: the frame and texts always; a constant side puts the points
    // on its middle.
    QFETCH(QList<double>, x);
    QFETCH(QList<double>, y);
    PairChartData d{{x.begin(), x.end()}, {y.begin(), y.end()}, "A", "B"};
    Area a(400, 258, silver);
    const ChartSettings s = settings_for(a.surface);
    const Square q(a.surface, s.line_height);
    int rotation = 0;
    draw_pair_chart(a.surface, s, rotation, d, false, false);
    QCOMPARE(a.at(5, q.bottom - 10), red);
    const int middle_x = int(std::trunc(5 + q.side * 0.5));
    if (x.size() == 1) {
        QCOMPARE(a.count(lime), 0);
        QCOMPARE(a.count_rows(black, 2 + s.line_height, q.bottom), 0);
    } else if (y[0] != y[1]) {
        // The points lie on the middle column, joined by a vertical line over the mean line.
        QCOMPARE(a.at(middle_x, q.y_of(1, 1, 2)), black);
        QCOMPARE(a.at(middle_x, q.y_of(2, 1, 2)), black);
    }
    QVERIFY(a.count_rows(black, 2, 2 + s.line_height) > 0);
}

void TestCharts::cross_correlations_by_hand()
{
    // x deviations -1 0 1, y deviations 0 -1 1, SSX = SSY = 2.
    const std::vector<double> x = {1, 2, 3}, y = {2, 1, 3};
    const CrossCorrelations r = cross_correlations(x, y, 40);
    QCOMPARE(r.left, (std::vector<double>{0.5, -0.5, 0}));
    QCOMPARE(r.right, (std::vector<double>{0.5, 0.5, -0.5}));
    const CrossCorrelations swapped = cross_correlations(y, x, 40);
    QCOMPARE(swapped.left, r.right);
    QCOMPARE(swapped.right, r.left);
    const CrossCorrelations constant = cross_correlations(x, std::vector<double>{4, 4, 4}, 40);
    QVERIFY(constant.left.empty() && constant.right.empty());
    const CrossCorrelations two = cross_correlations(x, y, 2);
    QCOMPARE(two.left.size(), std::size_t(2));
    QCOMPARE(two.right.size(), std::size_t(2));
}

void TestCharts::cross_correlation_chart()
{
    // Two identical files of 100 values: r[0] = 1 on both sides, 40 lags a side, the grey
    // lines e / 10 around the middle line.
    std::vector<double> v;
    for (int i = 0; i < 100; ++i)
        v.push_back(std::sin(i * 0.3) + 0.01 * i);
    PairChartData d{v, v, "A", "B"};
    const std::vector<double> r = cross_correlations(v, v, 40).left;
    QCOMPARE(r.size(), std::size_t(40));
    QVERIFY(std::fabs(r[0] - 1) < 1e-12);

    Area a(400, 258, silver);
    const ChartSettings s = settings_for(a.surface);
    const int L = s.line_height;
    const int bottom = 258 - L - 5, side = bottom - (L + 5), middle = bottom - side / 2;
    int rotation = 0;
    draw_pair_chart(a.surface, s, rotation, d, false, true);
    QCOMPARE(rotation, 2); // the right-hand bars and the title always rotate

    const int centre = 390 / 2 + 5;
    const auto bar_end = [&](double c) { return int(std::trunc(bottom - (c + 1) * side * 0.5)); };
    for (int i = 1; i < 40; i += 13) {
        const int left_x = centre - (390 * i) / 80, right_x = (390 * i) / 80 + centre;
        const int end = bar_end(r[std::size_t(i)]);
        if (std::abs(end - middle) < 3)
            continue;
        const int inside = (middle + end) / 2;
        QCOMPARE(a.at(left_x, inside), black);       // the line colour
        QCOMPARE(a.at(right_x, inside), palette[1]); // first rotated colour
        QCOMPARE(a.at(right_x, end), silver);        // the bar's end is not painted
    }
    // Lag 0 reaches the top edge (under the red centre line).
    QCOMPARE(a.at(centre, bottom - side + 1), red);
    // Grey significance lines and the red frame lines.
    QCOMPARE(a.at(7, int(std::trunc(middle + side / 10.0))), grey);
    QCOMPARE(a.at(7, int(std::trunc(middle - side / 10.0))), grey);
    for (int y : {middle, bottom, bottom - side})
        QCOMPARE(a.at(7, y), red);
    QCOMPARE(a.at(396, middle), silver);
    // The title in the second rotated colour.
    QVERIFY(a.count_rows(palette[2], 2, 2 + L) > 0);
    // Blue +1 and -1 labels at the right.
    int blue_right = 0;
    for (int y = 0; y < 258; ++y)
        for (int x = 390 - s.char_width - 8; x < 400; ++x)
            blue_right += a.at(x, y) == blue;
    QVERIFY(blue_right > 0);

    // Two values are too few.
    Area b(400, 258, silver);
    draw_pair_chart(b.surface, s, rotation, PairChartData{{1, 2}, {2, 1}, "A", "B"}, false, true);
    QCOMPARE(b.count(silver), 400 * 258);
}

void TestCharts::radial_spokes_and_title()
{
    // A series of one value: spokes and title only. 400 x 300: centre (200, 150).
    const std::vector<double> v = {5};
    Area a(400, 300, silver);
    const ChartSettings s = settings_for(a.surface);
    const int R = (300 - 2 * s.line_height) / 2;
    int rotation = 0;
    draw_radial_chart(a.surface, s, rotation, v, 1, 12, statistics_of(v));
    QCOMPARE(a.at(200 + R, 150), navy); // spoke 0, to the right
    QCOMPARE(a.at(201, 150), navy);
    QCOMPARE(a.at(200, 150), silver);   // every spoke ends at the centre, unpainted
    QCOMPARE(a.at(200 - R, 149), navy); // spoke 6: sin(pi) is just above 0, so y truncates to 149
    QCOMPARE(a.at(200, 151), navy);     // spoke 9, downwards
    QCOMPARE(a.at(200 + R + 1, 150), silver);
    QCOMPARE(a.count(black), 0);

    Area expected(400, 300, silver);
    fill_window(expected.surface, silver, 16, silver);
    draw_text(expected.surface, 2, 2, "Grafico radiale: periodo 12", navy);
    QCOMPARE(a.image.copy(0, 0, 400, 16), expected.image.copy(0, 0, 400, 16));
}

void TestCharts::radial_series_data()
{
    QTest::addColumn<QList<double>>("values");
    QTest::addColumn<int>("period");
    QList<double> rising;
    for (int i = 0; i < 24; ++i)
        rising << i;
    QTest::newRow("two turns") << rising << 12;
    QTest::newRow("period 1") << QList<double>{0, 1, 0.5, 0.75} << 1;
    QTest::newRow("period 2") << QList<double>{1, 2, 3, 4, 5} << 2;
    QTest::newRow("equal values") << QList<double>{3, 3, 3, 3, 3} << 4;
}

void TestCharts::radial_series()
{
    QFETCH(QList<double>, values);
    QFETCH(int, period);
    const std::vector<double> v(values.begin(), values.end());
    const SeriesStatistics st = statistics_of(v);
    Area a(400, 300, silver);
    ChartSettings s = settings_for(a.surface);
    s.text_colour = grey;
    const int R = (300 - 2 * s.line_height) / 2;
    int rotation = 0;
    draw_radial_chart(a.surface, s, rotation, v, int(v.size()), period, st);
    const double step = std::atan(1.0) * 8 / period;
    const auto point = [&](int j) {
        const double r =
            st.range == 0 ? R * 0.5 : ((v[std::size_t(j)] - st.minimum) / st.range) * R;
        const double angle = (j % period) * step;
        return QPoint(int(std::trunc(std::cos(angle) * r + 200)),
                      int(std::trunc(150 - std::sin(angle) * r)));
    };
    for (int j = 0; j + 1 < int(v.size()); ++j) {
        const QPoint p = point(j);
        if (p != point(j + 1) && p.y() >= 16)
            QCOMPARE(a.at(p.x(), p.y()), black);
    }
    if (period <= 2) // every point on the horizontal axis
        QCOMPARE(a.count_rows(black, 0, 150) + a.count_rows(black, 151, 300), 0);
}

void TestCharts::radial_trace_paints_every_line_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("period");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<bool>("narrow"); // statistics of the middle half of the series' range
    QTest::addColumn<bool>("svg");    // drawn as vector graphics too
    const QSize area(400, 258);
    QTest::newRow("uniform, period 12") << "uniform" << 20000 << 12 << area << false << true;
    QTest::newRow("uniform, period 1") << "uniform" << 5000 << 1 << area << false << false;
    QTest::newRow("uniform, period 2") << "uniform" << 5000 << 2 << QSize(97, 61) << false << false;
    QTest::newRow("seasonal, period 7")
        << "seasonal" << 30000 << 7 << QSize(640, 480) << false << true;
    QTest::newRow("seasonal, period 365") << "seasonal" << 40000 << 365 << area << false << false;
    QTest::newRow("integers, period 12") << "integers" << 50000 << 12 << area << false << false;
    QTest::newRow("walk, period 24") << "walk" << 50000 << 24 << QSize(1000, 150) << false << false;
    QTest::newRow("spikes, period 12") << "spikes" << 20000 << 12 << area << false << true;
    QTest::newRow("constant, period 5") << "constant" << 5000 << 5 << area << false << false;
    QTest::newRow("non-numbers, period 12")
        << "non-numbers" << 20000 << 12 << area << false << false;
    // Values beyond the statistics' bounds: points past the rim and through the centre.
    QTest::newRow("beyond the bounds") << "uniform" << 20000 << 12 << area << true << true;
    // Many positions on a large area: the segments known by their end pixels.
    QTest::newRow("uniform, period 5000")
        << "uniform" << 30000 << 5000 << QSize(700, 700) << false << false;
    // An area smaller than two text lines: a negative radius.
    QTest::newRow("tiny area") << "uniform" << 5000 << 12 << QSize(30, 30) << false << false;
    QTest::newRow("just above the trace's threshold")
        << "uniform" << radial_trace_from << 12 << area << false << false;
    QTest::newRow("just below it")
        << "uniform" << radial_trace_from - 1 << 12 << area << false << false;
    // Long enough to go in pieces on several threads, whose records are put together.
    QTest::newRow("long, in pieces") << "seasonal" << 600000 << 12 << area << false << true;
    QTest::newRow("long, beyond the bounds, in pieces")
        << "uniform" << 600000 << 12 << area << true << false;
    QTest::newRow("long walk beyond the bounds, in pieces")
        << "walk" << 600000 << 12 << QSize(640, 480) << true << false;
    // Long periods: the segments left out where the trace already holds their rectangles,
    // after a sample of them is traced first.
    QTest::newRow("long, period 365, in pieces")
        << "seasonal" << 600000 << 365 << area << false << false;
    QTest::newRow("long, period 10000, in pieces")
        << "uniform" << 600000 << 10000 << area << false << true;
    QTest::newRow("spikes, period 365") << "spikes" << 100000 << 365 << area << false << false;
    QTest::newRow("non-numbers, period 365")
        << "non-numbers" << 100000 << 365 << area << false << false;
    QTest::newRow("walk beyond the bounds, period 365")
        << "walk" << 100000 << 365 << area << true << false;
    // Rectangles of more pixels than the table of full rectangles counts.
    QTest::newRow("period 1000 on a large area")
        << "uniform" << 60000 << 1000 << QSize(900, 700) << false << false;
}

// The chart of a long series, drawn from its trace, paints exactly what drawing every line
// paints, when the trace is built and when it is drawn again from what was kept.
void TestCharts::radial_trace_paints_every_line()
{
    QFETCH(QString, kind);
    QFETCH(int, count);
    QFETCH(int, period);
    QFETCH(QSize, size);
    QFETCH(bool, narrow);
    QFETCH(bool, svg);
    const std::vector<double> v = radial_series_of(kind, count, period, 7);
    SeriesStatistics st = statistics_of(v);
    if (narrow) {
        st.minimum += st.range / 4;
        st.range /= 2;
    }
    Area plain(size.width(), size.height(), silver);
    ChartSettings s = settings_for(plain.surface);
    s.rotate_colours = false;
    plain_radial_chart(plain.surface, s, v, period, st);

    RadialTrace trace;
    for (int drawing = 0; drawing < 2; ++drawing) {
        Area chart(size.width(), size.height(), silver);
        int rotation = 0;
        draw_radial_chart(chart.surface, s, rotation, v, count, period, st, &trace);
        QVERIFY2(chart.image == plain.image,
                 qPrintable(first_difference(chart.image, plain.image)));
    }
    if (count >= radial_trace_from)
        QVERIFY(trace.holds(v, count, period, st, size.width(), size.height(), s.line_height));
    // Two bits per pixel, whatever the length of the series.
    QVERIFY(trace.memory() <= std::size_t(size.width() + 64) * std::size_t(size.height()) / 4);
    // As vector graphics, the same pixels below the header strip (where the title's glyphs
    // are the renderer's own).
    if (!svg)
        return;
    const QImage vector =
        rendered_svg(size.width(), size.height(), silver, [&](DrawingSurface& out) {
            int rotation = 0;
            draw_radial_chart(out, s, rotation, v, count, period, st);
        });
    const int below = std::min(16, size.height());
    QVERIFY2(vector.copy(0, below, size.width(), size.height() - below) ==
                 plain.image.copy(0, below, size.width(), size.height() - below),
             qPrintable(first_difference(vector, plain.image)));
}

// One trace kept for the repaints of one graph area: another size, period or series is traced
// afresh, and each drawing is the chart's own.
void TestCharts::radial_trace_follows_the_area()
{
    const std::vector<double> a = radial_series_of("uniform", 30000, 12, 3);
    const std::vector<double> b = radial_series_of("seasonal", 30000, 12, 4);
    struct Drawing {
        const std::vector<double>* values;
        int period;
        QSize size;
    };
    const Drawing drawings[] = {
        {&a, 12, {400, 258}}, {&a, 12, {400, 258}}, {&a, 12, {520, 300}}, {&a, 9, {520, 300}},
        {&b, 9, {520, 300}},  {&b, 9, {400, 258}},  {&a, 12, {400, 258}},
    };
    RadialTrace trace;
    for (const Drawing& d : drawings) {
        const SeriesStatistics st = statistics_of(*d.values);
        Area plain(d.size.width(), d.size.height(), silver),
            chart(d.size.width(), d.size.height(), silver);
        ChartSettings s = settings_for(plain.surface);
        s.rotate_colours = false;
        plain_radial_chart(plain.surface, s, *d.values, d.period, st);
        int rotation = 0;
        draw_radial_chart(chart.surface, s, rotation, *d.values, int(d.values->size()), d.period,
                          st, &trace);
        QVERIFY2(chart.image == plain.image,
                 qPrintable(first_difference(chart.image, plain.image)));
        QVERIFY(trace.holds(*d.values, int(d.values->size()), d.period, st, d.size.width(),
                            d.size.height(), s.line_height));
    }
    trace.clear();
    QVERIFY(!trace.holds(a, int(a.size()), 12, statistics_of(a), 400, 258, 16));
}

void TestCharts::marker_pixels_saved_drawn_restored()
{
    const std::vector<double> v = {1, 4, 2, 8, 5, 7, 3, 6, 2, 9};
    const CursorSeries series{v, 10, statistics_of(v)};
    Area a(400, 258, silver);
    const ChartSettings s = settings_for(a.surface);
    int rotation = 0;
    ClassCounts counts{};
    draw_chart(a.surface, s, rotation, v, 10, false, "stat", series.statistics, 10, counts);
    const QImage before = a.image.copy();

    const int L = s.line_height, y0 = 258 - 5, h = y0 - (L + 5);
    Point c;
    QVERIFY(marker_centre(a.surface, L, series, 9, c));
    QCOMPARE(c.x, (390 * 9) / 10 + 5);
    QCOMPARE(c.y, L + 5); // the maximum: the marker covers L + 3 to L + 7
    QVERIFY(marker_centre(a.surface, L, series, 2, c));
    QCOMPARE(c.y, int(std::trunc(y0 - (h * 1.0) / 8)));

    SavedPixels saved{};
    draw_marker(a.surface, L, series, red, 2, saved);
    QCOMPARE(a.count(red), 16);
    QVERIFY(a.at(c.x, c.y) != red);
    for (const Point& o : marker_offsets)
        QCOMPARE(a.at(c.x + o.x, c.y + o.y), red);
    for (std::size_t k = 0; k < 16; ++k)
        QCOMPARE(saved[k],
                 from_qrgb(before.pixel(c.x + marker_offsets[k].x, c.y + marker_offsets[k].y)));
    restore_marker_pixels(a.surface, L, series, 2, saved);
    QCOMPARE(a.image, before);

    // No plot area, or an index outside the series: nothing is read or painted.
    Area narrow(10, 258, silver);
    SavedPixels untouched;
    untouched.fill(green);
    draw_marker(narrow.surface, L, series, red, 2, untouched);
    draw_marker(a.surface, L, series, red, 10, untouched);
    draw_marker(a.surface, L, series, red, -1, untouched);
    QCOMPARE(narrow.count(red) + a.count(red), 0);
    QCOMPARE(untouched[0], green);
    // Equal values: the marker on the middle line.
    const std::vector<double> flat = {2, 2, 2};
    QVERIFY(marker_centre(a.surface, L, CursorSeries{flat, 3, statistics_of(flat)}, 1, c));
    QCOMPARE(c.y, int(std::trunc(y0 - h * 0.5)));
}

void TestCharts::cursor_steps_along_the_chart()
{
    QCOMPARE(cursor_status_text(3, 2.5), std::string("dato numero 4, valore 2.500000"));
    const std::vector<double> v = {1, 4, 2, 8, 5, 7, 3, 6, 2, 9};
    const CursorSeries series{v, 10, statistics_of(v)};
    Area a(400, 258, silver);
    const ChartSettings s = settings_for(a.surface);
    const int L = s.line_height;
    int rotation = 0;
    ClassCounts counts{};
    draw_chart(a.surface, s, rotation, v, 10, false, "stat", series.statistics, 10, counts);
    SavedPixels saved{};
    save_marker_pixels(a.surface, L, series, 0, saved);
    Area expected(400, 258, silver);
    expected.image = a.image.copy();

    // Right three times: the fourth vertex, the earlier markers erased.
    int cursor = 0;
    for (int i = 0; i < 3; ++i)
        step_cursor(a.surface, s, series, cursor, +1, saved);
    QCOMPARE(cursor, 3);
    fill_window(expected.surface, silver, 16, silver);
    draw_text(expected.surface, 2, 2, cursor_status_text(3, v[3]), navy);
    SavedPixels scratch{};
    draw_marker(expected.surface, L, series, navy, 3, scratch);
    QCOMPARE(a.image, expected.image);

    // At the ends the cursor stays and the same picture is drawn again.
    cursor = 9;
    save_marker_pixels(a.surface, L, series, 9, saved);
    step_cursor(a.surface, s, series, cursor, +1, saved);
    QCOMPARE(cursor, 9);
    step_cursor(a.surface, s, series, cursor, -20, saved);
    QCOMPARE(cursor, 0);

    // A cursor beyond the end of a shortened series comes back to its last index.
    const CursorSeries shorter{std::span<const double>(v).first(5), 5,
                               statistics_of({1, 4, 2, 8, 5})};
    cursor = 9;
    step_cursor(a.surface, s, shorter, cursor, +1, saved);
    QCOMPARE(cursor, 4);
}

void TestCharts::cursor_jump()
{
    const std::vector<double> v = {1, 4, 2, 8, 5};
    const CursorSeries series{v, 5, statistics_of(v)};
    Area a(400, 258, silver);
    const ChartSettings s = settings_for(a.surface);
    const int L = s.line_height;
    int rotation = 0;
    ClassCounts counts{};
    draw_chart(a.surface, s, rotation, v, 5, false, "stat", series.statistics, 5, counts);
    const QImage chart = a.image.copy();
    SavedPixels saved{};
    int cursor = 1;
    save_marker_pixels(a.surface, L, series, 1, saved);
    show_cursor(a.surface, s, series, 1, saved);
    const QImage shown = a.image.copy();

    // Out of range: the marker is erased, the header and cursor stay.
    for (int answer : {0, -3, 6}) {
        a.image = shown.copy();
        SavedPixels kept = saved;
        erase_cursor(a.surface, s, series, cursor, kept);
        QVERIFY(!jump_cursor(a.surface, s, series, cursor, answer, kept));
        QCOMPARE(cursor, 1);
        QCOMPARE(a.image.copy(0, 16, 400, 242), chart.copy(0, 16, 400, 242));
        QCOMPARE(a.image.copy(0, 0, 400, 16), shown.copy(0, 0, 400, 16));
    }
    // Accepted unchanged: the same data point again.
    a.image = shown.copy();
    erase_cursor(a.surface, s, series, cursor, saved);
    QVERIFY(jump_cursor(a.surface, s, series, cursor, 2, saved));
    QCOMPARE(cursor, 1);
    Area expected(400, 258);
    expected.image = chart.copy();
    fill_window(expected.surface, silver, 16, silver);
    SavedPixels scratch{};
    show_cursor(expected.surface, s, series, 1, scratch);
    QCOMPARE(a.image, expected.image);
    QCOMPARE(saved, scratch);
    QVERIFY(jump_cursor(a.surface, s, series, cursor, 5, saved));
    QCOMPARE(cursor, 4);
}

QTEST_MAIN(TestCharts)
#include "test_charts.moc"
