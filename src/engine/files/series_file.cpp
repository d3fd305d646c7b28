// Series files are read whole into memory and scanned there, a large one in pieces on several
// threads, so a file of millions of values is read in a few tens of milliseconds.
#include "files/series_file.h"

#include "files/number_text.h"
#include "files/replace_file.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <fcntl.h>
#include <functional>
#include <limits>
#include <memory>
#include <new>
#include <string_view>
#include <sys/stat.h>
#include <system_error>
#include <thread>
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

// Throws std::bad_alloc when the bytes cannot be held.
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
    bool out_of_memory = buffer == nullptr;
    while (ok) {
        if (size == capacity) {
            char* grown = static_cast<char*>(std::realloc(buffer, capacity * 2));
            if (!grown) {
                ok = false;
                out_of_memory = true;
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
    if (out_of_memory)
        throw std::bad_alloc();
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

// The end of the line that starts at `p` and ends with the line feed at `lf`, without the
// carriage return before the line feed.
const char* text_end(const char* p, const char* lf)
{
    return (lf != p && lf[-1] == '\r') ? lf - 1 : lf;
}

// The words write_series_file gives values that are not finite ("%f" of them), which read back
// as those values.
bool non_finite_word(std::string_view line, double& value)
{
    constexpr double inf = std::numeric_limits<double>::infinity();
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    if (line == "inf")
        value = inf;
    else if (line == "-inf")
        value = -inf;
    else if (line == "nan")
        value = nan;
    else if (line == "-nan")
        value = -nan;
    else
        return false;
    return true;
}

// Whether the line [p, end) (its CR dropped) may be read: its first character is one a number
// line begins with, or it is one of the words above.
bool numeric_line(const char* p, const char* end)
{
    if (p == end)
        return true;
    if (numeric_first[static_cast<unsigned char>(*p)])
        return true;
    double ignored = 0;
    return non_finite_word(std::string_view(p, static_cast<size_t>(end - p)), ignored);
}

double line_value(const char* p, const char* end)
{
    const std::string_view line(p, static_cast<size_t>(end - p));
    double value = 0;
    if (line.size() >= 3 && line.size() <= 4 && non_finite_word(line, value))
        return value;
    return parse_decimal_prefix(line);
}

// The lines of one piece of a file, checked and converted as they are met.
struct Piece {
    const char* begin = nullptr;
    const char* end = nullptr;
    std::vector<double> values;
    bool stopped = false; // a line that is not numeric ended the piece
    std::exception_ptr failure;
};

void scan_piece(Piece& piece)
{
    try {
        const char* p = piece.begin;
        while (p != piece.end && piece.values.size() < static_cast<size_t>(INT_MAX)) {
            const char* lf =
                static_cast<const char*>(std::memchr(p, '\n', static_cast<size_t>(piece.end - p)));
            if (!lf)
                break;
            const char* end = text_end(p, lf);
            if (!numeric_line(p, end)) {
                piece.stopped = true;
                break;
            }
            piece.values.push_back(line_value(p, end));
            p = lf + 1;
        }
    } catch (...) {
        piece.failure = std::current_exception();
    }
}

// About how many lines [p, end) holds, from the line length of its first bytes, a little more
// rather than less.
size_t estimated_lines(const char* p, const char* end)
{
    const size_t size = static_cast<size_t>(end - p);
    const size_t sample = std::min<size_t>(size, 64 * 1024);
    const auto lines = static_cast<size_t>(std::count(p, p + sample, '\n'));
    if (lines == 0)
        return 16;
    const double estimate = static_cast<double>(size) / static_cast<double>(sample) * lines;
    return static_cast<size_t>(estimate * 1.02) + 16;
}

// Files of at least this many bytes a piece are read on several threads.
constexpr size_t bytes_per_thread = 2 * 1024 * 1024;
constexpr unsigned most_threads = 8;

unsigned thread_count_for(size_t size)
{
    const unsigned hardware = std::max(1u, std::thread::hardware_concurrency());
    const size_t by_size = std::max<size_t>(1, size / bytes_per_thread);
    return static_cast<unsigned>(std::min<size_t>({hardware, by_size, most_threads}));
}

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
        if (!numeric_line(p, text_end(p, lf))) {
            if (warnings)
                warnings->not_numeric(name);
            break;
        }
        ++count;
        p = lf + 1;
    }
    return count;
}

bool read_series_file(const std::string& name, double* values, int count)
{
    if (count <= 0)
        return true;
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
            values[i] = line_value(p, text_end(p, lf));
            p = lf + 1;
        }
    }
    const bool whole = i == count;
    for (; i < count; ++i)
        values[i] = 0.0;
    return whole;
}

