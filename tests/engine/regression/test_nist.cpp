// The NIST Statistical Reference Datasets: the 11 linear regression sets through the regression
// and the 9 univariate sets through the series statistics and the autocorrelation, each certified
// value against the log relative error it must reach. Prints the table of the LREs reached.
#include "analysis/spectrum.h"
#include "analysis/statistics.h"
#include "files/series_file.h"
#include "regression/regression.h"

#include <QtTest>

#include <cmath>
#include <fstream>
#include <map>
#include <string>

using namespace quilmor;

namespace {

const std::string nist_dir = QUILMOR_TEST_DATA "/nist/";

std::map<std::string, std::string> certified(const std::string& set)
{
    std::map<std::string, std::string> values;
    std::ifstream in(nist_dir + set + "/certified.txt");
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        const size_t colon = line.find(':');
        if (colon != std::string::npos)
            values[line.substr(0, colon)] = line.substr(colon + 1 + (line[colon + 1] == ' '));
    }
    return values;
}

std::vector<double> series(const std::string& set, const std::string& name)
{
    return load_series_file(nist_dir + set + "/" + name, nullptr).values;
}

// -log10 of the relative error (of the error itself when the certified value is 0), at most 15.
double log_relative_error(double computed, double certified_value)
{
    const double error = certified_value == 0
                             ? std::fabs(computed)
                             : std::fabs(computed - certified_value) / std::fabs(certified_value);
    if (std::isnan(error))
        return 0;
    return error == 0 ? 15.0 : std::min(15.0, -std::log10(error));
}

// The regression of a linear set as the program runs it: the intercept flag as certified, the
// predictor files (or the powers x^1 ... x^d, by std::pow) as the other series.
RegressionResult fit_linear_set(const std::string& set)
{
    const std::map<std::string, std::string> c = certified(set);
    std::vector<RegressionSeries> others;
    if (c.count("degree")) {
        const std::vector<double> x = series(set, "x.dat");
        for (int d = 1; d <= std::stoi(c.at("degree")); ++d) {
            others.push_back({"x" + std::to_string(d), x});
            for (double& v : others.back().values)
                v = std::pow(v, d);
        }
    } else {
        for (int j = 1; QFileInfo::exists(
                 QString::fromStdString(nist_dir + set + "/x" + std::to_string(j) + ".dat"));
             ++j)
            others.push_back(
                {"x" + std::to_string(j), series(set, "x" + std::to_string(j) + ".dat")});
    }
    RegressionOptions options;
    options.intercept = c.at("intercept") == "yes";
    return compute_regression({"y", series(set, "y.dat")}, others, options);
}

// The statistic named as in certified.txt, computed by the program.
double linear_statistic(const RegressionResult& r, const std::string& key)
{
    if (key == "residual_sd")
        return std::sqrt(r.residual_variance);
    if (key == "r_squared")
        return r.inference.r_squared;
    const bool se = key.starts_with("se_b");
    const int j = std::stoi(key.substr(se ? 4 : 1)) - r.first_parameter;
    return se ? r.standard_errors[static_cast<size_t>(j)] : r.coefficients[static_cast<size_t>(j)];
}

double univariate_statistic(const std::vector<double>& y, const std::string& key)
{
    const int n = static_cast<int>(y.size());
    const SeriesStatistics s = compute_statistics(y.data(), n);
    if (key == "mean")
        return s.mean;
    if (key == "std_dev")
        return s.std_dev;
    std::vector<double> acf(y.size()), spectrum(y.size() / 2 + 1);
    std::vector<int> waves(y.size() / 2 + 1);
    compute_autocorrelation_spectrum(y.data(), s, acf.data(), spectrum.data(), waves.data(), n);
    return acf[1];
}

struct LinearSet {
    const char* name;
    double required; // for every coefficient, standard error, residual SD and R^2
};

// The best any method can reach on the doubles a set is held in (its ceiling) is 13.2 to 15 for
// every linear set but Filip (7.6); 10 is asked of those and 7 of Filip.
const LinearSet linear_sets[] = {
    {"norris", 10},   {"pontius", 10},  {"noint1", 10},   {"noint2", 10},
    {"filip", 7},     {"longley", 10},  {"wampler1", 10}, {"wampler2", 10},
    {"wampler3", 10}, {"wampler4", 10}, {"wampler5", 10},
};

struct UnivariateCeiling {
    const char* name;
    double std_dev;         // the ceiling of the standard deviation
    double autocorrelation; // and of the lag-1 autocorrelation; the mean's is 15 for every set
};

