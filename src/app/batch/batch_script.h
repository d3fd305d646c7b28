// The text of a batch script: its lines, and the words of one statement.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quilmor {

// The lines of a script's text (UTF-8; a byte order mark at the start is dropped), split at LF
// with a CR before it dropped; line k of the result is line k + 1 of the script.
std::vector<std::string> script_lines(std::string_view text);

// Whether a line holds no statement: only blanks, or a "#" as its first non-blank character.
bool is_comment_or_blank(std::string_view line);

// The words of a statement: separated by blanks (spaces and tabs); a double quote starts and
// ends a stretch in which blanks belong to the word ("a b" is one word, "" an empty one).
// Nothing when a double quote is left open.
std::optional<std::vector<std::string>> statement_words(std::string_view line);

// `text` with its control characters written as escapes, so that a name cannot add lines to the
// output: "\n", "\r", "\t", "\\" for a backslash and "\xHH" for the other bytes below 32 and
// for 127.
std::string escaped(std::string_view text);

} // namespace quilmor
