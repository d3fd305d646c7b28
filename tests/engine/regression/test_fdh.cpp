// Tests of the FDH analysis: worked cases, the 0/0 and non-number rules, agreement with a
// candidate-by-candidate computation, the result files and report against golden files, and
// failed writes.
#include "files/c_format.h"
#include "files/series_file.h"
#include "regression/fdh.h"

#include "support/file_checks.h"
#include "support/recorded_warnings.h"

#include <QtTest>

#include <bit>
#include <clocale>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>

using namespace quilmor;

using Columns = std::vector<std::vector<double>>;
// Lets QTest::addColumn and QFETCH carry Columns inside a QVariant. The macro specialises a Qt
// template, so it has to stay at global scope, outside the unnamed namespace below.
Q_DECLARE_METATYPE(Columns)

namespace {

constexpr double nan_value = std::numeric_limits<double>::quiet_NaN();
constexpr double inf_value = std::numeric_limits<double>::infinity();

// The method as defined, candidate by candidate, with the full score table of each DMU.
FdhResult analyse_directly(const Columns& columns, int m)
{
    // Needs at least one input and one output column (0 < m < width): columns[0], and x(d, 0) and
    // x(d, m) further down, are read with no check.
    const int width = static_cast<int>(columns.size());
    // N is the length of the shortest column; values past it in longer columns are not read.
    size_t n = columns[0].size();
    for (const auto& c : columns)
        n = std::min(n, c.size());
    FdhResult r;
    r.dmu_count = static_cast<int>(n);
    r.input_count = m;
    r.output_count = width - m;
    auto x = [&](size_t row, int c) { return columns[c][row]; };
    for (size_t o = 0; o < n; ++o) {
        int weak = 0;
        int strong = 0;
        // Each candidate starts with the neutral score 1, so the DMU itself and candidates that
        // fail the dominance test cannot lower the minimum taken below.
        std::vector<std::pair<double, double>> scores(n, {1.0, 1.0});
        for (size_t d = 0; d < n; ++d) {
            if (d == o)
                continue;
            // A candidate passes when no input of it is larger and no output of it is smaller. The
            // tests look for a failure, so a comparison with a non-number, being false, lets the
            // candidate through; rewriting them as !(x(o, c) >= x(d, c)) would reject it.
            bool pass = true;
            for (int c = 0; c < m && pass; ++c)
                if (x(o, c) < x(d, c))
                    pass = false;
            for (int c = m; c < width && pass; ++c)
                if (x(o, c) > x(d, c))
                    pass = false;
            if (!pass)
                continue;
            // Counted before any check for a difference, so a DMU equal to this one adds to the
            // weak count as well.
            ++weak;
            // The first ratio is taken unconditionally and later ones only if greater, so the
            // place of a 0/0 matters. Inputs (4, 0) against (2, 0) give 0.5, and the later 0/0
            // fails the > test; inputs (0, 4) against (0, 2) start from a non-number, which 0.5 >
            // NaN does not replace.
            double in = x(d, 0) / x(o, 0);
            for (int c = 1; c < m; ++c)
                if (x(d, c) / x(o, c) > in)
                    in = x(d, c) / x(o, c);
            // The output ratio is turned the other way, own value over the candidate's, so that a
            // dominated DMU scores below 1 here too: output 1 against 4 gives 0.25.
            double out = x(o, m) / x(d, m);
            for (int c = m + 1; c < width; ++c)
                if (x(o, c) / x(d, c) > out)
                    out = x(o, c) / x(d, c);
            // One differing column makes the dominance strong. By !=, −0 and +0 are equal, while a
            // non-number differs from everything, itself included.
            for (int c = 0; c < width; ++c)
                if (x(o, c) != x(d, c)) {
                    ++strong;
                    break;
                }
            // Stored by candidate index, so the scan below meets scores in DMU order, which
            // settles which of two equal zeros is kept.
            scores[d] = {in, out};
        }
        // Starting from 1 caps both measures: an undominated DMU keeps exactly 1, and a score
        // above 1 has no effect.
        double in_measure = 1.0;
        double out_measure = 1.0;
        // Strict < does two jobs: a non-number score is skipped, and between +0 and −0, which
        // compare equal, the first one met stays. The two minima are independent and may come from
        // different candidates.
        for (const auto& [in, out] : scores) {
            if (in < in_measure)
                in_measure = in;
            if (out < out_measure)
                out_measure = out;
        }
        r.strong_counts.push_back(strong);
        r.weak_counts.push_back(weak);
        r.input_measures.push_back(in_measure);
        r.output_measures.push_back(out_measure);
    }
    return r;
}

// Comparing bit patterns tells −0 from +0, which == on doubles does not, and asks for the same
// rounding down to the last bit.
std::vector<uint64_t> bits_of(const std::vector<double>& v)
{
    std::vector<uint64_t> b;
    for (double x : v)
        b.push_back(std::bit_cast<uint64_t>(x));
    return b;
}

// Random DMUs: `kind` 0 draws integers 0 … 4 (many ties, zeros, equal DMUs); 1 draws −1 … 3 with
// −0 and +0 both (infinite ratios, signed zeros); 2 draws reals with every tenth DMU a copy of an
// earlier one; 3 is kind 0 with a few non-numbers; 4 is kind 0 with a few infinities.
Columns random_columns(unsigned seed, int n, int width, int kind)
{
    // The seed fixes the generator's sequence, but the standard leaves the distributions'
    // algorithms to the library, so the values drawn may differ between standard libraries. The
    // tests compare two computations on the same data and don't depend on particular values.
    std::mt19937 gen(seed);
    std::uniform_int_distribution<int> small(0, 4);
    std::uniform_real_distribution<double> real(0.0, 10.0);
    Columns cols(width, std::vector<double>(n));
    // Rows are the outer loop because a copied DMU reads an earlier row, which must be complete in
    // every column by then.
    for (int o = 0; o < n; ++o) {
        // One source row is drawn for the whole DMU, so the copy is equal in all columns. The
        // remainder test makes o at least 9 here, so gen() % o doesn't divide by zero and picks a
        // row from 0 to o − 1.
        const int copy_of = (kind == 2 && o % 10 == 9) ? static_cast<int>(gen() % o) : -1;
        for (int c = 0; c < width; ++c) {
            double v = 0.0;
            switch (kind) {
            case 1:
                v = small(gen) - 1.0;
                // About half of the zeros get a minus sign; the division by such a zero then turns
                // the sign of the infinity.
                if (v == 0.0 && gen() % 2)
                    v = -0.0;
                break;
            case 2:
                v = copy_of >= 0 ? cols[c][copy_of] : real(gen);
                break;
            default:
                // Shared by kinds 0, 3 and 4. The kind is tested before gen() is called, so kind 0
                // makes no extra draws.
                v = small(gen);
                // About one value in 97: some 20 non-numbers in 400 DMUs of 5 columns.
                if (kind == 3 && gen() % 97 == 0)
                    v = nan_value;
                if (kind == 4 && gen() % 53 == 0)
                    v = gen() % 2 ? inf_value : -inf_value;
            }
            cols[c][o] = v;
        }
    }
    return cols;
}

// Other code here relies on this list having five entries: the loop to 5 in
// failed_write_keeps_old_files, and the folder counts "+ 5" and 7. Adding a result file means
// changing those as well.
const char* const result_files[] = {fdh_strong_file, fdh_weak_file, fdh_input_file, fdh_output_file,
                                    fdh_report_file};

} // namespace

