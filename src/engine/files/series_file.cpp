// Series files are read whole into memory and scanned there, a large one in pieces on several
// threads, so a file of millions of values is read in a few tens of milliseconds.
#include "files/series_file.h"

#include "files/huge_pages.h"
#include "files/number_text.h"
#include "files/replace_file.h"
#include "files/shortest_decimal.h"
#include "threads/run_parts.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <fcntl.h>
#include <functional>
#include <limits>
#include <memory>
#include <new>
#include <string_view>
#include <sys/mman.h>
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

// Files of at least this many bytes a piece are read on several threads.
constexpr size_t bytes_per_thread = 2 * 1024 * 1024;
constexpr unsigned most_threads = 8;
// Series files are written on up to this many threads at once.
constexpr std::size_t most_write_threads = 16;

unsigned thread_count_for(size_t size)
{
    const size_t by_size = std::max<size_t>(1, size / bytes_per_thread);
    return static_cast<unsigned>(std::min(by_size, thread_count(most_threads)));
}

// Reads bytes [offset, offset + size) of `fd` into `buffer` with pread: answers how many it
// read before the end of the file, or -1 when reading failed.
long long read_at(int fd, char* buffer, size_t size, size_t offset)
{
    size_t done = 0;
    while (done < size) {
        const ssize_t n =
            ::pread(fd, buffer + done, size - done, static_cast<off_t>(offset + done));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return -1;
        }
        if (n == 0)
            break;
        done += static_cast<size_t>(n);
    }
    return static_cast<long long>(done);
}

// Reads the first `size` bytes of `fd` into `buffer`, a large file in parts on several threads
// (each part its own pages, so that copying them and touching the buffer go on side by side).
// Answers how many bytes the file held of them: fewer when it ended sooner (it became shorter
// since its size was taken), -1 when reading failed.
long long read_start(int fd, char* buffer, size_t size)
{
    const unsigned parts = thread_count_for(size);
    if (parts <= 1)
        return read_at(fd, buffer, size, 0);
    std::vector<long long> got(parts, 0);
    run_parts(parts, [&](std::size_t k) {
        const size_t first = size / parts * k;
        const size_t last = k + 1 == parts ? size : size / parts * (k + 1);
        got[k] = read_at(fd, buffer + first, last - first, first);
    });
    // The bytes run on up to the first part the file ended in.
    long long total = 0;
    for (unsigned k = 0; k < parts; ++k) {
        if (got[k] < 0)
            return -1;
        total += got[k];
        const size_t first = size / parts * k;
        const size_t last = k + 1 == parts ? size : size / parts * (k + 1);
        if (static_cast<size_t>(got[k]) < last - first)
            break;
    }
    return total;
}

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
    const size_t expected = static_cast<size_t>(st.st_size);
    size_t capacity = expected + 1;
    char* buffer = static_cast<char*>(std::malloc(capacity));
    size_t size = 0;
    bool ok = buffer != nullptr;
    bool out_of_memory = buffer == nullptr;
    if (ok) {
        advise_huge_pages(buffer, capacity);
        const long long start = read_start(fd, buffer, expected);
        if (start < 0)
            ok = false;
        else
            size = static_cast<size_t>(start);
    }
    // On from there to the end of the file.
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
        const long long n = read_at(fd, buffer + size, capacity - size, size);
        if (n < 0)
            ok = false;
        else if (n == 0)
            break;
        else
            size += static_cast<size_t>(n);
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

// The lines of one piece of a file, checked and converted as they are met, each value written
// to its place among the whole file's, values[first + k] for the piece's line k.
struct Piece {
    const char* begin = nullptr;
    const char* end = nullptr;
    std::size_t first = 0;
    std::size_t count = 0; // the numeric lines met, at most INT_MAX
    bool stopped = false;  // a line that is not numeric ended the piece
    std::exception_ptr failure;
};

