// Keys of described results.
#include "analysis/result_report.h"

#include "files/c_format.h"

namespace quilmor {

std::string indexed_key(const char* key, std::size_t index)
{
    return c_format("%s[%zu]", key, index);
}

} // namespace quilmor
