/*
 * Stores a curve's points as two parallel buffers and offers several ways to fill them: whole
 * arrays, an even spread of x, one point picked by a fraction, or a push at the end that scrolls
 * the oldest out. mNumValues is the intended length, but SetValues can leave the buffers longer or
 * shorter, so code that indexes them checks their real sizes. CopyForDrawing takes a snapshot of
 * the points and drawing options into another curve.
 */
#include "graphs/GraphCurve4.h"

#include "dsp/DspArithmetic.h"
#include "dsp/DspUtils.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
// i / (m - 1) of the way from min to max; a single value sits at min instead of 0 / 0.
void Spread(WDL_TypedBuf<double>& x, int m, double min, double max)
{
  // With m = 5, min = 0 and max = 10 the values are 0, 2.5, 5, 7.5 and 10.
  double* p = x.Get();
  for (int i = 0; i < m; ++i)
  {
    const double t = (m > 1) ? double(i) / double(m - 1) : 0.0;
    p[i] = min + t * (max - min);
  }
}
} // namespace

GraphCurve4::GraphCurve4(int pointCount) : mNumValues(std::max(pointCount, 0))
{
  SetNumValues(mNumValues);
}

GraphCurve4::~GraphCurve4() = default;

void GraphCurve4::SetDescription(const char* text, const int colour[4])
{
  // The old buffer is freed before text is read, so text must not be this curve's own
  // Description().
  mDescription.reset();
  if (!text) return; // no description: the legend leaves the curve out
  // The trailing () zero-fills the buffer. Copying at most 255 bytes therefore leaves a
  // terminating zero even when text is longer.
  mDescription.reset(new char[kDescriptionBytes]());
  std::strncpy(mDescription.get(), text, kDescriptionBytes - 1);
  // A null colour keeps the previous one.
  if (colour) std::copy(colour, colour + 4, mDescriptionColour.begin());
}

void GraphCurve4::SetNumValues(int n)
{
  mNumValues = std::max(n, 0);
  // One more than the points: PushValue appends before it drops the oldest.
  mXValues.Reserve(mNumValues + 1);
  mYValues.Reserve(mNumValues + 1);
  mXValues.Resize(mNumValues);
  mYValues.Resize(mNumValues);
  // Earlier points are lost on every resize. Zeros count as real points; call Clear to get
  // undefined ones.
  DspUtils::ZeroFill(mXValues);
  DspUtils::ZeroFill(mYValues);
}

// The sizes stay, so later pushes displace the markers one by one from the front.
void GraphCurve4::Clear()
{
  DspUtils::FillWith(mXValues, NoValueMarker);
  DspUtils::FillWith(mYValues, NoValueMarker);
}

void GraphCurve4::FillY(double v)
{
  DspUtils::FillWith(mYValues, v);
}

void GraphCurve4::SetYScale(bool inDb, double min, double max)
{
  mYdB = inDb;
  mMinY = min;
  mMaxY = max;
}

void GraphCurve4::SetXScale(bool logarithmic, double min, double max)
{
  mXdB = logarithmic;
  mMinX = min;
  mMaxX = max;
}

void GraphCurve4::SpreadX(double min, double max)
{
  Spread(mXValues, mXValues.GetSize(), min, max);
}

void GraphCurve4::SpreadXPixels(double width)
{
  double* x = mXValues.Get();
  const int m = mXValues.GetSize();
  for (int i = 0; i < m; ++i)
  {
    // Divides by the point count, not the stored size: with 5 points, 3 stored values and width
    // 100, x is 0, 25, 50.
    const double t = (mNumValues > 1) ? double(i) / double(mNumValues - 1) : 0.0;
    x[i] = t * width;
  }
}

void GraphCurve4::SetYValuesLinearX(const WDL_TypedBuf<double>& values, double min, double max)
{
  const int m = values.GetSize();
  // A mismatched count leaves the curve untouched.
  if (m != mYValues.GetSize()) return;
  if (&values != &mYValues) mYValues.Set(values.Get(), m); // its own y stays as it is
  mXValues.Resize(m);
  Spread(mXValues, m, min, max);
}

