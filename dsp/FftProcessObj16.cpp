#include "dsp/FftProcessObj16.h"

#include "dsp/DspArithmetic.h"
#include "dsp/DspAxes.h"
#include "dsp/DspSpectral.h"
#include "dsp/DspUtils.h"
#include "dsp/Fft.h"
#include "dsp/FftAvxParts.h"
#include "dsp/MultichannelProcess.h"
#include "dsp/ProcessObj.h"
#include "dsp/ProcessObjChannel.h"

#include <cmath>
#include <mutex>
#include <utility>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define VORANDEL_ENGINE_AVX 1
#endif

namespace
{
typedef void (MultichannelProcess::*BufferHook)(ChannelBufferRefs*, ChannelBuffers*);
typedef void (MultichannelProcess::*SpectrumHook)(SpectrumRefs*, SpectrumCopies*);

// Copies every buffer of a list into a persistent list of the same count; the element
// buffers keep their allocation, so a steady block size costs no allocation.
template <class T>
void CopyList(std::vector<WDL_TypedBuf<T>>& to, const std::vector<WDL_TypedBuf<T>>& from)
{
  to.resize(from.size());
  for (size_t i = 0; i < from.size(); ++i) to[i].Set(from[i].Get(), from[i].GetSize());
}

// Fills entry k of a broadcast's side-chain list from sources[k]: a copy, or, when the
// hooks only read the list, the source's own buffer swapped in (the entry's buffer waits
// in the source until ReturnLent). A source linked to several main channels is lent once
// and copied from that entry for the others, whose sources become null.
template <class T>
void LendOrCopy(std::vector<WDL_TypedBuf<T>>& list, std::vector<WDL_TypedBuf<T>*>& sources, bool lend)
{
  for (size_t k = 0; k < sources.size(); ++k)
  {
    WDL_TypedBuf<T>* from = sources[k];
    size_t first = 0;
    while (lend && first < k && sources[first] != from) ++first;
    if (lend && first == k)
    {
      std::swap(list[k], *from);
      continue;
    }
    const WDL_TypedBuf<T>& copied = lend ? list[first] : *from;
    list[k].Set(copied.Get(), copied.GetSize());
    sources[k] = nullptr;
  }
}

// Gives every lent buffer back to its source.
template <class T>
void ReturnLent(std::vector<WDL_TypedBuf<T>>& list, const std::vector<WDL_TypedBuf<T>*>& sources)
{
  for (size_t k = 0; k < sources.size(); ++k)
    if (sources[k]) std::swap(list[k], *sources[k]);
}
} // namespace

FftProcessObj16::FftProcessObj16(const std::vector<ProcessObj*>& processObjs, int numChannels,
                                 int numScChannels, int bufferSize_, int overlapping_,
                                 double sampleRate_, int oversampling_)
  : bufferSize(bufferSize_)
{
  PrepareFft();
  FftProcessObj16::Setup(bufferSize_, overlapping_, oversampling_, sampleRate_);
  scChannelCount = numScChannels > 0 ? numScChannels : 0;

  const int total = (numChannels > 0 ? numChannels : 0) + scChannelCount;
  channels.reserve(size_t(total));
  for (int i = 0; i < total; ++i)
  {
    ProcessObj* obj = size_t(i) < processObjs.size() ? processObjs[size_t(i)] : nullptr;
    ProcessObjChannel* channel = new ProcessObjChannel(obj, bufferSize);
    channel->Setup(bufferSize, overlapping, oversampling, sampleRate);
    channels.push_back(channel);
  }
  LinkSideChains();
  ReserveScratch();
}

FftProcessObj16::~FftProcessObj16()
{
  for (ProcessObjChannel* channel : channels) delete channel;
}

void FftProcessObj16::Setup(int bufferSize_, int overlapping_, int oversampling_, double sampleRate_)
{
  if (bufferSize_ > 0) bufferSize = bufferSize_;
  if (overlapping_ > 0) overlapping = overlapping_;
  if (oversampling_ > 0) oversampling = oversampling_;
  if (sampleRate_ > 0) sampleRate = sampleRate_;
  ReserveScratch();
  Restart();
}

void FftProcessObj16::Restart()
{
  for (ProcessObjChannel* channel : channels) channel->Setup(bufferSize, overlapping, oversampling, sampleRate);
  for (MultichannelProcess* process : processes) process->Setup(bufferSize, overlapping, oversampling, sampleRate);
}

int FftProcessObj16::FrameSize() const { return bufferSize; }
int FftProcessObj16::OverlapCount() const { return overlapping; }
int FftProcessObj16::OversamplingFactor() const { return oversampling; }
double FftProcessObj16::SampleRate() const { return sampleRate; }

template <class F>
void FftProcessObj16::ForChannels(int channel, F apply)
{
  if (channel >= 0 && channel < int(channels.size()))
  {
    apply(channels[size_t(channel)]);
    return;
  }
  for (ProcessObjChannel* c : channels) apply(c);
}

void FftProcessObj16::SelectAnalysisWindow(int channel, int shape)
{
  ForChannels(channel, [shape](ProcessObjChannel* c) { c->SelectAnalysisWindow(shape); });
}

void FftProcessObj16::SelectSynthesisWindow(int channel, int shape)
{
  ForChannels(channel, [shape](ProcessObjChannel* c) { c->SelectSynthesisWindow(shape); });
}

void FftProcessObj16::EnableLevelRestore(int channel, bool on)
{
  ForChannels(channel, [on](ProcessObjChannel* c) { c->EnableLevelRestore(on); });
}

