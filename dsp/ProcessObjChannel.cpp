#include "dsp/ProcessObjChannel.h"

#include "dsp/DspUtils.h"
#include "dsp/FftProcessObj16.h"
#include "dsp/ProcessObj.h"
#include "dsp/WindowShapes.h"

#include <cstddef>
#include <cstring>

namespace
{
// Appends n samples to a buffer; the buffer's allocation grows only past its high mark.
void AppendSamples(WDL_TypedBuf<double>& to, const double* from, int n)
{
  if (n <= 0) return;
  const int old = to.GetSize();
  // The samples may be the buffer's own, which the resize can move.
  const double* base = to.Get();
  const bool own = base && from >= base && from < base + old;
  const ptrdiff_t offset = own ? from - base : 0;
  double* p = to.Resize(old + n);
  if (!p) return;
  std::memmove(p + old, own ? p + offset : from, size_t(n) * sizeof(double));
}

// x[i] *= w[i] and acc[i] += x[i]: four at a time, with the buffers declared distinct,
// so that the compiler packs them into vector operations (same results, bit for bit).
void MultiplyInPlace(double* __restrict x, const double* __restrict w, int n)
{
  int i = 0;
  for (; i + 4 <= n; i += 4)
  {
    x[i] *= w[i];
    x[i + 1] *= w[i + 1];
    x[i + 2] *= w[i + 2];
    x[i + 3] *= w[i + 3];
  }
  for (; i < n; ++i) x[i] *= w[i];
}

// to[i] = x[i] * w[i]: the cut and the window in one pass, the same products.
void MultiplyInto(double* __restrict to, const double* __restrict x, const double* __restrict w, int n)
{
  int i = 0;
  for (; i + 4 <= n; i += 4)
  {
    to[i] = x[i] * w[i];
    to[i + 1] = x[i + 1] * w[i + 1];
    to[i + 2] = x[i + 2] * w[i + 2];
    to[i + 3] = x[i + 3] * w[i + 3];
  }
  for (; i < n; ++i) to[i] = x[i] * w[i];
}

void AddInPlace(double* __restrict acc, const double* __restrict x, int n)
{
  int i = 0;
  for (; i + 4 <= n; i += 4)
  {
    acc[i] += x[i];
    acc[i + 1] += x[i + 1];
    acc[i + 2] += x[i + 2];
    acc[i + 3] += x[i + 3];
  }
  for (; i < n; ++i) acc[i] += x[i];
}

// x[i] *= w[i], then acc[i] += x[i]: the synthesis window and the overlap-add, a stretch
// at a time so that the stretch is still in the cache when it is added (the same
// products and sums).
void MultiplyAndAdd(double* acc, double* x, const double* w, int n)
{
  constexpr int kStretch = 256;
  for (int i = 0; i < n; i += kStretch)
  {
    const int m = n - i < kStretch ? n - i : kStretch;
    MultiplyInPlace(x + i, w + i, m);
    AddInPlace(acc + i, x + i, m);
  }
}

// The first n samples of buffer times the window, or as many as both hold.
void MultiplyByWindow(WDL_TypedBuf<double>& buffer, const WDL_TypedBuf<double>& window, int n)
{
  if (n > buffer.GetSize()) n = buffer.GetSize();
  if (n > window.GetSize()) n = window.GetSize();
  MultiplyInPlace(buffer.Get(), window.Get(), n);
}

// Divides by the overlap sum only when it is constant enough to be meaningful (the
// overlap-sum routine reports -1 otherwise): a short frame keeps its window as it is.
void DivideByOverlapSum(WDL_TypedBuf<double>& window, double sum)
{
  if (sum > 0.0) WindowShapes::DivideBy(window, sum);
}
} // namespace

ProcessObjChannel::ProcessObjChannel(ProcessObj* processObj_, int bufferSize_)
  : processObj(processObj_), bufferSize(bufferSize_), hop(bufferSize_), latency(bufferSize_),
    remainingLatency(bufferSize_)
{
}

ProcessObjChannel::~ProcessObjChannel() {}

