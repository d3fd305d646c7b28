// The transformation commands on the Workspace: prompts, the kernels of this folder, the
// refusal and memory messages, the replacement of the series arrays and the common refresh.
#include "commands/transform_commands.h"

#include "charts/primitives.h"
#include "window/browser.h"
#include "commands/command_table.h"
#include "window/graph_area.h"
#include "window/load_series.h"
#include "window/messages.h"
#include "window/repaint.h"
#include "window/workspace.h"
#include "files/c_format.h"
#include "dialogs/prompt_dialog.h"
#include "dialogs/user_dialogs.h"
#include "transform/answers.h"
#include "transform/constant_operators.h"
#include "transform/differences.h"
#include "transform/element_functions.h"
#include "transform/generators.h"
#include "transform/series_operations.h"
#include "transform/series_sort.h"

#include <QMainWindow>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <limits>
#include <new>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace quilmor {

namespace {

std::span<const double> current_values()
{
    const int n = workspace.series_count;
    if (n <= 0 || workspace.series_values.size() < static_cast<std::size_t>(n))
        return {};
    return {workspace.series_values.data(), static_cast<std::size_t>(n)};
}

// The prompt protocol: the question and the proposed "0", the answer (empty: cancelled).
std::string ask_number(const char* caption)
{
    workspace.prompt_caption = caption;
    workspace.prompt_value = std::string(proposed_answer);
    ask_value();
    return workspace.prompt_value;
}

void show_box(QWidget* owner, const char* caption, const char* text, MessageIcon icon)
{
    user_dialogs().show_message(owner, QString::fromUtf8(caption), QString::fromUtf8(text), icon);
}

// Makes `values` the current series. The derived arrays are obtained anew only when the count
// changes; everything new is obtained before anything old is given up, so a failure leaves the
// current series whole. Answers false on that failure.
bool install_series(std::vector<double>&& values)
{
    const std::size_t n = values.size();
    if (n == 0 || n > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max()))
        return false;
    const bool same_size = n == static_cast<std::size_t>(std::max(workspace.series_count, 0)) &&
                           workspace.autocorrelation.size() == n &&
                           workspace.spectrum.size() == n / 2 &&
                           workspace.wave_indices.size() == n / 2;
    if (!same_size) {
        if (!memory_available_for(series_memory_need(static_cast<int>(n))))
            return false;
        try {
            std::vector<double> autocorrelation(n);
            std::vector<double> spectrum(n / 2);
            std::vector<std::int32_t> wave_indices(n / 2);
            workspace.autocorrelation.swap(autocorrelation);
            workspace.spectrum.swap(spectrum);
            workspace.wave_indices.swap(wave_indices);
        } catch (const std::bad_alloc&) {
            return false;
        }
    }
    workspace.series_values = std::move(values);
    workspace.series_count = static_cast<std::int32_t>(n);
    return true;
}

// The label of the differences or the cumulation in the bottom-left corner of the graph area.
void draw_transformation_label(const std::string& text)
{
    if (workspace.graph_area == nullptr)
        return;
    DrawingSurface& surface = workspace.graph_area->surface();
    draw_text(surface, 2, transformation_label_y(surface.height(), workspace.line_height), text,
              workspace.text_colour);
    workspace.graph_area->show_image();
}

// What a transformation answered, carried out on the Workspace. With a `label`, the graph area
// is cleared and the label drawn before the new line chart.
void finish(TransformResult&& result, const std::optional<std::string>& label = std::nullopt)
{
    switch (result.outcome) {
    case TransformOutcome::unchanged:
        return;
    case TransformOutcome::refused:
        show_box(refusal_has_owner_window(result.refusal) ? workspace.main_window : nullptr,
                 refusal_caption, refusal_message(result.refusal), MessageIcon::Exclamation);
        return;
    case TransformOutcome::out_of_memory:
        show_box(nullptr, out_of_memory_caption, out_of_memory_message, MessageIcon::None);
        return;
    case TransformOutcome::changed:
        break;
    }
    if (!install_series(std::move(result.values))) {
        show_box(nullptr, out_of_memory_caption, out_of_memory_message, MessageIcon::None);
        return;
    }
    if (result.difference_order)
        workspace.difference_order = static_cast<std::int32_t>(*result.difference_order);
    if (label) {
        clear_graph_area();
        draw_transformation_label(*label);
    }
    refresh_series_views();
}

std::optional<ConstantOperator> constant_operator_of(int number)
{
    switch (number) {
    case cmd_add_constant:
        return ConstantOperator::add;
    case cmd_multiply_constant:
        return ConstantOperator::multiply;
    case cmd_subtract_constant:
        return ConstantOperator::subtract;
    case cmd_divide_constant:
        return ConstantOperator::divide;
    case cmd_power_constant:
        return ConstantOperator::power;
    default:
        return std::nullopt;
    }
}

std::optional<ElementFunction> element_function_of(int number)
{
    switch (number) {
    case cmd_reciprocal:
        return ElementFunction::reciprocal;
    case cmd_exponential:
        return ElementFunction::exponential;
    case cmd_logarithm:
        return ElementFunction::logarithm;
    case cmd_cosine:
        return ElementFunction::cosine;
    case cmd_sine:
        return ElementFunction::sine;
    case cmd_arc_tangent:
        return ElementFunction::arctangent;
    default:
        return std::nullopt;
    }
}

std::optional<SeriesOperation> series_operation_of(int number)
{
    if (number < cmd_add_series || number > cmd_append_series)
        return std::nullopt;
    return static_cast<SeriesOperation>(number - cmd_add_series + 1);
}

// Operations between series: the selected entry and the first entry of the selection list, read
// afresh from their files.
void combine_selection(SeriesOperation operation)
{
    const int selected = selected_entry(workspace.selection_list);
    if (selected <= 0)
        return;
    SeriesWarningBoxes warnings;
    finish(combine_series_files(entry_name(workspace.selection_list, selected),
                                entry_name(workspace.selection_list, 0), operation, &warnings));
}

std::uint64_t tick_count_ms()
{
    using namespace std::chrono;
    return static_cast<std::uint64_t>(
        duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

} // namespace

int transformation_label_y(int area_height, int line_height)
{
    return area_height - line_height - 1;
}

void run_transformation(int number)
{
    if (const auto function = element_function_of(number)) {
        finish(apply_element_function(current_values(), *function));
        return;
    }
    if (const auto op = constant_operator_of(number)) {
        if (current_values().empty())
            return;
        const std::string answer = ask_number(constant_operator_caption(*op));
        finish(apply_constant_operator(current_values(), *op, answer));
        return;
    }
    if (const auto operation = series_operation_of(number)) {
        combine_selection(*operation);
        return;
    }
    switch (number) {
    case cmd_natural_numbers:
        finish(generate_natural_numbers(ask_number(natural_numbers_caption)));
        break;
    case cmd_random: {
        const int n = static_cast<int>(current_values().size());
        if (n == 0)
            return;
        const std::string answer = ask_number(random_radius_caption);
        finish(generate_random_values(n, answer, random_seed_from_ticks(tick_count_ms())));
        break;
    }
    case cmd_first_differences: {
        const auto order = static_cast<std::uint32_t>(workspace.difference_order);
        finish(take_first_differences(current_values(), order),
               c_format("Differenza %u°", static_cast<unsigned>(order + 1)));
        break;
    }
    case cmd_cumulate:
        finish(take_cumulation(current_values()), std::string("Valori Cumulati"));
        break;
    case cmd_sort:
        finish(sort_series(current_values()));
        break;
    default:
        break;
    }
}

} // namespace quilmor
