// Series files are read whole into memory and scanned there, so a file of millions of values is
// counted and read in a few tens of milliseconds.
#include "files/series_file.h"

#include "files/number_text.h"
#include "files/replace_file.h"

#include <array>
#include <cerrno>
#include <charconv>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace quilmor {

namespace {

struct FreeBuffer {
    void operator()(char* p) const { std::free(p); }
};

// The whole contents of a regular file. `ok` is false when the file cannot be opened, is not a
// regular file (a folder, a device or a pipe could hang or never end) or cannot be read.
struct FileBytes {
    std::unique_ptr<char, FreeBuffer> data;
    size_t size = 0;
    bool ok = false;
};

FileBytes load_file(const std::string& name)
{
    FileBytes file;
    const int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return file;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return file;
    }
    // One byte more than the size, so that a file grown since fstat is noticed and read on.
    size_t capacity = static_cast<size_t>(st.st_size) + 1;
    char* buffer = static_cast<char*>(std::malloc(capacity));
    size_t size = 0;
    bool ok = buffer != nullptr;
    while (ok) {
        if (size == capacity) {
            char* grown = static_cast<char*>(std::realloc(buffer, capacity * 2));
            if (!grown) {
                ok = false;
                break;
            }
            buffer = grown;
            capacity *= 2;
        }
        const ssize_t n = ::read(fd, buffer + size, capacity - size);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            ok = false;
        } else if (n == 0) {
            break;
        } else {
            size += static_cast<size_t>(n);
        }
    }
    ::close(fd);
    file.data.reset(buffer);
    file.size = size;
    file.ok = ok;
    return file;
}

constexpr std::array<bool, 256> numeric_first_characters()
{
    std::array<bool, 256> table{};
    for (const char* c = " .0123456789E-+\n"; *c; ++c)
        table[static_cast<unsigned char>(*c)] = true;
    return table;
}

constexpr std::array<bool, 256> numeric_first = numeric_first_characters();

} // namespace

int count_series_file(const std::string& name, SeriesFileWarnings* warnings)
{
    const FileBytes file = load_file(name);
    if (!file.ok) {
        if (warnings)
            warnings->cannot_open(name);
        return 0;
    }
    const char* p = file.data.get();
    const char* const end = p + file.size;
    int count = 0;
    while (count < INT_MAX && p != end) {
        const char* lf =
            static_cast<const char*>(std::memchr(p, '\n', static_cast<size_t>(end - p)));
        if (!lf)
            break;
        // A line of a lone CR before its LF is an empty line once the CR is dropped.
        const unsigned char first =
            (*p == '\r' && p + 1 == lf) ? '\n' : static_cast<unsigned char>(*p);
        if (!numeric_first[first]) {
            if (warnings)
                warnings->not_numeric(name);
            break;
        }
        ++count;
        p = lf + 1;
    }
    return count;
}

void read_series_file(const std::string& name, double* values, int count)
{
    if (count <= 0)
        return;
    int i = 0;
    const FileBytes file = load_file(name);
    if (file.ok) {
        const char* p = file.data.get();
        const char* const end = p + file.size;
        for (; i < count && p != end; ++i) {
            const char* lf =
                static_cast<const char*>(std::memchr(p, '\n', static_cast<size_t>(end - p)));
            if (!lf)
                break;
            const char* line_end = (lf != p && lf[-1] == '\r') ? lf - 1 : lf;
            values[i] =
                parse_decimal_prefix(std::string_view(p, static_cast<size_t>(line_end - p)));
            p = lf + 1;
        }
    }
    for (; i < count; ++i)
        values[i] = 0.0;
}

std::vector<double> load_series_values(const std::string& name, SeriesFileWarnings* warnings)
{
    std::vector<double> values;
    const FileBytes file = load_file(name);
    if (!file.ok) {
        if (warnings)
            warnings->cannot_open(name);
        return values;
    }
    const char* const begin = file.data.get();
    const char* const end = begin + file.size;
    // First the lines that count, as count_series_file counts them; then their values.
    size_t count = 0;
    for (const char* p = begin; count < static_cast<size_t>(INT_MAX) && p != end; ++count) {
        const char* lf =
            static_cast<const char*>(std::memchr(p, '\n', static_cast<size_t>(end - p)));
        if (!lf)
            break;
        const unsigned char first =
            (*p == '\r' && p + 1 == lf) ? '\n' : static_cast<unsigned char>(*p);
        if (!numeric_first[first]) {
            if (warnings)
                warnings->not_numeric(name);
            break;
        }
        p = lf + 1;
    }
    values.resize(count);
    const char* p = begin;
    for (size_t i = 0; i < count; ++i) {
        const char* lf =
            static_cast<const char*>(std::memchr(p, '\n', static_cast<size_t>(end - p)));
        const char* line_end = (lf != p && lf[-1] == '\r') ? lf - 1 : lf;
        values[i] = parse_decimal_prefix(std::string_view(p, static_cast<size_t>(line_end - p)));
        p = lf + 1;
    }
    return values;
}

bool write_series_file(const std::string& name, const double* values, int count)
{
    if (count <= 0)
        return true;
    std::string text;
    text.reserve(static_cast<size_t>(count) * 14);
    // "%f" of the largest double takes 309 digits, a sign, a point and six decimals.
    char buffer[400];
    for (int i = 0; i < count; ++i) {
        const auto result =
            std::to_chars(buffer, buffer + sizeof buffer, values[i], std::chars_format::fixed, 6);
        text.append(buffer, result.ptr);
        text.append("\r\n", 2);
    }
    return replace_file(name, text);
}

} // namespace quilmor
