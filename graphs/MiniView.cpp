/*
 * Keeps two independent things for the strip: the range shown and a waveform already laid out in
 * frame fractions. SetRange stores its two ends unchecked, and both the outline and the drag
 * conversion read them as they stand. SetWaveform does all the reducing and scaling, so
 * GetWaveform merely copies the result.
 */
#include "graphs/MiniView.h"

#include "dsp/DspStatistics.h"
#include "dsp/DspUtils.h"
#include "graphs/SpectrogramLines.h"
#include "platform/vg/VectorKit.h"

MiniView::MiniView(int maxPoints, double x0, double y0, double x1, double y1)
  : mX0(x0), mY0(y0), mX1(x1), mY1(y1), mMaxPoints(maxPoints), mWaveform(4096)
{
}

MiniView::~MiniView() {}

void MiniView::Draw(VectorContext* context, int width, int height)
{
  if (!context) return;
  const double xa = (mRangeStart * (mX1 - mX0) + mX0) * width;
  const double xb = (mRangeEnd * (mX1 - mX0) + mX0) * width;
  const double ya = mY0 * height, yb = mY1 * height;
  PushDrawState(context);
  SetLineWidth(context, 2.0f);
  SetLineColour(context, ColourFromBytes(255, 255, 255, 255));
  StartPath(context);
  BeginSubpathAt(context, float(xa), float(ya));
  AddLineSegmentTo(context, float(xb), float(ya));
  AddLineSegmentTo(context, float(xb), float(yb));
  AddLineSegmentTo(context, float(xa), float(yb));
  AddLineSegmentTo(context, float(xa), float(ya));
  StrokeCurrentPath(context);
  PopDrawState(context);
}

bool MiniView::IsPointInside(int x, int y, int width, int height) const
{
  if (width <= 0 || height <= 0) return false;
  // Pixel y grows downwards and the strip's y upwards, so y = 0 gives v = 1.
  const double u = double(x) / width, v = 1.0 - double(y) / height;
  return mX0 <= u && u <= mX1 && mY0 <= v && v <= mY1;
}

void MiniView::SetWaveform(const WDL_TypedBuf<double>& samples)
{
  const int n = samples.GetSize();
  if (n == 0) return;
  mWaveform.Set(samples.Get(), n);
  if (mMaxPoints < n) DecimateLineToCount(mWaveform, mMaxPoints);
  // The peak is taken after decimation, so the values kept are what fills the strip. For a strip
  // from 0.8 to 1.0 and a peak of 0.5 the factor is 0.16: the peak becomes 0.08 round the middle
  // 0.9, reaching 0.98 or 0.82.
  const double peak = DspUtils::LargestAbsValue(mWaveform);
  // A silent waveform has no peak to scale by: its zeros become the middle line.
  if (peak > 0.0) DspUtils::ScaleBy(mWaveform, (mY1 - mY0) / peak * 0.5 * 0.8);
  DspUtils::AddConstant(mWaveform, mY1 - (mY1 - mY0) * 0.5);
}

void MiniView::GetWaveform(WDL_TypedBuf<double>& out) const { out.Set(mWaveform.Get(), mWaveform.GetSize()); }

void MiniView::SetRange(double start, double end)
{
  mRangeStart = start;
  mRangeEnd = end;
}

double MiniView::DragToTranslation(int dx, int width) const
{
  const double shown = mRangeEnd - mRangeStart;
  if (width <= 0 || shown == 0.0) return 0.0;
  // Dragging right gives a negative translation, larger the narrower the range: 50 pixels of 1000
  // over a range 0.25 wide give -0.2.
  return -(double(dx) / width) / shown;
}
