// The one shape of an analysis result as the user sees it: the report the text window shows and
// the numbers batch `print` writes, both made from the same computed result record, so that they
// cannot disagree. An analysis computes its result, formats it once into a ResultDescription
// (its report's bytes and its keys), and the application keeps the keys for `print`.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace quilmor {

// One entry of a result as `print` writes it, "key: value": the number at full precision, or
// `text` in its place when that is not empty (a method's name).
struct ResultKey {
    std::string key;
    double value = 0;
    std::string text;
};

using ResultKeys = std::vector<ResultKey>;

// A row of a result's key table: the key and how to read its number off the result record. The
// report's formatter and the keys read the same record through the same rows.
template <typename Result> struct KeyRow {
    const char* key;
    double (*value)(const Result& result);
};

// Appends one key per row of `rows`, read off `result`, in the rows' order.
template <typename Result, std::size_t N>
void append_keys(ResultKeys& keys, const KeyRow<Result> (&rows)[N], const Result& result)
{
    for (const KeyRow<Result>& row : rows)
        keys.push_back({row.key, row.value(result), {}});
}

// "key[index]" for the entries of a sequence.
std::string indexed_key(const char* key, std::size_t index);

// A row of a result's key table for each entry of a sequence (a regression's parameters): the
// key, written "key[number]", and how to read entry `index`'s number off the result record.
template <typename Result> struct IndexedKeyRow {
    const char* key;
    double (*value)(const Result& result, std::size_t index);
};

// Appends one key per row of `rows` for entry `index` of `result`, named "key[number]" with the
// entry's number as its report shows it (`number`, which need not start at 0).
template <typename Result, std::size_t N>
void append_indexed_keys(ResultKeys& keys, const IndexedKeyRow<Result> (&rows)[N],
                         const Result& result, std::size_t index, std::size_t number)
{
    for (const IndexedKeyRow<Result>& row : rows)
        keys.push_back({indexed_key(row.key, number), row.value(result, index), {}});
}

// A result described once: the word `print` names it by ("unit_root"), the file name of its
// report ("QLradici.txt", empty when it writes none), the report's bytes (CR LF line ends) and
// its keys in the order `print` writes them.
struct ResultDescription {
    std::string word;
    std::string report_name;
    std::string report;
    ResultKeys keys;
};

} // namespace quilmor
