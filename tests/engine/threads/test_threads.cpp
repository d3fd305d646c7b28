// Tests of run_parts, run_pieces and BackgroundWork: every part runs once, on a thread of its own
// or, when no more threads can be started (a child process whose address space has no room for
// another thread's stack), on the calling thread; an exception of a part reaches the caller only
// once every part has ended; a piece of work in the background gives its result or its exception
// once it has ended, and runs on the calling thread when no thread can be started.
#include "threads/run_parts.h"

#include "support/memory_limit.h"
#include "support/processors.h"

#include <QtTest>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <new>
#include <pthread.h>
#include <stdexcept>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

using namespace quilmor;

namespace {

// The size of a new thread's stack, which the address space must have room for.
std::size_t default_stack_size()
{
    pthread_attr_t attributes;
    std::size_t size = 0;
    if (pthread_getattr_default_np(&attributes) == 0) {
        pthread_attr_getstacksize(&attributes, &size);
        pthread_attr_destroy(&attributes);
    }
    return size;
}

// Threads that hold their stacks until released: started until no more can be, they leave no
// room for another thread; each one released leaves room for one (its stack is kept for the next
// thread). In a child process the stacks of the parent's other threads are kept so too, which is
// why the room is made this way and not by the limit alone.
class StackHolders {
  public:
    explicit StackHolders(std::size_t most)
    {
        holders_.reserve(most);
        try {
            while (holders_.size() < most)
                holders_.push_back(Holder{std::make_unique<std::atomic<bool>>(false), {}});
            // Each thread started after its flag, so that the flags never move.
        } catch (const std::exception&) {
        }
        for (Holder& holder : holders_) {
            try {
                std::atomic<bool>* released = holder.released.get();
                holder.thread = std::thread([released] { released->wait(false); });
            } catch (const std::system_error&) {
                full_ = true;
                break;
            }
        }
    }
    ~StackHolders()
    {
        while (release_one()) {
        }
    }
    // Whether no more threads could be started, with this many holding stacks.
    bool full() const { return full_; }
    std::size_t holding() const
    {
        std::size_t n = 0;
        for (const Holder& holder : holders_)
            n += holder.thread.joinable();
        return n;
    }
    // Ends one holder; false when none is left.
    bool release_one()
    {
        for (Holder& holder : holders_)
            if (holder.thread.joinable()) {
                *holder.released = true;
                holder.released->notify_one();
                holder.thread.join();
                return true;
            }
        return false;
    }

  private:
    struct Holder {
        std::unique_ptr<std::atomic<bool>> released;
        std::thread thread;
    };
    std::vector<Holder> holders_;
    bool full_ = false;
};

} // namespace

class TestThreads : public QObject {
    Q_OBJECT

  private slots:
    void parts_run_on_the_calling_thread_when_threads_cannot_start_data()
    {
        QTest::addColumn<int>("room");    // the threads that can be started
        QTest::addColumn<int>("thrower"); // the part that throws, -1 for none
        QTest::newRow("no room for a thread") << 0 << -1;
        QTest::newRow("room for one thread") << 1 << -1;
        QTest::newRow("room for two threads") << 2 << -1;
        QTest::newRow("no room, a part run here throws") << 0 << 3;
        QTest::newRow("room for one, a part run here throws") << 1 << 4;
    }

    // In a child process whose address space has no room for another thread's stack: the parts
    // a thread was started for ran on it, the others on the calling thread after part 0; each ran
    // once, and a part's exception was thrown again.
    void parts_run_on_the_calling_thread_when_threads_cannot_start()
    {
#if defined(QUILMOR_ADDRESS_SANITIZER)
        QSKIP("AddressSanitizer reserves its shadow memory: an address space limit means nothing");
#endif
        QFETCH(int, room);
        QFETCH(int, thrower);
        const std::size_t stack = default_stack_size();
        QVERIFY(stack > 0);
        constexpr std::size_t parts = 6;
        // Room for two stacks and small allocations: the holders take it all up.
        const int status = exit_status_with_memory_margin(stack * 2 + stack / 2, [&] {
            StackHolders holders(64);
            bool room_made = holders.full();
            for (int i = 0; i < room; ++i)
                room_made = holders.release_one() && room_made;
            std::vector<std::thread::id> ran_on(parts);
            std::vector<int> runs(parts, 0);
            bool rethrown = false;
            try {
                run_parts(parts, [&](std::size_t k) {
                    ++runs[k];
                    ran_on[k] = std::this_thread::get_id();
                    if (static_cast<int>(k) == thrower)
                        throw std::runtime_error("part " + std::to_string(k));
                });
            } catch (const std::runtime_error& e) {
                rethrown = e.what() == "part " + std::to_string(thrower);
            }
            const std::thread::id here = std::this_thread::get_id();
            bool once = true, placed = true;
            for (std::size_t k = 0; k < parts; ++k) {
                once = once && runs[k] == 1;
                const bool helper = k >= 1 && k <= static_cast<std::size_t>(room);
                placed = placed && (ran_on[k] != here) == helper;
                for (std::size_t j = 1; helper && j < k; ++j)
                    placed = placed && ran_on[j] != ran_on[k];
            }
            return (once ? 0 : 1) | (placed ? 0 : 2) | (rethrown == (thrower >= 0) ? 0 : 4) |
                   (room_made ? 0 : 8);
        });
        QCOMPARE(status, 0);
    }

