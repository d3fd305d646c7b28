// Tests of the "&Analisi" commands and the cursor on the real main window, driven through
// handle_command with the scripted dialogs in a temporary folder: the charts' pixels (geometry
// from the measured line height), the files the regression and FDH commands write and the text
// window they open.
#include "charts/cursor_overlay.h"
#include "charts/primitives.h"
#include "charts/smoothed_spectrum_chart.h"
#include "commands/chart_export.h"
#include "commands/command_dispatch.h"
#include "commands/cursor_commands.h"
#include "commands/result_commands.h"
#include "dialogs/user_dialogs.h"
#include "files/c_format.h"
#include "surfaces/qimage_surface.h"
#include "timeseries/correlogram_table.h"
#include "timeseries/unit_root.h"
#include "view/browser.h"
#include "view/chart_explore.h"
#include "view/graph_area.h"
#include "view/repaint.h"
#include "view/status_label.h"
#include "window/main_window.h"
#include "workspace/workspace.h"

#include "support/file_checks.h"
#include "support/window_checks.h"
#include "support/window_fixture.h"

#include <QtTest>

#include <QListWidget>

#include <cmath>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>

using namespace quilmor;

namespace {

// The regression engine's golden cases, inputs and expected files.
const QString regression_data =
    QDir::cleanPath(QStringLiteral(QUILMOR_TEST_DATA "/../../../engine/regression/data"));

// A series file of the values first, first + 1, ..., first + count - 1.
std::string counting(int first, int count)
{
    std::string bytes;
    for (int i = 0; i < count; ++i)
        bytes += std::to_string(first + i) + "\n";
    return bytes;
}

// A series file of a walk of `count` steps of a fixed pseudo-random sequence.
std::string walk_file(int count)
{
    std::string bytes;
    unsigned state = 12345;
    int level = 100;
    for (int i = 0; i < count; ++i) {
        state = state * 1103515245u + 12345u;
        level += static_cast<int>((state >> 16) % 11) - 5;
        bytes += std::to_string(level) + "\n";
    }
    return bytes;
}

int area_width()
{
    return workspace.graph_area->image().width();
}

int area_height()
{
    return workspace.graph_area->image().height();
}

// A pixel of the line colour at (x, y) or one row above or below it.
bool line_near(int x, int y)
{
    for (int dy : {-1, 0, 1})
        if (pixel(x, y + dy) == rgb(workspace.line_colour))
            return true;
    return false;
}

void press(int number, int code = code_menu)
{
    handle_command(make_command_word(number, code));
}

} // namespace

class TestAnalysisCommands : public QObject, protected WindowFixture {
    Q_OBJECT

  private:
    // The files named go into the selection list, as double-clicks on the file list put them.
    void pick(const QStringList& names)
    {
        refresh_file_list();
        add_to_selection(names);
    }

    // Makes the inside of the graph area w x h pixels, which redraws its view.
    void size_graph_area(int w, int h)
    {
        const int frame = workspace.graph_area->frameWidth();
        workspace.graph_area->resize(w + 2 * frame, h + 2 * frame);
        QCOMPARE(workspace.graph_area->image().size(), QSize(w, h));
    }

    void copy_data(const QString& folder)
    {
        const QDir from(folder);
        for (const QString& name : from.entryList(QDir::Files))
            QVERIFY(QFile::copy(from.filePath(name), path(name)));
    }

  private slots:
    void initTestCase() { start_fixture(); }

    void init()
    {
        enter_test_folder();
        open_main_window();
        // Every chart in the line and text colours, so that pixels can be named.
        workspace.rotate_colours_flag = 0;
        clear_graph_area();
    }

    void cleanup() { close_fixture(); }

    // Each command draws the same picture that the repaint of its view mode draws again (with
    // the colours not rotating); the cross-correlation is left out, since its right-hand bars
    // and title take new palette colours on every drawing.
    void commands_draw_what_the_repaint_draws_data()
    {
        QTest::addColumn<int>("number");
        QTest::addColumn<int>("view");
        QTest::newRow("1012 autocorrelation") << 1012 << 2;
        QTest::newRow("8001 partial autocorrelation") << 8001 << 9;
        QTest::newRow("1013 spectrum") << 1013 << 3;
        QTest::newRow("6665 XY chart") << 6665 << 7;
        QTest::newRow("6664 correlogram") << 6664 << 6;
        QTest::newRow("6660 radial chart") << 6660 << 8;
    }

    void commands_draw_what_the_repaint_draws()
    {
        QFETCH(int, number);
        QFETCH(int, view);
        write_bytes(path("X.DAT"), "3\n-1\n4\n1\n-5\n9\n2\n6\n");
        write_bytes(path("Y.DAT"), "2\n7\n1\n8\n2\n8\n1\n8\n4\n5\n");
        pick({"X.DAT", "Y.DAT"});
        select_series("Y.DAT");
        const QImage line_chart = area_image();
        press(number);
        QCOMPARE(int(workspace.view_mode), view);
        const QImage drawn = area_image();
        QVERIFY(drawn != line_chart);
        redraw_graph_area();
        QVERIFY(workspace.graph_area->image() == drawn);
    }

