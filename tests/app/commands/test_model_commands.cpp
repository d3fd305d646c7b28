// Tests of "Modello &ARIMA..." on the real main window: the batch statement model and its words,
// the keys print model writes against the engine's own fit, the files and report it writes, the
// guards that write nothing, the automatic order against every candidate fitted here, and the
// model dialog's proposals.
#include "batch/batch_run.h"
#include "dialogs/model_dialog.h"
#include "timeseries/arima.h"
#include "timeseries/arima_forecast.h"

#include "support/window_fixture.h"

#include <QtTest>

#include <QCheckBox>
#include <QSpinBox>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <random>

using namespace quilmor;

namespace {

// Built before main runs. cleanPath only folds the "/../" parts of the text and never looks at the
// disk, so a missing data file first shows up when init copies it.
const std::string air_passengers =
    QDir::cleanPath(
        QStringLiteral(QUILMOR_TEST_DATA "/../../../engine/timeseries/data/AIRPASS.DAT"))
        .toStdString();

// Blank lines are skipped and trimmed() takes off the "\r" of CRLF files. Text that is no number
// counts as 0, and a file that cannot be opened gives an empty vector.
std::vector<double> read_series(const std::string& path)
{
    std::vector<double> v;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);)
        if (!line.empty() && line != "\r")
            v.push_back(QByteArray::fromStdString(line).trimmed().toDouble());
    return v;
}

// Seventeen significant digits bring a double back exactly, so a model the program fits to the
// file sees the same values as one fitted here to the vector. Binary mode keeps "\r\n" as written.
void write_series(const QString& path, const std::vector<double>& values)
{
    std::ofstream out(path.toStdString(), std::ios::binary);
    for (double v : values)
        out << QByteArray::number(v, 'g', 17).toStdString() << "\r\n";
}

// A file that cannot be opened reads as empty text, so the checks on contents and line counts fail
// for it without a separate test of existence.
std::string read_text(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll().toStdString() : std::string();
}

struct ScriptRun {
    int status = 0;
    std::string out, err;
    // A key printed several times keeps its last value only; a test that needs each one must go
    // through out.
    std::map<std::string, std::string> keys; // "key: value" lines of the output
};

} // namespace

class TestModelCommands : public QObject, protected WindowFixture {
    Q_OBJECT

