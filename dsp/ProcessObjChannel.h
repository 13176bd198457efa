// One channel of the FFT engine: accumulates its input, cuts a frame of N samples every
// hop, windows it, transforms it, transforms the spectrum back, windows it again,
// overlap-adds it and queues one hop of finished output, which is read out after a
// latency of N samples (so output t is processed input t - N).
//
// The engine (FftProcessObj16) drives the hop steps over all channels in lock-step and
// reaches the channel's settings and buffers through the accessors below. Everything runs
// on the caller's thread (the audio thread under the plug-in mutex); no step locks or,
// once the buffers have reached their working size, allocates.
#pragma once

#include "dsp/DspTypes.h"

class ProcessObj;

class ProcessObjChannel
{
public:
  // Does not set the channel up: the engine calls Setup right after construction.
  ProcessObjChannel(ProcessObj* processObj, int bufferSize);
  virtual ~ProcessObjChannel();

  // Stores the values as given, rearms the latency to N, then Restart. Reserves the
  // working buffers, so call it outside the audio loop's steady state.
  virtual void Setup(int bufferSize, int overlapping, int oversampling, double sampleRate);
  // Empties the channel and rearms its latency: N zeros come before the next sample.
  virtual void Restart();

  // The hop steps in engine order. Every step but CutFrame does nothing while starved.
  void CutFrame();
  void WindowFrame();
  // CutFrame and WindowFrame in one pass, for a channel nobody looks at between the two
  // (no ProcessObj here or on a channel linked to it, no process listening to OnFrames).
  void CutWindowedFrame();
  void AnalyseFrame();
  void ProcessSpectrum();
  void SynthesiseFrame();
  void ShapeOutputFrame();
  void OverlapAddFrame();
  // ShapeOutputFrame and OverlapAddFrame in one pass, for a channel nobody looks at
  // between the two (no ProcessObj here or on a channel linked to it, no process
  // listening to OnWindowedOutputs); the output frame ends up windowed all the same.
  void ShapeAndOverlapAddFrame();
  void FinishHop();
  void DropConsumedInput();
  void EmitHopOutput();

  // One block of n output samples into out (which may be null). False when zeros were
  // served in place of ready samples (within the latency, or too few ready).
  bool ReadOutput(WDL_TypedBuf<double>* out, int n);
  // When at least n samples are ready, out := the first n of them, which leave the queue.
  void TakeReadyOutput(WDL_TypedBuf<double>* out, int n);

  // Shape codes: 0 flat, 1 Hann, 2 Hann raised to the power overlapping / 4 (for both
  // windows). The synthesis window is normalised so that analysis x synthesis overlap-adds
  // to an average of 1.
  static void BuildWindows(int bufferSize, int overlapping, int analysisShape, int synthesisShape,
                           WDL_TypedBuf<double>& analysisWindow, WDL_TypedBuf<double>& synthesisWindow);

  void LinkSideChain(ProcessObjChannel* channel) { sideChain = channel; }
  ProcessObjChannel* SideChain() const { return sideChain; }
  void SetProcessObj(ProcessObj* obj) { processObj = obj; }
  ProcessObj* GetProcessObj() const { return processObj; }

  // Settings, in effect from the next hop; the window shapes rebuild the windows first.
  void SelectAnalysisWindow(int shape) { analysisShape = shape; windowsDirty = true; }
  void SelectSynthesisWindow(int shape) { synthesisShape = shape; windowsDirty = true; }
  void EnableLevelRestore(bool on) { levelRestore = on; }
  void BypassForwardFft(bool on) { bypassForward = on; }
  void BypassInverseFft(bool on) { bypassInverse = on; }
  // A channel whose output nobody reads stops each hop after its spectrum: no inverse
  // transform, synthesis window, overlap-add or hop output; its input is still consumed.
  void SkipResynthesis(bool on) { skipResynthesis = on; }
  // Transforms through the real-input FFT (FftProcessObj16::TransformForwardReal).
  void SelectRealTransforms(bool on) { realTransforms = on; }
  int AnalysisShape() const { return analysisShape; }
  int SynthesisShape() const { return synthesisShape; }
  bool RestoresLevel() const { return levelRestore; }
  bool BypassesForwardFft() const { return bypassForward; }
  bool BypassesInverseFft() const { return bypassInverse; }
  bool WindowsDirty() const { return windowsDirty; }

  int FrameSize() const { return bufferSize; }
  int HopSize() const { return hop; }
  bool HasFullFrame() const { return input.GetSize() >= bufferSize; }
  bool IsStarved() const { return starved; }
  void AppendInput(const WDL_TypedBuf<double>& samples);
  // The output nobody will read (a side-chain channel's) is dropped.
  void DropReadyOutput()
  {
    readyOutput.Resize(0);
    readyStart = 0;
  }

