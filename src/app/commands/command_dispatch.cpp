// The dispatch of command words to the handlers of their rows in the command table, the guards
// that silence a command, and the queue of posted commands.
#include "commands/command_dispatch.h"

#include "view/browser.h"
#include "view/messages.h"
#include "view/repaint.h"
#include "workspace/workspace.h"

#include <QMainWindow>
#include <QPointer>

#include <cstdint>
#include <new>
#include <stdexcept>

namespace quilmor {

namespace {

std::function<void(CommandWord)>& command_observer()
{
    static std::function<void(CommandWord)> observer;
    return observer;
}

} // namespace

bool command_guard_passes(CommandWord word)
{
    const int number = command_number(word);
    const int code = notification_code(word);
    const Command* command = find_command(number);
    const std::uint16_t needs = command != nullptr ? command->needs : std::uint16_t{0};
    const int n = workspace.series.size();
    const int selected = selected_entry(workspace.selection_list);
    if ((needs & needs_series) && n <= 0)
        return false;
    if ((needs & needs_two_values) && n < 2)
        return false;
    if ((needs & needs_three_values) && n < 3)
        return false;
    if ((needs & needs_view) && workspace.view_mode == ViewMode::none)
        return false;
    if ((needs & needs_line_view) && workspace.view_mode != ViewMode::line_chart)
        return false;
    if ((needs & needs_file_mode) && workspace.folder_mode == 1)
        return false;
    if ((needs & needs_selected) && selected < 0)
        return false;
    if ((needs & needs_selected_not_first) && selected == 0)
        return false;
    if ((needs & needs_double_click) && code != code_double_click)
        return false;
    if ((needs & needs_graph_click) && code != code_graph_double_click)
        return false;
    return true;
}

void handle_command(CommandWord word, [[maybe_unused]] QObject* source)
{
    if (workspace.main_window == nullptr)
        return;
    if (command_observer())
        command_observer()(word);
    const Command* command = find_command(command_number(word));
    if (command == nullptr)
        return;
    const CommandCall call{command->number, notification_code(word)};
    if (!command_guard_passes(word)) {
        if (command->silenced != nullptr)
            command->silenced(call);
        return;
    }
    // Every command gets what it needs before it changes the Workspace or a file, so memory that
    // runs short leaves both as they were; the command ends with the program's message for it.
    // A length beyond what a container may hold is a size taken from the input: the same case.
    try {
        if (command->handler(call) && command->refresh)
            refresh_series_views();
    } catch (const std::bad_alloc&) {
        show_out_of_memory_message();
    } catch (const std::length_error&) {
        show_out_of_memory_message();
    }
}

void post_command(CommandWord word, QObject* source)
{
    if (workspace.main_window == nullptr)
        return;
    QPointer<QObject> from(source);
    QMetaObject::invokeMethod(
        workspace.main_window, [word, from] { handle_command(word, from.data()); },
        Qt::QueuedConnection);
}

void set_command_observer(std::function<void(CommandWord)> observer)
{
    command_observer() = std::move(observer);
}

} // namespace quilmor
