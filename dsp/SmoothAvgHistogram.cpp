#include "dsp/SmoothAvgHistogram.h"

SmoothAvgHistogram::SmoothAvgHistogram(int count, double blend, double defaultValue)
  : mBlend(blend), mDefaultValue(defaultValue)
{
  ResizeAndRefill(count);
}

void SmoothAvgHistogram::Refill()
{
  const int n = mValues.GetSize();
  double* v = mValues.Get();
  for (int i = 0; i < n; i++) v[i] = mDefaultValue;
}

void SmoothAvgHistogram::ResizeAndRefill(int count)
{
  mValues.Resize(count > 0 ? count : 0);
  Refill();
}

void SmoothAvgHistogram::BlendValue(int index, double x)
{
  if (index < 0 || index >= mValues.GetSize()) return;
  double& v = mValues.Get()[index];
  v = (1.0 - mBlend) * x + mBlend * v;
}

void SmoothAvgHistogram::BlendValues(const WDL_TypedBuf<double>& in)
{
  const int n = mValues.GetSize();
  if (n < 1 || in.GetSize() != n) return;
  const double* x = in.Get();
  double* v = mValues.Get();
  for (int i = 0; i < n; i++) v[i] = (1.0 - mBlend) * x[i] + mBlend * v[i];
}

void SmoothAvgHistogram::ForceValues(const WDL_TypedBuf<double>& in)
{
  const int n = mValues.GetSize();
  if (n < 1 || in.GetSize() < n) return;
  const double* x = in.Get();
  double* v = mValues.Get();
  for (int i = 0; i < n; i++) v[i] = x[i];
}

void SmoothAvgHistogram::CopyValues(WDL_TypedBuf<double>& out) const
{
  out.Set(mValues.Get(), mValues.GetSize());
}
