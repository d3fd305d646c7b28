// Tests of the dates of a series on the real main window: its calendar loaded beside it, kept in
// step by the transformations and written beside the series it is saved as.
#include "batch/batch_run.h"
#include "calendar/calendar.h"
#include "charts/chart_scales.h"
#include "charts/line_chart.h"
#include "charts/overlay_chart.h"
#include "charts/primitives.h"
#include "commands/command_dispatch.h"
#include "view/chart_explore.h"
#include "view/graph_area.h"
#include "view/repaint.h"
#include "workspace/workspace.h"

#include "support/file_checks.h"
#include "support/window_checks.h"
#include "support/window_fixture.h"

#include <QtTest>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

using namespace quilmor;

namespace {

// Twelve positive values, from March 1955 on.
const std::string twelve = "3\n1\n4\n1\n5\n9\n2\n6\n5\n3\n5\n8\n";
const std::string from_march_1955 = "monthly\r\n1955-03\r\n";

// The label of the current series' first value's period, or "none" without a calendar.
std::string first_period()
{
    const std::optional<Calendar>& c = workspace.series.calendar();
    return c ? period_label(*c, 0) : std::string("none");
}

// What a batch script of `lines` prints on the window.
std::string printed_by(MainWindow& window, const std::vector<std::string>& lines)
{
    std::FILE* out = std::tmpfile();
    std::FILE* err = std::tmpfile();
    if (out == nullptr || err == nullptr)
        return "no temporary file";
    const int status = run_batch_script(window, "dates.qbatch", lines, out, err);
    std::string text;
    std::rewind(out);
    for (int c; (c = std::fgetc(out)) != EOF;)
        text += static_cast<char>(c);
    std::fclose(out);
    std::fclose(err);
    return status == 0 ? text : "failed: " + text;
}

} // namespace

class TestCalendarCommands : public QObject, protected WindowFixture {
    Q_OBJECT

  private slots:
    void initTestCase() { start_fixture(); }

    void init()
    {
        enter_test_folder();
        open_main_window();
        write_bytes(path("M.DAT"), twelve);
        write_bytes(path("M.cal"), from_march_1955);
        write_bytes(path("B.DAT"), twelve);
        refresh_file_list();
        add_to_selection({"B.DAT", "M.DAT"});
    }

    void cleanup() { close_fixture(); }

    void a_calendar_is_loaded_only_beside_its_values()
    {
        select_series("M.DAT");
        QCOMPARE(first_period(), std::string("mar 1955"));
        select_series("B.DAT");
        QCOMPARE(first_period(), std::string("none"));
        // Dates for other than the file's twelve values are not its dates.
        write_bytes(path("M.cal"), "dates\n2024-01-01\n2024-01-02\n");
        select_series("M.DAT");
        QCOMPARE(workspace.series.size(), 12);
        QCOMPARE(first_period(), std::string("none"));
    }

    void print_tells_the_calendar_and_the_overlay()
    {
        QCOMPARE(printed_by(*window_, {"select M.DAT", "print calendar"}),
                 std::string("frequency: monthly\nfirst: 1955-03\nlast: 1956-02\n"));
        QCOMPARE(printed_by(*window_, {"select B.DAT", "print calendar"}),
                 std::string("frequency: none\n"));
        write_bytes(path("B.cal"), "dates\n2024-01-01\n2024-01-03\n2024-01-04\n2024-01-08\n"
                                   "2024-01-09\n2024-01-10\n2024-01-11\n2024-01-12\n"
                                   "2024-01-15\n2024-01-16\n2024-01-17\n2024-02-01T09:30\n");
        QCOMPARE(printed_by(*window_, {"select M.DAT", "select B.DAT", "print calendar"}),
                 std::string("frequency: dates\nfirst: 2024-01-01\nlast: 2024-02-01T09:30:00\n"
                             "date[0]: 2024-01-01\ndate[1]: 2024-01-03\ndate[2]: 2024-01-04\n"
                             "date[3]: 2024-01-08\ndate[4]: 2024-01-09\ndate[5]: 2024-01-10\n"
                             "date[6]: 2024-01-11\ndate[7]: 2024-01-12\ndate[8]: 2024-01-15\n"
                             "date[9]: 2024-01-16\ndate[10]: 2024-01-17\n"
                             "date[11]: 2024-02-01T09:30:00\n"));
        // B from January 1955, M from March: one axis of 14 months.
        write_bytes(path("B.cal"), "monthly\n1955-01\n");
        QCOMPARE(printed_by(*window_, {"command 8040", "print overlay"}),
                 std::string("alignment: date\nfrequency: monthly\nfirst: 1955-01\n"
                             "last: 1956-02\npositions: 14\nscales: 1\nseries[0]: B\n"
                             "offset[0]: 0\ncount[0]: 12\nseries[1]: M\noffset[1]: 2\n"
                             "count[1]: 12\n"));
    }