    void exception_reaches_the_caller_after_every_part_data()
    {
        QTest::addColumn<std::vector<int>>("throwers");
        QTest::addColumn<bool>("out_of_memory"); // std::bad_alloc, else std::runtime_error
        QTest::newRow("part 0, on the calling thread") << std::vector<int>{0} << true;
        QTest::newRow("a part on a thread of its own") << std::vector<int>{2} << true;
        QTest::newRow("the last part, another exception") << std::vector<int>{3} << false;
        QTest::newRow("two parts: one of theirs") << std::vector<int>{1, 3} << false;
    }

    // The parts that do not throw take a while: each has ended when the exception arrives, and
    // the exception is the one a part threw.
    void exception_reaches_the_caller_after_every_part()
    {
        QFETCH(std::vector<int>, throwers);
        QFETCH(bool, out_of_memory);
        constexpr std::size_t parts = 4;
        std::vector<std::atomic<bool>> ended(parts);
        const auto throws = [&](std::size_t k) {
            return std::find(throwers.begin(), throwers.end(), static_cast<int>(k)) !=
                   throwers.end();
        };
        std::string caught;
        try {
            run_parts(parts, [&](std::size_t k) {
                if (throws(k)) {
                    if (out_of_memory)
                        throw std::bad_alloc();
                    throw std::runtime_error(std::to_string(k));
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
                ended[k] = true;
            });
        } catch (const std::bad_alloc&) {
            caught = "bad_alloc";
        } catch (const std::runtime_error& e) {
            caught = e.what();
        }
        for (std::size_t k = 0; k < parts; ++k)
            QCOMPARE(ended[k].load(), !throws(k));
        if (out_of_memory) {
            QCOMPARE(caught, std::string("bad_alloc"));
        } else {
            QVERIFY(!caught.empty());
            QVERIFY(throws(std::stoul(caught)));
        }
    }

    void background_work_gives_its_result_or_its_exception_data()
    {
        QTest::addColumn<bool>("throws");
        QTest::newRow("a result") << false;
        QTest::newRow("an exception") << true;
    }

    // The work runs on a thread of its own while the caller goes on (it waits here for the
    // caller's word); `ended` is called on that thread once it has ended, and take answers what
    // it answered or throws what it threw. The next start finds nothing left of it.
    void background_work_gives_its_result_or_its_exception()
    {
        QFETCH(bool, throws);
        std::atomic<bool> go{false};
        std::atomic<int> ended_calls{0};
        std::thread::id worked_on;
        std::thread::id ended_on;
        BackgroundWork<std::vector<int>> work;
        QVERIFY(!work.started());
        const bool threaded = work.start(
            [&] {
                go.wait(false);
                worked_on = std::this_thread::get_id();
                if (throws)
                    throw std::runtime_error("no values");
                return std::vector<int>{3, 1, 4};
            },
            [&] {
                ended_on = std::this_thread::get_id();
                ++ended_calls;
            });
        QVERIFY(threaded);
        QVERIFY(work.started());
        QVERIFY(!work.ended()); // it waits for the word below
        go = true;
        go.notify_one();
        std::string caught;
        std::vector<int> result;
        try {
            result = work.take();
        } catch (const std::runtime_error& e) {
            caught = e.what();
        }
        QVERIFY(!work.started());
        QCOMPARE(ended_calls.load(), 1);
        QVERIFY(worked_on != std::this_thread::get_id());
        QVERIFY(ended_on == worked_on);
        if (throws) {
            QCOMPARE(caught, std::string("no values"));
            QVERIFY(result.empty());
        } else {
            QVERIFY(caught.empty());
            QCOMPARE(result, (std::vector<int>{3, 1, 4}));
        }
        // Started again, the work that follows gives its own result.
        work.start([] { return std::vector<int>{2}; }, [] {});
        QCOMPARE(work.take(), std::vector<int>{2});
    }

    // A start while work runs waits for it and drops its result; wait and the destructor wait
    // for the work they hold, so what it writes to is still there.
    void background_work_is_waited_for()
    {
        std::atomic<int> finished{0};
        {
            BackgroundWork<int> work;
            const auto slow = [&finished](int answer) {
                return [&finished, answer] {
                    std::this_thread::sleep_for(std::chrono::milliseconds(30));
                    ++finished;
                    return answer;
                };
            };
            work.start(slow(1), [] {});
            work.start(slow(2), [] {});
            QCOMPARE(finished.load(), 1);
            QCOMPARE(work.take(), 2);
            work.start(slow(3), [] {});
            work.wait();
            QVERIFY(!work.started());
            QCOMPARE(finished.load(), 3);
            work.start(slow(4), [] {});
        }
        QCOMPARE(finished.load(), 4);
    }

    // In a child process with no room for another thread's stack: the work and `ended` run on
    // the calling thread before start answers false, and the result is there to take.
    void background_work_runs_here_when_no_thread_can_start()
    {
#if defined(QUILMOR_ADDRESS_SANITIZER)
        QSKIP("AddressSanitizer reserves its shadow memory: an address space limit means nothing");
#endif
        const std::size_t stack = default_stack_size();
        QVERIFY(stack > 0);
        const int status = exit_status_with_memory_margin(stack * 2 + stack / 2, [&] {
            StackHolders holders(64);
            const std::thread::id here = std::this_thread::get_id();
            std::thread::id worked_on;
            bool ended_before = false;
            bool ended = false;
            BackgroundWork<int> work;
            const bool threaded = work.start(
                [&] {
                    worked_on = std::this_thread::get_id();
                    return 42;
                },
                [&] { ended = true; });
            ended_before = ended && work.ended();
            const int result = work.take();
            return (holders.full() ? 0 : 1) | (!threaded ? 0 : 2) | (worked_on == here ? 0 : 4) |
                   (ended_before ? 0 : 8) | (result == 42 ? 0 : 16);
        });
        QCOMPARE(status, 0);
    }

    // A thread limited to some processors (as under taskset) counts only those; the limit still
    // holds. The mask is set back afterwards.
    void thread_count_follows_the_affinity_mask()
    {
        const std::vector<int> allowed = allowed_processors();
        QVERIFY(!allowed.empty());
        QCOMPARE(thread_count(1000), allowed.size());
        for (std::size_t keep : {std::size_t(1), std::size_t(2)}) {
            if (keep > allowed.size())
                break;
            OnProcessors limited(keep);
            QVERIFY(limited.ok());
            const std::size_t counted = thread_count(8), limit_held = thread_count(1);
            QVERIFY(limited.restore());
            QCOMPARE(counted, keep);
            QCOMPARE(limit_held, std::size_t(1));
        }
    }

    void pieces_cover_the_range_in_order_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("parts");
        QTest::newRow("10 in 3") << 10 << 3;
        QTest::newRow("9 in 3") << 9 << 3;
        QTest::newRow("2 in 4: two pieces left empty") << 2 << 4;
        QTest::newRow("7 in 1") << 7 << 1;
        QTest::newRow("none in 3") << 0 << 3;
        QTest::newRow("7 in none") << 7 << 0;
    }

