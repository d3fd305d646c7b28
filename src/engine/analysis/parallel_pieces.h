// How the spectrum's passes over a long series are shared among a few threads.
#pragma once

#include "threads/run_parts.h"

#include <cstddef>

namespace quilmor {

// Work on long series is shared among a few threads.
constexpr std::size_t parallel_threshold = std::size_t(1) << 16;
constexpr unsigned most_threads = 8;

inline unsigned thread_count_for(std::size_t work)
{
    if (work < parallel_threshold)
        return 1;
    return static_cast<unsigned>(thread_count(most_threads));
}

// Calls body(begin, end) over pieces of 0 .. count - 1, on several threads when count is large.
template <class Body> void in_parallel(std::size_t count, const Body& body)
{
    run_pieces(count, thread_count_for(count),
               [&](std::size_t, std::size_t begin, std::size_t end) { body(begin, end); });
}

} // namespace quilmor