SeriesFileContents load_series_file(const std::string& name, SeriesFileWarnings* warnings)
{
    SeriesFileContents contents;
    const FileBytes file = load_file(name);
    if (!file.ok) {
        if (warnings)
            warnings->cannot_open(name);
        return contents;
    }
    const char* const begin = file.data.get();
    const char* const end = begin + file.size;

    // Pieces that start after a line feed, so that each holds whole lines.
    const unsigned threads = thread_count_for(file.size);
    std::vector<Piece> pieces(threads);
    const char* p = begin;
    for (unsigned t = 0; t < threads; ++t) {
        pieces[t].begin = p;
        const char* cut = t + 1 == threads ? end : begin + file.size / threads * (t + 1);
        if (cut < p)
            cut = p;
        const char* lf =
            cut == end
                ? nullptr
                : static_cast<const char*>(std::memchr(cut, '\n', static_cast<size_t>(end - cut)));
        p = lf ? lf + 1 : end;
        pieces[t].end = p;
    }
    // The storage is had here, on this thread: the first piece's for all values (the others
    // are appended to it), each other piece's for its own.
    pieces[0].values.reserve(estimated_lines(begin, end));
    for (unsigned t = 1; t < threads; ++t)
        pieces[t].values.reserve(estimated_lines(pieces[t].begin, pieces[t].end));

    std::vector<std::thread> workers;
    workers.reserve(threads);
    unsigned started = 1;
    for (; started < threads; ++started) {
        try {
            workers.emplace_back(scan_piece, std::ref(pieces[started]));
        } catch (const std::system_error&) {
            break;
        }
    }
    scan_piece(pieces[0]);
    for (std::thread& worker : workers)
        worker.join();
    for (unsigned t = started; t < threads; ++t)
        scan_piece(pieces[t]);

    // The values run on up to the first piece stopped by a line that is not numeric.
    bool stopped = false;
    size_t total = 0;
    unsigned used = 0;
    for (; used < threads; ++used) {
        if (pieces[used].failure)
            std::rethrow_exception(pieces[used].failure);
        total += pieces[used].values.size();
        if (pieces[used].stopped) {
            stopped = true;
            ++used;
            break;
        }
    }
    std::vector<double>& values = pieces[0].values;
    values.reserve(std::min<size_t>(total, INT_MAX));
    for (unsigned t = 1; t < used && values.size() < static_cast<size_t>(INT_MAX); ++t) {
        const std::vector<double>& more = pieces[t].values;
        const size_t room = static_cast<size_t>(INT_MAX) - values.size();
        values.insert(values.end(), more.begin(),
                      more.begin() + static_cast<std::ptrdiff_t>(std::min(room, more.size())));
        std::vector<double>().swap(pieces[t].values);
    }
    if (stopped && values.size() < static_cast<size_t>(INT_MAX) && warnings)
        warnings->not_numeric(name);
    // A file cut short by a line that is not numeric leaves much of the storage unused.
    if (values.capacity() - values.size() > values.size() / 8 + 1024)
        values.shrink_to_fit();
    contents.status = stopped ? SeriesFileStatus::not_numeric : SeriesFileStatus::loaded;
    contents.values = std::move(values);
    return contents;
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
