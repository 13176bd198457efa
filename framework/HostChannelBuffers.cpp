/*
 * Moves audio between the host's channel pointers and the plug-in's own buffers, and holds small
 * helpers for mono mixing, silence checks, latency and parameter announcements. One lookup decides
 * which host channels count; the gathering functions then copy those samples into lists, while the
 * binding function only hands out the pointers. Processed lists go back to the host through the
 * scatter function. The pick functions pair an output with its input and fall back to input 0 when
 * the input has fewer channels.
 */
#include "framework/HostChannelBuffers.h"

#include "dsp/DspStatistics.h"
#include "dsp/DspUtils.h"
#include "framework/IEditorSurface.h"
#include "framework/IParam.h"
#include "framework/IPlugBase.h"

#include <cmath>
#include <cstring>
#include <utility>

namespace
{
// Copies n samples into entry `count` of the list and counts it. The list keeps its
// element buffers from block to block, so the copy allocates only while they grow.
void PutChannel(ChannelBuffers& list, size_t& count, const double* from, int n)
{
  // Entries left from an earlier block are overwritten, not removed, so the caller has to resize
  // the list to the final count afterwards.
  if (list.size() <= count) list.resize(count + 1);
  list[count].Set(from, n);
  ++count;
}

// The host pointers of the channels that are taken: the first two main inputs, the first
// two side-chain inputs and the first two outputs, each connected and non-null.
struct TakenChannels
{
  double* main[2] = {nullptr, nullptr};
  double* sideChain[2] = {nullptr, nullptr};
  double* out[2] = {nullptr, nullptr};
};

TakenChannels FindTakenChannels(IPlugBase* plug, double** inputs, double** outputs)
{
  TakenChannels taken;
  if (!plug) return taken;
  const int nIn = plug->NInChannels();
  const int S = plug->NSideChainChannels();
  // Side-chain inputs sit after the main ones. With 4 inputs of which 2 are side-chain, s is 2:
  // main takes 0 and 1, side-chain 2 and 3. With 2 inputs and no side-chain, only main is filled.
  const int s = nIn - S; // the first side-chain input
  auto input = [&](int channel) -> double* {
    return inputs && plug->InputIsConnected(channel) ? inputs[channel] : nullptr;
  };
  if (s >= 1) taken.main[0] = input(0);
  if (s >= 2) taken.main[1] = input(1);
  if (S >= 1) taken.sideChain[0] = input(s);
  if (S >= 2) taken.sideChain[1] = input(s + 1);
  for (int c = 0; c < 2; ++c)
    taken.out[c] = outputs && plug->OutputIsConnected(c) ? outputs[c] : nullptr;
  return taken;
}
} // namespace

