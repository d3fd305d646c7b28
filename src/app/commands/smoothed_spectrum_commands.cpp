// The smoothed spectrum command: its two questions, the estimate, the view and the report.
#include "commands/smoothed_spectrum_commands.h"

#include "analysis/smoothed_spectrum.h"
#include "commands/result_commands.h"
#include "dialogs/prompt_dialog.h"
#include "transform/answers.h"
#include "view/messages.h"
#include "view/progress.h"
#include "view/repaint.h"
#include "workspace/workspace.h"

#include <cmath>
#include <new>
#include <utility>
#include <vector>

namespace quilmor {

namespace {

// Turns two typed answers into a smoothed spectrum of the current series, with up to this many of
// its strongest waves passed to the estimate. The answers are checked before any work starts. The
// chart is then kept in the Workspace together with the series, drawn, and followed by the text
// report, while running out of memory clears the kept chart and shows only a message.
constexpr int ranked_waves_taken = 6;

// The program's ranked waves, strongest first.
std::vector<int> strongest_waves()
{
    std::vector<int> waves;
    const CurrentSeries& series = workspace.series;
    const int p = series.spectrum_points();
    // The strongest wave is at the end of wave_indices, so the loop walks backwards: with p = 8 it
    // reads positions 7 down to 2, with p = 4 positions 3 down to 0. Positions beyond the array
    // are skipped.
    for (int k = 1; k <= ranked_waves_taken && k <= p; ++k)
        if (static_cast<std::size_t>(p - k) < series.wave_indices().size())
            waves.push_back(series.wave_indices()[static_cast<std::size_t>(p - k)]);
    return waves;
}

} // namespace

void show_smoothed_spectrum()
{
    const int n = workspace.series.size();
    if (n < 3)
        return;
    SmoothingSettings settings;
    if (!parse_kernel_widths(ask_value("Ampiezze del nucleo di Daniell", "3 3"), settings.widths))
        return;
    const std::string taper = ask_value("Proporzione di rastremazione", "0.1");
    if (taper.empty())
        return;
    settings.taper = read_real_answer(taper);
    // The negated form also refuses NaN, which fails both comparisons. The kernel is checked
    // against the series length only here, after both questions.
    if (!(settings.taper >= 0 && settings.taper <= 0.5) || !kernel_fits(settings.widths, n))
        return;

    // Declared outside the try block because the report is shown after it.
    ResultDescription description;
    ProgressIndicatorSink progress;
    try {
        SmoothedSpectrum estimate = compute_smoothed_spectrum(
            workspace.series.values().data(), n, settings, strongest_waves(), &progress);
        // Must come before the next statement, which moves the estimate into the chart.
        description = describe_smoothed_spectrum(estimate);
        workspace.smoothed_spectrum.keep(make_smoothed_spectrum_chart(std::move(estimate)),
                                         workspace.series);
    } catch (const std::bad_alloc&) {
        step_progress(-1);
        restore_path_label();
        // Leaves no chart from an earlier run behind; the view mode is not changed on this path.
        workspace.smoothed_spectrum.clear();
        show_out_of_memory_message();
        return;
    }
    restore_path_label();
    workspace.view_mode = ViewMode::smoothed_spectrum;
    clear_graph_area();
    draw_smoothed_spectrum_view();
    show_result_report(description);
}

} // namespace quilmor
