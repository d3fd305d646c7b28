// Tests of reading and exploring the charts on the real main window: the scales option and its
// settings line, the value under the mouse and the click that moves the cursor, the zoom and pan
// of the line chart by wheel, drag, rubber band, Esc and double-click, and the export of the
// view at other sizes, as PDF and to the clipboard. Mouse and key events are real events sent
// to the graph area.
#include "batch/batch_run.h"
#include "charts/chart_scales.h"
#include "charts/cursor_overlay.h"
#include "charts/line_chart.h"
#include "charts/primitives.h"
#include "charts/range_chart.h"
#include "charts/zoom_range.h"
#include "commands/chart_export.h"
#include "commands/command_dispatch.h"
#include "files/c_format.h"
#include "surfaces/qimage_surface.h"
#include "view/browser.h"
#include "view/chart_explore.h"
#include "view/graph_area.h"
#include "view/repaint.h"
#include "window/main_window.h"
#include "workspace/workspace.h"

#include "support/file_checks.h"
#include "support/window_checks.h"
#include "support/window_fixture.h"

#include <QtTest>

#include <QClipboard>
#include <QGuiApplication>
#include <QMenuBar>
#include <QWheelEvent>

#include <cmath>

using namespace quilmor;

namespace {

constexpr int partial_autocorrelation_command = 8001; // "Autocorrelazione &parziale"

void command(int number)
{
    handle_command(make_command_word(number, code_menu));
}

// The graph area's widget point of the image pixel (x, y).
QPoint widget_point(int x, int y)
{
    return workspace.graph_area->contentsRect().topLeft() + QPoint(x, y);
}

void move_mouse(int x, int y)
{
    QTest::mouseMove(workspace.graph_area, widget_point(x, y));
}

void send_wheel(int x, int y, int notches)
{
    const QPointF at = widget_point(x, y);
    QWheelEvent event(at, workspace.graph_area->mapToGlobal(at), QPoint(), QPoint(0, 120 * notches),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(workspace.graph_area, &event);
}

void send_mouse(QEvent::Type type, int x, int y, Qt::MouseButton button, Qt::MouseButtons held,
                Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    const QPointF at = widget_point(x, y);
    QMouseEvent event(type, at, workspace.graph_area->mapToGlobal(at), button, held, modifiers);
    QCoreApplication::sendEvent(workspace.graph_area, &event);
}

// A drag from x1 to x2 at height y, in a few moves, with `button` held.
void drag(int x1, int x2, int y, Qt::MouseButton button,
          Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    send_mouse(QEvent::MouseButtonPress, x1, y, button, button, modifiers);
    for (int k = 1; k <= 4; ++k)
        send_mouse(QEvent::MouseMove, x1 + (x2 - x1) * k / 4, y, Qt::NoButton, button, modifiers);
    send_mouse(QEvent::MouseButtonRelease, x2, y, button, Qt::NoButton, modifiers);
}

// The header strip as it would look with `text` drawn where the cursor's status line stands
// (rows 0 to 15 cleared, the text at (2, 2)), or with `header` where a chart's header stands
// (rows 0 to 14, at (1, 2)).
QImage strip_with(const QImage& picture, const std::string& text, bool header = false)
{
    QImage expected = picture.copy();
    QImageSurface surface(expected);
    fill_window(surface, workspace.background_colour, header ? 15 : 16,
                workspace.background_colour);
    draw_text(surface, header ? 1 : 2, 2, text, workspace.text_colour);
    return expected.copy(0, 0, expected.width(), 16 + workspace.line_height);
}

QImage strip_of(const QImage& picture)
{
    return picture.copy(0, 0, picture.width(), 16 + workspace.line_height);
}

// The line chart's x of index i of m values on an area of image width w, with the plot inset.
int x_of(int i, int m, int w, int left = 0)
{
    return static_cast<int>(std::trunc((double(i) / m) * (w - left - 10) + 5)) + left;
}

QAction* menu_action(int number)
{
    const Command* c = find_command(number);
    if (c == nullptr || c->menu_text == nullptr)
        return nullptr;
    const QString text = QString::fromUtf8(c->menu_text);
    for (QAction* a : workspace.main_menu->findChildren<QAction*>())
        if (a->text() == text)
            return a;
    return nullptr;
}

} // namespace

class TestChartExplore : public QObject, public WindowFixture {
    Q_OBJECT

  private slots:
    void initTestCase() { start_fixture(); }

