/*
 * Paces lines from a queue into the store and shifts the drawn image to hide their stepwise
 * arrival. Two counts in lines drive this: mLineCredit says how many queued lines may move, and
 * mLag how far the picture trails what the store has received. ComputeScrollOffset updates both
 * and leaves the shift in mOffset for DrawAtOffset. Moving lines into the store raises no mark, so
 * the image shows them only after MarkChanged(true) and another refresh.
 */
#include "graphs/SpectrogramDisplayScroll.h"

#include "graphs/CWSpectrogram3.h"
#include "platform/os/Clock.h"
#include "platform/vg/VectorKit.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr double kRightMargin = 0.0025; // of the frame's width
} // namespace

// Members are initialised in the order they are declared, mLastTime before mClock, so mLastTime
// has to call MonotonicClockMs directly.
ScrollingSpectrogramDisplay::ScrollingSpectrogramDisplay(IPlugBase* plugin, VectorContext* context,
                                                         bool columnsFromCapacity, double marginLines)
  : mColumnsFromCapacity(columnsFromCapacity),
    mMarginLines(marginLines),
    mContext(context),
    mColorMapData(4096),
    mLastTime(MonotonicClockMs()),
    mPlugin(plugin),
    mClock(MonotonicClockMs)
{
}

ScrollingSpectrogramDisplay::~ScrollingSpectrogramDisplay()
{
  mImage.Release(mContext);
  mColorMapImage.Release(mContext);
}

SpectrogramDisplayScroll::SpectrogramDisplayScroll(IPlugBase* plugin, VectorContext* context)
  : ScrollingSpectrogramDisplay(plugin, context, false, 8.0)
{
}

SpectrogramDisplayScroll2::SpectrogramDisplayScroll2(IPlugBase* plugin, VectorContext* context)
  : ScrollingSpectrogramDisplay(plugin, context, true, 1.0)
{
}

int ScrollingSpectrogramDisplay::Columns() const
{
  if (!mSpectrogram) return 0;
  // A capacity below 1 (no limit) gives no columns rather than a negative count.
  return mColumnsFromCapacity ? std::max(0, mSpectrogram->GetMaxLines()) : mSpectrogram->GetNumLines();
}

void ScrollingSpectrogramDisplay::SetSpectrogram(CWSpectrogram3* spectrogram, double x0, double y0, double x1,
                                                 double y1)
{
  mSpectrogram = spectrogram;
  const int columns = Columns();
  // The extra width on the left keeps that edge covered while the image is shifted right. With 400
  // columns and 8 lines it is 0.02 of the frame, just what a shift of 8 lines uses up. The column
  // count is the one at this call; later growth of the store does not move the edge.
  mX0 = (columns > 0) ? x0 - mMarginLines / double(columns) : x0;
  mY0 = y0;
  mX1 = x1 + kRightMargin;
  mY1 = y1;
  mVisible = mNeedsUpdate = mDataChanged = true;
  // The first images are coloured: without this the colour map waited for a mark.
  mColorMapChanged = true;
  // Lines the store already holds are not counted as newly arrived, so the view starts without
  // lag.
  mLastLinesAdded = spectrogram ? spectrogram->GetTotalLinesAdded() : 0;
  mLineCredit = mOverlapping;
}

void ScrollingSpectrogramDisplay::SetFftParams(int bufferSize, int overlapping, double sampleRate)
{
  if (bufferSize <= 0) return;
  mBufferSize = bufferSize;
  mSampleRate = sampleRate;
  // Only a changed overlap restarts the credit; repeating the same settings grants nothing extra.
  if (overlapping != mOverlapping) mLineCredit = overlapping;
  mOverlapping = overlapping;
}

void ScrollingSpectrogramDisplay::AddLine(const WDL_TypedBuf<double>& magnitudes, const WDL_TypedBuf<double>& phases)
{
  if (!mSpectrogram) return;
  mPendingMagnitudes.PushBack(magnitudes);
  mPendingPhases.PushBack(phases);
  const int capacity = mSpectrogram->GetMaxLines();
  if (capacity < 0) return;
  // The oldest lines go first, and from both queues together: ConsumePendingLines tests only the
  // magnitudes for emptiness and relies on the two being equally long. A capacity of 0 leaves
  // nothing queued.
  while (mPendingMagnitudes.Size() > 2 * capacity)
  {
    mPendingMagnitudes.PopFront();
    mPendingPhases.PopFront();
  }
}

