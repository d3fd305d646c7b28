// Tests of the pair charts' readings in the background, as the window started by the program
// makes them: a drawing after a file changed keeps what the area shows until the reading is
// done, then shows the chart a drawing read at once gives; a reading overtaken by a newer
// request is not drawn; warnings come once the reading is done; the window closes cleanly while
// a reading runs.
#include "commands/chart_export.h"
#include "commands/command_dispatch.h"
#include "files/series_file.h"
#include "view/browser.h"
#include "view/chart_explore.h"
#include "view/graph_area.h"
#include "view/pair_view.h"
#include "view/repaint.h"
#include "workspace/workspace.h"

#include "support/file_checks.h"
#include "support/window_checks.h"
#include "support/window_fixture.h"

#include <QtTest>

#include <QListWidget>

#include <cmath>
#include <ctime>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <vector>

using namespace quilmor;

namespace {

// Enough values for the files (more than a megabyte) and the series to be read in the
// background.
constexpr int value_count = 150000;

std::vector<double> wave(int n, double period, double scale)
{
    std::vector<double> v(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i)
        v[static_cast<std::size_t>(i)] =
            scale * std::sin(i * 6.283185307179586 / period) + std::cos(i * 0.001) * 3;
    return v;
}

// How the chart is drawn: the window's repaint, or the chart's command.
enum class How { repaint, command };

} // namespace

Q_DECLARE_METATYPE(ViewMode)
Q_DECLARE_METATYPE(How)

class TestPairReadings : public QObject, public WindowFixture {
    Q_OBJECT

  private:
    // Seconds since 1970 an hour ago: files as old as a user's are by the time they are charted
    // (younger ones are read again at every drawing).
    std::time_t file_time_ = std::time(nullptr) - 3600;

    // The series file `name` written with `values`, modified a second after the last one.
    void write_file(const QString& name, const std::vector<double>& values)
    {
        const std::string file = QFile::encodeName(path(name)).toStdString();
        QVERIFY(write_series_file(file, values.data(), static_cast<int>(values.size())));
        ++file_time_;
        const timespec times[2] = {{file_time_, 0}, {file_time_, 0}};
        QVERIFY(::utimensat(AT_FDCWD, file.c_str(), times, 0) == 0);
    }

    // The same bytes with a new modification time: a change the identity sees.
    void touch_file(const QString& name)
    {
        const std::string file = QFile::encodeName(path(name)).toStdString();
        ++file_time_;
        const timespec times[2] = {{file_time_, 0}, {file_time_, 0}};
        QVERIFY(::utimensat(AT_FDCWD, file.c_str(), times, 0) == 0);
    }

    static int command_of(ViewMode view)
    {
        return view == ViewMode::xy_chart      ? cmd_xy_chart
               : view == ViewMode::correlogram ? cmd_correlogram
                                               : cmd_cross_correlation;
    }

    // The view drawn by `how`; the palette rotation starts from the same index each time, so
    // that drawings of the same data give the same pixels.
    static void draw(ViewMode view, How how)
    {
        workspace.rotation_index = 3;
        if (how == How::repaint) {
            workspace.view_mode = view;
            redraw_graph_area();
        } else {
            handle_command(make_command_word(command_of(view), code_menu));
        }
    }

    // The reading in the background done and its result drawn, waited for with the event loop.
    static bool reading_done()
    {
        return QTest::qWaitFor([] { return !pair_reading_pending(); }, 10000);
    }

    // A change the view sees: Y.DAT's values for the XY chart and the cross-correlation, the
    // current series' for the correlogram (a new revision of other values).
    void change_source(ViewMode view, double scale)
    {
        if (view == ViewMode::correlogram) {
            std::vector<double> values = wave(value_count, 37, scale);
            QVERIFY(workspace.series.replace(std::move(values)));
            workspace.series.analyse();
        } else {
            write_file("Y.DAT", wave(value_count, 53, scale));
        }
    }

    // What a drawing read at once shows for the sources as they are now: the files' times moved
    // on, so that they are read again, or the series' sequences made again.
    QImage drawn_at_once(ViewMode view, How how)
    {
        set_pair_readings_in_background(false);
        touch_file("X.DAT");
        touch_file("Y.DAT");
        if (view == ViewMode::correlogram) {
            std::vector<double> values(workspace.series.values().begin(),
                                       workspace.series.values().end());
            workspace.series.replace(std::move(values));
            workspace.series.analyse();
        }
        draw(view, how);
        set_pair_readings_in_background(true);
        return area_image();
    }

  private slots:
    void initTestCase() { start_fixture(); }

    void init()
    {
        enter_test_folder();
        write_file("X.DAT", wave(value_count, 71, 5));
        write_file("Y.DAT", wave(value_count, 53, 2));
        write_file("Z.DAT", wave(value_count / 2, 29, 4));
        write_file("S.DAT", wave(300, 11, 1));
        write_file("T.DAT", wave(300, 7, 2));
        open_main_window();
        add_to_selection({"X.DAT", "Y.DAT", "Z.DAT"});
        select_series("Y.DAT");
        set_pair_readings_in_background(true);
    }

