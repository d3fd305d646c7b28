// Tests of the series file format, safe file replacement and C-locale formatting.
#include "files/c_format.h"
#include "files/existing_name.h"
#include "files/file_identity.h"
#include "files/number_text.h"
#include "files/replace_file.h"
#include "files/series_file.h"
#include "files/shortest_decimal.h"

#include "support/file_checks.h"
#include "support/memory_limit.h"
#include "support/recorded_warnings.h"

#include <QtTest>

#include <bit>
#include <charconv>
#include <clocale>
#include <cmath>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <fstream>
#include <limits>
#include <random>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

using namespace quilmor;

namespace {

using Values = std::vector<double>;

// The text std::to_chars writes for `value` without a format or a precision.
std::string to_chars_text(double value)
{
    // No terminating zero is written by std::to_chars, so the string is built from the start of
    // the buffer and the returned end. The longest shortest-form double, such as
    // -2.2250738585072014e-308, takes 24 characters, so 64 leave ample room and the error code
    // needs no look.
    char buffer[64];
    return std::string(buffer, std::to_chars(buffer, buffer + sizeof buffer, value).ptr);
}

// The nearest double to the decimal `text`, as std::from_chars reads it.
double decimal_value(const std::string& text)
{
    // The sign is taken off here and put back by negation, so "-0" comes back as -0.0. The bool
    // serves as an offset of 1 or 0 into the text. An empty string is within bounds too, because
    // text[0] is then the zero character.
    const bool negative = text[0] == '-';
    double value = 0;
    std::from_chars(text.data() + negative, text.data() + text.size(), value);
    return negative ? -value : value;
}

// A decimal of `digits` random digits (the first not 0) times 10^exponent, with a random sign.
double random_decimal(std::mt19937_64& random, int digits, int exponent)
{
    // Sign, first digit and further digits each use up one draw in this order, so a fixed seed
    // gives the same decimals on every run. Changing the order or number of draws changes every
    // value after it.
    std::string text = random() % 2 ? "-" : "";
    text += static_cast<char>('1' + random() % 9);
    for (int k = 1; k < digits; ++k)
        text += static_cast<char>('0' + random() % 10);
    // The exponent scales the digits read as a whole number, not as d.ddd: three digits 407 with
    // exponent -5 become "407e-5", that is 0.00407. Seventeen digits with exponent 45 therefore
    // reach almost 10^62.
    return decimal_value(text + 'e' + std::to_string(exponent));
}

// The expected file: each value through printf's "%f" in the C locale, then CR LF.
std::string printf_series(const Values& values)
{
    // c_append adds to the end of the text, so one string collects all lines. An empty series
    // gives an empty text, and the last value gets its CR LF like the others.
    std::string text;
    for (double v : values)
        c_append(text, "%f\r\n", v);
    return text;
}

} // namespace

// Test columns and QFETCH carry their values in a QVariant, which needs these types known to Qt's
// meta-type system. The macro has to stand at global scope, hence after the unnamed namespace is
// closed.
Q_DECLARE_METATYPE(std::string)
Q_DECLARE_METATYPE(Values)

class TestFiles : public QObject {
    Q_OBJECT

  private slots:
    // Qt Test calls a slot whose name ends in _data first, then runs the slot of the same name
    // once for each row. Names in both columns are relative to the temporary folder that the test
    // fills with A.dat, b.DAT, c.dat, C.DAT, sub/X.DAT and one name beyond ASCII.
    void existing_file_name_ignores_letter_case_data()
    {
        QTest::addColumn<QString>("asked");
        QTest::addColumn<QString>("found"); // empty: no such file
        QTest::newRow("as spelled") << "A.dat"
                                    << "A.dat";
        QTest::newRow("another case") << "a.DAT"
                                      << "A.dat";
        QTest::newRow("suffix only") << "B.dat"
                                     << "b.DAT";
        // Neither c.dat nor C.DAT is spelled like the request, so the order of bytes decides: 'C'
        // is 0x43 and 'c' is 0x63, which puts C.DAT first.
        QTest::newRow("two spellings: the first in byte order") << "c.Dat"
                                                                << "C.DAT";
        // An exact spelling wins over the byte order: C.DAT sorts earlier, yet c.dat is the answer
        // because it stands there as asked.
        QTest::newRow("either spelling as it stands") << "c.dat"
                                                      << "c.dat";
        QTest::newRow("none") << "d.dat"
                              << "";
        QTest::newRow("a longer name is another") << "A.dat2"
                                                  << "";
        QTest::newRow("in a folder") << "sub/x.dat"
                                     << "sub/X.DAT";
        QTest::newRow("a folder that is not there") << "none/x.dat"
                                                    << "";
        // The request holds the capital letter, bytes C3 88 in UTF-8, while the folder holds the
        // small one, bytes C3 A8. Only ASCII letters are matched across case, so these differ
        // although ".dat" and ".DAT" would agree.
        QTest::newRow("letters beyond ASCII compared as they are")
            << QString::fromUtf8("\u00C8.dat") << "";
    }

    void existing_file_name_ignores_letter_case()
    {
        QFETCH(QString, asked);
        QFETCH(QString, found);
        QTemporaryDir dir;
        const std::string root = dir.path().toStdString() + "/";
        QVERIFY(QDir(dir.path()).mkdir("sub"));
        // The folder sub has to exist before its file is written, as replace_file fails for a
        // folder that is not there. The loop needs a file system that tells c.dat from C.DAT,
        // since otherwise the two would be one file.
        for (const char* name : {"A.dat", "b.DAT", "c.dat", "C.DAT", "sub/X.DAT", "\xC3\xA8.DAT"})
            QVERIFY(replace_file(root + name, "1\r\n"));
        const std::string answer = existing_file_name(root + asked.toStdString());
        // With an empty `found` the expected answer is the empty string, not the root folder
        // alone. A found name comes back with the folder part as it was given and only the file
        // name in its stored spelling.
        QCOMPARE(answer, found.isEmpty() ? std::string() : root + found.toStdString());
    }

