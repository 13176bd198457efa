#include "dsp/DspAxes.h"

#include "dsp/DspConversions.h"
#include "dsp/DspUtils.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace DspUtils
{
namespace
{
// Writes out[i] := in at position p by linear interpolation, only when both neighbours
// exist; a position that is negative or not finite writes nothing.
inline void InterpolateAt(double* out, int i, const double* in, int n, double p)
{
  if (!(p >= 0.0) || !std::isfinite(p)) return;
  const int k = TruncToInt(p);
  if (k < 0 || k >= n - 1) return;
  const double f = p - k;
  out[i] = (1.0 - f) * in[k] + f * in[k + 1];
}

// The input of a warp that may also be its output: the warps read the input while they
// write, so a call with out == in reads a per-thread copy. Null when the copy failed.
const WDL_TypedBuf<double>* WarpSource(const WDL_TypedBuf<double>& out, const WDL_TypedBuf<double>& in)
{
  if (&out != &in) return &in;
  static thread_local WDL_TypedBuf<double> copy;
  copy.Set(in.Get(), in.GetSize());
  return (copy.GetSize() == in.GetSize()) ? &copy : nullptr;
}

// A position that writes nothing.
const double kNoPosition = std::numeric_limits<double>::quiet_NaN();

// The frame of the axis warps: out sized to the input's count n (zero padded, or filled
// with *fill when given); nothing more when the axis up to top = (n - 1) hzPerBin has no
// span; else out[i] := the input at position(i, n, top) wherever both neighbours exist.
template <class Position>
void WarpAxis(WDL_TypedBuf<double>& out, const WDL_TypedBuf<double>& input, double hzPerBin, const double* fill,
              Position position)
{
  const WDL_TypedBuf<double>* in = WarpSource(out, input);
  if (!in) return;
  const int n = in->GetSize();
  if (fill) ResizeAndFill(out, n, *fill);
  else ResizeZeroPadded(out, n);
  if (out.GetSize() != n) return;
  const double top = (n - 1) * hzPerBin;
  if (n < 1 || top < 1e-15) return;
  for (int i = 0; i < n; i++) InterpolateAt(out.Get(), i, in->Get(), n, position(i, n, top));
}

// A mel or log10 bin estimate e limited to 0 .. half - 1, half above that.
inline double LimitBin(double e, int half)
{
  if (!(e == e)) return 0.0;
  e = std::max(e, 0.0);
  return (e > half - 1) ? half : e;
}
} // namespace

double BinToFrequency(int bin, int bufferSize, double sampleRate)
{
  if (bufferSize <= 0 || bin > bufferSize / 2) return -1.0;
  return bin * sampleRate / bufferSize;
}

double BinToFrequencyOfHalf(int bin, int nBins, double sampleRate)
{
  if (nBins <= 0 || bin > nBins) return -1.0;
  return bin * sampleRate / (2.0 * nBins);
}

int FrequencyToBin(int bufferSize, double* fraction, double freq, double sampleRate)
{
  if (fraction) *fraction = 0.0;
  if (!(sampleRate > 0.0)) return 0;
  const double p = std::round(bufferSize * freq / sampleRate * 1e10) * 1e-10;
  const int k = TruncToInt(p);
  if (fraction)
  {
    const double f0 = BinToFrequency(k, bufferSize, sampleRate);
    const double f1 = (k < INT_MAX) ? BinToFrequency(k + 1, bufferSize, sampleRate) : -1.0;
    if (f1 != f0) *fraction = (freq - f0) / (f1 - f0);
  }
  return k;
}

void BinFrequencies(WDL_TypedBuf<double>& out, int nBins, double sampleRate)
{
  if (nBins < 0) return;
  out.Resize(nBins);
  if (out.GetSize() != nBins) return;
  for (int i = 0; i < nBins; i++) out.Get()[i] = i * sampleRate / (2.0 * nBins);
}

void HalfSpectrumSpacing(double* hzPerBin, double* maxHz, int n, double sampleRate)
{
  const double h = 0.5 * n;
  const bool ok = n > 0;
  if (hzPerBin) *hzPerBin = ok ? sampleRate / h : 0.0;
  if (maxHz) *maxHz = ok ? (h - 1.0) * sampleRate / n : 0.0;
}

int RoundUpPowerOfTwo(int n)
{
  if (n <= 1) return 1;
  if (n > (1 << 30)) return 1 << 30;
  int p = 1;
  while (p < n) p <<= 1;
  return p;
}

void WarpToLog10Axis(WDL_TypedBuf<double>& out, const WDL_TypedBuf<double>& in, double hzPerBin)
{
  WarpAxis(out, in, hzPerBin, nullptr, [](int i, int n, double top) {
    return n * std::pow(10.0, i * std::log10(top) / n) / top;
  });
}

void UnwarpLog10Axis(WDL_TypedBuf<double>& out, const WDL_TypedBuf<double>& in, double hzPerBin)
{
  WarpAxis(out, in, hzPerBin, nullptr, [hzPerBin](int i, int n, double top) {
    const double lt = std::log10(top);
    if (lt == 0.0) return kNoPosition; // a 1 Hz axis has no logarithmic span
    const double l = (i == 0) ? 0.0 : std::log10(i * hzPerBin);
    return n * l / lt;
  });
}

double Log10WarpedFrequency(int bin, int n, double hzPerBin)
{
  const double d = std::log10((n - 1) * hzPerBin);
  if (!(d != 0.0) || !std::isfinite(d)) return 0.0;
  return n * hzPerBin * std::log10(bin * hzPerBin) / d;
}

int BinToLog10Bin(int bin, int n, double hzPerBin)
{
  const int half = n / 2;
  const double d = std::log10(half * hzPerBin);
  if (!(d != 0.0) || !std::isfinite(d)) return 0;
  // log10(0) is -infinity: LimitBin takes it to 0 before any int conversion.
  return int(LimitBin(std::round(std::log10(bin * hzPerBin) / d * half), half));
}

double ExpWarp(double x, double k)
{
  if (k == 0.0) return x;
  return (std::exp(x * k) - 1.0) / (std::exp(k) - 1.0);
}

double ExpWarpScaled(double x, double n, double k)
{
  if (n == 0.0) return 0.0;
  return n * ExpWarp(x / n, k);
}

double ExpUnwarpScaled(double x, double n, double k)
{
  if (n == 0.0) return 0.0;
  if (k == 0.0) return x;
  return n * std::log(x / n * (std::exp(k) - 1.0) + 1.0) / k;
}

void WarpExponential(WDL_TypedBuf<double>& buffer, double k)
{
  const int n = buffer.GetSize();
  if (n == 0) return;
  static thread_local WDL_TypedBuf<double> old;
  old.Set(buffer.Get(), n);
  if (old.GetSize() != n) return;
  for (int i = 0; i < n; i++)
  {
    const int j = std::min(std::max(TruncToInt(ExpWarp(double(i) / n, k) * n), 0), n - 1);
    buffer.Get()[i] = old.Get()[j];
  }
}

double HzToMel(double f) { return 2595.0 * std::log10(1.0 + f / 700.0); }

double MelToHz(double m) { return (std::pow(10.0, m / 2595.0) - 1.0) * 700.0; }

void WarpToMel(WDL_TypedBuf<double>& out, const WDL_TypedBuf<double>& in, double hzPerBin, double fill)
{
  WarpAxis(out, in, hzPerBin, &fill, [](int i, int n, double top) { return n * MelToHz(i * HzToMel(top) / n) / top; });
}

void UnwarpFromMel(WDL_TypedBuf<double>& out, const WDL_TypedBuf<double>& in, double hzPerBin, double fill)
{
  WarpAxis(out, in, hzPerBin, &fill, [hzPerBin](int i, int n, double top) {
    return n * HzToMel(i * hzPerBin) / HzToMel(top);
  });
}

double MelBinToHz(int n, double bin, double hzPerBin)
{
  const int half = n / 2;
  if (half == 0) return 0.0;
  return MelToHz(bin / half * HzToMel(half * hzPerBin));
}

// mel(f) / mel((n / 2) hzPerBin) (n / 2); 0 when the axis has no span.
static double MelPosition(int n, double f, double hzPerBin)
{
  const int half = n / 2;
  const double mt = HzToMel(half * hzPerBin);
  if (!(mt != 0.0) || !std::isfinite(mt)) return 0.0;
  return HzToMel(f) / mt * half;
}

int BinToMelBin(int bin, int n, double hzPerBin)
{
  return int(LimitBin(std::round(MelPosition(n, bin * hzPerBin, hzPerBin)), n / 2));
}

double BinToMelPosition(int n, double bin, double hzPerBin)
{
  return LimitBin(MelPosition(n, bin * hzPerBin, hzPerBin), n / 2);
}

double HzToMelBin(int n, double freq, double hzPerBin)
{
  return LimitBin(std::round(MelPosition(n, freq, hzPerBin)), n / 2);
}

double HzToMelPosition(int n, double freq, double hzPerBin)
{
  const double mt = HzToMel((n / 2) * hzPerBin);
  if (!(mt != 0.0) || !std::isfinite(mt)) return 0.0;
  return HzToMel(freq) / mt;
}
} // namespace DspUtils
