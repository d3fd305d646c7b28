// Tests of the regression of series with calendars: the rows are the dates they share.
#include "calendar/calendar.h"
#include "files/series_file.h"
#include "regression/regression.h"
#include "regression/regression_input.h"
#include "regression/regression_report.h"

#include "support/file_checks.h"

#include <QtTest>

#include <cmath>
#include <string>
#include <vector>

using namespace quilmor;

namespace {

void write_series(const QTemporaryDir& dir, const char* name, const std::vector<double>& values)
{
    QVERIFY(write_series_file(dir.filePath(name).toStdString(), values.data(),
                              static_cast<int>(values.size())));
}

// Values whose fit is not exact: a trend, a wave and a jagged part.
std::vector<double> wiggle(int n, double a, double b)
{
    std::vector<double> v;
    for (int i = 0; i < n; ++i)
        v.push_back(a + b * i + std::sin(i * 1.3) * 2 + (i * 7 % 5));
    return v;
}

// The values as the file holds them ("%f"), read back.
std::vector<double> read_back(const QTemporaryDir& dir, const char* name)
{
    return load_series_file(dir.filePath(name).toStdString(), nullptr).values;
}

} // namespace

class TestRegressionDates : public QObject {
    Q_OBJECT

  private slots:
    // Y is quarterly from 1990-Q1 (40 values), X from 1995-Q3 (30 values): they share 1995-Q3 to
    // 1999-Q4, Y's values 22 to 39 and X's 0 to 17. The regression on the files is the regression
    // on those values aligned by hand.
    void quarterly_series_of_different_spans_share_their_quarters()
    {
        QTemporaryDir dir;
        write_series(dir, "Y.DAT", wiggle(40, 10, 0.5));
        write_series(dir, "X.DAT", wiggle(30, -3, 0.2));
        const std::vector<double> y = read_back(dir, "Y.DAT");
        const std::vector<double> x = read_back(dir, "X.DAT");
        write_bytes(dir.filePath("Y.cal"), "quarterly\r\n1990-Q1\r\n");
        write_bytes(dir.filePath("X.cal"), "quarterly\r\n1995-Q3\r\n");
        const RegressionOptions options{true, false, false};
        const RegressionResult r = compute_regression_from_files(
            dir.path().toStdString(), "Y.DAT", {"Y.DAT", "X.DAT"}, options, nullptr);
        QCOMPARE(r.outcome, RegressionOutcome::fitted);
        QCOMPARE(r.observations, 18);
        QVERIFY(r.row_dates.has_value());

        const RegressionSeries by_hand_y{"Y.DAT", std::vector<double>(y.begin() + 22, y.end())};
        const RegressionSeries by_hand_x{"X.DAT", std::vector<double>(x.begin(), x.begin() + 18)};
        const RegressionResult h = compute_regression(by_hand_y, {by_hand_x}, options);
        QCOMPARE(r.coefficients, h.coefficients);
        QCOMPARE(r.standard_errors, h.standard_errors);
        QCOMPARE(r.residuals, h.residuals);

        const ResultDescription d = describe_regression(r);
        QVERIFY(d.report.find("Numero osservazioni 18\r\nRighe allineate per data (trimestrale): "
                              "da T3 1995 a T4 1999, le date comuni a tutte le serie\r\n") !=
                std::string::npos);
        std::map<std::string, std::string> texts;
        for (const ResultKey& k : d.keys)
            texts[k.key] = k.text;
        QCOMPARE(texts["dates"], std::string("quarterly"));
        QCOMPARE(texts["first_date"], std::string("1995-Q3"));
        QCOMPARE(texts["last_date"], std::string("1999-Q4"));

        // The estimates and residuals have the shared quarters beside them.
        QVERIFY(write_regression_files(r, dir.path().toStdString()).ok);
        QCOMPARE(read_bytes(dir.filePath("QLstima.cal")), std::string("quarterly\r\n1995-Q3\r\n"));
        QCOMPARE(read_bytes(dir.filePath("QLresid.cal")), std::string("quarterly\r\n1995-Q3\r\n"));

        // Without X's calendar the rule is the positional one again, and the next files have no
        // dates beside them.
        QVERIFY(QFile::remove(dir.filePath("X.cal")));
        const RegressionResult p = compute_regression_from_files(
            dir.path().toStdString(), "Y.DAT", {"Y.DAT", "X.DAT"}, options, nullptr);
        QCOMPARE(p.observations, 30);
        QVERIFY(!p.row_dates.has_value());
        QVERIFY(describe_regression(p).report.find("Righe allineate") == std::string::npos);
        QVERIFY(write_regression_files(p, dir.path().toStdString()).ok);
        QVERIFY(!QFileInfo::exists(dir.filePath("QLstima.cal")));
        QVERIFY(!QFileInfo::exists(dir.filePath("QLresid.cal")));
    }

    // Calendars of other frequencies line the rows up by position; series that share no date
    // have no rows.
    void calendars_that_cannot_align()
    {
        QTemporaryDir dir;
        write_series(dir, "Y.DAT", wiggle(12, 1, 1));
        write_series(dir, "X.DAT", wiggle(10, 2, 1));
        write_bytes(dir.filePath("Y.cal"), "quarterly\r\n1990-Q1\r\n");
        write_bytes(dir.filePath("X.cal"), "monthly\r\n1990-01\r\n");
        const RegressionOptions options{true, false, false};
        RegressionResult r = compute_regression_from_files(dir.path().toStdString(), "Y.DAT",
                                                           {"Y.DAT", "X.DAT"}, options, nullptr);
        QCOMPARE(r.observations, 10);
        QVERIFY(!r.row_dates.has_value());
        write_bytes(dir.filePath("X.cal"), "quarterly\r\n2020-Q1\r\n");
        r = compute_regression_from_files(dir.path().toStdString(), "Y.DAT", {"Y.DAT", "X.DAT"},
                                          options, nullptr);
        QCOMPARE(r.outcome, RegressionOutcome::too_few_observations);
        QCOMPARE(r.observations, 0);
    }
};

QTEST_GUILESS_MAIN(TestRegressionDates)
#include "test_regression_dates.moc"
