// Calendar files and date cells of any bytes: the readers never read out of bounds, a calendar
// read back from the text written of it is the same calendar, and a column of cells that makes a
// calendar gives every cell's value the date its cell names.
#include "calendar/calendar.h"
#include "calendar/dates.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace quilmor;
    if (size == 0)
        return 0;
    // The first byte is the series' length.
    const std::int64_t count = data[0];
    const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);

    if (const std::optional<Calendar> c = parse_calendar_text(text, count)) {
        const std::optional<Calendar> back =
            parse_calendar_text(calendar_file_text(*c, count), count);
        if (!back || !(*back == *c))
            std::abort();
        for (std::int64_t i = 0; i < count; ++i)
            (void)period_label(*c, i);
    }

    std::vector<std::string> cells;
    for (std::size_t start = 0; start <= text.size();) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        cells.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    if (const std::optional<Calendar> c = calendar_from_cells(cells)) {
        for (std::size_t i = 0; i < cells.size(); ++i) {
            const std::optional<ParsedDate> p = parse_date_text(cells[i]);
            if (!p)
                std::abort();
            if (p->precision != DatePrecision::decimal_year &&
                !(period_start(*c, static_cast<std::int64_t>(i)) == p->when))
                std::abort();
        }
    }
    return 0;
}