// Qt Test runs each private slot as a test, except that a slot ending in _data fills the table for
// the slot of the same name, which then runs once per row. A failed QCOMPARE or QVERIFY returns
// from the slot at once, so code after it is skipped.
class TestFdh : public QObject {
    Q_OBJECT

  private slots:
    // Columns in list order (inputs first), the number of inputs, then per DMU the strong and
    // weak counts and the two measure files' lines.
    void worked_cases_data()
    {
        // The names and types given here must match the QFETCH calls in worked_cases. The four
        // expected strings hold one value per DMU, separated by spaces; the lambda there turns
        // them into file text.
        QTest::addColumn<Columns>("columns");
        QTest::addColumn<int>("inputs");
        QTest::addColumn<QString>("strong");
        QTest::addColumn<QString>("weak");
        QTest::addColumn<QString>("input_measures");
        QTest::addColumn<QString>("output_measures");
        // DMU 0 uses 2 to make 1 and DMU 1 uses 1 to make 1, so DMU 0 is dominated with input
        // score 1/2 and output score 1/1. DMU 1 has no dominator and keeps 1.
        QTest::newRow("more input, same output") << Columns{{2, 1}, {1, 1}} << 1 << "1 0"
                                                 << "1 0"
                                                 << "0.500000 1.000000"
                                                 << "1.000000 1.000000";
        QTest::newRow("same input, more output") << Columns{{1, 1}, {1, 4}} << 1 << "1 0"
                                                 << "1 0"
                                                 << "1.000000 1.000000"
                                                 << "0.250000 1.000000";
        // Each DMU passes the test against the other, hence weak 1 for both, but no column
        // differs, hence strong 0.
        QTest::newRow("equal DMUs: weak, not strong") << Columns{{3, 3}, {5, 5}} << 1 << "0 0"
                                                      << "1 1"
                                                      << "1.000000 1.000000"
                                                      << "1.000000 1.000000";
        QTest::newRow("two inputs: largest ratio") << Columns{{4, 2}, {2, 1}, {7, 7}} << 2 << "1 0"
                                                   << "1 0"
                                                   << "0.500000 1.000000"
                                                   << "1.000000 1.000000";
        // DMU 0 scores 8/10 and 6/10 and keeps 0.6; DMU 1 is dominated only by DMU 2, with 6/8 =
        // 0.75.
        QTest::newRow("several dominators: smallest score")
            << Columns{{10, 8, 6}, {1, 1, 1}} << 1 << "2 1 0"
            << "2 1 0"
            << "0.600000 0.750000 1.000000"
            << "1.000000 1.000000 1.000000";
        // The input score is 0/0, which is not less than 1, so the measure stays 1; the output
        // score 1/2 still counts.
        QTest::newRow("zero input, 0/0 score ignored") << Columns{{0, 0}, {1, 2}} << 1 << "1 0"
                                                       << "1 0"
                                                       << "1.000000 1.000000"
                                                       << "0.500000 1.000000";
        // The second input alone would give 2/4 = 0.5, but it cannot replace the non-number from
        // the first. The next row swaps the two inputs and gets 0.5.
        QTest::newRow("0/0 in the first input voids the whole score")
            << Columns{{0, 0}, {4, 2}, {1, 1}} << 2 << "1 0"
            << "1 0"
            << "1.000000 1.000000"
            << "1.000000 1.000000";
        QTest::newRow("0/0 in a later input never replaces the maximum")
            << Columns{{4, 2}, {0, 0}, {1, 1}} << 2 << "1 0"
            << "1 0"
            << "0.500000 1.000000"
            << "1.000000 1.000000";
        QTest::newRow("0/0 in the first output voids the whole score")
            << Columns{{1, 1}, {0, 0}, {2, 4}} << 1 << "1 0"
            << "1 0"
            << "1.000000 1.000000"
            << "1.000000 1.000000";
        QTest::newRow("0/0 in a later output never replaces the maximum")
            << Columns{{1, 1}, {2, 4}, {0, 0}} << 1 << "1 0"
            << "1 0"
            << "1.000000 1.000000"
            << "0.500000 1.000000";
        // NaN < 5 is false, so DMU 1 dominates DMU 0 and, as NaN != 5, strongly. The input score
        // 5/NaN is a non-number and leaves 1; the output score is 1/2. The other way round, output
        // 2 > 1 fails DMU 0 as a candidate.
        QTest::newRow("non-number input never fails a test")
            << Columns{{nan_value, 5}, {1, 2}} << 1 << "1 0"
            << "1 0"
            << "1.000000 1.000000"
            << "0.500000 1.000000";
        // −1/0 is minus infinity, below any finite score. The four spaces pad it to the eight
        // characters of 0.500000; split drops them and the lambda in worked_cases puts them back.
        QTest::newRow("negative input over zero: minus infinity")
            << Columns{{0, -1}, {1, 1}} << 1 << "1 0"
            << "1 0"
            << "    -inf 1.000000"
            << "1.000000 1.000000";
        // DMU 0 scores 0/4 = +0 and then −0/4 = −0, which is not less, so +0 stays. DMUs 1 and 2
        // compare equal, giving weak 1 and strong 0, and their score against each other is 0/0.
        // The next row swaps the zeros and expects −0.
        QTest::newRow("equal zero scores: the first candidate's sign")
            << Columns{{4, 0.0, -0.0}, {1, 1, 1}} << 1 << "2 0 0"
            << "2 1 1"
            << "0.000000 1.000000 1.000000"
            << "1.000000 1.000000 1.000000";
        QTest::newRow("equal zero scores, other order")
            << Columns{{4, -0.0, 0.0}, {1, 1, 1}} << 1 << "2 0 0"
            << "2 1 1"
            << "-0.000000 1.000000 1.000000"
            << "1.000000 1.000000 1.000000";
        // The third input value has no matching output. N is 2, so the 0 does not become a
        // dominator.
        QTest::newRow("shortest column sets N") << Columns{{2, 1, 0}, {1, 1}} << 1 << "1 0"
                                                << "1 0"
                                                << "0.500000 1.000000"
                                                << "1.000000 1.000000";
    }

