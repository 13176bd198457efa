// Counts the operator new calls made on the audio thread while a process callback runs.
// The host calls Enter/Leave around every block; a test program that wants the count
// expands VORANDEL_DEFINE_ALLOCATION_COUNTER once at file scope, which replaces the global
// operator new and delete for that program (the plug-in's calls reach it too, since the
// executable's definitions take precedence over the C++ runtime's).
#pragma once

#include "tests/host/VstHost.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace testhost
{

class AllocationCounter : public AllocationProbe
{
public:
  void Enter() override { Armed() = true; }
  void Leave() override { Armed() = false; }
  static bool& Armed()
  {
    thread_local bool armed = false;
    return armed;
  }
  static std::atomic<long>& Count()
  {
    static std::atomic<long> count{0};
    return count;
  }
};

} // namespace testhost

#define VORANDEL_DEFINE_ALLOCATION_COUNTER                                                      \
  void* operator new(std::size_t n)                                                           \
  {                                                                                           \
    if (testhost::AllocationCounter::Armed())                                                 \
      ++testhost::AllocationCounter::Count();                                                 \
    if (void* p = std::malloc(n ? n : 1))                                                     \
      return p;                                                                               \
    throw std::bad_alloc();                                                                   \
  }                                                                                           \
  void* operator new[](std::size_t n) { return operator new(n); }                             \
  /* the nothrow forms too: their blocks are freed by the deletes below */                    \
  void* operator new(std::size_t n, const std::nothrow_t&) noexcept                           \
  {                                                                                           \
    if (testhost::AllocationCounter::Armed())                                                 \
      ++testhost::AllocationCounter::Count();                                                 \
    return std::malloc(n ? n : 1);                                                            \
  }                                                                                           \
  void* operator new[](std::size_t n, const std::nothrow_t& t) noexcept { return operator new(n, t); } \
  __attribute__((noinline)) void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); } \
  __attribute__((noinline)) void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); } \
  /* not inlined: the compiler would otherwise pair its own new with our free */             \
  __attribute__((noinline)) void operator delete(void* p) noexcept { std::free(p); }          \
  __attribute__((noinline)) void operator delete[](void* p) noexcept { std::free(p); }        \
  __attribute__((noinline)) void operator delete(void* p, std::size_t) noexcept { std::free(p); } \
  __attribute__((noinline)) void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