void FftProcessObj16::BypassForwardFft(int channel, bool on)
{
  ForChannels(channel, [on](ProcessObjChannel* c) { c->BypassForwardFft(on); });
}

void FftProcessObj16::BypassInverseFft(int channel, bool on)
{
  ForChannels(channel, [on](ProcessObjChannel* c) { c->BypassInverseFft(on); });
}

void FftProcessObj16::SelectRealTransforms(int channel, bool on)
{
  ForChannels(channel, [on](ProcessObjChannel* c) { c->SelectRealTransforms(on); });
}

void FftProcessObj16::SkipSideChainResynthesis(bool on)
{
  mSkipScResynthesis = on;
  for (int i = MainChannelCount(); i < int(channels.size()); ++i) channels[size_t(i)]->SkipResynthesis(on);
}

bool FftProcessObj16::ProcessBlock(const ChannelBuffers* inputs, const ChannelBuffers* sideChainInputs,
                                   ChannelBuffers* outputs)
{
  if (!inputs) inputs = &mNoBuffers;
  if (!sideChainInputs) sideChainInputs = &mNoBuffers;

  // FeedSamples copies the blocks before any hook sees them, so the caller's buffers are
  // never changed and need no copy of their own here.
  const ChannelBuffers* work = inputs;
  if (inputs->empty())
  {
    // No main input (a generator): one silent block per output, as long as it is now.
    const size_t count = outputs ? outputs->size() : 0;
    mWork.resize(count);
    for (size_t i = 0; i < count; ++i) DspUtils::ResizeAndFill(mWork[i], (*outputs)[i].GetSize(), 0.0);
    work = &mWork;
  }

  FeedSamples(work, sideChainInputs);
  RunHops();

  if (!outputs) return true;
  const int n = work->empty() ? 0 : (*work)[0].GetSize();
  if (CollectOutputs(outputs, n)) return true;
  for (WDL_TypedBuf<double>& b : *outputs) DspUtils::ZeroFill(b);
  return false;
}

void FftProcessObj16::FeedSamples(const ChannelBuffers* inputs, const ChannelBuffers* sideChainInputs)
{
  if (!inputs) inputs = &mNoBuffers;
  if (!sideChainInputs) sideChainInputs = &mNoBuffers;
  const int M = MainChannelCount();

  // Blocks beyond the main channels have no channel to go to and are left out.
  const int given = int(inputs->size());
  const int fed = given < M ? given : M;
  const int scCount = int(sideChainInputs->size());
  const int scFed = scCount < scChannelCount ? scCount : scChannelCount;
  const bool hostHook = AnyProcessUses(MultichannelProcess::kHookHostInput);
  bool objHook = false;
  for (int i = 0; i < fed; ++i) objHook = objHook || channels[size_t(i)]->GetProcessObj();
  // Hooks change copies of the blocks; without one, the blocks go to the channels as given.
  const bool hooked = hostHook || objHook;
  if (hooked) RunHostInputHooks(*inputs, *sideChainInputs, hostHook, fed);
  const ChannelBuffers& blocks = hooked ? mHostCopy : *inputs;
  for (int i = 0; i < fed; ++i) channels[size_t(i)]->AppendInput(blocks[size_t(i)]);
  for (int k = 0; k < scFed; ++k) channels[size_t(M + k)]->AppendInput((*sideChainInputs)[size_t(k)]);
}

void FftProcessObj16::RunHostInputHooks(const ChannelBuffers& inputs, const ChannelBuffers& sideChainInputs,
                                        bool hostHook, int fed)
{
  CopyList(mHostCopy, inputs);
  mHostRefs.resize(mHostCopy.size());
  for (size_t i = 0; i < mHostCopy.size(); ++i) mHostRefs[i] = &mHostCopy[i];

  if (hostHook)
  {
    CopyList(mScCopy, sideChainInputs);
    for (MultichannelProcess* process : processes)
      if (process->HooksUsed() & MultichannelProcess::kHookHostInput)
        process->OnHostInput(&mHostRefs, mScCopy.empty() ? nullptr : &mScCopy);
  }

  for (int i = 0; i < fed; ++i)
  {
    ProcessObj* obj = channels[size_t(i)]->GetProcessObj();
    if (!obj) continue;
    WDL_TypedBuf<double>* scBlock = nullptr;
    if (i < int(sideChainInputs.size()))
    {
      const WDL_TypedBuf<double>& from = sideChainInputs[size_t(i)];
      mScBlock.Set(from.Get(), from.GetSize());
      scBlock = &mScBlock;
    }
    obj->OnHostInput(&mHostCopy[size_t(i)], scBlock);
  }
}

void FftProcessObj16::FeedChannelSamples(int firstChannel, const ChannelBuffers* buffers)
{
  if (!buffers) return;
  for (size_t k = 0; k < buffers->size(); ++k)
  {
    const int i = firstChannel + int(k);
    if (i < 0 || i >= int(channels.size())) continue;
    channels[size_t(i)]->AppendInput((*buffers)[k]);
  }
}