    // 1010 on 0 .. 12 gives 13 bars of one length, Wp / 13; on equal values one bar across the
    // plot and the others of no width. The bar k spans y0 - ((k + 1) b + 5) to y0 - (k b + 5).
    void histogram_bars_data()
    {
        QTest::addColumn<QString>("values");
        QTest::addColumn<QList<int>>("counts");
        QTest::newRow("0 to 12") << QString::fromStdString(counting(0, 13)) << QList<int>(13, 1);
        QList<int> one_class(13, 0);
        one_class[0] = 5;
        QTest::newRow("equal values") << "2.5\n2.5\n2.5\n2.5\n2.5\n" << one_class;
        QTest::newRow("one value") << "7\n" << QList<int>{1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    }

    void histogram_bars()
    {
        QFETCH(QString, values);
        QFETCH(QList<int>, counts);
        write_bytes(path("H.DAT"), values.toStdString());
        pick({"H.DAT"});
        select_series("H.DAT");
        press(cmd_histogram);
        QCOMPARE(workspace.view_mode, ViewMode::histogram);
        int n = 0;
        for (int c : counts)
            n += c;

        const int W = area_width();
        const int L = workspace.line_height;
        const int y0 = area_height() - 5;
        const int h = y0 - (L + 5);
        const int b = h / 13;
        const QRgb background = rgb(workspace.background_colour);
        const QRgb outline = rgb(workspace.text_colour);
        const SeriesStatistics& stats = workspace.series.statistics();
        const int mean_row = stats.range > 0
                                 ? int(y0 - (h * (stats.mean - stats.minimum)) / stats.range)
                                 : int(y0 - h / 2.0); // equal values: the middle line
        for (int k = 0; k < 13; ++k) {
            QCOMPARE(workspace.class_counts[std::size_t(k)], counts[k]);
            const int top = y0 - ((k + 1) * b + 5);
            const int bottom = y0 - (k * b + 5);
            const int right = ((W - 10) * counts[k]) / n + 5;
            const int row = top + 1 == mean_row ? top + 2 : top + 1;
            QVERIFY(row < bottom);
            if (counts[k] > 0) {
                QVERIFY2(pixel(right - 1, row) == outline, qPrintable(QString::number(k)));
                QVERIFY2(pixel(right, row) == background, qPrintable(QString::number(k)));
            } else {
                QVERIFY2(pixel(10, row) == background, qPrintable(QString::number(k)));
            }
        }

        // The repaint draws the series' line chart over the bars: its vertices, in the line
        // colour, cover the navy mean line where they cross it.
        if (n == 13) {
            const int x6 = int(6.0 / 13.0 * (W - 10) + 5);
            const int y6 = int(y0 - h * 6.0 / 12.0);
            QCOMPARE(pixel(x6, y6), rgb(palette[1]));
            redraw_graph_area();
            QCOMPARE(workspace.view_mode, ViewMode::histogram);
            QCOMPARE(pixel(x6, y6), rgb(workspace.line_colour));
        }
    }

    // The square plot keeps the full height in a wide area and the full width in a tall one:
    // bottom P2 and side e, the red frame from (5, P2 - e) to (e + 5, P2).
    void square_plot_placement_data()
    {
        QTest::addColumn<QSize>("area");
        QTest::addColumn<bool>("tall");
        QTest::newRow("wide") << QSize(400, 258) << false;
        QTest::newRow("tall") << QSize(200, 500) << true;
    }

    void square_plot_placement()
    {
        QFETCH(QSize, area);
        QFETCH(bool, tall);
        write_bytes(path("A.DAT"), "1\n2\n");
        write_bytes(path("B.DAT"), "1\n2\n");
        pick({"A.DAT", "B.DAT"});
        select_series("B.DAT");
        size_graph_area(area.width(), area.height());
        press(cmd_xy_chart);
        QCOMPARE(workspace.view_mode, ViewMode::xy_chart);

        const int W = area.width();
        const int H = area.height();
        const int L = workspace.line_height;
        const int P2 = tall ? W - 10 : H - L - 5;
        const int e = P2 - (L + 5);
        if (tall)
            QCOMPARE(e, W - L - 15);
        const QRgb red = qRgb(255, 0, 0) & 0xFFFFFFu;
        for (int t : {e / 4, (3 * e) / 4}) {
            QCOMPARE(pixel(5 + t, P2), red);     // bottom
            QCOMPARE(pixel(5 + t, P2 - e), red); // top
            QCOMPARE(pixel(5, P2 - t), red);     // left
            QCOMPARE(pixel(e + 5, P2 - t), red); // right
            QCOMPARE(pixel(e + 6, P2 - t), rgb(workspace.background_colour));
            QVERIFY(pixel(5 + t, P2 - e - 1) != red);
        }
        // The diagonal of the data from (5, P2) towards (e + 5, P2 - e).
        QVERIFY(line_near(5 + e / 2, P2 - e / 2));

        // The repaint reads both files again.
        write_bytes(path("B.DAT"), "2\n1\n");
        redraw_graph_area();
        QVERIFY(!line_near(5 + e / 4, P2 - e / 4));
        QVERIFY(line_near(5 + e / 4, P2 - (3 * e) / 4));
    }

    // The XY chart keeps the values of files that have not changed since an hour ago from one
    // drawing to the next, and reads a file again once it has changed: rewritten in place at
    // the same size with a new modification time, or replaced by another file of the same size
    // and time. A kept file's warning is shown again at every drawing, as a reading shows it.
    void pair_charts_read_a_changed_file_again_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<bool>("in_place");
        QTest::newRow("Y rewritten in place, a second later") << "Y.DAT" << true;
        QTest::newRow("X rewritten in place, a second later") << "X.DAT" << true;
        QTest::newRow("Y replaced, same size and time") << "Y.DAT" << false;
    }

    void pair_charts_read_a_changed_file_again()
    {
        QFETCH(QString, file);
        QFETCH(bool, in_place);
        const auto set_time = [&](const QString& name, std::time_t t) {
            const timespec times[2] = {{t, 0}, {t, 0}};
            QVERIFY(::utimensat(AT_FDCWD, QFile::encodeName(path(name)).constData(), times, 0) ==
                    0);
        };
        const std::time_t hour_ago = std::time(nullptr) - 3600;
        // Y ends in a line that is not numeric: its warning comes with every drawing.
        write_bytes(path("X.DAT"), "1\n2\n");
        write_bytes(path("Y.DAT"), "1\n2\n?\n");
        set_time("X.DAT", hour_ago);
        set_time("Y.DAT", hour_ago);
        pick({"X.DAT", "Y.DAT"});
        select_series("Y.DAT");
        size_graph_area(300, 200);
        dialogs_.messages.clear();
        press(cmd_xy_chart);
        const int L = workspace.line_height;
        const int P2 = area_height() - L - 5;
        const int e = P2 - (L + 5);
        QVERIFY(line_near(5 + e / 4, P2 - e / 4));
        redraw_graph_area();
        QVERIFY(line_near(5 + e / 4, P2 - e / 4));
        QCOMPARE(dialogs_.messages.size(), std::size_t{2});
        for (const auto& message : dialogs_.messages)
            QVERIFY(message.text.startsWith("Il file Y.DAT non contiene solo dati numerici"));

        // The same bytes in the other order turn the diagonal over.
        const std::string turned = file == "X.DAT" ? "2\n1\n" : "2\n1\n?\n";
        if (in_place) {
            write_bytes(path(file), turned);
            set_time(file, hour_ago + 1);
        } else {
            write_bytes(path("NEW.TMP"), turned);
            set_time("NEW.TMP", hour_ago);
            QVERIFY(::rename(QFile::encodeName(path("NEW.TMP")).constData(),
                             QFile::encodeName(path(file)).constData()) == 0);
        }
        redraw_graph_area();
        QVERIFY(!line_near(5 + e / 4, P2 - e / 4));
        QVERIFY(line_near(5 + e / 4, P2 - (3 * e) / 4));
        QCOMPARE(dialogs_.messages.size(), std::size_t{3});
    }

