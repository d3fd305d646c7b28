// Splitting a batch script into lines and a statement into words.
#include "batch/batch_script.h"

namespace quilmor {

namespace {

// Cuts a script's text into lines, recognises lines that hold no statement, cuts a statement into
// words and writes control characters as escapes. Each function makes one pass from left to right
// and keeps nothing between calls. Only is_comment_or_blank knows "#": statement_words would
// answer it as a word, so a line is to be tested first and split afterwards.
bool is_blank(char c)
{
    return c == ' ' || c == '\t';
}

} // namespace

std::vector<std::string> script_lines(std::string_view text)
{
    if (text.starts_with("\xEF\xBB\xBF"))
        text.remove_prefix(3);
    std::vector<std::string> lines;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        if (line.ends_with('\r'))
            line.remove_suffix(1);
        lines.emplace_back(line);
        // No LF was left, so this was the last line. A text that ends in LF stops at the loop's
        // test instead and adds no empty line: "a\nb\n" gives two lines.
        if (end == std::string_view::npos)
            break;
        text.remove_prefix(end + 1);
    }
    return lines;
}

bool is_comment_or_blank(std::string_view line)
{
    for (const char c : line) {
        if (is_blank(c) || c == '\r')
            continue;
        return c == '#';
    }
    return true;
}

std::optional<std::vector<std::string>> statement_words(std::string_view line)
{
    std::vector<std::string> words;
    std::string word;
    bool in_word = false;
    bool quoted = false;
    for (const char c : line) {
        if (c == '"') {
            quoted = !quoted;
            in_word = true;
        } else if (is_blank(c) && !quoted) {
            if (in_word)
                words.push_back(std::move(word));
            // The move above leaves `word` with an unspecified value, so it is emptied before the
            // next word.
            word.clear();
            in_word = false;
        } else {
            word += c;
            in_word = true;
        }
    }
    if (quoted)
        return std::nullopt;
    if (in_word)
        words.push_back(std::move(word));
    return words;
}

std::string escaped(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        switch (c) {
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        case '\\':
            out += "\\\\";
            break;
        default:
            // Where char is signed, bytes above 127 are negative; without the cast the bytes of
            // UTF-8 letters would be escaped too.
            if (static_cast<unsigned char>(c) < 32 || c == 127) {
                constexpr char digits[] = "0123456789abcdef";
                const auto byte = static_cast<unsigned char>(c);
                out += "\\x";
                out += digits[byte >> 4];
                out += digits[byte & 15];
            } else {
                out += c;
            }
        }
    }
    return out;
}

} // namespace quilmor