void FftProcessObj16::RunHops()
{
  if (channels.empty()) return;
  ProcessObjChannel* first = channels[0];
  if (first->FrameSize() < 1) return;
  const int count = int(channels.size());
  const int M = MainChannelCount();

  // Steps nobody looks at in between run in one pass: the cut with the analysis window,
  // the synthesis window with the overlap-add.
  bool noChannelHooks = true;
  for (ProcessObjChannel* c : channels) noChannelHooks = noChannelHooks && !c->GetProcessObj();
  const bool fuseCut = noChannelHooks && !AnyProcessUses(MultichannelProcess::kHookFrames);
  const bool fuseShape = noChannelHooks && !AnyProcessUses(MultichannelProcess::kHookWindowedOutputs);

  // Last to first: the side-chain channels (highest indices) finish every step before
  // the main channels linked to them run it.
  typedef void (ProcessObjChannel::*Step)();
  auto step = [this, count](Step run) {
    for (int i = count - 1; i >= 0; --i) (channels[size_t(i)]->*run)();
  };
  // Two steps and the broadcast between them, or the one step that does both.
  auto pair = [this, &step](bool together, Step both, Step before, void (FftProcessObj16::*broadcast)(), Step after) {
    if (together)
    {
      step(both);
      return;
    }
    step(before);
    (this->*broadcast)();
    step(after);
  };
  while (first->HasFullFrame())
  {
    pair(fuseCut, &ProcessObjChannel::CutWindowedFrame, &ProcessObjChannel::CutFrame, &FftProcessObj16::BroadcastFrames,
         &ProcessObjChannel::WindowFrame);
    BroadcastWindowedFrames();
    step(&ProcessObjChannel::AnalyseFrame);
    BroadcastSpectra();
    step(&ProcessObjChannel::ProcessSpectrum);
    BroadcastProcessedSpectra();
    step(&ProcessObjChannel::SynthesiseFrame);
    BroadcastInverseFrames();
    pair(fuseShape, &ProcessObjChannel::ShapeAndOverlapAddFrame, &ProcessObjChannel::ShapeOutputFrame,
         &FftProcessObj16::BroadcastWindowedOutputs, &ProcessObjChannel::OverlapAddFrame);
    step(&ProcessObjChannel::FinishHop);

    // Nothing ever reads the side-chain channels' output: drop it rather than let the
    // queue grow for as long as the plug-in runs.
    for (int i = M; i < count; ++i) channels[size_t(i)]->DropReadyOutput();
  }
}

bool FftProcessObj16::CollectOutputs(ChannelBuffers* outputs, int n)
{
  bool ok = true;
  const int M = MainChannelCount();
  const int given = outputs ? int(outputs->size()) : 0;
  for (int i = 0; i < M; ++i)
  {
    ProcessObjChannel* channel = channels[size_t(i)];
    if (i < given)
    {
      const bool r = channel->ReadOutput(&(*outputs)[size_t(i)], n);
      if (!channel->IsStarved()) ok = ok && r;
    }
    else
    {
      // A main channel without an output buffer (a mono output): read its share into
      // scratch so that its ready queue stays bounded and in step with the others.
      channel->ReadOutput(&mDiscard, n);
    }
  }
  return ok;
}

bool FftProcessObj16::AnyProcessUses(unsigned hookBit) const
{
  for (const MultichannelProcess* process : processes)
    if (process->HooksUsed() & hookBit) return true;
  return false;
}

bool FftProcessObj16::AnyProcessChangesSideChain(unsigned hookBit) const
{
  for (const MultichannelProcess* process : processes)
    if ((process->HooksUsed() & hookBit) && process->ChangesSideChainCopies()) return true;
  return false;
}

void FftProcessObj16::BroadcastBuffers(Stage stage, BufferHook hook, unsigned hookBit)
{
  if (!AnyProcessUses(hookBit)) return;
  const int M = MainChannelCount();
  auto stageBuffer = [stage](ProcessObjChannel* c) -> WDL_TypedBuf<double>* {
    return stage == kStageInput ? c->InputBuffer() : c->OutputFrameBuffer();
  };

  mRefs.resize(size_t(M > 0 ? M : 0));
  for (int i = 0; i < M; ++i) mRefs[size_t(i)] = stageBuffer(channels[size_t(i)]);

  size_t copies = 0;
  for (ProcessObjChannel* c : channels)
    if (c->SideChain()) ++copies;
  ChannelBuffers& list = stage == kStageInput ? mScBufferCopies : mScOutputCopies;
  const bool stale = stage == kStageOutputFrame && mSkipScResynthesis && list.size() == copies;
  list.resize(copies);
  mLentBuffers.clear();
  if (!stale)
  {
    for (ProcessObjChannel* c : channels)
      if (c->SideChain()) mLentBuffers.push_back(stageBuffer(c->SideChain()));
    // The output frames are copied always: once the side-chain's resynthesis is skipped,
    // the list must still hold the frames it last made, and a lent list holds nothing.
    LendOrCopy(list, mLentBuffers, stage == kStageInput && !AnyProcessChangesSideChain(hookBit));
  }

  for (MultichannelProcess* process : processes)
    if (process->HooksUsed() & hookBit) (process->*hook)(&mRefs, copies ? &list : nullptr);
  ReturnLent(list, mLentBuffers);
}

void FftProcessObj16::BroadcastSpectrumStage(SpectrumHook hook, unsigned hookBit)
{
  if (!AnyProcessUses(hookBit)) return;
  const int M = MainChannelCount();

  mSpectrumRefs.resize(size_t(M > 0 ? M : 0));
  for (int i = 0; i < M; ++i) mSpectrumRefs[size_t(i)] = channels[size_t(i)]->SpectrumBuffer();

  size_t copies = 0;
  for (ProcessObjChannel* c : channels)
    if (c->SideChain()) ++copies;
  mScSpectrumCopies.resize(copies);
  mLentSpectra.clear();
  for (ProcessObjChannel* c : channels)
    if (c->SideChain()) mLentSpectra.push_back(c->SideChain()->SpectrumBuffer());
  LendOrCopy(mScSpectrumCopies, mLentSpectra, !AnyProcessChangesSideChain(hookBit));

  for (MultichannelProcess* process : processes)
    if (process->HooksUsed() & hookBit) (process->*hook)(&mSpectrumRefs, copies ? &mScSpectrumCopies : nullptr);
  ReturnLent(mScSpectrumCopies, mLentSpectra);
}

