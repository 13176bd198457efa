// Scrolling spectrograms inside the graph's frame: a CWSpectrogram3 that keeps receiving
// lines, drawn so that the picture moves smoothly to the left at the pace of the signal
// rather than one line per graph frame. Lines are handed to the view, which queues them
// and moves them into the store frame by frame, and the image is shifted right by the part
// of a line that, by the monotonic clock, has not yet scrolled in. The image is the
// store's float image mapped through its colour map by the renderer, as in
// SpectrogramDisplay.
//
// Pace: each frame the line credit gains the lines the clock says are due (the frame's
// milliseconds times LinesPerSecond; one line a frame while the rate is unknown), the
// lines moved into the store are taken off it, and an empty queue lets it bank no more than
// one buffer's worth (overlapping lines). So lines reach the store as fast as the signal
// makes them, a burst is spread over the frames its lines stand for, and the queue is never
// flushed at once unless a stalled frame really is that far behind.
//
// The two classes differ only in how they size the image: SpectrogramDisplayScroll has one
// column per line the store holds, widens its rectangle by 8 lines to the left and jumps
// once the shift passes 8 lines; SpectrogramDisplayScroll2 has one column per line of the
// store's capacity (so it wants a store pre-filled with silence), and 1 line for both.
//
// Threads and locks: the graph calls the view on the editor's thread. PrepareImages and
// ComputeScrollOffset read and write the store and the queues (they move pending lines into
// the store): under the plug-in mutex, which an owner feeding AddLine from another thread
// holds as well. UploadImages, Draw and DrawAtOffset need the context current; DrawAtOffset
// reads only the view's own fields. AddLine allocates only while the queues grow.
#pragma once

#include "graphs/SpectrogramImages.h"
#include "graphs/SpectrogramLines.h"
#include "platform/base/WDL_TypedBuf.h"

#include <cstdint>

class CWSpectrogram3;
class IPlugBase;
struct VectorContext;

class ScrollingSpectrogramDisplay
{
public:
  virtual ~ScrollingSpectrogramDisplay();
  ScrollingSpectrogramDisplay(const ScrollingSpectrogramDisplay&) = delete;
  ScrollingSpectrogramDisplay& operator=(const ScrollingSpectrogramDisplay&) = delete;

  // Not owned. The rectangle is widened to the left by the view's margin of lines and by
  // 0.0025 to the right. Makes the view visible and schedules a full refresh, colour map
  // included.
  void SetSpectrogram(CWSpectrogram3* spectrogram, double x0, double y0, double x1, double y1);
  void SetRendererContext(VectorContext* context) { mContext = context; }
  // Lines per bufferSize samples; a buffer size of 0 or less is refused.
  void SetFftParams(int bufferSize, int overlapping, double sampleRate);
  // Queues copies; at most twice the store's capacity stay pending (no limit for a
  // capacity below 0). Without a store the line is dropped.
  void AddLine(const WDL_TypedBuf<double>& magnitudes, const WDL_TypedBuf<double>& phases);
  void SetScrolling(bool on) { mScrolling = on; }
  void SetVisible(bool visible) { mVisible = visible; }
  void MarkChanged(bool dataChanged);
  void MarkColorMapChanged(bool colorMapChanged);
  void Reset();
  void ClearPendingLines();

  // Always true: a scrolling view asks for the next frame.
  bool UpdateImages();
  void PrepareImages();
  void UploadImages();
  // The shift of this frame (pixels): moves due pending lines into the store while
  // scrolling is on; the last shift while it is off.
  double ComputeScrollOffset(int width);
  // ComputeScrollOffset, then DrawAtOffset.
  void Draw(int width, int height);
  // The image at the last computed shift.
  void DrawAtOffset(int width, int height);
  void ReleaseImages();

  // For tests and the graph.
  bool IsVisible() const { return mVisible; }
  int PendingLines() const { return mPendingMagnitudes.Size(); }
  double Lag() const { return mLag; }
  double LineCredit() const { return mLineCredit; }
  double Offset() const { return mOffset; }
  double LinesPerSecond() const;
  void GetBounds(double* x0, double* y0, double* x1, double* y1) const;
  const SpectrogramImage& Image() const { return mImage; }
  const SpectrogramImage& ColorMapImage() const { return mColorMapImage; }
  // Tests only: the millisecond clock the shift is timed by (the monotonic clock by default).
  void SetClockForTesting(int64_t (*clock)())
  {
    mClock = clock;
    mLastTime = clock();
  }

protected:
  // Image columns from the store's lines (false) or from its capacity (true); the left
  // margin and the jump threshold, in lines.
  ScrollingSpectrogramDisplay(IPlugBase* plugin, VectorContext* context, bool columnsFromCapacity, double marginLines);

private:
  // The image width in columns (L), 0 without a store.
  int Columns() const;
  void ConsumePendingLines(double x);
  void RestartLag();

  const bool mColumnsFromCapacity;
  const double mMarginLines;

  VectorContext* mContext;
  CWSpectrogram3* mSpectrogram = nullptr;
  double mX0 = 0.0, mY0 = 0.0, mX1 = 1.0, mY1 = 1.0;
  SpectrogramImage mImage;
  SpectrogramPixels mImageData;
  bool mNeedsUpdate = false;
  bool mDataChanged = false;
  bool mColorMapChanged = false;
  bool mVisible = false;
  SpectrogramImage mColorMapImage;
  WDL_TypedBuf<unsigned char> mColorMapData;
  int mBufferSize = 2048;
  int mOverlapping = 0;
  double mSampleRate = 44100.0;
  uint64_t mLastLinesAdded = 0;
  int64_t mLastTime;
  double mLag = 0.0;
  SpectrogramLineQueue mPendingMagnitudes;
  SpectrogramLineQueue mPendingPhases;
  double mLineCredit = 0.0;
  [[maybe_unused]] IPlugBase* mPlugin; // kept from construction; nothing here reads it yet
  bool mWasScrolling = false;
  double mOffset = 0.0;
  bool mScrolling = false;

  bool mUploadImage = false, mUploadColorMap = false;
  int64_t (*mClock)();
};

class SpectrogramDisplayScroll : public ScrollingSpectrogramDisplay
{
public:
  SpectrogramDisplayScroll(IPlugBase* plugin, VectorContext* context);
};

class SpectrogramDisplayScroll2 : public ScrollingSpectrogramDisplay
{
public:
  SpectrogramDisplayScroll2(IPlugBase* plugin, VectorContext* context);
};
