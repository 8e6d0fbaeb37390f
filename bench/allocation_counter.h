#pragma once
// Counts heap allocations so a benchmark can show that a per-frame path makes none. Include this
// in exactly one source file of a benchmark program: it replaces the program's operator new and
// delete.

#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <new>

inline std::atomic<long long> gAllocations{0};

__attribute__((noinline)) void* operator new(std::size_t size) {
    ++gAllocations;
    if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
    throw std::bad_alloc();
}
__attribute__((noinline)) void operator delete(void* p) noexcept {
    std::free(p);
}
__attribute__((noinline)) void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