    // Consecutive pieces of one length (the last shorter) make up [0, count) in the order of
    // their parts; an empty piece is not called.
    void pieces_cover_the_range_in_order()
    {
        QFETCH(int, count);
        QFETCH(int, parts);
        struct Piece {
            std::size_t begin = 0, end = 0;
            int calls = 0;
        };
        std::vector<Piece> pieces(static_cast<std::size_t>(parts));
        run_pieces(count, parts, [&](std::size_t k, std::size_t begin, std::size_t end) {
            pieces[k].begin = begin;
            pieces[k].end = end;
            ++pieces[k].calls;
        });
        std::size_t covered = 0, length = 0;
        for (const Piece& piece : pieces) {
            if (piece.calls == 0) {
                QCOMPARE(covered, std::size_t(count)); // only after the range is covered
                continue;
            }
            QCOMPARE(piece.calls, 1);
            QCOMPARE(piece.begin, covered);
            QVERIFY(piece.end > piece.begin);
            if (covered == 0)
                length = piece.end - piece.begin;
            QVERIFY(piece.end - piece.begin <= length);
            if (piece.end < std::size_t(count))
                QCOMPARE(piece.end - piece.begin, length);
            covered = piece.end;
        }
        QCOMPARE(covered, parts > 0 ? std::size_t(count) : 0);
    }
};

QTEST_GUILESS_MAIN(TestThreads)
#include "test_threads.moc"
