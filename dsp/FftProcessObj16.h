// The short-time Fourier transform engine with overlap-add resynthesis. It keeps one
// ProcessObjChannel per main and per side-chain channel (main channels first, indices
// 0 .. M-1, then side-chain channels M .. M+S-1), feeds them each host block and, while
// channel 0 holds a full frame, runs one hop in lock-step over all channels, calling every
// attached MultichannelProcess between the steps. Output comes back exactly N samples
// late (2048 in the plug-in: 46 ms at 44.1 kHz).
//
// Threads: no thread or lock of its own; every operation runs on the caller's thread and
// the hooks run inside it. The plug-in creates, sets up and runs it under its mutex.
// Allocation: the constructor and Setup size the working buffers; ProcessBlock keeps its
// block copies and the broadcast lists in persistent scratch, so once the host's block
// size has been seen it allocates nothing.
#pragma once

#include "dsp/DspTypes.h"

#include <vector>

class MultichannelProcess;
class ProcessObj;
class ProcessObjChannel;

class FftProcessObj16
{
public:
  // processObjs: one hook object per channel index (main first), possibly fewer or none;
  // read only here, neither owned nor deleted. The sizes must be positive; N x O must be
  // a power of two from 2 to 32768 and 1 <= overlapping <= N.
  FftProcessObj16(const std::vector<ProcessObj*>& processObjs, int numChannels, int numScChannels,
                  int bufferSize, int overlapping, double sampleRate, int oversampling);
  virtual ~FftProcessObj16();

  FftProcessObj16(const FftProcessObj16&) = delete;
  FftProcessObj16& operator=(const FftProcessObj16&) = delete;

  // Stores each value only when it is above 0, then Restart. Not for the steady state
  // of the audio loop: it resizes the channels' buffers.
  virtual void Setup(int bufferSize, int overlapping, int oversampling, double sampleRate);
  // Restarts every channel (pending input, overlap-add and ready output discarded,
  // latency rearmed), then sets up every attached process.
  virtual void Restart();

  virtual int FrameSize() const;
  virtual int OverlapCount() const;
  virtual int OversamplingFactor() const;
  virtual double SampleRate() const;

  // Per-channel settings: an index from 0 to channel count - 1 addresses one channel;
  // -1 or any other index outside that range addresses every channel, side-chain included.
  virtual void SelectAnalysisWindow(int channel, int shape);
  virtual void SelectSynthesisWindow(int channel, int shape);
  virtual void EnableLevelRestore(int channel, bool on);
  virtual void BypassForwardFft(int channel, bool on);
  virtual void BypassInverseFft(int channel, bool on);
  // The channels' transforms through the real-input FFT of half the size (the *Real forms
  // below): the same spectra and frames within rounding, in about half the time.
  void SelectRealTransforms(int channel, bool on);
  // The side-chain channels' output is dropped every hop. For a client that reads none of
  // their output frames either (no ProcessObj on a main channel, no process that looks at
  // the side-chain copies of OnInverseFrames and OnWindowedOutputs), they can stop after
  // their spectra: those two broadcasts then hand over the copies as they last were. The
  // main channels' output and the latency stay what they are.
  void SkipSideChainResynthesis(bool on);

  // One host block. The caller's inputs are never changed; outputs may be null. Each
  // output buffer of a main channel receives as many samples as the main input blocks
  // hold. False when the outputs were zero-filled because not enough output existed.
  virtual bool ProcessBlock(const ChannelBuffers* inputs, const ChannelBuffers* sideChainInputs,
                            ChannelBuffers* outputs);

  virtual void BroadcastFrames();
  virtual void BroadcastWindowedFrames();
  virtual void BroadcastSpectra();
  virtual void BroadcastProcessedSpectra();
  virtual void BroadcastWindowedOutputs();
  virtual void BroadcastInverseFrames();

  // Hands the block to the hooks and appends it to the channels' input.
  virtual void FeedSamples(const ChannelBuffers* inputs, const ChannelBuffers* sideChainInputs);
  // Appends buffer k to the input of channel firstChannel + k; no hook is called.
  virtual void FeedChannelSamples(int firstChannel, const ChannelBuffers* buffers);

  // Prepares the process-wide FFT tables once; must complete before the first transform.
  // Safe to call from several threads; the plug-in calls it in its constructor.
  static void PrepareFft();

  void LinkSideChains();
  // Appends the process (not owned, not set up: the next Setup or Restart does that).
  void AttachMultichannelProcess(MultichannelProcess* process);
  // Latency of every channel; the next channel restart sets it back to N.
  void OverrideLatency(int samples);
  // The latency of channel 0 (the block size does not change it); N without channels.
  int ReportLatency(int blockSize) const;

  void RunHops();
  bool CollectOutputs(ChannelBuffers* outputs, int n);

  // Channel accessors; null (or nothing) for an index outside the channels.
  ProcessObj* ChannelProcessObj(int i) const;
  void SetChannelProcessObj(int i, ProcessObj* processObj);
  WDL_TypedBuf<double>* ChannelInput(int i) const;
  WDL_TypedBuf<ComplexBin>* ChannelSpectrum(int i) const;
  WDL_TypedBuf<double>* ChannelOutputFrame(int i) const;

