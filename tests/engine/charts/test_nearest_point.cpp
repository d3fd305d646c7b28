// Tests of the point of the square plot nearest the mouse: the plain search on small cases worked
// out by hand, and the index of the points against the plain search on clouds of every shape.
#include "charts/nearest_point.h"

#include <QtTest>

#include <cmath>
#include <functional>
#include <limits>
#include <random>
#include <string>
#include <vector>

using namespace quilmor;

namespace {

constexpr double not_a_number = std::numeric_limits<double>::quiet_NaN();

struct Cloud {
    std::vector<double> x;
    std::vector<double> y;
};

SquarePlace place_of(const Cloud& c, int bottom, int side, int left)
{
    SquarePlace place;
    place.location = locate_pair(c.x, c.y, c.x.size());
    place.bottom = bottom;
    place.side = side;
    place.left = left;
    return place;
}

// Clouds of n points, each drawn from its own generator.
Cloud make_cloud(const std::string& shape, std::size_t n, std::uint64_t seed)
{
    std::mt19937_64 random(seed);
    std::normal_distribution<double> normal;
    std::uniform_real_distribution<double> uniform(-3, 7);
    std::uniform_int_distribution<int> digit(0, 20);
    Cloud c;
    c.x.resize(n);
    c.y.resize(n);
    double a = 0;
    double b = 0;
    for (std::size_t i = 0; i < n; ++i) {
        double& x = c.x[i];
        double& y = c.y[i];
        if (shape == "uniform") {
            x = uniform(random);
            y = uniform(random);
        } else if (shape == "normal") {
            x = normal(random);
            y = 0.5 * x + normal(random);
        } else if (shape == "walks") {
            const double step = normal(random);
            x = a += step;
            y = b += 0.6 * step + 0.8 * normal(random);
        } else if (shape == "correlogram") {
            // A random walk against itself one step later: a thin diagonal.
            x = i == 0 ? (a = normal(random)) : c.y[i - 1];
            y = a += normal(random);
        } else if (shape == "lattice") {
            // Integers: the plot's points on a lattice, many at equal distances from the mouse.
            x = digit(random);
            y = digit(random);
        } else if (shape == "same point") {
            x = 2.5;
            y = -1;
        } else if (shape == "x constant") {
            x = 4;
            y = normal(random);
        } else if (shape == "y constant") {
            x = uniform(random);
            y = 0;
        } else if (shape == "x constant, non-numbers") {
            x = i % 7 == 3 ? not_a_number : 4;
            y = digit(random);
        } else if (shape == "non-numbers") {
            x = i % 5 == 1 ? not_a_number : normal(random);
            y = i % 3 == 2 ? not_a_number : normal(random);
        } else if (shape == "outlier") {
            // One far point: the rest within a fraction of a pixel.
            x = i == n / 2 ? 1e9 : 1e-3 * normal(random);
            y = i == n / 2 ? -1e9 : 1e-3 * normal(random);
        } else if (shape == "repeated runs") {
            if (i % 1000 == 0) {
                a = digit(random);
                b = normal(random);
            }
            x = a;
            y = b;
        }
    }
    return c;
}

} // namespace

class TestNearestPoint : public QObject {
    Q_OBJECT

  private slots:
    void search_finds_the_first_of_the_nearest_data();
    void search_finds_the_first_of_the_nearest();
    void index_answers_as_the_search_data();
    void index_answers_as_the_search();
    void location_is_that_of_the_values();
};

// Plot of 100 pixels a side, bottom at 110, no inset: a value v of X of minimum 0 and range 10
// lies at 10 v + 5, of Y at 110 - 10 v.
void TestNearestPoint::search_finds_the_first_of_the_nearest_data()
{
    QTest::addColumn<std::vector<double>>("x");
    QTest::addColumn<std::vector<double>>("y");
    QTest::addColumn<int>("mx");
    QTest::addColumn<int>("my");
    QTest::addColumn<int>("expected");
    using V = std::vector<double>;
    // Points at (5, 110), (105, 10), (105, 10), (55, 60).
    const V x{0, 10, 10, 5};
    const V y{0, 10, 10, 5};
    QTest::newRow("on a point") << x << y << 55 << 60 << 3;
    QTest::newRow("two in one place: the first") << x << y << 105 << 10 << 1;
    QTest::newRow("corner: 6625 against 11125 and 12125") << x << y << 0 << 0 << 3;
    QTest::newRow("equally far, 1250 each: the first") << x << y << 80 << 35 << 1;
    QTest::newRow("below the plot") << x << y << 5 << 200 << 0;
    // A non-number has no place: the nearest is another point, and with none, point 0.
    QTest::newRow("non-number passed over")
        << V{0, 10, not_a_number, 5} << V{0, 10, 5, 5} << 55 << 60 << 3;
    QTest::newRow("no point placed") << V{not_a_number, not_a_number} << V{1, 2} << 50 << 50 << 0;
    // A constant X puts every point on the middle, x = 55, whatever its value.
    QTest::newRow("constant X") << V{3, 3, 3} << V{0, 10, 5} << 0 << 58 << 2;
    QTest::newRow("constant X, non-number")
        << V{3, not_a_number, 3} << V{0, 5, 10} << 55 << 61 << 1;
}

