#include "dsp/WindowShapes.h"

#include <cmath>

// Sizes the output; false when there is nothing to fill.
static bool SizeWindow(int n, WDL_TypedBuf<double>& out)
{
  if (n <= 0)
  {
    out.Resize(0);
    return false;
  }
  out.Resize(n);
  return out.GetSize() == n;
}

void WindowShapes::Hann(int n, WDL_TypedBuf<double>& out)
{
  if (!SizeWindow(n, out)) return;
  double* w = out.Get();
  if (n == 1)
  {
    w[0] = 1.0; // n - 1 would divide by zero; a one-point window passes its sample
    return;
  }
  for (int i = 0; i < n; i++) w[i] = 0.5 * (1.0 - std::cos(kTwoPi * i / (n - 1)));
}

void WindowShapes::HannPower(int n, WDL_TypedBuf<double>& out, double p)
{
  Hann(n, out);
  const int count = out.GetSize();
  double* w = out.Get();
  for (int i = 0; i < count; i++) w[i] = std::pow(w[i], p);
}

void WindowShapes::Constant(int n, WDL_TypedBuf<double>& out, double value)
{
  if (!SizeWindow(n, out)) return;
  double* w = out.Get();
  for (int i = 0; i < n; i++) w[i] = value;
}

double WindowShapes::OverlapSum(const WDL_TypedBuf<double>& window, int overlapping)
{
  const int n = window.GetSize();
  if (n <= 0 || overlapping < 1) return kOverlapFailure;
  const int step = int(double(n) / overlapping);
  if (step < 1) return kOverlapFailure; // more overlaps than samples: no whole hop
  const double* w = window.Get();
  // The engine's restarts reach this on the audio thread, so the sums are not stored:
  // each is formed twice, copies added in the same order, which gives the same numbers.
  auto sumAt = [w, n, step](int i) {
    double s = 0.0;
    int offset = 0;
    do
    {
      s += w[(offset + i) % n];
      offset += step;
    } while (offset < n);
    return s;
  };
  double total = 0.0; // as DspUtils::MeanOfArray adds them
  for (int i = 0; i < n; i++) total += sumAt(i);
  const double mean = total / n;
  for (int i = 0; i < n; i++)
    if (std::fabs(sumAt(i) - mean) > kOverlapTolerance) return kOverlapFailure;
  return mean;
}

void WindowShapes::NormalizeOverlapSum(WDL_TypedBuf<double>& window, int overlapping)
{
  // A failed sum (-1) would flip the window's sign and a zero sum would fill it with
  // infinities: such a window stays as it is.
  const double sum = OverlapSum(window, overlapping);
  if (sum > 0.0) DivideBy(window, sum);
}

void WindowShapes::DivideBy(WDL_TypedBuf<double>& window, double x)
{
  const int n = window.GetSize();
  double* w = window.Get();
  for (int i = 0; i < n; i++) w[i] = w[i] / x;
}

void WindowShapes::Apply(const WDL_TypedBuf<double>& window, WDL_TypedBuf<double>& buffer)
{
  const int n = window.GetSize();
  if (n == 0 || buffer.GetSize() != n) return;
  const double* w = window.Get();
  double* x = buffer.Get();
  for (int i = 0; i < n; i++) x[i] = x[i] * w[i];
}

void WindowShapes::SqrtHann(int n, WDL_TypedBuf<double>& out)
{
  Hann(n, out);
  const int count = out.GetSize();
  double* w = out.Get();
  for (int i = 0; i < count; i++) w[i] = std::sqrt(w[i]);
}

void WindowShapes::HalfSqrtHann(int n, WDL_TypedBuf<double>& out)
{
  Hann(n, out);
  const int count = out.GetSize();
  double* w = out.Get();
  for (int i = 0; i < count; i++) w[i] = 0.5 * std::sqrt(w[i]);
}

void WindowShapes::FourthRootHann(int n, WDL_TypedBuf<double>& out)
{
  Hann(n, out);
  const int count = out.GetSize();
  double* w = out.Get();
  for (int i = 0; i < count; i++) w[i] = std::sqrt(std::sqrt(w[i]));
}

void WindowShapes::HannSumTwo(int n, WDL_TypedBuf<double>& out)
{
  Hann(n, out);
  const int count = out.GetSize();
  double* w = out.Get();
  double sum = 0.0;
  for (int i = 0; i < count; i++) sum += w[i];
  if (sum == 0.0) return; // n = 2: both ends are 0, nothing to scale
  const double f = 2.0 / sum;
  for (int i = 0; i < count; i++) w[i] = w[i] * f;
}

void WindowShapes::HannSumTwoEnergy(int n, WDL_TypedBuf<double>& out)
{
  HannSumTwo(n, out);
  const int count = out.GetSize();
  double* w = out.Get();
  double energy = 0.0;
  for (int i = 0; i < count; i++) energy += w[i] * w[i];
  if (energy == 0.0) return;
  for (int i = 0; i < count; i++) w[i] = w[i] / energy;
}

void WindowShapes::Triangle(int n, WDL_TypedBuf<double>& out)
{
  if (!SizeWindow(n, out)) return;
  double* w = out.Get();
  const int h = n / 2;
  if (h == 0)
  {
    w[0] = 1.0; // n = 1: h would divide by zero
    return;
  }
  for (int i = 0; i < n; i++) w[i] = double(i < h ? i : n - i) / double(h);
}

void WindowShapes::Gaussian(int n, WDL_TypedBuf<double>& out, double sigma)
{
  if (!SizeWindow(n, out)) return;
  double* w = out.Get();
  for (int i = 0; i < n; i++)
  {
    const double a = (i - (n - 1) * 0.5) / (2.0 * n * sigma);
    w[i] = std::exp(-(a * a));
  }
}

void WindowShapes::GaussianDensityWindow(int n, WDL_TypedBuf<double>& out, double sigma)
{
  if (!SizeWindow(n, out)) return;
  double* w = out.Get();
  for (int i = 0; i < n; i++)
  {
    const double t = 2.0 * i / n - 1.0;
    const double u = 4.0 * t;
    w[i] = (1.0 / (kSqrtTwoPi * sigma)) * std::exp(-(u * u) / (2.0 * sigma * sigma));
  }
}

double WindowShapes::GaussianDensity(double sigma, double x)
{
  return std::exp(x * x / (-2.0 * sigma * sigma)) * 1.0 / (kSqrtTwoPi * sigma);
}

void WindowShapes::RadialHann2D(int n, WDL_TypedBuf<double>& out)
{
  // n * n must fit an int.
  if (n <= 0 || n > 46340)
  {
    out.Resize(0);
    return;
  }
  const int cells = n * n;
  out.Resize(cells);
  if (out.GetSize() != cells) return;
  double* w = out.Get();
  for (int i = 0; i < cells; i++) w[i] = 0.0;
  const int h = n / 2;
  const double scale = std::sqrt(2.0 * h * h);
  for (int y = -h; y <= h; y++)
  {
    if (y + h >= n) continue; // even n: the grid reaches one row past the buffer
    for (int x = -h; x <= h; x++)
    {
      if (x + h >= n) continue;
      // A single point (h = 0) is the centre, r = 0.
      const double r = (h == 0) ? 0.0 : std::sqrt((double(x) * x + double(y) * y) / scale);
      w[(y + h) * n + (x + h)] = 0.5 * (1.0 - std::cos(kTwoPi * 0.5 * (1.0 - r)));
    }
  }
}
