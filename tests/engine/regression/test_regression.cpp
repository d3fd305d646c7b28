// Tests of the regression and correlation runs, their report and files.
#include "files/c_format.h"
#include "files/replace_file.h"
#include "files/series_file.h"
#include "regression/regression.h"
#include "regression/regression_input.h"
#include "regression/regression_report.h"

#include "support/file_checks.h"
#include "support/recorded_warnings.h"

#include <QtTest>

#include <algorithm>
#include <clocale>
#include <cmath>
#include <fstream>
#include <limits>
#include <map>
#include <sstream>

using namespace quilmor;

// Runs the regression on series held in memory and on files in temporary folders, and follows one
// result through what is made of it: the outcome, the report text, the list of keys and the files
// written. The data slots supply the rows for the slots of the same name. Helpers turn the report
// text back into named numbers, so that the keys can be checked against what a reader of the
// report sees. Reference values come from recorded files and from the Norris set, whose two arrays
// several tests share.
Q_DECLARE_METATYPE(std::vector<double>)
Q_DECLARE_METATYPE(RegressionOutcome)

namespace {

// The macro must expand to a string literal, since it is joined to the next literal at compile
// time. The closing slash lets callers append a folder name directly.
const std::string data_dir = QUILMOR_TEST_DATA "/regression/";

bool exists(const std::string& path)
{
    return QFileInfo::exists(QString::fromStdString(path));
}

// One number a line. std::stod stops at the first character it can't use, so the \r of a CRLF line
// does no harm, but it throws on an empty line. It also follows the C locale's decimal point:
// under a locale with a decimal comma "1.5" would read as 1, so call this only with the usual
// locale restored.
std::vector<double> read_values(const std::string& path)
{
    std::vector<double> v;
    std::istringstream in(read_bytes(path));
    for (std::string line; std::getline(in, line);)
        v.push_back(std::stod(line));
    return v;
}

// QVERIFY returns from the function it stands in. A failed write marks the test as failed, but the
// calling test goes on after this helper.
void put_series(const QTemporaryDir& dir, const char* name, const std::vector<double>& values)
{
    QVERIFY(write_series_file(dir.filePath(name).toStdString(), values.data(),
                              static_cast<int>(values.size())));
}

// The NIST StRD "Norris" linear regression data set (y on x, 36 observations), public domain
// reference data, with its certified values.
const double norris_y[36] = {0.1,   338.8, 118.1, 888.0, 9.2,   228.1, 668.5, 998.5, 449.1,
                             778.9, 559.2, 0.3,   0.1,   778.1, 668.8, 339.3, 448.9, 10.8,
                             557.7, 228.3, 998.0, 888.8, 119.6, 0.3,   0.6,   557.6, 339.3,
                             888.0, 998.5, 778.9, 10.2,  117.6, 228.9, 668.4, 449.2, 0.2};
// Paired with norris_y by index: 884.6 at index 3 belongs to 888.0. Reordering one array alone
// would invalidate the certified values.
const double norris_x[36] = {0.2,   337.4, 118.2, 884.6, 10.1,  226.5, 666.3, 996.3, 448.6,
                             777.0, 558.2, 0.4,   0.6,   775.5, 666.9, 338.0, 447.5, 11.6,
                             556.0, 228.1, 995.8, 887.6, 120.2, 0.3,   0.3,   556.8, 339.1,
                             887.2, 999.0, 779.0, 11.1,  118.3, 229.2, 669.1, 448.9, 0.5};

// The error allowed is relative to the certified value: with 1e-9 and a certified 0.2328 the two
// may differ by about 2.3e-10. QFAIL leaves only this helper, so the checks that follow in the
// test still run and can report further failures.
void verify_digits(double value, double certified, double relative)
{
    if (std::fabs(value - certified) > relative * std::fabs(certified))
        QFAIL(qPrintable(QString("%1 differs from the certified %2")
                             .arg(value, 0, 'g', 17)
                             .arg(certified, 0, 'g', 17)));
}

// The numbers of a fitted regression's report, read from its text alone, each named by the
// key that must give it and kept as the report writes it. A number the report writes twice (a
// t ratio is in both parameter tables) is checked to be written the same both times.
std::map<std::string, std::string> report_numbers(const std::string& report)
{
    // Only text closed by \r\n counts as a line; a remainder without it is dropped. Empty lines
    // are kept, because they mark the end of a table below.
    std::vector<std::string> lines;
    for (std::size_t at = 0; at < report.size();) {
        const std::size_t end = report.find("\r\n", at);
        if (end == std::string::npos)
            break;
        lines.push_back(report.substr(at, end - at));
        at = end + 2;
    }
    // The report pads its columns with spaces around the tabs, so each field is trimmed. Splitting
    // an empty line still gives one empty field, which makes f[0] valid for every line.
    auto fields = [](const std::string& line) {
        QStringList parts = QString::fromStdString(line).split('\t');
        for (QString& part : parts)
            part = part.trimmed();
        return parts;
    };
    std::map<std::string, std::string> numbers;
    // emplace leaves an existing entry alone, so a second number under the same key is compared
    // and not stored. If the texts differ, the entry becomes a sentence that no formatted number
    // can equal, and the comparison with the key fails showing both texts.
    auto put = [&](const std::string& key, const QString& text) {
        const auto [place, added] = numbers.emplace(key, text.toStdString());
        if (!added && place->second != text.toStdString())
            place->second = "written twice: " + place->second + ", " + text.toStdString();
    };
    // "B<number> <name>" at the head of a parameter's row: its number as the report gives it.
    auto parameter = [](const QString& head) {
        // For "B1        a" the first space is at index 2, so mid(1, 1) gives "1" and the result
        // is "[1]"; "B10 x" gives "[10]".
        return "[" + head.mid(1, head.indexOf(' ') - 1).toStdString() + "]";
    };
    const QRegularExpression observations("Numero osservazioni (\\d+)$");
    // Takes what stands in the brackets that end a label, without the leading word: "(ritardo 5)"
    // gives "5".
    const QRegularExpression in_brackets("\\((?:ritardo )?([^)]*)\\)$");
    // The table the current line belongs to. Rows of both parameter tables start with "B<number>"
    // but their columns differ, so a row can be read only by knowing which heading came before it.
    enum class Block { none, parameters, statistics, tests } block = Block::none;
    int parameters = 0;
    for (const std::string& line : lines) {
        const QStringList f = fields(line);
        // An empty line closes the current table; until the next known heading, rows are passed
        // over. The correlation matrices are skipped this way and add no numbers.
        if (line.empty()) {
            block = Block::none;
        } else if (const auto m = observations.match(f[0]); m.hasMatch()) {
            put("observations", m.captured(1));
        } else if (line == "Variabile\tCoefficienti\tErrore.Std.\tCoeff./Err.Std.") {
            // Headings are matched whole, tabs included. If the report's wording changes, the
            // block is never entered and its numbers are missing from the map, which the key
            // comparison then shows.
            block = Block::parameters;
        } else if (line == "Statistiche della regressione:") {
            block = Block::statistics;
        } else if (line == "Variabile\tCoeff./Err.Std.\tp-value") {
            block = Block::tests;
        } else if (block == Block::parameters) {
            // Counted in this table only; the table of tests lists the parameters again and would
            // double the number.
            ++parameters;
            put("coefficient" + parameter(f[0]), f[1]);
            put("std_error" + parameter(f[0]), f[2]);
            put("t_ratio" + parameter(f[0]), f[3]);
        } else if (block == Block::tests) {
            // The t ratio was already stored from the first table, so this call checks that both
            // tables print the same text.
            put("t_ratio" + parameter(f[0]), f[1]);
            put("p_value" + parameter(f[0]), f[2]);
        } else if (block == Block::statistics &&
                   (f[0].startsWith("Serie di lunghezze diverse") || f[0] == "Serie accorciate")) {
            // The lengths' own lines, checked where the lengths are.
        } else if (block == Block::statistics) {
            // The centred and uncentred labels lead to the same key, because the key's name does
            // not depend on whether the fit has an intercept. The lookup is by the whole label, so
            // "R-quadro" does not catch "R-quadro corretto".
            static const std::map<QString, std::string> labelled{
                {"Osservazioni usate", "used_observations"},
                {"Serie più lunga", "longest_series"},
                {"R-quadro", "r_squared"},
                {"R-quadro non centrato", "r_squared"},
                {"R-quadro corretto", "adjusted_r_squared"},
                {"R-quadro corretto non centrato", "adjusted_r_squared"},
                {"Errore std. della regressione", "residual_sd"},
                {"Durbin-Watson", "durbin_watson"},
                {"Log-verosimiglianza", "log_likelihood"},
                {"AIC", "aic"},
                {"BIC", "bic"}};
            if (const auto found = labelled.find(f[0]); found != labelled.end()) {
                put(found->second, f[1]);
            } else if (f[0].startsWith("Test F (")) {
                // The label carries the degrees of freedom in its brackets, so only its beginning
                // is compared. The statistic is the second field and the p-value the fourth.
                put("f_statistic", f[1]);
                put("f_p_value", f[3]);
            } else if (f[0].startsWith("Q di Ljung-Box dei residui")) {
                // The lag is part of the label and not a column, so it is cut out of the brackets.
                put("ljung_box_lag", in_brackets.match(f[0]).captured(1));
                put("ljung_box_q", f[1]);
                put("ljung_box_p_value", f[3]);
            } else {
                // A line this function does not know is kept under a name that is no key. The
                // comparison of the two lists of names then fails, so a number added to the report
                // without a key does not go unnoticed.
                put("unread line", QString::fromStdString(line));
            }
        }
    }
    // The number of rows counted stands for the "parameters" key, so that key is checked against
    // the table itself.
    put("parameters", QString::number(parameters));
    return numbers;
}

// `value` as the report writes a number whose text is `shown`: with as many decimals, and the
// report's spelling of a value that is not finite.
std::string as_shown(double value, const std::string& shown)
{
    // Values that are not finite are spelled out first, because printf-style formatting may write
    // a NaN with its sign bit set as "-nan".
    if (std::isnan(value))
        return "nan";
    if (std::isinf(value))
        return value > 0 ? "inf" : "-inf";
    // Decimals are counted from the text: "0.95" has 4 - 1 - 1 = 2, so a key of 0.9537 becomes
    // "0.95"; "36" has no point and gives 0.
    const std::size_t point = shown.find('.');
    const int decimals = point == std::string::npos ? 0 : int(shown.size() - point - 1);
    return c_format("%.*f", decimals, value);
}

} // namespace

