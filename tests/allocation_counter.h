// Counts the allocations a test program makes through the global operator
// new while counting is on, on the thread that turned it on (SDL's audio
// thread, say, is not counted). Including this header replaces the program's
// global allocation functions, so include it in one source file of a test
// program only.
#pragma once

#include <atomic>
#include <cstdlib>
#include <new>
#include <thread>

namespace allocation_counter {

inline std::atomic<bool> counting{false};
inline std::thread::id counted_thread;
inline long allocations = 0;

// Starts counting on the calling thread, from the count reached so far.
inline void start()
{
    counted_thread = std::this_thread::get_id();
    counting = true;
}

inline void stop()
{
    counting = false;
}

inline void* allocate(std::size_t n)
{
    if (counting && std::this_thread::get_id() == counted_thread)
        ++allocations;
    return std::malloc(n == 0 ? 1 : n);
}

}  // namespace allocation_counter

void* operator new(std::size_t n)
{
    if (void* p = allocation_counter::allocate(n))
        return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t n)
{
    return operator new(n);
}
void* operator new(std::size_t n, const std::nothrow_t&) noexcept
{
    return allocation_counter::allocate(n);
}
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept
{
    return allocation_counter::allocate(n);
}
void operator delete(void* p) noexcept
{
    std::free(p);
}
void operator delete[](void* p) noexcept
{
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept
{
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept
{
    std::free(p);
}
