// The allocation counter's definitions (see tests/host/AllocationCounter.h). Outside the
// sanitizer build the heap's entry points are replaced and hand on to glibc's own
// (__libc_*), so the memory and free() stay glibc's; each replaced entry counts once, and
// operator new goes to glibc directly so that it is not counted again through malloc.
#include "tests/host/AllocationCounter.h"

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <new>

namespace testhost
{

bool& AllocationCounter::Armed()
{
  thread_local bool armed = false;
  return armed;
}

std::atomic<long>& AllocationCounter::Count()
{
  static std::atomic<long> count{0};
  return count;
}

} // namespace testhost

namespace
{
inline void NoteAllocation()
{
  if (testhost::AllocationCounter::Armed())
    testhost::AllocationCounter::Count().fetch_add(1, std::memory_order_relaxed);
}
} // namespace

// Either sanitizer replaces the heap itself; a second replacement would hide allocations
// from it.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
// From the sanitizer runtime (its header does not come with every compiler): the hook runs
// on every allocation of the process, operator new's included.
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*onMalloc)(const volatile void*, size_t),
                                                         void (*onFree)(const volatile void*));
namespace
{
void OnMalloc(const volatile void*, size_t) { NoteAllocation(); }
void OnFree(const volatile void*) {}
[[maybe_unused]] const int kHooksInstalled = __sanitizer_install_malloc_and_free_hooks(OnMalloc, OnFree);
} // namespace
#else
extern "C" void* __libc_malloc(size_t size);
extern "C" void* __libc_calloc(size_t count, size_t size);
extern "C" void* __libc_realloc(void* p, size_t size);
extern "C" void* __libc_memalign(size_t alignment, size_t size);
extern "C" void* __libc_valloc(size_t size);
extern "C" void* __libc_pvalloc(size_t size);

namespace
{
bool IsPowerOfTwo(size_t n) { return n != 0 && (n & (n - 1)) == 0; }

void* NewBlock(size_t size, size_t alignment)
{
  NoteAllocation();
  for (;;)
  {
    void* p = alignment ? __libc_memalign(alignment, size ? size : 1) : __libc_malloc(size ? size : 1);
    if (p) return p;
    std::new_handler handler = std::get_new_handler();
    if (!handler) throw std::bad_alloc();
    handler();
  }
}

void* NewBlockOrNull(size_t size, size_t alignment) noexcept
{
  try
  {
    return NewBlock(size, alignment);
  }
  catch (...)
  {
    return nullptr;
  }
}
} // namespace

extern "C" void* malloc(size_t size)
{
  NoteAllocation();
  return __libc_malloc(size);
}

extern "C" void* calloc(size_t count, size_t size)
{
  NoteAllocation();
  return __libc_calloc(count, size);
}

extern "C" void* realloc(void* p, size_t size)
{
  NoteAllocation();
  return __libc_realloc(p, size);
}

// glibc's own reallocarray reaches realloc inside the library, past this file.
extern "C" void* reallocarray(void* p, size_t count, size_t size)
{
  if (size != 0 && count > SIZE_MAX / size)
  {
    errno = ENOMEM;
    return nullptr;
  }
  return realloc(p, count * size);
}

extern "C" void* memalign(size_t alignment, size_t size)
{
  NoteAllocation();
  return __libc_memalign(alignment, size);
}

extern "C" void* aligned_alloc(size_t alignment, size_t size)
{
  NoteAllocation();
  return __libc_memalign(alignment, size);
}

extern "C" int posix_memalign(void** p, size_t alignment, size_t size)
{
  if (!IsPowerOfTwo(alignment) || alignment % sizeof(void*) != 0) return EINVAL;
  NoteAllocation();
  void* block = __libc_memalign(alignment, size);
  if (!block) return ENOMEM;
  *p = block;
  return 0;
}

extern "C" void* valloc(size_t size)
{
  NoteAllocation();
  return __libc_valloc(size);
}

extern "C" void* pvalloc(size_t size)
{
  NoteAllocation();
  return __libc_pvalloc(size);
}

void* operator new(size_t n) { return NewBlock(n, 0); }
void* operator new[](size_t n) { return NewBlock(n, 0); }
void* operator new(size_t n, const std::nothrow_t&) noexcept { return NewBlockOrNull(n, 0); }
void* operator new[](size_t n, const std::nothrow_t&) noexcept { return NewBlockOrNull(n, 0); }
void* operator new(size_t n, std::align_val_t a) { return NewBlock(n, size_t(a)); }
void* operator new[](size_t n, std::align_val_t a) { return NewBlock(n, size_t(a)); }
void* operator new(size_t n, std::align_val_t a, const std::nothrow_t&) noexcept
{
  return NewBlockOrNull(n, size_t(a));
}
void* operator new[](size_t n, std::align_val_t a, const std::nothrow_t&) noexcept
{
  return NewBlockOrNull(n, size_t(a));
}

// Every block above comes from glibc's heap, so every delete is glibc's free.
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, size_t) noexcept { std::free(p); }
void operator delete[](void* p, size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept { std::free(p); }
#endif