// The line at p in the form write_series_file gives finite values, an optional minus, digits
// with a full stop among them and nothing else before its line end: when it is one with at most
// 15 digits, sets `value` to what parse_decimal_prefix reads (the digits as an integer, exact in
// a double, over the power of ten of the decimals, rounded once) and answers its line feed;
// otherwise answers null, for the line to be read the general way.
const char* plain_decimal_line(const char* p, const char* end, double& value)
{
    const bool negative = p != end && *p == '-';
    const char* q = negative ? p + 1 : p;
    std::uint64_t mantissa = 0;
    int digits = 0;
    int decimals = -1;
    for (; q != end && digits <= 15; ++q) {
        const char c = *q;
        if (c >= '0' && c <= '9') {
            mantissa = mantissa * 10 + static_cast<unsigned>(c - '0');
            ++digits;
            if (decimals >= 0)
                ++decimals;
        } else if (c == '.' && decimals < 0) {
            decimals = 0;
        } else {
            break;
        }
    }
    if (digits == 0 || digits > 15 || q == end)
        return nullptr;
    const char* lf = *q == '\r' && q + 1 != end ? q + 1 : q;
    if (*lf != '\n')
        return nullptr;
    const double v = static_cast<double>(mantissa) /
                     exact_powers_of_ten[static_cast<std::size_t>(std::max(decimals, 0))];
    value = negative ? -v : v;
    return lf;
}

// Converts the piece's lines into values[piece.first ..], those that fall at `room` or beyond
// being only checked and counted.
void scan_piece(Piece& piece, double* values, std::size_t room)
{
    try {
        const char* p = piece.begin;
        std::size_t k = 0;
        while (p != piece.end && k < static_cast<size_t>(INT_MAX)) {
            const std::size_t at = piece.first + k;
            double plain = 0;
            if (const char* lf = plain_decimal_line(p, piece.end, plain)) {
                if (at < room)
                    values[at] = plain;
                ++k;
                p = lf + 1;
                continue;
            }
            const char* lf =
                static_cast<const char*>(std::memchr(p, '\n', static_cast<size_t>(piece.end - p)));
            if (!lf)
                break;
            const char* end = text_end(p, lf);
            if (!numeric_line(p, end)) {
                piece.stopped = true;
                break;
            }
            if (at < room)
                values[at] = line_value(p, end);
            ++k;
            p = lf + 1;
        }
        piece.count = k;
    } catch (...) {
        piece.failure = std::current_exception();
    }
}

// Has the system back the whole pages inside [block, block + bytes) now, a part of them on each
// of `parts` threads, so that they are cleared side by side rather than one after the other at
// the first writes of one thread. Changes no byte; where it is refused, nothing happens.
void populate_on_threads(void* block, std::size_t bytes, std::size_t parts)
{
#ifdef MADV_POPULATE_WRITE
    const auto page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
    const auto begin = reinterpret_cast<std::uintptr_t>(block);
    const std::uintptr_t first = (begin + page - 1) & ~(page - 1);
    const std::uintptr_t last = (begin + bytes) & ~(page - 1);
    if (block == nullptr || last <= first || parts <= 1)
        return;
    const std::size_t pages = (last - first) / page;
    run_pieces(pages, parts, [&](std::size_t, std::size_t from, std::size_t to) {
        (void)::madvise(reinterpret_cast<void*>(first + from * page), (to - from) * page,
                        MADV_POPULATE_WRITE);
    });
#else
    (void)block;
    (void)bytes;
    (void)parts;
#endif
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
    // Each piece's lines, counted on threads, tell where its values go: the pieces convert them
    // straight into their places in one array, had here, whose pages the threads back first.
    std::vector<std::size_t> lines(threads, 0);
    run_parts(threads, [&](std::size_t t) {
        lines[t] = static_cast<std::size_t>(std::count(pieces[t].begin, pieces[t].end, '\n'));
    });
    for (unsigned t = 1; t < threads; ++t)
        pieces[t].first = pieces[t - 1].first + lines[t - 1];
    const std::size_t room =
        std::min<std::size_t>(pieces[threads - 1].first + lines[threads - 1], INT_MAX);
    std::vector<double> values;
    reserve_on_huge_pages(values, room);
    populate_on_threads(values.data(), room * sizeof(double), threads);
    values.resize(room);

    run_parts(threads, [&](std::size_t t) { scan_piece(pieces[t], values.data(), room); });

    // The values run on up to the first piece stopped by a line that is not numeric.
    bool stopped = false;
    size_t total = 0;
    for (unsigned t = 0; t < threads; ++t) {
        if (pieces[t].failure)
            std::rethrow_exception(pieces[t].failure);
        total += pieces[t].count;
        if (pieces[t].stopped) {
            stopped = true;
            break;
        }
    }
    const size_t kept = std::min<size_t>(total, INT_MAX);
    values.resize(kept);
    if (values.capacity() - kept > kept / 8 + 1024) {
        // Many fewer lines than the file holds (a file cut short by a line that is not
        // numeric): storage for them alone, on huge pages too.
        std::vector<double> all;
        reserve_on_huge_pages(all, kept);
        all.insert(all.end(), values.begin(), values.end());
        values.swap(all);
    }
    if (stopped && values.size() < static_cast<size_t>(INT_MAX) && warnings)
        warnings->not_numeric(name);
    contents.status = stopped ? SeriesFileStatus::not_numeric : SeriesFileStatus::loaded;
    contents.values = std::move(values);
    return contents;
}

