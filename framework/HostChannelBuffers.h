// Moving samples between the plug-in base's per-channel host pointers and the spectral
// library's per-channel sample buffers, plus a few channel-list helpers.
//
// Only the first two main inputs, the first two side-chain inputs and the first two
// outputs are ever considered; a channel is taken only when it is connected (a mirrored
// side-chain counts as unconnected) and its host pointer is non-null.
//
// Threads: GatherHostBuffers and ScatterHostBuffers run on the audio thread inside the
// process callback, with the plug-in mutex held; nothing here locks.
#pragma once

#include "dsp/DspTypes.h"

class IPlugBase;

// Two channel pointers {channel 0, channel 1}; either may be null.
struct ChannelPointerPair
{
  double* channel0 = nullptr;
  double* channel1 = nullptr;
};

namespace DspUtils
{
// Copies the connected host channels into the three lists: main inputs, side-chain
// inputs, outputs (the outputs' current contents: they give the list its channel count
// and length). Each list ends up holding exactly the gathered channels, nFrames samples
// each. Pass the same lists every block: their buffers are reused, so a steady block size
// and channel set allocate nothing. When one main input or one output was gathered,
// inputs[1] or outputs[1] becomes null.
void GatherHostBuffers(IPlugBase* plug, double** inputs, double** outputs, int nFrames, ChannelBuffers& mainIn,
                       ChannelBuffers& sideChainIn, ChannelBuffers& out);
// GatherHostBuffers without the outputs' copy, for a caller that writes every output
// itself: the number of outputs it would have gathered.
int GatherHostInputs(IPlugBase* plug, double** inputs, double** outputs, int nFrames, ChannelBuffers& mainIn,
                     ChannelBuffers& sideChainIn);
// Copies buffer i to outputs[i] when that pointer is non-null and the buffer holds
// exactly nFrames samples; other outputs are left as they are.
void ScatterHostBuffers(const ChannelBuffers& buffers, double** outputs, int nFrames);

// False when either list is empty; else channel 0 of both silent and, when both hold two
// channels, channel 1 of both silent. An empty channel counts as silent.
bool AreBothSilent(const ChannelBuffers& a, const ChannelBuffers& b);
// Nothing when both are null; else out := n samples of (left + right) * 0.5, or a copy
// of the one that is given.
void MixToMonoArrays(WDL_TypedBuf<double>& out, const double* left, const double* right, int n);
// One channel: a copy; two: their mono mix; other counts: nothing.
void MixChannelsToMono(WDL_TypedBuf<double>& out, const ChannelBuffers& channels);
// Two channels: both become their mono mix; one: a copy is appended; else nothing.
void MakeDualMono(ChannelBuffers& channels);

// The host pointers GatherHostBuffers would copy, or null; nothing is copied or changed.
void BindHostChannels(IPlugBase* plug, double** inputs, double** outputs, ChannelPointerPair& mainIn,
                      ChannelPointerPair& sideChainIn, ChannelPointerPair& out);
// n doubles per entry where both pointers are non-null.
void CopyChannelPair(const ChannelPointerPair& from, ChannelPointerPair& to, int n);
// AreBothSilent over the first n samples; false when channel 0 is missing from either.
bool AreBothSilentPairs(const ChannelPointerPair& a, const ChannelPointerPair& b, int n);

// out := outputs[i] (false when null); in := inputs[i], or inputs[0] when that is null
// (false when both are null). Both start as null.
bool PickChannelPointers(int i, double** inputs, double** outputs, double** in, double** out);
// False without output i; outData := output i's data; inData := input i's, or input 0's
// when there are fewer inputs; false when that buffer is empty or there is no input.
bool PickChannelData(int i, const ChannelBuffers& inputs, const ChannelBuffers& outputs, double** inData,
                     double** outData);
// As PickChannelData, returning the buffers themselves.
bool PickChannelBuffers(int i, ChannelBuffers& inputs, ChannelBuffers& outputs, WDL_TypedBuf<double>** in,
                        WDL_TypedBuf<double>** out);

// max(1, round(sampleRate / 44100)) as a double, from the plug-in's sample rate.
double RateFactor(IPlugBase* plug, int n);
// A latency scaled for the sample rate and rounded up to whole blocks, less the part
// the scaling added (2048 at 88200 Hz: 4096 with blocks of 512, 4548 with 1000). The
// sample rate must be at least 22050 Hz (below, the factor is taken as 1); a block size
// of 0 or less aligns to single samples.
int BlockAlignedLatency(IPlugBase* plug, int latency, double sampleRate);
// At 44100 Hz the reference latency, otherwise the block-aligned one, to the plug-in.
void ApplyLatencyForRate(IPlugBase* plug, int latency, int latencyAtReferenceRate, double sampleRate);
// Reports a parameter's current value to the host as one complete edit gesture, and to
// the editor when one is attached. paramIdx must name a parameter.
void AnnounceParamValue(IPlugBase* plug, int paramIdx);
} // namespace DspUtils
