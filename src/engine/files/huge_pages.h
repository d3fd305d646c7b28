// Large blocks of memory on huge pages: a block of tens of megabytes that is about to be written
// for the first time costs a page fault (and a cleared page) every 4 KB, a few tens of
// milliseconds for the 80 MB of 10^7 values; on 2 MB pages those are 512 times fewer.
#pragma once

#include <cstddef>
#include <memory>
#include <new>
#include <utility>
#include <vector>

namespace quilmor {

// An allocator whose containers leave the items they make without arguments uninitialised, for
// storage that a pass fills whole, on the threads it runs on, before anything reads it.
template <typename T> struct UninitialisedAllocator : std::allocator<T> {
    UninitialisedAllocator() noexcept = default;
    template <typename U> UninitialisedAllocator(const UninitialisedAllocator<U>&) noexcept {}

    template <typename U, typename... Arguments> void construct(U* p, Arguments&&... arguments)
    {
        if constexpr (sizeof...(Arguments) == 0)
            ::new (static_cast<void*>(p)) U;
        else
            ::new (static_cast<void*>(p)) U(std::forward<Arguments>(arguments)...);
    }
};

// Asks the system to back the whole 2 MB pages inside [block, block + bytes) with huge pages
// when they are first touched. Only a block that nothing has written yet gains from it; a block
// smaller than a few huge pages, or a system without them, is left as it is. Changes no byte.
void advise_huge_pages(void* block, std::size_t bytes);

// Reserves room for `count` items in the empty `values`, on huge pages when it is large.
template <typename T, typename Allocator>
void reserve_on_huge_pages(std::vector<T, Allocator>& values, std::size_t count)
{
    const bool fresh = values.capacity() == 0;
    values.reserve(count);
    if (fresh)
        advise_huge_pages(values.data(), values.capacity() * sizeof(T));
}

} // namespace quilmor
