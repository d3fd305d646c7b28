// Holds the manual page against the program's tables. "statements MANUAL" checks that every batch
// statement has an entry whose tag shows its form as --help does, and every print word an entry
// of its own; "commands MANUAL" checks that the tables of command numbers between the page's
// markers are the ones the command table makes; "write MANUAL" puts those tables in place.
#include "batch/batch_run.h"
#include "commands/command_table.h"
#include "files/replace_file.h"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

using namespace quilmor;

namespace {

constexpr std::string_view begin_marker =
    ".\\\" The two command tables below are made from the program's command table: after a "
    "change\n"
    ".\\\" to it, \"cmake --build build --target manual_commands\" writes them again.\n";
constexpr std::string_view end_marker = ".\\\" End of the command tables.\n";

// `text` as troff input: a backslash escaped, a character beyond ASCII as its Unicode escape,
// and a "." or "'" that would start a line guarded.
std::string troff_text(std::string_view text)
{
    std::string out;
    if (!text.empty() && (text.front() == '.' || text.front() == '\''))
        out += "\\&";
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if (text[i] == '\\') {
            out += "\\e";
        } else if (byte < 0x80) {
            out += text[i];
        } else {
            // A UTF-8 sequence: its lead byte tells its length.
            const int length = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : 2;
            unsigned code = byte & (0x7Fu >> length);
            for (int k = 1; k < length && i + 1 < text.size(); ++k)
                code = code << 6 | (static_cast<unsigned char>(text[++i]) & 0x3Fu);
            char escape[16];
            std::snprintf(escape, sizeof escape, "\\[u%04X]", code);
            out += escape;
        }
    }
    return out;
}

// The command tables as the manual page holds them, markers included: the menu items under the
// path of their menu, a heading spanning the row each time the path changes, then the keys and
// controls.
std::string command_tables()
{
    const std::vector<CommandReference> commands = command_reference();
    std::string out(begin_marker);
    out += ".TS\ntab(|);\nlb lb lb.\nN|Item|Key\n";
    std::string path;
    for (const CommandReference& c : commands) {
        if (c.item.empty())
            continue;
        if (c.menu_path != path) {
            path = c.menu_path;
            out += ".T&\nli s s.\n" + troff_text(path) + "\n.T&\nl l l.\n";
        }
        out += std::to_string(c.number) + '|' + troff_text(c.item) + '|' + troff_text(c.key) + '\n';
    }
    out += ".TE\n.PP\nThe keys and controls with no menu item:\n";
    out += ".TS\ntab(|);\nlb lb lb\nl l lx.\nN|Key|What\n";
    for (const CommandReference& c : commands)
        if (c.item.empty())
            out += std::to_string(c.number) + '|' + troff_text(c.key) + "|T{\n" +
                   troff_text(c.action) + "\nT}\n";
    out += ".TE\n";
    out += end_marker;
    return out;
}

// The arguments of a macro line, as troff reads them: parted by blanks, a double-quoted one
// holding blanks, "" in it standing for a quote.
std::vector<std::string> macro_arguments(std::string_view line)
{
    std::vector<std::string> arguments;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && line[i] == ' ')
            ++i;
        if (i == line.size())
            break;
        std::string argument;
        if (line[i] == '"') {
            for (++i; i < line.size(); ++i) {
                if (line[i] == '"') {
                    if (i + 1 < line.size() && line[i + 1] == '"') {
                        argument += '"';
                        ++i;
                        continue;
                    }
                    ++i;
                    break;
                }
                argument += line[i];
            }
        } else {
            while (i < line.size() && line[i] != ' ')
                argument += line[i++];
        }
        arguments.push_back(argument);
    }
    return arguments;
}

