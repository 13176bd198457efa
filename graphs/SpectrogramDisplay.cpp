/*
 * Turns a spectrogram store into images and draws them as two layers that zoom separately but
 * translate together. Changes travel in two stages: marks say what to copy from the store, and
 * PrepareImages swaps them for upload flags, which UploadImages clears once the renderer has the
 * pixels. Each layer's place is an interval in frame widths, (0, 1) being the unzoomed picture.
 * The visible range is worked out from the background's interval, not the front one's.
 */
#include "graphs/SpectrogramDisplay.h"

#include "graphs/CWSpectrogram3.h"
#include "graphs/MiniView.h"
#include "platform/vg/VectorKit.h"

#include <algorithm>

namespace
{
// The interval (s, e) zoomed to z widths round c, the point under c staying there.
void ZoomInterval(double* s, double* e, double c, double z)
{
  // Written as a negation so that NaN is refused along with zero and negative widths.
  if (!(z > 0.0)) return;
  const double w = *e - *s;
  // t is where c lies within the interval, and it is the same afterwards. With (0, 1), c = 0.25
  // and z = 2, t is 0.25 and the result (-0.25, 1.75). An interval of no width has no such place,
  // so it opens evenly round c.
  const double t = (w != 0.0) ? (c - *s) / w : 0.5;
  *s = c - t * z;
  *e = c + (1.0 - t) * z;
}
} // namespace

SpectrogramDisplay::SpectrogramDisplay(VectorContext* context) : mContext(context), mColorMapData(4096)
{
}

SpectrogramDisplay::~SpectrogramDisplay()
{
  mImage.Release(mContext);
  mColorMapImage.Release(mContext);
  mBackgroundImage.Release(mContext);
  delete mMiniView;
}

void SpectrogramDisplay::SetSpectrogram(CWSpectrogram3* spectrogram, double x0, double y0, double x1, double y1)
{
  mSpectrogram = spectrogram;
  mX0 = x0;
  mY0 = y0;
  mX1 = x1;
  mY1 = y1;
  mVisible = mNeedsUpdate = mDataChanged = mRefreshBackground = true;
}

void SpectrogramDisplay::MarkChanged(bool dataChanged, bool refreshBackground)
{
  mNeedsUpdate = true;
  if (dataChanged) mDataChanged = true;
  if (refreshBackground) mRefreshBackground = true;
}

bool SpectrogramDisplay::UpdateImages()
{
  PrepareImages();
  return UploadImages();
}

void SpectrogramDisplay::PrepareImages()
{
  // Returning here leaves the marks raised, so a change marked before a store is set is still
  // copied later.
  if (!mNeedsUpdate || !mSpectrogram) return;
  const int lines = mSpectrogram->GetNumLines(), height = mSpectrogram->GetHeight();
  if (lines == 0)
  {
    // A store without lines shows one column of zeros; the colour map stays as it is.
    mImageData.CopyFrom(*mSpectrogram, 1, height);
    mUploadImage = mUploadBackground = true;
  }
  else
  {
    if (mDataChanged)
    {
      mImageData.CopyFrom(*mSpectrogram, lines, height);
      mUploadImage = true;
      // The background takes new pixels only when its own mark is raised too; otherwise it keeps
      // its older picture while the front image moves on.
      if (mRefreshBackground) mUploadBackground = true;
    }
    // Fetched at every refresh of a store with lines, whatever the marks, so MarkChanged(false,
    // false) is enough to show new colours.
    mSpectrogram->GetColorMapImageData(mColorMapData);
    mUploadColorMap = true;
  }
  mNeedsUpdate = mDataChanged = mRefreshBackground = false;
}

bool SpectrogramDisplay::UploadImages()
{
  // Without a context the upload flags stay raised, and the copies wait for a later call.
  if (!mContext || !(mUploadImage || mUploadBackground || mUploadColorMap)) return false;
  if (mUploadImage) mImage.Upload(mContext, mImageData);
  if (mUploadBackground) mBackgroundImage.Upload(mContext, mImageData);
  if (mUploadColorMap) mColorMapImage.UploadColorMap(mContext, mColorMapData);
  mUploadImage = mUploadBackground = mUploadColorMap = false;
  return true;
}

void SpectrogramDisplay::DrawLayer(int image, double start, double end, int width, int height)
{
  const float x = float(mX0 * width), y = float(mY0 * height);
  const float w = float((mX1 - mX0) * width), h = float((mY1 - mY0) * height);
  // The paint and the rectangle both pass through the zoom's transform when the paint is set.
  const VectorPaint paint = MakeImagePaint(mContext, x, y, w, h, 0.0f, image, float(mAlpha));
  ResetTransform(mContext);
  // Maps a pixel x to start * width + (end - start) * x. With the interval (-0.5, 1.5) and a width
  // of 800, pixel 200 lands on 0 and pixel 600 on 800, so the middle half fills the frame.
  TranslateTransform(mContext, float(start * width), 0.0f);
  ScaleTransform(mContext, float(end - start), 1.0f);
  StartPath(mContext);
  AddRectangle(mContext, x, y, w, h);
  SetAreaPaint(mContext, paint);
  FillCurrentPath(mContext);
  ResetTransform(mContext);
}

void SpectrogramDisplay::Draw(int width, int height)
{
  if (!mVisible || !mContext) return;
  PushDrawState(mContext);
  SetFillColorMap(mContext, mColorMapImage.Id());
  // The background goes first so that the front layer covers it; one colour map serves both.
  if (mDrawBackground) DrawLayer(mBackgroundImage.Id(), mBgZoomStart, mBgZoomEnd, width, height);
  DrawLayer(mImage.Id(), mZoomStart, mZoomEnd, width, height);
  PopDrawState(mContext);
}