// With 5 points, t = 0.5 gives index 2, 0.99 gives 3 and 1 gives 4. Truncation goes toward zero,
// so t = -0.1 still lands on index 0.
void GraphCurve4::SetPointAt(double t, double x, double y)
{
  // Tested as a double before the conversion: NaN or a huge t never becomes an index.
  const double index = std::trunc(double(mNumValues - 1) * t);
  const int stored = std::min(mXValues.GetSize(), mYValues.GetSize());
  // Written as a negated test because every comparison with NaN is false, which makes NaN return
  // here.
  if (!(index >= 0.0 && index < double(std::min(mNumValues, stored)))) return;
  const int i = int(index);
  mXValues.Get()[i] = x;
  mYValues.Get()[i] = y;
}

void GraphCurve4::PushValue(double x, double y)
{
  if (mSmoothPushes)
  {
    // One smoother step per push, so the stored y follows its target gradually.
    mParamSmoother.SetTarget(y);
    mParamSmoother.Step();
    y = mParamSmoother.CurrentValue();
  }
  mXValues.Add(x);
  mYValues.Add(y);
  const int m = mYValues.GetSize();
  // Dropping only when both sizes agree keeps the pairs aligned. With a count of 4 and 7 stored
  // points, a push makes 8 and drops 4.
  if (m > mNumValues && m == mXValues.GetSize())
  {
    const int drop = m - mNumValues;
    DspUtils::DropFront(mXValues, drop);
    DspUtils::DropFront(mYValues, drop);
  }
}

void GraphCurve4::SetValues(const WDL_TypedBuf<double>& xs, const WDL_TypedBuf<double>& ys)
{
  // Taken before either buffer changes, since xs or ys may be the curve's own. mNumValues is left
  // alone.
  const int m = std::min(xs.GetSize(), ys.GetSize());
  if (&xs != &mXValues) mXValues.Set(xs.Get(), m);
  else mXValues.Resize(m);
  if (&ys != &mYValues) mYValues.Set(ys.Get(), m);
  else mYValues.Resize(m);
}

// Fields are copied one by one, so a new drawing option must be added here or the copy keeps its
// old value.
void GraphCurve4::CopyForDrawing(const GraphCurve4& from)
{
  if (&from == this) return;
  if (from.mDescription)
  {
    if (!mDescription) mDescription.reset(new char[kDescriptionBytes]());
    std::memcpy(mDescription.get(), from.mDescription.get(), kDescriptionBytes);
  }
  else
    mDescription.reset();
  mDescriptionColour = from.mDescriptionColour;
  mYdB = from.mYdB;
  mMinY = from.mMinY;
  mMaxY = from.mMaxY;
  mDiscrete = from.mDiscrete;
  mBars = from.mBars;
  mPolyline = from.mPolyline;
  mXdB = from.mXdB;
  mMinX = from.mMinX;
  mMaxX = from.mMaxX;
  mColour = from.mColour;
  mAlpha = from.mAlpha;
  mLineWidth = from.mLineWidth;
  mPointSize = from.mPointSize;
  mBevelJoins = from.mBevelJoins;
  mPointsAdditive = from.mPointsAdditive;
  mSmoothPushes = from.mSmoothPushes;
  mFill = from.mFill;
  mFillOrigin = from.mFillOrigin;
  mFillAlpha = from.mFillAlpha;
  mFillAlphaUp = from.mFillAlphaUp;
  mFillUp = from.mFillUp;
  mFillColour = from.mFillColour;
  mOwnFillColour = from.mOwnFillColour;
  mSingleValueH = from.mSingleValueH;
  mSingleValueV = from.mSingleValueV;
  // Set directly, as SetNumValues would zero the buffers and force their size to the count.
  mNumValues = from.mNumValues;
  mXValues.Set(from.mXValues.Get(), from.mXValues.GetSize());
  mYValues.Set(from.mYValues.Get(), from.mYValues.GetSize());
  mColourWeights.Set(from.mColourWeights.Get(), from.mColourWeights.GetSize());
  mLimitToBounds = from.mLimitToBounds;
}