SeriesFilePair load_series_file_pair(const std::string& first, const std::string& second,
                                     SeriesFileWarnings* warnings)
{
    SeriesFilePair pair;
    KeptWarnings first_warnings;
    KeptWarnings second_warnings;
    bool together = true;
    try {
        // On two threads, or one after the other on this one when no thread can be started.
        run_parts(2, [&](std::size_t k) {
            if (k == 0)
                pair.first = load_series_file(first, &first_warnings);
            else
                pair.second = load_series_file(second, &second_warnings);
        });
    } catch (...) {
        together = false;
    }
    if (!together) {
        // Both at once may not fit where one after the other does: they are read so instead.
        pair = SeriesFilePair{};
        pair.first = load_series_file(first, warnings);
        pair.second = load_series_file(second, warnings);
        return pair;
    }
    first_warnings.report(warnings);
    second_warnings.report(warnings);
    return pair;
}

namespace {

// The longest line of the exact form, with the scratch its writing may use beyond it.
constexpr std::size_t exact_line_room = shortest_decimal_room + 2;

// Writes `value` in the exact form and its CR LF at `out`, which has exact_line_room bytes;
// answers the end of the line. What is not finite is written as "%f" writes it ("-nan").
char* write_exact_line(char* out, double value)
{
    char* end = std::isfinite(value) ? write_shortest_decimal(out, value)
                                     : std::to_chars(out, out + shortest_decimal_room, value,
                                                     std::chars_format::fixed, 6)
                                           .ptr;
    end[0] = '\r';
    end[1] = '\n';
    return end + 2;
}

} // namespace

void append_series_line(std::string& text, double value, SeriesNumberForm form)
{
    // "%f" of the largest double takes 309 digits, a sign, a point and six decimals.
    char buffer[400];
    if (form == SeriesNumberForm::exact) {
        text.append(buffer, write_exact_line(buffer, value));
        return;
    }
    const auto result =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 6);
    text.append(buffer, result.ptr);
    text.append("\r\n", 2);
}

std::string series_file_text(const double* values, int count, SeriesNumberForm form)
{
    std::string text;
    if (count <= 0)
        return text;
    text.reserve(static_cast<size_t>(count) * 14);
    for (int i = 0; i < count; ++i)
        append_series_line(text, values[i], form);
    return text;
}

bool write_series_file(const std::string& name, const double* values, int count,
                       SeriesNumberForm form)
{
    if (count <= 0)
        return true;
    return replace_file(name, series_file_text(values, count, form));
}

int write_series_files(std::span<const SeriesToWrite> series, SeriesNumberForm form,
                       const std::function<void(std::size_t)>& written)
{
    // About 300 KiB of text a piece in the exact form: pieces enough to keep every thread busy
    // on a single long series, few enough that each write is a long one.
    constexpr std::size_t piece_values = std::size_t{1} << 14;
    std::vector<FileInPieces> files;
    files.reserve(series.size());
    for (const SeriesToWrite& one : series) {
        const std::span<const double> values = one.values;
        files.push_back({one.name, (values.size() + piece_values - 1) / piece_values,
                         [values, form](std::size_t piece, std::string& text) {
                             const std::size_t begin = piece * piece_values;
                             const std::size_t end = std::min(values.size(), begin + piece_values);
                             if (form == SeriesNumberForm::exact) {
                                 // Written in place, in room for the longest lines.
                                 text.resize((end - begin) * exact_line_room);
                                 char* out = text.data();
                                 for (std::size_t k = begin; k < end; ++k)
                                     out = write_exact_line(out, values[k]);
                                 text.resize(static_cast<std::size_t>(out - text.data()));
                                 return true;
                             }
                             text.reserve(piece_values * 32);
                             for (std::size_t k = begin; k < end; ++k)
                                 append_series_line(text, values[k], form);
                             return true;
                         }});
    }
    return replace_files_in_parallel(files, thread_count(most_write_threads), written);
}

} // namespace quilmor