  private:
    // Runs the lines as one script on the fixture's window, then reads both streams back and
    // splits the output into keys. Two calls in one test share that window.
    ScriptRun run(const std::vector<std::string>& lines)
    {
        ScriptRun r;
        std::FILE* out = std::tmpfile();
        std::FILE* err = std::tmpfile();
        r.status = run_batch_script(*window_, "test", lines, out, err);
        for (std::FILE* f : {out, err}) {
            std::string& text = f == out ? r.out : r.err;
            // The script leaves the stream at its end; rewinding also makes the change from
            // writing to reading valid.
            std::rewind(f);
            char buffer[4096];
            for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, f)) > 0;)
                text.append(buffer, n);
            std::fclose(f);
        }
        std::istringstream in(r.out);
        for (std::string line; std::getline(in, line);) {
            // The split is at the first ": ", so "parameter[1]: ma1" gives the key "parameter[1]"
            // and the value "ma1", and a later ": " stays in the value. Lines without one are
            // found in out alone.
            const std::size_t colon = line.find(": ");
            if (colon != std::string::npos)
                r.keys[line.substr(0, colon)] = line.substr(colon + 2);
        }
        // The fixture's dialogs are made current again before the test goes on, whichever ones the
        // script ran with.
        install_user_dialogs(&dialogs_);
        return r;
    }

    // A missing key gives NaN, which fails the comparison with a finite expected value, where
    // keys.at would throw.
    static double number(const ScriptRun& r, const std::string& key)
    {
        const auto found = r.keys.find(key);
        // The program writes numbers in the C locale, whatever the test's own.
        return found == r.keys.end() ? std::nan("")
                                     : QByteArray::fromStdString(found->second).toDouble();
    }

  private slots:
    void initTestCase() { start_fixture(); }
    void init()
    {
        enter_test_folder();
        QVERIFY(QFile::copy(QString::fromStdString(air_passengers), path("AIRPASS.DAT")));
        open_main_window();
        // The list is read after the copy, so that it can include AIRPASS.DAT.
        refresh_file_list();
    }
    void cleanup() { close_fixture(); }

    void model_statement_prints_the_fit_and_writes_its_files()
    {
        const ScriptRun r = run({"add AIRPASS.DAT", "select AIRPASS.DAT", "command 1024",
                                 "model 0 1 1 0 1 1 12 forecast 6", "print model"});
        QVERIFY2(r.status == 0, r.err.c_str());
        std::vector<double> y = read_series(air_passengers);
        // Does here what command 1024 does to the series in the script, so both fits start from
        // the logarithms.
        for (double& v : y)
            v = std::log(v);
        // The same model as the statement's "0 1 1 0 1 1 12": p, d, q, their seasonal
        // counterparts, then the period. The fields not set here must default to zero or false for
        // the two to agree.
        ArimaOrder o;
        o.d = o.q = o.seasonal_d = o.seasonal_q = 1;
        o.period = 12;
        const ArimaFit fit = fit_arima(y, o);
        const ArimaForecast f = forecast_arima(y, fit, 6);
        QCOMPARE(r.keys.at("order"), std::string("0 1 1 0 1 1 12"));
        QCOMPARE(r.keys.at("parameter[1]"), std::string("ma1"));
        QCOMPARE(r.keys.at("parameter[2]"), std::string("sma1"));
        // One plain difference and one at lag 12 use up 1 + 12 = 13 of the 144 monthly values,
        // leaving 131.
        QCOMPARE(number(r, "observations"), 131.0);
        // The printed keys count from 1 and the engine's vectors from 0, here and for the
        // forecasts below. QCOMPARE allows doubles a relative difference of about 1e-12, so the
        // printed text must carry about that many digits.
        QCOMPARE(number(r, "estimate[1]"), fit.estimates[0]);
        QCOMPARE(number(r, "estimate[2]"), fit.estimates[1]);
        QCOMPARE(number(r, "log_likelihood"), fit.log_likelihood);
        QCOMPARE(number(r, "forecast[6]"), f.point[5]);
        QCOMPARE(number(r, "lower_95[3]"), f.lower_95[2]);
        QVERIFY(r.keys.count("forecast[7]") == 0);
        QVERIFY(r.out.find("text-window: QLarima.txt") != std::string::npos);
        QVERIFY(read_text(path("QLarima.txt")).starts_with("Modello ARIMA(0,1,1)(0,1,1)[12]"));
        for (const char* name : {"QLprev.dat", "QLprev95inf.dat", "QLprev95sup.dat"}) {
            const std::string text = read_text(path(name));
            // One line for each step of the horizon. The suffix in 6L matters: std::count returns
            // a signed long here and QCOMPARE wants both sides of one type.
            QCOMPARE(std::count(text.begin(), text.end(), '\n'), 6L);
        }
        const std::string residuals = read_text(path("QLresarima.dat"));
        QCOMPARE(std::count(residuals.begin(), residuals.end(), '\n'), 131L);
    }

    // Each row pairs a statement with a piece of the error text it must cause; the test looks for
    // that piece anywhere in the error stream.
    void model_guards_write_nothing_data()
    {
        QTest::addColumn<QString>("statement");
        QTest::addColumn<QString>("error");
        // The short series has 20 values, and d = 1 with no seasonal difference costs one: the 19
        // named in the message.
        QTest::newRow("too few values") << "model 2 1 2 2 0 2 12"
                                        << "no model was fitted: Osservazioni insufficienti per il "
                                           "modello ARIMA(2,1,2)(2,0,2)[12]: dopo le differenze ne "
                                           "servono almeno 27, ce ne sono 19";
        // The test recognises this row by its ending "1 0 0" and selects no series for it. Another
        // row ending that way would also run without a series.
        QTest::newRow("no series") << "model 1 0 0"
                                   << "no model was fitted: there is no current series";
        QTest::newRow("too few words") << "model 1 2"
                                       << "wrong words for model";
        QTest::newRow("auto with two orders") << "model auto 1 0"
                                              << "wrong words for model";
        QTest::newRow("an unknown word") << "model 1 0 1 tutto"
                                         << "wrong words for model";
        QTest::newRow("no horizon") << "model 1 0 1 forecast 0"
                                    << "the forecast horizon of model is a whole number";
        QTest::newRow("mean with auto") << "model auto mean"
                                        << "wrong words for model";
    }

    void model_guards_write_nothing()
    {
        QFETCH(QString, statement);
        QFETCH(QString, error);
        write_series(path("CORTA.DAT"), std::vector<double>{1, 3,  2,  5,  4,  6,  5,  8,  7,  9,
                                                            8, 11, 10, 12, 11, 14, 13, 15, 14, 17});
        refresh_file_list();
        std::vector<std::string> lines;
        // The other rows do select the series, so their errors come from the words or the length
        // and not from a missing series.
        if (!statement.endsWith(QStringLiteral("1 0 0")))
            lines = {"add CORTA.DAT", "select CORTA.DAT"};
        lines.push_back(statement.toStdString());
        const ScriptRun r = run(lines);
        QCOMPARE(r.status, 1);
        QVERIFY2(r.err.find(error.toStdString()) != std::string::npos, r.err.c_str());
        for (const char* name :
             {"QLarima.txt", "QLprev.dat", "QLprev95inf.dat", "QLprev95sup.dat", "QLresarima.dat"})
            QVERIFY2(!QFileInfo::exists(path(name)), name);
        // Run on the same window: the refused statement must not have left a model behind that
        // could be printed.
        const ScriptRun printed = run({"print model"});
        QCOMPARE(printed.status, 1);
    }

    // Refits the whole search grid with the engine and expects the program's choice, its AICc and
    // the counts in its report to match. Nothing depends on which random values a standard library
    // draws, since both sides fit the same series.
    void automatic_order_is_the_smallest_aicc_of_every_candidate()
    {
        // An ARMA(1,1) about a level, d given as 0 and no season: the mean is estimated.
        std::mt19937_64 engine(21);
        std::normal_distribution<double> shock(0, 1);
        std::vector<double> y;
        double x = 0, e_before = 0;
        // The first 200 steps only let the start at zero fade; the last 60 are kept, around a
        // level of 10.
        for (int t = 0; t < 260; ++t) {
            const double e = shock(engine);
            x = 0.6 * x + e + 0.4 * e_before;
            e_before = e;
            if (t >= 200)
                y.push_back(10 + x);
        }
        write_series(path("ARMA.DAT"), y);
        refresh_file_list();
        const ScriptRun r =
            run({"add ARMA.DAT", "select ARMA.DAT", "model auto 0 0 0 forecast 3", "print model"});
        QVERIFY2(r.status == 0, r.err.c_str());
        // Every candidate fitted here: p, q <= 5, p + q <= 8 without a season.
        double best = INFINITY;
        std::string best_order;
        int fitted = 0, tried = 0;
        // Of the 36 pairs, (4,5), (5,4) and (5,5) exceed the sum of 8, so 33 are tried. These
        // bounds must stay equal to those of the program's search.
        for (int p = 0; p <= 5; ++p)
            for (int q = 0; q <= 5; ++q) {
                if (p + q > 8)
                    continue;
                ArimaOrder o;
                o.p = p;
                o.q = q;
                o.mean = true;
                // Counted before the fit, so a candidate that fails is in the total but not among
                // the fitted.
                ++tried;
                const ArimaFit fit = fit_arima(y, o);
                if (fit.outcome != ArimaOutcome::fitted)
                    continue;
                ++fitted;
                // On a tie the earlier candidate stays, the one with the smaller p, or with the
                // smaller q for the same p.
                if (fit.aicc < best) {
                    best = fit.aicc;
                    best_order = std::to_string(p) + " 0 " + std::to_string(q) + " 0 0 0 0";
                }
            }
        QCOMPARE(r.keys.at("order"), best_order);
        QCOMPARE(number(r, "aicc"), best);
        const std::string report = read_text(path("QLarima.txt"));
        QVERIFY(report.find("I migliori per AICc:") != std::string::npos);
        QVERIFY(report.find(std::to_string(fitted) + " su " + std::to_string(tried)) !=
                std::string::npos);
        QCOMPARE(r.keys.count("forecast[3]"), std::size_t(1));
    }

    // Command 1010 leaves the forecast view, numbered 11, and command 8011 returns to it while the
    // forecasts belong to the current series. After the second 1024 the same two commands must end
    // in the view that 1010 gave.
    void forecast_view_lasts_until_the_series_changes()
    {
        const ScriptRun r = run({"add AIRPASS.DAT", "select AIRPASS.DAT", "command 1024",
                                 "model 0 1 1 0 1 1 12 forecast 12", "print view", "command 1010",
                                 "print view", "command 8011", "print view", "command 1024",
                                 "command 1010", "command 8011", "print view"});
        QVERIFY2(r.status == 0, r.err.c_str());
        std::vector<std::string> views;
        std::istringstream in(r.out);
        // Taken from the raw output because the map would keep only the last of the four "view"
        // lines.
        for (std::string line; std::getline(in, line);)
            if (line.starts_with("view: "))
                views.push_back(line.substr(6));
        QCOMPARE(views.size(), std::size_t(4));
        QCOMPARE(views[0], std::string("11"));
        QVERIFY(views[1] != "11");
        QCOMPARE(views[2], std::string("11"));
        // Another series (the logarithm taken again): no forecasts of it to show.
        QCOMPARE(views[3], views[1]);
    }

    // Drives the dialog's boxes without showing it and reads the outcome through choices(). The
    // boxes are numbered in the order of the statement's words: 0 is p, 1 is d, 3 is the seasonal
    // p and 6 is the period.
    void dialog_proposes_from_the_period()
    {
        ModelQuestion question;
        question.proposed_period = 12;
        ModelDialog dialog(nullptr, question);
        ModelChoices c = dialog.choices();
        QCOMPARE(c.horizon, 24);
        QCOMPARE(c.order.period, 12);
        QVERIFY(c.order.mean);
        QVERIFY(!c.automatic);
        // Differencing once clears the mean; setting d back to 0 must bring it back without a
        // click on the check box.
        dialog.order_box(1)->setValue(1);
        QVERIFY(!dialog.mean_box()->isChecked());
        QVERIFY(!dialog.choices().order.mean);
        dialog.order_box(1)->setValue(0);
        QVERIFY(dialog.choices().order.mean);
        // Period 0 means no season: the seasonal boxes go out of use and the seasonal orders must
        // read as 0, while p can still be changed.
        dialog.order_box(6)->setValue(0);
        QVERIFY(!dialog.order_box(3)->isEnabled());
        dialog.order_box(0)->setValue(2);
        c = dialog.choices();
        QCOMPARE(c.order.p, 2);
        QCOMPARE(c.order.seasonal_p + c.order.seasonal_d + c.order.seasonal_q, 0);

        ModelQuestion plain;
        // A proposed period of 1 is no season either, so the order gets period 0 and the horizon
        // is 12 instead of the 24 proposed for period 12.
        plain.proposed_period = 1;
        ModelDialog no_season(nullptr, plain);
        QCOMPARE(no_season.choices().horizon, 12);
        QCOMPARE(no_season.choices().order.period, 0);
    }
};

// Supplies main with the QApplication the widgets need. The .moc file is included after it because
// the Q_OBJECT class is declared in a .cpp file.
QTEST_MAIN(TestModelCommands)
#include "test_model_commands.moc"
