// Guarded numeric conversions shared by the utility families: a double that is out of
// range, infinite or not a number never reaches an int conversion (undefined behaviour),
// and element counts computed from doubles never overflow a buffer's byte size.
#pragma once

#include <climits>
#include <cmath>

namespace DspUtils
{
// Truncation toward zero, limited to the int range; not-a-number gives 0.
inline int TruncToInt(double x)
{
  if (!(x == x)) return 0;
  if (x >= 2147483647.0) return INT_MAX;
  if (x <= -2147483648.0) return INT_MIN;
  return int(x);
}

// round() (halves away from zero), then TruncToInt.
inline int RoundToInt(double x) { return TruncToInt(std::round(x)); }

// Largest element count that a WDL_TypedBuf of 8-byte elements can hold (its byte size
// is an int).
constexpr int kMaxElements = INT_MAX / 16;

// count x factor truncated, for the output sizes of the decimations: 0 for a factor <= 0
// or not a number, at most kMaxElements.
inline int ScaledCount(int count, double factor)
{
  const double m = double(count) * factor;
  if (!(m >= 1.0)) return 0;
  if (m >= double(kMaxElements)) return kMaxElements;
  return int(m);
}
} // namespace DspUtils