// The class has no fields. What the tests share is the constant data above, and each builds its
// own series or temporary folder, so they do not depend on the order they run in.
class TestRegression : public QObject {
    Q_OBJECT

  private slots:
    // The folder names an input and an expected directory under data_dir. The columns must agree
    // in name and type with the QFETCH lines of golden_reports, which are matched only at run
    // time.
    void golden_reports_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("dependent");
        QTest::addColumn<QStringList>("entries");
        QTest::addColumn<bool>("intercept");
        QTest::addColumn<bool>("trend");
        QTest::addColumn<bool>("correlation_only");
        QTest::addColumn<RegressionOutcome>("outcome");
        QTest::newRow("both flags, N from the shortest file")
            << "both_flags"
            << "b.dat" << QStringList{"a.dat", "b.dat", "c.dat"} << true << true << false
            << RegressionOutcome::fitted;
        QTest::newRow("intercept only") << "intercept_only"
                                        << "vendite.dat" << QStringList{"vendite.dat"} << true
                                        << false << false << RegressionOutcome::fitted;
        // The dependent is the only entry and does not serve as its own regressor. Without
        // intercept or trend the model has no column at all, and this is reported as
        // multicollinearity.
        QTest::newRow("one series, no flag")
            << "single_series"
            << "serie.dat" << QStringList{"serie.dat"} << false << false << false
            << RegressionOutcome::multicollinearity;
        QTest::newRow("correlation matrix with trend")
            << "correlation_trend"
            << "b.dat" << QStringList{"a.dat", "b.dat", "c.dat"} << false << true << true
            << RegressionOutcome::correlation_only;
        QTest::newRow("long names")
            << "long_names"
            << "produzione_industriale.dat"
            << QStringList{"occupazione_settore_nord.dat", "produzione_industriale.dat", "x.dat"}
            << true << false << false << RegressionOutcome::fitted;
        // With no intercept the constant column duplicates nothing, so the fit goes through; the
        // outcomes test has the opposite case, a constant beside an intercept.
        QTest::newRow("constant regressor") << "constant_regressor"
                                            << "y.dat" << QStringList{"y.dat", "x.dat", "k.dat"}
                                            << false << false << false << RegressionOutcome::fitted;
    }

    // Each case runs on a copy of its input folder holding older result files, under an Italian
    // locale when one is installed, and must leave exactly the expected files.
    void golden_reports()
    {
        QFETCH(QString, folder);
        QFETCH(QString, dependent);
        QFETCH(QStringList, entries);
        QFETCH(bool, intercept);
        QFETCH(bool, trend);
        QFETCH(bool, correlation_only);
        QFETCH(RegressionOutcome, outcome);
        QTemporaryDir dir;
        const QString input = QString::fromStdString(data_dir) + folder + "/input/";
        // The run writes its results beside its input, so it works on a copy and the recorded data
        // stays as it is.
        for (const QString& name : QDir(input).entryList(QDir::Files))
            QVERIFY(QFile::copy(input + name, dir.filePath(name)));
        const std::string out = dir.path().toStdString() + "/";
        const std::string old = "old\r\n";
        // The report is left out here: some cases must produce none, and that is checked by its
        // absence. The other two start with known old contents, so an untouched file can be told
        // from a rewritten one.
        for (const char* name : {regression_estimates_name, regression_residuals_name})
            QVERIFY(replace_file(out + name, old));

        std::vector<std::string> list;
        for (const QString& e : entries)
            list.push_back(e.toStdString());
        RecordedWarnings warnings(dir.path());
        // The pointer setlocale returns may be overwritten by the next call, so the name is copied
        // into a string before the locale changes.
        const char* saved = std::setlocale(LC_ALL, nullptr);
        const std::string saved_locale = saved ? saved : "C";
        // If this locale is not installed the call returns null and changes nothing, and the case
        // runs in the current locale. Where it is installed, its decimal comma must not reach the
        // files, which are compared byte for byte.
        std::setlocale(LC_ALL, "it_IT.UTF-8");
        const RegressionResult r =
            compute_regression_from_files(dir.path().toStdString(), dependent.toStdString(), list,
                                          {intercept, trend, correlation_only}, &warnings);
        const RegressionFilesWritten written = write_regression_files(r, dir.path().toStdString());
        // Restored before the first check, since a failing QCOMPARE returns at once and would
        // leave the Italian locale to the tests after it. read_values below also needs the decimal
        // point back.
        std::setlocale(LC_ALL, saved_locale.c_str());
        QCOMPARE(r.outcome, outcome);
        QVERIFY(written.ok);
        QVERIFY(warnings.shown.isEmpty());

        const std::string expected = data_dir + folder.toStdString() + "/expected/";
        for (const char* name :
             {regression_report_name, regression_estimates_name, regression_residuals_name}) {
            // The expected folder decides: a file present there must match byte for byte, a report
            // missing there must not have been written, and a missing estimate or residual file
            // means that the old one must have survived.
            if (exists(expected + name))
                QCOMPARE(read_bytes(out + name), read_bytes(expected + name));
            else if (name == std::string(regression_report_name))
                QVERIFY(!exists(out + name));
            else
                QCOMPARE(read_bytes(out + name), old);
        }
        // A check that does not rest on the recorded files: estimate plus residual must give back
        // the dependent. Both were rounded when written as text, hence an absolute tolerance and
        // no exact comparison.
        if (outcome == RegressionOutcome::fitted) {
            const std::vector<double> fitted = read_values(out + regression_estimates_name);
            const std::vector<double> residuals = read_values(out + regression_residuals_name);
            std::vector<double> y(static_cast<size_t>(r.observations));
            // Only the first N values are read, since the dependent's file may be longer than the
            // shortest series.
            read_series_file(out + dependent.toStdString(), y.data(), r.observations);
            QCOMPARE(fitted.size(), y.size());
            QCOMPARE(residuals.size(), y.size());
            for (size_t i = 0; i < y.size(); ++i)
                QVERIFY(std::fabs(fitted[i] + residuals[i] - y[i]) <= 1.5e-6);
        }
    }

    void norris_certified_values()
    {
        // The inner braces are a pair of pointers and select the vector's range constructor, which
        // copies the 36 values.
        RegressionSeries y{"y", {norris_y, norris_y + 36}};
        RegressionSeries x{"x", {norris_x, norris_x + 36}};
        // The three flags are intercept, trend and correlation only, in that order.
        const RegressionResult r = compute_regression(y, {x}, {true, false, false});
        QCOMPARE(r.outcome, RegressionOutcome::fitted);
        QCOMPARE(r.observations, 36);
        // The intercept counts as a regressor, so p is 2 and it takes index 0 in the coefficients
        // and standard errors; the slope is at index 1.
        QCOMPARE(r.regressors, 2);
        const double digits = 1e-9;
        verify_digits(r.coefficients[0], -0.262323073774029, digits);
        verify_digits(r.coefficients[1], 1.00211681802045, digits);
        verify_digits(r.standard_errors[0], 0.232818234301152, digits);
        verify_digits(r.standard_errors[1], 0.429796848199937E-03, digits);
        // The certified value is a standard deviation while the result holds the variance, hence
        // the root.
        verify_digits(std::sqrt(r.residual_variance), 0.884796396144373, digits);
        // The report gives the adjusted R-squared; undo the adjustment for N - p = 34 degrees.
        const double r_squared = 1.0 - (1.0 - r.adjusted_r_squared) * 34.0 / 35.0;
        // The adjustment multiplies 1 - R^2 by 35 / 34. Here 1 - R^2 is about 6.254e-6, which
        // becomes 6.438e-6 in the adjusted value, and the factor 34 / 35 takes it back.
        verify_digits(r_squared, 0.999993745883712, digits);
        // The t ratio is checked against the quotient of the two certified values, about 2331.6.
        // The tolerance is wider than above because the errors of both terms enter it.
        verify_digits(r.t_ratios[1], 1.00211681802045 / 0.429796848199937E-03, 1e-8);
    }

    // One row for each way a run can end with finite data, with the guard on the number of
    // observations tried in both modes.
    void outcomes_data()
    {
        QTest::addColumn<std::vector<double>>("dependent");
        QTest::addColumn<std::vector<double>>("first");
        QTest::addColumn<std::vector<double>>("second"); // empty: only one regressor series
        QTest::addColumn<bool>("intercept");
        QTest::addColumn<bool>("correlation_only");
        QTest::addColumn<RegressionOutcome>("outcome");
        const std::vector<double> y{3, 1, 4, 1, 5, 9, 2, 6};
        const std::vector<double> a{2, 7, 1, 8, 2, 8, 1, 8};
        // Doubling is exact in binary floating point, so this column is an exact multiple and no
        // rounding blurs the collinearity.
        std::vector<double> twice;
        for (double v : a)
            twice.push_back(2 * v);
        QTest::newRow("regressor twice another")
            << y << a << twice << false << false << RegressionOutcome::multicollinearity;
        // The column of threes is 3 times the intercept's column of ones.
        QTest::newRow("constant with intercept") << y << a << std::vector<double>(8, 3.0) << true
                                                 << false << RegressionOutcome::multicollinearity;
        QTest::newRow("multiples give no warning in correlation mode")
            << y << a << twice << false << true << RegressionOutcome::correlation_only;
        // N = 2 and the parameters are 2 as well, which leaves no degree of freedom for the
        // residual variance. The guard therefore needs N greater than p and not just equal to it.
        QTest::newRow("two values, intercept and one series: p = N")
            << std::vector<double>{1, 2} << std::vector<double>{3, 5} << std::vector<double>{}
            << true << false << RegressionOutcome::too_few_observations;
        QTest::newRow("guard also in correlation mode")
            << std::vector<double>{1, 2} << std::vector<double>{3, 5} << std::vector<double>{}
            << true << true << RegressionOutcome::too_few_observations;
        // The first regressor has 3 values, so N is 3 although the others have 8. With the
        // intercept and two series p is also 3, and the guard stops the run.
        QTest::newRow("shortest series sets N for the guard")
            << y << std::vector<double>{1, 2, 3} << a << true << false
            << RegressionOutcome::too_few_observations;
        QTest::newRow("exact fit")
            << std::vector<double>{1, 5, 1, 5} << std::vector<double>{-1, 1, -1, 1}
            << std::vector<double>{} << true << false << RegressionOutcome::fitted;
    }

    void outcomes()
    {
        QFETCH(std::vector<double>, dependent);
        QFETCH(std::vector<double>, first);
        QFETCH(std::vector<double>, second);
        QFETCH(bool, intercept);
        QFETCH(bool, correlation_only);
        QFETCH(RegressionOutcome, outcome);
        // The first series is present in every row; the second is added only when the row gives
        // it, so an empty vector is not passed on as a series of length 0.
        std::vector<RegressionSeries> others{{"a", first}};
        if (!second.empty())
            others.push_back({"b", second});
        const RegressionResult r =
            compute_regression({"y", dependent}, others, {intercept, false, correlation_only});
        QCOMPARE(r.outcome, outcome);
        // The matrix is 3 x 3 by rows with the dependent first, so row 1, column 2 holds the
        // correlation of the two regressors, one twice the other.
        if (outcome == RegressionOutcome::correlation_only)
            QCOMPARE(r.correlation[1 * 3 + 2], 1.0);
        const std::string report = format_regression_report(r);
        // Only the guard on the number of observations leaves the report empty. A collinear run
        // and a correlation run still have one, but without the R-squared lines, as checked below.
        QCOMPARE(report.empty(), outcome == RegressionOutcome::too_few_observations);
        // Only a fitted regression has keys, so that print tells a run that fitted none.
        QCOMPARE(regression_keys(r).empty(), outcome != RegressionOutcome::fitted);
        QCOMPARE(report.find("R-quadro") != std::string::npos,
                 outcome == RegressionOutcome::fitted);
        if (outcome == RegressionOutcome::fitted) {
            // y = 3 + 2 x with X'X = 4 I: exact, zero residuals, so the t ratios divide by a
            // zero error and the parameter correlations are 0 / 0.
            // y = 3 + 2 x with X'X = 4 I: exact, zero residuals. The t ratios and tests would
            // divide by a zero error: not defined, and the parameters are uncorrelated.
            QCOMPARE(r.coefficients[0], 3.0);
            QCOMPARE(r.coefficients[1], 2.0);
            // QCOMPARE on doubles allows a small relative difference, but against 0 that allowance
            // vanishes, so this passes only for an exact zero.
            QCOMPARE(r.residual_variance, 0.0);
            QVERIFY(r.exact_fit);
            // R-squared keeps its meaning in an exact fit and is printed as 1, unlike the
            // statistics that would need a nonzero residual variance.
            QVERIFY(report.find("R-quadro corretto\t1.000000\r\n") != std::string::npos);
            QVERIFY(report.find("\r\nAdattamento esatto") != std::string::npos);
            // This row is from the coefficient table and the next check's from the table of tests;
            // the undefined t ratio must be spelled out in both.
            QVERIFY(report.find("B1        a\t     2.00000\t     0.00000\tnon definito\r\n") !=
                    std::string::npos);
            QVERIFY(report.find("B1        a\tnon definito\tnon definito\r\n") !=
                    std::string::npos);
            // The x values -1, 1, -1, 1 sum to 0, so the slope and the intercept are uncorrelated
            // and the matrix shows 0 and not an undefined value.
            QVERIFY(report.find("B0 Intercetta\t      1.0000\t      0.0000\r\n") !=
                    std::string::npos);
            // With residuals of zero, Durbin-Watson would be 0 / 0 and the other three would need
            // the logarithm of 0.
            for (const char* label : {"Durbin-Watson", "AIC", "BIC", "Log-verosimiglianza"})
                QVERIFY2(report.find(std::string("\r\n") + label + "\tnon definito\r\n") !=
                             std::string::npos,
                         label);
        }
    }

    // The expected list names only the series longer than the shortest one, the dependent first if
    // it is among them.
    void different_lengths_are_named_data()
    {
        QTest::addColumn<int>("y_length");
        QTest::addColumn<int>("a_length");
        QTest::addColumn<int>("b_length");
        QTest::addColumn<QStringList>("shortened"); // "name (length)", in column order
        QTest::newRow("all as long") << 12 << 12 << 12 << QStringList{};
        QTest::newRow("a regressor longer") << 12 << 15 << 12 << QStringList{"a.dat (15)"};
        // N is 12, from a.dat, which is therefore not listed; y.dat and b.dat lose 8 values and 1.
        QTest::newRow("the dependent and a regressor longer")
            << 20 << 12 << 13 << QStringList{"y.dat (20)", "b.dat (13)"};
    }

    // The first N values of each series are used, N the shortest length: the report, its keys
    // and the notice say so, naming each longer series; with equal lengths none of them does.
    void different_lengths_are_named()
    {
        QFETCH(int, y_length);
        QFETCH(int, a_length);
        QFETCH(int, b_length);
        QFETCH(QStringList, shortened);
        // A sine on a slow rise, with a different phase for each series so that the columns are
        // not collinear at any of the lengths used.
        const auto series = [](int length, double phase) {
            std::vector<double> v;
            for (int i = 0; i < length; ++i)
                v.push_back(std::sin(phase * (i + 1)) + 0.1 * i);
            return v;
        };
        const RegressionResult r =
            compute_regression({"y.dat", series(y_length, 0.9)},
                               {{"a.dat", series(a_length, 1.7)}, {"b.dat", series(b_length, 2.3)}},
                               {true, false, false});
        QCOMPARE(r.outcome, RegressionOutcome::fitted);
        const int n = std::min({y_length, a_length, b_length});
        const int longest = std::max({y_length, a_length, b_length});
        QCOMPARE(r.observations, n);
        const std::string report = format_regression_report(r);
        const ResultKeys keys = regression_keys(r);
        std::map<std::string, double> values;
        for (const ResultKey& k : keys)
            values[k.key] = k.value;
        const std::string message = different_lengths_message(r);
        // With equal lengths the two keys must be absent, not merely equal to N, and the message
        // must be empty.
        if (shortened.isEmpty()) {
            QVERIFY(report.find("lunghezze diverse") == std::string::npos);
            QVERIFY(!values.count("used_observations"));
            QVERIFY(!values.count("longest_series"));
            QVERIFY(message.empty());
            return;
        }
        const std::string listed = shortened.join(", ").toStdString();
        // The notice must be the first line under the heading of the statistics, so the heading is
        // part of the text searched for.
        QVERIFY(report.find("\r\nStatistiche della regressione:\r\nSerie di lunghezze diverse: "
                            "usate le prime " +
                            std::to_string(n) + " osservazioni di ciascuna\r\n") !=
                std::string::npos);
        QVERIFY(report.find("\r\nSerie accorciate\t" + listed + "\r\n") != std::string::npos);
        QCOMPARE(values.at("used_observations"), double(n));
        QCOMPARE(values.at("longest_series"), double(longest));
        QVERIFY2(message.find("le prime " + std::to_string(n) + " osservazioni") !=
                     std::string::npos,
                 message.c_str());
        // The message words its entries differently from the report: "a.dat (15)" becomes "a.dat
        // (15 valori)". The loop variable is a copy because replace changes the string in place.
        for (QString entry : shortened)
            QVERIFY2(message.find(entry.replace(")", " valori)").toStdString()) !=
                         std::string::npos,
                     message.c_str());
    }

    // Infinities of both signs and a NaN, placed in the dependent and in each regressor, and one
    // infinity that the run must never look at.
    void non_finite_values_are_named_data()
    {
        QTest::addColumn<int>("series"); // 0: the dependent, 1 and 2: the regressors
        QTest::addColumn<int>("row");
        QTest::addColumn<double>("value");
        QTest::addColumn<RegressionOutcome>("outcome");
        const double inf = std::numeric_limits<double>::infinity();
        QTest::newRow("inf in a regressor")
            << 1 << 3 << inf << RegressionOutcome::non_finite_values;
        QTest::newRow("-inf in the other")
            << 2 << 0 << -inf << RegressionOutcome::non_finite_values;
        QTest::newRow("nan in the dependent") << 0 << 7 << std::numeric_limits<double>::quiet_NaN()
                                              << RegressionOutcome::non_finite_values;
        // The other series have 9 values, so N is 9 and index 9 of this one lies past the rows
        // used. The run must be fitted as if the infinity were not there.
        QTest::newRow("beyond the rows used") << 1 << 9 << inf << RegressionOutcome::fitted;
    }

    // A series holding an infinity or a non-number among the rows used is named in its own
    // message, not taken for collinearity, and nothing is estimated.
    void non_finite_values_are_named()
    {
        QFETCH(int, series);
        QFETCH(int, row);
        QFETCH(double, value);
        QFETCH(RegressionOutcome, outcome);
        std::vector<std::vector<double>> v{
            {3, 1, 4, 1, 5, 9, 2, 6, 5}, {2, 7, 1, 8, 2, 8, 1, 8, 2}, {1, 4, 1, 4, 2, 1, 3, 5, 6}};
        v[1].push_back(0); // one value more, which N leaves out
        // Index 9 exists only in series 1, which has just been lengthened; a new row must keep its
        // index below 9 for the other two.
        v[static_cast<std::size_t>(series)][static_cast<std::size_t>(row)] = value;
        const char* names[] = {"y.dat", "a.dat", "b.dat"};
        const RegressionResult r = compute_regression(
            {names[0], v[0]}, {{names[1], v[1]}, {names[2], v[2]}}, {true, false, false});
        QCOMPARE(r.outcome, outcome);
        if (outcome != RegressionOutcome::non_finite_values)
            return;
        // Comparing the whole list also shows that the finite series are not named.
        QCOMPARE(r.non_finite_series, std::vector<std::string>{names[series]});
        const std::string message = non_finite_values_message(r);
        QCOMPARE(message, "La serie " + std::string(names[series]) +
                              " contiene valori non finiti (inf o nan): la regressione non è "
                              "stata stimata");
        const std::string report = format_regression_report(r);
        // The report still has its correlation section, but nothing of a fit: no R-squared line
        // and no keys.
        QVERIFY(report.find("Matrice delle Correlazioni") != std::string::npos);
        QVERIFY(report.find("R-quadro") == std::string::npos);
        QVERIFY(regression_keys(r).empty());
    }

    void standard_errors_are_scale_invariant_data()
    {
        QTest::addColumn<double>("scale");
        // Squaring is what these scales put to the test: 1e-300 squared underflows to 0 and 1e155
        // squared is beyond the largest double, about 1.8e308. The scaled data themselves stay
        // finite, the largest being 999 * 1e300.
        for (double scale : {1e-300, 1e-155, 1e155, 1e300})
            QTest::addRow("x times %g", scale) << scale;
    }

    // Norris with its regressor scaled: the slope and its standard error scale by the
    // reciprocal, against the certified values; the intercept, the t ratios and p-values stay.
    void standard_errors_are_scale_invariant()
    {
        QFETCH(double, scale);
        std::vector<double> x(norris_x, norris_x + 36);
        for (double& v : x)
            v *= scale;
        const RegressionResult r =
            compute_regression({"y", {norris_y, norris_y + 36}}, {{"x", x}}, {true, false, false});
        QCOMPARE(r.outcome, RegressionOutcome::fitted);
        const double digits = 1e-9;
        verify_digits(r.coefficients[0], -0.262323073774029, digits);
        // At a scale of 1e155 the slope is about 1.002e-155; multiplying it by the scale brings it
        // back to the certified value.
        verify_digits(r.coefficients[1] * scale, 1.00211681802045, digits);
        verify_digits(r.standard_errors[0], 0.232818234301152, digits);
        verify_digits(r.standard_errors[1] * scale, 0.429796848199937E-03, digits);
        verify_digits(r.t_ratios[1], 1.00211681802045 / 0.429796848199937E-03, 1e-8);
        QVERIFY(r.inference.p_values[1] < 1e-10);
        // The off-diagonal element of the 2 x 2 matrix. If a product under it had overflowed or
        // vanished, it would come out as inf or NaN.
        QVERIFY(std::isfinite(r.parameter_correlation[1]));
        QVERIFY(std::fabs(r.parameter_correlation[1]) < 1);
    }

    // A column that is the sum of two others (rounded once, as doubles are) is collinear to the
    // last digit: its diagonal element in the pivoted factor falls below max(N, p) 2^-52 of the
    // largest and the run is refused; with the sum perturbed in its fourth digit it is fitted.
    void sum_of_two_columns_refused()
    {
        const std::vector<double> y{3, 1, 4, 1, 5, 9, 2, 6, 5, 3};
        const std::vector<double> u{0.7, 2.3, 1.9, 4.1, 3.3, 0.2, 5.6, 2.8, 1.1, 7.4};
        const std::vector<double> v{2, 7, 1, 8, 2, 8, 1, 8, 2, 8};
        // The sum is built from the same two expressions as the columns third and scaled below, so
        // it differs from their exact sum by no more than its own rounding.
        std::vector<double> sum(u.size());
        for (size_t i = 0; i < u.size(); ++i)
            sum[i] = u[i] / 3.0 + v[i] * 1.1;
        std::vector<double> third(u.size()), scaled(u.size());
        for (size_t i = 0; i < u.size(); ++i) {
            third[i] = u[i] / 3.0;
            scaled[i] = v[i] * 1.1;
        }
        RegressionResult r = compute_regression({"y", y}, {{"a", third}, {"b", scaled}, {"c", sum}},
                                                {true, false, false});
        QCOMPARE(r.outcome, RegressionOutcome::multicollinearity);
        // Of the four columns, intercept included, three are independent.
        QCOMPARE(r.rank, 3);
        QVERIFY(format_regression_report(r).find("R-quadro") == std::string::npos);
        // Row 4 has 3.3 / 3 + 2 * 1.1 = 3.3, which becomes about 3.3033. One changed element is
        // enough to make the fourth column independent, and the rank rises to 4.
        sum[4] *= 1.001;
        r = compute_regression({"y", y}, {{"a", third}, {"b", scaled}, {"c", sum}},
                               {true, false, false});
        QCOMPARE(r.outcome, RegressionOutcome::fitted);
        QCOMPARE(r.rank, 4);
    }

    // Every number of `print regression` against statsmodels on the same series files (the
    // values and the generator in data/inference): 1e-10 relative.
    void inference_against_reference_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<bool>("intercept");
        QTest::newRow("with intercept") << "with_intercept" << true;
        QTest::newRow("without intercept: uncentred R^2, F of all regressors")
            << "without_intercept" << false;
    }

    // The folder is read in place and nothing is written to it, so no copy is needed.
    void inference_against_reference()
    {
        QFETCH(QString, folder);
        QFETCH(bool, intercept);
        const std::string dir = QUILMOR_TEST_DATA "/inference/" + folder.toStdString();
        std::map<std::string, double> reference;
        std::istringstream in(read_bytes(dir + "/reference.txt"));
        // Each line is a key, a colon and a number, and std::stod skips a space after the colon.
        // Lines starting with # are comments.
        for (std::string line; std::getline(in, line);)
            if (!line.starts_with("#"))
                reference[line.substr(0, line.find(':'))] =
                    std::stod(line.substr(line.find(':') + 1));
        std::vector<std::string> entries{"y.dat"};
        // The regressors are numbered from 1 without gaps; the first missing number ends the list,
        // and later files would be left out.
        for (int j = 1;
             QFileInfo::exists(QString::fromStdString(dir + "/x" + std::to_string(j) + ".dat"));
             ++j)
            entries.push_back("x" + std::to_string(j) + ".dat");
        const RegressionResult r = compute_regression_from_files(
            dir, "y.dat", entries, {intercept, false, false}, nullptr);
        QCOMPARE(r.outcome, RegressionOutcome::fitted);
        const ResultKeys numbers = regression_keys(r);
        // The equal count matters together with the lookup below: the loop finds keys the
        // reference lacks, the count finds reference values that no key gives.
        QCOMPARE(numbers.size(), reference.size());
        for (const auto& [key, value, text] : numbers) {
            QVERIFY2(reference.count(key), key.c_str());
            const double expected = reference.at(key);
            // The tolerance is relative, so a reference value of 0 would ask for an exact 0.
            QVERIFY2(std::fabs(value - expected) <= 1e-10 * std::fabs(expected),
                     qPrintable(QString("%1: %2, statsmodels %3")
                                    .arg(key.c_str())
                                    .arg(value, 0, 'g', 17)
                                    .arg(expected, 0, 'g', 17)));
        }
    }

    // Every key of a fitted regression is a number of its report, and every number the report
    // gives of the fit is a key: read back from the report's text, each agrees with its key at
    // the report's precision.
    void keys_agree_with_report_data()
    {
        QTest::addColumn<bool>("intercept");
        QTest::addColumn<bool>("trend");
        QTest::addColumn<int>("series"); // regressor series besides the intercept and trend
        QTest::addColumn<int>("extra");  // values of the first series beyond the others' length
        QTest::newRow("intercept and two series") << true << false << 2 << 0;
        QTest::newRow("no intercept: uncentred fit") << false << false << 2 << 0;
        QTest::newRow("intercept, trend and one series") << true << true << 1 << 0;
        QTest::newRow("trend alone") << false << true << 0 << 0;
        QTest::newRow("intercept alone: an F test without degrees") << true << false << 0 << 0;
        QTest::newRow("a longer series: the lengths' keys") << true << false << 2 << 5;
    }

    void keys_agree_with_report()
    {
        QFETCH(bool, intercept);
        QFETCH(bool, trend);
        QFETCH(int, series);
        QFETCH(int, extra);
        std::vector<double> y, a, b;
        // Sines and cosines of unrelated frequencies keep the columns independent. The last sine
        // of y is in neither regressor, so residuals remain and every statistic is defined.
        for (int i = 0; i < 14; ++i) {
            a.push_back(std::sin(1.3 * i) * 4.0 + 0.5 * i);
            b.push_back(std::cos(0.7 * i) * 250.0);
            y.push_back(12.0 + 1.7 * a.back() - 0.01 * b.back() + std::sin(5.1 * i));
        }
        // Only a grows, from 14 to 19 values, while y and b stay at 14. N is still 14, and the two
        // keys about the lengths come into play.
        for (int i = 0; i < extra; ++i)
            a.push_back(1e6 * i);
        std::vector<RegressionSeries> others{{"a.dat", a}, {"serie_lunga.dat", b}};
        // Keeps the first entries only: 1 leaves a.dat, 0 leaves no series and a model of
        // intercept or trend alone.
        others.resize(static_cast<std::size_t>(series));
        const RegressionResult r =
            compute_regression({"y.dat", y}, others, {intercept, trend, false});
        QCOMPARE(r.outcome, RegressionOutcome::fitted);

        // The description gathers what a caller needs of a result: its word, the report with its
        // file name, and the keys. The report must be the same text as the one formatted directly.
        const ResultDescription d = describe_regression(r);
        QCOMPARE(d.word, std::string("regression"));
        QCOMPARE(d.report_name, std::string(regression_report_name));
        QCOMPARE(d.report, format_regression_report(r));
        const std::map<std::string, std::string> numbers = report_numbers(d.report);
        QStringList keys;
        for (const ResultKey& k : d.keys) {
            keys << QString::fromStdString(k.key);
            // The regression's keys are numbers; a key with text could not be compared through
            // as_shown.
            QVERIFY(k.text.empty());
            const auto found = numbers.find(k.key);
            QVERIFY2(found != numbers.end(), k.key.c_str());
            // The key is rounded to the decimals the report shows and compared as text, so no
            // tolerance has to be chosen.
            const std::string shown = as_shown(k.value, found->second);
            QVERIFY2(shown == found->second,
                     (k.key + ": key " + shown + ", report " + found->second).c_str());
        }
        QStringList read;
        for (const auto& [key, text] : numbers)
            read << QString::fromStdString(key);
        // The names read come out of a std::map in order, so the keys need sorting first.
        // Comparing the full lists covers the other direction: a number in the report without a
        // key fails here, as does a key given twice.
        keys.sort();
        QCOMPARE(keys, read);
    }

    void progress_steps_data()
    {
        QTest::addColumn<bool>("correlation_only");
        QTest::addColumn<int>("steps");
        // Dependent and intercept: four reading stages, two columns, X, two matrices, residuals.
        QTest::newRow("regression") << false << 10;
        // One step fewer than the fit above, whose stages add up to 4 + 2 + 1 + 2 + 1 = 10.
        QTest::newRow("correlation matrix") << true << 9;
    }

    void progress_steps()
    {
        QFETCH(bool, correlation_only);
        QFETCH(int, steps);
        QTemporaryDir dir;
        put_series(dir, "y.dat", {1, 2, 4, 8});
        struct Steps : ProgressSink {
            int calls = 0;
            // A call of start would leave the count far below zero, so the final comparison also
            // shows that the run only advances a phase opened elsewhere.
            void start(int) override { calls = -1000; } // the caller opens the phase
            void advance(int count) override { calls += count; }
        } progress;
        const RegressionResult r =
            compute_regression_from_files(dir.path().toStdString(), "y.dat", {"y.dat"},
                                          {true, false, correlation_only}, nullptr, &progress);
        // A run stopped by the guard would not go through the later stages, so this rules out a
        // count taken from such a run.
        QVERIFY(r.outcome != RegressionOutcome::too_few_observations);
        QCOMPARE(progress.calls, steps);
    }

    // First a dependent that cannot be opened, then a regressor file with a bad line, both
    // recorded by the same warnings object.
    void unreadable_dependent_counts_nothing_else()
    {
        QTemporaryDir dir;
        put_series(dir, "a.dat", {1, 2, 3, 4});
        QVERIFY(replace_file(dir.filePath("Quilmor.txt").toStdString(), "old\r\n"));
        RecordedWarnings warnings(dir.path());
        RegressionResult r = compute_regression_from_files(dir.path().toStdString(), "missing.dat",
                                                           {"a.dat", "missing.dat", "gone.dat"},
                                                           {false, false, false}, &warnings);
        QCOMPARE(r.outcome, RegressionOutcome::too_few_observations);
        QCOMPARE(r.observations, 0);
        // gone.dat does not exist either, yet it is not mentioned: the unreadable dependent ends
        // the run with a single warning.
        QCOMPARE(warnings.shown, QStringList{"open missing.dat"});
        // Having nothing to write counts as success, and the old report must stay as it was.
        QVERIFY(write_regression_files(r, dir.path().toStdString()).ok);
        QCOMPARE(read_bytes(dir.filePath("Quilmor.txt").toStdString()), std::string("old\r\n"));

        // A non-numeric line cuts its file short, and N with it.
        QVERIFY(replace_file(dir.filePath("b.dat").toStdString(), "1\r\n2\r\nxyz\r\n4\r\n"));
        r = compute_regression_from_files(dir.path().toStdString(), "a.dat", {"a.dat", "b.dat"},
                                          {false, false, true}, &warnings);
        // The recorder keeps the warning of the first run, so the new one comes second.
        QCOMPARE(warnings.shown, (QStringList{"open missing.dat", "numeric b.dat"}));
        // b.dat counts for its two values before the line "xyz"; the 4 after that line is not
        // used, although a.dat has 4 values.
        QCOMPARE(r.observations, 2);
        QCOMPARE(r.outcome, RegressionOutcome::correlation_only);
    }

    // The files of a run must change together or not at all, so a failure on the second file must
    // also leave the first one as it was.
    void failed_write_is_reported_and_keeps_every_old_file()
    {
        QTemporaryDir dir;
        const std::string folder = dir.path().toStdString();
        std::vector<double> y(2000), x(2000);
        // The base of 1000 gives each estimate at least four digits before the point, so 2000
        // lines take more than 8192 bytes. The term i % 5 is not explained by x and keeps the fit
        // from being exact.
        for (size_t i = 0; i < y.size(); ++i) {
            x[i] = static_cast<double>(i % 17);
            y[i] = 1000.0 + 3.0 * x[i] + static_cast<double>(i % 5);
        }
        const RegressionResult r = compute_regression({"y", y}, {{"x", x}}, {true, false, false});
        QCOMPARE(r.outcome, RegressionOutcome::fitted);
        for (const char* name :
             {regression_report_name, regression_estimates_name, regression_residuals_name})
            QVERIFY(replace_file(folder + "/" + name, "old\r\n"));
        // The report fits under the limit, the estimate file does not: the disk fills between
        // the files, and the report of this run does not stand beside the old estimates.
        const rlim_t limit = 8192;
        // The test needs this order of sizes: if the report alone went over the limit, the first
        // file would fail and the case in between would not be reached.
        QVERIFY(format_regression_report(r).size() < limit);
        // The lambda answers with a bool, which the QVERIFY around the call checks. It must fail
        // at the estimates, the second file, and name that one.
        QVERIFY(in_child_with_file_limit(limit, [&] {
            const RegressionFilesWritten w = write_regression_files(r, folder);
            return !w.ok && w.failed_file == regression_estimates_name;
        }));
        QCOMPARE(read_bytes(folder + "/" + regression_report_name), std::string("old\r\n"));
        QCOMPARE(read_bytes(folder + "/" + regression_estimates_name), std::string("old\r\n"));
        QCOMPARE(read_bytes(folder + "/" + regression_residuals_name), std::string("old\r\n"));
        // Exactly the three old files remain, so no temporary or half-written file is left in the
        // folder.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files).size(), 3);

        // With no folder at all the first file already fails, so the name given is the report's.
        const RegressionFilesWritten w = write_regression_files(r, "/nonexistent-folder");
        QVERIFY(!w.ok);
        QCOMPARE(w.failed_file, std::string(regression_report_name));
    }
};

// Runs the slots under a QCoreApplication, so no display is needed. The .moc file has to be
// included after the class because the class with Q_OBJECT is defined in this source and not in a
// header.
QTEST_GUILESS_MAIN(TestRegression)
#include "test_regression.moc"