void FftProcessObj16::BroadcastFrames()
{
  BroadcastBuffers(kStageInput, &MultichannelProcess::OnFrames, MultichannelProcess::kHookFrames);
}

void FftProcessObj16::BroadcastWindowedFrames()
{
  BroadcastBuffers(kStageInput, &MultichannelProcess::OnWindowedFrames, MultichannelProcess::kHookWindowedFrames);
}

void FftProcessObj16::BroadcastSpectra()
{
  BroadcastSpectrumStage(&MultichannelProcess::OnSpectra, MultichannelProcess::kHookSpectra);
}

void FftProcessObj16::BroadcastProcessedSpectra()
{
  BroadcastSpectrumStage(&MultichannelProcess::OnProcessedSpectra, MultichannelProcess::kHookProcessedSpectra);
}

void FftProcessObj16::BroadcastWindowedOutputs()
{
  BroadcastBuffers(kStageOutputFrame, &MultichannelProcess::OnWindowedOutputs,
                   MultichannelProcess::kHookWindowedOutputs);
}

void FftProcessObj16::BroadcastInverseFrames()
{
  BroadcastBuffers(kStageOutputFrame, &MultichannelProcess::OnInverseFrames, MultichannelProcess::kHookInverseFrames);
}

void FftProcessObj16::LinkSideChains()
{
  const int M = MainChannelCount();
  const int S = scChannelCount;
  if (S == 0 || M <= 0) return;
  for (int i = 0; i < M; ++i) channels[size_t(i)]->LinkSideChain(channels[size_t(M + (i < S ? i : 0))]);
}

void FftProcessObj16::AttachMultichannelProcess(MultichannelProcess* process) { processes.push_back(process); }

void FftProcessObj16::OverrideLatency(int samples)
{
  for (ProcessObjChannel* channel : channels) channel->OverrideLatency(samples);
}

int FftProcessObj16::ReportLatency(int blockSize) const
{
  return channels.empty() ? bufferSize : channels[0]->ReportLatency(blockSize);
}

ProcessObj* FftProcessObj16::ChannelProcessObj(int i) const
{
  return i >= 0 && i < int(channels.size()) ? channels[size_t(i)]->GetProcessObj() : nullptr;
}

void FftProcessObj16::SetChannelProcessObj(int i, ProcessObj* processObj)
{
  if (i >= 0 && i < int(channels.size())) channels[size_t(i)]->SetProcessObj(processObj);
}

WDL_TypedBuf<double>* FftProcessObj16::ChannelInput(int i) const
{
  return i >= 0 && i < int(channels.size()) ? channels[size_t(i)]->InputBuffer() : nullptr;
}

WDL_TypedBuf<ComplexBin>* FftProcessObj16::ChannelSpectrum(int i) const
{
  return i >= 0 && i < int(channels.size()) ? channels[size_t(i)]->SpectrumBuffer() : nullptr;
}

WDL_TypedBuf<double>* FftProcessObj16::ChannelOutputFrame(int i) const
{
  return i >= 0 && i < int(channels.size()) ? channels[size_t(i)]->OutputFrameBuffer() : nullptr;
}

void FftProcessObj16::ReserveScratch()
{
  // Pending input may hold a frame plus a host block; spectra hold N x O bins.
  const int n = bufferSize > 0 ? bufferSize : 0;
  const int padded = n * (oversampling > 1 ? oversampling : 1);
  const size_t M = size_t(MainChannelCount() > 0 ? MainChannelCount() : 0);
  mRefs.reserve(M);
  mSpectrumRefs.reserve(M);
  mHostRefs.reserve(M);
  mLentBuffers.reserve(M);
  mLentSpectra.reserve(M);
  if (mScBufferCopies.size() < M) mScBufferCopies.resize(M);
  if (mScSpectrumCopies.size() < M) mScSpectrumCopies.resize(M);
  if (mScOutputCopies.size() < M) mScOutputCopies.resize(M);
  for (WDL_TypedBuf<double>& b : mScBufferCopies) b.Reserve(2 * n + 4096);
  for (WDL_TypedBuf<double>& b : mScOutputCopies) b.Reserve(padded);
  for (WDL_TypedBuf<ComplexBin>& s : mScSpectrumCopies) s.Reserve(padded);
}

// Transforms --------------------------------------------------------------------------

void FftProcessObj16::TransformForward(const WDL_TypedBuf<double>& samples, WDL_TypedBuf<ComplexBin>& out,
                                       int gain, WDL_TypedBuf<ComplexBin>& scratch)
{
  const int m = samples.GetSize();
  ComplexBin* X = out.Resize(m);
  if (m <= 0 || !X) return;
  if (DspUtils::IsSilent(samples) || !FftIsValidSize(unsigned(m)))
  {
    DspUtils::ZeroFillSpectrum(out);
    return;
  }
  ComplexBin* t = scratch.Resize(m);
  if (!t) return;
  const double* x = samples.Get();
  const double scale = 1.0 / m;
  const double g = gain;
  for (int i = 0; i < m; ++i)
  {
    t[i].re = x[i] * scale * g;
    t[i].im = 0.0;
  }
  SplitRadixFft(t, unsigned(m), 0);
  const int* slot = FftSlotRow(m);
  for (int k = 0; k < m; ++k) X[k] = t[slot[k]];
}