void ScrollingSpectrogramDisplay::MarkChanged(bool dataChanged)
{
  mNeedsUpdate = true;
  if (dataChanged) mDataChanged = true;
}

void ScrollingSpectrogramDisplay::MarkColorMapChanged(bool colorMapChanged)
{
  mNeedsUpdate = true;
  if (colorMapChanged) mColorMapChanged = true;
}

void ScrollingSpectrogramDisplay::Reset()
{
  mImageData.Clear();
  mNeedsUpdate = mDataChanged = mColorMapChanged = true;
  mLastLinesAdded = 0;
  mLastTime = mClock();
  mLag = 0.0;
  // Unlike RestartLag, this gives no credit to start with. The queued lines stay;
  // ClearPendingLines is what drops them.
  mLineCredit = 0.0;
}

void ScrollingSpectrogramDisplay::RestartLag()
{
  mLag = 0.0;
  // One buffer's worth of credit lets the next buffer's lines pass without waiting for the clock.
  mLineCredit = mOverlapping;
}

void ScrollingSpectrogramDisplay::ClearPendingLines()
{
  RestartLag();
  mPendingMagnitudes.Clear();
  mPendingPhases.Clear();
}

bool ScrollingSpectrogramDisplay::UpdateImages()
{
  PrepareImages();
  UploadImages();
  return true;
}

void ScrollingSpectrogramDisplay::PrepareImages()
{
  if (!mNeedsUpdate || !mSpectrogram) return;
  const int columns = Columns(), height = mSpectrogram->GetHeight();
  if (columns == 0)
  {
    mImageData.CopyFrom(*mSpectrogram, 1, height);
    mUploadImage = true;
    mNeedsUpdate = mDataChanged = false; // the colour map stays marked
    return;
  }
  if (mDataChanged)
  {
    mImageData.CopyFrom(*mSpectrogram, columns, height);
    mUploadImage = true;
  }
  if (mColorMapChanged)
  {
    mSpectrogram->GetColorMapImageData(mColorMapData);
    mUploadColorMap = true;
  }
  mNeedsUpdate = mDataChanged = mColorMapChanged = false;
}

void ScrollingSpectrogramDisplay::UploadImages()
{
  // The flags stay raised without a context, so the copies are uploaded once there is one.
  if (!mContext) return;
  if (mUploadImage) mImage.Upload(mContext, mImageData);
  if (mUploadColorMap) mColorMapImage.UploadColorMap(mContext, mColorMapData);
  mUploadImage = mUploadColorMap = false;
}

double ScrollingSpectrogramDisplay::LinesPerSecond() const
{
  // For example, 4 lines per 2048 samples at 44100 Hz make about 86.1 lines a second.
  return mBufferSize > 0 ? mOverlapping * mSampleRate / mBufferSize : 0.0;
}

void ScrollingSpectrogramDisplay::ConsumePendingLines(double x)
{
  // Needs a store, which the caller checks. Only whole lines move, and the count is capped before
  // the conversion so that a huge credit still fits the integer.
  const double total = mLineCredit + x;
  const double whole = (total > 0.0) ? std::floor(total) : 0.0;
  const long long n = (long long)std::min(whole, 1e9);
  long long moved = 0;
  for (; moved < n && !mPendingMagnitudes.Empty(); moved++)
  {
    mSpectrogram->AddLine(mPendingMagnitudes.Front(), mPendingPhases.Front());
    mPendingMagnitudes.PopFront();
    mPendingPhases.PopFront();
  }
  // The lines moved are paid for; what an empty queue leaves unspent is banked up to one
  // buffer's worth, so a quiet spell cannot save up a flood.
  const double bank = std::max(1.0, double(mOverlapping));
  // With an overlap of 4 and a total of 5.4, five queued lines all move and leave 0.4; three
  // queued lines leave 2.4; an empty queue leaves 4, the bank's limit.
  mLineCredit = (total > 0.0) ? std::min(total - double(moved), std::max(bank, total - whole)) : 0.0;
}

