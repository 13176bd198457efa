// The shared allocation counter sees every road to the heap, the buffers' growth among
// them: the audio-thread tests that expect a count of 0 would otherwise pass blind.
#include "platform/base/WDL_HeapBuf.h"
#include "platform/base/WDL_TypedBuf.h"
#include "tests/host/AllocationCounter.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <new>
#include <thread>
#include <vector>

namespace
{
struct alignas(64) WideBlock
{
  double lanes[8];
};

// Allocations the counter saw while f ran counted on this thread.
long CountedDuring(const std::function<void()>& f)
{
  testhost::AllocationCounter::Count() = 0;
  {
    const testhost::CountedStretch counted;
    f();
  }
  return testhost::AllocationCounter::Count().load();
}

TEST(AllocationCounter, SeesEveryWayToTheHeap)
{
  struct Case
  {
    const char* name;
    std::function<void()> allocate;
  };
  WDL_HeapBuf heap;
  WDL_TypedBuf<double> samples;
  std::vector<int> list;
  const Case cases[] = {
    {"WDL_HeapBuf growing", [&] { testhost::KeepAllocation(heap.Resize(WDL_HeapBuf::kDefaultGranularity * 3)); }},
    {"WDL_TypedBuf growing", [&] { testhost::KeepAllocation(samples.Resize(100000)); }},
    {"std::vector growing", [&] { list.resize(1000); testhost::KeepAllocation(list.data()); }},
    {"std::aligned_alloc", [] { void* p = std::aligned_alloc(32, 256); testhost::KeepAllocation(p); std::free(p); }},
    {"posix_memalign",
     [] {
       void* p = nullptr;
       ASSERT_EQ(posix_memalign(&p, 64, 256), 0);
       testhost::KeepAllocation(p);
       std::free(p);
     }},
    {"malloc", [] { void* p = std::malloc(24); testhost::KeepAllocation(p); std::free(p); }},
    {"calloc", [] { void* p = std::calloc(3, 8); testhost::KeepAllocation(p); std::free(p); }},
    {"realloc", [] { void* p = std::realloc(nullptr, 24); testhost::KeepAllocation(p); std::free(p); }},
    {"new", [] { int* p = new int(3); testhost::KeepAllocation(p); delete p; }},
    {"new[]", [] { int* p = new int[3]; testhost::KeepAllocation(p); delete[] p; }},
    {"nothrow new", [] { int* p = new (std::nothrow) int(3); testhost::KeepAllocation(p); delete p; }},
    {"aligned new", [] { auto* p = new WideBlock(); testhost::KeepAllocation(p); delete p; }},
    {"aligned new[]", [] { auto* p = new WideBlock[2]; testhost::KeepAllocation(p); delete[] p; }},
  };
  for (const Case& c : cases) EXPECT_GE(CountedDuring(c.allocate), 1) << c.name;

  // A buffer at its working size allocates nothing more: what the audio thread relies on.
  EXPECT_EQ(CountedDuring([&] { testhost::KeepAllocation(heap.Resize(WDL_HeapBuf::kDefaultGranularity)); }), 0);
  EXPECT_EQ(CountedDuring([&] { testhost::KeepAllocation(samples.Resize(50000)); }), 0);
}

// Only an armed thread counts: the test host arms the audio thread, not the GUI thread.
TEST(AllocationCounter, CountsOnlyTheArmedThread)
{
  testhost::AllocationCounter::Count() = 0;
  WDL_TypedBuf<double> here;
  testhost::KeepAllocation(here.Resize(4096));
  EXPECT_EQ(testhost::AllocationCounter::Count().load(), 0) << "this thread is not armed";
  std::thread audio([] {
    const testhost::CountedStretch counted;
    WDL_TypedBuf<double> there;
    testhost::KeepAllocation(there.Resize(4096));
  });
  audio.join();
  EXPECT_GE(testhost::AllocationCounter::Count().load(), 1);
}
} // namespace
