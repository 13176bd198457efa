// Counts the heap allocations a thread makes while it is armed: the test host arms the
// audio thread around every process callback (Enter/Leave), and a test may arm its own
// thread around any other stretch it wants proven allocation-free.
//
// Every way to the heap is seen: the malloc family (malloc, calloc, realloc, reallocarray,
// memalign, aligned_alloc, posix_memalign, valloc, pvalloc) and every form of operator new,
// so a WDL_HeapBuf growing through std::aligned_alloc counts as much as a new. The
// definitions live in allocations/AllocationInterposer.cpp, which a test program gets by
// linking the vorandel_allocation_counter target; the executable's definitions take
// precedence over the C library's and the C++ runtime's, for a dlopen'ed plug-in too. The
// sanitizer build keeps its own allocator and counts through the allocator's hook instead.
//
// Counting allocates nothing and takes no lock: one thread-local flag, one atomic count.
#pragma once

#include "tests/host/AllocationProbe.h"

#include <atomic>

namespace testhost
{

class AllocationCounter : public AllocationProbe
{
public:
  void Enter() override { Armed() = true; }
  void Leave() override { Armed() = false; }
  // The calling thread's flag.
  static bool& Armed();
  // Allocations made by armed threads; a test zeroes it after its warm-up.
  static std::atomic<long>& Count();
};

// Keeps the optimiser from dropping an allocation whose block a test never uses (it may
// remove an unused allocate/free pair altogether, and the count with it).
inline void KeepAllocation(void* block)
{
  asm volatile("" : : "g"(block) : "memory");
}

// Arms the calling thread for its lifetime.
class CountedStretch
{
public:
  CountedStretch() { AllocationCounter::Armed() = true; }
  ~CountedStretch() { AllocationCounter::Armed() = false; }
  CountedStretch(const CountedStretch&) = delete;
  CountedStretch& operator=(const CountedStretch&) = delete;
};

} // namespace testhost
