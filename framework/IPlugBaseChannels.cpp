// Channel configurations, per-channel states, host buffer linking and block running of
// the plug-in base. Everything here runs under the plug-in mutex, held by the caller
// (process callbacks, dispatcher calls, the constructor); nothing here locks.
// The block path allocates nothing: scratch buffers get their size in ApplyBlockSize.
#include "framework/IPlugBase.h"

#include "framework/DelayLine.h"
#include "framework/HostIdentification.h"
#include "framework/TextTimeUtils.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace
{
// Channel counts beyond this are not a configuration any host could offer; they would
// only make the pointer arrays huge.
constexpr int kMaxChannels = 1024;
// Larger announced sizes are refused; the old size stays and longer host blocks simply
// run in more pieces.
constexpr int kMaxBlockSize = 1 << 20;

int ClampCount(int n)
{
  return n < 0 ? 0 : (n > kMaxChannels ? kMaxChannels : n);
}

void ZeroScratch(WDL_TypedBuf<double>& scratch)
{
  if (scratch.GetSize()) std::memset(scratch.Get(), 0, sizeof(double) * size_t(scratch.GetSize()));
}
} // namespace

void IPlugBase::ParseChannelIo(const char* channelIoString)
{
  int maxIn = 0, maxOut = 0, maxSc = 0;
  const char* token = channelIoString;
  while (token)
  {
    int mainIn = 0, outs = 0, sc = 0;
    std::sscanf(token, "%d-%d-%d", &mainIn, &outs, &sc);
    IoConfiguration* cfg = new IoConfiguration();
    cfg->mInputs = ClampCount(ClampCount(mainIn) + ClampCount(sc));
    cfg->mOutputs = ClampCount(outs);
    cfg->mSideChainInputs = std::min(ClampCount(sc), cfg->mInputs);
    mIoConfigs.Add(cfg);
    maxIn = std::max(maxIn, cfg->mInputs);
    maxOut = std::max(maxOut, cfg->mOutputs);
    maxSc = std::max(maxSc, cfg->mSideChainInputs);
    token = std::strchr(token, ' ');
    if (token) ++token;
  }

  mInputPtrs.Resize(maxIn);
  mOutputPtrs.Resize(maxOut);
  for (int i = 0; i < maxIn; ++i) mInputPtrs.Get()[i] = nullptr;
  for (int i = 0; i < maxOut; ++i) mOutputPtrs.Get()[i] = nullptr;
  mSideChainCount = maxSc;

  for (int i = 0; i < maxIn; ++i)
  {
    InputChannelState* ch = new InputChannelState();
    ch->mSlot = mInputPtrs.Get() + i;
    mInChannels.Add(ch);
  }
  for (int i = 0; i < maxOut; ++i)
  {
    OutputChannelState* ch = new OutputChannelState();
    ch->mSlot = mOutputPtrs.Get() + i;
    mOutChannels.Add(ch);
  }
}

bool IPlugBase::LegalIO(int nInputs, int nOutputs)
{
  bool legal = false;
  for (int i = 0; i < mIoConfigs.GetSize() && !legal; ++i)
  {
    const IoConfiguration* cfg = mIoConfigs.Get(i);
    legal = (nInputs < 0 || cfg->mInputs == nInputs) && (nOutputs < 0 || cfg->mOutputs == nOutputs);
  }
  TraceEvent("LegalIO", __LINE__, "%d:%d:%s", nInputs, nOutputs, legal ? "legal" : "illegal");
  return legal;
}

namespace
{
// The range [first, end) of a connect or link call, cut at the last channel.
bool ChannelRange(int first, int count, int nChannels, int* end)
{
  if (first < 0 || count <= 0 || first >= nChannels) return false;
  *end = int(std::min<int64_t>(int64_t(first) + count, nChannels));
  return true;
}
} // namespace

void IPlugBase::ConnectInputChannels(int first, int count, bool connected)
{
  int end;
  if (!ChannelRange(first, count, NInChannels(), &end)) return;
  for (int i = first; i < end; ++i)
  {
    InputChannelState* ch = mInChannels.Get(i);
    ch->mConnected = connected;
    if (!connected)
    {
      // The float path converted the host's input into this buffer; a disconnected
      // channel reads silence, not the last block it carried.
      ZeroScratch(ch->mScratch);
      *ch->mSlot = ch->mScratch.GetSize() ? ch->mScratch.Get() : nullptr;
      ch->mHostDouble = nullptr;
      ch->mHostFloat = nullptr;
    }
  }
}

