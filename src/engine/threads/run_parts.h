// Work shared among a few threads: the one way the engine starts threads for a pass over long
// data, falling back to the calling thread when no thread can be started.
#pragma once

#include <algorithm>
#include <cstddef>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#ifdef __linux__
#include <sched.h>
#endif

namespace quilmor {

// The processors the calling thread may run on: those of its affinity mask (a program started
// under taskset or in a container limited to some processors gets only those), or the machine's
// when the mask cannot be read (at least one).
inline std::size_t processors_available()
{
#ifdef __linux__
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    if (sched_getaffinity(0, sizeof allowed, &allowed) == 0) {
        const int count = CPU_COUNT(&allowed);
        if (count > 0)
            return static_cast<std::size_t>(count);
    }
#endif
    return std::max(1u, std::thread::hardware_concurrency());
}

// The threads a pass may share its work among: `limit`, or the processors available when they
// are fewer (at least one). More threads than processors would only take turns on them.
inline std::size_t thread_count(std::size_t limit)
{
    return std::max<std::size_t>(1, std::min(limit, processors_available()));
}

// Calls work(k) for each part k of [0, parts): part 0 on the calling thread, each other on a
// thread of its own, or on the calling thread after part 0 when no more threads can be started.
// An exception thrown by `work` is thrown again here once every part has ended.
template <typename Work> void run_parts(std::size_t parts, Work&& work)
{
    std::mutex failure_mutex;
    std::exception_ptr failure;
    const auto run = [&](std::size_t k) {
        try {
            work(k);
        } catch (...) {
            const std::lock_guard lock(failure_mutex);
            if (!failure)
                failure = std::current_exception();
        }
    };
    std::vector<std::thread> helpers;
    std::size_t started = 1;
    try {
        helpers.reserve(parts > 0 ? parts - 1 : 0);
        for (; started < parts; ++started)
            helpers.emplace_back(run, started);
    } catch (const std::exception&) {
        // Fewer threads (none could be started, or no room to keep them): the calling thread
        // does the parts left.
    }
    if (parts > 0)
        run(0);
    for (std::size_t k = started; k < parts; ++k)
        run(k);
    for (std::thread& t : helpers)
        t.join();
    if (failure)
        std::rethrow_exception(failure);
}

// Calls body(part, begin, end) over `parts` consecutive pieces of [0, count) of equal length (the
// last shorter), each through run_parts; pieces left empty are not called.
template <typename Body> void run_pieces(std::size_t count, std::size_t parts, const Body& body)
{
    if (parts == 0)
        return;
    const std::size_t piece = (count + parts - 1) / parts;
    run_parts(parts, [&](std::size_t k) {
        const std::size_t begin = piece * k;
        const std::size_t end = begin + piece < count ? begin + piece : count;
        if (begin < end)
            body(k, begin, end);
    });
}

} // namespace quilmor