void FftProcessObj16::TransformForward(const WDL_TypedBuf<double>& samples, WDL_TypedBuf<ComplexBin>& out,
                                       int gain)
{
  WDL_TypedBuf<ComplexBin> scratch;
  TransformForward(samples, out, gain, scratch);
}

void FftProcessObj16::TransformInverse(const WDL_TypedBuf<ComplexBin>& in, WDL_TypedBuf<double>& out,
                                       int divisor, WDL_TypedBuf<ComplexBin>& scratch)
{
  const int m = in.GetSize();
  double* x = out.Resize(m);
  if (m <= 0 || !x) return;
  if (DspUtils::IsSilentSpectrum(in) || !FftIsValidSize(unsigned(m)))
  {
    DspUtils::ZeroFill(out);
    return;
  }
  ComplexBin* t = scratch.Resize(m);
  if (!t) return;
  const ComplexBin* X = in.Get();
  const int* slot = FftSlotRow(m);
  for (int k = 0; k < m; ++k) t[slot[k]] = X[k];
  SplitRadixFft(t, unsigned(m), 1);
  const double inv = 1.0 / divisor;
  for (int i = 0; i < m; ++i) x[i] = t[i].re * inv;
}

void FftProcessObj16::TransformInverse(const WDL_TypedBuf<ComplexBin>& in, WDL_TypedBuf<double>& out,
                                       int divisor)
{
  WDL_TypedBuf<ComplexBin> scratch;
  TransformInverse(in, out, divisor, scratch);
}

