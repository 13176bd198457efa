// What the spectrogram views keep of a store for drawing: the pixels copied out of it
// (under the plug-in mutex, where the store is written) and the images made from them in
// the vector context (context current, no lock needed). An image is replaced in place while
// its size stays and made anew when the size changes: an in-place update of another size
// would read past the pixels handed over.
#pragma once

#include "platform/base/WDL_TypedBuf.h"

class CWSpectrogram3;
struct VectorContext;

// The store's float image, width x height (zeros where the store has nothing).
struct SpectrogramPixels
{
  WDL_TypedBuf<float> values{4096};
  int width = 0;
  int height = 0;

  // Sizes 0 when the values cannot be sized.
  void CopyFrom(CWSpectrogram3& store, int width, int height);
  void Clear();
};

class SpectrogramImage
{
public:
  int Id() const { return mId; }
  int Width() const { return mWidth; }
  int Height() const { return mHeight; }
  // A SingleFloatChannel image of the pixels. False when the image could not be made (it is
  // then none).
  bool Upload(VectorContext* context, const SpectrogramPixels& pixels);
  // A colour-map table (R, G, B, A entries) as a one-row image sampled nearest.
  bool UploadColorMap(VectorContext* context, const WDL_TypedBuf<unsigned char>& table);
  // Releases the image through the context (when there is one) and forgets it.
  void Release(VectorContext* context);

private:
  template <class Pixel>
  bool Upload(VectorContext* context, int width, int height, int imageFlags, const Pixel* pixels);

  int mId = 0;
  int mWidth = 0;
  int mHeight = 0;
};
