// A vector of values, each averaged as new = (1 - blend) * x + blend * old. Sized at
// construction; updates allocate nothing. Owned and used by one thread.
#pragma once

#include "platform/base/WDL_TypedBuf.h"

class SmoothAvgHistogram
{
public:
  SmoothAvgHistogram(int count, double blend, double defaultValue);
  virtual ~SmoothAvgHistogram() = default;

  void Refill();
  // Allocates when the count grows: set-up only.
  void ResizeAndRefill(int count);
  // Nothing for an index outside the histogram.
  void BlendValue(int index, double x);
  // Only for an input of exactly the histogram's (non-zero) count.
  void BlendValues(const WDL_TypedBuf<double>& in);
  // Copies the first count values, for an input at least as long; no averaging.
  void ForceValues(const WDL_TypedBuf<double>& in);
  void CopyValues(WDL_TypedBuf<double>& out) const;
  // As BlendValues and ForceValues of an input of count copies of x.
  void BlendConstant(double x, int count);
  void ForceConstant(double x, int count);
  // The values themselves, for a reader that needs no copy.
  const WDL_TypedBuf<double>& Values() const { return mValues; }

private:
  WDL_TypedBuf<double> mValues;
  double mBlend;
  double mDefaultValue;
};