namespace
{
// e^(i 2 pi j / kFftMaxSize) for j up to a quarter turn, for the real transforms'
// combining step; made once with the FFT tables.
ComplexBin gQuarterTurn[kFftMaxSize / 4 + 1];
// The same values again, one row per size m = 4, 8, ..., kFftMaxSize with entries
// k = 0 .. m / 4 in order, so a transform reads its twiddles one after the other.
constexpr int kQuarterTurnRows = 16397; // sum over the sizes of m / 4 + 1
ComplexBin gQuarterTurnRows[kQuarterTurnRows];
std::once_flag gQuarterTurnOnce;

ComplexBin* QuarterTurnRow(int m)
{
  int start = 0;
  for (int size = 4; size < m; size *= 2) start += size / 4 + 1;
  return gQuarterTurnRows + start;
}

void MakeQuarterTurn()
{
  const double step = 6.283185307179586 / kFftMaxSize;
  for (unsigned j = 0; j <= kFftMaxSize / 4; ++j)
    gQuarterTurn[j] = ComplexBin{std::cos(step * j), std::sin(step * j)};
  for (int m = 4; m <= int(kFftMaxSize); m *= 2)
  {
    ComplexBin* row = QuarterTurnRow(m);
    for (int k = 0; k <= m / 4; ++k) row[k] = gQuarterTurn[k * (int(kFftMaxSize) / m)];
  }
}

// Sizes below 4 and silent inputs are left to the complex forms; for the others the
// table is made (once; PrepareFft has made it before any engine runs) and the real form
// goes on.
bool RealFormServes(int m, bool silent)
{
  if (m < 4 || !FftIsValidSize(unsigned(m)) || silent) return false;
  std::call_once(gQuarterTurnOnce, MakeQuarterTurn);
  return true;
}

// e^(-i 2 pi k / m) for 0 <= k < m / 2, from the row of size m.
inline ComplexBin HalfTurnTwiddle(const ComplexBin* row, int k, int m)
{
  const int q = m / 4;
  if (k <= q) return ComplexBin{row[k].re, -row[k].im};
  const ComplexBin w = row[k - q]; // a quarter turn further on
  return ComplexBin{-w.im, -w.re};
}

#if VORANDEL_ENGINE_AVX
// The AVX combining steps take bins k .. k + 3 (k + 3 < m / 4) and their partners
// h - k .. h - k - 3 together in the parts form of FftAvxParts.h, so that each gather of the
// half-size transform serves two bins and every row and output is read or written in runs.
// Each bin gets the portable loop's operations in its order: the same numbers, bit for bit.
using namespace fft_avx;
#define VORANDEL_AVX_FN __attribute__((target("avx"))) inline

// HalfTurnTwiddle of bins k .. k + 3 (w) and of h - k .. h - k - 3 (wMirror), k + 3 < q.
VORANDEL_AVX_FN void RunTwiddles(const ComplexBin* row, int k, int q, Parts& w, Parts& wMirror)
{
  const Parts r = LoadRun(row + k);
  w = Parts{r.re, Negated(r.im)};
  const Parts back = LoadRunBack(row + q - k); // a quarter turn further on
  wMirror = Parts{Negated(back.im), Negated(back.re)};
}

// The forward's bins: E + w O with the parts halved as the portable loop halves them, from
// er and or_ (the same for a bin and its partner) and ei, oi.
VORANDEL_AVX_FN Parts CombineRun(__m256d er, __m256d or_, __m256d ei, __m256d oi, Parts w)
{
  return Parts{_mm256_add_pd(er, _mm256_sub_pd(_mm256_mul_pd(w.re, or_), _mm256_mul_pd(w.im, oi))),
               _mm256_add_pd(ei, _mm256_add_pd(_mm256_mul_pd(w.re, oi), _mm256_mul_pd(w.im, or_)))};
}

// The forward combining step for k = 1 .. k0 - 1 and h - k0 + 1 .. h - 1, writing both
// halves of X; returns k0, the first bin left to the portable loop (which goes on to h - k0).
__attribute__((target("avx"))) int CombineHalvesAvx(ComplexBin* X, const ComplexBin* z, int m)
{
  const int h = m / 2, q = m / 4;
  const int* slot = FftSlotRow(h);
  const ComplexBin* row = QuarterTurnRow(m);
  const __m256d half = _mm256_set1_pd(0.5);
  int k = 1;
  for (; k + 3 < q; k += 4)
  {
    const Parts a = Gather(z, slot + k, 1), b = Gather(z, slot + h - k, -1);
    Parts w, wMirror;
    RunTwiddles(row, k, q, w, wMirror);
    const __m256d er = _mm256_mul_pd(half, _mm256_add_pd(a.re, b.re));
    const __m256d or_ = _mm256_mul_pd(half, _mm256_add_pd(a.im, b.im));
    const Parts x = CombineRun(er, or_, _mm256_mul_pd(half, _mm256_sub_pd(a.im, b.im)),
                               _mm256_mul_pd(half, _mm256_sub_pd(b.re, a.re)), w);
    const Parts xMirror = CombineRun(er, or_, _mm256_mul_pd(half, _mm256_sub_pd(b.im, a.im)),
                                     _mm256_mul_pd(half, _mm256_sub_pd(a.re, b.re)), wMirror);
    StoreRun(X + k, x);
    StoreRunBack(X + m - k, Parts{x.re, Negated(x.im)});
    StoreRunBack(X + h - k, xMirror);
    StoreRun(X + h + k, Parts{xMirror.re, Negated(xMirror.im)});
  }
  return k;
}

// The Hermitian part of bins with the given mirrors, halved as the portable loop does.
VORANDEL_AVX_FN Parts HermitianRun(Parts x, Parts mirror)
{
  const __m256d half = _mm256_set1_pd(0.5);
  return Parts{_mm256_mul_pd(half, _mm256_add_pd(x.re, mirror.re)), _mm256_mul_pd(half, _mm256_sub_pd(x.im, mirror.im))};
}

// The inverse's Z of the bins: (er - oi, ei + or_) with (or_, oi) = conj(w) D.
VORANDEL_AVX_FN Parts SplitRun(__m256d er, __m256d ei, __m256d dr, __m256d di, Parts w)
{
  const __m256d or_ = _mm256_add_pd(_mm256_mul_pd(dr, w.re), _mm256_mul_pd(di, w.im));
  const __m256d oi = _mm256_sub_pd(_mm256_mul_pd(di, w.re), _mm256_mul_pd(dr, w.im));
  return Parts{_mm256_sub_pd(er, oi), _mm256_add_pd(ei, or_)};
}

// The inverse's combining step for the bins CombineHalvesAvx takes, from the Hermitian
// parts of the bins and their partners; returns the first bin left, as that one does.
__attribute__((target("avx"))) int SplitHalvesAvx(ComplexBin* z, const ComplexBin* X, int m)
{
  const int h = m / 2, q = m / 4;
  const int* slot = FftSlotRow(h);
  const ComplexBin* row = QuarterTurnRow(m);
  int k = 1;
  for (; k + 3 < q; k += 4)
  {
    const Parts a = HermitianRun(LoadRun(X + k), LoadRunBack(X + m - k));
    const Parts b = HermitianRun(LoadRunBack(X + h - k), LoadRun(X + h + k));
    Parts w, wMirror;
    RunTwiddles(row, k, q, w, wMirror);
    const __m256d er = _mm256_add_pd(a.re, b.re), di = _mm256_add_pd(a.im, b.im);
    Scatter(z, slot + k, 1, SplitRun(er, _mm256_sub_pd(a.im, b.im), _mm256_sub_pd(a.re, b.re), di, w));
    Scatter(z, slot + h - k, -1, SplitRun(er, _mm256_sub_pd(b.im, a.im), _mm256_sub_pd(b.re, a.re), di, wMirror));
  }
  return k;
}
// out[j] := x[j] * scale * g, four at a time in whole registers (the portable loops' products).
__attribute__((target("avx"))) void ScaleSamplesAvx(double* out, const double* x, int n, double scale, double g)
{
  const __m256d s = _mm256_set1_pd(scale), gain = _mm256_set1_pd(g);
  int j = 0;
  for (; j + 4 <= n; j += 4) _mm256_storeu_pd(out + j, _mm256_mul_pd(_mm256_mul_pd(_mm256_loadu_pd(x + j), s), gain));
  for (; j < n; ++j) out[j] = x[j] * scale * g;
}
#undef VORANDEL_AVX_FN
#endif

// out[j] := x[j] * scale * g, four at a time with the buffers declared distinct so that the
// compiler packs them into vector operations (the same products, bit for bit).
void ScaleSamples(double* __restrict out, const double* __restrict x, int n, double scale, double g)
{
  int j = 0;
  for (; j + 4 <= n; j += 4)
  {
    out[j] = x[j] * scale * g;
    out[j + 1] = x[j + 1] * scale * g;
    out[j + 2] = x[j + 2] * scale * g;
    out[j + 3] = x[j + 3] * scale * g;
  }
  for (; j < n; ++j) out[j] = x[j] * scale * g;
}

// ScaleSamples on the path the FFT takes.
void ScaleSamplesOnPath(double* out, const double* x, int n, double scale, double g)
{
#if VORANDEL_ENGINE_AVX
  if (FftUsesAvx())
  {
    ScaleSamplesAvx(out, x, n, scale, g);
    return;
  }
#endif
  ScaleSamples(out, x, n, scale, g);
}
} // namespace

void FftProcessObj16::PrepareFft()
{
  FftPrepareTables();
  std::call_once(gQuarterTurnOnce, MakeQuarterTurn);
}

