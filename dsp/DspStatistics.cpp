#include "dsp/DspStatistics.h"

#include <cmath>

namespace DspUtils
{
double MeanOfArray(const double* values, int n)
{
  if (!values || n <= 0) return 0.0;
  double sum = 0.0;
  for (int i = 0; i < n; i++) sum += values[i];
  return sum / n;
}

double MeanAbs(const WDL_TypedBuf<double>& b)
{
  const int n = b.GetSize();
  if (n <= 0) return 0.0;
  const double* x = b.Get();
  double sum = 0.0;
  for (int i = 0; i < n; i++) sum += std::fabs(x[i]);
  return sum / n;
}
} // namespace DspUtils