    void worked_cases()
    {
        QFETCH(Columns, columns);
        QFETCH(int, inputs);
        QFETCH(QString, strong);
        QFETCH(QString, weak);
        QFETCH(QString, input_measures);
        QFETCH(QString, output_measures);
        // Builds the expected file: one value per line, each ended by CR LF, the last one
        // included, with -inf padded to eight characters.
        auto lines = [](const QString& s) {
            return s.split(' ', Qt::SkipEmptyParts)
                       .join("\r\n")
                       .replace("-inf", "    -inf")
                       .toStdString() +
                   "\r\n";
        };
        const FdhResult r = analyse_fdh(columns, inputs);
        QCOMPARE(format_fdh_count_file(r.strong_counts), lines(strong));
        QCOMPARE(format_fdh_count_file(r.weak_counts), lines(weak));
        QCOMPARE(format_fdh_measure_file(r.input_measures), lines(input_measures));
        QCOMPARE(format_fdh_measure_file(r.output_measures), lines(output_measures));
    }

    void measures_ignore_process_locale()
    {
        // setlocale returns null when the locale is unknown, hence the skip. Italian writes a
        // decimal comma, so formatting that followed the process locale would give 0,500000.
        if (!std::setlocale(LC_ALL, "it_IT.UTF-8"))
            QSKIP("the it_IT.UTF-8 locale is not installed (scripts/setup.sh generates it)");
        const std::string text = format_fdh_measure_file({0.5, 1.0});
        // Reset before the comparison, since a failing QCOMPARE leaves the slot and later tests
        // would then run under the Italian locale.
        std::setlocale(LC_ALL, "C");
        QCOMPARE(text, std::string("0.500000\r\n1.000000\r\n"));
    }