namespace DspUtils
{
// Returns how many of the first two outputs are usable. The lists are compact: if only the second
// main input is connected, its samples land in entry 0.
int GatherHostInputs(IPlugBase* plug, double** inputs, double** outputs, int nFrames, ChannelBuffers& mainIn,
                     ChannelBuffers& sideChainIn)
{
  if (nFrames < 0) nFrames = 0;
  const TakenChannels taken = FindTakenChannels(plug, inputs, outputs);
  size_t nMain = 0, nSideChain = 0;
  for (double* p : taken.main)
    if (p) PutChannel(mainIn, nMain, p, nFrames);
  for (double* p : taken.sideChain)
    if (p) PutChannel(sideChainIn, nSideChain, p, nFrames);
  mainIn.resize(nMain);
  sideChainIn.resize(nSideChain);
  const int nOut = (taken.out[0] ? 1 : 0) + (taken.out[1] ? 1 : 0);

  if (!plug) return nOut;
  // This changes the caller's own pointer arrays, so it has to come after the copies and after the
  // lookup; a later lookup through the same arrays finds null here.
  if (nMain == 1 && inputs && plug->NInChannels() >= 2) inputs[1] = nullptr;
  if (nOut == 1 && outputs && plug->NOutChannels() >= 2) outputs[1] = nullptr;
  return nOut;
}

void GatherHostBuffers(IPlugBase* plug, double** inputs, double** outputs, int nFrames, ChannelBuffers& mainIn,
                       ChannelBuffers& sideChainIn, ChannelBuffers& out)
{
  // The outputs are taken before the inputs' gathering may forget the second one.
  const TakenChannels taken = FindTakenChannels(plug, inputs, outputs);
  GatherHostInputs(plug, inputs, outputs, nFrames, mainIn, sideChainIn);
  size_t nOut = 0;
  for (double* p : taken.out)
    if (p) PutChannel(out, nOut, p, nFrames < 0 ? 0 : nFrames);
  out.resize(nOut);
}

void ScatterHostBuffers(const ChannelBuffers& buffers, double** outputs, int nFrames)
{
  if (!outputs) return;
  for (size_t i = 0; i < buffers.size(); ++i)
  {
    // A buffer whose size is not exactly nFrames is skipped, and that output keeps what it held.
    // The array must have a pointer, null or not, for each buffer in the list.
    if (!outputs[i] || buffers[i].GetSize() != nFrames || nFrames <= 0) continue;
    std::memcpy(outputs[i], buffers[i].Get(), size_t(nFrames) * sizeof(double));
  }
}

// An empty list on either side counts as not silent. The second channels matter only when both
// lists have one; otherwise the first pair decides alone.
bool AreBothSilent(const ChannelBuffers& a, const ChannelBuffers& b)
{
  if (a.empty() || b.empty()) return false;
  const bool z0 = IsSilent(a[0]) && IsSilent(b[0]);
  if (a.size() >= 2 && b.size() >= 2) return z0 && IsSilent(a[1]) && IsSilent(b[1]);
  return z0;
}

// With both sources null, out keeps its old content and size. A single source is copied at full
// level, not halved: 0.8 and 0.4 mix to 0.6, but 0.8 alone stays 0.8.
void MixToMonoArrays(WDL_TypedBuf<double>& out, const double* left, const double* right, int n)
{
  if (!left && !right) return;
  if (n < 0) n = 0;
  double* x = out.Resize(n);
  if (!x) return;
  if (left && right)
  {
    for (int i = 0; i < n; ++i) x[i] = (left[i] + right[i]) * 0.5;
  }
  else
  {
    std::memcpy(x, left ? left : right, size_t(n) * sizeof(double));
  }
}

// Any count other than one or two leaves out untouched, so an empty list does not clear an earlier
// mix.
void MixChannelsToMono(WDL_TypedBuf<double>& out, const ChannelBuffers& channels)
{
  if (channels.size() == 1)
    out.Set(channels[0].Get(), channels[0].GetSize());
  else if (channels.size() == 2)
    MixToMono(out, channels[0], channels[1]);
}

void MakeDualMono(ChannelBuffers& channels)
{
  if (channels.size() == 2)
  {
    // Entry 0 is both a source and the destination here, so this relies on MixToMono working in
    // place.
    MixToMono(channels[0], channels[0], channels[1]);
    channels[1].Set(channels[0].Get(), channels[0].GetSize());
  }
  else if (channels.size() == 1)
  {
    WDL_TypedBuf<double> copy;
    copy.Set(channels[0].Get(), channels[0].GetSize());
    channels.push_back(std::move(copy));
  }
}

// Nothing is copied: the pairs point straight into host memory and are good only as long as the
// host's buffers are. Unlike the gathered lists, positions are kept, so channel0 can be null while
// channel1 is set.
void BindHostChannels(IPlugBase* plug, double** inputs, double** outputs, ChannelPointerPair& mainIn,
                      ChannelPointerPair& sideChainIn, ChannelPointerPair& out)
{
  const TakenChannels taken = FindTakenChannels(plug, inputs, outputs);
  mainIn.channel0 = taken.main[0];
  mainIn.channel1 = taken.main[1];
  sideChainIn.channel0 = taken.sideChain[0];
  sideChainIn.channel1 = taken.sideChain[1];
  out.channel0 = taken.out[0];
  out.channel1 = taken.out[1];
}

void CopyChannelPair(const ChannelPointerPair& from, ChannelPointerPair& to, int n)
{
  if (n <= 0) return;
  // memmove rather than memcpy, because a host may pass the same memory for input and output.
  if (from.channel0 && to.channel0) std::memmove(to.channel0, from.channel0, size_t(n) * sizeof(double));
  if (from.channel1 && to.channel1) std::memmove(to.channel1, from.channel1, size_t(n) * sizeof(double));
}

bool AreBothSilentPairs(const ChannelPointerPair& a, const ChannelPointerPair& b, int n)
{
  if (!a.channel0 || !b.channel0) return false;
  const bool z0 = IsSilentArray(a.channel0, n) && IsSilentArray(b.channel0, n);
  if (a.channel1 && b.channel1) return z0 && IsSilentArray(a.channel1, n) && IsSilentArray(b.channel1, n);
  return z0;
}

// Index i is not checked against an upper bound, so both arrays must reach that far. On a false
// return *out may still be set, which lets a caller tell a missing input from a missing output.
bool PickChannelPointers(int i, double** inputs, double** outputs, double** in, double** out)
{
  *in = nullptr;
  *out = nullptr;
  if (i < 0 || !outputs) return false;
  *out = outputs[i];
  if (!*out) return false;
  if (!inputs) return false;
  *in = inputs[i] ? inputs[i] : inputs[0];
  return *in != nullptr;
}

bool PickChannelData(int i, const ChannelBuffers& inputs, const ChannelBuffers& outputs, double** inData,
                     double** outData)
{
  *inData = nullptr;
  *outData = nullptr;
  if (i < 0 || size_t(i) >= outputs.size()) return false;
  *outData = outputs[size_t(i)].Get();
  if (inputs.empty()) return false;
  // With one input and two outputs, i = 1 reads entry 0. An empty source buffer gives false even
  // though the output pointer was looked up.
  const WDL_TypedBuf<double>& from = size_t(i) < inputs.size() ? inputs[size_t(i)] : inputs[0];
  *inData = from.Get();
  return from.GetSize() > 0;
}

// Unlike PickChannelData, this succeeds even when the chosen input buffer holds no samples.
bool PickChannelBuffers(int i, ChannelBuffers& inputs, ChannelBuffers& outputs, WDL_TypedBuf<double>** in,
                        WDL_TypedBuf<double>** out)
{
  *in = nullptr;
  *out = nullptr;
  if (i < 0 || size_t(i) >= outputs.size()) return false;
  *out = &outputs[size_t(i)];
  if (inputs.empty()) return false;
  *in = size_t(i) < inputs.size() ? &inputs[size_t(i)] : &inputs[0];
  return true;
}

// Gives the ratio ScaleSizeForRate really yields for a size of n; a size of 1 stands in when n is
// not positive, which also avoids dividing by zero.
double RateFactor(IPlugBase* plug, int n)
{
  const double rate = plug ? plug->GetSampleRate() : kReferenceSampleRate;
  if (n <= 0) return double(ScaleSizeForRate(1, rate));
  return double(ScaleSizeForRate(n, rate)) / n;
}

int BlockAlignedLatency(IPlugBase* plug, int latency, double sampleRate)
{
  double f = std::round(sampleRate / kReferenceSampleRate);
  // The negated test also catches NaN, and rates so low that the rounding gives 0.
  if (!(f >= 1.0)) f = 1.0;
  int block = plug ? plug->GetBlockSize() : 0;
  if (block <= 0) block = 1;
  // Scales the latency, rounds it up to whole blocks, then takes off the surplus measured in
  // unscaled frames. For latency 1000, f = 2 and block 512, m is 2048, e is 1024 - 1000 = 24 and
  // the result 2024. With f = 1 the surplus cancels out and the latency comes back unchanged.
  const double m = block * std::ceil(latency * f / block);
  const int e = int(m / f - latency);
  return int(m - e);
}

void ApplyLatencyForRate(IPlugBase* plug, int latency, int latencyAtReferenceRate, double sampleRate)
{
  if (!plug) return;
  if (std::fabs(sampleRate - kReferenceSampleRate) < 1e-8)
    plug->SetLatencySamples(latencyAtReferenceRate);
  else
    plug->SetLatencySamples(BlockAlignedLatency(plug, latency, sampleRate));
}

void AnnounceParamValue(IPlugBase* plug, int paramIdx)
{
  if (!plug) return;
  IParam* param = plug->GetParam(paramIdx);
  if (!param) return;
  // Read once, so the editor and the host are given the same number even if the parameter changes
  // in between.
  const double normalized = param->NormalizedValue();
  plug->BeginParamEdit(paramIdx);
  if (IEditorSurface* gui = plug->GetGUI()) gui->ApplyParamValue(paramIdx, true, normalized);
  plug->ReportParamChange(paramIdx, normalized);
  plug->EndParamEdit(paramIdx);
}
} // namespace DspUtils
