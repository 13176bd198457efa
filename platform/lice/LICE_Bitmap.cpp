#include "platform/lice/LICE_Bitmap.h"

#include <cstring>
#include <new>

namespace
{
// Largest pixel count one bitmap may hold (256 M pixels, 1 GiB): guards the size
// arithmetic against overflow and absurd requests.
constexpr int64_t kMaxPixels = int64_t(1) << 28;
}

LICE_MemBitmap::LICE_MemBitmap(int width, int height, int rowAlignment)
  : mAlignment(rowAlignment > 0 ? rowAlignment : 1)
{
  SetDimensions(width, height);
}

LICE_MemBitmap::~LICE_MemBitmap()
{
  delete[] mPixels;
}

bool LICE_MemBitmap::SetDimensions(int width, int height)
{
  if (width < 0) width = 0;
  if (height < 0) height = 0;
  if (width == mWidth && height == mHeight) return false;

  delete[] mPixels;
  mPixels = nullptr;
  mWidth = mHeight = mStride = 0;
  if (width == 0 || height == 0)
  {
    // Keep the asked size when one side is 0: there are no pixels either way.
    mWidth = width;
    mHeight = height;
    return true;
  }
  const int64_t stride = (int64_t(width) + mAlignment - 1) / mAlignment * mAlignment;
  if (stride * height > kMaxPixels) return true;
  mPixels = new (std::nothrow) LICE_pixel[size_t(stride * height)];
  if (!mPixels) return true;
  std::memset(mPixels, 0, size_t(stride * height) * sizeof(LICE_pixel));
  mWidth = width;
  mHeight = height;
  mStride = int(stride);
  return true;
}