    // A pair file that became unreadable after it was listed (here: a folder now stands in its
    // place) is reported as a file that cannot be opened, and no chart is drawn from it: the graph
    // area stays cleared and the current series is left as it was. With both unreadable, the X
    // file's warning comes first, though the two are read at the same time.
    void pair_charts_on_an_unreadable_file_data()
    {
        QTest::addColumn<int>("number");
        QTest::addColumn<QString>("unreadable");
        QTest::newRow("XY chart, X file") << 6665 << "X.DAT";
        QTest::newRow("XY chart, Y file") << 6665 << "Y.DAT";
        QTest::newRow("cross-correlation, X file") << int(cmd_cross_correlation) << "X.DAT";
        QTest::newRow("cross-correlation, Y file") << int(cmd_cross_correlation) << "Y.DAT";
        QTest::newRow("XY chart, both files") << 6665 << "X.DAT Y.DAT";
        QTest::newRow("cross-correlation, both files")
            << int(cmd_cross_correlation) << "X.DAT Y.DAT";
    }

    void pair_charts_on_an_unreadable_file()
    {
        QFETCH(int, number);
        QFETCH(QString, unreadable);
        write_bytes(path("X.DAT"), "3\n-1\n4\n1\n-5\n9\n2\n6\n");
        write_bytes(path("Y.DAT"), "2\n7\n1\n8\n2\n8\n1\n8\n4\n5\n");
        pick({"X.DAT", "Y.DAT"});
        select_series("Y.DAT");
        const std::vector<double> series = current_series_values();
        const QStringList files = unreadable.split(' ');
        for (const QString& file : files) {
            QVERIFY(QFile::remove(path(file)));
            QVERIFY(QDir(folder_->path()).mkdir(file));
        }
        dialogs_.messages.clear();
        press(number);
        QCOMPARE(dialogs_.messages.size(), static_cast<std::size_t>(files.size()));
        for (qsizetype k = 0; k < files.size(); ++k)
            QCOMPARE(dialogs_.messages[static_cast<std::size_t>(k)].text,
                     "Impossibile aprire il file " + files[k]);
        const QImage area = area_image();
        const QRgb background = rgb(workspace.background_colour);
        for (int y = 0; y < area.height(); ++y)
            for (int x = 0; x < area.width(); ++x)
                QCOMPARE(area.pixel(x, y) & 0xFFFFFFu, background);
        QCOMPARE(current_series_values(), series);
        QCOMPARE(workspace.series.size(), 10);
    }

    // Two identical files of 100 values: 40 bars on each side (lags 0 to 39; lag 0 lies under
    // the red centre line), none at lag 40, and the grey lines e / 10 from the middle line.
    // The values alternate in sign, so every lag's bar is long: up at even lags, down at odd.
    void cross_correlation_of_identical_files()
    {
        std::string alternating;
        for (int i = 0; i < 50; ++i)
            alternating += "1\n-1\n";
        write_bytes(path("P.DAT"), alternating);
        write_bytes(path("Q.DAT"), alternating);
        pick({"P.DAT", "Q.DAT"});
        select_series("Q.DAT");
        press(cmd_cross_correlation);
        QCOMPARE(workspace.view_mode, ViewMode::cross_correlation);

        const int L = workspace.line_height;
        const int P2 = area_height() - L - 5;
        const int e = P2 - (L + 5);
        const int P3 = area_width() - 10;
        const int xc = P3 / 2 + 5;
        const int middle = P2 - e / 2;
        const QRgb background = rgb(workspace.background_colour);
        const auto bar_at = [&](int x) {
            return pixel(x, middle - 2) != background || pixel(x, middle + 2) != background;
        };
        int left = 0, right = 0;
        for (int x = 0; x < area_width(); ++x) {
            if (!bar_at(x))
                continue;
            if (x < xc)
                ++left;
            else if (x > xc)
                ++right;
        }
        QCOMPARE(left, 39);
        QCOMPARE(right, 39);
        for (int i = 1; i < 40; ++i) {
            const int up = i % 2 == 0 ? -2 : 2;
            QVERIFY(pixel(xc - (P3 * i) / 80, middle + up) != background);
            QVERIFY(pixel((P3 * i) / 80 + xc, middle + up) != background);
        }
        // r[0] = 1 on both sides: the centre reaches the top edge, the red line over it.
        QCOMPARE(pixel(xc, P2 - e + 1), qRgb(255, 0, 0) & 0xFFFFFFu);

        const QRgb grey = qRgb(112, 112, 112) & 0xFFFFFFu;
        const int below = int(middle + e / std::sqrt(100.0));
        const int above = int(middle - e / std::sqrt(100.0));
        QCOMPARE(below - middle, e / 10);
        QCOMPARE(pixel(7, below), grey);
        QCOMPARE(pixel(7, above), grey);
        QVERIFY(pixel(7, below + 1) != grey && pixel(7, below - 1) != grey);
        QVERIFY(pixel(7, above + 1) != grey && pixel(7, above - 1) != grey);
    }

    // A 400 x 300 area: centre (200, 150) and R = (300 - 2 L) / 2. Each spoke runs from the rim
    // to the centre; the rim pixel is painted and the next one out is not.
    void radial_chart_centre_and_radius()
    {
        write_bytes(path("R.DAT"), counting(1, 24));
        pick({"R.DAT"});
        select_series("R.DAT");
        size_graph_area(400, 300);
        press(cmd_radial_chart);
        QCOMPARE(workspace.view_mode, ViewMode::radial_chart);

        const int L = workspace.line_height;
        const int R = (300 - 2 * L) / 2;
        const int xc = 200, yc = 150;
        const QRgb spoke = rgb(workspace.text_colour);
        const QRgb background = rgb(workspace.background_colour);
        QCOMPARE(pixel(xc + R, yc), spoke); // spoke 0, to the right
        QCOMPARE(pixel(xc + R + 1, yc), background);
        if (yc - R >= 16) { // spoke 3, upwards, unless its tip lies in the cleared header
            QCOMPARE(pixel(xc, yc - R), spoke);
            QCOMPARE(pixel(xc, yc - R - 1), background);
        }
        QCOMPARE(pixel(xc, yc - R + 20), spoke);
        const double step = std::atan(1.0) * 8 / 12;
        for (int k : {6, 9}) { // left and down: the cosine and sine of the angle truncate
            const int x = int(std::cos(k * step) * R + xc);
            const int y = int(yc - std::sin(k * step) * R);
            QCOMPARE(pixel(x, y), spoke);
        }
        // Nothing beyond the rim in the rows below the header.
        for (int y = 16; y < 300; ++y)
            QCOMPARE(pixel(xc + R + 2, y), background);
    }

