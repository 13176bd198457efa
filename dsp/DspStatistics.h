// Reductions over sample buffers and plain arrays (norms, means, extremes, sums), running
// maxima, threshold tests and comparisons of two buffers.
//
// Nothing here allocates except KeepMaxima when it has to grow its accumulator. A count
// of zero never divides: the norms and means of an empty operand are 0.
#pragma once

#include "platform/base/WDL_TypedBuf.h"

#include <vector>

namespace DspUtils
{
// Norms and means --------------------------------------------------------------------

// sqrt(sum x^2 / n); 0 for n <= 0.
double RootMeanSquare(const double* values, int n);
double RootMeanSquareOf(const WDL_TypedBuf<double>& b);
// The Euclidean norm divided by the count (not the RMS); 0 for an empty operand.
double ScaledNorm(const double* values, int n);
double ScaledNormOf(const WDL_TypedBuf<double>& b);
double ScaledNormOrZero(const double* values, int n);
double ScaledNormOfOrZero(const WDL_TypedBuf<double>& b);

// (x0 + ... + x(n-1)) / n; 0 when n <= 0 or values is null.
double MeanOfArray(const double* values, int n);
double Mean(const WDL_TypedBuf<double>& b);
double MeanOfList(const std::vector<double>& values);
// Mean of |x|; 0 for an empty operand (no division by a zero count).
double MeanAbsOfArray(const double* values, int n);
double MeanAbs(const WDL_TypedBuf<double>& b);
// Mean of |x - Mean|; 0 for an empty buffer.
double MeanAbsoluteDeviation(const WDL_TypedBuf<double>& b);
// Mean over the indices first..last that lie inside the buffer; 0 when none does.
double MeanOfRange(const WDL_TypedBuf<double>& b, int first, int last);
double MeanAbsOfRange(const WDL_TypedBuf<double>& b, int first, int last);

// Extremes -----------------------------------------------------------------------------

// Largest value, searched from -1e16 (so an empty buffer gives -1e16).
double MaxValue(const WDL_TypedBuf<double>& b);
double MaxOfArray(const double* values, int n);
// Largest value, searched from -1e15.
double FindMaxValue(const WDL_TypedBuf<double>& b);
// Index of the first largest element when it exceeds -1e15; -1 otherwise.
int ArgMax(const WDL_TypedBuf<double>& b);
// Smallest value; 0 for an empty buffer.
double MinValue(const WDL_TypedBuf<double>& b);
// Largest |x|; 0 for an empty operand.
double MaxAbsOfArray(const double* values, int n);
double LargestAbsValue(const WDL_TypedBuf<double>& b);
// acc[i] := max(acc[i], values[i]); acc first takes the count of values (entries added
// by growth start from the values themselves).
void KeepMaxima(WDL_TypedBuf<double>& acc, const WDL_TypedBuf<double>& values);
// acc[i] := max(acc[i], values[i]) for i < count(acc); values must hold that many.
void KeepMaximaOfArray(WDL_TypedBuf<double>& acc, const double* values);

// Sums (0 for an empty buffer) ---------------------------------------------------------

double Sum(const WDL_TypedBuf<double>& b);
double SumAbs(const WDL_TypedBuf<double>& b);
double SumPositive(const WDL_TypedBuf<double>& b);

// Tests and comparisons ------------------------------------------------------------------

// True when values is null or every |x| <= 1e-16.
bool IsSilentArray(const double* values, int n);
// True when every |x| <= threshold (also for an empty buffer).
bool IsBelowThreshold(const WDL_TypedBuf<double>& b, double threshold);
// Same count and every |a - b| <= 1e-15.
bool AreEqual(const WDL_TypedBuf<double>& a, const WDL_TypedBuf<double>& b);
// Same count and every |a - b| <= tolerance.
bool AreClose(const WDL_TypedBuf<double>& a, const WDL_TypedBuf<double>& b, double tolerance);
// 1 - clamp((sum |a - b|^4 / n)^(1/4), 0, 1): 1 for identical arrays (also for n < 1).
double Similarity(const double* a, const double* b, int n);
} // namespace DspUtils