void IPlugBase::ConnectOutputChannels(int first, int count, bool connected)
{
  int end;
  if (!ChannelRange(first, count, NOutChannels(), &end)) return;
  for (int i = first; i < end; ++i)
  {
    OutputChannelState* ch = mOutChannels.Get(i);
    ch->mConnected = connected;
    if (!connected)
    {
      *ch->mSlot = ch->mScratch.GetSize() ? ch->mScratch.Get() : nullptr;
      ch->mHostDouble = nullptr;
      ch->mFloatDest = nullptr;
    }
  }
}

void IPlugBase::RestrictToStereo()
{
  if (NInChannels() > 2) ConnectInputChannels(2, NInChannels() - 2, false);
}

bool IPlugBase::InputIsConnected(int channel) const
{
  const InputChannelState* ch = mInChannels.Get(channel);
  return ch && ch->mConnected && !ch->mMirrored;
}

bool IPlugBase::OutputIsConnected(int channel) const
{
  const OutputChannelState* ch = mOutChannels.Get(channel);
  return ch && ch->mConnected;
}

// ---- linking the host's buffers ----------------------------------------------------------
// A null pointer array (a host breaking the interface) links null channels: silence in,
// nothing written out.

namespace
{
// The double link of the channels [first, end): each connected channel takes the next
// host pointer (disconnected ones take none and keep their scratch buffers); the float
// link of every channel in the range is dropped.
template <class Channel, class FloatLink>
void LinkDoubleChannels(WDL_PtrList<Channel>& channels, FloatLink Channel::*floatLink, int first, int end,
                        double** host)
{
  int next = 0;
  for (int i = first; i < end; ++i)
  {
    Channel* ch = channels.Get(i);
    ch->*floatLink = nullptr;
    if (!ch->mConnected) continue;
    ch->mHostDouble = host ? host[next++] : nullptr;
    *ch->mSlot = ch->mHostDouble;
  }
}

// The float link: each connected channel remembers the next host pointer and works in its
// scratch buffer; the double link of every channel in the range is dropped.
template <class Channel, class FloatLink>
void LinkFloatChannels(WDL_PtrList<Channel>& channels, FloatLink Channel::*floatLink, int first, int end,
                       float** host)
{
  int next = 0;
  for (int i = first; i < end; ++i)
  {
    Channel* ch = channels.Get(i);
    ch->mHostDouble = nullptr;
    if (!ch->mConnected) continue;
    ch->*floatLink = host ? host[next++] : nullptr;
    *ch->mSlot = ch->mScratch.GetSize() ? ch->mScratch.Get() : nullptr;
  }
}
} // namespace

void IPlugBase::LinkInputBuffers(int first, int count, double** hostInputs)
{
  int end;
  if (!ChannelRange(first, count, NInChannels(), &end)) return;
  LinkDoubleChannels(mInChannels, &InputChannelState::mHostFloat, first, end, hostInputs);
}

void IPlugBase::LinkInputBuffersFloat(int first, int count, float** hostInputs, int nFrames)
{
  int end;
  if (!ChannelRange(first, count, NInChannels(), &end)) return;
  LinkFloatChannels(mInChannels, &InputChannelState::mHostFloat, first, end, hostInputs);
  // The first piece; a longer host block is converted piece by piece in the run.
  LoadFloatInputs(first, end, 0, std::min(nFrames, mBlockSize));
}

void IPlugBase::LinkOutputBuffers(int first, int count, double** hostOutputs)
{
  int end;
  if (!ChannelRange(first, count, NOutChannels(), &end)) return;
  LinkDoubleChannels(mOutChannels, &OutputChannelState::mFloatDest, first, end, hostOutputs);
}

void IPlugBase::LinkOutputBuffersFloat(int first, int count, float** hostOutputs)
{
  int end;
  if (!ChannelRange(first, count, NOutChannels(), &end)) return;
  LinkFloatChannels(mOutChannels, &OutputChannelState::mFloatDest, first, end, hostOutputs);
}

void IPlugBase::PointDoubleSlots(int offset)
{
  for (int i = 0; i < NInChannels(); ++i)
  {
    InputChannelState* ch = mInChannels.Get(i);
    if (ch->mConnected && ch->mHostDouble) *ch->mSlot = ch->mHostDouble + offset;
  }
  for (int i = 0; i < NOutChannels(); ++i)
  {
    OutputChannelState* ch = mOutChannels.Get(i);
    if (ch->mConnected && ch->mHostDouble) *ch->mSlot = ch->mHostDouble + offset;
  }
}

