// The regression and FDH commands: the selection list's roles, the progress indicator, the
// warnings and the refresh after the files were written; the work is regression_input's and
// fdh's.
#include "commands/regression_commands.h"
#include "commands/options_commands.h"

#include "commands/result_commands.h"
#include "commands/text_window_commands.h"
#include "dialogs/user_dialogs.h"
#include "files/series_file.h"
#include "regression/fdh.h"
#include "regression/regression_input.h"
#include "regression/regression_report.h"
#include "view/browser.h"
#include "view/messages.h"
#include "view/progress.h"
#include "workspace/workspace.h"

#include <QListWidget>
#include <QMainWindow>

#include <new>
#include <string>
#include <vector>

namespace quilmor {

namespace {

constexpr int regression_progress_steps = 10;

std::vector<std::string> selection_names()
{
    std::vector<std::string> names;
    const QListWidget* list = workspace.selection_list;
    for (int i = 0; list != nullptr && i < list->count(); ++i)
        names.push_back(entry_name(list, i));
    return names;
}

// The analyses' own warnings: caption "Quilmor", the warning icon, no owner window; notices,
// since the data decided the outcome.
void show_analysis_warning(const char* text)
{
    user_dialogs().show_message(nullptr, QStringLiteral("Quilmor"), QString::fromUtf8(text),
                                MessageIcon::exclamation, MessageKind::notice);
}

// The path label, covered by the progress indicator, shows the current folder again.
void repaint_path_label()
{
    workspace.current_directory = current_folder();
    restore_path_label();
}

// Runs `step` of an analysis; when memory cannot hold its working storage, the run ends with the
// program's message for it (the indicator removed, the path label shown again) and answers
// false, instead of ending the program.
template <typename Step> bool within_memory(Step&& step)
{
    try {
        step();
        return true;
    } catch (const std::bad_alloc&) {
        step_progress(-1);
        repaint_path_label();
        show_out_of_memory_message();
        return false;
    }
}

} // namespace

void run_regression()
{
    RegressionOptions options;
    options.correlation_only = workspace.correlation_matrix_flag != 0;
    options.intercept = workspace.intercept_flag != 0;
    options.trend = workspace.trend_flag != 0;
    // The flag lasts for this one run, however it ends.
    workspace.correlation_matrix_flag = 0;
    if (workspace.folder_mode == 1)
        return;
    const int dependent = selected_entry(workspace.selection_list);
    if (dependent < 0)
        return;

    forget_result_keys(regression_result_word);
    ProgressIndicatorSink progress;
    progress.start(regression_progress_steps);
    SeriesWarningBoxes warnings;
    RegressionResult result;
    if (!within_memory([&] {
            result = compute_regression_from_files(
                std::string(), entry_name(workspace.selection_list, dependent), selection_names(),
                options, &warnings, &progress);
        }))
        return;
    step_progress(-1);

    if (result.outcome == RegressionOutcome::too_few_observations) {
        show_analysis_warning(too_few_observations_message);
        return;
    }
    if (const std::string lengths = different_lengths_message(result); !lengths.empty())
        show_analysis_warning(lengths.c_str());
    if (result.outcome == RegressionOutcome::multicollinearity) {
        repaint_path_label();
        show_analysis_warning(multicollinearity_message);
    }
    if (result.outcome == RegressionOutcome::non_finite_values) {
        repaint_path_label();
        show_analysis_warning(non_finite_values_message(result).c_str());
    }
    RegressionFilesWritten written;
    if (!within_memory([&] {
            const ResultDescription description = describe_regression(result);
            // A run that fitted nothing has no keys: the last run's stay forgotten.
            if (!description.keys.empty())
                keep_result_keys(description.word, description.keys);
            written =
                write_regression_files(result, description, std::string(), series_number_form());
        }))
        return;
    repaint_path_label();
    refresh_file_list();
    if (!written.ok)
        show_cannot_save_message(written.failed_file);
    // The files are replaced together: after a failure the report is the old one, not this run's.
    if (written.ok)
        show_regression_report();
}

void run_fdh_analysis()
{
    if (workspace.folder_mode == 1)
        return;
    const int cursor = selected_entry(workspace.selection_list);
    const std::vector<std::string> names = selection_names();
    if (cursor < 0 || cursor >= static_cast<int>(names.size()) - 1)
        return;

    forget_result_keys(fdh_result_word);
    SeriesWarningBoxes warnings;
    ProgressIndicatorSink progress;
    FdhRun run;
    if (!within_memory(
            [&] { run = run_fdh_files(std::string(), names, cursor + 1, &warnings, &progress); }))
        return;
    step_progress(-1);
    if (run.result.dmu_count == 0)
        return;
    keep_result_keys(run.description.word, run.description.keys);
    repaint_path_label();
    refresh_file_list();
    if (!run.written) {
        // The files are replaced together: the report is this run's only when all are in place.
        show_cannot_save_message(run.failed_file);
        return;
    }
    show_fdh_report();
}

} // namespace quilmor
