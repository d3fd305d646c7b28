// The correlogram table and unit-root commands: the question, the engine's tests on the current
// series, and the report shown as every described result is.
#include "commands/unit_root_commands.h"

#include "commands/result_commands.h"
#include "dialogs/prompt_dialog.h"
#include "files/c_format.h"
#include "files/number_text.h"
#include "timeseries/correlogram_table.h"
#include "timeseries/unit_root.h"
#include "view/browser.h"
#include "view/messages.h"
#include "workspace/workspace.h"

#include <algorithm>
#include <new>
#include <string>

namespace quilmor {

// An answer that gives no integer counts as 0 and ends the command like any other number below 1,
// so an empty text from a cancel needs no test of its own.
void correlogram_table_command()
{
    const CurrentSeries& series = workspace.series;
    const int n = series.size();
    if (n < 2)
        return;
    const std::string answer =
        ask_value("Numero di ritardi", c_format("%i", proposed_correlogram_lags(n)));
    const long long lags = parse_integer_prefix(answer).value_or(0);
    if (lags < 1)
        return;
    // The minimum is taken in long long before the cast, so an answer beyond the range of int is
    // cut, not wrapped. With 100 values, 500 lags become 99.
    const int cut = static_cast<int>(std::min<long long>(lags, most_correlogram_lags(n)));
    const CorrelogramTable table = compute_correlogram_table(series.autocorrelation(), n, cut);
    show_result_report(
        describe_correlogram_table(table, selected_entry_name(workspace.selection_list)));
}

void unit_root_command()
{
    const CurrentSeries& series = workspace.series;
    const int n = series.size();
    if (n < 2)
        return;
    const std::string answer = ask_value("Ritardi ADF (A = scelta automatica)", "A");
    const std::size_t start = answer.find_first_not_of(" \t");
    if (start == std::string::npos)
        return;
    // -1 stands for the automatic choice. Only the first character that is not blank decides, so
    // "auto" selects it too.
    int lags = -1;
    if (answer[start] != 'A' && answer[start] != 'a') {
        const std::optional<long long> fixed = parse_integer_prefix(answer);
        if (!fixed || *fixed < 0)
            return;
        // Cutting at n keeps the cast within int: with 50 values an answer of 3000000000 becomes
        // 50.
        lags = static_cast<int>(std::min<long long>(*fixed, n));
    }
    // The try covers describing and showing the report as well as the tests, so memory running out
    // in either ends in the same message.
    try {
        const UnitRootTests tests =
            run_unit_root_tests(series.values().data(), static_cast<std::size_t>(n), lags);
        show_result_report(
            describe_unit_root_tests(tests, selected_entry_name(workspace.selection_list)));
    } catch (const std::bad_alloc&) {
        show_out_of_memory_message();
    }
}

} // namespace quilmor