    // A model's forecasts continue the series' months after February 1956; its residuals have
    // the dates of the values; a series without dates leaves none behind.
    void forecasts_continue_the_calendar()
    {
        const std::string out = printed_by(*window_, {"select M.DAT", "model 1 0 0 forecast 3"});
        QVERIFY2(!out.starts_with("failed"), out.c_str());
        QCOMPARE(read_bytes(path("QLprev.cal")), std::string("monthly\r\n1956-03\r\n"));
        const std::string residuals = read_bytes(path("QLresarima.dat"));
        const auto count = std::count(residuals.begin(), residuals.end(), '\n');
        // The residuals are those of the last `count` values of the twelve.
        QCOMPARE(read_bytes(path("QLresarima.cal")),
                 "monthly\r\n" +
                     period_iso_text(*read_calendar_beside(path("M.DAT").toStdString(), 12),
                                     12 - count) +
                     "\r\n");
        printed_by(*window_, {"select B.DAT", "model 1 0 0 forecast 3"});
        QVERIFY(!QFileInfo::exists(path("QLprev.cal")));
        QVERIFY(!QFileInfo::exists(path("QLresarima.cal")));
    }

    void transformations_keep_the_dates_of_their_values_data()
    {
        QTest::addColumn<int>("number");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<int>("count");         // values after it
        QTest::addColumn<std::string>("first"); // the first value's period after it
        QTest::newRow("first differences drop the first date")
            << 1028 << "" << 11 << std::string("apr 1955");
        QTest::newRow("cumulation") << 4777 << "" << 12 << std::string("mar 1955");
        QTest::newRow("logarithm") << 1024 << "" << 12 << std::string("mar 1955");
        QTest::newRow("reciprocal") << 1022 << "" << 12 << std::string("mar 1955");
        QTest::newRow("add a constant") << 1051 << "2" << 12 << std::string("mar 1955");
        QTest::newRow("power") << 1055 << "2" << 12 << std::string("mar 1955");
        QTest::newRow("a moving average of 3 drops one date at each end")
            << 8020 << "3" << 10 << std::string("apr 1955");
        QTest::newRow("a moving average of 4 drops two")
            << 8020 << "4" << 8 << std::string("mag 1955");
        QTest::newRow("the HP trend") << 8021 << "1600" << 12 << std::string("mar 1955");
        QTest::newRow("the HP cycle") << 8022 << "1600" << 12 << std::string("mar 1955");
        QTest::newRow("sorting drops them") << 4501 << "" << 12 << std::string("none");
        QTest::newRow("random values drop them") << 1021 << "1" << 12 << std::string("none");
        QTest::newRow("natural numbers drop them") << 1020 << "5" << 5 << std::string("none");
        QTest::newRow("an operation between series drops them")
            << 1056 << "" << 12 << std::string("none");
    }

    void transformations_keep_the_dates_of_their_values()
    {
        QFETCH(int, number);
        QFETCH(QString, answer);
        QFETCH(int, count);
        QFETCH(std::string, first);
        select_series("M.DAT");
        if (!answer.isEmpty())
            dialogs_.queue_prompt_accept(answer);
        handle_command(make_command_word(number, code_menu));
        QCOMPARE(workspace.series.size(), count);
        QCOMPARE(first_period(), first);
    }

    void differences_taken_twice_drop_two_dates()
    {
        select_series("M.DAT");
        handle_command(make_command_word(1028, code_menu));
        handle_command(make_command_word(1028, code_menu));
        QCOMPARE(workspace.series.size(), 10);
        QCOMPARE(first_period(), std::string("mag 1955"));
    }

    void the_saved_series_keeps_its_dates_beside_it()
    {
        select_series("M.DAT");
        handle_command(make_command_word(1028, code_menu));
        dialogs_.queue_prompt_accept("DM");
        handle_command(make_command_word(cmd_save_series, code_menu));
        QCOMPARE(read_bytes(path("DM.cal")), std::string("monthly\r\n1955-04\r\n"));
        // A series without dates saved under that name leaves no calendar of another behind.
        select_series("B.DAT");
        dialogs_.queue_prompt_accept("DM");
        dialogs_.queue_replace(true);
        handle_command(make_command_word(cmd_save_series, code_menu));
        QVERIFY(QFileInfo::exists(path("DM.dat")));
        QVERIFY(!QFileInfo::exists(path("DM.cal")));
        // The waves run over the series' values and take their dates; the autocorrelation has
        // none.
        select_series("M.DAT");
        dialogs_.queue_prompt_accept("1");
        handle_command(make_command_word(cmd_save_waves, code_menu));
        QCOMPARE(read_bytes(path("cose1.cal")), from_march_1955);
        QCOMPARE(read_bytes(path("seno1.cal")), from_march_1955);
        dialogs_.queue_prompt_accept("AM");
        handle_command(make_command_word(cmd_save_autocorrelation, code_menu));
        QVERIFY(QFileInfo::exists(path("AM.dat")));
        QVERIFY(!QFileInfo::exists(path("AM.cal")));
    }

