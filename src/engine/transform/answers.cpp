// The answer conversions share the number scanner of the series files.
#include "transform/answers.h"

#include "files/number_text.h"

namespace quilmor {

long long read_integer_answer(std::string_view answer)
{
    return parse_integer_prefix(answer).value_or(0);
}

double read_real_answer(std::string_view answer)
{
    return parse_decimal_prefix(answer);
}

} // namespace quilmor
