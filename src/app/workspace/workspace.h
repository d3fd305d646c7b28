// The Workspace: the one record of application state that every command reads and writes, and
// ViewMode, which chart the graph area shows. Texts are bytes (file names as the file system
// spells them). Application code only: the engine takes what it needs as parameters.
#pragma once

#include "analysis/statistics.h"
#include "charts/histogram_chart.h"
#include "charts/min_max_pyramid.h"
#include "charts/pair_chart.h"
#include "charts/palette.h"
#include "charts/radial_chart.h"
#include "charts/zoom_range.h"
#include "settings/settings_file.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class QIcon;
class QListWidget;
class QMainWindow;
class QMenuBar;
class QProgressBar;
class QPushButton;
class QTimer;

namespace quilmor {

class GraphArea;
class StatusLabel;

// Which chart the graph area shows, so that a repaint can draw it again.
enum class ViewMode : std::int32_t {
    none = 0,
    line_chart = 1,
    autocorrelation = 2,
    spectrum = 3,
    histogram = 4,
    cross_correlation = 5,
    correlogram = 6,
    xy_chart = 7,
    radial_chart = 8,
};

// The longest texts the fields below hold; writers cut longer texts to these lengths. The
// folder, the question and the settings path are kept whole.
inline constexpr std::size_t name_buffer_limit = 255;
inline constexpr std::size_t output_file_name_limit = 95;
inline constexpr std::size_t prompt_value_limit = 95;

inline constexpr std::size_t class_count_size = 13;
inline constexpr std::size_t saved_pixel_count = 16;

// The progress indicator over the path label: the bar (null when none is shown), the calls of
// step_progress per visible step, the calls made so far and the calls expected.
struct ProgressIndicator {
    QProgressBar* bar = nullptr;
    std::int32_t step = 0;
    std::int32_t done = 0;
    std::int32_t total = 0;
};

struct Workspace {
    // Current series and derived data. The four series arrays are replaced together by whoever
    // makes a new current series; with series_count 0 they may be stale and are not read.
    std::vector<double> series_values;
    std::int32_t series_count = 0;          // 0: no current series
    std::vector<double> autocorrelation;    // n entries, lags 0 to n - 1
    std::vector<double> spectrum;           // n / 2 entries
    std::vector<std::int32_t> wave_indices; // n / 2 entries
    std::int32_t spectrum_points = 0;
    double angular_step = 0;
    SeriesStatistics statistics;
    std::vector<double> scratch; // temporary storage of the transformations
    std::int32_t difference_order = 0;
    std::int32_t cursor_index = 0; // 0-based
    // The line chart's zoomed range (count 0: the whole series) and the bounds pyramid of the
    // series values, built when the chart is first zoomed; both reset when the series changes.
    IndexRange line_zoom;
    MinMaxPyramid line_pyramid;
    // The bounds pyramid of the spectrum's n / 2 points, built when a long spectrum is first
    // drawn; reset when the series changes.
    MinMaxPyramid spectrum_pyramid;
    // The histogram's summary of the series values (n 0: not taken yet), taken when the
    // histogram is first drawn; reset when the series changes.
    HistogramSummary histogram_summary;
    // The pixels of the radial chart's series at the graph area's size, kept for its repaints
    // (built at the first drawing of a long series); cleared with the pyramid.
    RadialTrace radial_trace;
    // The correlogram's statistics and pixels at the graph area's size, kept for its repaints
    // (built at the first drawing of a long series); cleared with the pyramid.
    CorrelogramTrace correlogram_trace;
    ViewMode view_mode = ViewMode::none;

    // Options; the colours and three switches come from the settings file at start-up.
    Colour background_colour = palette[7];
    Colour line_colour = palette[0];
    Colour text_colour = palette[1];
    std::uint8_t grid_flag = 0;
    std::uint8_t rotate_colours_flag = 1;
    std::uint8_t comparison_flag = 0;
    std::uint8_t trend_flag = 1;
    std::uint8_t intercept_flag = 1;
    std::uint8_t correlation_matrix_flag = 0;
    std::int32_t radial_period = 12;
    // 1 while the graph area shows a chart drawn since it was last cleared (so the mouse may read
    // values off it), 0 once it is cleared, for the statistics listing or the about panel too.
    std::uint8_t chart_shown = 0;
    std::uint8_t axes_flag = 0; // the charts' scales, "&Assi"; the settings file's seventh line
    // Series files in their exact form, "&Precisione completa"; the settings file's eighth line.
    std::uint8_t full_precision_flag = 0;
    SettingsRecord settings_record{};

    // Browser, files and dialogs.
    std::uint8_t folder_mode = 0; // 0: file mode, 1: folder mode
    std::string current_directory;
    std::string name_buffer;
    std::string output_file_name;
    std::string prompt_value; // the file the text window opens or last opened
    std::string settings_path;
    std::uint8_t series_text_flag = 1;

    // Display and run-time state.
    std::int32_t line_height = 0; // measured when the main window is created
    std::int32_t char_width = 0;
    std::int32_t rotation_index = 0;
    std::uint8_t correlation_mode = 0;
    std::array<std::int32_t, class_count_size> class_counts{};
    std::array<Colour, saved_pixel_count> saved_pixels{};
    std::uint8_t about_shown = 0;
    std::int32_t about_timer = 0; // 1 while the about panel is pending or shown
    std::uint8_t accelerator_bypass = 0;
    ProgressIndicator progress;

    // The main window and its parts (null until the main window exists).
    QMainWindow* main_window = nullptr;
    QMenuBar* main_menu = nullptr;
    QTimer* about_clock = nullptr; // the about panel's timer, owned by the main window
    const QIcon* icon = nullptr;
    QListWidget* folder_list = nullptr;    // 110
    StatusLabel* path_label = nullptr;     // 105
    QListWidget* file_list = nullptr;      // 112
    QListWidget* selection_list = nullptr; // 116
    GraphArea* graph_area = nullptr;       // 118
    StatusLabel* series_label = nullptr;   // 107
    QPushButton* ins_button = nullptr;     // 103
    QPushButton* del_button = nullptr;     // 104
};

// The program's Workspace, alive from start to end; creating the main window starts it afresh.
extern Workspace workspace;

} // namespace quilmor