  // Natural-order transforms of M samples, M a power of two from 2 to 32768 (other
  // sizes give all zeros). Forward: X[k] = (gain / M) sum x[n] e^(-2 pi i k n / M).
  // Inverse: x[n] = (1 / divisor) Re sum X[k] e^(+2 pi i k n / M). A silent input skips
  // the transform. The scratch forms reuse the caller's buffer (no allocation once it has
  // grown); the others allocate a temporary.
  static void TransformForward(const WDL_TypedBuf<double>& samples, WDL_TypedBuf<ComplexBin>& out, int gain);
  static void TransformForward(const WDL_TypedBuf<double>& samples, WDL_TypedBuf<ComplexBin>& out, int gain,
                               WDL_TypedBuf<ComplexBin>& scratch);
  static void TransformInverse(const WDL_TypedBuf<ComplexBin>& in, WDL_TypedBuf<double>& out, int divisor);
  static void TransformInverse(const WDL_TypedBuf<ComplexBin>& in, WDL_TypedBuf<double>& out, int divisor,
                               WDL_TypedBuf<ComplexBin>& scratch);

  // The same transforms through the real-input FFT of M / 2 points: equal to the forms
  // above within rounding (the inverse, like theirs, reads only the Hermitian part of its
  // input). Sizes below 4 and silent inputs take the forms above.
  static void TransformForwardReal(const WDL_TypedBuf<double>& samples, WDL_TypedBuf<ComplexBin>& out, int gain,
                                   WDL_TypedBuf<ComplexBin>& scratch);
  static void TransformInverseReal(const WDL_TypedBuf<ComplexBin>& in, WDL_TypedBuf<double>& out, int divisor,
                                   WDL_TypedBuf<ComplexBin>& scratch);

  // One-shot transforms of whole buffers (not used by the running plug-in).
  static void PolarSpectrumPadded(const WDL_TypedBuf<double>& samples, WDL_TypedBuf<double>* magnitudes,
                                  WDL_TypedBuf<double>* phases);
  static void HalfPolarSpectrumPadded(const WDL_TypedBuf<double>& samples, WDL_TypedBuf<double>* magnitudes,
                                      WDL_TypedBuf<double>* phases);
  static void SamplesToSpectrum(const WDL_TypedBuf<double>& samples, WDL_TypedBuf<ComplexBin>& spectrum);
  static void SpectrumToSamples(const WDL_TypedBuf<ComplexBin>& spectrum, WDL_TypedBuf<double>& samples);
  static void PolarToSamples(const WDL_TypedBuf<double>& magnitudes, const WDL_TypedBuf<double>& phases,
                             WDL_TypedBuf<double>& samples);
  static void HalfPolarToSamples(const WDL_TypedBuf<double>& magnitudes, const WDL_TypedBuf<double>& phases,
                                 WDL_TypedBuf<double>& samples);
  static void InverseComplexSpectrum(const WDL_TypedBuf<ComplexBin>& spectrum, WDL_TypedBuf<ComplexBin>& out);
  static void InverseRealSpectrum(const WDL_TypedBuf<double>& values, WDL_TypedBuf<double>& out, bool scale);
  static void PowerCepstrum(const WDL_TypedBuf<double>& magnitudes, WDL_TypedBuf<double>& out);

protected:
  int MainChannelCount() const { return int(channels.size()) - scChannelCount; }

  std::vector<ProcessObjChannel*> channels; // owned; main first, then side-chain
  int scChannelCount = 0;                   // S
  int bufferSize;                           // N
  int overlapping = 1;                      // V; hop = N / V
  int oversampling = 1;                     // O
  double sampleRate = 44100.0;              // passed on only
  std::vector<MultichannelProcess*> processes; // not owned; attachment order

private:
  enum Stage
  {
    kStageInput,
    kStageOutputFrame
  };
  template <class F>
  void ForChannels(int channel, F apply);
  void BroadcastBuffers(Stage stage, void (MultichannelProcess::*hook)(ChannelBufferRefs*, ChannelBuffers*),
                        unsigned hookBit);
  void BroadcastSpectrumStage(void (MultichannelProcess::*hook)(SpectrumRefs*, SpectrumCopies*), unsigned hookBit);
  // The host-input hooks on copies of the blocks (mHostCopy), for the first fed channels.
  void RunHostInputHooks(const ChannelBuffers& inputs, const ChannelBuffers& sideChainInputs, bool hostHook, int fed);
  // Whether an attached process overrides the hook.
  bool AnyProcessUses(unsigned hookBit) const;
  // Whether a process the hook reaches may change its side-chain lists.
  bool AnyProcessChangesSideChain(unsigned hookBit) const;
  // Sizes the broadcast scratch for the current frame size (set-up only).
  void ReserveScratch();

  // Persistent scratch: block copies and broadcast lists, rebuilt in place.
  const ChannelBuffers mNoBuffers; // stands for a null list
  ChannelBuffers mWork;            // generator case: zero blocks as long as the outputs
  ChannelBuffers mHostCopy;        // main blocks as the hooks see and change them
  ChannelBufferRefs mHostRefs;
  ChannelBuffers mScCopy;          // side-chain blocks handed to OnHostInput
  WDL_TypedBuf<double> mScBlock;   // one side-chain block handed to ProcessObj::OnHostInput
  WDL_TypedBuf<double> mDiscard;   // output of a main channel the caller has no buffer for
  ChannelBufferRefs mRefs;         // broadcast: main channel stage buffers
  ChannelBuffers mScBufferCopies;
  ChannelBuffers mScOutputCopies;  // the output frame stage's copies, kept while skipped
  bool mSkipScResynthesis = false;
  SpectrumRefs mSpectrumRefs;
  SpectrumCopies mScSpectrumCopies;
  // The side-chain buffers behind a broadcast's list entries; null for a copied entry.
  std::vector<WDL_TypedBuf<double>*> mLentBuffers;
  std::vector<WDL_TypedBuf<ComplexBin>*> mLentSpectra;
};