    void replace_file_replaces_whole_contents()
    {
        QTemporaryDir dir;
        const std::string path = dir.filePath("a.dat").toStdString();
        // The first call finds no file and creates it. The second text is shorter, 3 bytes against
        // 7, so a write over the old bytes without cutting the file would leave a tail of "first"
        // for the comparison to catch.
        QVERIFY(replace_file(path, "first\r\n"));
        QVERIFY(replace_file(path, "2\r\n"));
        QCOMPARE(read_bytes(path), std::string("2\r\n"));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files).size(), 1);
    }

    void failed_write_keeps_old_file()
    {
        QTemporaryDir dir;
        const std::string path = dir.filePath("a.dat").toStdString();
        QVERIFY(replace_file(path, "old\r\n"));
        // The text has 65536 bytes against a limit of 1024, so the write has to fail partway. The
        // old file is written before that, outside the limit. A single file in the folder
        // afterwards shows that the failed attempt left no second one behind.
        const std::string big(1 << 16, 'x');
        QVERIFY(!in_child_with_file_limit(1024, [&] { return replace_file(path, big); }));
        QCOMPARE(read_bytes(path), std::string("old\r\n"));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files).size(), 1);
    }

    void unwritable_folder_fails()
    {
        // Both a path in a folder that does not exist and an empty path are reported through the
        // return value; no exception is expected.
        QVERIFY(!replace_file("/nonexistent-folder/a.dat", "1\r\n"));
        QVERIFY(!replace_file("", "1\r\n"));
    }

    void c_format_ignores_process_locale()
    {
        // This locale writes a decimal comma, so plain printf would give "1,500000" and expose any
        // dependence on the process locale. setlocale returns null when the locale cannot be set,
        // and the test is then skipped, because under the C locale it would prove nothing.
        if (!std::setlocale(LC_ALL, "it_IT.UTF-8"))
            QSKIP("the it_IT.UTF-8 locale is not installed (scripts/setup.sh generates it)");
        QCOMPARE(c_format("%f", 1.5), std::string("1.500000"));
        std::string s = "x=";
        // The number has 11 characters and is padded to the width of 12, which explains the blank
        // after "x=". With the 300 letters the result is 2 + 12 + 1 + 300 = 315 characters long,
        // and c_append has to keep the text already in the string.
        c_append(s, "%12.4e|%s", -0.000123, std::string(300, 'y').c_str());
        QCOMPARE(s, "x= -1.2300e-04|" + std::string(300, 'y'));
        // The locale belongs to the whole process, so it is put back for the tests that run after
        // this one.
        std::setlocale(LC_ALL, "C");
    }

    // The rows fix where reading stops and what is left: leading white space is skipped, one sign
    // is allowed, and the longest valid decimal from there counts. Text without any digits gives 0
    // rather than an error, so callers cannot tell "." from "0" by the result.
    void decimal_prefix_data()
    {
        QTest::addColumn<std::string>("text");
        QTest::addColumn<double>("expected");
        const double inf = std::numeric_limits<double>::infinity();
        QTest::newRow("plain") << std::string("1.5") << 1.5;
        QTest::newRow("leading blanks and tab") << std::string("  \t-2.25") << -2.25;
        QTest::newRow("leading line feed") << std::string("\n\v\f 8") << 8.0;
        QTest::newRow("plus sign") << std::string("+3") << 3.0;
        QTest::newRow("decimal comma stops") << std::string("1,5") << 1.0;
        QTest::newRow("exponent") << std::string("1E+2x") << 100.0;
        QTest::newRow("lower-case exponent") << std::string("-2.5e-3") << -0.0025;
        // An exponent without digits is not part of the number, so "7e+" reads as 7 and is not
        // refused. In the next row the letter stands before any digit, which leaves nothing to
        // read and gives 0.
        QTest::newRow("incomplete exponent") << std::string("7e+") << 7.0;
        QTest::newRow("bare exponent letter") << std::string("E5") << 0.0;
        QTest::newRow("point first") << std::string("-.5") << -0.5;
        QTest::newRow("point last") << std::string("5.") << 5.0;
        QTest::newRow("second point stops") << std::string("1.2.3") << 1.2;
        QTest::newRow("point alone") << std::string(".") << 0.0;
        QTest::newRow("sign alone") << std::string("-") << 0.0;
        QTest::newRow("two signs") << std::string("+-1") << 0.0;
        QTest::newRow("empty") << std::string() << 0.0;
        QTest::newRow("inf word") << std::string(" inf") << 0.0;
        QTest::newRow("nan word") << std::string("nan") << 0.0;
        QTest::newRow("hexadecimal") << std::string("0x1A") << 0.0;
        // The length 3 is given because a string made from the literal alone would end at the zero
        // byte. The literal is split so that the 5 is a character of its own: "\05" in one piece
        // would be a single octal escape.
        QTest::newRow("zero byte stops") << std::string("4\0"
                                                        "5",
                                                        3)
                                         << 4.0;
        // Values too large for a double become infinity with their sign, and those too small
        // become 0. std::from_chars by itself only reports such a range error and leaves its
        // target unchanged, so these rows pin down a choice of the parser.
        QTest::newRow("overflow") << std::string("1e400") << inf;
        QTest::newRow("overflow by digits") << "-1" + std::string(400, '0') << -inf;
        QTest::newRow("underflow") << std::string("1e-400") << 0.0;
        QTest::newRow("subnormal") << std::string("4e-320") << 4e-320;
        // The exponent has 20 digits and does not fit in 64 bits, so reading it into an integer
        // must not wrap around. In the row after it the digits are all 0, so the value stays 0
        // however large the exponent is.
        QTest::newRow("huge exponent field") << std::string("1e-99999999999999999999") << 0.0;
        QTest::newRow("zero with big exponent") << std::string("0e99999") << 0.0;
        // Digits and exponent have to be weighed together: 500 zeros after the point and then a 1
        // make 10^-501, and the exponent 501 brings that back to 1. Cutting off the digits or the
        // exponent early would give 0 or infinity.
        QTest::newRow("long mantissa") << "0." + std::string(500, '0') + "1e501" << 1.0;
    }

    void decimal_prefix()
    {
        QFETCH(std::string, text);
        QFETCH(double, expected);
        // QCOMPARE allows doubles a small relative difference and takes 0.0 and -0.0 as equal.
        // This test is therefore about where reading stops and which value results; the last bit
        // and the sign of zero are compared in plain_decimals_read_to_the_bit.
        QCOMPARE(parse_decimal_prefix(text), expected);
    }

    // Plain decimals (no exponent) are the bulk of every series file: their value is, to the
    // bit, the nearest double std::from_chars gives, at the edges of exactness too (2^53, the
    // 22nd decimal, 19 and 20 digits) and over many random ones, signs and zeros included.
    void plain_decimals_read_to_the_bit()
    {
        // The reference strips the sign before std::from_chars, which takes no leading plus, and
        // negates afterwards so that "-0.000000" becomes -0.0. The general format accepts text
        // with and without an exponent, as the list holds "5e-324" too.
        const auto reference = [](const std::string& text) {
            std::size_t start = text.find_first_not_of("+-");
            double value = 0;
            std::from_chars(text.data() + start, text.data() + text.size(), value,
                            std::chars_format::general);
            return text[0] == '-' ? -value : value;
        };
        // Above 2^53 = 9007199254740992 only even integers are doubles at first. 9007199254740993
        // lies midway between two of them and rounds to the even significand, giving ...992, while
        // ...995 goes up to ...996. Reading digits into a double one by one could miss such ties.
        std::vector<std::string> texts = {"9007199254740992",
                                          "9007199254740993",
                                          "9007199254740995",
                                          "-9007199254740993.0",
                                          "900719925474099.3",
                                          "0.1",
                                          "0.3",
                                          "2.675",
                                          "1.0000000000000000000001",
                                          "0.0000000000000000000001",
                                          "0.00000000000000000000001",
                                          "1234567890123456789",
                                          "12345678901234567890",
                                          "9999999999999999999",
                                          "-0.000000",
                                          "0",
                                          "123456.789012",
                                          "5e-324"};
        std::mt19937_64 random(11);
        for (int i = 0; i < 200000; ++i) {
            std::string text = random() % 2 ? "-" : "";
            // Up to 11 digits before the point and up to 24 after it, 35 in all, cover numbers
            // that fit in 64 bits as well as many that do not. The seed is fixed, so a failing
            // text turns up again on the next run.
            const int whole = static_cast<int>(random() % 12);
            const int fraction = static_cast<int>(random() % 25);
            for (int k = 0; k < whole; ++k)
                text += static_cast<char>('0' + random() % 10);
            text += '.';
            for (int k = 0; k < fraction; ++k)
                text += static_cast<char>('0' + random() % 10);
            // With no digit on either side the text would be "." or "-.", which is not a decimal,
            // so it is left out. A point with digits on one side only, such as "12." or ".5",
            // stays in.
            if (whole + fraction > 0)
                texts.push_back(text);
        }
        for (const std::string& text : texts) {
            const double got = parse_decimal_prefix(text);
            const double want = reference(text);
            // Comparing the bytes tells -0.0 from 0.0 and sees a difference in the last bit, which
            // == or QCOMPARE would let pass in one case or the other. Only a mismatch reaches the
            // test framework, with the offending text as its message.
            if (std::memcmp(&got, &want, sizeof got) != 0)
                QFAIL(qPrintable(QString::fromStdString(text)));
        }
    }

    // White space and a sign are skipped as for decimals, and reading stops at the first character
    // that is not a digit, so "3.9" gives 3 without rounding. Unlike the decimal parser, which
    // answers 0, this one returns no value when there is no digit, as in "- 1" with its blank
    // after the sign.
    void integer_prefix()
    {
        QCOMPARE(parse_integer_prefix(" +12x"), std::optional<long long>(12));
        QCOMPARE(parse_integer_prefix("-7"), std::optional<long long>(-7));
        QCOMPARE(parse_integer_prefix("\n 6"), std::optional<long long>(6));
        QCOMPARE(parse_integer_prefix("3.9"), std::optional<long long>(3));
        // Numbers beyond the range stop at the nearest limit instead of wrapping around or
        // failing. -9223372036854775807, checked below, is one above the lowest long long and must
        // come through unchanged, so the limit may not set in one step early.
        QCOMPARE(parse_integer_prefix("99999999999999999999"),
                 std::optional<long long>(std::numeric_limits<long long>::max()));
        QCOMPARE(parse_integer_prefix("-99999999999999999999"),
                 std::optional<long long>(std::numeric_limits<long long>::min()));
        QCOMPARE(parse_integer_prefix("-9223372036854775807"),
                 std::optional<long long>(-9223372036854775807LL));
        QVERIFY(!parse_integer_prefix("").has_value());
        QVERIFY(!parse_integer_prefix("- 1").has_value());
        QVERIFY(!parse_integer_prefix("x1").has_value());
    }

    // Each file is counted, then read with that count: the two must agree on every line rule.
    void count_and_read_data()
    {
        // `values` is what is kept before reading ends, and its size is the expected count.
        // `not_numeric` says whether a line that is no number ended the reading, which also
        // decides whether a warning is expected.
        QTest::addColumn<std::string>("contents");
        QTest::addColumn<Values>("values");
        QTest::addColumn<bool>("not_numeric");
        // Only a line feed completes a line, so the 3 is not counted here, while the next row ends
        // it with one and gets three values. A file without any line feed holds no values, however
        // many digits it has.
        QTest::newRow("last line without line feed")
            << std::string("1\n2\n3") << Values{1, 2} << false;
        QTest::newRow("last line with line feed")
            << std::string("1\n2\n3\n") << Values{1, 2, 3} << false;
        QTest::newRow("CR LF") << std::string("1.5\r\n-2\r\n3e2\r\n") << Values{1.5, -2, 300}
                               << false;
        QTest::newRow("empty file") << std::string() << Values{} << false;
        QTest::newRow("no line feed at all") << std::string("12345") << Values{} << false;
        QTest::newRow("blank lines read 0")
            << std::string("4\n\n\r\n5\n") << Values{4, 0, 0, 5} << false;
        QTest::newRow("leading blanks")
            << std::string("   7.25\n +8\n") << Values{7.25, 8} << false;
        QTest::newRow("decimal comma") << std::string("1,5\n2,75\n") << Values{1, 2} << false;
        // Whether a line counts as numeric depends on how it begins, and its value is a separate
        // matter. A capital E passes and reads as 0, whereas the row "lower-case e" ends the
        // series. A leading blank passes too, so " inf" is a 0 rather than infinity.
        QTest::newRow("capital E line") << std::string("E5\n1\n") << Values{0, 1} << false;
        QTest::newRow("inf after blank") << std::string(" inf\n2\n") << Values{0, 2} << false;
        QTest::newRow("point and signs first")
            << std::string(".5\n-1\n+2\n") << Values{0.5, -1, 2} << false;
        // The first line that is not numeric ends the series: the four values before it are kept,
        // and the 6 after it is not reached although it is a number.
        QTest::newRow("fifth line a word")
            << std::string("1\n2\n3\n4\nparola\n6\n") << Values{1, 2, 3, 4} << true;
        QTest::newRow("first line a word") << std::string("dati\n1\n") << Values{} << true;
        QTest::newRow("lower-case e") << std::string("1\ne5\n") << Values{1} << true;
        // A tab at the start of a line ends the series, although parse_decimal_prefix itself skips
        // tabs. The check of a line's beginning is stricter than the parser, so the two cannot
        // stand in for each other.
        QTest::newRow("tab first") << std::string("1\n\t2\n") << Values{1} << true;
        QTest::newRow("comma first") << std::string(",5\n") << Values{} << true;
        QTest::newRow("CR not before LF") << std::string("1\n\r2\n") << Values{1} << true;
        // The explicit length keeps the zero byte and what follows it in the string. A zero byte
        // at the start of a line ends the series, while one after a digit, as in the next row,
        // merely ends the number: 3, zero byte, 9 reads as 3.
        QTest::newRow("zero byte first") << std::string("1\n\0"
                                                        "2\n",
                                                        5)
                                         << Values{1} << true;
        QTest::newRow("zero byte inside") << std::string("3\0"
                                                         "9\n",
                                                         4)
                                          << Values{3} << false;
        QTest::newRow("binary after numbers")
            << std::string("1\n2\n\x89PNG\r\n\x1a\n") << Values{1, 2} << true;
        // The unfinished line "abc" is not a line by the rule of the final line feed, so it
        // neither adds a value nor raises a warning.
        QTest::newRow("bad line without line feed is ignored")
            << std::string("1\n2\nabc") << Values{1, 2} << false;
        // Lines longer than 79 characters are one value each, read whole.
        QTest::newRow("long line read whole")
            << std::string(100, ' ') + "12.5" + std::string(300, '0') + "\n7\n"
            << Values{12.5, 7} << false;
        QTest::newRow("long number read whole") << "1" + std::string(99, '0') + "\n"
                                                << Values{1e99} << false;
        // The words the writer gives values that are not finite are values; other words that
        // begin with those letters are not.
        const double inf = std::numeric_limits<double>::infinity();
        QTest::newRow("infinities")
            << std::string("inf\r\n-inf\r\n1\r\n") << Values{inf, -inf, 1} << false;
        QTest::newRow("infinity spelt out") << std::string("1\ninfinity\n") << Values{1} << true;
        // This differs from "infinity" in the row before because a minus sign is a valid beginning
        // for a number. The line is therefore kept, but it is not the exact word "-inf", and with
        // no digits after the sign it reads as 0.
        QTest::newRow("minus infinity spelt out")
            << std::string("-infinity\n") << Values{0} << false;
        QTest::newRow("nan with more") << std::string("1\nnan2\n") << Values{1} << true;
    }

    void count_and_read()
    {
        QFETCH(std::string, contents);
        QFETCH(Values, values);
        QFETCH(bool, not_numeric);
        QTemporaryDir dir;
        const std::string path = dir.filePath("S.DAT").toStdString();
        write_bytes(path, contents);

        RecordedWarnings warnings;
        const int count = count_series_file(path, &warnings);
        QCOMPARE(count, static_cast<int>(values.size()));
        // One warning is expected for a series that ends early, made of the word "numeric" and the
        // path, and none otherwise. Passing a null pointer for the warnings, as the next check
        // does, must not alter the count.
        QCOMPARE(warnings.shown, not_numeric
                                     ? QStringList{"numeric " + QString::fromStdString(path)}
                                     : QStringList{});
        QCOMPARE(count_series_file(path, nullptr), count);

        // Two extra elements hold 99, so there is an element at index `count` even when the file
        // gives no values. It has to keep its 99, which shows that the reader does not write past
        // the count it was given.
        Values read(values.size() + 2, 99.0);
        QVERIFY(read_series_file(path, read.data(), count));
        // Vectors are compared element by element with ==, without the tolerance QCOMPARE gives to
        // single doubles. NaN would not equal itself here, which is why no row of this test
        // expects one.
        QCOMPARE(Values(read.begin(), read.begin() + count), values);
        QCOMPARE(read[static_cast<size_t>(count)], 99.0); // nothing beyond count is touched

        // Counted and read in one pass: the same values and the same warnings.
        RecordedWarnings once;
        const SeriesFileContents loaded = load_series_file(path, &once);
        QCOMPARE(loaded.values, values);
        QCOMPARE(once.shown, warnings.shown);
        QCOMPARE(loaded.status,
                 not_numeric ? SeriesFileStatus::not_numeric : SeriesFileStatus::loaded);
    }

    // Lines in the form the writer gives finite values, and others close to it, read in one
    // pass exactly as the general reading of a line reads them: the same bits, the sign of a
    // zero included, at and beyond 15 digits, with or without the carriage return.
    void one_pass_reads_each_line_as_its_prefix_data()
    {
        // A whole number of up to 15 digits is below 2^53 and so exact in a double; with 16 digits
        // that no longer holds for all. The rows stand on both sides of that edge, including one
        // whose many digits are mostly leading zeros, and add forms the writer does not produce,
        // such as exponents, blanks and a plus.
        QTest::addColumn<std::string>("line");
        for (const char* line : {"-0.000000",
                                 "0.100000",
                                 "123.456789",
                                 ".5",
                                 "5.",
                                 "7",
                                 "-.25",
                                 "-",
                                 ".",
                                 "-.",
                                 "123456789012345",
                                 "12345678901234.5",
                                 "0.123456789012345",
                                 "1234567890123456",
                                 "999999999999999.5",
                                 "-9007199254740993",
                                 "00000000000000001.5",
                                 "1.2.3",
                                 "12e5",
                                 "1.5e-3",
                                 "1.5 ",
                                 "1.5\r",
                                 " 2.5",
                                 "+2.5",
                                 "2.5x"})
            QTest::newRow(line) << std::string(line);
    }

    void one_pass_reads_each_line_as_its_prefix()
    {
        QFETCH(std::string, line);
        QTemporaryDir dir;
        const std::string path = dir.filePath("LINE.DAT").toStdString();
        // The same line is written twice, ended once by CR LF and once by LF alone, so both
        // endings are read from one file. For the row that ends in a carriage return the first
        // copy holds two of them before its line feed.
        write_bytes(path, line + "\r\n" + line + "\n");
        const SeriesFileContents contents = load_series_file(path, nullptr);
        QCOMPARE(contents.status, SeriesFileStatus::loaded);
        // The size is checked before the elements are used below. It also states that each row,
        // even "-" or ".", passes as a numeric line and does not end the series.
        QCOMPARE(contents.values.size(), std::size_t{2});
        // The carriage return before the line feed is dropped; one before it belongs to the line.
        const auto bits = [](double v) { return std::bit_cast<std::uint64_t>(v); };
        // Comparing bit patterns as integers is exact: it tells -0.0 from 0.0, for instance for
        // the row "-0.000000", where comparing the doubles would not.
        QCOMPARE(bits(contents.values[0]), bits(parse_decimal_prefix(line)));
        QCOMPARE(bits(contents.values[1]), bits(parse_decimal_prefix(line)));
    }

    // Files large enough to be read in pieces on several threads, with the line that is not
    // numeric in a later piece, CR LF and LF lines, blank lines and text after the last line
    // feed: one pass gives what counting and reading give.
    void long_files_read_in_one_pass_data()
    {
        QTest::addColumn<int>("lines");
        QTest::addColumn<int>("bad_line"); // -1: none
        QTest::addColumn<bool>("final_line_feed");
        // Each row gives the number of lines, the index from 0 of the word that ends the series,
        // and whether the last line is completed. The word at 612345 follows hundreds of thousands
        // of good lines, while the one at 3 leaves almost the whole file to be dropped.
        QTest::newRow("all numeric") << 700000 << -1 << true;
        QTest::newRow("word late") << 700000 << 612345 << true;
        QTest::newRow("word early") << 700000 << 3 << false;
        QTest::newRow("no final line feed") << 650001 << -1 << false;
    }

    void long_files_read_in_one_pass()
    {
        QFETCH(int, lines);
        QFETCH(int, bad_line);
        QFETCH(bool, final_line_feed);
        // The seed comes from the row's own numbers, so rows differ from each other but each has
        // the same contents on every run.
        std::mt19937_64 random(lines + bad_line);
        std::uniform_real_distribution<double> uniform(-1e4, 1e4);
        std::string text;
        for (int i = 0; i < lines; ++i) {
            if (i == bad_line)
                text += "x1";
            else if (i % 997 == 5)
                text += "";
            else if (i % 1009 == 8)
                text += i % 2 ? "nan" : "-inf";
            else
                c_append(text, "%f", uniform(random));
            // The last line gets its ending only if the row asks for it. Indices divisible by 3
            // end in LF and the others in CR LF, so both kinds are mixed through the whole file.
            if (i + 1 < lines || final_line_feed)
                text += i % 3 ? "\r\n" : "\n";
        }
        QTemporaryDir dir;
        const std::string path = dir.filePath("LONG.DAT").toStdString();
        write_bytes(path, text);
        RecordedWarnings counted;
        const int count = count_series_file(path, &counted);
        Values expected(static_cast<size_t>(count));
        QVERIFY(read_series_file(path, expected.data(), count));
        RecordedWarnings once;
        const SeriesFileContents contents = load_series_file(path, &once);
        // The sizes have to agree before the loop below indexes both vectors by the same count.
        QCOMPARE(static_cast<int>(contents.values.size()), count);
        QCOMPARE(once.shown, counted.shown);
        // The count is checked against the row itself, not just between the two ways of reading. A
        // bad line at index 612345 leaves 612345 values, and 650001 lines without a final line
        // feed leave 650000.
        QCOMPARE(count, bad_line >= 0 ? bad_line : final_line_feed ? lines : lines - 1);
        // NaN is not equal to itself, so places where both readings hold NaN are passed over. If
        // only one of them does, the pair still goes to QCOMPARE and fails.
        for (int i = 0; i < count; ++i)
            if (!(std::isnan(expected[i]) && std::isnan(contents.values[i])))
                QCOMPARE(contents.values[i], expected[i]);
    }

    // The two files of a pair read at the same time give what reading them one after the
    // other gives: the same values and statuses, and the first file's warning before the
    // second's, whichever of them comes to its warning sooner (a long file, read in pieces on
    // several threads, against a short or missing one).
    void pair_reads_as_one_file_after_the_other_data()
    {
        // The columns name files that the test creates in its folder. "missing" and "missing_b"
        // are deliberately not created, and "folder" is a directory, so that a file that cannot be
        // opened meets long, short and empty ones in either position.
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("second");
        QTest::newRow("both long") << "long"
                                   << "long_b";
        QTest::newRow("the same file") << "long"
                                       << "long";
        QTest::newRow("long word, missing") << "long_word"
                                            << "missing";
        QTest::newRow("missing, long word") << "missing"
                                            << "long_word";
        QTest::newRow("short word, long word") << "short_word"
                                               << "long_word";
        QTest::newRow("long word, short word") << "long_word"
                                               << "short_word";
        QTest::newRow("both missing") << "missing"
                                      << "missing_b";
        QTest::newRow("empty, folder") << "empty"
                                       << "folder";
    }

    void pair_reads_as_one_file_after_the_other()
    {
        QFETCH(QString, first);
        QFETCH(QString, second);
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkdir("folder"));
        // Files of several megabytes, read in pieces; made once for every row.
        const auto long_text = [](int bad_line, unsigned seed) {
            // A bad_line of -1 matches no index and gives a series of numbers only. Different
            // seeds make the long files differ, so values mixed up between the first and second
            // result would show.
            std::mt19937_64 random(seed);
            std::uniform_real_distribution<double> uniform(-1e6, 1e6);
            std::string text;
            for (int i = 0; i < 400000; ++i) {
                if (i == bad_line)
                    text += "word";
                else
                    c_append(text, "%f", uniform(random));
                text += "\r\n";
            }
            return text;
        };
        // Static strings are built on the first row and kept for the later ones. The files
        // themselves are written anew each time, because every row has its own temporary folder.
        static const std::string long_a = long_text(-1, 1);
        static const std::string long_b = long_text(-1, 2);
        static const std::string long_word = long_text(354321, 3);
        write_bytes(dir.filePath("long").toStdString(), long_a);
        write_bytes(dir.filePath("long_b").toStdString(), long_b);
        write_bytes(dir.filePath("long_word").toStdString(), long_word);
        write_bytes(dir.filePath("short_word").toStdString(), "1\r\n2\r\nx\r\n3\r\n");
        write_bytes(dir.filePath("empty").toStdString(), "");
        const std::string a = dir.filePath(first).toStdString();
        const std::string b = dir.filePath(second).toStdString();

        // One recorder serves both calls, so its list holds the first file's warning before the
        // second's. That list is the order the pair reader has to reproduce, even if the second
        // file is finished first.
        RecordedWarnings in_turn;
        const SeriesFileContents x = load_series_file(a, &in_turn);
        const SeriesFileContents y = load_series_file(b, &in_turn);
        RecordedWarnings together;
        const SeriesFilePair pair = load_series_file_pair(a, b, &together);
        QCOMPARE(together.shown, in_turn.shown);
        QCOMPARE(pair.first.status, x.status);
        QCOMPARE(pair.second.status, y.status);
        QCOMPARE(pair.first.values, x.values);
        QCOMPARE(pair.second.values, y.values);
        // Without a recorder the pair still has to give the same values, so the handling of
        // warnings may not decide what is read.
        const SeriesFilePair quiet = load_series_file_pair(a, b, nullptr);
        QCOMPARE(quiet.first.values, x.values);
        QCOMPARE(quiet.second.values, y.values);
    }

    // Every series the program writes reads back with the same count and values, the values
    // that are not finite included (their sign too).
    void non_finite_values_read_back()
    {
        const double inf = std::numeric_limits<double>::infinity();
        // The default number form is used, in which 2.5 is written with six decimals and -0.0 as
        // "-0.000000". Every value here survives that form, so any difference after reading comes
        // from the words for infinity and NaN or from the signs.
        const Values values{inf, -inf, std::nan(""), -std::nan(""), 2.5, -0.0};
        QTemporaryDir dir;
        const std::string path = dir.filePath("nf.dat").toStdString();
        QVERIFY(write_series_file(path, values.data(), static_cast<int>(values.size())));
        RecordedWarnings warnings;
        QCOMPARE(count_series_file(path, &warnings), 6);
        QCOMPARE(warnings.shown, QStringList{});
        const SeriesFileContents contents = load_series_file(path, &warnings);
        QCOMPARE(contents.values.size(), values.size());
        // A NaN can be checked only by its kind and its sign bit, as it equals nothing. The sign
        // bit is compared for the other values too, because == takes -0.0 and 0.0 as the same.
        for (size_t i = 0; i < values.size(); ++i) {
            QCOMPARE(std::isnan(contents.values[i]), std::isnan(values[i]));
            QCOMPARE(std::signbit(contents.values[i]), std::signbit(values[i]));
            if (!std::isnan(values[i]))
                QCOMPARE(contents.values[i], values[i]);
        }
        QCOMPARE(warnings.shown, QStringList{});
    }

    // Under an address-space limit too small for the file's values, the one-pass read ends
    // with std::bad_alloc, never with values of 0 or a crash (in a child process).
    void load_out_of_memory_throws()
    {
#if defined(QUILMOR_ADDRESS_SANITIZER)
        QSKIP("AddressSanitizer ends the process on a failed allocation instead of throwing");
#endif
        QTemporaryDir dir;
        const std::string path = dir.filePath("BIG.DAT").toStdString();
        // 20 MB of file and 80 MB of values: more than the 64 MB an allocation arena holds in
        // reserve, so the values must be mapped anew and the limit refuses them.
        constexpr int lines = 10000000;
        std::string text;
        for (int i = 0; i < lines; ++i)
            text += "1\n";
        write_bytes(path, text);
        text = {};
        // What the process already uses and room for the file, not for its values as well.
        const int status = exit_status_with_memory_margin(std::size_t(40) << 20, [&] {
            // The number returned becomes the exit status. 0 stands for the expected
            // std::bad_alloc, 3 for a complete read, meaning that the limit did not bite, and 4
            // for a result with the wrong number of values, so a failure tells which of them
            // happened.
            try {
                const SeriesFileContents c = load_series_file(path, nullptr);
                return c.values.size() == lines ? 3 : 4;
            } catch (const std::bad_alloc&) {
                return 0;
            }
        });
        QCOMPARE(status, 0);
    }

    void unopenable_files_warn_and_count_zero_data()
    {
        QTest::addColumn<bool>("folder");
        QTest::newRow("missing") << false;
        QTest::newRow("a folder") << true;
    }

    void unopenable_files_warn_and_count_zero()
    {
        QFETCH(bool, folder);
        QTemporaryDir dir;
        const std::string path = dir.filePath("SUB.DAT").toStdString();
        // The folder takes the very name of the file. A directory can exist under the path and
        // still yield no data, and it has to be reported like a missing file, not as an empty
        // series.
        if (folder)
            QVERIFY(QDir(dir.path()).mkdir("SUB.DAT"));
        RecordedWarnings warnings;
        QCOMPARE(count_series_file(path, &warnings), 0);
        QCOMPARE(warnings.shown, QStringList{"open " + QString::fromStdString(path)});
        QCOMPARE(count_series_file(path, nullptr), 0);
        // The array starts with 5s, so the zeros found afterwards must come from the failed read:
        // on failure the reader clears all the elements it was asked for instead of leaving them
        // as they were.
        Values values(3, 5.0);
        QVERIFY(!read_series_file(path, values.data(), 3));
        QCOMPARE(values, Values(3, 0.0));
        RecordedWarnings once;
        const SeriesFileContents contents = load_series_file(path, &once);
        QCOMPARE(contents.status, SeriesFileStatus::cannot_open);
        QCOMPARE(contents.values, Values{});
        QCOMPARE(once.shown, warnings.shown);
    }

    void read_zeroes_what_a_shortened_file_does_not_reach()
    {
        QTemporaryDir dir;
        const std::string path = dir.filePath("S.DAT").toStdString();
        write_bytes(path, "1\n2\n3\n4\n");
        // The count is taken while the file has four lines, and the file is then rewritten with
        // two. This is the gap between counting and reading in which another program can change a
        // file.
        const int count = count_series_file(path, nullptr);
        QCOMPARE(count, 4);
        write_bytes(path, "8\n9\n");
        Values values(4, 5.0);
        // The result is false because two of the four values are missing, yet the 8 and 9 that
        // were there are delivered and the rest set to 0. A caller that ignores the result still
        // gets no stale contents.
        QVERIFY(!read_series_file(path, values.data(), count));
        QCOMPARE(values, (Values{8, 9, 0, 0}));

        QFile::remove(QString::fromStdString(path));
        values.assign(4, 5.0);
        QVERIFY(!read_series_file(path, values.data(), count));
        QCOMPARE(values, Values(4, 0.0));

        // A count of 0 asks for nothing, so the array keeps its 5s even though the file is gone.
        // Only the array is checked here, not the returned value.
        values.assign(2, 5.0);
        read_series_file(path, values.data(), 0);
        QCOMPARE(values, Values(2, 5.0));
    }

    void write_matches_printf_data()
    {
        QTest::addColumn<Values>("values");
        QTest::newRow("simple") << Values{1.5, -2, 0, 300};
        // Negative values that round to zero keep their sign in printf, so -1e-7 has to be written
        // as "-0.000000" and not as "0.000000".
        QTest::newRow("negative zero and tiny negatives") << Values{-0.0, -1e-7, -4.9e-7, 1e-7};
        // 0.0078125 is 2^-7 and exact in binary, so at six decimals it is a true tie and goes to
        // the even digit: 0.007812. 0.5e-6 and 2.5e-6 are not exact in binary, and their rounding
        // follows the side on which the stored value lies.
        QTest::newRow("halfway cases") << Values{0.0078125, 0.5e-6, 2.5e-6, 123456.0000005};
        // Fixed notation writes all digits before the point: 1e300 takes 301 of them and the
        // largest double 309, so a short fixed buffer would not do. 9e15 + 1 is still below 2^53
        // and therefore an exact integer.
        QTest::newRow("huge") << Values{1e300, -std::numeric_limits<double>::max(), 1e22, 9e15 + 1};
        QTest::newRow("smallest") << Values{std::numeric_limits<double>::denorm_min(),
                                            std::numeric_limits<double>::min()};
        QTest::newRow("not finite")
            << Values{std::numeric_limits<double>::infinity(),
                      -std::numeric_limits<double>::infinity(), std::nan(""), -std::nan("")};
        std::mt19937_64 random(20240501);
        std::uniform_real_distribution<double> uniform(-1e6, 1e6);
        // Six is taken off the drawn exponent, so the factor runs from 10^-18 to 10^14. With a
        // first factor of up to 10^6, the values range from ones that print as zero up to about
        // 10^20.
        std::uniform_int_distribution<int> exponent(-12, 20);
        Values mixed;
        for (int i = 0; i < 2000; ++i)
            mixed.push_back(uniform(random) * std::pow(10.0, exponent(random) - 6));
        QTest::newRow("random magnitudes") << mixed;
    }

    void write_matches_printf()
    {
        QFETCH(Values, values);
        QTemporaryDir dir;
        const std::string path = dir.filePath("out.dat").toStdString();
        QVERIFY(write_series_file(path, values.data(), static_cast<int>(values.size())));
        // Whole files are compared byte for byte, so the decimals, the signs, the CR LF endings
        // and the absence of anything after the last line are all covered at once.
        QCOMPARE(read_bytes(path), printf_series(values));
    }

    void written_file_reads_back()
    {
        QTemporaryDir dir;
        const std::string path = dir.filePath("out.dat").toStdString();
        // Six decimals do not hold all of these values: 1e-7 is written as 0.000000 and 42.0000004
        // as 42.000000, so 0 and 42 are expected back. The other three fit the form and return
        // unchanged.
        const Values values{3.25, -1234.5, 1e-7, 42.0000004, 7e12};
        QVERIFY(write_series_file(path, values.data(), 5));
        QCOMPARE(count_series_file(path, nullptr), 5);
        Values read(5);
        read_series_file(path, read.data(), 5);
        QCOMPARE(read, (Values{3.25, -1234.5, 0, 42, 7e12}));
    }

    void write_nothing_for_no_values()
    {
        QTemporaryDir dir;
        const std::string path = dir.filePath("out.dat").toStdString();
        // Writing no values succeeds without creating a file. The pointer is a valid one, so the
        // count alone decides this.
        const double v = 1;
        QVERIFY(write_series_file(path, &v, 0));
        QVERIFY(!QFile::exists(QString::fromStdString(path)));
    }

    void failed_series_write_keeps_old_file()
    {
        QTemporaryDir dir;
        const std::string path = dir.filePath("old.dat").toStdString();
        const Values old{1, 2, 3};
        QVERIFY(write_series_file(path, old.data(), 3));
        const std::string before = read_bytes(path);
        // Each value is written as "123.456000" with CR LF, 12 bytes, which makes 120000 bytes
        // against a limit of 4096. The write fails after part of the data, when a writer working
        // on the old file itself would already have damaged it.
        const Values big(10000, 123.456);
        QVERIFY(!in_child_with_file_limit(4096, [&] {
            return write_series_file(path, big.data(), static_cast<int>(big.size()));
        }));
        QCOMPARE(read_bytes(path), before);
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files).size(), 1);
        QVERIFY(!write_series_file("/nonexistent-folder/x.dat", old.data(), 3));
    }

    // A file's identity stays while nothing touches the file, and moves with every way of
    // giving it other bytes of the same size: rewritten in place (a new time), replaced by
    // another file (a new inode) even with the old time, its time set back. A file modified
    // within the last two seconds, a missing file or a folder has no identity to match.
    void file_identity_follows_changes_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("same");
        QTest::newRow("nothing") << "nothing" << true;
        QTest::newRow("read") << "read" << true;
        QTest::newRow("rewritten, a second later") << "rewrite" << false;
        QTest::newRow("replaced, same time") << "replace" << false;
        QTest::newRow("time set back a second") << "back" << false;
        QTest::newRow("rewritten now") << "now" << false;
        QTest::newRow("removed") << "remove" << false;
    }

    void file_identity_follows_changes()
    {
        QFETCH(QString, change);
        QFETCH(bool, same);
        QTemporaryDir dir;
        const std::string name = dir.filePath("A.DAT").toStdString();
        const std::string other = dir.filePath("B.DAT").toStdString();
        // Times are set an hour back because a file modified within the last two seconds has no
        // identity to match. Without this the first identity would be unknown and every row would
        // fail at once.
        const std::time_t hour_ago = std::time(nullptr) - 3600;
        const auto set_time = [](const std::string& file, std::time_t t) {
            // The two entries are the access and the modification time, both set to whole seconds.
            // Zero nanoseconds make the times repeatable, so the row that replaces the file can
            // give the new one exactly the old time.
            const timespec times[2] = {{t, 0}, {t, 0}};
            return ::utimensat(AT_FDCWD, file.c_str(), times, 0) == 0;
        };
        write_bytes(name, "1\n2\n");
        QVERIFY(set_time(name, hour_ago));
        const FileIdentity before = file_identity(name);
        QVERIFY(before.known);
        QCOMPARE(before.size, 4);
        // The new contents "2\n1\n" have the same 4 bytes in another order, so the size gives
        // nothing away and the other parts of the identity have to show the change. For "nothing"
        // no branch applies.
        if (change == "read") {
            QCOMPARE(read_bytes(name), std::string("1\n2\n"));
        } else if (change == "rewrite") {
            write_bytes(name, "2\n1\n");
            QVERIFY(set_time(name, hour_ago + 1));
        } else if (change == "replace") {
            write_bytes(other, "2\n1\n");
            QVERIFY(set_time(other, hour_ago));
            // Renaming carries the other file's inode, size and modification time over to this
            // name. Size and time equal the old ones, so the inode is left to tell the files
            // apart; the time has to be set before the rename for that.
            QVERIFY(::rename(other.c_str(), name.c_str()) == 0);
        } else if (change == "back") {
            QVERIFY(set_time(name, hour_ago - 1));
        } else if (change == "now") {
            write_bytes(name, "2\n1\n");
        } else if (change == "remove") {
            QVERIFY(::unlink(name.c_str()) == 0);
        }
        const FileIdentity after = file_identity(name);
        QCOMPARE(unchanged_file(before, after), same);
        // `known` is checked apart from the comparison. A file rewritten in place, replaced or set
        // back in time still has a valid identity that merely differs, whereas a fresh or removed
        // file has none at all.
        QCOMPARE(after.known, change != "now" && change != "remove");
        QVERIFY(!file_identity(dir.path().toStdString()).known);
    }

    // A set of series is written whole or not at all: a file size limit reached in the second,
    // or a protected file among them, leaves every old file as it was and no temporary file.
    void series_set_is_written_whole_or_not_at_all_data()
    {
        // 0 none, 1 file size limit, 2 a protected file, 3 SIGINT once the first is written
        QTest::addColumn<int>("failure");
        // `failed` is the index of the series that could not be written, or -1 if all were, in the
        // form write_series_files returns it.
        QTest::addColumn<int>("failed");
        QTest::newRow("all written") << 0 << -1;
        QTest::newRow("file size limit in the second") << 1 << 1;
        QTest::newRow("the third protected") << 2 << 2;
        QTest::newRow("interrupted after the first") << 3 << 0;
    }

    void series_set_is_written_whole_or_not_at_all()
    {
        QFETCH(int, failure);
        QFETCH(int, failed);
        QTemporaryDir dir;
        // QTemporaryDir makes its folder accessible to the owner alone. It is opened to everyone,
        // and the files below are too, because one row does its writing through
        // exit_status_as_ordinary_user, and there only the protected file should stand in the way.
        QCOMPARE(::chmod(QFile::encodeName(dir.path()).constData(), 0777), 0);
        const std::vector<std::string> names = {"A.DAT", "B.DAT", "C.DAT"};
        std::vector<std::string> paths;
        for (const std::string& name : names) {
            paths.push_back(
                QFile::encodeName(dir.filePath(QString::fromStdString(name))).toStdString());
            write_bytes(paths.back(), "old " + name);
            QCOMPARE(::chmod(paths.back().c_str(), 0666), 0);
        }
        // Read-only permission does not stop the superuser, so a protected file has an effect only
        // for an ordinary user. That is why this case is run through its own helper below.
        if (failure == 2)
            QCOMPARE(::chmod(paths[2].c_str(), 0444), 0);
        const Values small{1.5, 2.5};
        // Written as "0.1" with CR LF, the big series takes 100000 bytes, while the small one
        // takes 10. Under the limit of 4096 the first file therefore succeeds and the second
        // fails, which is the index 1 the row expects.
        const Values big(20000, 0.1);
        const std::vector<SeriesToWrite> series = {
            {paths[0], small}, {paths[1], big}, {paths[2], small}};
        // An exit status cannot be negative, so 1 is added: -1 for success becomes 0, and a
        // failure at index 1 becomes 2. The comparison below adds 1 to `failed` in the same way.
        const auto work = [&] { return write_series_files(series, SeriesNumberForm::exact) + 1; };
        // Ctrl+C in a child whose SIGINT has its default action before the program's clean-up
        // takes it: the child ends by the signal (status 1 here, as if the first had failed).
        const auto interrupted = [&] {
            const pid_t pid = fork();
            if (pid == 0) {
                std::signal(SIGINT, SIG_DFL);
                remove_pending_files_on_signals();
                // The callback raises the signal from within the writing of the set, as soon as it
                // is first called. The old files must then still be in place and no temporary file
                // may remain, although the process ends in the middle of its work.
                write_series_files(series, SeriesNumberForm::exact,
                                   [](std::size_t) { ::raise(SIGINT); });
                // Reached only if the signal did not end the child. _exit skips destructors and
                // exit handlers, so the child does not remove the temporary folder the parent
                // still uses. The parent sees an ordinary exit and returns -1, which matches no
                // row.
                _exit(0);
            }
            int child = 0;
            waitpid(pid, &child, 0);
            return WIFSIGNALED(child) && WTERMSIG(child) == SIGINT ? 1 : -1;
        };
        const int status = failure == 1   ? exit_status_with_file_limit(4096, work)
                           : failure == 2 ? exit_status_as_ordinary_user(work)
                           : failure == 3 ? interrupted()
                                          : work();
        QCOMPARE(status, failed + 1);
        std::string big_text;
        for (std::size_t k = 0; k < big.size(); ++k)
            big_text += "0.1\r\n";
        // After any failure all three files must hold their old text, including those before the
        // failing one. Only when nothing failed do the new texts count, the big series being the
        // one at index 1.
        for (std::size_t i = 0; i < names.size(); ++i)
            QCOMPARE(read_bytes(paths[i]), failed >= 0 ? "old " + names[i]
                                           : i == 1    ? big_text
                                                       : std::string("1.5\r\n2.5\r\n"));
        // Hidden files are listed as well, so a leftover temporary file whose name begins with a
        // dot would be found too.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name),
                 (QStringList{"A.DAT", "B.DAT", "C.DAT"}));
    }

    // The exact form: every finite double comes back bit for bit, in no more characters than the
    // fewest significant digits that do so (the least precision of "%.*e" that reads back to
    // it); values that are not finite as "%f" writes them.
    void exact_form_reads_back_to_the_same_double_data()
    {
        QTest::addColumn<Values>("values");
        QTest::newRow("what six decimals lose")
            << Values{1.5e-7, 0.1234567890123, -2.5e-300, 1e-320, 123456.78901234};
        QTest::newRow("extremes") << Values{std::numeric_limits<double>::denorm_min(),
                                            std::numeric_limits<double>::min(),
                                            std::numeric_limits<double>::max(),
                                            -0.0,
                                            1e22,
                                            0.1};
        std::mt19937_64 random(7);
        Values bits;
        while (bits.size() < 3000) {
            // Random bits taken as a double spread over the whole range of exponents, which random
            // numbers from an interval would not do. Infinities and NaN are dropped, so slightly
            // more than 3000 words may be drawn.
            double v = 0;
            const std::uint64_t word = random();
            std::memcpy(&v, &word, sizeof v);
            if (std::isfinite(v))
                bits.push_back(v);
        }
        QTest::newRow("random bit patterns") << bits;
    }

    void exact_form_reads_back_to_the_same_double()
    {
        QFETCH(Values, values);
        QTemporaryDir dir;
        const std::string path = dir.filePath("exact.dat").toStdString();
        QVERIFY(write_series_file(path, values.data(), static_cast<int>(values.size()),
                                  SeriesNumberForm::exact));
        const SeriesFileContents read = load_series_file(path, nullptr);
        QCOMPARE(read.status, SeriesFileStatus::loaded);
        QCOMPARE(read.values.size(), values.size());
        const std::string text = read_bytes(path);
        // `line_start` walks through the file text in step with the values, moving 2 past each CR
        // LF, so line i belongs to value i.
        std::size_t line_start = 0;
        for (std::size_t i = 0; i < values.size(); ++i) {
            QCOMPARE(std::signbit(read.values[i]), std::signbit(values[i]));
            QCOMPARE(read.values[i], values[i]);
            const std::size_t line_end = text.find("\r\n", line_start);
            const std::string line = text.substr(line_start, line_end - line_start);
            line_start = line_end + 2;
            // The search raises the number of digits until the text reads back as the same double.
            // For 1.5e-7 one digit fails and two give "1.5e-07", so `fewest` is 2. Seventeen
            // digits suffice for any finite double, so the loop ends.
            int fewest = 1;
            for (char buffer[64];; ++fewest) {
                std::snprintf(buffer, sizeof buffer, "%.*e", fewest - 1, values[i]);
                if (std::strtod(buffer, nullptr) == values[i])
                    break;
            }
            // No longer than the fewest digits in scientific notation (a large integer may be
            // written out in full when that is as short).
            char shortest[64];
            const int length =
                std::snprintf(shortest, sizeof shortest, "%.*e", fewest - 1, values[i]);
            // The scientific form is an upper limit, not the expected text: 0.1 is "1e-01" with 5
            // characters there, and the shorter "0.1" in the file is fine.
            QVERIFY2(static_cast<int>(line.size()) <= length, line.c_str());
        }
        // These values are checked apart from the rows above because NaN equals nothing: the
        // search for the fewest digits would not come to an end with it.
        const Values odd{std::numeric_limits<double>::infinity(),
                         -std::numeric_limits<double>::infinity(), std::nan("")};
        QVERIFY(write_series_file(path, odd.data(), 3, SeriesNumberForm::exact));
        QCOMPARE(read_bytes(path), printf_series(odd));
    }

    // The shortest decimal is std::to_chars's text byte for byte: around every edge of the
    // digits it finds itself (15 and 16 digits, trailing and leading zeros, 2^53, the 22nd power
    // of ten, the choice between fixed and scientific notation, two and three exponent digits)
    // and over values of every length and scale, which mostly it does not find itself.
    void shortest_decimal_is_to_chars_text_data()
    {
        QTest::addColumn<Values>("values");
        const double max = std::numeric_limits<double>::max();
        // std::to_chars takes the shorter of the two notations and fixed on a tie. 1e5 becomes
        // "1e+05", as "100000" is longer, while 1.2e6 ties at 7 characters and stays "1200000".
        // Likewise 0.001 stays fixed and 1e-4 becomes "1e-04".
        QTest::newRow("edges") << Values{0.0,
                                         -0.0,
                                         1.0,
                                         -6.0,
                                         0.1,
                                         0.7248,
                                         -368.2,
                                         104.16268,
                                         100,
                                         1e5,
                                         1e6,
                                         1.2e6,
                                         -9e6,
                                         1e-4,
                                         1.5e-4,
                                         1.23e-4,
                                         1.23e-5,
                                         0.001,
                                         999999999999999.0,
                                         99999999999999.9,
                                         0.999999999999999,
                                         1e15,
                                         1234567890123450.0,
                                         123456789012345e5,
                                         9007199254740991.0,
                                         9007199254740992.0,
                                         9007199254740994.0,
                                         1e16,
                                         1.5e20,
                                         12345678901e5,
                                         1e22,
                                         1e23,
                                         1e-8,
                                         1.5e-9,
                                         1e-22,
                                         1e-23,
                                         1e99,
                                         1e100,
                                         1e-99,
                                         1e-100,
                                         0.1 + 0.2,
                                         1.0 / 3,
                                         std::numeric_limits<double>::denorm_min(),
                                         std::numeric_limits<double>::min(),
                                         max,
                                         -max,
                                         std::numeric_limits<double>::infinity(),
                                         -std::numeric_limits<double>::infinity(),
                                         std::nan("")};
        std::mt19937_64 random(20270103);
        // All 17 lengths are combined with 76 exponents and 300 draws each, 387600 values in all.
        // Each is the double nearest to a short decimal, which bits drawn at random would almost
        // never hit.
        Values decimals;
        for (int digits = 1; digits <= 17; ++digits)
            for (int exponent = -30; exponent <= 45; ++exponent)
                for (int k = 0; k < 300; ++k)
                    decimals.push_back(random_decimal(random, digits, exponent));
        QTest::newRow("decimals of 1 to 17 digits, 10^-30 to 10^45") << decimals;
        Values six;
        // The numbers run from -2000 to just below 2000. Subtracting leaves rounding errors in the
        // last bits, so each is printed with six decimals and read again, which gives the double
        // nearest to the six-decimal text.
        for (int k = 0; k < 200000; ++k)
            six.push_back(decimal_value(
                c_format("%.6f", static_cast<double>(random() % 4'000'000'000) / 1e6 - 2000)));
        QTest::newRow("six decimals, trailing zeros and all") << six;
        Values integers;
        // `bits` runs from 0 to 59 and the shift from 63 down to 4, so between 1 and 60 bits of
        // the word remain. Small integers are thus as well represented as large ones, and a 0
        // times -1 adds a negative zero.
        for (int k = 0; k < 100000; ++k) {
            const auto bits = static_cast<int>(random() % 60);
            integers.push_back(static_cast<double>(random() >> (63 - bits)) *
                               (random() % 2 ? -1 : 1));
        }
        QTest::newRow("integers to 2^60") << integers;
        Values bits;
        // Unlike the random patterns for the exact form, infinities and NaN are kept here, since
        // their text has to agree with std::to_chars as well.
        while (bits.size() < 200000) {
            double v = 0;
            const std::uint64_t word = random();
            std::memcpy(&v, &word, sizeof v);
            bits.push_back(v);
        }
        QTest::newRow("random bit patterns") << bits;
    }

    void shortest_decimal_is_to_chars_text()
    {
        QFETCH(Values, values);
        for (const double v : values) {
            char text[shortest_decimal_room];
            // The string is bounded by what the call returns and does not depend on a terminating
            // zero in the buffer. shortest_decimal_room is the space a caller has to provide for
            // any value.
            const std::string got(text, write_shortest_decimal(text, v));
            // The texts are compared, not the values, since "1e+05" and "100000" are the same
            // number. On a mismatch the message gives the value with 17 digits, enough to identify
            // the double exactly.
            if (got != to_chars_text(v))
                QFAIL(qPrintable(QString::fromStdString(c_format(
                    "%.17g: %s instead of %s", v, got.c_str(), to_chars_text(v).c_str()))));
        }
    }

    // A set of series files in the exact form holds, line by line, std::to_chars's text of
    // each value (what is not finite as "%f" writes it), over pieces of a long series too.
    void exact_series_files_hold_to_chars_text()
    {
        // Every seventh value is a square root, mostly with as many digits as a double can need,
        // and the others have 1 to 15 digits with exponents from -5 to 3. Long and short texts
        // thus alternate throughout the series, wherever it is divided.
        std::mt19937_64 random(5);
        Values long_series;
        for (int k = 0; k < 70000; ++k)
            long_series.push_back(k % 7 == 0 ? std::sqrt(static_cast<double>(k))
                                             : random_decimal(random, 1 + k % 15, k % 9 - 5));
        const Values odd{std::numeric_limits<double>::infinity(), -0.0,
                         -std::numeric_limits<double>::infinity(), std::nan(""), 2.5e-310};
        QTemporaryDir dir;
        const std::vector<SeriesToWrite> series = {
            {dir.filePath("LONG.DAT").toStdString(), long_series},
            {dir.filePath("ODD.DAT").toStdString(), odd}};
        // -1 means that no series failed, so both files are complete before their bytes are
        // compared.
        QCOMPARE(write_series_files(series, SeriesNumberForm::exact), -1);
        for (const SeriesToWrite& one : series) {
            std::string expected;
            // The sign of -0.0 stays, as it is finite and std::to_chars writes "-0" for it. The
            // same expected text also has to come from series_file_text, so the text made in
            // memory and the file on disk may not drift apart.
            for (const double v : one.values)
                expected += (std::isfinite(v) ? to_chars_text(v) : c_format("%f", v)) + "\r\n";
            QCOMPARE(read_bytes(one.name), expected);
            QCOMPARE(series_file_text(one.values.data(), static_cast<int>(one.values.size()),
                                      SeriesNumberForm::exact),
                     expected);
        }
    }

    void italian_locale_changes_nothing()
    {
        if (!std::setlocale(LC_ALL, "it_IT.UTF-8"))
            QSKIP("the it_IT.UTF-8 locale is not installed (scripts/setup.sh generates it)");
        QTemporaryDir dir;
        const std::string path = dir.filePath("it.dat").toStdString();
        const Values values{1.5, -0.25};
        // Everything that could depend on the locale is done first and only stored. The checks
        // come after the locale is set back.
        const bool written = write_series_file(path, values.data(), 2);
        const std::string bytes = read_bytes(path);
        // The comma in "3,5" would be the decimal separator in this locale. Reading must stop
        // there all the same and give 3, not 3.5.
        write_bytes(path, "2.5\n3,5\n");
        const int count = count_series_file(path, nullptr);
        Values read(2);
        read_series_file(path, read.data(), 2);
        const double parsed = parse_decimal_prefix("6.75");
        // The failing checks of Qt Test return from the function at once, so the C locale is
        // restored before the first of them. Otherwise a failure here would leave the Italian
        // locale set for whatever runs next.
        std::setlocale(LC_ALL, "C");
        QVERIFY(written);
        QCOMPARE(bytes, std::string("1.500000\r\n-0.250000\r\n"));
        QCOMPARE(count, 2);
        QCOMPARE(read, (Values{2.5, 3}));
        QCOMPARE(parsed, 6.75);
    }
};

// The generated main runs the slots with a QCoreApplication, without any need for a display. The
// moc output is included after it because the class with Q_OBJECT is declared in a source file and
// not in a header.
QTEST_GUILESS_MAIN(TestFiles)
#include "test_files.moc"