void TestNearestPoint::search_finds_the_first_of_the_nearest()
{
    QFETCH(std::vector<double>, x);
    QFETCH(std::vector<double>, y);
    QFETCH(int, mx);
    QFETCH(int, my);
    QFETCH(int, expected);
    const Cloud c{x, y};
    SquarePlace place = place_of(c, 110, 100, 0);
    if (std::isnan(place.location.x_range))
        place.location = {0, 10, 10, 0, 10, 10};
    QCOMPARE(nearest_point_by_search(x, y, x.size(), place, mx, my),
             static_cast<std::size_t>(expected));
    NearestPointIndex index;
    index.build(x, y, x.size(), place.location);
    QCOMPARE(index.nearest(x, y, x.size(), place, mx, my), static_cast<std::size_t>(expected));
    // The plot moved right by an inset: the same point under the mouse moved with it.
    place.left = 30;
    QCOMPARE(index.nearest(x, y, x.size(), place, mx + 30, my), static_cast<std::size_t>(expected));
}

void TestNearestPoint::index_answers_as_the_search_data()
{
    QTest::addColumn<QString>("shape");
    QTest::addColumn<int>("n");
    for (const char* shape :
         {"uniform", "normal", "walks", "correlogram", "lattice", "same point", "x constant",
          "y constant", "x constant, non-numbers", "non-numbers", "outlier", "repeated runs"})
        for (const int n : {1, 2, 9, 300, 20000})
            QTest::addRow("%s, %d", shape, n) << QString::fromLatin1(shape) << n;
}

// One index for every size of the plot: the mouse over it, around it and far from it.
void TestNearestPoint::index_answers_as_the_search()
{
    QFETCH(QString, shape);
    QFETCH(int, n);
    const Cloud c = make_cloud(shape.toStdString(), static_cast<std::size_t>(n), 27u + n);
    const auto count = static_cast<std::size_t>(n);
    const PairLocation location = locate_pair(c.x, c.y, count);
    NearestPointIndex index;
    index.build(c.x, c.y, count, location);
    QVERIFY(index.built_for(count, location));
    struct Size {
        int bottom;
        int side;
        int left;
    };
    std::mt19937 random(static_cast<unsigned>(n));
    for (const Size s : {Size{229, 203, 0}, Size{110, 100, 37}, Size{470, 3, 5}, Size{17, 1, 0}}) {
        SquarePlace place = place_of(c, s.bottom, s.side, s.left);
        std::uniform_int_distribution<int> mouse_x(-50, s.left + s.side + 60);
        std::uniform_int_distribution<int> mouse_y(-50, s.bottom + 60);
        for (int k = 0; k < 150; ++k) {
            const int mx = k == 0 ? -4000 : mouse_x(random);
            const int my = k == 0 ? 9000 : mouse_y(random);
            const std::size_t expected = nearest_point_by_search(c.x, c.y, count, place, mx, my);
            const std::size_t found = index.nearest(c.x, c.y, count, place, mx, my);
            if (found != expected)
                QFAIL(qPrintable(QStringLiteral("side %1, mouse (%2, %3): point %4, not %5")
                                     .arg(s.side)
                                     .arg(mx)
                                     .arg(my)
                                     .arg(found)
                                     .arg(expected)));
        }
    }
}

// The location the plot scales by: the extremes of the numbers and their difference.
void TestNearestPoint::location_is_that_of_the_values()
{
    const std::vector<double> x{3, -2, not_a_number, 8};
    const std::vector<double> y{1, 1, 1, 0.5};
    const PairLocation l = locate_pair(x, y, 4);
    QCOMPARE(l.x_minimum, -2.0);
    QCOMPARE(l.x_maximum, 8.0);
    QCOMPARE(l.x_range, 10.0);
    QCOMPARE(l.y_minimum, 0.5);
    QCOMPARE(l.y_maximum, 1.0);
    QCOMPARE(l.y_range, 0.5);
}

QTEST_APPLESS_MAIN(TestNearestPoint)
#include "test_nearest_point.moc"
