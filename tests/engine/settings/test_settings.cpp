// Tests of the settings record and file, and of the palette they index.
#include "charts/palette.h"
#include "settings/settings_file.h"

#include "support/file_checks.h"

#include <QtTest>

using namespace quilmor;

namespace {

// The settings as palette indexes and S/N letters, so that a failed comparison reads plainly.
QString describe(const Settings& s)
{
    // Holds the three colours and three of the switches, in the order of the file's first six
    // lines. The axes and full_precision members are not in the text, so tests that depend on them
    // compare them separately.
    return QString("%1 %2 %3 %4%5%6")
        .arg(palette_index_of(s.background_colour))
        .arg(palette_index_of(s.line_colour))
        .arg(palette_index_of(s.text_colour))
        .arg(s.rotate_colours ? 'S' : 'N')
        .arg(s.trend ? 'S' : 'N')
        .arg(s.intercept ? 'S' : 'N');
}

// The length is given because the text holds a zero byte, at which a std::string made from the
// literal alone would end. One-digit indexes are padded with that byte to two characters, so the
// sizes are fixed: 4 + 4 + 4 + 3 + 3 + 1 = 19.
const std::string example_record("1\0\r\n14\r\n15\r\nS\r\nN\r\nS", 19);

} // namespace

// Lets std::string serve as a column type in the data tables below. The macro has to stand at
// global scope, outside the unnamed namespace.
Q_DECLARE_METATYPE(std::string)

class TestSettings : public QObject {
    Q_OBJECT

  private slots:
    void palette_layout()
    {
        QCOMPARE(palette[11], Colour{0x0000FF}); // red in the lowest byte
        QCOMPARE(palette[9], Colour{0xFF0000});  // blue in the third
        QCOMPARE(palette[3], make_colour(128, 0, 0));
        QCOMPARE(palette[7], make_colour(192, 192, 192));
        QCOMPARE(palette[8], make_colour(112, 112, 112));
        QCOMPARE(colour_green(palette[10]), 255);
        // Only the total is pinned, 510 = 2 * 255, not which channels carry it.
        QCOMPARE(colour_red(palette[14]) + colour_green(palette[14]) + colour_blue(palette[14]),
                 510);
    }

    void palette_index_of_finds_each_colour()
    {
        // This also proves that the colours differ: a repeated colour would give one index for
        // both places, and one of the two comparisons would fail.
        for (int i = 0; i < palette_size; ++i)
            QCOMPARE(palette_index_of(palette[static_cast<size_t>(i)]), i);
        // 16, one past the last index, is the answer for a colour outside the palette.
        QCOMPARE(palette_index_of(make_colour(1, 2, 3)), 16);
        // A bit above the three colour bytes is enough to make the value no palette colour: the
        // whole number is compared, not only its channels.
        QCOMPARE(palette_index_of(palette[15] | 0x01000000u), 16);
    }

    // Qt Test calls the slot with the _data suffix first, then runs the slot of the same name once
    // for each row.
    void parse_settings_data()
    {
        QTest::addColumn<std::string>("bytes");
        QTest::addColumn<QString>("expected");
        QTest::newRow("default text") << std::string(default_settings_text) << "7 0 1 SSS";
        QTest::newRow("written record") << example_record << "1 14 15 SNS";
        QTest::newRow("LF line ends") << std::string("3\n11\n2\nN\nN\nN\n") << "3 11 2 NNN";
        QTest::newRow("empty file") << std::string() << "7 0 1 SSS";
        // Each missing line falls back on its own default, so a short file keeps what it does
        // give.
        QTest::newRow("one line") << std::string("9\r\n") << "9 0 1 SSS";
        QTest::newRow("no switch lines") << std::string("2\n3\n4\n") << "2 3 4 SSS";
        // 16 is just past the last index, -1 just before the first, and the third number overflows
        // an int. Each gives its own line's default, 7, 0 and 1, while the switches after them are
        // still read.
        QTest::newRow("indexes out of range")
            << std::string("16\n-1\n99999999999999999999\nN\nS\nN\n") << "7 0 1 NSN";
        QTest::newRow("no integer") << std::string("abc\n\n\x01\x02\n") << "7 0 1 SSS";
        // Leading blanks and a plus sign are accepted, reading stops at the first character that
        // is no digit, and 05 is decimal 5.
        QTest::newRow("blanks, sign, trailing text")
            << std::string("  12x\n+4\n05\n") << "12 4 5 SSS";
        // The first character decides, and only a capital N counts: "n" and the empty line leave
        // their switches on, "No" turns the trend off.
        QTest::newRow("only N turns a switch off")
            << std::string("0\n0\n0\nn\nNo\n\r\n") << "0 0 0 SNS";
        QTest::newRow("zero bytes") << std::string(40, '\0') << "7 0 1 SSS";
        // The fifth line is a plain N, so the trend goes off although the lines before it hold
        // nothing usable.
        QTest::newRow("binary") << std::string("\xff\xfe\n\x80\n\x89PNG\r\n\x1a\nN\n")
                                << "7 0 1 SNS";
        // Length alone spoils nothing: 13 is found after 5000 blanks, the 5000 nines overflow to
        // the default 0, and the last N counts without a line end.
        QTest::newRow("very long lines")
            << std::string(5000, ' ') + "13\n" + std::string(5000, '9') + "\n1\n" +
                   std::string(3000, 'N') + "\nS\nN"
            << "13 0 1 NSN";
        // A CR without LF ends no line. Before the 5 it is skipped like a blank, but before the N
        // it is the line's first character, so that switch stays on.
        QTest::newRow("CR alone is kept") << std::string("\r5\n6\n7\n\rN\n") << "5 6 7 SSS";
    }

