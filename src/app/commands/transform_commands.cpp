// The transformation commands on the Workspace: prompts, the kernels of this folder, the
// refusal and memory messages, the replacement of the current series and the common refresh.
#include "commands/transform_commands.h"

#include "calendar/calendar.h"
#include "charts/primitives.h"
#include "dialogs/prompt_dialog.h"
#include "dialogs/user_dialogs.h"
#include "files/c_format.h"
#include "transform/answers.h"
#include "transform/constant_operators.h"
#include "transform/differences.h"
#include "transform/element_functions.h"
#include "transform/generators.h"
#include "transform/moving_average.h"
#include "transform/series_operations.h"
#include "transform/series_sort.h"
#include "view/browser.h"
#include "view/graph_area.h"
#include "view/messages.h"
#include "view/repaint.h"
#include "workspace/workspace.h"

#include <QMainWindow>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <new>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace quilmor {

namespace {

std::span<const double> current_values()
{
    return workspace.series.values();
}

// The question with the proposed "0"; the answer, empty when cancelled.
std::string ask_number(const char* caption)
{
    return ask_value(caption, std::string(proposed_answer));
}

void show_box(QWidget* owner, const char* caption, const char* text, MessageIcon icon,
              MessageKind kind)
{
    user_dialogs().show_message(owner, QString::fromUtf8(caption), QString::fromUtf8(text), icon,
                                kind);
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

// The calendar of values first .. first + count - 1 of the current series, none when it has
// none: the dates a transformation that keeps them gives its values.
std::optional<Calendar> calendar_part_of_series(std::int64_t first, std::int64_t count)
{
    const std::optional<Calendar>& calendar = workspace.series.calendar();
    if (!calendar)
        return std::nullopt;
    return calendar_part(*calendar, first, count);
}

// The whole calendar of the current series, for a transformation that changes each value in
// its place.
std::optional<Calendar> same_calendar()
{
    return workspace.series.calendar();
}

// What a transformation answered, carried out on the Workspace; answers whether the series
// changed (the common refresh is then still to come). With a `label`, the graph area is cleared
// and the label drawn, before the new line chart. The new values take `calendar`: none for a
// transformation whose values have no dates of their own.
bool finish(TransformResult&& result, std::optional<Calendar> calendar,
            const std::optional<std::string>& label = std::nullopt)
{
    switch (result.outcome) {
    case TransformOutcome::unchanged:
        return false;
    case TransformOutcome::refused:
        show_box(refusal_has_owner_window(result.refusal) ? workspace.main_window : nullptr,
                 refusal_caption, refusal_message(result.refusal), MessageIcon::exclamation,
                 MessageKind::notice);
        return false;
    case TransformOutcome::out_of_memory:
        show_box(nullptr, out_of_memory_caption, out_of_memory_message, MessageIcon::none,
                 MessageKind::out_of_memory);
        return false;
    case TransformOutcome::changed:
        break;
    }
    if (!workspace.series.replace(std::move(result.values))) {
        show_box(nullptr, out_of_memory_caption, out_of_memory_message, MessageIcon::none,
                 MessageKind::out_of_memory);
        return false;
    }
    workspace.series.set_calendar(std::move(calendar));
    if (result.difference_order)
        workspace.series.set_difference_order(static_cast<int>(*result.difference_order));
    if (label) {
        clear_graph_area();
        draw_transformation_label(*label);
    }
    return true;
}

// Operations between series: the selected entry and the first entry of the selection list, read
// afresh from their files.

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

bool element_function_command(ElementFunction function)
{
    return finish(apply_element_function(current_values(), function), same_calendar());
}

bool constant_operator_command(ConstantOperator op)
{
    if (current_values().empty())
        return false;
    const std::string answer = ask_number(constant_operator_caption(op));
    return finish(apply_constant_operator(current_values(), op, answer), same_calendar());
}

bool series_operation_command(SeriesOperation operation)
{
    const int selected = selected_entry(workspace.selection_list);
    if (selected <= 0)
        return false;
    SeriesWarningBoxes warnings;
    return finish(combine_series_files(entry_name(workspace.selection_list, selected),
                                       entry_name(workspace.selection_list, 0), operation,
                                       &warnings),
                  std::nullopt);
}

bool natural_numbers_command()
{
    return finish(generate_natural_numbers(ask_number(natural_numbers_caption)), std::nullopt);
}

bool random_values_command()
{
    const int n = static_cast<int>(current_values().size());
    if (n == 0)
        return false;
    const std::string answer = ask_number(random_radius_caption);
    return finish(generate_random_values(n, answer, random_seed_from_ticks(tick_count_ms())),
                  std::nullopt);
}

bool first_differences_command()
{
    const auto order = static_cast<std::uint32_t>(workspace.series.difference_order());
    // The first value has no difference: its date goes.
    return finish(take_first_differences(current_values(), order),
                  calendar_part_of_series(1, workspace.series.size() - 1),
                  c_format("Differenza %u°", static_cast<unsigned>(order + 1)));
}

bool cumulate_command()
{
    return finish(take_cumulation(current_values()), same_calendar(),
                  std::string("Valori Cumulati"));
}

bool sort_command()
{
    return finish(sort_series(current_values()), std::nullopt);
}

bool moving_average_command()
{
    if (current_values().empty())
        return false;
    const std::string answer = ask_value("Ampiezza", c_format("%d", workspace.radial_period));
    TransformResult result = take_moving_average(current_values(), answer);
    // The values with no full window go at both ends, and their dates with them.
    std::optional<Calendar> calendar;
    if (result.outcome == TransformOutcome::changed) {
        const auto kept = static_cast<std::int64_t>(result.values.size());
        calendar = calendar_part_of_series((workspace.series.size() - kept) / 2, kept);
    }
    return finish(std::move(result), std::move(calendar));
}

bool hp_filter_command(HpPart part)
{
    if (current_values().empty())
        return false;
    const std::string answer = ask_value("Lambda", hp_proposed_lambda);
    return finish(take_hp_filter(current_values(), answer, part), same_calendar());
}

} // namespace quilmor