    // A series of 10 values, Right pressed three times: the status line for data point 4 and
    // the sixteen marker pixels in the text colour around the fourth vertex; the markers of the
    // earlier places are erased, back to the chart's pixels.
    void cursor_after_three_right_presses()
    {
        write_bytes(path("S.DAT"), "4\n8\n1\n6\n3\n9\n2\n7\n5\n0\n");
        pick({"S.DAT"});
        select_series("S.DAT");
        const QImage chart = area_image();
        for (int i = 0; i < 3; ++i)
            press(cmd_cursor_right, code_key);
        QCOMPARE(workspace.cursor_index, 3);

        const int W = area_width();
        const int L = workspace.line_height;
        const int y0 = area_height() - 5;
        const int h = y0 - (L + 5);
        const auto centre = [&](int i) {
            const double v = workspace.series.values()[std::size_t(i)];
            return QPoint(((W - 10) * i) / 10 + 5, int(y0 - (h * (v - 0.0)) / 9.0));
        };
        for (const Point& offset : marker_offsets)
            QCOMPARE(pixel(centre(3).x() + offset.x, centre(3).y() + offset.y),
                     rgb(workspace.text_colour));
        QCOMPARE(pixel(centre(3).x(), centre(3).y()), rgb(workspace.line_colour));
        for (int i : {0, 1, 2})
            for (const Point& offset : marker_offsets) {
                const QPoint p = centre(i) + QPoint(offset.x, offset.y);
                QCOMPARE(pixel(p.x(), p.y()), chart.pixel(p) & 0xFFFFFFu);
            }

        // The header strip holds the status line alone, as drawn on a cleared strip.
        QImage expected = chart.copy();
        QImageSurface surface(expected);
        fill_window(surface, workspace.background_colour, 16, workspace.background_colour);
        draw_text(surface, 2, 2, "dato numero 4, valore 6.000000", workspace.text_colour);
        QCOMPARE(workspace.graph_area->image().copy(0, 0, W, 16), expected.copy(0, 0, W, 16));
    }

    // The arrow keys stop at the ends; "&Muovi indice" moves to a data point's number and
    // otherwise leaves the cursor and the marker erased.
    void cursor_moves_data()
    {
        QTest::addColumn<QList<int>>("keys"); // 1 Right, -1 Left, 0 "&Muovi indice"
        QTest::addColumn<QString>("answer");  // "-": cancel, "=": accept the proposal
        QTest::addColumn<int>("index");
        QTest::addColumn<bool>("marker");
        QTest::newRow("Left at the first") << QList<int>{-1} << "" << 0 << true;
        QTest::newRow("Right twice, Left") << QList<int>{1, 1, -1} << "" << 1 << true;
        QTest::newRow("Right at the last") << QList<int>{0, 1} << "10" << 9 << true;
        QTest::newRow("jump to 7") << QList<int>{0} << "7" << 6 << true;
        QTest::newRow("jump with blanks and a tail") << QList<int>{0} << "  +5abc" << 4 << true;
        QTest::newRow("proposal accepted") << QList<int>{1, 1, 0} << "=" << 2 << true;
        QTest::newRow("jump to 0") << QList<int>{1, 0} << "0" << 1 << false;
        QTest::newRow("jump to -3") << QList<int>{1, 0} << "-3" << 1 << false;
        QTest::newRow("jump to 11") << QList<int>{1, 0} << "11" << 1 << false;
        QTest::newRow("jump past an int") << QList<int>{1, 0} << "99999999999" << 1 << false;
        QTest::newRow("jump to text") << QList<int>{1, 0} << "dieci" << 1 << false;
        QTest::newRow("jump cancelled") << QList<int>{1, 0} << "-" << 1 << false;
    }

    void cursor_moves()
    {
        QFETCH(QList<int>, keys);
        QFETCH(QString, answer);
        QFETCH(int, index);
        QFETCH(bool, marker);
        write_bytes(path("S.DAT"), "4\n8\n1\n6\n3\n9\n2\n7\n5\n0\n");
        pick({"S.DAT"});
        select_series("S.DAT");
        const QImage chart = area_image();
        if (keys.contains(0)) {
            if (answer == "-")
                dialogs_.queue_prompt_cancel();
            else if (answer == "=")
                dialogs_.queue_prompt_accept();
            else
                dialogs_.queue_prompt_accept(answer);
        }
        for (int key : keys)
            press(key == 1    ? cmd_cursor_right
                  : key == -1 ? cmd_cursor_left
                              : cmd_move_cursor,
                  key == 0 ? code_menu : code_key);
        QVERIFY(dialogs_.script_finished());
        if (keys.contains(0))
            QCOMPARE(dialogs_.prompts.back().caption, QString("Indice posizione"));
        QCOMPARE(workspace.cursor_index, index);
        QVERIFY(workspace.prompt_value.empty());

        const CursorSeries series{workspace.series.values(), 10, workspace.series.statistics()};
        Point at;
        QVERIFY(marker_centre(workspace.graph_area->surface(), workspace.line_height, series, index,
                              at));
        int painted = 0;
        for (const Point& offset : marker_offsets)
            painted += pixel(at.x + offset.x, at.y + offset.y) == rgb(workspace.text_colour) &&
                       (chart.pixel(at.x + offset.x, at.y + offset.y) & 0xFFFFFFu) !=
                           rgb(workspace.text_colour);
        if (marker)
            QVERIFY(painted > 0);
        else
            QVERIFY(workspace.graph_area->image().copy(0, 16, area_width(), area_height() - 16) ==
                    chart.copy(0, 16, area_width(), area_height() - 16));
    }

    void cursor_keeps_within_a_shortened_series()
    {
        write_bytes(path("S.DAT"), counting(1, 10));
        pick({"S.DAT"});
        select_series("S.DAT");
        dialogs_.queue_prompt_accept("10");
        press(cmd_move_cursor);
        QCOMPARE(workspace.cursor_index, 9);
        // A transformation that keeps four values, as first differences of a short series do.
        QVERIFY(workspace.series.replace(std::vector<double>(
            workspace.series.values().begin(), workspace.series.values().begin() + 4)));
        refresh_series_views();
        dialogs_.queue_prompt_accept();
        press(cmd_move_cursor);
        QCOMPARE(dialogs_.prompts.back().proposed, QString("4"));
        QCOMPARE(workspace.cursor_index, 3);
        workspace.cursor_index = 9;
        press(cmd_cursor_left, code_key);
        QCOMPARE(workspace.cursor_index, 2);
        workspace.cursor_index = 9;
        press(cmd_cursor_right, code_key);
        QCOMPARE(workspace.cursor_index, 3);
    }

