/*
 * Smooths a signal with a moving average kept by recursion, block by block or over a whole buffer.
 * In streaming, each block is appended to pendingIn, RunningMean turns the queue into averages,
 * these pass through pendingOut, and the consumed input is dropped from the front. runningMean
 * carries the recursion from one block to the next, so the blocks of a signal must arrive in
 * order, with Restart before an unrelated signal. The two-stage class feeds one smoother's output
 * into another.
 */
#include "dsp/CMASmoother.h"

#include "dsp/DspUtils.h"

#include <algorithm>
#include <cstring>

CMASmoother::CMASmoother(int blockSize_, int window_) : blockSize(blockSize_), window(window_) {}

CMASmoother::~CMASmoother() {}

void CMASmoother::Restart()
{
  pendingIn.Resize(0);
  pendingOut.Resize(0);
  firstCall = true;
  runningMean = 0.0;
}

// With window 4 and blocks of 8, priming queues 4 averages and keeps 4 zeros as input. The first
// real block then makes 8 more averages; 8 of the 12 go out and 4 stay queued.
bool CMASmoother::SmoothBlock(const double* in, double* out, int n)
{
  // A window below 1 would divide by zero; such a smoother never produces anything.
  if (window < 1 || !in || !out || n < 0) return false;
  if (firstCall)
  {
    firstCall = false;
    // The priming zeros make averages that stay queued; their result does not matter.
    SmoothPending(nullptr, nullptr, n);
  }
  return SmoothPending(in, out, n);
}

void CMASmoother::TrackConstantInput(const double* in, int n)
{
  if (n <= 0) return;
  if (!in)
  {
    runningMean = runningMean / 2; // a block of zeros
    return;
  }
  const double x0 = in[0];
  for (int i = 1; i < n; i++)
    if (in[i] != x0) return;
  runningMean = (x0 + runningMean) / 2;
}

bool CMASmoother::RunningMean(WDL_TypedBuf<double>& averages)
{
  const int c = pendingIn.GetSize();
  if (c < window) return false;
  const int h = window / 2;
  const int count = std::max(0, c - 2 * h);
  averages.Resize(count);
  if (averages.GetSize() != count) return false;
  const double* x = pendingIn.Get();
  double m = runningMean;
  for (int i = 0; i < count; i++)
  {
    // One value enters and one leaves, so the cost of an average does not grow with the window.
    // The last 2h inputs stay queued because the next block still has to subtract them.
    m = m + (x[2 * h + i] - x[i]) / window;
    averages.Get()[i] = m;
  }
  runningMean = m;
  return true;
}

bool CMASmoother::SmoothPending(const double* in, double* out, int n)
{
  TrackConstantInput(in, n);
  const int c = pendingIn.GetSize();
  pendingIn.Resize(c + n);
  if (pendingIn.GetSize() != c + n) return false;
  if (n > 0 && in) std::memmove(pendingIn.Get() + c, in, size_t(n) * sizeof(double));
  else if (n > 0) std::memset(pendingIn.Get() + c, 0, size_t(n) * sizeof(double));
  if (!RunningMean(scratch)) return false;
  const int L = scratch.GetSize();
  const int q = pendingOut.GetSize();
  pendingOut.Resize(q + L);
  if (pendingOut.GetSize() != q + L) return false;
  if (L > 0) std::memcpy(pendingOut.Get() + q, scratch.Get(), size_t(L) * sizeof(double));
  DspUtils::DropFront(pendingIn, L);
  if (L < n || !out) return false;
  if (n > 0) std::memcpy(out, pendingOut.Get(), size_t(n) * sizeof(double));
  DspUtils::DropFront(pendingOut, n);
  return true;
}

bool CMASmoother::SmoothWhole(const double* src, double* dst, int n, int w)
{
  if (!src || !dst || n < w || w < 1 || n < 1) return false;
  const int h = w / 2;
  static thread_local WDL_TypedBuf<double> ext;
  const int count = n + 3 * w;
  ext.Resize(count);
  if (ext.GetSize() != count) return false;
  double* e = ext.Get();
  int at = 0;
  // The zeros give the recursion an exact start: their mean is the initial m = 0.
  for (int i = 0; i < w; i++) e[at++] = 0.0;
  // The head mirrored: src[w] .. src[1]. src[w] lies past the end when n == w; the
  // mirror then stops at the last value.
  for (int j = w; j >= 1; j--) e[at++] = src[std::min(j, n - 1)];
  for (int i = 0; i < n; i++) e[at++] = src[i];
  for (int j = n - 1; j >= n - w; j--) e[at++] = src[j];
  // m_i over ext; dst[k] := m_(h + w + k).
  const int averages = count - 2 * h;
  if (averages < h + w + n) return false;
  double m = 0.0;
  for (int i = 0; i < h + w + n; i++)
  {
    m = m + (e[2 * h + i] - e[i]) / w;
    // With w = 4 and n > 4, dst[0] averages src[1], src[0], src[1] and src[2]. All of src is
    // already copied into ext, so dst may be the same array.
    if (i >= h + w) dst[i - h - w] = m;
  }
  return true;
}

CMA2Smoother::CMA2Smoother(int blockSize, int window) : first(blockSize, window), second(blockSize, window) {}

CMA2Smoother::~CMA2Smoother() {}

bool CMA2Smoother::SmoothBlock(const double* in, double* out, int n)
{
  if (!in || n < 0) return false;
  between.Resize(n);
  if (between.GetSize() != n) return false;
  // While the first stage holds back, the second is not fed; it primes itself on the first block
  // it receives, so the start-up delays add up.
  if (!first.SmoothBlock(in, between.Get(), n)) return false;
  return second.SmoothBlock(between.Get(), out, n);
}

void CMA2Smoother::Restart()
{
  first.Restart();
  second.Restart();
}

bool CMA2Smoother::SmoothWhole(const double* src, double* dst, int n, int window)
{
  if (window < 2 || !src || !dst || n < 1) return false;
  static thread_local WDL_TypedBuf<double> temp;
  temp.Resize(n);
  if (temp.GetSize() != n) return false;
  if (!CMASmoother::SmoothWhole(src, temp.Get(), n, window)) return false;
  return CMASmoother::SmoothWhole(temp.Get(), dst, n, window);
}

bool CMA2Smoother::SmoothWhole(const WDL_TypedBuf<double>& src, WDL_TypedBuf<double>& dst, int window)
{
  const int n = src.GetSize();
  dst.Resize(n);
  if (dst.GetSize() != n) return false;
  return SmoothWhole(src.Get(), dst.Get(), n, window);
}