void FftProcessObj16::TransformForwardReal(const WDL_TypedBuf<double>& samples, WDL_TypedBuf<ComplexBin>& out,
                                           int gain, WDL_TypedBuf<ComplexBin>& scratch)
{
  const int m = samples.GetSize();
  if (!RealFormServes(m, DspUtils::IsSilent(samples)))
  {
    TransformForward(samples, out, gain, scratch);
    return;
  }
  ComplexBin* X = out.Resize(m);
  const int h = m / 2;
  ComplexBin* z = scratch.Resize(h);
  if (!X || !z || out.GetSize() != m || scratch.GetSize() != h) return;
  // The even samples as real parts, the odd ones as imaginary parts, each scaled as the
  // complex form scales it; their transform of h points, in natural order after it.
  // z[i] = (x[2i], x[2i + 1]) scaled
  ScaleSamplesOnPath(&z[0].re, samples.Get(), m, 1.0 / m, double(gain));
  SplitRadixFft(z, unsigned(h), 0);

  // With E and O the transforms of the even and the odd samples, Z = E + i O (bin k at
  // slot[k]), so E[k] = (Z[k] + conj Z[h - k]) / 2, O[k] = (Z[k] - conj Z[h - k]) / 2i and
  // X[k] = E[k] + e^(-i 2 pi k / m) O[k]; the upper half mirrors the lower as conjugates.
  X[0] = ComplexBin{z[0].re + z[0].im, 0.0};
  X[h] = ComplexBin{z[0].re - z[0].im, 0.0};
  // The AVX step takes bins 1 .. k0 - 1 and h - k0 + 1 .. h - 1, the loop the rest.
  int k0 = 1;
#if VORANDEL_ENGINE_AVX
  if (FftUsesAvx()) k0 = CombineHalvesAvx(X, z, m);
#endif
  const int* slot = FftSlotRow(h);
  const ComplexBin* twiddles = QuarterTurnRow(m);
  for (int k = k0; k <= h - k0; ++k)
  {
    const ComplexBin a = z[slot[k]], b = z[slot[h - k]];
    const double er = 0.5 * (a.re + b.re), ei = 0.5 * (a.im - b.im);
    const double or_ = 0.5 * (a.im + b.im), oi = 0.5 * (b.re - a.re);
    const ComplexBin w = HalfTurnTwiddle(twiddles, k, m);
    const double re = er + (w.re * or_ - w.im * oi);
    const double im = ei + (w.re * oi + w.im * or_);
    X[k] = ComplexBin{re, im};
    X[m - k] = ComplexBin{re, -im};
  }
}

void FftProcessObj16::TransformInverseReal(const WDL_TypedBuf<ComplexBin>& in, WDL_TypedBuf<double>& out,
                                           int divisor, WDL_TypedBuf<ComplexBin>& scratch)
{
  const int m = in.GetSize();
  if (!RealFormServes(m, DspUtils::IsSilentSpectrum(in)))
  {
    TransformInverse(in, out, divisor, scratch);
    return;
  }
  double* x = out.Resize(m);
  const int h = m / 2;
  ComplexBin* z = scratch.Resize(h);
  if (!x || !z || out.GetSize() != m || scratch.GetSize() != h) return;
  // The real part of the inverse is the inverse of the Hermitian part (X[k] + conj X[m - k]) / 2,
  // which for a mirrored spectrum is the spectrum itself, exactly.
  const ComplexBin* X = in.Get();
  auto hermitian = [X, m, h](int k) {
    if (k == 0 || k == h) return ComplexBin{X[k].re, 0.0};
    return ComplexBin{0.5 * (X[k].re + X[m - k].re), 0.5 * (X[k].im - X[m - k].im)};
  };

  // The reverse of the forward combining step, doubled so that the inverse of h points
  // gives the even samples as real parts and the odd ones as imaginary parts:
  // 2 E[k] = H[k] + conj H[h - k], 2 O[k] = (H[k] - conj H[h - k]) e^(i 2 pi k / m), Z = 2E + i 2O.
  const int* slot = FftSlotRow(h);
  const ComplexBin* twiddles = QuarterTurnRow(m);
  auto combine = [&](int k) {
    const ComplexBin a = hermitian(k), b = hermitian(h - k);
    const double er = a.re + b.re, ei = a.im - b.im;
    const double dr = a.re - b.re, di = a.im + b.im;
    const ComplexBin w = HalfTurnTwiddle(twiddles, k, m); // conjugated below
    const double or_ = dr * w.re + di * w.im, oi = di * w.re - dr * w.im;
    z[slot[k]] = ComplexBin{er - oi, ei + or_};
  };
  combine(0);
  int k0 = 1; // as in the forward
#if VORANDEL_ENGINE_AVX
  if (FftUsesAvx()) k0 = SplitHalvesAvx(z, X, m);
#endif
  for (int k = k0; k <= h - k0; ++k) combine(k);
  SplitRadixFft(z, unsigned(h), 1);
  // x[2i] = z[i].re / divisor, x[2i + 1] = z[i].im / divisor
  ScaleSamplesOnPath(x, &z[0].re, m, 1.0 / divisor, 1.0); // a product with 1 changes nothing
}

// One-shot spectral operations ----------------------------------------------------------