    void cleanup()
    {
        set_pair_readings_in_background(false);
        close_fixture();
    }

    void changed_source_is_drawn_once_read_data()
    {
        QTest::addColumn<ViewMode>("view");
        QTest::addColumn<How>("how");
        for (const auto& [view, name] :
             {std::pair{ViewMode::xy_chart, "XY chart"},
              std::pair{ViewMode::cross_correlation, "cross-correlation"},
              std::pair{ViewMode::correlogram, "correlogram"}}) {
            QTest::addRow("%s, repaint", name) << view << How::repaint;
            QTest::addRow("%s, command", name) << view << How::command;
        }
    }

    // The chart of the first values drawn in the background is the one read at once; after a
    // change, the drawing keeps the picture (a repaint) or the cleared area (the command, which
    // clears first) until the reading is done, then shows the chart of the new values, the one
    // read at once.
    void changed_source_is_drawn_once_read()
    {
        QFETCH(ViewMode, view);
        QFETCH(How, how);
        draw(view, how);
        QVERIFY(pair_reading_pending());
        QVERIFY(reading_done());
        const QImage first = area_image();
        QCOMPARE(first, drawn_at_once(view, how));
        QVERIFY(!image_is_uniform(first, rgb(workspace.background_colour)));

        // Nothing changed: drawn at once from what is kept.
        draw(view, how);
        QVERIFY(!pair_reading_pending());
        QCOMPARE(area_image(), first);

        change_source(view, 9);
        draw(view, how);
        QVERIFY(pair_reading_pending());
        if (how == How::repaint)
            QCOMPARE(area_image(), first);
        else
            QVERIFY(image_is_uniform(area_image(), rgb(workspace.background_colour)));
        QVERIFY(reading_done());
        const QImage changed = area_image();
        QVERIFY(changed != first);
        QCOMPARE(changed, drawn_at_once(view, how));
    }

    void overtaken_reading_is_not_drawn_data()
    {
        QTest::addColumn<QString>("newer");
        QTest::newRow("another selection") << "another selection";
        QTest::newRow("another view") << "another view";
        QTest::newRow("the file changed again") << "the file changed again";
        QTest::newRow("the area cleared") << "the area cleared";
        QTest::newRow("a resize") << "a resize";
    }

    // A newer request made before the reading's end is told: what the area shows in the end is
    // the newer state's drawing, never the overtaken reading's chart.
    void overtaken_reading_is_not_drawn()
    {
        QFETCH(QString, newer);
        draw(ViewMode::xy_chart, How::repaint);
        QVERIFY(reading_done());
        change_source(ViewMode::xy_chart, 9);
        draw(ViewMode::xy_chart, How::repaint);
        QVERIFY(pair_reading_pending());
        // Its end is told by a queued call, which the event loop has not run yet.
        if (newer == "another selection") {
            select_quietly(workspace.selection_list, row_of(workspace.selection_list, "Z.DAT"));
            draw(ViewMode::xy_chart, How::repaint);
        } else if (newer == "another view") {
            handle_command(make_command_word(cmd_histogram, code_menu));
        } else if (newer == "the file changed again") {
            write_file("Y.DAT", wave(value_count, 17, 6));
            draw(ViewMode::xy_chart, How::repaint);
        } else if (newer == "the area cleared") {
            graph_area_double_click();
        } else {
            const int frame = workspace.graph_area->frameWidth();
            workspace.graph_area->resize(300 + 2 * frame, 200 + 2 * frame);
            QVERIFY(image_is_uniform(area_image(), rgb(workspace.background_colour)));
        }
        const QImage newest = area_image();
        QVERIFY(reading_done());
        settle();
        if (newer == "another view" || newer == "the area cleared") {
            QCOMPARE(area_image(), newest);
            QVERIFY(!pair_reading_pending());
            return;
        }
        // The newer request's own reading, drawn as a drawing read at once draws it.
        QVERIFY(!image_is_uniform(area_image(), rgb(workspace.background_colour)));
        QCOMPARE(area_image(), drawn_at_once(ViewMode::xy_chart, How::repaint));
    }

    // A file's warning is told once the reading is done, once, as a drawing read at once tells
    // it; the values before the line that is not numeric are drawn.
    void warnings_come_once_the_reading_is_done()
    {
        draw(ViewMode::xy_chart, How::repaint);
        QVERIFY(reading_done());
        std::string text;
        for (int i = 0; i < 5000; ++i)
            text += std::to_string(i % 97) + "\r\n";
        write_bytes(path("Y.DAT"), text + "fine\r\n1\r\n");
        touch_file("Y.DAT");
        const std::size_t before = dialogs_.messages.size();
        draw(ViewMode::xy_chart, How::repaint);
        QVERIFY(pair_reading_pending());
        QCOMPARE(dialogs_.messages.size(), before);
        QVERIFY(reading_done());
        QCOMPARE(dialogs_.messages.size(), before + 1);
        QVERIFY(dialogs_.messages.back().text.contains("Y.DAT"));
        const QImage drawn = area_image();
        QVERIFY(!image_is_uniform(drawn, rgb(workspace.background_colour)));
        QCOMPARE(drawn, drawn_at_once(ViewMode::xy_chart, How::repaint));
        QCOMPARE(dialogs_.messages.size(), before + 2);
    }

