// Tests of the dense matrix routines: the Gauss-Jordan inversion with its interchanges and
// singularity test, and the products and scalings.
#include "support/matrix.h"

#include <QtTest>

#include <cmath>
#include <cstring>
#include <random>
#include <utility>
#include <vector>

using namespace quilmor;

// Exercises the dense matrix routines on flat row-major arrays of doubles. The table of cases
// feeds one inversion check through Qt Test's data columns, where an empty expected inverse stands
// for a refusal. The random matrix then ties the inversion to the multiplication, and the last
// test works products, transposition and scaling out on small integers whose results are exact in
// doubles.
Q_DECLARE_METATYPE(std::vector<double>)

class TestMatrix : public QObject {
    Q_OBJECT

  private slots:
    void invert_matrix_cases_data()
    {
        QTest::addColumn<int>("order");
        QTest::addColumn<std::vector<double>>("matrix");
        QTest::addColumn<std::vector<double>>("inverse"); // empty: the inversion must fail
        const std::vector<double> fails;
        const double nan = std::nan("");
        QTest::newRow("second pivot zero after interchange")
            << 2 << std::vector<double>{1, 2, 2, 4} << fails;
        QTest::newRow("own inverse, rows interchanged")
            << 2 << std::vector<double>{0, 1, 1, 0} << std::vector<double>{0, 1, 1, 0};
        // Both candidates for the first pivot have magnitude 1. The determinant is 1 * 7 - 5 *
        // (-1) = 12, hence the twelfths.
        QTest::newRow("tie keeps the upper row")
            << 2 << std::vector<double>{1, 5, -1, 7}
            << std::vector<double>{7.0 / 12, -5.0 / 12, 1.0 / 12, 1.0 / 12};
        QTest::newRow("1x1") << 1 << std::vector<double>{4} << std::vector<double>{0.25};
        QTest::newRow("1x1 zero") << 1 << std::vector<double>{0} << fails;
        QTest::newRow("3x3 zero") << 3 << std::vector<double>(9, 0.0) << fails;
        QTest::newRow("order 0") << 0 << std::vector<double>{} << fails;
        // 1 + 1e-17 rounds to 1, so the two rows are equal and elimination leaves a second pivot
        // of 0.
        QTest::newRow("difference below rounding")
            << 2 << std::vector<double>{1, 1, 1, 1 + 1e-17} << fails;
        // Rows 2, 0, 1 of the identity scaled: two interchanges and their column permutation.
        QTest::newRow("scaled permutation")
            << 3 << std::vector<double>{0, 0, 4, 2, 0, 0, 0, -8, 0}
            << std::vector<double>{0, 0.5, 0, 0, 0, -0.125, 0.25, 0, 0};
        QTest::newRow("not a number") << 2 << std::vector<double>{nan, 1, 1, 1} << fails;
        // Elimination leaves about 1e-3 as the second pivot. It is not zero, but it is 23 orders
        // of magnitude below the 1e20 in the same matrix, so the test must be relative.
        QTest::newRow("pivot below tolerance")
            << 2 << std::vector<double>{1e20, 1, 1, 1e-3} << fails;
    }

    void invert_matrix_cases()
    {
        QFETCH(int, order);
        QFETCH(std::vector<double>, matrix);
        QFETCH(std::vector<double>, inverse);
        std::vector<double> a = matrix;
        // The inversion works in place, hence the copy; the original stays available for the
        // comparison after a refusal.
        const int result = invert_matrix(order, a.data());
        if (inverse.empty()) {
            QCOMPARE(result, 0);
            // Bit for bit (a NaN stays a NaN); an empty matrix has no data to compare.
            QVERIFY(a.empty() ||
                    std::memcmp(a.data(), matrix.data(), a.size() * sizeof(double)) == 0);
            return;
        }
        QCOMPARE(result, order);
        for (size_t i = 0; i < a.size(); ++i)
            QVERIFY2(std::fabs(a[i] - inverse[i]) <= 1e-15, qPrintable(QString::number(i)));
    }

    void invert_matrix_random_gives_identity()
    {
        std::mt19937_64 gen(7);
        std::uniform_real_distribution<double> u(-1.0, 1.0);
        const int n = 5;
        std::vector<double> a(n * n);
        // Adding 4 puts the diagonal between 3 and 5 against at most 1 elsewhere, which keeps the
        // matrix well away from singular.
        for (int i = 0; i < n; ++i)
            for (int j = 0; j < n; ++j)
                a[i * n + j] = u(gen) + (i == j ? 4.0 : 0.0);
        std::vector<double> inv = a;
        QCOMPARE(invert_matrix(n, inv.data()), n);
        std::vector<double> product(n * n);
        // Both orders are multiplied, the matrix as left factor and as right factor.
        for (auto [x, y] : {std::pair{&a, &inv}, std::pair{&inv, &a}}) {
            multiply_matrices(x->data(), y->data(), product.data(), n, n, n);
            for (int i = 0; i < n; ++i)
                for (int j = 0; j < n; ++j)
                    QVERIFY(std::fabs(product[i * n + j] - (i == j ? 1.0 : 0.0)) <= 1e-14);
        }
    }

    void matrix_products_and_scaling()
    {
        const std::vector<double> a{1, 2, 3, 4, 5, 6}; // 2 x 3
        std::vector<double> at(6);
        transpose_matrix(a.data(), at.data(), 2, 3);
        QCOMPARE(at, (std::vector<double>{1, 4, 2, 5, 3, 6}));
        std::vector<double> c(4);
        multiply_matrices(a.data(), at.data(), c.data(), 2, 3, 2); // stale contents of c reset
        QCOMPARE(c, (std::vector<double>{14, 32, 32, 77}));
        // Filled with 99 so that adding onto old contents would show: the first element would be
        // 116 and not 1 * 1 + 4 * 4 = 17.
        std::vector<double> v(9, 99.0);
        multiply_matrices(at.data(), a.data(), v.data(), 3, 2, 3);
        QCOMPARE(v, (std::vector<double>{17, 22, 27, 22, 29, 36, 27, 36, 45}));
        std::vector<double> s(6);
        // The factor applies to the first matrix: the second element is -2 * 2 + 4 = 0.
        scale_and_add(a.data(), at.data(), s.data(), 2, 3, -2.0);
        QCOMPARE(s, (std::vector<double>{-1, 0, -4, -3, -7, -6}));
        scale_matrix(a.data(), s.data(), 3, 2, 0.5);
        QCOMPARE(s, (std::vector<double>{0.5, 1, 1.5, 2, 2.5, 3}));
    }
};

QTEST_GUILESS_MAIN(TestMatrix)
#include "test_matrix.moc"
