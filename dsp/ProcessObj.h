// The per-channel hook object of the FFT engine: every engine channel calls its own one
// at each step of a hop. The base class processes nothing; subclasses process one channel
// on its own. Owned by whoever creates it; the engine never deletes it.
//
// Hooks run on the audio thread inside the engine's hop, in this order per hop: OnFrame,
// OnWindowedFrame, OnSpectrum, OnInverseFrame, OnFrameToWindow, OnWindowedOutput,
// OnHopOutput. Buffers come by pointer and changes persist; a side-chain argument is the
// linked side-chain channel's own buffer at the same stage of the same hop, or null.
//
// The base class records a decimated history of the cut frames (OnFrame) and of the
// output frames before the synthesis window (OnFrameToWindow), for display; a subclass
// that overrides those hooks and wants the history calls the base.
#pragma once

#include "dsp/DspTypes.h"
#include "dsp/FifoDecimator.h"

class ProcessObj
{
public:
  explicit ProcessObj(int bufferSize);
  virtual ~ProcessObj();

  // Called by every restart of the channel. Stores each value only when it is above 0
  // (the sample rate also only when it fits an int), the sample rate truncated to whole
  // hertz; then Restart.
  virtual void Setup(int bufferSize, int overlapping, int oversampling, double sampleRate);
  virtual void Restart();

  // Once per engine block, before the block is accumulated; changes to samples are
  // accumulated. sideChainSamples is a copy that lives until the call returns.
  virtual void OnHostInput(WDL_TypedBuf<double>* samples, WDL_TypedBuf<double>* sideChainSamples);
  // After the channel cut its frame (N samples).
  virtual void OnFrame(WDL_TypedBuf<double>* frame, WDL_TypedBuf<double>* sideChainFrame);
  // After the analysis window.
  virtual void OnWindowedFrame(WDL_TypedBuf<double>* frame, WDL_TypedBuf<double>* sideChainFrame);
  // After the forward transform, unless it was bypassed.
  virtual void OnSpectrum(WDL_TypedBuf<ComplexBin>* spectrum, WDL_TypedBuf<ComplexBin>* sideChainSpectrum);
  // After the inverse transform.
  virtual void OnInverseFrame(WDL_TypedBuf<double>* outputFrame, WDL_TypedBuf<double>* sideChainOutputFrame);
  // After the level restore, before the synthesis window.
  virtual void OnFrameToWindow(WDL_TypedBuf<double>* outputFrame, WDL_TypedBuf<double>* sideChainOutputFrame);
  // After the synthesis window, before overlap-add.
  virtual void OnWindowedOutput(WDL_TypedBuf<double>* outputFrame, WDL_TypedBuf<double>* sideChainOutputFrame);
  // The hop of finished samples before it is queued; what is left in it is queued.
  virtual void OnHopOutput(WDL_TypedBuf<double>* hopSamples);

  // By the owner: stores both flags and configures the tracker of each flag that is set
  // (keep the newest maxPoints values, decimated by decimation). The trackers are pushed
  // on every hop whatever the flags say; one never configured keeps nothing.
  virtual void SetTracking(int maxPoints, double decimation, bool trackInput, bool trackOutput);
  virtual void GetTrackedInput(WDL_TypedBuf<double>* out);
  virtual void GetTrackedOutput(WDL_TypedBuf<double>* out);

protected:
  FifoDecimator inputTracker{true};
  FifoDecimator outputTracker{true};
  bool trackInput = false;
  bool trackOutput = false;
  int bufferSize;
  int overlapping = 0;  // not meaningful until Setup
  int oversampling = 0; // not meaningful until Setup
  int sampleRate = 0;   // whole hertz; not meaningful until Setup
};
