// Work shared among a few threads: the one way the engine starts threads, for a pass over long
// data or for one piece of work that runs while its caller goes on, falling back to the calling
// thread when no thread can be started.
#pragma once

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <exception>
#include <memory>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>
#include <utility>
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

// The parts of a pass over `count` items: one for each `per_part` of them, at least one, on at
// most thread_count(limit) threads.
inline std::size_t pass_parts(std::size_t count, std::size_t per_part, std::size_t limit = 8)
{
    return std::max<std::size_t>(1, std::min(count / per_part, thread_count(limit)));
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

// One piece of work run on a thread of its own while its caller goes on, its result (or the
// exception it threw) kept until taken. Once the result is kept the thread calls `ended`, which
// tells the caller (the window hands the news to its own thread with a queued call); when no
// thread can be started, the work and `ended` run on the calling thread before start answers.
// The thread is always waited for by whoever holds the work: take, wait, the next start and the
// destructor wait for it, so no thread outlives what it works on.
template <typename Result> class BackgroundWork {
  public:
    BackgroundWork() = default;
    BackgroundWork(const BackgroundWork&) = delete;
    BackgroundWork& operator=(const BackgroundWork&) = delete;
    ~BackgroundWork() { wait(); }

    // Starts work() (answering a Result), after waiting for the work started before and
    // dropping its result; `ended` (which must not throw) is called once the result is kept.
    // Answers whether it runs on a thread of its own, false when it has already run here.
    template <typename Work, typename Ended> bool start(Work work, Ended ended)
    {
        wait();
        job_ = std::make_unique<JobOf<Work, Ended>>(*this, std::move(work), std::move(ended));
        started_ = true;
        try {
            thread_ = std::thread([job = job_.get()] { job->run(); });
            return true;
        } catch (const std::exception&) {
            // No thread: the work runs here.
        }
        job_->run();
        return false;
    }

    // Whether work was started and its result (or exception) has not been taken or dropped.
    bool started() const { return started_; }

    // Whether the work started has ended: take then answers at once.
    bool ended() const { return ended_.load(std::memory_order_acquire); }

    // Waits for the work started to end; answers its result, or throws what it threw.
    Result take()
    {
        join();
        started_ = false;
        if (failure_) {
            const std::exception_ptr failure = std::exchange(failure_, nullptr);
            std::rethrow_exception(failure);
        }
        Result result = std::move(*result_);
        result_.reset();
        job_.reset();
        return result;
    }

    // Waits for the work started, if any, to end, and drops its result.
    void wait()
    {
        join();
        started_ = false;
        result_.reset();
        failure_ = nullptr;
        job_.reset();
        ended_.store(false, std::memory_order_release);
    }

  private:
    struct Job {
        virtual ~Job() = default;
        virtual void run() = 0;
    };

    template <typename Work, typename Ended> struct JobOf final : Job {
        JobOf(BackgroundWork& owner, Work&& w, Ended&& e)
            : owner(owner), work(std::move(w)), ended(std::move(e))
        {
        }
        void run() override
        {
            try {
                owner.result_.emplace(work());
            } catch (...) {
                owner.failure_ = std::current_exception();
            }
            owner.ended_.store(true, std::memory_order_release);
            ended();
        }
        BackgroundWork& owner;
        Work work;
        Ended ended;
    };

    void join()
    {
        if (thread_.joinable())
            thread_.join();
    }

    std::thread thread_;
    std::unique_ptr<Job> job_;
    std::optional<Result> result_;
    std::exception_ptr failure_;
    std::atomic<bool> ended_{false};
    bool started_ = false;
};

} // namespace quilmor
