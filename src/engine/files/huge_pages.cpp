#include "files/huge_pages.h"

#include <cstdint>
#include <sys/mman.h>
#include <unistd.h>

namespace quilmor {

namespace {

constexpr std::uintptr_t huge_page = std::uintptr_t{2} << 20;

// Below this a block gains too little to be split from the rest of its mapping.
constexpr std::size_t smallest_advised = 4 * huge_page;

} // namespace

void advise_huge_pages(void* block, std::size_t bytes)
{
    if (block == nullptr || bytes < smallest_advised)
        return;
    const auto begin = reinterpret_cast<std::uintptr_t>(block);
    const std::uintptr_t first = (begin + huge_page - 1) & ~(huge_page - 1);
    const std::uintptr_t last = (begin + bytes) & ~(huge_page - 1);
    if (last <= first)
        return;
    // Advice only: where it is refused the pages stay small, and nothing else changes.
    (void)::madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
}

void give_back_pages(void* block, std::size_t bytes)
{
    if (block == nullptr)
        return;
    const auto page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
    const auto begin = reinterpret_cast<std::uintptr_t>(block);
    const std::uintptr_t first = (begin + page - 1) & ~(page - 1);
    const std::uintptr_t last = (begin + bytes) & ~(page - 1);
    if (last <= first)
        return;
    // Where it is refused the pages stay, and nothing else changes.
    (void)::madvise(reinterpret_cast<void*>(first), last - first, MADV_DONTNEED);
}

} // namespace quilmor
