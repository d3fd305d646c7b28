// Delimited text of any bytes, imported with every answer the dialog can give: nothing is read out
// of bounds, an import gives aligned finite series with distinct file names, and answering the
// decimal mark the file showed gives the same series again.
#include "files/csv_import.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>
#include <string_view>

namespace {

void check(bool holds)
{
    if (!holds)
        std::abort();
}

} // namespace

// The first byte chooses the answers: bits 0-1 the decimal mark (the file's, point, comma), bit
// 2 interpolation, bit 3 thousands, bits 4-5 the header (the file's, names, data); the rest is
// the file.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    quilmor::ImportOptions options;
    const int mark = data[0] & 3;
    options.decimal_mark = mark == 1 ? '.' : mark == 2 ? ',' : '\0';
    options.missing = (data[0] & 4) != 0 ? quilmor::MissingPolicy::interpolate
                                         : quilmor::MissingPolicy::leave_out_rows;
    options.thousands = (data[0] & 8) != 0;
    const int header = (data[0] >> 4) & 3;
    options.header = header == 1   ? quilmor::HeaderRow::names
                     : header == 2 ? quilmor::HeaderRow::data
                                   : quilmor::HeaderRow::find;
    const std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
    const quilmor::CsvImport import = quilmor::import_delimited_text(text, "x.csv", options);

    switch (import.status) {
    case quilmor::ImportStatus::failed:
        check(!import.problem.empty() && import.columns.empty());
        return 0;
    case quilmor::ImportStatus::decimal_ambiguous:
        check(options.decimal_mark == 0 && !import.problem.empty());
        return 0;
    case quilmor::ImportStatus::header_ambiguous:
        check(options.header == quilmor::HeaderRow::find && import.header_ambiguous);
        return 0;
    case quilmor::ImportStatus::imported:
        break;
    }
    check(!import.columns.empty());
    check(import.decimal_mark == '.' || import.decimal_mark == ',');
    const std::size_t length = import.columns.front().values.size();
    check(length > 0);
    check(static_cast<long>(length) + import.rows_left_out == import.data_rows);
    check(import.interpolated <= import.missing);
    std::set<std::string> names;
    for (const quilmor::ImportedColumn& column : import.columns) {
        check(column.values.size() == length);
        for (const double v : column.values)
            check(std::isfinite(v));
        check(column.file_name.size() > 4 && column.file_name.ends_with(".DAT"));
        check(names.insert(column.file_name).second);
    }
    check(import.preview.kept.size() == import.preview.headings.size());
    for (const std::vector<std::string>& row : import.preview.rows)
        check(row.size() == import.preview.kept.size());
    std::vector<std::string> written(names.begin(), names.end());
    check(!quilmor::import_summary(import, "x.csv", written).empty());

    if (options.decimal_mark == 0) {
        quilmor::ImportOptions answered = options;
        answered.decimal_mark = import.decimal_mark;
        answered.header = import.header ? quilmor::HeaderRow::names : quilmor::HeaderRow::data;
        const quilmor::CsvImport again = quilmor::import_delimited_text(text, "x.csv", answered);
        check(again.status == quilmor::ImportStatus::imported);
        check(again.columns.size() == import.columns.size());
        for (std::size_t c = 0; c < again.columns.size(); ++c)
            check(again.columns[c].values == import.columns[c].values);
    }
    return 0;
}
