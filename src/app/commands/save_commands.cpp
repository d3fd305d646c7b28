// Saving the series values, the autocorrelation or the spectrum as a series file.
#include "commands/save_commands.h"
#include "commands/options_commands.h"

#include "calendar/calendar.h"
#include "dialogs/prompt_dialog.h"
#include "dialogs/user_dialogs.h"
#include "files/series_file.h"
#include "view/browser.h"
#include "view/messages.h"
#include "view/status_label.h"
#include "workspace/workspace.h"

#include <QMainWindow>

#include <cstddef>
#include <optional>
#include <span>

namespace quilmor {

namespace {

constexpr int label_read_limit = 255;

// What each command writes: the prompt caption and the values.
struct SaveTarget {
    const char* caption;
    std::span<const double> values;
};

SaveTarget target_of(SavedArray array)
{
    switch (array) {
    case SavedArray::series:
        return {"Nome della serie di dati", workspace.series.values()};
    case SavedArray::autocorrelation:
        return {"Nome Autocorrelazione", workspace.series.autocorrelation()};
    case SavedArray::spectrum:
        break;
    }
    return {"Nome dello spettro", workspace.series.spectrum()};
}

} // namespace

std::string proposed_series_name(const std::string& label_text)
{
    std::string name = label_text.substr(0, label_read_limit);
    const std::size_t stop = name.find('.');
    if (stop != std::string::npos)
        name.resize(stop);
    if (name.size() > output_file_name_limit)
        name.resize(output_file_name_limit);
    if (name == "<serie>")
        name.clear();
    return name;
}

void save_series_command(SavedArray array)
{
    const SaveTarget target = target_of(array);
    std::string proposed;
    if (array == SavedArray::series) {
        // The label's bytes: the name of the file loaded as it is, UTF-8 or not.
        const std::string label =
            workspace.series_label != nullptr ? workspace.series_label->bytes() : std::string();
        if (label.empty())
            return;
        workspace.name_buffer = label.substr(0, label_read_limit);
        proposed = proposed_series_name(label);
    }
    const std::string name = ask_value(target.caption, proposed);
    if (name.empty())
        return;
    workspace.output_file_name = name + ".dat";
    // An existing file of that name, letter case aside, is replaced only when the user says so.
    if (!confirm_replacing(workspace.main_window, workspace.output_file_name))
        return;

    // The series keeps its dates beside it; the autocorrelation and the spectrum have none.
    const std::optional<Calendar>& calendar = workspace.series.calendar();
    const Calendar* dates = array == SavedArray::series && calendar ? &*calendar : nullptr;
    if (!write_series_with_calendar(workspace.output_file_name, target.values.data(),
                                    static_cast<int>(target.values.size()), dates,
                                    series_number_form()))
        show_cannot_save_message(workspace.output_file_name);
    refresh_file_list();
}

} // namespace quilmor
