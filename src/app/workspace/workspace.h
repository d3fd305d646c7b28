// The Workspace: the one record of application state that every command reads and writes, and
// ViewMode, which chart the graph area shows. Texts are bytes (file names as the file system
// spells them). Application code only: the engine takes what it needs as parameters.
#pragma once

#include "charts/forecast_chart.h"
#include "charts/overlay_chart.h"
#include "charts/palette.h"
#include "charts/smoothed_spectrum_chart.h"
#include "series/current_series.h"
#include "series/kept_for_revision.h"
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
    partial_autocorrelation = 9,
    smoothed_spectrum = 10,
    forecast = 11,
    overlay = 12,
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
    // The current series, with its analysis and the charts' caches.
    CurrentSeries series;
    std::int32_t cursor_index = 0; // 0-based
    // The last smoothed spectrum and the last fitted model's forecasts, which their views are
    // drawn from, each shown only while the series keeps the revision it was computed for.
    KeptForRevision<SmoothedSpectrumChart> smoothed_spectrum;
    KeptForRevision<ForecastChart> forecast;
    // The series of the selection list as "Serie sovrapposte" last read them (view 12).
    OverlayChart overlay;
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
    std::int32_t number_char_width = 0; // the widest character of a number, for the scales
    std::int32_t rotation_index = 0;
    // The colours of the chart the graph area shows: whether its drawing took them from the
    // palette rotation, and the rotation index it started at, so that an export draws it again in
    // the colours shown.
    std::uint8_t shown_colours_rotated = 0;
    std::int32_t shown_rotation_start = 0;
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