    void init()
    {
        enter_test_folder();
        std::string walk, other, wide;
        double x = 0;
        for (int i = 0; i < 200; ++i) {
            x += std::sin(i * 0.37) * 2 + ((i * 7) % 5) - 2;
            walk += std::to_string(x) + "\r\n";
            other += std::to_string(std::cos(i * 0.1) * 3 + (i % 3)) + "\r\n";
        }
        for (int i = 0; i < 20000; ++i)
            wide += std::to_string(std::sin(i * 0.001) * 100 + (i % 17)) + "\n";
        write_bytes(path("A.DAT"), walk);
        write_bytes(path("B.DAT"), other);
        write_bytes(path("C.DAT"), "-3\n5\n1\n0\n2\n-1\n4\n");
        write_bytes(path("W.DAT"), wide);
        open_main_window();
        workspace.rotate_colours_flag = 0;
    }

    void cleanup() { close_fixture(); }

    void scales_option_is_saved_on_a_seventh_line();
    void scales_off_draws_as_before_data();
    void scales_off_draws_as_before();
    void scale_ticks_lie_where_the_chart_draws_their_values_data();
    void scale_ticks_lie_where_the_chart_draws_their_values();
    void readout_follows_the_mouse_data();
    void readout_follows_the_mouse();
    void no_readout_where_no_chart_is_shown();
    void click_moves_the_cursor();
    void exports_carry_the_rotated_colours();
    void wheel_drag_and_rubber_band_zoom_data();
    void wheel_drag_and_rubber_band_zoom();
    void escape_and_double_click_show_the_whole_series();
    void zoomed_header_and_cursor_keys_stay_in_the_range();
    void exports_at_other_sizes_match_a_repaint_data();
    void exports_at_other_sizes_match_a_repaint();
    void histogram_repaint_has_one_plot();
    void long_series_repaint_paints_what_the_line_chart_paints_data();
    void long_series_repaint_paints_what_the_line_chart_paints();
    void batch_export_takes_a_size();
    void pdf_has_a_page_of_the_view();
    void copy_puts_the_view_on_the_clipboard();
};

void TestChartExplore::scales_option_is_saved_on_a_seventh_line()
{
    QAction* axes = menu_action(cmd_axes);
    QVERIFY(axes != nullptr);
    QVERIFY(axes->isCheckable());
    QVERIFY(!axes->isChecked());
    QCOMPARE(workspace.axes_flag, 0);
    command(cmd_save_options);
    const std::string six_lines = read_bytes(path("Quilmor.ini"));
    QCOMPARE(six_lines.size(), settings_record_size);

    command(cmd_axes);
    QCOMPARE(workspace.axes_flag, 1);
    QVERIFY(axes->isChecked());
    command(cmd_save_options);
    QCOMPARE(read_bytes(path("Quilmor.ini")), six_lines + "\r\nS");

    // The next start reads it back; the six lines before it are read as before.
    open_main_window();
    QCOMPARE(workspace.axes_flag, 1);
    QVERIFY(menu_action(cmd_axes)->isChecked());
    QCOMPARE(workspace.rotate_colours_flag, 1);
    command(cmd_axes);
    command(cmd_save_options);
    QCOMPARE(read_bytes(path("Quilmor.ini")), six_lines);
}

void TestChartExplore::scales_off_draws_as_before_data()
{
    QTest::addColumn<int>("view_command");
    QTest::newRow("line chart") << 0;
    QTest::newRow("autocorrelation") << int(cmd_autocorrelation);
    QTest::newRow("spectrum") << int(cmd_spectrum);
    QTest::newRow("histogram") << int(cmd_histogram);
    QTest::newRow("XY chart") << int(cmd_xy_chart);
    QTest::newRow("cross-correlation") << int(cmd_cross_correlation);
    QTest::newRow("correlogram") << int(cmd_correlogram);
}

// Turning the scales on changes the picture; turning them off again gives back every pixel.
void TestChartExplore::scales_off_draws_as_before()
{
    QFETCH(int, view_command);
    add_to_selection({"B.DAT", "A.DAT"});
    select_series("A.DAT");
    if (view_command != 0)
        command(view_command);
    redraw_graph_area();
    // The cross-correlation takes two colours of the palette rotation at every drawing: each
    // picture is drawn from the same rotation.
    const int rotation = workspace.rotation_index;
    redraw_graph_area();
    const QImage before = area_image();
    workspace.rotation_index = rotation;
    command(cmd_axes);
    const QImage with_scales = area_image();
    QVERIFY(with_scales != before);
    workspace.rotation_index = rotation;
    command(cmd_axes);
    QCOMPARE(area_image(), before);
}

void TestChartExplore::scale_ticks_lie_where_the_chart_draws_their_values_data()
{
    QTest::addColumn<QByteArray>("values");
    QTest::addColumn<QString>("labels");
    // The labels listed are among the ticks (a taller font may leave room for fewer).
    QTest::newRow("negative to positive") << QByteArray("-3\n5\n1\n0\n2\n-1\n4\n") << "-2 0 2 4";
    QTest::newRow("tiny") << QByteArray("-2e-300\n1e-300\n3e-300\n0\n")
                          << "-2e-300 -1e-300 0 1e-300 2e-300 3e-300";
    QTest::newRow("huge") << QByteArray("-1e300\n1e300\n0\n5e299\n")
                          << "-1.0e+300 -5e+299 0 5e+299 1.0e+300";
}

// With the scales on, the tick of 0 lies on the chart's purple zero line, every tick on the
// row the chart's rule gives its value, and the labels read the round values.
void TestChartExplore::scale_ticks_lie_where_the_chart_draws_their_values()
{
    QFETCH(QByteArray, values);
    QFETCH(QString, labels);
    write_bytes(path("T.DAT"), values.toStdString());
    refresh_file_list();
    add_to_selection({"T.DAT"});
    select_series("T.DAT");
    command(cmd_axes);
    const QImage picture = area_image();
    const ChartSettings settings = workspace_chart_settings();
    const DrawingSurface& area = workspace.graph_area->image_surface();
    const PlotInsets insets =
        chart_scale_insets(area, settings, workspace.series.values(), workspace.series.size(),
                           statistics_title, workspace.series.size());
    QVERIFY(insets.left > 0 && insets.bottom >= settings.line_height);
    const int y0 = picture.height() - insets.bottom - 5;
    const int h = y0 - (settings.line_height + 5);
    const double lo = workspace.series.statistics().minimum;
    const double range = workspace.series.statistics().range;
    const std::vector<TickMark> ticks =
        value_scale_ticks(settings, lo, workspace.series.statistics().maximum, y0, h);
    QStringList got;
    for (const TickMark& t : ticks) {
        got << QString::fromStdString(t.label);
        QCOMPARE(t.position, static_cast<int>(std::trunc(y0 - ((t.value - lo) * h) / range)));
        // The tick mark left of the axis, in the text colour.
        QCOMPARE(picture.pixel(insets.left - 1, t.position) & 0xFFFFFFu, rgb(settings.text_colour));
        if (t.value == 0)
            QCOMPARE(picture.pixel(insets.left + 20, t.position) & 0xFFFFFFu, rgb(palette[5]));
    }
    for (const QString& label : labels.split(' '))
        QVERIFY2(got.contains(label), qPrintable(got.join(' ')));
    // The first value's vertex on the plot moved right by the inset.
    const double v0 = workspace.series.values()[0];
    const int vertex_y = static_cast<int>(std::trunc(y0 - ((v0 - lo) * h) / range));
    QCOMPARE(picture.pixel(insets.left + 5, vertex_y) & 0xFFFFFFu, rgb(settings.line_colour));
}

void TestChartExplore::readout_follows_the_mouse_data()
{
    QTest::addColumn<int>("view_command");
    QTest::addColumn<bool>("scales");
    QTest::newRow("line chart") << 0 << false;
    QTest::newRow("line chart with scales") << 0 << true;
    QTest::newRow("autocorrelation") << int(cmd_autocorrelation) << false;
    QTest::newRow("partial autocorrelation") << partial_autocorrelation_command << false;
    QTest::newRow("partial autocorrelation with scales") << partial_autocorrelation_command << true;
    QTest::newRow("spectrum with scales") << int(cmd_spectrum) << true;
    QTest::newRow("histogram") << int(cmd_histogram) << false;
    QTest::newRow("XY chart") << int(cmd_xy_chart) << true;
    QTest::newRow("cross-correlation") << int(cmd_cross_correlation) << false;
}

// The mouse over a chart shows the value under it where the cursor's status line stands; the
// text is the one computed here from the chart's rule.
void TestChartExplore::readout_follows_the_mouse()
{
    QFETCH(int, view_command);
    QFETCH(bool, scales);
    add_to_selection({"B.DAT", "A.DAT"});
    select_series("A.DAT");
    if (scales)
        command(cmd_axes);
    if (view_command != 0)
        command(view_command);
    const QImage before = area_image();
    const int w = before.width();
    const int n = workspace.series.size();
    const ChartSettings settings = workspace_chart_settings();
    const DrawingSurface& area = workspace.graph_area->image_surface();
    std::string expected;
    int x = 0, y = before.height() / 2;
    switch (view_command) {
    case 0: {
        const PlotInsets insets =
            scales ? chart_scale_insets(area, settings, workspace.series.values(), n,
                                        statistics_title, n)
                   : PlotInsets{};
        const int i = 57;
        x = x_of(i, n, w, insets.left);
        expected = c_format("Indice %d: valore %.10g", i + 1, workspace.series.values()[i]);
        break;
    }
    case cmd_autocorrelation:
        x = x_of(12, 39, w);
        expected = c_format("Ritardo 12: valore %.10g", workspace.series.autocorrelation()[12]);
        break;
    case partial_autocorrelation_command: {
        // Lags 1 to K of K + 1 entries, lag k at k / (K + 1) of the plot.
        const std::vector<double> pacf = workspace_partial_autocorrelation();
        QCOMPARE(int(pacf.size()), std::min(n - 1, 400) + 1);
        const PlotInsets insets = scales
                                      ? chart_scale_insets(area, settings, pacf, int(pacf.size()),
                                                           partial_autocorrelation_title, n)
                                      : PlotInsets{};
        x = x_of(12, int(pacf.size()), w, insets.left);
        expected = c_format("Ritardo 12: valore %.10g", pacf[12]);
        break;
    }
    case cmd_spectrum: {
        const PlotInsets insets = chart_scale_insets(area, settings, workspace.series.spectrum(),
                                                     n / 2, spectrum_title, n);
        x = x_of(9, n / 2, w, insets.left);
        const double f = 10 * 2 * M_PI / n;
        expected = c_format("Frequenza %.10g (periodo %.10g): valore %.10g", f, 2 * M_PI / f,
                            workspace.series.spectrum()[9]);
        break;
    }
    case cmd_histogram: {
        // The lowest class: its bar's rows.
        const int y_bottom = before.height() - 5;
        const int b = (y_bottom - (settings.line_height + 5)) / 13;
        y = y_bottom - 5 - b / 2;
        x = 50;
        const double lo = workspace.series.statistics().minimum;
        const double d = workspace.series.statistics().range / 13;
        expected = c_format("Classe 1: da %.10g a %.10g, %d valori", lo, lo + d,
                            workspace.class_counts[0]);
        break;
    }
    case cmd_xy_chart:
        // Far to the top right: the point of the largest x and y nearby is found by distance;
        // the readout names a point whose values are those of the two files at that index.
        x = w / 3;
        y = 40;
        break;
    case cmd_cross_correlation: {
        const int plot_width = w - 10;
        x = plot_width / 2 + 5 + (plot_width * 5) / 80;
        break;
    }
    }
    move_mouse(x, y);
    const QImage after = area_image();
    const std::optional<std::string> readout = chart_readout(x, y);
    QVERIFY(readout.has_value());
    if (!expected.empty())
        QCOMPARE(QString::fromStdString(*readout), QString::fromStdString(expected));
    else if (view_command == cmd_xy_chart)
        QVERIFY2(readout->rfind("Punto ", 0) == 0, readout->c_str());
    else
        QVERIFY2(readout->rfind("Ritardo 5: correlazione ", 0) == 0, readout->c_str());
    // The real mouse event drew that text in the header strip, and nothing below it.
    QCOMPARE(strip_of(after), strip_with(before, *readout));
    const int below = 16 + settings.line_height;
    QCOMPARE(after.copy(0, below, w, after.height() - below),
             before.copy(0, below, w, before.height() - below));
}

// The statistics listing and a cleared area keep their pixels under the mouse.
void TestChartExplore::no_readout_where_no_chart_is_shown()
{
    add_to_selection({"A.DAT"});
    select_series("A.DAT");
    command(cmd_statistics_listing);
    QCOMPARE(workspace.view_mode, ViewMode::line_chart);
    const QImage listing = area_image();
    move_mouse(150, 100);
    QCOMPARE(area_image(), listing);
    redraw_graph_area();
    move_mouse(150, 100);
    QVERIFY(area_image() != listing);
    QTest::mouseDClick(workspace.graph_area, Qt::LeftButton, {}, widget_point(150, 100));
    const QImage cleared = area_image();
    move_mouse(160, 100);
    QCOMPARE(area_image(), cleared);
}

void TestChartExplore::click_moves_the_cursor()
{
    add_to_selection({"A.DAT"});
    select_series("A.DAT");
    const int w = workspace.graph_area->image().width();
    const int n = workspace.series.size();
    QTest::mouseClick(workspace.graph_area, Qt::LeftButton, {}, widget_point(x_of(120, n, w), 100));
    QCOMPARE(workspace.cursor_index, 120);
    // The readout over that point numbers it as the cursor's status line does.
    const std::optional<std::string> readout = chart_readout(x_of(120, n, w), 100);
    QVERIFY(readout);
    QCOMPARE(readout->substr(0, readout->find(':')), std::string("Indice 121"));
    QVERIFY(cursor_status_text(workspace.cursor_index, 0).starts_with("dato numero 121,"));
    // The arrow key moves on from there, as from a cursor set by the keys.
    handle_command(make_command_word(cmd_cursor_right, code_key));
    QCOMPARE(workspace.cursor_index, 121);
    // With the scales on, the plot is inset: the same index lies further right.
    command(cmd_axes);
    const PlotInsets insets =
        chart_scale_insets(workspace.graph_area->image_surface(), workspace_chart_settings(),
                           workspace.series.values(), n, statistics_title, n);
    QTest::mouseClick(workspace.graph_area, Qt::LeftButton, {},
                      widget_point(x_of(33, n, w, insets.left), 100));
    QCOMPARE(workspace.cursor_index, 33);
}

void TestChartExplore::wheel_drag_and_rubber_band_zoom_data()
{
    QTest::addColumn<bool>("scales");
    QTest::newRow("without scales") << false;
    QTest::newRow("with scales") << true;
}

void TestChartExplore::wheel_drag_and_rubber_band_zoom()
{
    QFETCH(bool, scales);
    add_to_selection({"W.DAT"});
    select_series("W.DAT");
    if (scales)
        command(cmd_axes);
    const int n = workspace.series.size();
    const int w = workspace.graph_area->image().width();
    const auto left = [&] {
        if (!scales)
            return 0;
        if (!line_chart_zoomed())
            return chart_scale_insets(workspace.graph_area->image_surface(),
                                      workspace_chart_settings(), workspace.series.values(), n,
                                      statistics_title, n)
                .left;
        return cursor_place().insets.left;
    };
    const auto fraction = [&](int x) { return (x - left() - 5) / double(w - left() - 10); };

    // Two notches of the wheel at a quarter of the width: the index there stays there.
    const int x = w / 4;
    IndexRange expected = zoom_range(whole_range(n), n, fraction(x), wheel_zoom_factor(1));
    send_wheel(x, 100, 1);
    QCOMPARE(workspace.series.line_zoom(), expected);
    expected = zoom_range(expected, n, fraction(x), wheel_zoom_factor(1));
    send_wheel(x, 100, 1);
    QCOMPARE(workspace.series.line_zoom(), expected);
    QVERIFY(line_chart_zoomed());

    // A drag to the left by 80 pixels, in four moves of 20, shows later values.
    IndexRange dragged = expected;
    for (int k = 0; k < 4; ++k)
        dragged = pan_range(dragged, n, -20, w - left() - 10);
    drag(200, 120, 100, Qt::LeftButton);
    QCOMPARE(workspace.series.line_zoom(), dragged);
    QVERIFY(workspace.series.line_zoom().first > expected.first);
    expected = workspace.series.line_zoom();

    // A rubber band with the right button from 100 to 300 shows the indices between.
    const IndexRange band = rubber_band_range(expected, n, fraction(100), fraction(300));
    drag(100, 300, 120, Qt::RightButton);
    QCOMPARE(workspace.series.line_zoom(), band);
    // The same with Shift and the left button, now within the band.
    const IndexRange band2 = rubber_band_range(band, n, fraction(150), fraction(250));
    drag(250, 150, 120, Qt::LeftButton, Qt::ShiftModifier);
    QCOMPARE(workspace.series.line_zoom(), band2);

    // The chart shows that range as the zoomed chart draws it.
    QImage expected_picture(area_image().size(), QImage::Format_RGB32);
    {
        QImageSurface surface(expected_picture);
        clear_graph_area(surface, workspace.background_colour, workspace.grid_flag != 0);
        int rotation = 0;
        ChartSettings settings = workspace_chart_settings();
        MinMaxPyramid pyramid(workspace.series.values());
        if (scales)
            draw_range_chart_with_scales(surface, settings, rotation, workspace.series.values(),
                                         pyramid, band2);
        else
            draw_range_chart(surface, settings, rotation, workspace.series.values(), pyramid,
                             band2);
    }
    QCOMPARE(area_image(), expected_picture);
}

void TestChartExplore::escape_and_double_click_show_the_whole_series()
{
    add_to_selection({"A.DAT"});
    select_series("A.DAT");
    redraw_graph_area();
    const QImage whole = area_image();
    const int n = workspace.series.size();
    send_wheel(100, 100, 3);
    QVERIFY(line_chart_zoomed());
    QVERIFY(area_image() != whole);
    QTest::keyClick(window_.get(), Qt::Key_Escape);
    QVERIFY(!line_chart_zoomed());
    QCOMPARE(area_image(), whole);

    send_wheel(100, 100, 2);
    QVERIFY(line_chart_zoomed());
    QTest::mouseDClick(workspace.graph_area, Qt::LeftButton, {}, widget_point(100, 100));
    QVERIFY(!line_chart_zoomed());
    QCOMPARE(workspace.series.line_zoom().count, 0);
    QCOMPARE(workspace.view_mode, ViewMode::line_chart);
    // Not zoomed, the double-click clears the area as before, the view mode kept.
    QTest::mouseDClick(workspace.graph_area, Qt::LeftButton, {}, widget_point(100, 100));
    QImage cleared(whole.size(), QImage::Format_RGB32);
    cleared.fill(to_qrgb(workspace.background_colour));
    QCOMPARE(area_image(), cleared);
    QCOMPARE(workspace.series.size(), n);
    // A new series shows its whole length.
    send_wheel(100, 100, 2);
    select_series("A.DAT");
    QVERIFY(!line_chart_zoomed());
}

void TestChartExplore::zoomed_header_and_cursor_keys_stay_in_the_range()
{
    add_to_selection({"A.DAT"});
    select_series("A.DAT");
    const int n = workspace.series.size();
    workspace.series.set_line_zoom({50, 40});
    redraw_graph_area();
    const QImage picture = area_image();
    QCOMPARE(strip_of(picture), strip_with(picture, range_header({50, 40}, n), true));
    QCOMPARE(QString::fromStdString(range_header({50, 40}, n)),
             QStringLiteral("Indici 50-89 di 200"));
    // The cursor was at 0, outside: the first key brings it to the range's start.
    handle_command(make_command_word(cmd_cursor_right, code_key));
    QCOMPARE(workspace.cursor_index, 50);
    for (int k = 0; k < 60; ++k)
        handle_command(make_command_word(cmd_cursor_right, code_key));
    QCOMPARE(workspace.cursor_index, 89);
    // The status line counts in the whole series.
    QCOMPARE(strip_of(area_image()),
             strip_with(area_image(), cursor_status_text(89, workspace.series.values()[89])));
    for (int k = 0; k < 60; ++k)
        handle_command(make_command_word(cmd_cursor_left, code_key));
    QCOMPARE(workspace.cursor_index, 50);
}

void TestChartExplore::exports_at_other_sizes_match_a_repaint_data()
{
    QTest::addColumn<int>("view_command");
    QTest::addColumn<bool>("scales");
    QTest::addColumn<bool>("zoomed");
    QTest::newRow("line chart") << 0 << false << false;
    QTest::newRow("line chart, scales") << 0 << true << false;
    QTest::newRow("zoomed line chart, scales") << 0 << true << true;
    QTest::newRow("histogram, scales") << int(cmd_histogram) << true << false;
    QTest::newRow("spectrum") << int(cmd_spectrum) << false << false;
    QTest::newRow("XY chart, scales") << int(cmd_xy_chart) << true << false;
    QTest::newRow("cross-correlation") << int(cmd_cross_correlation) << false << false;
}

// An export at another size is the picture a repaint of a graph area of that size shows, and
// leaves the graph area and the palette rotation as they were.
void TestChartExplore::exports_at_other_sizes_match_a_repaint()
{
    QFETCH(int, view_command);
    QFETCH(bool, scales);
    QFETCH(bool, zoomed);
    add_to_selection({"B.DAT", "A.DAT"});
    select_series("A.DAT");
    if (scales)
        command(cmd_axes);
    if (view_command != 0)
        command(view_command);
    if (zoomed)
        send_wheel(150, 100, 2);
    QCOMPARE(line_chart_zoomed(), zoomed);
    // The cursor marker is on the screen, not in the export.
    if (view_command == 0)
        handle_command(make_command_word(cmd_cursor_right, code_key));
    const QImage shown = area_image();
    const int rotation = workspace.rotation_index;
    const QSize size(517, 331);
    QVERIFY(export_graph_area("grande.png", size) == ExportResult::written);
    QCOMPARE(area_image(), shown);
    QCOMPARE(workspace.rotation_index, rotation);
    QImage exported;
    QVERIFY(
        exported.loadFromData(QByteArray::fromStdString(read_bytes(path("grande.png"))), "PNG"));
    QCOMPARE(exported.size(), size);

    workspace.graph_area->resize(size + (workspace.graph_area->size() - shown.size()));
    QCOMPARE(workspace.graph_area->image().size(), size);
    workspace.rotation_index = rotation;
    redraw_graph_area();
    QCOMPARE(exported.convertToFormat(QImage::Format_RGB32), area_image());
}

// The repainted histogram draws the series' line chart over its bars: with the scales on, on the
// histogram's own plot, so its first vertex lies at the plot's left and no second axis is drawn.
void TestChartExplore::histogram_repaint_has_one_plot()
{
    add_to_selection({"A.DAT"});
    select_series("A.DAT");
    command(cmd_axes);
    command(cmd_histogram);
    redraw_graph_area();
    const QImage picture = area_image();
    const ChartSettings settings = workspace_chart_settings();
    const int n = workspace.series.size();
    const DrawingSurface& area = workspace.graph_area->image_surface();
    const PlotInsets bars =
        chart_scale_insets(area, settings, workspace.series.values(), 13, histogram_title, n);
    const PlotInsets line =
        chart_scale_insets(area, settings, workspace.series.values(), n, statistics_title, n);
    QVERIFY2(bars.left != line.left, "the two plots would not tell apart");
    const int y0 = picture.height() - bars.bottom - 5;
    const int h = y0 - (settings.line_height + 5);
    const double lo = workspace.series.statistics().minimum;
    const int vertex_y = static_cast<int>(std::trunc(
        y0 - ((workspace.series.values()[0] - lo) * h) / workspace.series.statistics().range));
    QCOMPARE(picture.pixel(bars.left + 5, vertex_y) & 0xFFFFFFu, rgb(settings.line_colour));
    // The axis of the bars' scale, and none where the line chart's own would stand.
    const auto axis_pixels = [&](int x) {
        int count = 0;
        for (int y = settings.line_height + 5; y < y0; ++y)
            count += (picture.pixel(x, y) & 0xFFFFFFu) == rgb(settings.text_colour);
        return count;
    };
    QVERIFY(axis_pixels(bars.left + 1) > h / 2);
    QVERIFY(axis_pixels(line.left + 1) < h / 4);
}

void TestChartExplore::long_series_repaint_paints_what_the_line_chart_paints_data()
{
    QTest::addColumn<int>("view_command");
    QTest::newRow("line chart") << 0;
    QTest::newRow("histogram with its line chart") << int(cmd_histogram);
}

// A series long enough for the repaint to draw its line chart from the pyramid: the picture is
// the one the line chart draws from every value, pixel for pixel.
void TestChartExplore::long_series_repaint_paints_what_the_line_chart_paints()
{
    QFETCH(int, view_command);
    const int n = static_cast<int>(series_columns_from) + 4321;
    std::string bytes;
    double x = 0;
    for (int i = 0; i < n; ++i) {
        x += std::sin(i * 0.37) * 2 + ((i * 7) % 5) - 2;
        bytes += std::to_string(x) + "\n";
    }
    write_bytes(path("L.DAT"), bytes);
    refresh_file_list();
    add_to_selection({"L.DAT"});
    select_series("L.DAT");
    QCOMPARE(workspace.series.size(), n);
    if (view_command != 0)
        command(view_command);
    redraw_graph_area();
    QVERIFY(workspace.series.holds(SeriesCache::line_pyramid)); // drawn from it
    const QImage picture = area_image();

    QImage expected = picture.copy();
    QImageSurface surface(expected);
    ChartSettings settings = workspace_chart_settings();
    settings.rotate_colours = false;
    clear_graph_area(surface, settings.background_colour, settings.grid);
    int rotation = 0;
    ClassCounts counts{};
    if (view_command != 0)
        draw_chart(surface, settings, rotation, workspace.series.values(), histogram_class_count,
                   true, histogram_title, workspace.series.statistics(), n, counts);
    draw_chart(surface, settings, rotation, workspace.series.values(), n, false, statistics_title,
               workspace.series.statistics(), n, counts);
    QVERIFY(picture == expected);
}

void TestChartExplore::batch_export_takes_a_size()
{
    std::FILE* out = std::tmpfile();
    std::FILE* err = std::tmpfile();
    const std::vector<std::string> lines = {
        "add A.DAT",    "select A.DAT",         "command 3004",     "export b.png 300 200",
        "export c.pdf", "export d.svg 640 480", "export e.png 0 10"};
    QCOMPARE(run_batch_script(*window_, "size.qbatch", lines, out, err), 1);
    std::rewind(err);
    char message[512] = {};
    QVERIFY(std::fgets(message, sizeof message, err) != nullptr);
    std::fclose(out);
    std::fclose(err);
    QCOMPARE(QString::fromUtf8(message).trimmed(),
             QStringLiteral("size.qbatch:7: export needs a width and a height from 1 to 20000"));
    QImage png;
    QVERIFY(png.loadFromData(QByteArray::fromStdString(read_bytes(path("b.png"))), "PNG"));
    QCOMPARE(png.size(), QSize(300, 200));
    QCOMPARE(png.convertToFormat(QImage::Format_RGB32), view_image(QSize(300, 200)));
    QVERIFY(read_bytes(path("c.pdf")).rfind("%PDF-", 0) == 0);
    QVERIFY(read_bytes(path("d.svg")).find("viewBox=\"0 0 640 480\"") != std::string::npos);
    QVERIFY(!QFile::exists(path("e.png")));
}

void TestChartExplore::pdf_has_a_page_of_the_view()
{
    add_to_selection({"A.DAT"});
    select_series("A.DAT");
    command(cmd_axes);
    const QByteArray pdf = view_pdf(QSize(400, 300));
    QVERIFY(pdf.startsWith("%PDF-"));
    QVERIFY(pdf.trimmed().endsWith("%%EOF"));
    // 400 x 300 pixels at the screen's resolution, in points.
    const int dpi = workspace.graph_area->image().logicalDpiX();
    const QByteArray box = QByteArray("/MediaBox [0 0 ") +
                           QByteArray::number(400 * 72.0 / dpi, 'f', 6) + ' ' +
                           QByteArray::number(300 * 72.0 / dpi, 'f', 6) + ']';
    QVERIFY2(pdf.contains(box), pdf.left(600).constData());
    QVERIFY(export_graph_area("grafico.PDF") == ExportResult::written);
    QVERIFY(read_bytes(path("grafico.PDF")).rfind("%PDF-", 0) == 0);
    // Sizes outside the limits give nothing.
    QVERIFY(view_pdf(QSize(0, 10)).isEmpty());
    QVERIFY(view_png(QSize(export_size_limit + 1, 10)).isEmpty());
}

void TestChartExplore::copy_puts_the_view_on_the_clipboard()
{
    add_to_selection({"A.DAT"});
    select_series("A.DAT");
    handle_command(make_command_word(cmd_cursor_right, code_key));
    const QImage shown = area_image();
    QGuiApplication::clipboard()->clear();
    QAction* copy = menu_action(cmd_copy_chart);
    QVERIFY(copy != nullptr);
    copy->trigger();
    const QImage copied = QGuiApplication::clipboard()->image();
    QCOMPARE(copied.size(), shown.size());
    // The view drawn again: the repaint's picture, without the cursor marker.
    QCOMPARE(area_image(), shown);
    redraw_graph_area();
    QCOMPARE(copied.convertToFormat(QImage::Format_RGB32), area_image());
}

// With "&Ruota colori" each chart takes the palette's next colours: the clipboard and the view
// drawn again for an export (the PDF's and other sizes' drawing) carry the colours the screen
// shows, not the colour settings a repaint draws in.
void TestChartExplore::exports_carry_the_rotated_colours()
{
    add_to_selection({"A.DAT"});
    command(2999); // "&Ruota colori"
    select_series("A.DAT");
    command(cmd_spectrum);
    const QImage shown = area_image();
    const int rotation = workspace.rotation_index;
    QGuiApplication::clipboard()->clear();
    menu_action(cmd_copy_chart)->trigger();
    QCOMPARE(QGuiApplication::clipboard()->image().convertToFormat(QImage::Format_RGB32), shown);
    QCOMPARE(view_image(shown.size()), shown);
    QCOMPARE(workspace.rotation_index, rotation);
    // A repaint draws in the settings' colours: a picture of other colours than the screen's.
    redraw_graph_area();
    QVERIFY(area_image() != shown);
}

QTEST_MAIN(TestChartExplore)
#include "test_chart_explore.moc"
