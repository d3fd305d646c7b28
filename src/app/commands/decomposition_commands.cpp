// The seasonal decomposition on the Workspace: its questions, the engine's decomposition, the
// three files replaced together and the selection list.
#include "commands/decomposition_commands.h"
#include "commands/options_commands.h"

#include "calendar/calendar.h"
#include "commands/result_commands.h"
#include "dialogs/prompt_dialog.h"
#include "dialogs/user_dialogs.h"
#include "files/c_format.h"
#include "files/replace_file.h"
#include "files/series_file.h"
#include "transform/decomposition.h"
#include "transform/transform_result.h"
#include "view/browser.h"
#include "view/messages.h"
#include "view/status_label.h"
#include "workspace/workspace.h"

#include <QMainWindow>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <new>
#include <optional>
#include <span>
#include <sys/stat.h>
#include <vector>

namespace quilmor {

namespace {

constexpr char decomposition_word[] = "decomposition";

// Uses lstat, so a symbolic link counts as existing even when its target is gone. Any failure of
// the call, not just a missing file, answers false.
bool exists(const std::string& name)
{
    struct stat info {};
    return ::lstat(name.c_str(), &info) == 0;
}

// The file the current series was loaded from, as the series label names it ("NAME -> n dati");
// empty when no file was loaded.
std::string series_file_name()
{
    // With no label the string is empty, the arrow is not found and the answer is the empty name.
    const std::string label =
        workspace.series_label != nullptr ? workspace.series_label->bytes() : std::string();
    // The search is from the right, so a name that itself holds an arrow stays whole: "a -> b ->
    // 120 dati" gives "a -> b".
    const std::size_t arrow = label.rfind(" -> ");
    return arrow == std::string::npos ? std::string() : label.substr(0, arrow);
}

// The refusal's warning; answers false, for the command to end with.
bool refuse(DecompositionRefusal refusal)
{
    user_dialogs().show_message(workspace.main_window, QString::fromUtf8(refusal_caption),
                                QString::fromUtf8(decomposition_refusal_message(refusal)),
                                MessageIcon::exclamation, MessageKind::notice);
    return false;
}

} // namespace

// Asks everything first, then computes, and writes only when all three texts are ready. Every path
// answers false, since the current series is only read here and the results go to files.
bool decomposition_command()
{
    if (workspace.series.empty())
        return false;
    const std::size_t n = workspace.series.values().size();

    const std::string period_answer =
        ask_value(decomposition_period_caption, c_format("%d", workspace.radial_period));
    // An empty answer ends the command silently; only an answer that cannot be accepted gets the
    // warning.
    if (period_answer.empty())
        return false;
    std::size_t period = 0;
    if (const DecompositionRefusal r = read_period_answer(period_answer, n, period);
        r != DecompositionRefusal::none)
        return refuse(r);

    const std::string method_answer =
        ask_value(decomposition_method_caption, decomposition_method_proposed);
    if (method_answer.empty())
        return false;
    DecompositionMethod method{};
    if (const DecompositionRefusal r = read_method_answer(method_answer, method);
        r != DecompositionRefusal::none)
        return refuse(r);

    // Stays empty unless the method is stl, the only one that asks for a window.
    std::optional<std::size_t> seasonal_window;
    if (method == DecompositionMethod::stl) {
        const std::string window_answer =
            ask_value(seasonal_window_caption, seasonal_window_proposed);
        if (window_answer.empty())
            return false;
        if (const DecompositionRefusal r =
                read_seasonal_window_answer(window_answer, seasonal_window);
            r != DecompositionRefusal::none)
            return refuse(r);
    }

    // From here on the previous decomposition's keys are gone, even if a replacement is then
    // declined or the write fails. A cancelled or refused answer above leaves them in place.
    forget_result_keys(decomposition_word);
    const std::array<std::string, 3> names = decomposition_file_names(series_file_name());
    // Existing files are asked about one by one before anything is computed, so a single no leaves
    // all three untouched.
    for (const std::string& name : names)
        if (exists(name) && !user_dialogs().ask_replace(workspace.main_window, name))
            return false;

    // The series as it stands once the questions are answered.
    const std::span<const double> values = workspace.series.values();
    // The period was checked against the old length n, so a series whose length changed while the
    // prompts were open is not decomposed.
    if (values.size() != n)
        return false;
    Decomposition decomposition;
    std::array<std::string, 3> texts;
    try {
        decomposition = decompose_series(values, period, method, seasonal_window);
        const int count = static_cast<int>(n);
        const SeriesNumberForm form = series_number_form();
        texts = {series_file_text(decomposition.trend.data(), count, form),
                 series_file_text(decomposition.seasonal.data(), count, form),
                 series_file_text(decomposition.remainder.data(), count, form)};
    } catch (const std::bad_alloc&) {
        show_out_of_memory_message();
        return false;
    }
    // The components keep every date of the series: its calendar goes beside each of them.
    const std::optional<Calendar>& calendar = workspace.series.calendar();
    std::string dates;
    // One list for one replacing call: three entries, or six when the series has a calendar.
    std::vector<FileContents> files = {
        {names[0], texts[0]}, {names[1], texts[1]}, {names[2], texts[2]}};
    try {
        if (calendar) {
            dates = calendar_file_text(*calendar, static_cast<std::int64_t>(n));
            for (const std::string& name : names)
                files.push_back({calendar_path(name), dates});
        }
    } catch (const std::bad_alloc&) {
        show_out_of_memory_message();
        return false;
    }
    // A negative answer means that the files were replaced; zero or more counts as failure.
    const bool written = replace_files(files) < 0;
    texts = {};
    // Without a calendar, date files left beside these names by an earlier decomposition would be
    // taken with the new values, so they go, but only once the write has succeeded.
    if (written && !calendar)
        for (const std::string& name : names)
            std::remove(calendar_path(name).c_str());
    if (written) {
        // Its keys, three for each value, are made only when print asks for them.
        try {
            // Shared ownership lets the maker keep the components after this function has
            // returned.
            const auto kept = std::make_shared<const Decomposition>(std::move(decomposition));
            keep_result_keys_maker(decomposition_word,
                                   [kept] { return describe_decomposition(*kept).keys; });
        } catch (const std::bad_alloc&) {
            // Running out of memory here costs only the keys: the files are already written, and
            // the command goes on to list them.
            forget_result_keys(decomposition_word);
        }
    }
    // Runs after a failed write too, before the message.
    refresh_file_list();
    if (!written) {
        show_cannot_save_message();
        return false;
    }
    for (const std::string& name : names)
        add_series_to_selection(name);
    return false;
}

} // namespace quilmor