    void no_inputs_or_no_outputs_give_nothing()
    {
        const Columns cols{{1, 2}, {3, 4}};
        QCOMPARE(analyse_fdh(cols, 0).dmu_count, 0);
        QCOMPARE(analyse_fdh(cols, 2).dmu_count, 0);
        // There is one input and one output here, but the empty column brings N down to 0.
        QCOMPARE(analyse_fdh(Columns{{1, 2}, {}}, 1).dmu_count, 0);
    }

    void agrees_with_direct_method_data()
    {
        QTest::addColumn<unsigned>("seed");
        QTest::addColumn<int>("dmus");
        QTest::addColumn<int>("inputs");
        QTest::addColumn<int>("outputs");
        QTest::addColumn<int>("kind");
        // The seeds carry the u suffix because Qt Test requires the streamed type to be exactly
        // the column's declared type, unsigned.
        QTest::newRow("small integers, 3 in 2 out") << 1u << 400 << 3 << 2 << 0;
        QTest::newRow("small integers, 1 in 1 out") << 2u << 300 << 1 << 1 << 0;
        QTest::newRow("small integers, 2 in 4 out") << 3u << 300 << 2 << 4 << 0;
        QTest::newRow("negatives and signed zeros") << 4u << 400 << 2 << 2 << 1;
        QTest::newRow("reals with copies") << 5u << 500 << 3 << 2 << 2;
        QTest::newRow("reals, 1 in 1 out") << 6u << 500 << 1 << 1 << 2;
        QTest::newRow("with non-numbers") << 7u << 400 << 3 << 2 << 3;
        QTest::newRow("with infinities") << 8u << 400 << 3 << 2 << 4;
    }

