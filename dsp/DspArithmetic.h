// Element-wise arithmetic, clamps and thresholds, fills, and the operations that change
// a buffer's length or order (append, insert, drop, rotate, circular take and erase,
// repetition, reversal, permutation).
//
// Output buffers come first except in AddBuffers and MultiplyBuffers. A second operand
// must hold at least as many elements as the operation walks; when it holds fewer the
// operation does nothing rather than read past it. Counts that are negative where the
// operation needs a length do nothing. Operations allocate only when a buffer grows.
#pragma once

#include "dsp/DspTypes.h"
#include "platform/base/WDL_TypedBuf.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <vector>

namespace DspUtils
{
// Element-wise arithmetic ------------------------------------------------------------------

// out := a + b when the counts are equal; else nothing. Output last.
void AddBuffers(const WDL_TypedBuf<double>& a, const WDL_TypedBuf<double>& b, WDL_TypedBuf<double>& out);
// out := a * b when the counts are equal; else nothing. Output last.
void MultiplyBuffers(const WDL_TypedBuf<double>& a, const WDL_TypedBuf<double>& b, WDL_TypedBuf<double>& out);
// out := (a + b) * 0.5, sized to a.
void AverageBuffers(WDL_TypedBuf<double>& out, const WDL_TypedBuf<double>& a, const WDL_TypedBuf<double>& b);
// out := a + b, sized to a.
void AddInto(WDL_TypedBuf<double>& out, const WDL_TypedBuf<double>& a, const WDL_TypedBuf<double>& b);
// out := b - a, sized to a.
void Difference(WDL_TypedBuf<double>& out, const WDL_TypedBuf<double>& a, const WDL_TypedBuf<double>& b);
// out := b - a, sized to b.
void Subtract(WDL_TypedBuf<double>& out, const WDL_TypedBuf<double>& a, const WDL_TypedBuf<double>& b);
// buffer += other over count(buffer).
void AddBuffer(WDL_TypedBuf<double>& buffer, const WDL_TypedBuf<double>& other);
// buffer += values over count(buffer); values must hold that many.
void AddArray(WDL_TypedBuf<double>& buffer, const double* values);
// buffer[i] += other[i] for i below both counts.
void AddCommon(WDL_TypedBuf<double>& buffer, const WDL_TypedBuf<double>& other);
void SubtractBuffer(WDL_TypedBuf<double>& buffer, const WDL_TypedBuf<double>& other);
void MultiplyBy(WDL_TypedBuf<double>& buffer, const WDL_TypedBuf<double>& other);
// buffer *= gains when the counts are equal; else nothing.
void ApplyGains(WDL_TypedBuf<double>& buffer, const WDL_TypedBuf<double>& gains);
// buffer[i] *= gains[i * count(gains) / count(buffer)].
void ApplyResampledGains(WDL_TypedBuf<double>& buffer, const WDL_TypedBuf<double>& gains);
// buffer[i] *= from + i (to - from) / (count - 1); the factor is from below two elements.
void ApplyRamp(WDL_TypedBuf<double>& buffer, double from, double to);
void ScaleArray(double* values, int n, double f);
// buffer[i] := clamp(buffer[i] * num[i] / den[i], -1, 1), the ratio 0 where num or den
// is at most 1e-15.
void ApplyRatioClamped(WDL_TypedBuf<double>& buffer, const WDL_TypedBuf<double>& num, const WDL_TypedBuf<double>& den);
void Square(WDL_TypedBuf<double>& buffer);
void Power(WDL_TypedBuf<double>& buffer, double e);
void RootOf(WDL_TypedBuf<double>& buffer, double n);
// x^(1/n) with the sign kept: -((-x)^(1/n)) for negative x.
void SignedRoot(WDL_TypedBuf<double>& buffer, double n);
// sqrt of the positive values; the others unchanged.
void SqrtPositive(WDL_TypedBuf<double>& buffer);
void Abs(WDL_TypedBuf<double>& buffer);

// Scalars ----------------------------------------------------------------------------------

double PowerOf(double exponent, double base);
double Root(double base, double n);
// round(x 10^digits) 10^-digits, halves away from zero.
double RoundToDecimals(int digits, double x);
// -log2(-a / (b - a)).
double NegLog2OfRatio(double a, double b);
void Clamp(double& v, double lo, double hi);

// Clamps, thresholds and sign --------------------------------------------------------------

void ClampAbove(WDL_TypedBuf<double>& buffer, double max);
void ClampBelow(WDL_TypedBuf<double>& buffer, double min);
void ClampSymmetric(WDL_TypedBuf<double>& buffer, double limit);
void ClampAll(WDL_TypedBuf<double>& buffer, double lo, double hi);
// The sum of b[i] - a[i] over the i < n where a[i] and b[i] are both at least threshold,
// added in index order (the numbers of the plain loop), and in *count how many there were;
// with clampedB, also clampedB[i] := std::clamp(b[i], lo, hi) for every i < n (lo <= hi).
double SumDifferencesAbove(const double* a, const double* b, int n, double threshold, int* count,
                           double* clampedB, double lo, double hi);
void ZeroBelow(WDL_TypedBuf<double>& buffer, double threshold);
// Zeroes the values below FindMaxValue * fraction.
void ZeroBelowFractionOfMax(WDL_TypedBuf<double>& buffer, double fraction);
// x := replacement where |x - value| < 1e-15.
void ReplaceValue(WDL_TypedBuf<double>& buffer, double value, double replacement);
void RoundArrayToDecimals(double* values, int n, int digits);
// Every value of the wrong sign (zero never is) takes the latest right-signed value; before
// the first one, the first right-signed value of the buffer, or 0 when there is none.
void ForceSign(WDL_TypedBuf<double>& buffer, bool positive);

// Fills ------------------------------------------------------------------------------------

void FillWith(WDL_TypedBuf<double>& buffer, double value);
void ZeroFillArray(double* values, int n);
// count := n; samples added by growing := value.
void ResizeValuePadded(WDL_TypedBuf<double>& buffer, int n, double value);
// count := n; x := rand() / 2147483647 * amplitude, in [0, amplitude]. Not for the audio
// thread: rand() is shared process state.
void FillWithNoise(WDL_TypedBuf<double>& buffer, int n, double amplitude);
// x := rand() / 2147483647, count unchanged.
void FillWithUniformNoise(WDL_TypedBuf<double>& buffer);
// First and last sample := 0.
void ZeroEnds(WDL_TypedBuf<double>& buffer);
// First and last sample := mean of samples 1 .. count - 1; nothing below two samples.
void SetEndsToMean(WDL_TypedBuf<double>& buffer);

// Length and order -------------------------------------------------------------------------

// count := count + n with zeros; a negative n shortens (down to empty).
void AppendZeros(WDL_TypedBuf<double>& buffer, int n);
// ResizeZeroPadded(buffer, count + n).
void PadWithZeros(WDL_TypedBuf<double>& buffer, int n);
// count := count + n with zeros; nothing for n <= 0.
void GrowWithZeros(WDL_TypedBuf<double>& buffer, int n);
// n zeros in front; nothing for n <= 0.
void PrependZeros(WDL_TypedBuf<double>& buffer, int n);
// n zeros before index at; at beyond the count gives count + n zeros. Nothing for a
// negative at or n.
void InsertZeros(WDL_TypedBuf<double>& buffer, int at, int n);
// n copies of value inserted at index (0 .. count); nothing outside that range.
void InsertValues(WDL_TypedBuf<double>& buffer, int index, int n, double value);
// buffer := buffer followed by other (other may be buffer).
void Append(WDL_TypedBuf<double>& buffer, const WDL_TypedBuf<double>& other);
// count := max(0, count - n).
void DropBack(WDL_TypedBuf<double>& buffer, int n);
// count := count / 2.
void KeepFirstHalf(WDL_TypedBuf<double>& buffer);
// out := the first count(in) / 2 bins of in (out may be in).
void TakeFirstHalfSpectrum(WDL_TypedBuf<ComplexBin>& out, const WDL_TypedBuf<ComplexBin>& in);
void AssignArray(WDL_TypedBuf<double>& buffer, const double* values, int n);
void CopyToArray(double* values, const WDL_TypedBuf<double>& buffer);
// dst[index + i] := src[i] while inside dst; nothing for a negative index.
void CopyInto(WDL_TypedBuf<double>& dst, int index, const WDL_TypedBuf<double>& src);
// Element i moves to (i + shift) mod count, for any shift; nothing for an empty buffer.
void Rotate(WDL_TypedBuf<double>& buffer, int shift);
// n >= count: empty; else count - n samples read circularly from start (taken modulo the
// count). Nothing for a negative n.
void TakeCircular(WDL_TypedBuf<double>& buffer, int start, int n);
// n >= count: empty; else removes the n samples of the circular buffer that end at index
// last (taken modulo the count). Nothing for a negative n.
void EraseCircular(WDL_TypedBuf<double>& buffer, int last, int n);
// count := count x factor, sample i := old sample i / factor; nothing for a negative
// factor or a count that would not fit.
void RepeatEach(WDL_TypedBuf<double>& buffer, int factor);
// Nothing unless the counts are equal. forward: buffer[indices[i]] := old[i]; backward:
// buffer[i] := old[indices[i]]; stops at the first index outside the buffer.
void Permute(WDL_TypedBuf<double>& buffer, const WDL_TypedBuf<int>& indices, bool forward);
void PermuteLists(std::vector<std::vector<int>>& lists, const WDL_TypedBuf<int>& indices, bool forward);
// Removes the first buffer; nothing for an empty list.
void DropFirstChannel(ChannelBuffers& channels);

// Raw elements: these copy 4- or 8-byte elements without looking at them, so they serve
// buffers of doubles, pointers, ints or floats alike.

template <class T>
void ZeroFillInts(WDL_TypedBuf<T>& buffer)
{
  static_assert(sizeof(T) == 4, "4-byte elements");
  if (buffer.GetSize() > 0) std::memset(static_cast<void*>(buffer.Get()), 0, size_t(buffer.GetSize()) * 4);
}

// The first min(count(dst), count(src)) elements of src copied into dst.
template <class T>
void CopyOverlap(WDL_TypedBuf<T>& dst, const WDL_TypedBuf<T>& src)
{
  static_assert(sizeof(T) == 8, "8-byte elements");
  const int n = std::min(dst.GetSize(), src.GetSize());
  if (n > 0 && dst.Get() != src.Get()) std::memmove(static_cast<void*>(dst.Get()), src.Get(), size_t(n) * 8);
}

// out := in followed by in reversed (out may be in).
template <class T>
void AppendMirror(WDL_TypedBuf<T>& out, const WDL_TypedBuf<T>& in)
{
  static_assert(sizeof(T) == 8, "8-byte elements");
  const int c = in.GetSize();
  if (c > INT_MAX / 32) return;
  if (&out != &in) out.Set(in.Get(), c);
  out.Resize(2 * c);
  if (out.GetSize() != 2 * c) return;
  T* p = out.Get();
  for (int i = 0; i < c; i++) p[2 * c - 1 - i] = p[i];
}

template <class T>
void Reverse(WDL_TypedBuf<T>& buffer)
{
  static_assert(sizeof(T) == 8, "8-byte elements");
  if (buffer.GetSize() > 1) std::reverse(buffer.Get(), buffer.Get() + buffer.GetSize());
}

template <class T>
void ReverseInts(WDL_TypedBuf<T>& buffer)
{
  static_assert(sizeof(T) == 4, "4-byte elements");
  if (buffer.GetSize() > 1) std::reverse(buffer.Get(), buffer.Get() + buffer.GetSize());
}
} // namespace DspUtils
