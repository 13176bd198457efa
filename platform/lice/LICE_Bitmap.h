// The imaging kit's bitmap interface and its two software bitmaps.
//
// Pixels are 32-bit words 0xAARRGGBB (blue in the lowest byte), rows first-row-first,
// RowStride() pixels apart. Every drawing routine of the kit (LICE_Draw.h) first offers
// its operation to the destination through HandleRequest (see LICE_Requests.h); a
// bitmap that answers 0 - as both bitmaps here always do - is drawn in software through
// PixelData() and RowStride().
#pragma once

#include <cstdint>

typedef uint32_t LICE_pixel;

// Packing and unpacking of the kit's pixel word.
constexpr LICE_pixel LICE_RGBA(unsigned r, unsigned g, unsigned b, unsigned a)
{
  return ((a & 0xffu) << 24) | ((r & 0xffu) << 16) | ((g & 0xffu) << 8) | (b & 0xffu);
}
constexpr unsigned LICE_GETA(LICE_pixel p) { return (p >> 24) & 0xffu; }
constexpr unsigned LICE_GETR(LICE_pixel p) { return (p >> 16) & 0xffu; }
constexpr unsigned LICE_GETG(LICE_pixel p) { return (p >> 8) & 0xffu; }
constexpr unsigned LICE_GETB(LICE_pixel p) { return p & 0xffu; }

// The mode word of every drawing routine: a combine mode in the low byte, flags above.
enum : int
{
  LICE_BLIT_MODE_COPY = 0,
  LICE_BLIT_MODE_ADD = 1,
  LICE_BLIT_MODE_DODGE = 2,
  LICE_BLIT_MODE_MUL = 3,
  LICE_BLIT_MODE_OVERLAY = 4,
  LICE_BLIT_MODE_HSVADJ = 5,
  LICE_BLIT_MODE_MASK = 0xff,
  LICE_BLIT_FILTER_BILINEAR = 0x100, // scaled and rotated blits sample bilinearly
  LICE_BLIT_USE_ALPHA = 0x10000      // the source's alpha scales the opacity
};

class LICE_IBitmap
{
public:
  virtual ~LICE_IBitmap() {}

  // First row; null for a bitmap without pixels (0 x 0).
  virtual LICE_pixel* PixelData() = 0;
  virtual int PixelWidth() = 0;
  virtual int PixelHeight() = 0;
  // Distance between rows, in pixels (>= the width).
  virtual int RowStride() = 0;
  // Every bitmap of this kit stores its first row first; the routines rely on it.
  virtual bool RowsBottomUp() { return false; }
  // Resizes; true when the size changed. The pixels are undefined afterwards (the
  // software bitmaps clear them to 0).
  virtual bool SetDimensions(int width, int height) = 0;
  // The system drawing context over the pixels; this platform has none (null).
  virtual void* SystemContext() { return nullptr; }
  // The request hook (LICE_Requests.h). 0 = not done, the kit draws in software.
  virtual intptr_t HandleRequest(int requestId, void* data)
  {
    (void)requestId;
    (void)data;
    return 0;
  }
};

// A bitmap in ordinary memory. The row stride is the width rounded up to a multiple of
// the row alignment (in pixels; 4 by default).
class LICE_MemBitmap : public LICE_IBitmap
{
public:
  explicit LICE_MemBitmap(int width = 0, int height = 0, int rowAlignment = 4);
  ~LICE_MemBitmap() override;
  LICE_MemBitmap(const LICE_MemBitmap&) = delete;
  LICE_MemBitmap& operator=(const LICE_MemBitmap&) = delete;

  LICE_pixel* PixelData() override { return mPixels; }
  int PixelWidth() override { return mWidth; }
  int PixelHeight() override { return mHeight; }
  int RowStride() override { return mStride; }
  // A size the memory cannot hold (or a negative one) leaves a 0 x 0 bitmap.
  bool SetDimensions(int width, int height) override;

private:
  LICE_pixel* mPixels = nullptr;
  int mWidth = 0;
  int mHeight = 0;
  int mStride = 0;
  int mAlignment = 4;
};

// The kit's bitmap "over a system drawing context". This platform draws everything in
// software, so it is a memory bitmap whose SystemContext is null; it exists so that the
// GPU-backed system bitmap has the memory side the editor expects.
class LICE_SysBitmap : public LICE_MemBitmap
{
public:
  explicit LICE_SysBitmap(int width = 0, int height = 0) : LICE_MemBitmap(width, height, 4) {}
};
