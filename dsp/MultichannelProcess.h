// The client interface of the FFT engine (FftProcessObj16): the engine calls every
// attached process at each stage of each hop with all main channels at once.
//
// All calls run synchronously inside the engine's own operations, on the caller's thread
// (the audio thread, with the plug-in mutex held); a process must take no lock of its own
// beyond what the caller already holds, and should allocate nothing in steady state.
//
// First arguments: one entry per main channel, in channel order, pointing at buffers the
// engine owns; changes persist (pending input, spectra to resynthesise, output frames to
// overlap-add). Second arguments: copies of the linked side-chain channels' buffers, one
// per main channel in main-channel order; changes to them are dropped. The second
// argument is null only when the engine has no side-chain channel (or, for OnHostInput,
// when the caller gave no side-chain block).
#pragma once

#include "dsp/DspTypes.h"

class MultichannelProcess
{
public:
  // The hooks below, as bits of HooksUsed.
  enum Hook : unsigned
  {
    kHookHostInput = 1u << 0,
    kHookFrames = 1u << 1,
    kHookWindowedFrames = 1u << 2,
    kHookSpectra = 1u << 3,
    kHookProcessedSpectra = 1u << 4,
    kHookInverseFrames = 1u << 5,
    kHookWindowedOutputs = 1u << 6,
    kAllHooks = (1u << 7) - 1
  };

  virtual ~MultichannelProcess() {}

  // The hooks this process overrides: the engine leaves out a broadcast, and the side-chain
  // copies it would make, when no process would do more than the empty bodies below. Every
  // hook unless a subclass says otherwise; one that overrides a hook must list it.
  virtual unsigned HooksUsed() const { return kAllHooks; }
  // False promises that the hooks only read their side-chain lists and reach no channel
  // buffer through the engine while they run: the engine may then lend the side-chain
  // channels' own buffers for the call (swapped in and back) instead of copying them.
  virtual bool ChangesSideChainCopies() const { return true; }

  // Called by the owner, never by the engine.
  virtual void Restart() = 0;
  // Called by every engine restart, after the channels were set up.
  virtual void Setup(int bufferSize, int overlapping, int oversampling, double sampleRate) = 0;

  // Once per engine block, before it is accumulated: copies of the caller's main blocks
  // (what the process leaves in them is accumulated) and of the side-chain blocks.
  virtual void OnHostInput(ChannelBufferRefs* inputs, ChannelBuffers* sideChainInputs)
  {
    (void)inputs;
    (void)sideChainInputs;
  }

  // After every channel cut its frame: the channels' whole pending input (its first N
  // samples are this hop's frame, already cut), not the frame itself.
  virtual void OnFrames(ChannelBufferRefs* inputs, ChannelBuffers* sideChain)
  {
    (void)inputs;
    (void)sideChain;
  }

  // After every channel windowed its frame; the same buffers as OnFrames (the window
  // works on a separate frame copy inside the channel).
  virtual void OnWindowedFrames(ChannelBufferRefs* inputs, ChannelBuffers* sideChain) = 0;

  // After every channel's forward transform: N x O bins in natural order, scaled 1/N.
  virtual void OnSpectra(SpectrumRefs* spectra, SpectrumCopies* sideChain) = 0;

  // After every channel's per-channel spectral hook.
  virtual void OnProcessedSpectra(SpectrumRefs* spectra, SpectrumCopies* sideChain)
  {
    (void)spectra;
    (void)sideChain;
  }

  // Right after every channel's inverse transform: the output frames (N x O samples).
  virtual void OnInverseFrames(ChannelBufferRefs* outputFrames, ChannelBuffers* sideChain)
  {
    (void)outputFrames;
    (void)sideChain;
  }

  // After the level restore and the synthesis window, before overlap-add.
  virtual void OnWindowedOutputs(ChannelBufferRefs* outputFrames, ChannelBuffers* sideChain)
  {
    (void)outputFrames;
    (void)sideChain;
  }
};