    void saving_the_picture_waits_for_the_reading_data()
    {
        QTest::addColumn<bool>("overtaken");
        QTest::newRow("one reading") << false;
        QTest::newRow("a reading overtaken by another selection") << true;
    }

    // Saving the area's picture while a reading runs saves the chart drawn once it is done, the
    // newest request's when it was overtaken.
    void saving_the_picture_waits_for_the_reading()
    {
        QFETCH(bool, overtaken);
        draw(ViewMode::xy_chart, How::repaint);
        QVERIFY(reading_done());
        change_source(ViewMode::xy_chart, 9);
        draw(ViewMode::xy_chart, How::repaint);
        QVERIFY(pair_reading_pending());
        if (overtaken) {
            select_quietly(workspace.selection_list, row_of(workspace.selection_list, "Z.DAT"));
            draw(ViewMode::xy_chart, How::repaint);
        }
        const std::string file = QFile::encodeName(path("chart.png")).toStdString();
        QCOMPARE(export_graph_area(file), ExportResult::written);
        QVERIFY(!pair_reading_pending());
        const QImage saved(path("chart.png"));
        const QImage drawn = area_image();
        settle();
        QCOMPARE(area_image(), drawn);
        QCOMPARE(saved.convertToFormat(QImage::Format_RGB32), drawn);
        QCOMPARE(drawn, drawn_at_once(ViewMode::xy_chart, How::repaint));
    }

    // Small files and a short series are read at once, by a repaint and by the command.
    void readout_is_that_of_a_drawing_read_at_once_data()
    {
        QTest::addColumn<ViewMode>("view");
        QTest::addColumn<bool>("after_cross");
        QTest::newRow("XY chart") << ViewMode::xy_chart << false;
        QTest::newRow("correlogram") << ViewMode::correlogram << false;
        // The data kept from the cross-correlation's reading, whose readout the XY chart makes
        // on a thread of its own at the first movement.
        QTest::newRow("XY chart after the cross-correlation") << ViewMode::xy_chart << true;
    }

    // The values under the mouse, once the chart read in the background is shown, are those of
    // the chart read and read out at once.
    void readout_is_that_of_a_drawing_read_at_once()
    {
        QFETCH(ViewMode, view);
        QFETCH(bool, after_cross);
        if (after_cross) {
            draw(ViewMode::cross_correlation, How::command);
            QVERIFY(reading_done());
        }
        draw(view, How::command);
        QVERIFY(reading_done());
        const QList<QPoint> places{{10, 20}, {120, 130}, {250, 60}, {390, 240}, {200, 250}};
        QStringList background;
        for (const QPoint& p : places) {
            std::optional<std::string> text;
            QVERIFY(QTest::qWaitFor(
                [&] {
                    text = chart_readout(p.x(), p.y());
                    return text.has_value();
                },
                10000));
            background << QString::fromStdString(*text);
        }
        drawn_at_once(view, How::command);
        set_pair_readings_in_background(false);
        QStringList at_once;
        for (const QPoint& p : places)
            at_once << QString::fromStdString(chart_readout(p.x(), p.y()).value_or("none"));
        QCOMPARE(background, at_once);
        QVERIFY2(background.front().startsWith("Punto "), qPrintable(background.front()));
    }

    void small_sources_are_read_at_once()
    {
        clear_list(workspace.selection_list);
        add_to_selection({"S.DAT", "T.DAT"});
        select_series("T.DAT");
        for (const ViewMode view :
             {ViewMode::xy_chart, ViewMode::cross_correlation, ViewMode::correlogram}) {
            for (const How how : {How::repaint, How::command}) {
                draw(view, how);
                QVERIFY(!pair_reading_pending());
                const QImage drawn = area_image();
                QVERIFY(!image_is_uniform(drawn, rgb(workspace.background_colour)));
                QCOMPARE(drawn, drawn_at_once(view, how));
            }
        }
    }

    // The window closed while a reading runs waits for it: nothing is drawn on what is gone, and
    // a window opened after it draws its own charts.
    void window_closes_while_a_reading_runs()
    {
        draw(ViewMode::cross_correlation, How::repaint);
        QVERIFY(pair_reading_pending());
        window_.reset();
        QVERIFY(!pair_reading_pending());
        settle();
        open_main_window();
        add_to_selection({"X.DAT", "Y.DAT"});
        select_series("Y.DAT");
        draw(ViewMode::xy_chart, How::repaint);
        QVERIFY(reading_done());
        QVERIFY(!image_is_uniform(area_image(), rgb(workspace.background_colour)));
    }
};

QTEST_MAIN(TestPairReadings)
#include "test_pair_readings.moc"