void IPlugBase::LoadFloatInputs(int first, int end, int offset, int n)
{
  if (n <= 0) return;
  for (int i = first; i < end; ++i)
  {
    InputChannelState* ch = mInChannels.Get(i);
    if (!ch->mConnected || ch->mScratch.GetSize() < n) continue;
    double* dst = ch->mScratch.Get();
    *ch->mSlot = dst;
    if (ch->mHostFloat)
    {
      const float* src = ch->mHostFloat + offset;
      for (int j = 0; j < n; ++j) dst[j] = double(src[j]);
    }
    else
    {
      std::memset(dst, 0, sizeof(double) * size_t(n)); // a null host channel is silence
    }
  }
}

void IPlugBase::StoreFloatOutputs(int offset, int n, bool adding)
{
  for (int i = 0; i < NOutChannels(); ++i)
  {
    OutputChannelState* ch = mOutChannels.Get(i);
    if (!ch->mConnected || !ch->mFloatDest || ch->mScratch.GetSize() < n) continue;
    const double* src = ch->mScratch.Get();
    float* dst = ch->mFloatDest + offset;
    if (adding)
      for (int j = 0; j < n; ++j) dst[j] += float(src[j]);
    else
      for (int j = 0; j < n; ++j) dst[j] = float(src[j]);
  }
}

// ---- running a block ---------------------------------------------------------------------

void IPlugBase::RunDoubleBlock(int nFrames)
{
  if (nFrames <= 0) return;
  if (mBlockSize <= 0)
  {
    // No block size announced yet: the scratch buffers are empty, nothing can run.
    for (int i = 0; i < NOutChannels(); ++i)
    {
      OutputChannelState* ch = mOutChannels.Get(i);
      if (ch->mConnected && ch->mHostDouble)
        std::memset(ch->mHostDouble, 0, sizeof(double) * size_t(nFrames));
    }
    return;
  }
  for (int offset = 0; offset < nFrames; offset += mBlockSize)
  {
    const int n = std::min(mBlockSize, nFrames - offset);
    PointDoubleSlots(offset);
    ProcessDoubleBlock(GetInputPointers(), GetOutputPointers(), n);
  }
}

void IPlugBase::RunFloatPieces(int nFrames, bool adding)
{
  if (nFrames <= 0) return;
  if (mBlockSize <= 0)
  {
    if (!adding)
      for (int i = 0; i < NOutChannels(); ++i)
      {
        OutputChannelState* ch = mOutChannels.Get(i);
        if (ch->mConnected && ch->mFloatDest)
          std::memset(ch->mFloatDest, 0, sizeof(float) * size_t(nFrames));
      }
    return;
  }
  for (int offset = 0; offset < nFrames; offset += mBlockSize)
  {
    const int n = std::min(mBlockSize, nFrames - offset);
    if (offset > 0) LoadFloatInputs(0, NInChannels(), offset, n);
    // A block the plug-in skips (no main input or no output) must come out silent, not
    // as the previous block's results left in the scratch buffers.
    for (int i = 0; i < NOutChannels(); ++i)
    {
      OutputChannelState* ch = mOutChannels.Get(i);
      if (ch->mConnected && ch->mScratch.GetSize() >= n)
      {
        *ch->mSlot = ch->mScratch.Get();
        std::memset(ch->mScratch.Get(), 0, sizeof(double) * size_t(n));
      }
    }
    ProcessDoubleBlock(GetInputPointers(), GetOutputPointers(), n);
    StoreFloatOutputs(offset, n, adding);
  }
}

void IPlugBase::RunFloatBlock(int nFrames)
{
  RunFloatPieces(nFrames, false);
}

void IPlugBase::RunFloatBlockAdding(int nFrames)
{
  RunFloatPieces(nFrames, true);
}

// ---- block size --------------------------------------------------------------------------

