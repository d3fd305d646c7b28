// The about panel and its timer.
#include "view/about_panel.h"

#include "analysis/statistics.h"
#include "charts/primitives.h"
#include "files/c_format.h"
#include "view/graph_area.h"
#include "view/repaint.h"
#include "workspace/workspace.h"

#include <QIcon>
#include <QTimer>

namespace quilmor {

namespace {

constexpr int icon_size = 32;
constexpr int first_tick_ms = 1;
constexpr int shown_ms = 2500;

// Gives null when there is no main window or no clock, so callers have a single pointer to test.
QTimer* about_clock()
{
    return workspace.main_window != nullptr ? workspace.about_clock : nullptr;
}

} // namespace

void show_about_panel()
{
    // A non-zero about_timer also makes chart_readout answer nothing while the panel is pending or
    // shown, and about_shown = 0 makes the next tick the one that draws. Both are set before the
    // clock starts.
    workspace.about_timer = 1;
    workspace.about_shown = 0;
    if (QTimer* clock = about_clock())
        clock->start(first_tick_ms);
}

void about_timer_tick()
{
    QTimer* clock = about_clock();
    if (clock == nullptr)
        return;
    if (workspace.about_shown == 0) {
        draw_about_panel();
        workspace.about_shown = 1;
        // Starting a QTimer that is already running restarts it with the new interval, so the 1 ms
        // ticking ends here and the next tick comes 2500 ms later.
        clock->start(shown_ms);
    } else {
        clear_graph_area();
        if (workspace.about_timer != 0)
            clock->stop();
        workspace.about_timer = 0;
    }
}

void draw_icon(int x, int y)
{
    if (workspace.graph_area == nullptr || workspace.icon == nullptr)
        return;
    workspace.graph_area->draw_image(x, y, workspace.icon->pixmap(icon_size, icon_size).toImage());
}

void draw_about_panel()
{
    if (workspace.graph_area == nullptr)
        return;
    DrawingSurface& area = workspace.graph_area->surface();
    fill_window(area, make_colour(192, 192, 192), -workspace.grid_flag,
                workspace.background_colour);
    draw_icon(66, 20);
    draw_text(area, 96, 17, "Quil", make_colour(0, 128, 0));
    draw_text(area, 98, 37, "mor", make_colour(255, 0, 0));
    draw_text(area, 39, 53, "Programma realizzato da", make_colour(0, 0, 255));
    draw_text(area, 55, 70, "gli autori di Quilmor", make_colour(0, 0, 0));
    draw_text(area, 59, 121, "BYTE   <58368>  ", make_colour(128, 128, 0));
    const Colour navy = make_colour(0, 0, 128);
    draw_line(area, 5, 5, 195, 5, navy, 1);
    draw_line(area, 5, 5, 5, 140, navy, 1);
    draw_line(area, 5, 140, 195, 140, navy, 1);
    draw_line(area, 195, 140, 195, 5, navy, 1);
    const Colour grey = make_colour(112, 112, 112);
    // The grey lines run two pixels right of and below the navy frame's right and lower edges,
    // with their corner at (197, 142) against (195, 140), which gives the frame a drop shadow.
    draw_line(area, 7, 142, 197, 142, grey, 3);
    draw_line(area, 197, 142, 197, 7, grey, 3);
    draw_text(area, 50, 105, c_format("eps %e", machine_epsilon()), grey);
    workspace.graph_area->show_image();
}

} // namespace quilmor
