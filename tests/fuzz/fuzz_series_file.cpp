// Series files of any bytes: counting and reading never read out of bounds, count no more lines
// than the file has, and read exactly the values counted.
#include "files/series_file.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// One file for the whole run, rewritten for every input: in memory when /dev/shm is there. Its
// name is removed at once (libFuzzer ends without running exit handlers), and the reader opens
// it through the descriptor kept open.
struct ScratchFile {
    int fd = -1;
    std::string name;
};

const ScratchFile& scratch_file()
{
    static const ScratchFile file = [] {
        for (const char* folder : {"/dev/shm", "/tmp"}) {
            std::string pattern = std::string(folder) + "/quilmor-fuzz-series-XXXXXX";
            const int fd = mkstemp(pattern.data());
            if (fd < 0)
                continue;
            unlink(pattern.c_str());
            return ScratchFile{fd, "/proc/self/fd/" + std::to_string(fd)};
        }
        std::abort();
    }();
    return file;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const ScratchFile& file = scratch_file();
    if (ftruncate(file.fd, 0) != 0 ||
        (size > 0 && pwrite(file.fd, data, size, 0) != static_cast<ssize_t>(size)))
        std::abort();
    const std::string& name = file.name;

    const int count = quilmor::count_series_file(name, nullptr);
    const auto line_ends = std::count(data, data + size, std::uint8_t('\n'));
    if (count < 0 || count > line_ends)
        std::abort();
    std::vector<double> values(static_cast<std::size_t>(count) + 1, -1.0);
    quilmor::read_series_file(name, values.data(), count);
    if (values[static_cast<std::size_t>(count)] != -1.0) // nothing written past the count
        std::abort();
    return 0;
}