    // The regression and the correlation matrix on the engine's golden cases: the files written
    // equal the goldens, the warnings are the command's, the text window opens on the report
    // and the correlation-matrix flag is clear afterwards.
    void regression_commands_data()
    {
        QTest::addColumn<QString>("folder"); // under the regression data; inputs and goldens
        QTest::addColumn<QStringList>("entries");
        QTest::addColumn<QString>("dependent");
        QTest::addColumn<int>("number");
        QTest::addColumn<bool>("intercept");
        QTest::addColumn<bool>("trend");
        QTest::addColumn<QString>("warning"); // empty: none
        QTest::addColumn<QStringList>("written");
        QTest::addColumn<int>("steps"); // calls of step_progress counted, at most the ten

        const QStringList all{"Quilmor.txt", "QLstima.dat", "QLresid.dat"};
        QTest::newRow("both flags, cursor on b")
            << "regression/both_flags" << QStringList{"a.dat", "b.dat", "c.dat"} << "b.dat" << 1011
            << true << true
            << "Le serie hanno lunghezze diverse: la regressione usa le prime 8 osservazioni di "
               "ciascuna.\nPiù lunghe: a.dat (10 valori), c.dat (12 valori)"
            << all << 10;
        QTest::newRow("intercept only")
            << "regression/intercept_only" << QStringList{"vendite.dat"} << "vendite.dat" << 1011
            << true << false << "" << all << 10;
        QTest::newRow("single series: multicollinearity")
            << "regression/single_series" << QStringList{"serie.dat"} << "serie.dat" << 1011
            << false << false << "Multicollinearità nella matrice dei regressori"
            << QStringList{"Quilmor.txt"} << 9; // eight stages and the removal
        QTest::newRow("6663 correlation matrix with the trend")
            << "regression/correlation_trend" << QStringList{"a.dat", "b.dat", "c.dat"} << "b.dat"
            << 6663 << false << true << "" << QStringList{"Quilmor.txt"} << 10;
    }

    void regression_commands()
    {
        QFETCH(QString, folder);
        QFETCH(QStringList, entries);
        QFETCH(QString, dependent);
        QFETCH(int, number);
        QFETCH(bool, intercept);
        QFETCH(bool, trend);
        QFETCH(QString, warning);
        QFETCH(QStringList, written);
        QFETCH(int, steps);
        copy_data(regression_data + "/" + folder + "/input");
        workspace.intercept_flag = intercept;
        workspace.trend_flag = trend;
        pick(entries);
        select_series(dependent);
        const QImage chart = area_image();
        const ViewMode view = workspace.view_mode;
        bool indicator_gone = false;
        dialogs_.on_text_window = [&](const std::string&, bool) {
            indicator_gone = workspace.progress.bar == nullptr;
        };

        press(number);
        QTRY_COMPARE(dialogs_.text_windows.size(), std::size_t(1));
        QCOMPARE(dialogs_.text_windows[0].file_name, std::string("Quilmor.txt"));
        QVERIFY(!dialogs_.text_windows[0].series_text);
        QVERIFY(indicator_gone);
        QCOMPARE(int(workspace.correlation_matrix_flag), 0);
        QCOMPARE(workspace.progress.total, 10);
        QCOMPARE(workspace.progress.done, steps);
        if (warning.isEmpty()) {
            QVERIFY(dialogs_.messages.empty());
        } else {
            QCOMPARE(dialogs_.messages.size(), std::size_t(1));
            QCOMPARE(dialogs_.messages[0].caption, QString("Quilmor"));
            QCOMPARE(dialogs_.messages[0].text, warning);
            QCOMPARE(dialogs_.messages[0].icon, MessageIcon::exclamation);
            QVERIFY(!dialogs_.messages[0].owned);
        }
        const QString expected = regression_data + "/" + folder + "/expected/";
        for (const QString name : {"Quilmor.txt", "QLstima.dat", "QLresid.dat"}) {
            QCOMPARE(QFile::exists(path(name)), written.contains(name));
            if (written.contains(name))
                QCOMPARE(read_bytes(path(name)), read_bytes(expected + name));
        }
        for (const QString& name : written)
            if (name.endsWith(".dat"))
                QVERIFY(row_of(workspace.file_list, name) >= 0); // the file list was refreshed
        // The keys print shows: a fitted regression's, opening with its observation count (one
        // line of the residual file each); a run that fits none forgets the last run's.
        const ResultKeys* keys = kept_result_keys("regression");
        QCOMPARE(keys != nullptr, written.contains("QLresid.dat"));
        if (keys != nullptr) {
            const std::string residuals = read_bytes(path("QLresid.dat"));
            QCOMPARE(keys->front().key, std::string("observations"));
            QCOMPARE(keys->front().value,
                     double(std::count(residuals.begin(), residuals.end(), '\n')));
        }
        QVERIFY(!workspace.path_label->is_blank());
        QCOMPARE(workspace.path_label->text(), QString::fromStdString(current_folder()));
        // The current series and its chart are untouched.
        QCOMPARE(workspace.view_mode, view);
        QVERIFY(workspace.graph_area->image() == chart);
    }

    // The refusals: the guard's warning and nothing written; an unreadable file; the
    // correlation-matrix flag cleared by a refused run, so that the next run fits.
    void regression_refusals_data()
    {
        QTest::addColumn<QStringList>("files"); // name=contents; no '=' : missing file
        QTest::addColumn<int>("number");
        QTest::addColumn<QStringList>("warnings");

        const QString guard = "Il numero delle variabili indipendenti è maggiore o uguale al "
                              "numero delle osservazioni";
        QTest::newRow("two series of two lines")
            << QStringList{"a.dat=1\n2\n", "b.dat=3\n5\n"} << 1011 << QStringList{guard};
        QTest::newRow("6663 refused")
            << QStringList{"a.dat=1\n2\n", "b.dat=3\n5\n"} << 6663 << QStringList{guard};
        QTest::newRow("dependent unreadable")
            << QStringList{"b.dat=1\n2\n3\n4\n", "a.dat"} << 1011
            << QStringList{"Impossibile aprire il file a.dat", guard};
        QTest::newRow("regressor not numeric")
            << QStringList{"a.dat=1\n2\n3\n4\n", "b.dat=x\n"} << 1011
            << QStringList{"Il file b.dat non contiene solo dati numerici", guard};
    }

