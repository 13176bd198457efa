// Window makers and window operations on sample buffers. Every maker resizes its output
// to n values and overwrites them all; n <= 0 leaves the output empty. These allocate
// only when the output grows, so build windows at set-up, not per block.
#pragma once

#include "platform/base/WDL_TypedBuf.h"

class WindowShapes
{
public:
  static constexpr double kTwoPi = 6.283185307179586;
  static constexpr double kSqrtTwoPi = 2.5066282746310002;
  // An overlap sum farther than this from its mean anywhere is not constant.
  static constexpr double kOverlapTolerance = 0.001;
  static constexpr double kOverlapFailure = -1.0;

  // Symmetric Hann: 0.5 (1 - cos(2 pi i / (n - 1))); a single point is 1.
  static void Hann(int n, WDL_TypedBuf<double>& out);
  // Hann raised to the power p.
  static void HannPower(int n, WDL_TypedBuf<double>& out, double p);
  static void Constant(int n, WDL_TypedBuf<double>& out, double value);

  // Mean of the circular overlap-add sum of the window with hop n / overlapping, or -1
  // when that sum strays more than 0.001 from its mean (also for an empty window or an
  // overlap outside 1 .. n, which has no whole hop).
  static double OverlapSum(const WDL_TypedBuf<double>& window, int overlapping);
  // window := window / OverlapSum; left unchanged when the sum is not positive.
  static void NormalizeOverlapSum(WDL_TypedBuf<double>& window, int overlapping);
  static void DivideBy(WDL_TypedBuf<double>& window, double x);
  // buffer[i] *= window[i] when both hold the same non-zero count; otherwise nothing.
  static void Apply(const WDL_TypedBuf<double>& window, WDL_TypedBuf<double>& buffer);

  static void SqrtHann(int n, WDL_TypedBuf<double>& out);
  static void HalfSqrtHann(int n, WDL_TypedBuf<double>& out);
  static void FourthRootHann(int n, WDL_TypedBuf<double>& out);
  // Hann scaled so its values add up to 2 (left as Hann when they add up to 0).
  static void HannSumTwo(int n, WDL_TypedBuf<double>& out);
  // HannSumTwo divided by the sum of its squares (left as HannSumTwo when that is 0).
  static void HannSumTwoEnergy(int n, WDL_TypedBuf<double>& out);
  // (i < h ? i : n - i) / h with h = n / 2; a single point is 1.
  static void Triangle(int n, WDL_TypedBuf<double>& out);
  static void Gaussian(int n, WDL_TypedBuf<double>& out, double sigma);
  static void GaussianDensityWindow(int n, WDL_TypedBuf<double>& out, double sigma);
  static double GaussianDensity(double sigma, double x);
  // An n x n grid row by row of a radial Hann; meant for odd n (for even n the last
  // row and column, which the grid does not reach, are 0).
  static void RadialHann2D(int n, WDL_TypedBuf<double>& out);
};
