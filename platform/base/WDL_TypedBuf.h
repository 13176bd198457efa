// Growable array of trivially copyable elements over a WDL_HeapBuf. Resize keeps the
// first min(old, new) elements; elements added by growth are undefined.
#pragma once

#include "WDL_HeapBuf.h"

#include <cstring>
#include <type_traits>

template <class T>
class WDL_TypedBuf
{
  static_assert(std::is_trivially_copyable<T>::value, "WDL_TypedBuf holds plain data only");

public:
  // Sizes are byte counts in an int underneath: larger requests are refused.
  static constexpr int kMaxElements = int(0x7fffffff / sizeof(T));

  explicit WDL_TypedBuf(int granularity = WDL_HeapBuf::kDefaultGranularity) : mHeap(granularity) {}

  T* Get() const { return static_cast<T*>(mHeap.Get()); }
  int GetSize() const { return mHeap.GetSize() / int(sizeof(T)); }
  bool Empty() const { return GetSize() == 0; }

  // Returns the data, or null for a negative size, an empty result or no memory.
  T* Resize(int newSize, bool freeExtra = false)
  {
    if (newSize < 0 || newSize > kMaxElements) return nullptr;
    return static_cast<T*>(mHeap.Resize(newSize * int(sizeof(T)), freeExtra));
  }

  // Makes sure n elements fit without changing the size: set-up code calls it so that
  // later growth up to n costs nothing on the audio thread.
  void Reserve(int n)
  {
    if (n < 0 || n > kMaxElements) return;
    int size = mHeap.GetSize();
    if (n * int(sizeof(T)) > mHeap.GetAllocated())
    {
      mHeap.Resize(n * int(sizeof(T)));
      mHeap.Resize(size);
    }
  }

  T* Add(const T& value)
  {
    int n = GetSize();
    T* p = Resize(n + 1);
    if (!p) return nullptr;
    p[n] = value;
    return p + n;
  }

  // Copies n elements from src (which may not point into this buffer).
  void Set(const T* src, int n)
  {
    T* p = Resize(n);
    if (p && src && n > 0) std::memcpy(p, src, size_t(n) * sizeof(T));
  }

  void Clear() { mHeap.Resize(0); }

  T& operator[](int i) { return Get()[i]; }
  const T& operator[](int i) const { return Get()[i]; }

  const WDL_HeapBuf& Heap() const { return mHeap; }

private:
  WDL_HeapBuf mHeap;
};
