// Growable byte buffer. Resizing keeps the head of the old contents; the allocation
// grows in steps of the granularity and never shrinks unless asked, so a buffer that
// has reached its working size never allocates again (the audio thread relies on it).
#pragma once

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <utility>

class WDL_HeapBuf
{
public:
  static constexpr int kDefaultGranularity = 4096;
  static constexpr size_t kAlignment = 32; // room for AVX loads on sample buffers

  explicit WDL_HeapBuf(int granularity = kDefaultGranularity)
    : mGranularity(granularity > 0 ? granularity : kDefaultGranularity) {}

  WDL_HeapBuf(const WDL_HeapBuf& other) : mGranularity(other.mGranularity)
  {
    CopyFrom(other);
  }

  WDL_HeapBuf(WDL_HeapBuf&& other) noexcept
    : mData(other.mData), mSize(other.mSize), mAlloc(other.mAlloc), mGranularity(other.mGranularity)
  {
    other.mData = nullptr;
    other.mSize = other.mAlloc = 0;
  }

  WDL_HeapBuf& operator=(const WDL_HeapBuf& other)
  {
    if (this != &other) CopyFrom(other);
    return *this;
  }

  WDL_HeapBuf& operator=(WDL_HeapBuf&& other) noexcept
  {
    if (this != &other)
    {
      std::free(mData);
      mData = other.mData;
      mSize = other.mSize;
      mAlloc = other.mAlloc;
      mGranularity = other.mGranularity;
      other.mData = nullptr;
      other.mSize = other.mAlloc = 0;
    }
    return *this;
  }

  ~WDL_HeapBuf() { std::free(mData); }

  void* Get() const { return mData; }
  int GetSize() const { return mSize; }
  int GetAllocated() const { return mAlloc; }
  int GetGranularity() const { return mGranularity; }
  void SetGranularity(int granularity) { if (granularity > 0) mGranularity = granularity; }

  // Returns the data, or null when the size is negative or memory ran out (the old
  // contents then stay as they were).
  void* Resize(int newSize, bool freeExtra = false)
  {
    if (newSize < 0) return nullptr;
    if (newSize > mAlloc || (freeExtra && newSize < mAlloc))
    {
      size_t want = freeExtra ? size_t(newSize)
                              : (size_t(newSize) + size_t(mGranularity) - 1) / size_t(mGranularity) * size_t(mGranularity);
      if (want > size_t(0x7fffffff)) want = size_t(newSize); // no rounding past the int range
      if (want == 0)
      {
        std::free(mData);
        mData = nullptr;
        mAlloc = mSize = 0;
        return nullptr;
      }
      size_t bytes = (want + kAlignment - 1) / kAlignment * kAlignment;
      void* p = std::aligned_alloc(kAlignment, bytes);
      if (!p) return nullptr;
      if (mData && mSize > 0) std::memcpy(p, mData, size_t(mSize < newSize ? mSize : newSize));
      std::free(mData);
      mData = p;
      mAlloc = int(want);
    }
    mSize = newSize;
    return mData;
  }

private:
  void CopyFrom(const WDL_HeapBuf& other)
  {
    mGranularity = other.mGranularity;
    if (Resize(other.mSize) && other.mSize > 0) std::memcpy(mData, other.mData, size_t(other.mSize));
  }

  void* mData = nullptr;
  int mSize = 0;
  int mAlloc = 0;
  int mGranularity;
};
