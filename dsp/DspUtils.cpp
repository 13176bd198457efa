/*
 * Does the arithmetic on sample buffers, spectra and display curves, working on the caller's
 * storage. The functions that size an output generally check that the resize took effect and only
 * then fetch pointers, because a resize may fail or move the data. The decibel and axis functions
 * all build on the natural logarithm scaled by kDbPerNeper. Both warps go through LogAxisPosition
 * and InterpolateAt, which is what keeps the one-step and two-step forms equal. No state survives
 * a call, but old output contents can, where a function skips entries or returns early.
 */
#include "dsp/DspUtils.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>

namespace DspUtils
{
// Scales the natural logarithm, so 0.5 gives -0.693 * 8.686 = -6.02 dB. floorDb is a substitute,
// not a lower clamp: with eps 1e-10 and floorDb -120, an input of 1e-9 still gives -180.
double ValueToDecibels(double x, double eps, double floorDb)
{
  const double a = std::fabs(x);
  if (a > eps) return std::log(a) * kDbPerNeper;
  return floorDb; // also for NaN, which fails the comparison
}

void ToDecibels(WDL_TypedBuf<double>& out, const WDL_TypedBuf<double>& in, double eps, double floorDb)
{
  const int n = in.GetSize();
  out.Resize(n); // a no-op when out is in
  if (out.GetSize() != n) return;
  const double* src = in.Get();
  double* dst = out.Get();
  for (int i = 0; i < n; i++) dst[i] = ValueToDecibels(src[i], eps, floorDb);
}

// With minDb -120 and maxDb 0, an amplitude of 0.5 lands at (-6.02 + 120) / 120 = 0.95. The two
// limits must differ, or the division has no finite result.
double DbPosition(double x, double minDb, double maxDb)
{
  const double a = std::fabs(x);
  const double d = (a < kSilenceThreshold) ? minDb : std::log(a) * kDbPerNeper;
  return (d - minDb) / (maxDb - minDb);
}

// On an axis from 20 to 20000, t = 0.5 is the value 10010, or 80.01 dB; between ends of 26.02 and
// 86.02 dB that is position 0.90. Both ends must be nonzero and differ in magnitude.
double LinearToLogPosition(double t, double min, double max)
{
  const double v = (max - min) * t + min;
  const double dv = (v > 0.0) ? std::log(v) * kDbPerNeper : v;
  const double a = std::log(std::fabs(min)) * kDbPerNeper;
  const double b = std::log(std::fabs(max)) * kDbPerNeper;
  return (dv - a) / (b - a);
}

// The body of LogToLinearPosition with the axis ends' decibels given, so loops can
// hoist the two logarithms; the arithmetic is the same, bit for bit.
static inline double LogToLinearWithEnds(double t, double min, double max, double a, double b)
{
  const double d = (b - a) * t + a;
  const double v = (d > 0.0) ? DecibelsToAmplitude(d) : d;
  return (v - min) / (max - min);
}

// Reverses LinearToLogPosition for axis values above 1. On an axis from 20 to 20000, t = 0.5 is
// 56.02 dB, the value 632.5, and so linear position 612.5 / 19980 = 0.031.
double LogToLinearPosition(double t, double min, double max)
{
  const double a = std::log(std::fabs(min)) * kDbPerNeper;
  const double b = std::log(std::fabs(max)) * kDbPerNeper;
  return LogToLinearWithEnds(t, min, max, a, b);
}

bool IsSilent(const WDL_TypedBuf<double>& b)
{
  const int n = b.GetSize();
  const double* x = b.Get();
  for (int i = 0; i < n; i++)
    if (std::fabs(x[i]) > kSilenceThreshold) return false;
  return true;
}

// Tests the two parts separately instead of the magnitude, which spares a square root per bin.
bool IsSilentSpectrum(const WDL_TypedBuf<ComplexBin>& s)
{
  const int n = s.GetSize();
  const ComplexBin* x = s.Get();
  for (int i = 0; i < n; i++)
    if (std::fabs(x[i].re) > kSilenceThreshold || std::fabs(x[i].im) > kSilenceThreshold) return false;
  return true;
}

bool AreChannelsSilent(const ChannelBuffers& channels)
{
  for (const WDL_TypedBuf<double>& b : channels)
    if (!IsSilent(b)) return false;
  return true;
}

void MixToMono(WDL_TypedBuf<double>& out, const WDL_TypedBuf<double>& left, const WDL_TypedBuf<double>& right)
{
  const int nLeft = left.GetSize();
  const int nRight = right.GetSize();
  if (nLeft == 0 && nRight == 0) return;
  if (nLeft == 0)
  {
    out.Resize(0);
    return;
  }
  if (nRight == 0)
  {
    // A lone left channel keeps its full level; the averaging below would halve it.
    if (&out != &left) out.Set(left.Get(), nLeft);
    return;
  }
  out.Resize(nLeft);
  if (out.GetSize() != nLeft) return;
  // Fetched after the resize: out may share its storage with left.
  const double* l = left.Get();
  const double* r = right.Get();
  double* o = out.Get();
  // Samples of a right channel beyond left's length are ignored. With 4 left and 2 right samples,
  // two are averaged and two are only halved.
  const int both = std::min(nLeft, nRight);
  for (int i = 0; i < both; i++) o[i] = (l[i] + r[i]) * 0.5;
  // A right channel shorter than left counts as zero past its end.
  for (int i = both; i < nLeft; i++) o[i] = l[i] * 0.5;
}

void ZeroFill(WDL_TypedBuf<double>& b)
{
  if (b.GetSize() > 0) std::memset(b.Get(), 0, size_t(b.GetSize()) * sizeof(double));
}

void ZeroFillSpectrum(WDL_TypedBuf<ComplexBin>& s)
{
  if (s.GetSize() > 0) std::memset(s.Get(), 0, size_t(s.GetSize()) * sizeof(ComplexBin));
}

void ResizeZeroPadded(WDL_TypedBuf<double>& b, int n)
{
  if (n < 0) return;
  // The old size has to be read before the resize, since it marks where the zeros start: growing
  // from 3 to 5 clears entries 3 and 4.
  const int old = b.GetSize();
  b.Resize(n);
  if (b.GetSize() != n) return; // out of memory: left as it was
  if (n > old) std::memset(b.Get() + old, 0, size_t(n - old) * sizeof(double));
}

void ResizeAndFill(WDL_TypedBuf<double>& b, int n, double value)
{
  if (n < 0) return;
  b.Resize(n);
  if (b.GetSize() != n) return;
  double* x = b.Get();
  for (int i = 0; i < n; i++) x[i] = value;
}

void ResizeSpectrumZeroPadded(WDL_TypedBuf<ComplexBin>& s, int n)
{
  if (n < 0) return;
  const int old = s.GetSize();
  s.Resize(n);
  if (s.GetSize() != n) return;
  if (n > old) std::memset(s.Get() + old, 0, size_t(n - old) * sizeof(ComplexBin));
}

// For N bins this keeps 0 to N/2 - 1, so bin N/2 is dropped as well; MirrorConjugateHalf sets that
// bin to zero when the upper half is rebuilt.
void KeepFirstHalfSpectrum(WDL_TypedBuf<ComplexBin>& s)
{
  s.Resize(s.GetSize() / 2);
}

void DropFront(WDL_TypedBuf<double>& b, int n)
{
  if (n <= 0) return;
  const int count = b.GetSize();
  if (n >= count)
  {
    b.Resize(0);
    return;
  }
  // The ranges can overlap, hence memmove, and the shift must come before the shrink or the tail
  // would be cut off first. Dropping 2 of 5 moves entries 2..4 to 0..2.
  std::memmove(b.Get(), b.Get() + n, size_t(count - n) * sizeof(double));
  b.Resize(count - n);
}

void AddConstant(WDL_TypedBuf<double>& b, double c)
{
  AddConstant(b, b, c);
}

void AddConstant(WDL_TypedBuf<double>& out, const WDL_TypedBuf<double>& in, double c)
{
  const int n = in.GetSize();
  out.Resize(n); // a no-op when out is in
  if (out.GetSize() != n) return;
  const double* x = in.Get();
  double* y = out.Get();
  for (int i = 0; i < n; i++) y[i] = x[i] + c;
}

void ScaleBy(WDL_TypedBuf<double>& b, double f)
{
  const int n = b.GetSize();
  double* x = b.Get();
  for (int i = 0; i < n; i++) x[i] = x[i] * f;
}

void SpectrumToPolar(WDL_TypedBuf<double>& magnitudes, WDL_TypedBuf<double>& phases, const WDL_TypedBuf<ComplexBin>& s)
{
  const int n = s.GetSize();
  magnitudes.Resize(n);
  phases.Resize(n);
  if (magnitudes.GetSize() != n || phases.GetSize() != n) return;
  const ComplexBin* x = s.Get();
  double* m = magnitudes.Get();
  double* p = phases.Get();
  for (int i = 0; i < n; i++)
  {
    const double re = x[i].re;
    const double im = x[i].im;
    m[i] = std::sqrt(re * re + im * im);
    p[i] = std::atan2(im, re);
  }
}

void PolarToSpectrum(WDL_TypedBuf<ComplexBin>& s, const WDL_TypedBuf<double>& magnitudes, const WDL_TypedBuf<double>& phases)
{
  const int n = magnitudes.GetSize();
  // Checked before the resize, so mismatched inputs leave s untouched.
  if (phases.GetSize() != n) return;
  s.Resize(n);
  if (s.GetSize() != n) return;
  const double* m = magnitudes.Get();
  const double* p = phases.Get();
  ComplexBin* x = s.Get();
  for (int i = 0; i < n; i++)
  {
    x[i].re = m[i] * std::cos(p[i]);
    x[i].im = m[i] * std::sin(p[i]);
  }
}

// With 8 bins, bin 4 becomes zero and bins 5, 6 and 7 take the conjugates of 3, 2 and 1. Bin 0 has
// no partner. The pairing is that of a real signal only for an even bin count.
void MirrorConjugateHalf(WDL_TypedBuf<ComplexBin>& s)
{
  const int n = s.GetSize();
  if (n < 4) return;
  const int h = n / 2;
  ComplexBin* x = s.Get();
  x[h].re = 0.0;
  x[h].im = 0.0;
  for (int k = 1; k < h; k++)
  {
    x[h + k].re = x[h - k].re;
    x[h + k].im = -x[h - k].im;
  }
}

void BinSpacing(double* hzPerBin, double* maxHz, int bufferSize, double sampleRate)
{
  double spacing = 0.0;
  double top = 0.0;
  if (bufferSize > 0)
  {
    spacing = sampleRate / bufferSize;
    top = (bufferSize / 2) * spacing;
  }
  if (hzPerBin) *hzPerBin = spacing;
  if (maxHz) *maxHz = top;
}

// 48000 Hz gives a ratio of 1.09 and leaves the size alone; 96000 Hz gives 2.18, so 1024 becomes
// 2048.
int ScaleSizeForRate(int size, double sampleRate)
{
  // std::round: halves away from zero, so 66150 Hz (1.5) scales by 2.
  const double factor = std::max(1.0, std::round(sampleRate / kReferenceSampleRate));
  const double scaled = size * factor;
  // Written as a negation so that NaN, which a size of 0 times an infinite rate produces, also
  // enters here and returns size. Converting an out-of-range double to int is undefined, so
  // overflow saturates instead.
  if (!(scaled < double(INT_MAX))) return scaled > 0.0 ? INT_MAX : size;
  if (scaled < double(INT_MIN)) return INT_MIN;
  return int(scaled);
}

namespace
{
// The source position of entry i of n on the log axis between the ends (a and b their dB).
inline double LogAxisPosition(int i, int n, double axisMin, double axisMax, double a, double b)
{
  // Divides by n, not n - 1, so the axis maximum would fall on entry n, one past the last. For an
  // axis from 20 to 20000 and n = 100, entry 50 reads position 3.07, between input entries 3 and
  // 4.
  return LogToLinearWithEnds(double(i) / n, axisMin, axisMax, a, b) * n;
}

// dst := the input interpolated at position p; kept as it was where p lies outside it.
inline void InterpolateAt(double& dst, const double* src, int inCount, double p)
{
  // The position truncated toward zero must be an entry with one after it, so p in
  // (-1, inCount - 1); tested as a double so NaN or huge positions are skipped before any
  // conversion to int. Above -1 and below 0 it truncates to entry 0 and extrapolates.
  if (!(p > -1.0 && p < double(inCount) - 1.0)) return; // keeps the old entry
  const int k = int(p);
  const double f = p - double(k);
  dst = (1.0 - f) * src[k] + f * src[k + 1];
}
} // namespace

// out must be a different buffer from in: entries are interpolated from other, often lower,
// entries that an in-place pass would already have overwritten.
void WarpToLogAxis(WDL_TypedBuf<double>& out, const WDL_TypedBuf<double>& in, double axisMin, double axisMax)
{
  ResizeZeroPadded(out, in.GetSize());
  const int n = out.GetSize();
  const int inCount = in.GetSize();
  if (n != inCount || n == 0) return;
  const double a = std::log(std::fabs(axisMin)) * kDbPerNeper;
  const double b = std::log(std::fabs(axisMax)) * kDbPerNeper;
  for (int i = 0; i < n; i++) InterpolateAt(out.Get()[i], in.Get(), inCount, LogAxisPosition(i, n, axisMin, axisMax, a, b));
}

void LogAxisPositions(WDL_TypedBuf<double>& positions, int n, double axisMin, double axisMax)
{
  positions.Resize(n > 0 ? n : 0);
  if (positions.GetSize() != n) return;
  const double a = std::log(std::fabs(axisMin)) * kDbPerNeper;
  const double b = std::log(std::fabs(axisMax)) * kDbPerNeper;
  for (int i = 0; i < n; i++) positions.Get()[i] = LogAxisPosition(i, n, axisMin, axisMax, a, b);
}

// The positions are scaled by the entry count, so they fit only curves of the length they were
// made for. On a count mismatch out has already been resized but receives no interpolated values.
void WarpAtPositions(WDL_TypedBuf<double>& out, const WDL_TypedBuf<double>& in, const WDL_TypedBuf<double>& positions)
{
  ResizeZeroPadded(out, in.GetSize());
  const int n = out.GetSize();
  const int inCount = in.GetSize();
  if (n != inCount || n == 0 || positions.GetSize() != n) return;
  for (int i = 0; i < n; i++) InterpolateAt(out.Get()[i], in.Get(), inCount, positions.Get()[i]);
}

// Adds factor per input entry and closes a group whenever the sum reaches 1. With factor 0.4 and
// floor 0, the entries 1, 5, 2, 3, 4 form the groups (1, 5, 2) and (3, 4), giving 5 and 4. Entries
// after the last closed group are not represented.
void DecimateMaxima(WDL_TypedBuf<double>& out, const WDL_TypedBuf<double>& in, double factor, double floor)
{
  const int count = in.GetSize();
  if (count == 0) return;
  if (factor >= 1.0)
  {
    // At full length the curve is copied as it stands, without floor being applied.
    if (&out != &in) out.Set(in.Get(), count);
    return;
  }
  const double md = count * factor;
  const int m = (md >= 1.0) ? int(md) : 0; // truncated; a factor <= 0 or NaN keeps nothing
  ResizeZeroPadded(out, m);
  if (out.GetSize() != m) return;
  const double* src = in.Get();
  double* dst = out.Get();
  double acc = 0.0;
  double run = floor;
  int j = 0;
  // The bound on j keeps writes inside the output even if rounding in acc would close one group
  // too many.
  for (int i = 0; i < count && j < m; i++)
  {
    const double x = src[i];
    const double v = (x > run) ? x : run;
    acc = acc + factor;
    if (acc >= 1.0)
    {
      dst[j] = v;
      j = j + 1;
      // Carries the remainder over instead of resetting to zero, so group lengths vary but average
      // 1 / factor.
      acc = acc - 1.0;
      run = floor;
    }
    else
    {
      run = v;
    }
  }
}

// "a/b.wav" gives "b.wav", and a path ending in '/' gives an empty string. Unless path is null,
// the result is valid only as long as path's storage.
const char* FileNamePart(const char* path)
{
  if (!path) return "";
  const char* slash = std::strrchr(path, '/');
  return slash ? slash + 1 : path;
}
} // namespace DspUtils
