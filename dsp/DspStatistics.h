// Reductions over sample buffers and plain arrays (means, norms, extremes, sums).
#pragma once

#include "platform/base/WDL_TypedBuf.h"

namespace DspUtils
{
// (x0 + ... + x(n-1)) / n; 0 when n <= 0 or values is null.
double MeanOfArray(const double* values, int n);

// Mean of |x| over the buffer; 0 for an empty buffer (no division by a zero count).
double MeanAbs(const WDL_TypedBuf<double>& b);
} // namespace DspUtils
