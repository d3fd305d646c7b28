// Settings files of any bytes: parsing never reads out of bounds, and the record made of what was
// parsed parses back to the same options.
#include "settings/settings_file.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace quilmor;
    const Settings parsed =
        parse_settings(std::string_view(reinterpret_cast<const char*>(data), size));
    const SettingsRecord record = make_settings_record(parsed);
    const Settings again = parse_settings(std::string_view(record.data(), record.size()));
    if (again.background_colour != parsed.background_colour ||
        again.line_colour != parsed.line_colour || again.text_colour != parsed.text_colour ||
        again.rotate_colours != parsed.rotate_colours || again.trend != parsed.trend ||
        again.intercept != parsed.intercept)
        std::abort();
    return 0;
}