void ProcessObjChannel::Setup(int bufferSize_, int overlapping_, int oversampling_, double sampleRate_)
{
  bufferSize = bufferSize_;
  overlapping = overlapping_;
  oversampling = oversampling_;
  sampleRate = sampleRate_;
  latency = bufferSize;

  // Working sizes, so that the hops of the steady state never grow a buffer: a frame of
  // N x O, the accumulator of 2 x N x O, pending input of a frame plus a large block, and
  // ready output of a hop plus a large block.
  int n = bufferSize > 0 ? bufferSize : 0;
  int padded = n * (oversampling > 1 ? oversampling : 1);
  frame.Reserve(padded);
  outputFrame.Reserve(padded);
  spectrum.Reserve(padded);
  mFftScratch.Reserve(padded);
  overlapAdd.Reserve(2 * padded + n);
  input.Reserve(2 * n + 4096);
  readyOutput.Reserve(2 * n + 4096);
  mHopScratch.Reserve(n);

  Restart();
}

void ProcessObjChannel::Restart()
{
  const int n = bufferSize;
  const int padded = n * oversampling;
  // A hop of at least one sample, so that an overlap beyond the frame size cannot stall
  // the engine's hop loop.
  hop = overlapping >= 1 ? n / overlapping : n;
  if (hop < 1) hop = 1;

  BuildWindows(n, overlapping, analysisShape, synthesisShape, analysisWindow, synthesisWindow);

  input.Resize(0);
  DspUtils::ResizeAndFill(outputFrame, n, 0.0);
  DspUtils::ResizeAndFill(overlapAdd, 2 * padded, 0.0);
  overlapStart = 0;
  DropReadyOutput();
  spectrum.Resize(padded);
  DspUtils::ZeroFillSpectrum(spectrum);

  if (processObj) processObj->Setup(n, overlapping, oversampling, sampleRate);

  remainingLatency = latency;
  starved = false;
}

void ProcessObjChannel::BuildWindows(int n, int v, int a, int s, WDL_TypedBuf<double>& analysis,
                                     WDL_TypedBuf<double>& synthesis)
{
  double p = 1.0;
  if (a == 2 || s == 2)
  {
    if (a == 2) a = 1;
    if (s == 2) s = 1;
    if (v >= 2) p = v * 0.25;
  }

  if (a == 1)
    WindowShapes::HannPower(n, analysis, p);
  else
    WindowShapes::Constant(n, analysis, 1.0);

  if (a == 1 && s == 1)
  {
    if (v >= 2)
    {
      // The product of the two windows is Hann^2p; the synthesis buffer holds it only
      // long enough to measure its overlap sum (no temporary on a restart).
      WindowShapes::HannPower(n, synthesis, 2.0 * p);
      double sum = WindowShapes::OverlapSum(synthesis, v);
      WindowShapes::HannPower(n, synthesis, p);
      DivideByOverlapSum(synthesis, sum);
    }
    else
    {
      WindowShapes::HannPower(n, synthesis, p);
    }
  }
  else if (a == 0 && s == 1)
  {
    WindowShapes::HannPower(n, synthesis, p);
    DivideByOverlapSum(synthesis, WindowShapes::OverlapSum(synthesis, v));
  }
  else if (a == 1 && s == 0)
  {
    WindowShapes::Constant(n, synthesis, 1.0);
    DivideByOverlapSum(analysis, WindowShapes::OverlapSum(analysis, v));
  }
  else if (a == 0 && s == 0)
  {
    WindowShapes::Constant(n, synthesis, 1.0);
    DivideByOverlapSum(synthesis, WindowShapes::OverlapSum(synthesis, v));
  }
  else if (s == 1)
  {
    WindowShapes::HannPower(n, synthesis, p);
  }
  else
  {
    WindowShapes::Constant(n, synthesis, 1.0);
  }
}

void ProcessObjChannel::CutFrame()
{
  if (input.GetSize() < bufferSize)
  {
    starved = true;
    return;
  }
  starved = false;
  frame.Set(input.Get(), bufferSize);
  if (processObj) processObj->OnFrame(&frame, sideChain ? &sideChain->frame : nullptr);
}