namespace
{
// Makes room for nFrames doubles in every scratch buffer of the list; false when any
// allocation failed (nothing has changed size yet).
template <class Channel>
bool ReserveScratch(WDL_PtrList<Channel>& channels, int nFrames)
{
  bool fits = true;
  for (int i = 0; i < channels.GetSize(); ++i)
  {
    WDL_TypedBuf<double>& scratch = channels.Get(i)->mScratch;
    scratch.Reserve(nFrames);
    if (scratch.Heap().GetAllocated() < nFrames * int(sizeof(double))) fits = false;
  }
  return fits;
}

// Resizes and zeroes every scratch buffer (room already reserved) and re-points the slots
// that designate them: every disconnected slot, and a connected float-linked one, which
// would otherwise keep the moved buffer's old address.
template <class Channel>
void ResizeScratch(WDL_PtrList<Channel>& channels, int nFrames)
{
  for (int i = 0; i < channels.GetSize(); ++i)
  {
    Channel* ch = channels.Get(i);
    double* p = ch->mScratch.Resize(nFrames);
    std::memset(p, 0, sizeof(double) * size_t(nFrames));
    if (!ch->mConnected || (*ch->mSlot && !ch->mHostDouble)) *ch->mSlot = p;
  }
}
} // namespace

void IPlugBase::ApplyBlockSize(int nFrames)
{
  // Refused: a block size must be positive (and a host can pass anything here).
  if (nFrames <= 0 || nFrames > kMaxBlockSize || nFrames == mBlockSize) return;
  // Both sizes must fit before anything changes, so that a failed allocation leaves
  // the old, consistent block size in place.
  const bool inputsFit = ReserveScratch(mInChannels, nFrames);
  const bool outputsFit = ReserveScratch(mOutChannels, nFrames);
  if (!inputsFit || !outputsFit) return;
  ResizeScratch(mInChannels, nFrames);
  ResizeScratch(mOutChannels, nFrames);
  mBlockSize = nFrames;
}

// ---- mirrored side-chain (Logic) ---------------------------------------------------------

void IPlugBase::DetectMirroredSideChain(int nFrames)
{
  if (IdentifyHost() != kHostLogic || nFrames <= 0) return;
  const int m = NInChannels() - NSideChainChannels();
  double** in = GetInputPointers();
  if (m <= 0 || NSideChainChannels() <= 0 || !in || !in[0] || !in[m]) return;
  const size_t bytes = sizeof(double) * size_t(nFrames);
  mInChannels.Get(m)->mMirrored = std::memcmp(in[0], in[m], bytes) == 0;
  if (m >= 2 && NSideChainChannels() >= 2 && in[1] && in[m + 1])
    mInChannels.Get(m + 1)->mMirrored = std::memcmp(in[1], in[m + 1], bytes) == 0;
}

// ---- labels ------------------------------------------------------------------------------

void IPlugBase::AssignChannelLabels()
{
  const int s = NSideChainChannels();
  const int m = NInChannels() - s;
  const int nOut = NOutChannels();
  if (ApiKind() == kApiVST2)
  {
    if (m == 1)
      SetInputLabel(0, "main input");
    else if (m >= 2)
    {
      SetInputLabel(0, "main input L");
      SetInputLabel(1, "main input R");
    }
    if (s == 1)
      SetInputLabel(NInChannels() - 1, "sc input");
    else if (s == 2)
    {
      SetInputLabel(NInChannels() - 2, "sc input L");
      SetInputLabel(NInChannels() - 1, "sc input R");
    }
    if (nOut == 1)
      SetOutputLabel(0, "output");
    else if (nOut == 2)
    {
      SetOutputLabel(0, "output L");
      SetOutputLabel(1, "output R");
    }
  }
  else
  {
    if (m > 0) SetInputBusLabel(0, "main input");
    if (s > 0) SetInputBusLabel(1, "sc input");
    if (nOut > 0) SetOutputBusLabel(0, "output");
  }
}

void IPlugBase::SetInputLabel(int channel, const char* label)
{
  if (InputChannelState* ch = mInChannels.Get(channel)) ch->mLabel.Set(label);
}

void IPlugBase::SetOutputLabel(int channel, const char* label)
{
  if (OutputChannelState* ch = mOutChannels.Get(channel)) ch->mLabel.Set(label);
}

namespace
{
// Replaces the entry at bus, or appends when bus lies at or beyond the end (the list
// stays dense; nothing in the VST2 build reads bus labels).
void PutBusLabel(WDL_PtrList<WDL_String>& list, int bus, const char* label)
{
  if (bus < list.GetSize())
  {
    list.Delete(bus, true);
    list.Insert(bus, new WDL_String(label));
  }
  else
  {
    list.Add(new WDL_String(label));
  }
}
} // namespace

void IPlugBase::SetInputBusLabel(int bus, const char* label)
{
  if (bus == 0 || bus == 1) PutBusLabel(mInputBusLabels, bus, label);
}