// The text a tag line shows: the font macros' arguments joined as they print (the alternating
// ones without blanks), font changes and zero-width escapes dropped, blanks collapsed.
std::string shown_tag(const std::string& line)
{
    std::string joined;
    if (line.starts_with('.')) {
        const std::size_t space = line.find(' ');
        const std::string macro = line.substr(1, space == std::string::npos ? space : space - 1);
        const std::vector<std::string> arguments =
            space == std::string::npos ? std::vector<std::string>()
                                       : macro_arguments(std::string_view(line).substr(space));
        const bool alternating = macro.size() == 2;
        for (const std::string& argument : arguments)
            joined += (alternating || joined.empty() ? "" : " ") + argument;
    } else {
        joined = line;
    }
    std::string shown;
    for (std::size_t i = 0; i < joined.size(); ++i) {
        if (joined[i] != '\\' || i + 1 == joined.size()) {
            shown += joined[i];
            continue;
        }
        const char escape = joined[++i];
        if (escape == 'f')
            i += i + 1 < joined.size() && joined[i + 1] == '(' ? 3 : 1; // \fB, \f(CW
        else if (escape == '-')
            shown += '-';
        else if (escape == '~' || escape == ' ')
            shown += ' ';
        else if (escape == 'e')
            shown += '\\';
        // \& and \, \/ show nothing
    }
    std::string collapsed;
    for (const char c : shown) {
        if (c == ' ' && (collapsed.empty() || collapsed.back() == ' '))
            continue;
        collapsed += c;
    }
    while (!collapsed.empty() && collapsed.back() == ' ')
        collapsed.pop_back();
    return collapsed;
}

// Every tag of the page's tagged paragraphs: the line after each .TP and .TQ.
std::set<std::string> tags_of(const std::string& page)
{
    std::set<std::string> tags;
    std::istringstream lines(page);
    std::string line;
    bool tag_next = false;
    while (std::getline(lines, line)) {
        if (tag_next)
            tags.insert(shown_tag(line));
        tag_next = line == ".TP" || line.starts_with(".TP ") || line == ".TQ";
    }
    return tags;
}

// Each statement's forms ("select NAME | select #K" has two) and each print word must be a tag.
int check_statements(const std::string& page)
{
    const std::set<std::string> tags = tags_of(page);
    int missing = 0;
    for (const StatementHelp& row : statement_help()) {
        std::string_view forms = row.synopsis;
        while (!forms.empty()) {
            const std::size_t bar = forms.find(" | ");
            const std::string form(forms.substr(0, bar));
            forms.remove_prefix(bar == std::string_view::npos ? forms.size() : bar + 3);
            if (!tags.contains(form)) {
                std::fprintf(stderr, "the manual page has no entry tagged \"%s\" (statement %s)\n",
                             form.c_str(), row.name);
                ++missing;
            }
        }
    }
    for (const PrintoutHelp& row : printout_help())
        if (!tags.contains(row.word)) {
            std::fprintf(stderr, "the manual page has no entry for print %s\n", row.word);
            ++missing;
        }
    return missing == 0 ? 0 : 1;
}

// Where the command tables stand in the page: from the start of the begin marker to the end of
// the end marker; npos when the page lacks either.
std::pair<std::size_t, std::size_t> tables_span(const std::string& page)
{
    const std::size_t begin = page.find(begin_marker);
    const std::size_t end = begin == std::string::npos ? begin : page.find(end_marker, begin);
    if (end == std::string::npos)
        return {std::string::npos, std::string::npos};
    return {begin, end + end_marker.size()};
}

int check_commands(const std::string& page)
{
    const auto [begin, end] = tables_span(page);
    if (begin == std::string::npos) {
        std::fprintf(stderr, "the manual page lacks the markers of the command tables\n");
        return 1;
    }
    if (page.compare(begin, end - begin, command_tables()) != 0) {
        std::fprintf(stderr, "the manual page's command tables are not the command table's: "
                             "\"cmake --build build --target manual_commands\" writes them\n");
        return 1;
    }
    return 0;
}

int write_commands(const std::string& name, std::string page)
{
    const auto [begin, end] = tables_span(page);
    if (begin == std::string::npos) {
        std::fprintf(stderr, "%s lacks the markers of the command tables\n", name.c_str());
        return 1;
    }
    page.replace(begin, end - begin, command_tables());
    if (!replace_file(name, page)) {
        std::fprintf(stderr, "cannot write %s\n", name.c_str());
        return 1;
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: manual_tables statements|commands|write MANUAL\n");
        return 2;
    }
    const std::string mode = argv[1];
    std::ifstream in(argv[2], std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "cannot read %s\n", argv[2]);
        return 2;
    }
    const std::string page{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (mode == "statements")
        return check_statements(page);
    if (mode == "commands")
        return check_commands(page);
    if (mode == "write")
        return write_commands(argv[2], page);
    std::fprintf(stderr, "unknown mode %s\n", mode.c_str());
    return 2;
}
