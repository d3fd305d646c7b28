// Code run in a child process whose address space can grow by only a little, so that an
// allocation larger than that fails for real (std::bad_alloc, a thread that cannot start) rather
// than through a mock.
#pragma once

#include <csignal>
#include <cstddef>
#include <cstdio>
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
