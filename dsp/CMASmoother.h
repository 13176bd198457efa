// Centred moving-average smoothers. CMASmoother streams: blocks go in one after another
// and smoothed blocks of the same length come out, running n - 2h values behind the real
// input after the priming block of zeros. SmoothWhole smooths a whole buffer at once with
// mirrored edges. CMA2Smoother chains two for a triangular response.
//
// Streaming: the queues reach their working size after the first blocks of a constant
// length and allocate nothing afterwards. SmoothWhole works in per-thread scratch.
#pragma once

#include "platform/base/WDL_TypedBuf.h"

class CMASmoother
{
public:
  CMASmoother(int blockSize, int window);
  virtual ~CMASmoother();

  // Appends n values; true when n smoothed values were written to out, false when out
  // was not written (not enough averages yet, or a window below 1).
  bool SmoothBlock(const double* in, double* out, int n);
  void Restart();

  // One-shot centred average of n values with mirrored edges; false (dst not written)
  // when n < window or window < 1.
  static bool SmoothWhole(const double* src, double* dst, int n, int window);

private:
  // in null: a block of n zeros; out null: the averages stay queued.
  bool SmoothPending(const double* in, double* out, int n);
  void TrackConstantInput(const double* in, int n);
  bool RunningMean(WDL_TypedBuf<double>& averages);

  [[maybe_unused]] int blockSize; // stored, not used by any operation
  int window;    // w; h = w / 2
  bool firstCall = true;
  double runningMean = 0.0;
  WDL_TypedBuf<double> pendingIn;  // input values not yet consumed by the average
  WDL_TypedBuf<double> pendingOut; // averages not yet handed out
  WDL_TypedBuf<double> scratch;    // each call's new averages
};

class CMA2Smoother
{
public:
  CMA2Smoother(int blockSize, int window);
  virtual ~CMA2Smoother();

  // false when in is null or either stage had nothing to hand out.
  bool SmoothBlock(const double* in, double* out, int n);
  void Restart();

  // Two passes of CMASmoother::SmoothWhole; false when window < 2 or a pass failed
  // (dst is then not written).
  static bool SmoothWhole(const double* src, double* dst, int n, int window);
  // dst sized to count(src), then the array form.
  static bool SmoothWhole(const WDL_TypedBuf<double>& src, WDL_TypedBuf<double>& dst, int window);

private:
  CMASmoother first;
  CMASmoother second;
  WDL_TypedBuf<double> between; // first's output of the current block
};