    void regression_refusals()
    {
        QFETCH(QStringList, files);
        QFETCH(int, number);
        QFETCH(QStringList, warnings);
        for (const QString& file : files)
            write_bytes(path(file.section('=', 0, 0)),
                        file.contains('=') ? file.section('=', 1).toStdString() : "");
        pick({"a.dat", "b.dat"});
        for (const QString& file : files)
            if (!file.contains('='))
                QVERIFY(QFile::remove(path(file)));
        select_quietly(workspace.selection_list, 0);
        workspace.intercept_flag = 1;
        workspace.trend_flag = 0;

        press(number);
        QTRY_COMPARE(dialogs_.messages.size(), std::size_t(warnings.size()));
        for (int i = 0; i < warnings.size(); ++i)
            QVERIFY2(dialogs_.messages[std::size_t(i)].text.startsWith(warnings[i].left(20)),
                     qPrintable(dialogs_.messages[std::size_t(i)].text));
        QCOMPARE(dialogs_.messages.back().text, warnings.back());
        QVERIFY(dialogs_.text_windows.empty());
        QVERIFY(!QFile::exists(path("Quilmor.txt")));
        QCOMPARE(int(workspace.correlation_matrix_flag), 0);
        QVERIFY(workspace.progress.bar == nullptr);
    }

    // 6663 in folder mode, or with no entry selected, does nothing, and the next "&Regressione"
    // fits the full regression.
    void correlation_flag_does_not_survive_a_silent_run()
    {
        write_bytes(path("a.dat"), "1\n2\n4\n3\n5\n");
        write_bytes(path("b.dat"), "2\n1\n3\n6\n4\n");
        pick({"a.dat", "b.dat"});
        select_quietly(workspace.selection_list, -1);
        press(cmd_correlation);
        QTRY_COMPARE(int(workspace.correlation_matrix_flag), 0);
        QVERIFY(dialogs_.text_windows.empty());
        select_quietly(workspace.selection_list, 0);
        press(cmd_regression);
        QCOMPARE(dialogs_.text_windows.size(), std::size_t(1));
        QVERIFY(QFile::exists(path("QLstima.dat")));
        QVERIFY(read_bytes(path("Quilmor.txt"))
                    .starts_with("Analisi di regressione sulla "
                                 "variabile a.dat,Numero"));
    }