    void agrees_with_direct_method()
    {
        QFETCH(unsigned, seed);
        QFETCH(int, dmus);
        QFETCH(int, inputs);
        QFETCH(int, outputs);
        QFETCH(int, kind);
        const Columns cols = random_columns(seed, dmus, inputs + outputs, kind);
        const FdhResult expected = analyse_directly(cols, inputs);
        const FdhResult got = analyse_fdh(cols, inputs);
        QCOMPARE(got.dmu_count, dmus);
        QCOMPARE(got.strong_counts, expected.strong_counts);
        QCOMPARE(got.weak_counts, expected.weak_counts);
        // The measures are compared by bits, so the signs of zeros must agree as well; this
        // matters most for the kind that mixes −0 and +0.
        QCOMPARE(bits_of(got.input_measures), bits_of(expected.input_measures));
        QCOMPARE(bits_of(got.output_measures), bits_of(expected.output_measures));
        // With no dominated DMUs both methods would return counts of 0 and measures of 1, and the
        // agreement would show little. For 400 DMUs more than 40 must be dominated.
        int dominated = 0;
        for (int w : got.weak_counts)
            dominated += w > 0;
        QVERIFY2(dominated > dmus / 10, "the data should hold dominated DMUs");
    }

    void progress_steps_once_per_dmu()
    {
        // Both calls go into one list, so the comparison checks their order as well as their
        // number: start with the total first, then single steps that add up to it.
        struct Calls : ProgressSink {
            QList<QPair<int, int>> calls; // (0, total) for start, (steps, 0) for advance
            void start(int total) override { calls.append({0, total}); }
            void advance(int steps) override { calls.append({steps, 0}); }
        } progress;
        analyse_fdh(Columns{{1, 2, 3}, {1, 1, 1}}, 1, &progress);
        QCOMPARE(progress.calls, (QList<QPair<int, int>>{{0, 3}, {1, 0}, {1, 0}, {1, 0}}));
    }

    // The keys of print fdh are the report's numbers in its order, each as the report writes it;
    // the report lists as many inputs and outputs as those keys count, and N is the shortest
    // column's length.
    void keys_agree_with_report_data()
    {
        QTest::addColumn<Columns>("columns");
        QTest::addColumn<int>("inputs");
        QTest::newRow("one input, one output") << Columns{{2, 1, 3}, {1, 1, 2}} << 1;
        // The second input has three values, so N is 3 although the first column has four and the
        // third five.
        QTest::newRow("two inputs, three outputs, shortest sets N")
            << Columns{{2, 1, 3, 4}, {1, 1, 2}, {5, 6, 7, 8, 9}, {1, 2, 3, 4}, {0, 1, 0, 1}} << 2;
        QTest::newRow("three inputs, one output, one DMU")
            << Columns{{2}, {1}, {4, 4}, {7, 7, 7}} << 3;
    }