void ProcessObjChannel::CutWindowedFrame()
{
  if (input.GetSize() < bufferSize)
  {
    starved = true;
    return;
  }
  starved = false;
  RebuildWindowsIfDirty();
  double* to = frame.Resize(bufferSize);
  if (!to) return;
  const double* from = input.Get();
  const int n = bufferSize < analysisWindow.GetSize() ? bufferSize : analysisWindow.GetSize();
  MultiplyInto(to, from, analysisWindow.Get(), n);
  if (n < bufferSize) std::memcpy(to + n, from + n, size_t(bufferSize - n) * sizeof(double));
}

void ProcessObjChannel::WindowFrame()
{
  if (starved) return;
  RebuildWindowsIfDirty();
  ApplyAnalysisWindow(frame);
  if (processObj) processObj->OnWindowedFrame(&frame, sideChain ? &sideChain->frame : nullptr);
}

void ProcessObjChannel::AnalyseFrame()
{
  if (starved) return;
  levelBefore = 0.0;
  if (levelRestore) levelBefore = DspUtils::MeanAbs(frame);
  if (oversampling >= 2) DspUtils::ResizeZeroPadded(frame, frame.GetSize() * oversampling);
  if (bypassForward) return;
  if (realTransforms)
    FftProcessObj16::TransformForwardReal(frame, spectrum, oversampling, mFftScratch);
  else
    FftProcessObj16::TransformForward(frame, spectrum, oversampling, mFftScratch);
}

void ProcessObjChannel::ProcessSpectrum()
{
  if (starved || bypassForward) return;
  if (processObj) processObj->OnSpectrum(&spectrum, sideChain ? &sideChain->spectrum : nullptr);
}

void ProcessObjChannel::SynthesiseFrame()
{
  if (starved || skipResynthesis) return;
  if (bypassInverse)
    outputFrame.Set(frame.Get(), frame.GetSize());
  else if (realTransforms)
    FftProcessObj16::TransformInverseReal(spectrum, outputFrame, oversampling, mFftScratch);
  else
    FftProcessObj16::TransformInverse(spectrum, outputFrame, oversampling, mFftScratch);
  if (processObj) processObj->OnInverseFrame(&outputFrame, sideChain ? &sideChain->outputFrame : nullptr);
}

void ProcessObjChannel::RestoreLevel()
{
  if (!levelRestore) return;
  double m = DspUtils::MeanAbs(outputFrame);
  double ratio = m > 0.0 ? levelBefore / m : 1.0;
  if (overlapping >= 2) DspUtils::ScaleBy(outputFrame, ratio);
}

void ProcessObjChannel::ShapeOutputFrame()
{
  if (starved || skipResynthesis) return;
  RestoreLevel();
  if (processObj) processObj->OnFrameToWindow(&outputFrame, sideChain ? &sideChain->outputFrame : nullptr);
  RebuildWindowsIfDirty();
  // Only the first N samples; the padding beyond them (O > 1) stays as it is.
  ApplySynthesisWindow(outputFrame);
}

void ProcessObjChannel::OverlapAddFrame()
{
  if (starved || skipResynthesis) return;
  if (processObj) processObj->OnWindowedOutput(&outputFrame, sideChain ? &sideChain->outputFrame : nullptr);
  if (CanAccumulate()) AddInPlace(Accumulator(), outputFrame.Get(), bufferSize);
}

void ProcessObjChannel::ShapeAndOverlapAddFrame()
{
  if (starved || skipResynthesis) return;
  RebuildWindowsIfDirty();
  if (!CanAccumulate() || synthesisWindow.GetSize() < bufferSize)
  {
    // Without a ProcessObj the two steps call no hook: the same as one after the other.
    ShapeOutputFrame();
    OverlapAddFrame();
    return;
  }
  RestoreLevel();
  MultiplyAndAdd(Accumulator(), outputFrame.Get(), synthesisWindow.Get(), bufferSize);
}

bool ProcessObjChannel::CanAccumulate() const
{
  const int n = bufferSize;
  return outputFrame.GetSize() >= n && n >= 1 && overlapAdd.GetSize() - overlapStart >= n;
}