    // The FDH command on the engine's golden cases, and the cursor on the last entry.
    void fdh_command_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("cursor");
        QTest::newRow("cursor on a") << "fdh/cursor_on_a"
                                     << "a.dat";
        QTest::newRow("cursor on b") << "fdh/cursor_on_b"
                                     << "b.dat";
        QTest::newRow("cursor on the last entry") << "fdh/cursor_on_b"
                                                  << "produzione_totale.dat";
    }

    void fdh_command()
    {
        QFETCH(QString, folder);
        QFETCH(QString, cursor);
        const QString data = regression_data + "/" + folder;
        for (const QString name : {"a.dat", "b.dat", "produzione_totale.dat"})
            QVERIFY(QFile::copy(data + "/" + name, path(name)));
        pick({"a.dat", "b.dat", "produzione_totale.dat"});
        select_quietly(workspace.selection_list, row_of(workspace.selection_list, cursor));
        press(cmd_fdh);

        const QStringList outputs{"QLFDHDOF.dat", "QLFDHDOD.dat", "QLFDHDFI.dat", "QLFDHDFO.dat",
                                  "QLFDHMSR.txt"};
        if (cursor == "produzione_totale.dat") {
            for (const QString& name : outputs)
                QVERIFY(!QFile::exists(path(name)));
            QVERIFY(dialogs_.text_windows.empty() && dialogs_.messages.empty());
            return;
        }
        for (const QString& name : outputs)
            QCOMPARE(read_bytes(path(name)), read_bytes(data + "/expected/" + name));
        QCOMPARE(dialogs_.text_windows.size(), std::size_t(1));
        QCOMPARE(dialogs_.text_windows[0].file_name, std::string("QLFDHMSR.txt"));
        QVERIFY(!dialogs_.text_windows[0].series_text);
        QVERIFY(dialogs_.messages.empty());
        const std::string counts = read_bytes(path("QLFDHDOF.dat"));
        const int dmus = int(std::count(counts.begin(), counts.end(), '\n'));
        QCOMPARE(workspace.progress.total, dmus); // one step per DMU
        QCOMPARE(workspace.progress.done, dmus);
        const ResultKeys* keys = kept_result_keys("fdh");
        QVERIFY(keys != nullptr);
        QCOMPARE(keys->front().key, std::string("dmus"));
        QCOMPARE(keys->front().value, double(dmus));
        QVERIFY(workspace.progress.bar == nullptr);
        QVERIFY(row_of(workspace.file_list, "QLFDHDFI.dat") >= 0);
    }

    // A result file that cannot be replaced (a folder stands under its name): the message
    // "Impossibile salvare il file" with the caption " ", none of the run's other files written
    // (they are replaced together) and no text window on an old report.
    void failed_writes_are_reported_data()
    {
        QTest::addColumn<int>("number");
        QTest::addColumn<QString>("blocked");
        QTest::newRow("regression report") << 1011 << "Quilmor.txt";
        QTest::newRow("regression residuals") << 1011 << "QLresid.dat";
        QTest::newRow("FDH count file") << 3777 << "QLFDHDOF.dat";
        QTest::newRow("FDH report") << 3777 << "QLFDHMSR.txt";
    }

    void failed_writes_are_reported()
    {
        QFETCH(int, number);
        QFETCH(QString, blocked);
        write_bytes(path("a.dat"), "1\n2\n4\n3\n5\n");
        write_bytes(path("b.dat"), "2\n1\n3\n6\n4\n");
        QVERIFY(QDir(folder_->path()).mkdir(blocked));
        pick({"a.dat", "b.dat"});
        select_quietly(workspace.selection_list, 0);
        press(number);
        QCOMPARE(dialogs_.messages.size(), std::size_t(1));
        QCOMPARE(dialogs_.messages[0].caption, QString(" "));
        QCOMPARE(dialogs_.messages[0].text, QString("Impossibile salvare il file"));
        QVERIFY(dialogs_.text_windows.empty());
        QVERIFY(QFileInfo(path(blocked)).isDir());
        QStringList left = QDir(folder_->path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
        left.sort();
        QStringList expected{"Quilmor.ini", "a.dat", "b.dat", blocked};
        expected.sort();
        QCOMPARE(left, expected);
        QVERIFY(workspace.progress.bar == nullptr);
    }

    // 8002 and 8003: the question and its proposed answer, the report written and shown, and
    // the keys kept for print: the report and keys the engine describes for the same series,
    // lags and name. The chart shown stays.
    void report_commands_data()
    {
        QTest::addColumn<int>("number");
        QTest::addColumn<QString>("typed"); // empty: the proposed answer accepted
        QTest::addColumn<int>("lags");      // 8002: the table's; 8003: the ADF's, -1 automatic
        QTest::newRow("8002 proposed: floor(10 log10 60)") << 8002 << "" << 17;
        QTest::newRow("8002 five lags") << 8002 << "5" << 5;
        QTest::newRow("8002 cut to n - 1") << 8002 << "1000" << 59;
        QTest::newRow("8003 automatic") << 8003 << "" << -1;
        QTest::newRow("8003 automatic, lower case") << 8003 << " a" << -1;
        QTest::newRow("8003 three lags") << 8003 << "3" << 3;
    }

    void report_commands()
    {
        QFETCH(int, number);
        QFETCH(QString, typed);
        QFETCH(int, lags);
        write_bytes(path("S.DAT"), walk_file(60));
        pick({"S.DAT"});
        select_series("S.DAT");
        press(cmd_autocorrelation);
        const QImage chart = area_image();
        const std::string word = number == 8002 ? "correlogram" : "unit_root";
        forget_result_keys(word);
        if (typed.isEmpty())
            dialogs_.queue_prompt_accept();
        else
            dialogs_.queue_prompt_accept(typed);

        press(number);
        QCOMPARE(dialogs_.prompts.size(), std::size_t(1));
        QCOMPARE(dialogs_.prompts[0].caption, number == 8002
                                                  ? QString("Numero di ritardi")
                                                  : QString("Ritardi ADF (A = scelta automatica)"));
        QCOMPARE(dialogs_.prompts[0].proposed, number == 8002 ? QString("17") : QString("A"));
        const CurrentSeries& series = workspace.series;
        const int n = series.size();
        const ResultDescription expected =
            number == 8002
                ? describe_correlogram_table(
                      compute_correlogram_table(series.autocorrelation(), n, lags), "S.DAT")
                : describe_unit_root_tests(
                      run_unit_root_tests(series.values().data(), std::size_t(n), lags), "S.DAT");
        QCOMPARE(dialogs_.text_windows.size(), std::size_t(1));
        QCOMPARE(dialogs_.text_windows[0].file_name, expected.report_name);
        QCOMPARE(read_bytes(path(QString::fromStdString(expected.report_name))), expected.report);
        const ResultKeys* kept = kept_result_keys(word);
        QVERIFY(kept != nullptr);
        QCOMPARE(kept->size(), expected.keys.size());
        for (std::size_t i = 0; i < kept->size(); ++i) {
            QCOMPARE((*kept)[i].key, expected.keys[i].key);
            const double a = (*kept)[i].value;
            const double b = expected.keys[i].value;
            QVERIFY(a == b || (std::isnan(a) && std::isnan(b)));
        }
        if (number == 8002)
            QCOMPARE((*kept)[0].value, double(lags));
        QVERIFY(dialogs_.messages.empty());
        QCOMPARE(int(workspace.view_mode), int(ViewMode::autocorrelation));
        QVERIFY(area_image() == chart);
    }

    // An answer that is not a lag count, a cancel, or a series too short for the guard: no
    // report, no text window, no keys.
    void report_command_refusals_data()
    {
        QTest::addColumn<int>("number");
        QTest::addColumn<QString>("typed"); // "cancel": the prompt cancelled
        QTest::addColumn<int>("values");
        QTest::newRow("8002 zero lags") << 8002 << "0" << 30;
        QTest::newRow("8002 not a number") << 8002 << "dieci" << 30;
        QTest::newRow("8002 cancelled") << 8002 << "cancel" << 30;
        QTest::newRow("8003 negative lags") << 8003 << "-2" << 30;
        QTest::newRow("8003 another letter") << 8003 << "B" << 30;
        QTest::newRow("8003 cancelled") << 8003 << "cancel" << 30;
        QTest::newRow("8002 one value") << 8002 << "5" << 1;
        QTest::newRow("8003 one value") << 8003 << "A" << 1;
    }

    void report_command_refusals()
    {
        QFETCH(int, number);
        QFETCH(QString, typed);
        QFETCH(int, values);
        write_bytes(path("S.DAT"), walk_file(values));
        pick({"S.DAT"});
        select_series("S.DAT");
        const std::string word = number == 8002 ? "correlogram" : "unit_root";
        forget_result_keys(word);
        if (typed == "cancel")
            dialogs_.queue_prompt_cancel();
        else
            dialogs_.queue_prompt_accept(typed);
        press(number);
        QCOMPARE(dialogs_.prompts.size(), std::size_t(values >= 2 ? 1 : 0));
        QVERIFY(dialogs_.text_windows.empty());
        QVERIFY(dialogs_.messages.empty());
        QVERIFY(kept_result_keys(word) == nullptr);
        QVERIFY(!QFile::exists(path("QLcorrel.txt")));
        QVERIFY(!QFile::exists(path("QLradici.txt")));
    }

    // 8030 on 64 values: its two questions, view 10 drawn as defined (point i of m = 32 at
    // x = trunc(i / m (W - 10) + 5), y on the logarithmic axis from the band's lowest to its
    // highest end), the band's top in the colour a third of the way from the background to the
    // line colour, the bandwidth bar, the report in the text window and the keys kept.
    void smoothed_spectrum_view_and_report()
    {
        std::string bytes;
        for (int t = 1; t <= 64; ++t)
            bytes += c_format("%.6f\n", 5 + 2 * std::sin(2 * M_PI * t / 8) + std::sin(1.3 * t) +
                                            0.5 * std::cos(0.37 * t * t));
        write_bytes(path("S.DAT"), bytes);
        pick({"S.DAT"});
        select_series("S.DAT");
        dialogs_.queue_prompt_accept();
        dialogs_.queue_prompt_accept();
        press(8030);
        QCOMPARE(dialogs_.prompts.size(), std::size_t(2));
        QCOMPARE(dialogs_.prompts[0].caption, QString("Ampiezze del nucleo di Daniell"));
        QCOMPARE(dialogs_.prompts[0].proposed, QString("3 3"));
        QCOMPARE(dialogs_.prompts[1].caption, QString("Proporzione di rastremazione"));
        QCOMPARE(dialogs_.prompts[1].proposed, QString("0.1"));
        QCOMPARE(workspace.view_mode, ViewMode::smoothed_spectrum);
        QVERIFY(QFile::exists(path("QLspettro.txt")));
        QTRY_COMPARE(dialogs_.text_windows.size(), std::size_t(1));
        QCOMPARE(dialogs_.text_windows[0].file_name, std::string("QLspettro.txt"));
        const SmoothedSpectrum& e = workspace.smoothed_spectrum.kept().estimate;
        QCOMPARE(e.settings.widths, (std::vector<int>{3, 3}));
        QCOMPARE(e.settings.taper, 0.1);
        const ResultKeys* keys = kept_result_keys("smoothed_spectrum");
        QVERIFY(keys != nullptr);
        QCOMPARE(keys->size(), std::size_t(5 + 5 * 32));
        QCOMPARE(keys->at(4).key, std::string("fisher_p_value"));
        QCOMPARE(keys->at(4).value, e.fisher.upper);
        QCOMPARE(current_smoothed_spectrum(), &workspace.smoothed_spectrum.kept());

        const int W = area_width();
        const int L = workspace.line_height;
        const int y0 = area_height() - 5;
        const int h = y0 - (L + 5);
        const int m = 32;
        double lo = INFINITY, hi = -INFINITY;
        for (int i = 0; i < m; ++i) {
            lo = std::min(lo, std::log10(e.lower_95[std::size_t(i)]));
            hi = std::max(hi, std::log10(e.upper_95[std::size_t(i)]));
        }
        const auto row = [&](double v) { return int(y0 - (std::log10(v) - lo) * h / (hi - lo)); };
        const QRgb line = rgb(workspace.line_colour);
        const QRgb background = rgb(workspace.background_colour);
        QRgb band = 0;
        for (int shift : {0, 8, 16})
            band |= (((line >> shift & 0xFF) + 2 * (background >> shift & 0xFF)) / 3) << shift;
        int checked = 0;
        for (int i = 1; i + 1 < m; ++i) {
            const auto k = std::size_t(i);
            const int x = int(double(i) / m * (W - 10) + 5);
            const int y = row(e.density[k]);
            QVERIFY2(pixel(x, y) == line, qPrintable(QString::number(i)));
            // The band's top where no steep neighbouring segment can cross the column.
            const int top = row(e.upper_95[k]);
            const bool gentle =
                e.density[k - 1] < 2 * e.density[k] && e.density[k + 1] < 2 * e.density[k];
            if (gentle && top > L + 20 && x < W - 40) {
                QVERIFY2(pixel(x, top) == band, qPrintable(QString::number(i)));
                QVERIFY2(pixel(x, top - 2) == background, qPrintable(QString::number(i)));
                ++checked;
            }
        }
        QVERIFY(checked >= 3);
        // The bandwidth bar: bandwidth N (W - 10) / m pixels, ending at the plot's right edge.
        const int right = W - 5;
        const int length = std::max(1, int(e.bandwidth * 64 * (W - 10) / m));
        const int bar = L + 5 + 6;
        const QRgb text = rgb(workspace.text_colour);
        QCOMPARE(pixel(right, bar), text);
        QCOMPARE(pixel(right, bar - 2), text);
        QCOMPARE(pixel(right - length, bar - 2), text);
        QCOMPARE(pixel(right - length, bar - 3), background);

        const QImage drawn = area_image();
        redraw_graph_area();
        QVERIFY(area_image() == drawn);

        // Exported at another size, the density's points lie where the same rule puts them.
        QCOMPARE(export_graph_area("spettro.png", QSize(640, 400)), ExportResult::written);
        const QImage exported(path("spettro.png"));
        QCOMPARE(exported.size(), QSize(640, 400));
        for (int i : {1, 8, 16, 30}) {
            const int x = int(double(i) / m * (640 - 10) + 5);
            const int y = int(395 - (std::log10(e.density[std::size_t(i)]) - lo) * (395 - (L + 5)) /
                                        (hi - lo));
            QCOMPARE(exported.pixel(x, y) & 0xFFFFFFu, line);
        }

        // The readout names the point nearest the mouse, with and without the scales.
        for (bool scales : {false, true}) {
            workspace.axes_flag = scales ? 1 : 0;
            redraw_graph_area();
            const PlotInsets insets = smoothed_spectrum_insets(
                workspace.graph_area->image_surface(), workspace_chart_settings(),
                workspace.smoothed_spectrum.kept());
            QCOMPARE(insets.left > 0, scales);
            for (int i : {0, 7, 31}) {
                const auto k = std::size_t(i);
                const int x = insets.left + int(double(i) / m * (W - insets.left - 10) + 5);
                const double f = (i + 1) / 64.0;
                const std::string expected =
                    c_format("Frequenza %.10g (periodo %.10g): densit\u00e0 %.10g [%.10g, %.10g]",
                             f, 1 / f, e.density[k], e.lower_95[k], e.upper_95[k]);
                QCOMPARE(chart_readout(x, 100), std::optional<std::string>(expected));
            }
        }
        workspace.axes_flag = 0;

        // Once the values change, the estimate of the old ones is no longer shown or read.
        press(1028);
        QCOMPARE(workspace.series.size(), 63);
        QCOMPARE(current_smoothed_spectrum(), nullptr);
    }

    // Cancel, an answer it cannot read or a kernel wider than the series: nothing happens.
    void smoothed_spectrum_refusals_data()
    {
        QTest::addColumn<QString>("kernels"); // empty: cancelled
        QTest::addColumn<QString>("taper");
        QTest::addColumn<int>("questions");
        QTest::newRow("kernels cancelled") << ""
                                           << "" << 1;
        QTest::newRow("even width") << "4"
                                    << "" << 1;
        QTest::newRow("taper cancelled") << "3 3"
                                         << "" << 2;
        QTest::newRow("taper above one half") << "3 3"
                                              << "0.6" << 2;
        QTest::newRow("negative taper") << "3"
                                        << "-0.1" << 2;
        QTest::newRow("kernel wider than the series") << "21"
                                                      << "0" << 2;
    }

    void smoothed_spectrum_refusals()
    {
        QFETCH(QString, kernels);
        QFETCH(QString, taper);
        QFETCH(int, questions);
        write_bytes(path("S.DAT"), counting(1, 20));
        pick({"S.DAT"});
        select_series("S.DAT");
        const QImage before = area_image();
        if (kernels.isEmpty())
            dialogs_.queue_prompt_cancel();
        else
            dialogs_.queue_prompt_accept(kernels);
        if (questions == 2) {
            if (taper.isEmpty())
                dialogs_.queue_prompt_cancel();
            else
                dialogs_.queue_prompt_accept(taper);
        }
        press(8030);
        QCOMPARE(int(dialogs_.prompts.size()), questions);
        QVERIFY(dialogs_.script_finished());
        QCOMPARE(workspace.view_mode, ViewMode::line_chart);
        QVERIFY(!QFile::exists(path("QLspettro.txt")));
        QVERIFY(dialogs_.text_windows.empty());
        QVERIFY(area_image() == before);
    }
};

QTEST_MAIN(TestAnalysisCommands)
#include "test_analysis_commands.moc"