    void keys_agree_with_report()
    {
        QFETCH(Columns, columns);
        QFETCH(int, inputs);
        std::vector<std::string> names;
        // Each name carries its column's index, so a name listed twice, left out or out of order
        // shows in the last comparison.
        for (std::size_t i = 0; i < columns.size(); ++i)
            names.push_back("serie " + std::to_string(i) + ".dat");
        std::size_t shortest = columns[0].size();
        for (const auto& column : columns)
            shortest = std::min(shortest, column.size());
        const ResultDescription d = describe_fdh(analyse_fdh(columns, inputs), names);
        QCOMPARE(d.word, std::string("fdh"));
        QCOMPARE(d.report_name, std::string(fdh_report_file));

        // The report's numbers in order; under each count of series, the names it counts.
        const QStringList lines = QString::fromStdString(d.report).split("\r\n");
        QStringList numbers;
        QStringList listed;
        QStringList listed_counts;
        // Matches the line with the DMU count and the two headings with a count of series. The
        // anchors demand the whole line, so any change to the report's wording must be made here
        // too.
        const QRegularExpression number_line(
            "^(?:Punteggi sulla frontiera FDH per (\\d+) DMUs\\.|(?:Input|Output) (\\d+):)$");
        for (qsizetype i = 0; i < lines.size(); ++i) {
            const QRegularExpressionMatch m = number_line.match(lines[i]);
            if (!m.hasMatch())
                continue;
            // Only one of the two groups takes part in a match and the other yields an empty
            // string, so joining them gives the number.
            numbers << m.captured(1) + m.captured(2);
            if (lines[i].startsWith("Punteggi"))
                continue;
            // The names run from the line after the heading to the next empty line. With the
            // heading at index 5, names at 6 and 7 and a blank at 8, the count is 8 − 5 − 1 = 2.
            qsizetype j = i + 1;
            for (; j < lines.size() && !lines[j].isEmpty(); ++j)
                listed << lines[j];
            listed_counts << QString::number(j - i - 1);
        }
        QStringList keys;
        QStringList values;
        for (const ResultKey& k : d.keys) {
            keys << QString::fromStdString(k.key);
            // Printed without decimals, so 3 becomes "3" and can be compared as text with the
            // digits taken from the report.
            values << QString::fromStdString(c_format("%.0f", k.value));
        }
        QCOMPARE(keys, (QStringList{"dmus", "inputs", "outputs"}));
        QCOMPARE(values, numbers);
        // mid(1) drops the DMU count, which has no list of names under it.
        QCOMPARE(listed_counts, numbers.mid(1));
        // Checks the values against the columns themselves; the comparisons above would also hold
        // if keys and report shared the same wrong number.
        QCOMPARE(values, (QStringList{QString::number(shortest), QString::number(inputs),
                                      QString::number(columns.size() - inputs)}));
        QStringList all_names;
        for (const std::string& name : names)
            all_names << QString::fromStdString(name);
        QCOMPARE(listed, all_names);
    }