void IPlugBase::SetOutputBusLabel(int bus, const char* label)
{
  if (bus >= 0) PutBusLabel(mOutputBusLabels, bus, label);
}

const char* IPlugBase::InputLabel(int channel) const
{
  const InputChannelState* ch = mInChannels.Get(channel);
  return ch ? ch->mLabel.Get() : "";
}

const char* IPlugBase::OutputLabel(int channel) const
{
  const OutputChannelState* ch = mOutChannels.Get(channel);
  return ch ? ch->mLabel.Get() : "";
}

const char* IPlugBase::InputBusLabel(int bus) const
{
  const WDL_String* s = mInputBusLabels.Get(bus);
  return s ? s->Get() : "";
}

const char* IPlugBase::OutputBusLabel(int bus) const
{
  const WDL_String* s = mOutputBusLabels.Get(bus);
  return s ? s->Get() : "";
}

void IPlugBase::ClearScratchBuffers()
{
  for (int i = 0; i < NInChannels(); ++i) ZeroScratch(mInChannels.Get(i)->mScratch);
  for (int i = 0; i < NOutChannels(); ++i) ZeroScratch(mOutChannels.Get(i)->mScratch);
}

// ---- pass-through path (not used by this plug-in) ----------------------------------------

void IPlugBase::PassThroughBlock(int nFrames)
{
  if (nFrames <= 0) return;
  if (mLatency != 0 && mDelay)
    mDelay->Process(GetInputPointers(), GetOutputPointers(), nFrames);
  else
    CopyInputsToOutputs(GetInputPointers(), GetOutputPointers(), nFrames);
}

void IPlugBase::CopyInputsToOutputs(double** inputs, double** outputs, int nFrames)
{
  if (nFrames <= 0 || !outputs) return;
  const int nIn = NInChannels();
  const size_t bytes = sizeof(double) * size_t(nFrames);
  for (int i = 0; i < NOutChannels(); ++i)
  {
    if (!outputs[i]) continue;
    const double* src = nIn > 0 && inputs ? inputs[i < nIn ? i : 0] : nullptr;
    if (!src)
      std::memset(outputs[i], 0, bytes);
    else if (src != outputs[i])
      std::memmove(outputs[i], src, bytes);
  }
}

void IPlugBase::PassThroughFloatBlock(int nFrames)
{
  if (nFrames <= 0 || mBlockSize <= 0) return;
  for (int offset = 0; offset < nFrames; offset += mBlockSize)
  {
    const int n = std::min(mBlockSize, nFrames - offset);
    if (offset > 0) LoadFloatInputs(0, NInChannels(), offset, n);
    PassThroughBlock(n);
    StoreFloatOutputs(offset, n, false);
  }
}

// ---- delay line --------------------------------------------------------------------------

DelayLine::DelayLine(int nInputs, int nChannels)
  : mInputs(nInputs > 0 ? nInputs : 0), mChannels(nChannels > 0 ? nChannels : 0)
{
}

void DelayLine::SetLength(int frames)
{
  if (frames < 0) frames = 0;
  const int64_t total = int64_t(frames) * mChannels;
  if (total > int64_t(INT32_MAX / int(sizeof(double)))) return; // refused: would not fit
  double* p = mBuffer.Resize(int(total));
  if (total > 0 && !p) return;
  if (p) std::memset(p, 0, sizeof(double) * size_t(total));
  mLength = frames;
  mWritePos = 0;
}

void DelayLine::Process(double** inputs, double** outputs, int nFrames)
{
  if (nFrames <= 0 || !outputs) return;
  double* buf = mBuffer.Get();
  for (int f = 0; f < nFrames; ++f)
  {
    if (mLength <= 0)
    {
      // A zero-length delay passes the input straight through.
      for (int c = 0; c < mChannels; ++c)
      {
        const double x = mInputs > 0 && inputs ? inputs[c < mInputs ? c : 0][f] : 0.0;
        if (outputs[c]) outputs[c][f] = x;
      }
      continue;
    }
    const int64_t next = (mWritePos + 1) % mLength;
    for (int c = 0; c < mChannels; ++c)
    {
      const double x = mInputs > 0 && inputs ? inputs[c < mInputs ? c : 0][f] : 0.0;
      if (outputs[c]) outputs[c][f] = buf[c * mLength + next];
      buf[c * mLength + mWritePos] = x;
    }
    mWritePos = next;
  }
}
