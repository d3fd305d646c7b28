// The model command: the dialog's choices to the engine's fit and forecasts, then the files and
// the report.
#include "commands/model_commands.h"

#include "commands/options_commands.h"
#include "commands/result_commands.h"
#include "dialogs/user_dialogs.h"
#include "files/c_format.h"
#include "timeseries/arima_search.h"
#include "view/browser.h"
#include "view/messages.h"
#include "view/progress.h"
#include "view/repaint.h"
#include "workspace/workspace.h"

#include <QApplication>
#include <QMainWindow>

#include <cmath>
#include <new>

namespace quilmor {

// Used at two points of run_arima_model: the scan of the values before any fitting, and the fit's
// own not_finite outcome.
const char* const model_not_finite_message =
    "La serie ha valori non finiti: il modello non si puo' stimare";
const char* const model_none_fitted_message =
    "Nessun modello della scelta automatica si puo' stimare su questa serie";

// Both counts are taken from the fit and refer to the values left after differencing, so the
// number shown can be smaller than the series' length: one first difference of 20 values leaves
// 19.
std::string model_too_few_message(const ArimaFit& fit)
{
    return c_format("Osservazioni insufficienti per il modello %s: dopo le differenze ne servono "
                    "almeno %zu, ce ne sono %zu",
                    arima_order_text(fit.order).c_str(), fit.needed, fit.observations);
}

std::string model_not_fitted_message(const ArimaOrder& order)
{
    return "Il modello " + arima_order_text(order) +
           " non si puo' stimare: la ricerca del massimo della verosimiglianza non converge";
}

namespace {

void show_model_warning(const std::string& text)
{
    user_dialogs().show_message(nullptr, QStringLiteral("Quilmor"), QString::fromStdString(text),
                                MessageIcon::exclamation, MessageKind::notice);
}

} // namespace

// Works in stages that each may end the run: question, scan, optional search, fit, forecast, then
// the stored chart and keys, the files, and last the view and report. A refusal up to the fit
// leaves the previously stored forecast chart untouched, because it is replaced only after the new
// forecast is made.
void run_arima_model()
{
    if (workspace.series.empty())
        return;
    // Done before the dialog, so cancelling it or a failed fit also leaves no keys from an earlier
    // model.
    forget_result_keys(arima_result_word);
    const std::vector<double> y(workspace.series.values().begin(), workspace.series.values().end());
    ModelQuestion question;
    question.proposed_period = workspace.radial_period;
    question.values = y.size();
    const std::optional<ModelChoices> choices =
        user_dialogs().ask_model_choices(workspace.main_window, question);
    if (!choices)
        return;
    // One NaN or infinity is enough to stop here, before the search or the fit is given the
    // values.
    for (double v : y)
        if (!std::isfinite(v)) {
            show_model_warning(model_not_finite_message);
            return;
        }
    try {
        ArimaResult result;
        result.series_name = selected_entry_name(workspace.selection_list);
        // With a fixed model this is the order fitted; in automatic mode it is handed to the
        // search as input and then overwritten by the best candidate's order.
        ArimaOrder order = choices->order;
        if (choices->automatic) {
            // The indicator and the wait cursor go however the search ends, out of memory too.
            struct Waiting {
                // Qt stacks override cursors, so each set needs exactly one restore; that is why
                // the copies are deleted below.
                Waiting() { QApplication::setOverrideCursor(Qt::WaitCursor); }
                ~Waiting()
                {
                    step_progress(-1);
                    QApplication::restoreOverrideCursor();
                }
                Waiting(const Waiting&) = delete;
                Waiting& operator=(const Waiting&) = delete;
            };
            ArimaSearch search;
            {
                // The inner block ends this object's life before the result is tested, so the
                // warning for an unsuccessful search appears with the normal cursor and the
                // progress indicator gone.
                const Waiting waiting;
                ProgressIndicatorSink progress;
                search = search_arima_order(y, order, choices->automatic_d, &progress);
            }
            if (!search.found) {
                show_model_warning(model_none_fitted_message);
                return;
            }
            result.automatic = true;
            result.kpss_statistics = search.kpss_statistics;
            result.models_fitted = search.fitted;
            result.models_tried = search.candidates.size();
            // Relies on the search placing its fitted candidates first, best at the front. With 4
            // fitted out of 18 tried the report gets 4 entries; with 25 fitted it gets 10.
            for (std::size_t i = 0; i < search.fitted && i < 10; ++i)
                result.best.push_back({search.candidates[i].order, search.candidates[i].aicc});
            order = search.candidates[0].order;
        }
        // The automatic choice is fitted here as well, so both paths go through the same outcome
        // checks and fill the same result.
        result.fit = fit_arima(y, order);
        switch (result.fit.outcome) {
        case ArimaOutcome::fitted:
            break;
        case ArimaOutcome::too_few_observations:
            show_model_warning(model_too_few_message(result.fit));
            return;
        case ArimaOutcome::not_finite:
            show_model_warning(model_not_finite_message);
            return;
        case ArimaOutcome::not_fitted:
            show_model_warning(model_not_fitted_message(result.fit.order));
            return;
        }
        // The lower bound is applied before the cast: a horizon of 0 or -1 becomes 1, whereas a
        // negative number cast directly would become an enormous size.
        result.forecast =
            forecast_arima(y, result.fit, static_cast<std::size_t>(std::max(choices->horizon, 1)));
        workspace.forecast.keep(
            make_forecast_chart("Previsione " + arima_order_text(result.fit.order), y,
                                result.forecast.point, result.forecast.lower_80,
                                result.forecast.upper_80, result.forecast.lower_95,
                                result.forecast.upper_95),
            workspace.series);
        const ResultDescription description = describe_arima(result);
        // The chart and the keys are kept before the files are written, so a failed save does not
        // take them back.
        keep_result_keys(description.word, description.keys);
        // The forecasts continue the series' dates.
        const std::optional<Calendar>& calendar = workspace.series.calendar();
        // An empty answer means that the files were written; anything else ends the run without
        // switching the view or showing the report.
        if (!write_arima_files(result, std::string(), series_number_form(),
                               calendar ? &*calendar : nullptr, workspace.series.size())
                 .empty()) {
            refresh_file_list();
            show_cannot_save_message();
            return;
        }
        show_forecast_view();
        show_result_report(description);
    } catch (const std::bad_alloc&) {
        show_out_of_memory_message();
    }
}

void show_forecast_view()
{
    if (current_forecast() == nullptr)
        return;
    // Set before drawing so that later repaints bring the forecast back, unlike the statistics
    // listing, which leaves the mode alone. With no current forecast the function has already
    // returned, and the mode and graph area stay as they were.
    workspace.view_mode = ViewMode::forecast;
    clear_graph_area();
    draw_forecast_view();
}

} // namespace quilmor