    void parse_settings()
    {
        QFETCH(std::string, bytes);
        QFETCH(QString, expected);
        // Qualified because the slot of the same name would hide the function.
        QCOMPARE(describe(quilmor::parse_settings(bytes)), expected);
    }

    void record_bytes()
    {
        Settings s;
        s.background_colour = palette[1];
        s.line_colour = palette[14];
        s.text_colour = palette[15];
        s.trend = false;
        const SettingsRecord record = make_settings_record(s);
        QCOMPARE(std::string(record.data(), record.size()), example_record);

        s.background_colour = make_colour(1, 2, 3); // outside the palette: its line's default
        s.line_colour = 0x01000000u;
        s.text_colour = make_colour(200, 0, 0);
        s.rotate_colours = s.trend = s.intercept = false;
        const SettingsRecord fallback = make_settings_record(s);
        QCOMPARE(std::string(fallback.data(), fallback.size()),
                 std::string("7\0\r\n0\0\r\n1\0\r\nN\r\nN\r\nN", 19));
    }

    void scales_on_a_seventh_line_data()
    {
        QTest::addColumn<std::string>("bytes");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<bool>("axes");
        QTest::newRow("record alone") << example_record << "1 14 15 SNS" << false;
        QTest::newRow("record and S") << example_record + "\r\nS"
                                      << "1 14 15 SNS" << true;
        QTest::newRow("record and N") << example_record + "\r\nN"
                                      << "1 14 15 SNS" << false;
        // "Si" counts as S by its first letter, and the eighth line "x" does not disturb the
        // result. Unlike the first three switches, which are on unless N, this one is off unless
        // S.
        QTest::newRow("LF and S with more")
            << std::string("1\n2\n3\nN\nN\nN\nSi\nx\n") << "1 2 3 NNN" << true;
        QTest::newRow("empty seventh line") << example_record + "\r\n"
                                            << "1 14 15 SNS" << false;
        QTest::newRow("default text") << std::string(default_settings_text) << "7 0 1 SSS" << false;
    }

    void scales_on_a_seventh_line()
    {
        QFETCH(std::string, bytes);
        QFETCH(QString, expected);
        QFETCH(bool, axes);
        const Settings s = quilmor::parse_settings(bytes);
        QCOMPARE(describe(s), expected);
        QCOMPARE(s.axes, axes);
    }

    void scales_written_only_when_on()
    {
        // Off: the file is the 19-byte record of every earlier version. On: a seventh line, and
        // the six lines before it are the record unchanged, as a reader of six lines reads them.
        QTemporaryDir dir;
        const std::string path = dir.filePath("Quilmor.ini").toStdString();
        Settings s;
        s.background_colour = palette[1];
        s.line_colour = palette[14];
        s.text_colour = palette[15];
        s.trend = false;
        QVERIFY(write_settings_file(path, s));
        QCOMPARE(read_bytes(path), example_record);
        s.axes = true;
        QVERIFY(write_settings_file(path, s));
        QCOMPARE(read_bytes(path), example_record + "\r\nS");
        Settings back;
        QVERIFY(read_settings_file(path, back));
        QCOMPARE(describe(back), describe(s));
        QVERIFY(back.axes);
    }

    // The full precision on an eighth line: written only when on (with a seventh line for the
    // scales before it), so that readers of seven lines read the scales as before.
    void full_precision_on_an_eighth_line_data()
    {
        QTest::addColumn<bool>("axes");
        QTest::addColumn<bool>("full");
        QTest::addColumn<std::string>("tail"); // after the 19-byte record
        QTest::newRow("both off") << false << false << std::string();
        QTest::newRow("scales only") << true << false << std::string("\r\nS");
        // The N holds the seventh place: without it the S would be read as the scales' switch.
        QTest::newRow("full precision only") << false << true << std::string("\r\nN\r\nS");
        QTest::newRow("both on") << true << true << std::string("\r\nS\r\nS");
    }

