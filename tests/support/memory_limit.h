// Code run in a child process whose address space can grow by only a little, so that an
// allocation larger than that fails for real (std::bad_alloc, a thread that cannot start) rather
// than through a mock.
#pragma once

#include <csignal>
#include <cstddef>
#include <cstdio>
#include <pthread.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

// Whether the program is built with AddressSanitizer (GCC and clang say it differently). Its
// shadow memory is reserved address space, so that a limit on it means nothing there.
#if defined(__SANITIZE_ADDRESS__)
#define QUILMOR_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QUILMOR_ADDRESS_SANITIZER 1
#endif
#endif

namespace quilmor {

// Runs `work` (answering an exit status from 0 to 252) in a child process whose address space may
// grow by only `margin` bytes beyond what it holds when the work begins. Answers the child's exit
// status: 253 when `work` threw, 254 when the limit could not be set, -1 when the child did not
// exit (an abort, std::terminate) or was still at work after `seconds`, when an alarm ends it.
// The limit counts what the child holds once the stacks of the parent's threads beyond those
// kept for reuse are given back (see below).
// The child is a copy of the calling thread alone: work that waits for another thread of the
// parent would never end, and the alarm turns that into a failed status instead of a test that
// blocks.
template <class F>
int exit_status_with_memory_margin(std::size_t margin, F work, unsigned seconds = 60)
{
    const pid_t pid = fork();
    if (pid == 0) {
        // The alarm's signal ends the child whatever the parent did with it.
        std::signal(SIGALRM, SIG_DFL);
        sigset_t alarm_only;
        sigemptyset(&alarm_only);
        sigaddset(&alarm_only, SIGALRM);
        sigprocmask(SIG_UNBLOCK, &alarm_only, nullptr);
        alarm(seconds);
        // The stacks of the parent's other threads are the child's, kept for new threads and
        // given back past a cache's worth when the next thread ends: a thread with a small
        // stack of its own, which none of them serves, is started and ended first, so that the
        // room given back then is not room the limit leaves out of account.
        pthread_attr_t small_stack;
        pthread_t ending;
        if (pthread_attr_init(&small_stack) != 0 ||
            pthread_attr_setstacksize(&small_stack, std::size_t(64) << 10) != 0 ||
            pthread_create(
                &ending, &small_stack, [](void*) -> void* { return nullptr; }, nullptr) != 0 ||
            pthread_join(ending, nullptr) != 0)
            _exit(254);
        pthread_attr_destroy(&small_stack);
        long pages = 0;
        std::FILE* statm = std::fopen("/proc/self/statm", "r");
        if (statm == nullptr || std::fscanf(statm, "%ld", &pages) != 1)
            _exit(254);
        std::fclose(statm);
        const rlim_t limit = static_cast<rlim_t>(pages) * sysconf(_SC_PAGESIZE) + margin;
        const rlimit rl{limit, limit};
        if (setrlimit(RLIMIT_AS, &rl) != 0)
            _exit(254);
        try {
            _exit(work());
        } catch (...) {
            _exit(253);
        }
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

} // namespace quilmor