void SpectrogramDisplay::DrawMiniView(int width, int height)
{
  if (mMiniView) mMiniView->Draw(mContext, width, height);
}

void SpectrogramDisplay::ReleaseImages()
{
  // The images must go while mContext still names the context they were made in. The copies are
  // dropped as well, so the upload flags are lowered and all the marks raised to have everything
  // copied again.
  mImage.Release(mContext);
  mColorMapImage.Release(mContext);
  mBackgroundImage.Release(mContext);
  mContext = nullptr;
  mImageData.Clear();
  mColorMapData.Resize(0);
  mUploadImage = mUploadBackground = mUploadColorMap = false;
  mNeedsUpdate = mDataChanged = mRefreshBackground = true;
}

void SpectrogramDisplay::ResetImageData()
{
  mImageData.Clear();
  // The background's mark is not raised here, so that layer is not asked to follow.
  mNeedsUpdate = mDataChanged = true;
}

bool SpectrogramDisplay::IsPointInside(int x, int y, int width, int height) const
{
  if (width <= 0 || height <= 0) return false;
  const double u = double(x) / width, v = 1.0 - double(y) / height;
  return mX0 <= u && u <= mX1 && mY0 <= v && v <= mY1;
}

void SpectrogramDisplay::ToSpectrogramCoordinates(int x, int y, int width, int height, double* u, double* v) const
{
  const double w = mX1 - mX0, h = mY1 - mY0;
  if (u) *u = (width > 0 && w != 0.0) ? (double(x) / width - mX0) / w : 0.0;
  if (v) *v = (height > 0 && h != 0.0) ? (double(y) / height - mY0) / h : 0.0;
}

void SpectrogramDisplay::ResetZoomAndTranslation()
{
  mZoomStart = mBgZoomStart = 0.0;
  mZoomEnd = mBgZoomEnd = 1.0;
  mZoomCentre = 0.5;
  mTranslation = 0.0;
}

void SpectrogramDisplay::ResetZoom()
{
  // Only the front interval returns to the full frame; the background, the zoom centre and the
  // translation stay.
  mZoomStart = 0.0;
  mZoomEnd = 1.0;
}

void SpectrogramDisplay::SetZoom(double z) { ZoomInterval(&mZoomStart, &mZoomEnd, mZoomCentre, z); }

void SpectrogramDisplay::SetBackgroundZoom(double z) { ZoomInterval(&mBgZoomStart, &mBgZoomEnd, mZoomCentre, z); }

bool SpectrogramDisplay::SetTranslation(double t)
{
  // t is a total, and the intervals move by its difference from the last accepted one: after 0.1,
  // a call with 0.3 moves them by 0.2. A refused call leaves mTranslation alone, so the next
  // difference is still measured from the accepted value.
  const double d = t - mTranslation;
  if ((mBgZoomStart > 1.0 && d > 0.0) || (mBgZoomEnd < 0.0 && d < 0.0)) return false;
  mTranslation = t;
  mZoomStart += d;
  mZoomEnd += d;
  mBgZoomStart += d;
  mBgZoomEnd += d;
  return true;
}

void SpectrogramDisplay::GetVisibleRangeUnclamped(double* start, double* end) const
{
  const double s = mBgZoomStart, e = mBgZoomEnd, w = e - s;
  if (w == 0.0)
  {
    if (start) *start = 0.0;
    if (end) *end = 1.0;
    return;
  }
  // The frame's edges 0 and 1 expressed within the background interval: (-0.5, 1.5) is 2 wide and
  // gives 0.25 and 0.75. An interval of no width was answered above, as it cannot be divided by.
  if (start) *start = -s / w;
  if (end) *end = 1.0 - (e - 1.0) / w;
}

void SpectrogramDisplay::GetVisibleRange(double* start, double* end) const
{
  double s = 0.0, e = 1.0;
  GetVisibleRangeUnclamped(&s, &e);
  // An end of the picture lying inside the frame counts as fully visible: (0.2, 0.8) gives about
  // -0.33 and 1.33 unclamped, and 0 and 1 here.
  if (start) *start = (mBgZoomStart < 0.0) ? std::min(1.0, std::max(0.0, s)) : 0.0;
  if (end) *end = (mBgZoomEnd >= 1.0) ? std::min(1.0, std::max(0.0, e)) : 1.0;
}

void SpectrogramDisplay::MoveBackgroundTo(double a, double b)
{
  const double s = mBgZoomStart, w = mBgZoomEnd - mBgZoomStart;
  mBgZoomStart = -a * w;
  mBgZoomEnd = -b * w;
  // The front interval and the zoom centre shift by as much as the background's start did, which
  // keeps their distances from it.
  const double d = mBgZoomStart - s;
  mZoomStart += d;
  mZoomEnd += d;
  mZoomCentre += d;
}

void SpectrogramDisplay::SetMiniView(int maxPoints, double x0, double y0, double x1, double y1)
{
  // Pointers obtained earlier from GetMiniView end here. The new strip starts with the range 0 to
  // 1, so its waveform and range have to be set again.
  delete mMiniView;
  mMiniView = new MiniView(maxPoints, x0, y0, x1, y1);
}

bool SpectrogramDisplay::IsPointInsideMiniView(int x, int y, int width, int height) const
{
  return mMiniView && mMiniView->IsPointInside(x, y, width, height);
}

void SpectrogramDisplay::GetZoom(double* start, double* end) const
{
  if (start) *start = mZoomStart;
  if (end) *end = mZoomEnd;
}

void SpectrogramDisplay::GetBackgroundZoom(double* start, double* end) const
{
  if (start) *start = mBgZoomStart;
  if (end) *end = mBgZoomEnd;
}