    // Without scales index i lies at x = trunc(i / n (W - 10) + 5): the readout there names
    // its date and value.
    // The decomposition's three components keep every date: the calendar goes beside each.
    void the_decomposition_writes_the_dates_beside_its_components()
    {
        select_series("M.DAT");
        dialogs_.queue_prompt_accept("4");
        dialogs_.queue_prompt_accept("C");
        handle_command(make_command_word(8023, code_menu));
        for (const char* name : {"M_TREND.cal", "M_STAG.cal", "M_RES.cal"})
            QCOMPARE(read_bytes(path(name)), from_march_1955);
    }

    void the_readout_names_the_date()
    {
        select_series("M.DAT");
        const int w = area_image().width();
        const int x = static_cast<int>(2.0 / 12 * (w - 10) + 5);
        QCOMPARE(chart_readout(x, 40), std::optional<std::string>("mag 1955: 4"));
        select_series("B.DAT");
        QCOMPARE(chart_readout(x, 40), std::optional<std::string>("Indice 3: valore 4"));
    }

    // The cursor's status line names the date before the number and the value: the header strip
    // after a step shows what drawing that text there shows.
    void the_cursor_names_the_date()
    {
        select_series("M.DAT");
        handle_command(make_command_word(7675, code_menu));
        QCOMPARE(workspace.cursor_index, 1);
        const QImage shown = area_image();
        DrawingSurface& surface = workspace.graph_area->surface();
        fill_window(surface, workspace.background_colour, 16, workspace.background_colour);
        draw_text(surface, 2, 2, "apr 1955: dato numero 2, valore 1.000000", workspace.text_colour);
        const QImage expected = area_image();
        QCOMPARE(shown.copy(0, 0, shown.width(), 16), expected.copy(0, 0, expected.width(), 16));
    }

    // With "&Assi" January 1956 (index 10) is a round date at every step the axis may take: its
    // tick stands under the vertex of that value, in the text colour.
    void the_date_axis_ticks_stand_under_their_values()
    {
        handle_command(make_command_word(3004, code_menu));
        select_series("M.DAT");
        const QImage image = area_image();
        const QRgb text = rgb(workspace.text_colour);
        const ChartSettings settings = workspace_chart_settings();
        const PlotInsets insets =
            chart_scale_insets(workspace.graph_area->surface(), settings, workspace.series.values(),
                               12, statistics_title, 12);
        const int plot_width = image.width() - insets.left - 10;
        const int x = insets.left + static_cast<int>(10.0 / 12 * plot_width + 5);
        const int axis_y = image.height() - insets.bottom - 5 + 2;
        QCOMPARE(pixel(x, axis_y + 2), text);
        // No tick between two months.
        const int between = insets.left + static_cast<int>(10.5 / 12 * plot_width + 5);
        QVERIFY(pixel(between, axis_y + 2) != text);
    }

    // The selection list's series together: by date once both have monthly calendars (B from
    // January 1955, two months before M), zoomed by the wheel and shown whole again by Esc.
    void the_selection_is_drawn_together()
    {
        handle_command(make_command_word(8040, code_menu));
        QCOMPARE(workspace.view_mode, ViewMode::overlay);
        QVERIFY(!workspace.overlay.by_date);
        write_bytes(path("B.cal"), "monthly\n1955-01\n");
        handle_command(make_command_word(8040, code_menu));
        const OverlayChart& c = workspace.overlay;
        QVERIFY(c.by_date);
        QCOMPARE(c.offsets, (std::vector<std::int64_t>{0, 2}));
        QCOMPARE(c.length, std::int64_t{14});
        QCOMPARE(overlay_readout(c, 2), std::string("mar 1955: B 4, M 3"));
        const int x = workspace.graph_area->image().width() / 2;
        QVERIFY(chart_readout(x, 40).has_value());
        graph_area_wheel(x, 40, 2);
        QVERIFY(c.zoom.count > 0 && c.zoom.count < c.length);
        QVERIFY(graph_area_unzoom());
        QCOMPARE(c.zoom.count, std::int64_t{0});
        // A repaint draws it again, the lines in their colours.
        redraw_graph_area();
        const QImage image = area_image();
        const std::vector<Colour> colours = overlay_colours(workspace.background_colour, 2);
        int painted[2] = {0, 0};
        for (int y = 0; y < image.height(); ++y)
            for (int px = 0; px < image.width(); ++px)
                for (int k = 0; k < 2; ++k)
                    painted[k] += (image.pixel(px, y) & 0xFFFFFFu) == rgb(colours[k]);
        QVERIFY(painted[0] > 100 && painted[1] > 100);
    }
};

QTEST_MAIN(TestCalendarCommands)
#include "test_calendar_commands.moc"