double ScrollingSpectrogramDisplay::ComputeScrollOffset(int width)
{
  const int64_t now = mClock();
  const double dt = double(now - mLastTime);
  // Taken even while scrolling is off, so the time spent switched off is not charged to the first
  // frame after it.
  mLastTime = now;
  if (!mScrolling)
  {
    mWasScrolling = false;
    return mOffset;
  }
  if (!mWasScrolling)
  {
    // Scrolling has just been switched on: what queued up meanwhile is dropped.
    mPendingMagnitudes.Clear();
    mPendingPhases.Clear();
    RestartLag();
  }
  mWasScrolling = true;

  // The lag falls by the lines the elapsed time stands for and rises by those the store gained
  // since the last call. At 86.1 lines a second, a lag of 2 drops to about 0.28 in 20 ms, and 4
  // new lines make it 4.28. The totals are subtracted as doubles, so a store whose count went back
  // gives a negative step, held at 0, and not a huge unsigned one.
  mLag -= dt / 1000.0 * LinesPerSecond();
  const uint64_t total = mSpectrogram ? mSpectrogram->GetTotalLinesAdded() : mLastLinesAdded;
  mLag = std::max(0.0, mLag + (double(total) - double(mLastLinesAdded)));
  // Read before this frame's pending lines move, so those enter the lag on the next call.
  mLastLinesAdded = total;
  const int columns = Columns();
  const double pixelsPerLine = (columns > 0) ? double(width) / columns : 0.0;
  // Lines go into the store at the signal's pace (one a frame while the pace is unknown).
  const double rate = LinesPerSecond();
  if (mSpectrogram) ConsumePendingLines(rate > 0.0 ? dt / 1000.0 * rate : 1.0);
  // With 400 columns over 800 pixels a line is 2 pixels wide, so a lag of 4.28 lines shifts the
  // image by 8.56 pixels; a margin of 8 lines allows 16.
  double s = mLag * pixelsPerLine;
  if (s > mMarginLines * pixelsPerLine)
  {
    // Further behind than the margin: the picture jumps instead of lagging further.
    RestartLag();
    s = 0.0;
  }
  mOffset = s;
  return s;
}

void ScrollingSpectrogramDisplay::Draw(int width, int height)
{
  // A hidden view neither moves lines nor reads the clock here, so the first Draw after it is
  // shown again sees the whole gap as one frame.
  if (!mVisible) return;
  ComputeScrollOffset(width);
  DrawAtOffset(width, height);
}

void ScrollingSpectrogramDisplay::DrawAtOffset(int width, int height)
{
  if (!mVisible || !mContext) return;
  const float x = float(mX0 * width + mOffset), y = float(mY0 * height);
  const float w = float((mX1 - mX0) * width), h = float((mY1 - mY0) * height);
  PushDrawState(mContext);
  SetFillColorMap(mContext, mColorMapImage.Id());
  SetAreaPaint(mContext, MakeImagePaint(mContext, x, y, w, h, 0.0f, mImage.Id(), 1.0f));
  StartPath(mContext);
  AddRectangle(mContext, x, y, w, h);
  FillCurrentPath(mContext);
  PopDrawState(mContext);
}

void ScrollingSpectrogramDisplay::ReleaseImages()
{
  mImage.Release(mContext);
  mColorMapImage.Release(mContext);
  mContext = nullptr;
  mImageData.Clear();
  mColorMapData.Resize(0);
  mUploadImage = mUploadColorMap = false;
  mNeedsUpdate = mDataChanged = mColorMapChanged = true;
}

void ScrollingSpectrogramDisplay::GetBounds(double* x0, double* y0, double* x1, double* y1) const
{
  if (x0) *x0 = mX0;
  if (y0) *y0 = mY0;
  if (x1) *x1 = mX1;
  if (y1) *y1 = mY1;
}