const UnivariateCeiling univariate_sets[] = {
    {"pidigits", 15, 15},  {"lottery", 15, 15},      {"lew", 15, 15},
    {"mavro", 13.1, 13.9}, {"michelso", 13.8, 13.4}, {"numacc1", 15, 15},
    {"numacc2", 15, 15},   {"numacc3", 9.5, 12.2},   {"numacc4", 8.3, 11.0},
};

} // namespace

class TestNist : public QObject {
    Q_OBJECT

  private slots:
    void certified_values_data()
    {
        QTest::addColumn<QString>("dataset");
        QTest::addColumn<QString>("statistic");
        QTest::addColumn<double>("certified");
        QTest::addColumn<double>("required");
        for (const LinearSet& set : linear_sets) {
            const std::map<std::string, std::string> c = certified(set.name);
            const int p = std::stoi(c.at("parameters"));
            const int first = c.at("intercept") == "yes" ? 0 : 1;
            std::vector<std::string> keys;
            for (int j = first; j < first + p; ++j)
                keys.push_back("b" + std::to_string(j));
            for (int j = first; j < first + p; ++j)
                keys.push_back("se_b" + std::to_string(j));
            keys.push_back("residual_sd");
            keys.push_back("r_squared");
            for (const std::string& key : keys)
                QTest::addRow("%s %s", set.name, key.c_str())
                    << QString(set.name) << QString::fromStdString(key) << std::stod(c.at(key))
                    << set.required;
        }
        // Within 0.3 of each ceiling.
        for (const UnivariateCeiling& set : univariate_sets) {
            const std::map<std::string, std::string> c = certified(set.name);
            for (auto [key, ceiling] : {std::pair<const char*, double>{"mean", 15.0},
                                        {"std_dev", set.std_dev},
                                        {"autocorrelation_lag1", set.autocorrelation}})
                QTest::addRow("%s %s", set.name, key)
                    << QString(set.name) << QString(key) << std::stod(c.at(key)) << ceiling - 0.3;
        }
    }

    void certified_values()
    {
        QFETCH(QString, dataset);
        QFETCH(QString, statistic);
        QFETCH(double, certified);
        QFETCH(double, required);
        const std::string set = dataset.toStdString();
        const std::string key = statistic.toStdString();
        double computed = 0;
        if (QFileInfo::exists(QString::fromStdString(nist_dir + set + "/x.dat")) ||
            QFileInfo::exists(QString::fromStdString(nist_dir + set + "/x1.dat"))) {
            const RegressionResult r = fit_linear_set(set);
            QCOMPARE(r.outcome, RegressionOutcome::fitted);
            computed = linear_statistic(r, key);
        } else {
            computed = univariate_statistic(series(set, "y.dat"), key);
        }
        const double lre = log_relative_error(computed, certified);
        qInfo("LRE %-10s %-22s %5.1f (at least %4.1f)  %.17g", set.c_str(), key.c_str(), lre,
              required, computed);
        QVERIFY2(lre >= required, qPrintable(QString("LRE %1 below %2").arg(lre).arg(required)));
    }

    // Where a running mean (Welford's steps) is accurate, on data of moderate mean and spread,
    // the statistics agree with it to a few units in the last place (where it loses digits, the
    // rows of certified_values show the statistics at their ceilings).
    void agrees_with_running_mean_where_it_is_accurate()
    {
        auto running = [](const std::vector<double>& v) {
            double mean = v[0], m = 0;
            for (size_t i = 1; i < v.size(); ++i) {
                const double d = v[i] - mean;
                mean += d / static_cast<double>(i + 1);
                m += d * (v[i] - mean);
            }
            return std::pair{mean, std::sqrt(m / static_cast<double>(v.size() - 1))};
        };
        std::vector<double> values;
        unsigned state = 12345;
        for (int i = 0; i < 10000; ++i) {
            state = state * 1103515245u + 12345u;
            values.push_back(50.0 + static_cast<double>(state >> 8) / 16777216.0 * 20.0);
        }
        const SeriesStatistics s =
            compute_statistics(values.data(), static_cast<int>(values.size()));
        const auto [mean, sd] = running(values);
        QVERIFY(std::fabs(s.mean - mean) <= 1e-14 * mean);
        QVERIFY(std::fabs(s.std_dev - sd) <= 1e-13 * sd);
    }
};

QTEST_GUILESS_MAIN(TestNist)
#include "test_nist.moc"