namespace
{
// The spectrum of the samples zero-padded to a power of two, whole or its first half, in
// magnitude and phase form; each output is written only when given.
void PaddedPolarSpectrum(const WDL_TypedBuf<double>& samples, bool firstHalf, WDL_TypedBuf<double>* magnitudes,
                         WDL_TypedBuf<double>* phases)
{
  WDL_TypedBuf<double> padded;
  padded.Set(samples.Get(), samples.GetSize());
  DspUtils::ResizeZeroPadded(padded, DspUtils::RoundUpPowerOfTwo(samples.GetSize()));
  WDL_TypedBuf<ComplexBin> spectrum;
  FftProcessObj16::TransformForward(padded, spectrum, 1);
  if (firstHalf) DspUtils::KeepFirstHalfSpectrum(spectrum);
  WDL_TypedBuf<double> mags, phs;
  DspUtils::SpectrumToPolar(mags, phs, spectrum);
  if (magnitudes) magnitudes->Set(mags.Get(), mags.GetSize());
  if (phases) phases->Set(phs.Get(), phs.GetSize());
}
} // namespace

void FftProcessObj16::PolarSpectrumPadded(const WDL_TypedBuf<double>& samples, WDL_TypedBuf<double>* magnitudes,
                                          WDL_TypedBuf<double>* phases)
{
  PaddedPolarSpectrum(samples, false, magnitudes, phases);
}

void FftProcessObj16::HalfPolarSpectrumPadded(const WDL_TypedBuf<double>& samples,
                                              WDL_TypedBuf<double>* magnitudes, WDL_TypedBuf<double>* phases)
{
  PaddedPolarSpectrum(samples, true, magnitudes, phases);
}

void FftProcessObj16::SamplesToSpectrum(const WDL_TypedBuf<double>& samples, WDL_TypedBuf<ComplexBin>& spectrum)
{
  TransformForward(samples, spectrum, 1);
}

void FftProcessObj16::SpectrumToSamples(const WDL_TypedBuf<ComplexBin>& spectrum, WDL_TypedBuf<double>& samples)
{
  TransformInverse(spectrum, samples, 1);
}

void FftProcessObj16::PolarToSamples(const WDL_TypedBuf<double>& magnitudes, const WDL_TypedBuf<double>& phases,
                                     WDL_TypedBuf<double>& samples)
{
  samples.Resize(magnitudes.GetSize());
  WDL_TypedBuf<ComplexBin> spectrum;
  DspUtils::PolarToSpectrum(spectrum, magnitudes, phases);
  TransformInverse(spectrum, samples, 1);
}

void FftProcessObj16::HalfPolarToSamples(const WDL_TypedBuf<double>& magnitudes,
                                         const WDL_TypedBuf<double>& phases, WDL_TypedBuf<double>& samples)
{
  const int n = magnitudes.GetSize();
  samples.Resize(2 * n);
  WDL_TypedBuf<ComplexBin> spectrum;
  DspUtils::PolarToSpectrum(spectrum, magnitudes, phases);
  DspUtils::ResizeSpectrumZeroPadded(spectrum, 2 * n);
  DspUtils::MirrorConjugateHalf(spectrum);
  TransformInverse(spectrum, samples, 1);
}

void FftProcessObj16::InverseComplexSpectrum(const WDL_TypedBuf<ComplexBin>& spectrum,
                                             WDL_TypedBuf<ComplexBin>& out)
{
  const int n = spectrum.GetSize();
  if (!FftIsValidSize(unsigned(n > 0 ? n : 0)))
  {
    // Outside the transform's sizes: as many bins as given, all zero.
    out.Resize(n > 0 ? n : 0);
    if (n > 0) DspUtils::ZeroFillSpectrum(out);
    return;
  }
  // Through a temporary, so that out may be the input.
  WDL_TypedBuf<ComplexBin> t;
  ComplexBin* p = t.Resize(n);
  const int* slot = FftSlotRow(n);
  for (int i = 0; i < n; ++i) p[slot[i]] = spectrum.Get()[i];
  SplitRadixFft(p, unsigned(n), 1);
  out.Set(p, n);
}

void FftProcessObj16::InverseRealSpectrum(const WDL_TypedBuf<double>& values, WDL_TypedBuf<double>& out, bool scale)
{
  const int n = values.GetSize();
  if (!FftIsValidSize(unsigned(n > 0 ? n : 0)))
  {
    DspUtils::ResizeAndFill(out, n > 0 ? n : 0, 0.0);
    return;
  }
  WDL_TypedBuf<ComplexBin> t;
  ComplexBin* p = t.Resize(n);
  const int* slot = FftSlotRow(n);
  for (int i = 0; i < n; ++i) p[slot[i]] = ComplexBin{values.Get()[i], 0.0};
  SplitRadixFft(p, unsigned(n), 1);
  double* x = out.Resize(n);
  const double inv = 1.0 / n;
  for (int i = 0; i < n; ++i) x[i] = scale ? p[i].re * inv : p[i].re;
}

void FftProcessObj16::PowerCepstrum(const WDL_TypedBuf<double>& magnitudes, WDL_TypedBuf<double>& out)
{
  const int n = magnitudes.GetSize();
  // The log power spectrum of 2n values, its upper half the mirror of the lower.
  WDL_TypedBuf<double> logPower;
  logPower.Set(magnitudes.Get(), n);
  DspUtils::ResizeZeroPadded(logPower, 2 * n);
  DspUtils::MirrorHalf(logPower);
  WDL_TypedBuf<ComplexBin> bins;
  ComplexBin* b = bins.Resize(2 * n);
  for (int i = 0; i < 2 * n; ++i)
  {
    const double power = logPower[i] * logPower[i];
    b[i] = ComplexBin{power > 1e-15 ? std::log(power) : 0.0, 0.0};
  }

  WDL_TypedBuf<ComplexBin> cepstrum;
  InverseComplexSpectrum(bins, cepstrum);
  DspUtils::SpectrumToMagnitudes(out, cepstrum);
  for (int i = 0; i < out.GetSize(); ++i) out[i] *= out[i];
  DspUtils::KeepFirstHalf(out);
}