  // The buffers the engine hands to its clients, and tests look at; see the fields.
  WDL_TypedBuf<double>* InputBuffer() { return &input; }
  WDL_TypedBuf<ComplexBin>* SpectrumBuffer() { return &spectrum; }
  WDL_TypedBuf<double>* OutputFrameBuffer() { return &outputFrame; }
  WDL_TypedBuf<double>* ReadyOutputBuffer()
  {
    CompactReadyOutput();
    return &readyOutput;
  }
  const WDL_TypedBuf<double>& Input() const { return input; }
  const WDL_TypedBuf<double>& Frame() const { return frame; }
  const WDL_TypedBuf<ComplexBin>& Spectrum() const { return spectrum; }
  const WDL_TypedBuf<double>& OutputFrame() const { return outputFrame; }
  const WDL_TypedBuf<double>& OverlapAdd() const
  {
    CompactOverlapAdd();
    return overlapAdd;
  }
  const WDL_TypedBuf<double>& ReadyOutput() const
  {
    CompactReadyOutput();
    return readyOutput;
  }

  // Multiply a buffer of N samples by the window, sample by sample.
  void ApplyAnalysisWindow(WDL_TypedBuf<double>& buffer) const;
  void ApplySynthesisWindow(WDL_TypedBuf<double>& buffer) const;
  void OverrideLatency(int samples) { latency = remainingLatency = samples; }
  // The block size does not change the result.
  int ReportLatency(int blockSize) const { (void)blockSize; return latency; }
  // Zeros still to serve before the first ready sample.
  int RemainingLatency() const { return remainingLatency; }
  void SetRemainingLatency(int samples) { remainingLatency = samples; }

private:
  // Rebuilds the windows when a shape changed since they were built.
  void RebuildWindowsIfDirty();
  // Rescales the output frame to the input frame's level, when level restore is on.
  void RestoreLevel();
  // Whether the output frame and the accumulator hold the N samples overlap-add takes.
  bool CanAccumulate() const;
  // Brings the accumulator's N samples back to the front of its buffer.
  void CompactOverlapAdd() const;
  double* Accumulator() { return overlapAdd.Get() + overlapStart; }
  // Drops the samples already read from the front of the ready queue.
  void CompactReadyOutput() const;
  // The queue's samples not yet read, and taking n of them (n <= ReadyCount()).
  int ReadyCount() const { return readyOutput.GetSize() - readyStart; }
  const double* ReadyFront() const { return readyOutput.Get() + readyStart; }
  void ConsumeReady(int n);

  ProcessObj* processObj;            // not owned; may be null
  int bufferSize;                    // N
  int overlapping = 1;               // V
  double sampleRate = 44100.0;       // handed to the ProcessObj only
  int oversampling = 1;              // O, the zero-padding factor
  int analysisShape = 0;
  int synthesisShape = 0;
  WDL_TypedBuf<double> analysisWindow;  // N values
  WDL_TypedBuf<double> synthesisWindow; // N values
  bool levelRestore = false;  // rescale every output frame to the level of its input frame
  bool bypassForward = false; // no forward transform, no per-channel spectral hook
  bool bypassInverse = false; // the output frame is the windowed frame itself
  int hop;                    // samples consumed and emitted per hop, N / V
  WDL_TypedBuf<double> input;       // appended by the engine, not yet consumed
  WDL_TypedBuf<double> outputFrame; // after the inverse transform, then windowed
  // 2 x N x O samples after a restart. The N from overlapStart on receive the frames and
  // all after them are zeros; the start moves on a hop each hop and comes back to 0 only
  // when the N would run past the buffer (or when someone looks at the buffer).
  mutable WDL_TypedBuf<double> overlapAdd;
  mutable int overlapStart = 0;
  // Finished samples waiting to be read, from readyStart on: reading moves the start, and
  // the samples read leave the buffer once a hop (or when someone looks at the buffer),
  // not with every block.
  mutable WDL_TypedBuf<double> readyOutput;
  mutable int readyStart = 0;
  WDL_TypedBuf<double> frame;       // cut from the input, windowed in place, padded to N x O
  WDL_TypedBuf<ComplexBin> spectrum; // N x O bins, natural order
  double levelBefore = 0.0;   // mean absolute value of the windowed frame (level restore)
  bool windowsDirty = true;   // rebuild the windows before their next use in a hop
  int latency;                // zeros served after each restart
  int remainingLatency;       // zeros still to serve
  bool starved = false;       // input shorter than N when this hop started: idle for the hop
  ProcessObjChannel* sideChain = nullptr; // not owned; set by the engine
  bool skipResynthesis = false; // output frame, overlap-add and ready output left as they are
  bool realTransforms = false;

  // Scratch kept across hops so that the transforms and the hop output allocate nothing.
  WDL_TypedBuf<ComplexBin> mFftScratch;
  WDL_TypedBuf<double> mHopScratch;
};