void ProcessObjChannel::FinishHop()
{
  if (starved) return;
  DropConsumedInput();
  if (!skipResynthesis) EmitHopOutput();
}

void ProcessObjChannel::DropConsumedInput()
{
  int count = input.GetSize();
  if (count == hop)
    input.Resize(0);
  else if (count > hop)
    DspUtils::DropFront(input, hop);
}

void ProcessObjChannel::EmitHopOutput()
{
  const int n = bufferSize;
  if (n < 1 || overlapAdd.GetSize() - overlapStart < n) return;

  // (1 <= hop <= N.)
  CompactReadyOutput();
  if (processObj)
  {
    mHopScratch.Set(Accumulator(), hop);
    processObj->OnHopOutput(&mHopScratch);
    AppendSamples(readyOutput, mHopScratch.Get(), mHopScratch.GetSize());
  }
  else
  {
    AppendSamples(readyOutput, Accumulator(), hop);
  }

  // The accumulator moves on by a hop: the hop it takes in lies past its N samples and is
  // zeros already. Nothing moves until the N would run past the buffer.
  overlapStart += hop;
  if (overlapStart + n > overlapAdd.GetSize()) CompactOverlapAdd();
}

void ProcessObjChannel::CompactOverlapAdd() const
{
  const int s = overlapStart;
  if (s == 0) return;
  const int size = overlapAdd.GetSize();
  const int frame = bufferSize < size - s ? bufferSize : size - s;
  double* a = overlapAdd.Get();
  std::memmove(a, a + s, size_t(frame) * sizeof(double));
  // What followed the frame was zeros already; the s samples behind the moved frame are
  // the ones left to clear.
  std::memset(a + frame, 0, size_t(s) * sizeof(double));
  overlapStart = 0;
}

bool ProcessObjChannel::ReadOutput(WDL_TypedBuf<double>* out, int n)
{
  const int L = remainingLatency;
  const int R = ReadyCount();
  if (n < 0) n = 0;

  if (L >= n)
  {
    if (out) DspUtils::ResizeAndFill(*out, n, 0.0);
    remainingLatency = L - n;
    return false;
  }
  if (L == 0 && R >= n)
  {
    if (out) out->Set(ReadyFront(), n);
    ConsumeReady(n);
    return true;
  }
  if (!out) return false;

  DspUtils::ResizeAndFill(*out, n, 0.0);
  const int k = n - L;
  if (R < k) return false;
  std::memcpy(out->Get() + L, ReadyFront(), size_t(k) * sizeof(double));
  ConsumeReady(k);
  remainingLatency = 0;
  return true;
}

void ProcessObjChannel::TakeReadyOutput(WDL_TypedBuf<double>* out, int n)
{
  if (!out || n < 0 || ReadyCount() < n) return;
  out->Set(ReadyFront(), n);
  ConsumeReady(n);
}

void ProcessObjChannel::ConsumeReady(int n)
{
  readyStart += n;
  if (readyStart >= readyOutput.GetSize()) DropReadyOutput();
}

void ProcessObjChannel::CompactReadyOutput() const
{
  if (readyStart == 0) return;
  DspUtils::DropFront(readyOutput, readyStart);
  readyStart = 0;
}

void ProcessObjChannel::AppendInput(const WDL_TypedBuf<double>& samples)
{
  AppendSamples(input, samples.Get(), samples.GetSize());
}

void ProcessObjChannel::RebuildWindowsIfDirty()
{
  if (!windowsDirty) return;
  BuildWindows(bufferSize, overlapping, analysisShape, synthesisShape, analysisWindow, synthesisWindow);
  windowsDirty = false;
}

void ProcessObjChannel::ApplyAnalysisWindow(WDL_TypedBuf<double>& buffer) const
{
  MultiplyByWindow(buffer, analysisWindow, bufferSize);
}

void ProcessObjChannel::ApplySynthesisWindow(WDL_TypedBuf<double>& buffer) const
{
  MultiplyByWindow(buffer, synthesisWindow, bufferSize);
}
