// Numbers of the time-series reports.
#include "timeseries/report_numbers.h"

#include "files/c_format.h"

#include <cmath>

namespace quilmor {

void append_report_number(std::string& out, double value)
{
    // Infinities fail this test as well as not-a-number values, so both become words.
    if (std::isfinite(value))
        c_append(out, "%.6g", value);
    else
        out += "non definito";
}

void append_report_column(std::string& out, double value)
{
    if (std::isfinite(value))
        c_append(out, "%12.6f", value);
    else
        c_append(out, "%12s", "n.d.");
}

void append_report_probability(std::string& out, double value)
{
    // Significant digits keep small probabilities readable: 0.00001234 gives 1.234e-05, where the
    // fixed six decimals of append_report_column would give 0.000012.
    if (std::isfinite(value))
        c_append(out, "%12.6g", value);
    else
        c_append(out, "%12s", "n.d.");
}

} // namespace quilmor