    void full_precision_on_an_eighth_line()
    {
        QFETCH(bool, axes);
        QFETCH(bool, full);
        QFETCH(std::string, tail);
        Settings s;
        s.axes = axes;
        s.full_precision = full;
        const SettingsRecord record = make_settings_record(s);
        const std::string bytes = settings_file_bytes(s);
        QCOMPARE(bytes, std::string(record.data(), record.size()) + tail);
        const Settings back = quilmor::parse_settings(bytes);
        QCOMPARE(back.axes, axes);
        QCOMPARE(back.full_precision, full);
        // An eighth line that is not "S", or none at all, leaves it off.
        QVERIFY(!quilmor::parse_settings(bytes.substr(0, 19) + "\r\nS\r\nN").full_precision);
        QVERIFY(!quilmor::parse_settings(std::string(default_settings_text)).full_precision);
    }

    void every_index_survives_a_round_trip()
    {
        QTemporaryDir dir;
        const std::string path = dir.filePath("Quilmor.ini").toStdString();
        for (int i = 0; i < palette_size; ++i) {
            Settings s;
            s.background_colour = palette[static_cast<size_t>(i)];
            // Over the loop each of the three colour lines takes every index once. With i = 12
            // they are 12, 17 % 16 = 1 and 15 - 12 = 3, and the switches are S, S and N.
            s.line_colour = palette[static_cast<size_t>((i + 5) % palette_size)];
            s.text_colour = palette[static_cast<size_t>(palette_size - 1 - i)];
            s.rotate_colours = i % 2 == 0;
            s.trend = i % 3 == 0;
            s.intercept = i % 5 == 0;
            QVERIFY(write_settings_file(path, s));
            // The size is the same for one-digit and two-digit indexes, thanks to the padding, and
            // no seventh line is added because axes is off by default.
            QCOMPARE(read_bytes(path).size(), settings_record_size);
            Settings back;
            QVERIFY(read_settings_file(path, back));
            QCOMPARE(describe(back), describe(s));
        }
    }

    void default_file()
    {
        QTemporaryDir dir;
        const std::string path = dir.filePath("Quilmor.ini").toStdString();
        Settings s;
        // Set away from its default, so that a failed read that left the settings untouched would
        // show as SNS.
        s.trend = false;
        QVERIFY(!read_settings_file(path, s)); // missing: defaults
        QCOMPARE(describe(s), QString("7 0 1 SSS"));
        QVERIFY(write_default_settings_file(path));
        // The default file is plain text without the zero padding of a written record, so it has
        // 16 bytes instead of 19.
        QCOMPARE(read_bytes(path), std::string("7\r\n0\r\n1\r\nS\r\nS\r\nS"));
        s.trend = false;
        QVERIFY(read_settings_file(path, s));
        QCOMPARE(describe(s), QString("7 0 1 SSS"));
    }

    void unreadable_and_oversized_files()
    {
        QTemporaryDir dir;
        Settings s;
        s.rotate_colours = false;
        QVERIFY(!read_settings_file(dir.path().toStdString(), s)); // a folder
        QCOMPARE(describe(s), QString("7 0 1 SSS"));
        // This device never reaches an end, so a reader that went on until the end of the file
        // would hang here.
        QVERIFY(!read_settings_file("/dev/zero", s));

        const std::string path = dir.filePath("Quilmor.ini").toStdString();
        // The sixth line alone is 2^20 bytes long. The read still succeeds, and the line's first N
        // is enough to turn the intercept off.
        write_bytes(path, "3\r\n4\r\n5\r\nN\r\nN\r\n" + std::string(1 << 20, 'N'));
        QVERIFY(read_settings_file(path, s));
        QCOMPARE(describe(s), QString("3 4 5 NNN"));
    }

    void failed_writes_keep_old_file()
    {
        QTemporaryDir dir;
        const std::string path = dir.filePath("Quilmor.ini").toStdString();
        QVERIFY(write_default_settings_file(path));
        Settings s;
        // Differs from the default background, so a write that got through would change the bytes
        // compared below.
        s.background_colour = palette[12];
        QVERIFY(!in_child_with_file_limit(8, [&] { return write_settings_file(path, s); }));
        QVERIFY(!in_child_with_file_limit(8, [&] { return write_default_settings_file(path); }));
        QCOMPARE(read_bytes(path), std::string(default_settings_text));
        // One file in the folder: the failed writes left no partial or temporary file beside the
        // old one.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files).size(), 1);
        QVERIFY(!write_settings_file("/nonexistent-folder/Quilmor.ini", s));
        QVERIFY(!write_default_settings_file("/nonexistent-folder/Quilmor.ini"));
    }
};

// Makes a main with a QCoreApplication, so the tests run without a display.
QTEST_GUILESS_MAIN(TestSettings)
#include "test_settings.moc"
