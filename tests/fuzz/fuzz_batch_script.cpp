// Batch scripts of any bytes: splitting into lines and words never reads out of bounds, no line
// holds a line feed, and escaped names hold no control character.
#include "batch/batch_script.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace quilmor;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    for (const std::string& line : script_lines(text)) {
        if (line.find('\n') != std::string::npos)
            std::abort();
        if (is_comment_or_blank(line))
            continue;
        if (const auto words = statement_words(line))
            for (const std::string& word : *words)
                for (const char c : escaped(word))
                    if (static_cast<unsigned char>(c) < 32 || c == 127)
                        std::abort();
    }
    return 0;
}
