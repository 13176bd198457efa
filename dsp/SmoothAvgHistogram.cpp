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
  const double keep = 1.0 - mBlend, blend = mBlend; // locals: v cannot change them
  for (int i = 0; i < n; i++) v[i] = keep * x[i] + blend * v[i];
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

void SmoothAvgHistogram::BlendConstant(double x, int count)
{
  const int n = mValues.GetSize();
  if (n < 1 || count != n) return;
  const double weighted = (1.0 - mBlend) * x; // the same product for every value
  const double blend = mBlend;
  double* v = mValues.Get();
  for (int i = 0; i < n; i++) v[i] = weighted + blend * v[i];
}

void SmoothAvgHistogram::ForceConstant(double x, int count)
{
  const int n = mValues.GetSize();
  if (n < 1 || count < n) return;
  double* v = mValues.Get();
  for (int i = 0; i < n; i++) v[i] = x;
}
