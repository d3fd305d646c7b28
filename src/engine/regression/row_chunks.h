// Passes over the rows of a regression's data, a fixed chunk of rows at a time on a few threads.
#pragma once

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace quilmor {

// Rows per chunk: a chunk's partial sums are combined in chunk order, so results do not depend on
// the number of threads nor on their timing.
inline constexpr std::size_t rows_per_chunk = std::size_t{1} << 15;

inline std::size_t chunk_count(std::size_t rows)
{
    return (rows + rows_per_chunk - 1) / rows_per_chunk;
}

// Calls work(chunk, first_row, end_row) once for every chunk of [0, rows), on the calling thread
// and up to three helper threads (fewer when threads cannot be started). An exception thrown by
// `work` is thrown again here once every thread has stopped.
template <typename Work> void for_each_chunk(std::size_t rows, Work work)
{
    const std::size_t chunks = chunk_count(rows);
    std::atomic<std::size_t> next{0};
    std::mutex failure_mutex;
    std::exception_ptr failure;
    auto run = [&] {
        for (std::size_t c; (c = next++) < chunks;) {
            try {
                work(c, c * rows_per_chunk, std::min(rows, (c + 1) * rows_per_chunk));
            } catch (...) {
                const std::lock_guard lock(failure_mutex);
                if (!failure)
                    failure = std::current_exception();
            }
        }
    };
    const std::size_t wanted =
        std::min<std::size_t>({chunks, 4, std::max(1u, std::thread::hardware_concurrency())});
    std::vector<std::thread> helpers;
    try {
        for (std::size_t t = 1; t < wanted; ++t)
            helpers.emplace_back(run);
    } catch (const std::system_error&) {
        // Fewer helpers, or none: the calling thread does their share.
    }
    run();
    for (std::thread& t : helpers)
        t.join();
    if (failure)
        std::rethrow_exception(failure);
}

} // namespace quilmor