    // Each case folder holds the series files of the entries and expected/ with the five files.
    void files_and_report_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QStringList>("entries");
        QTest::addColumn<int>("inputs");
        const QStringList entries{"a.dat", "b.dat", "produzione_totale.dat"};
        // The first `inputs` entries are inputs and the rest outputs: here a.dat against the other
        // two, in the next row a.dat and b.dat against the last.
        QTest::newRow("cursor on a") << "cursor_on_a" << entries << 1;
        QTest::newRow("cursor on b") << "cursor_on_b" << entries << 2;
    }

    void files_and_report()
    {
        QFETCH(QString, folder);
        QFETCH(QStringList, entries);
        QFETCH(int, inputs);
        const QString source = QString(QUILMOR_TEST_DATA) + "/fdh/" + folder;
        // The run writes its results beside the series, so it works on copies in a temporary
        // folder, which is removed when dir goes out of scope.
        QTemporaryDir dir;
        std::vector<std::string> names;
        for (const QString& e : entries) {
            QVERIFY(QFile::copy(source + "/" + e, dir.filePath(e)));
            names.push_back(e.toStdString());
        }
        const FdhRun run = run_fdh_files(dir.path().toStdString(), names, inputs, nullptr);
        QVERIFY(run.written);
        QVERIFY(run.failed_file.empty());
        // The report text handed back must equal, byte for byte, the report on disk, which the
        // loop below compares with the golden file.
        QCOMPARE(run.description.report, read_bytes(dir.filePath(fdh_report_file).toStdString()));
        for (const char* file : result_files)
            QCOMPARE(read_bytes(dir.filePath(file).toStdString()),
                     read_bytes((source + "/expected/" + file).toStdString()));
        // The copied series plus the five results and nothing else, so a leftover temporary file
        // would fail here.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files).size(), entries.size() + 5);
    }

    void nothing_written_without_outputs_or_dmus()
    {
        QTemporaryDir dir;
        write_bytes(dir.filePath("a.dat"), "1\r\n2\r\n");
        write_bytes(dir.filePath("c.dat"), "3\r\n4\r\n");
        write_bytes(dir.filePath("empty.dat"), "");
        RecordedWarnings warnings;
        const std::string folder = dir.path().toStdString();

        // Two names with two inputs, then one name with one input, leave no outputs. The result is
        // empty and no warning is given, as the check below confirms.
        QCOMPARE(run_fdh_files(folder, {"a.dat", "c.dat"}, 2, &warnings).result.dmu_count, 0);
        QCOMPARE(run_fdh_files(folder, {"a.dat"}, 1, &warnings).result.dmu_count, 0);
        QVERIFY(warnings.shown.isEmpty());

        // One missing series stops the whole run, even though a.dat and c.dat would be enough for
        // one input and one output.
        FdhRun run = run_fdh_files(folder, {"a.dat", "missing.dat", "c.dat"}, 1, &warnings);
        QCOMPARE(run.result.dmu_count, 0);
        QVERIFY(!run.written);
        QCOMPARE(warnings.shown, QStringList{"open missing.dat"});
        // An empty file opens, but its column has no values, so N is 0.
        run = run_fdh_files(folder, {"a.dat", "empty.dat"}, 1, &warnings);
        QCOMPARE(run.result.dmu_count, 0);
        // Still only the three series files: none of the four runs created a result file.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files).size(), 3);
    }

    void failed_write_keeps_old_files()
    {
        QTemporaryDir dir;
        const std::string folder = dir.path().toStdString();
        write_bytes(dir.filePath("x.dat"), "2\r\n1\r\n");
        write_bytes(dir.filePath("y.dat"), "1\r\n1\r\n");
        const std::vector<std::string> names{"x.dat", "y.dat"};
        // A complete first run puts five files in place; their bytes are kept in `old` to compare
        // after the failed run.
        QVERIFY(run_fdh_files(folder, names, 1, nullptr).written);
        std::vector<std::string> old;
        for (const char* file : result_files)
            old.push_back(read_bytes(dir.filePath(file).toStdString()));

        // 300 DMUs that dominate one another nowhere: the count files ("0" per line, 900 bytes)
        // fit under the limit, the first measure file (10 bytes per line) does not.
        std::string rising;
        // Both series hold the same rising numbers, so a DMU with less input has less output too.
        // Against DMU 5, DMU 4 passes on input but fails on output, as 5 > 4.
        for (int i = 1; i <= 300; ++i)
            rising += std::to_string(i) + "\r\n";
        // Written before the limit applies: at 27 + 360 + 1005 = 1392 bytes, each series is itself
        // above 1024.
        write_bytes(dir.filePath("x.dat"), rising);
        write_bytes(dir.filePath("y.dat"), rising);
        // The lambda gives 0 only if the run reports failure and also names the input measure
        // file, so a run stopped at another file shows up as 1.
        const int code = exit_status_with_file_limit(1024, [&] {
            const FdhRun run = run_fdh_files(folder, names, 1, nullptr);
            return !run.written && run.failed_file == fdh_input_file ? 0 : 1;
        });
        QCOMPARE(code, 0);
        // The files are replaced together: the count files that fitted are not put in place.
        for (int i = 0; i < 5; ++i)
            QCOMPARE(read_bytes(dir.filePath(result_files[i]).toStdString()), old[i]);
        // Two series and five results: the failed run left no partly written file behind.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files).size(), 7);

        std::string failed;
        // The folder does not exist, so the first file fails; the name reported shows that the
        // strong counts are the first to be written.
        QVERIFY(!write_fdh_files("/nonexistent-folder", FdhResult{}, {}, &failed));
        QCOMPARE(failed, std::string(fdh_strong_file));
    }
};

// Runs the tests under QCoreApplication, so no display is needed. The .moc include after it is
// required because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestFdh)
#include "test_fdh.moc"
