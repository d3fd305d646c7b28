// Passes over the rows of a regression's data, a fixed chunk of rows at a time on a few threads.
#pragma once

#include "threads/run_parts.h"

#include <algorithm>
#include <atomic>
#include <cstddef>

namespace quilmor {

// Rows per chunk: a chunk's partial sums are combined in chunk order, so results do not depend on
// the number of threads nor on their timing.
inline constexpr std::size_t rows_per_chunk = std::size_t{1} << 15;

inline std::size_t chunk_count(std::size_t rows)
{
    return (rows + rows_per_chunk - 1) / rows_per_chunk;
}

// Calls work(chunk, first_row, end_row) once for every chunk of [0, rows), through run_parts on
// up to four threads, each taking the next chunk not yet taken. An exception thrown by `work`
// is thrown again here once every thread has stopped.
template <typename Work> void for_each_chunk(std::size_t rows, Work work)
{
    const std::size_t chunks = chunk_count(rows);
    std::atomic<std::size_t> next{0};
    run_parts(std::min(chunks, thread_count(4)), [&](std::size_t) {
        for (std::size_t c; (c = next++) < chunks;)
            work(c, c * rows_per_chunk, std::min(rows, (c + 1) * rows_per_chunk));
    });
}

} // namespace quilmor
