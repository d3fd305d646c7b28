// The kept keys of described results and the report's way to the text window.
#include "commands/result_commands.h"

#include "commands/text_window_commands.h"
#include "files/replace_file.h"
#include "view/browser.h"
#include "view/messages.h"
#include "workspace/workspace.h"

#include <map>
#include <new>
#include <utility>

namespace quilmor {

namespace {

// Holds, for each result word, either finished keys or a function that makes them, in two maps
// that live as long as the program. Storing one form erases the other, so a word answers with its
// latest result. A lookup turns a waiting maker into stored keys on first use, and later lookups
// find those. The report function at the end stores the keys first and then writes and shows the
// text.
std::map<std::string, ResultKeys>& kept_results()
{
    static std::map<std::string, ResultKeys> results;
    return results;
}

std::map<std::string, std::function<ResultKeys()>>& kept_makers()
{
    static std::map<std::string, std::function<ResultKeys()>> makers;
    return makers;
}

} // namespace

void keep_result_keys(const std::string& word, ResultKeys keys)
{
    // A maker left behind would win, since kept_result_keys tries makers before stored keys.
    kept_makers().erase(word);
    kept_results()[word] = std::move(keys);
}

void keep_result_keys_maker(const std::string& word, std::function<ResultKeys()> make)
{
    kept_results().erase(word);
    kept_makers()[word] = std::move(make);
}

void forget_result_keys(const std::string& word)
{
    kept_makers().erase(word);
    kept_results().erase(word);
}

// The pointer refers to the map's own element: storing other words leaves it valid, but forgetting
// this word or giving it a new maker ends it, so callers should not hold on to it.
const ResultKeys* kept_result_keys(const std::string& word)
{
    if (const auto maker = kept_makers().find(word); maker != kept_makers().end()) {
        // Keys that cannot be held now are not there; the maker stays for another try.
        try {
            ResultKeys keys = maker->second();
            kept_results()[word] = std::move(keys);
        } catch (const std::bad_alloc&) {
            return nullptr;
        }
        // Erased only once the keys are stored, so running out of memory earlier leaves the maker
        // usable.
        kept_makers().erase(maker);
    }
    const auto found = kept_results().find(word);
    return found == kept_results().end() ? nullptr : &found->second;
}

bool show_result_report(const ResultDescription& result)
{
    // Done before the write, so the keys are available even if the report cannot be saved.
    keep_result_keys(result.word, result.keys);
    if (!replace_file(result.report_name, result.report)) {
        show_cannot_save_message(result.report_name);
        return false;
    }
    refresh_file_list();
    workspace.series_text_flag = 0;
    open_text_window(nullptr, result.report_name);
    workspace.prompt_value.clear();
    return true;
}

} // namespace quilmor
