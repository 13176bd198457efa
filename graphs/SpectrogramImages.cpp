/*
 * Carries a store's picture to the graphics side in two steps: CopyFrom fills a plain float array,
 * and an Upload later turns that array, or a colour table, into an image of the vector context.
 * Both public uploads end in one template, which chooses between replacing the pixels and making a
 * new image.
 */
#include "graphs/SpectrogramImages.h"

#include "graphs/CWSpectrogram3.h"
#include "platform/vg/VectorKit.h"

void SpectrogramPixels::CopyFrom(CWSpectrogram3& store, int w, int h)
{
  const int n = (w > 0 && h > 0) ? w * h : 0;
  if (!values.Resize(n) && n > 0)
  {
    Clear();
    return;
  }
  width = w;
  height = h;
  store.GetImageDataFloat(w, h, values.Get());
}

void SpectrogramPixels::Clear()
{
  values.Resize(0);
  width = height = 0;
}

template <class Pixel>
bool SpectrogramImage::Upload(VectorContext* context, int width, int height, int imageFlags, const Pixel* pixels)
{
  if (!context || width <= 0 || height <= 0 || !pixels) return false;
  if (mId && width == mWidth && height == mHeight) return ReplaceImagePixels(context, mId, pixels) != 0;
  Release(context);
  mId = CreateImageFromPixels(context, width, height, imageFlags, pixels);
  if (!mId) return false;
  mWidth = width;
  mHeight = height;
  return true;
}

bool SpectrogramImage::Upload(VectorContext* context, const SpectrogramPixels& pixels)
{
  return Upload(context, pixels.width, pixels.height, SingleFloatChannel, pixels.values.Get());
}

bool SpectrogramImage::UploadColorMap(VectorContext* context, const WDL_TypedBuf<unsigned char>& table)
{
  // Four bytes make one entry, so a table of 1024 bytes gives a row 256 wide; an empty table gives
  // width 0 and is refused.
  return Upload(context, table.GetSize() / 4, 1, NearestSampling, table.Get());
}

void SpectrogramImage::Release(VectorContext* context)
{
  if (mId && context) ReleaseImage(context, mId);
  mId = 0;
  mWidth = mHeight = 0;
}
