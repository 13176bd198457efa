// The wrapper's construction and its host-facing operations, all through the host
// callback. The dispatcher and the other effect-record callbacks are in VSTCallbacks.cpp.
#include "framework/IPlugVST.h"

#include "framework/HostIdentification.h"
#include "framework/IParam.h"
#include "framework/MidiMessages.h"
#include "framework/TextTimeUtils.h"

#include <climits>
#include <cmath>
#include <cstring>

// Counts outside 0 to 2, negative ones included, are labelled user defined, so the label alone
// does not give the channel number; numChannels has to be read with it.
int SpeakerArrangementType(int nChannels)
{
  switch (nChannels)
  {
    case 0: return kSpeakerArrEmpty;
    case 1: return kSpeakerArrMono;
    case 2: return kSpeakerArrStereo;
    default: return kSpeakerArrUserDefined;
  }
}

// The base class is built first, so the preset, parameter and channel counts copied into the
// effect record below are already final for this stage. AdaptToHost copies the channel counts
// again later, because they can still shrink.
IPlugVST::IPlugVST(audioMasterCallback hostCallback, int nParams, const char* channelIoString, int nPresets,
                   const char* effectName, const char* productName, const char* makerName, int version,
                   int uniqueId, int makerId, int latency, bool doesMidi, bool usesChunks, bool isInstrument)
  : IPlugBase(nParams, channelIoString, nPresets, effectName, productName, makerName, version, uniqueId, makerId,
              latency, doesMidi, usesChunks, isInstrument, kApiVST2),
    mHostCallback(hostCallback)
{
  TraceEvent("IPlugVST", __LINE__, "%s", effectName ? effectName : "");
  mHostExtensions = 0;

  // Cleared before any field is set, so whatever is not assigned below reaches the host as null or
  // 0.
  std::memset(&mAEffect, 0, sizeof(mAEffect));
  mAEffect.magic = kEffectMagic;
  mAEffect.dispatcher = VSTDispatcher;
  mAEffect.process = VSTProcessAccumulate;
  mAEffect.setParameter = VSTSetParameter;
  mAEffect.getParameter = VSTGetParameter;
  mAEffect.numPrograms = NPresets();
  mAEffect.numParams = NParams();
  mAEffect.numInputs = NInChannels();
  mAEffect.numOutputs = NOutChannels();
  mAEffect.initialDelay = latency;
  mAEffect.ioRatio = 1.0f;
  // The record points back to this object and is itself a member of it, so the wrapper must stay
  // at one address for as long as the host holds the record.
  mAEffect.object = this;
  mAEffect.uniqueID = uniqueId;
  mAEffect.version = VersionNumber(true);
  mAEffect.processReplacing = VSTProcessFloat;
  mAEffect.processDoubleReplacing = VSTProcessDouble;
  // Collected in a local and stored once; effFlagsHasEditor is missing here and is added by
  // AttachEditor.
  int flags = effFlagsCanReplacing | effFlagsCanDoubleReplacing;
  if (usesChunks) flags |= effFlagsProgramChunks;
  if (LegalIO(1, -1)) flags |= effFlagsCanMono;
  if (isInstrument) flags |= effFlagsIsSynth;
  mAEffect.flags = flags;

  std::memset(&mEditRect, 0, sizeof(mEditRect));
  std::memset(&mInputSpeakerArr, 0, sizeof(mInputSpeakerArr));
  std::memset(&mOutputSpeakerArr, 0, sizeof(mOutputSpeakerArr));
  mInputSpeakerArr.numChannels = NInChannels();
  mInputSpeakerArr.type = SpeakerArrangementType(NInChannels());
  mOutputSpeakerArr.numChannels = NOutChannels();
  mOutputSpeakerArr.type = SpeakerArrangementType(NOutChannels());

  ConnectInputChannels(0, NInChannels(), true);
  ConnectOutputChannels(0, NOutChannels(), true);
  ApplyBlockSize(1024);
}

IPlugVST::~IPlugVST() = default; // the chunks free their buffers

// Every host request in this file passes through here. Without a callback the answer is 0, which
// the callers read as no time info, not offline, or event not accepted.
intptr_t IPlugVST::CallHost(int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt)
{
  return mHostCallback ? mHostCallback(&mAEffect, opcode, index, value, ptr, opt) : 0;
}

// The flags are only a request. The result can be null, and the host marks in its own flags what
// it really filled in, so callers test both before using a field. The structure belongs to the
// host and is not freed here.
VstTimeInfo* IPlugVST::HostTimeInfoFor(intptr_t flags)
{
  return reinterpret_cast<VstTimeInfo*>(CallHost(audioMasterGetTime, 0, flags));
}

void IPlugVST::BeginParamEdit(int paramIdx)
{
  CallHost(audioMasterBeginEdit, paramIdx);
}

void IPlugVST::ReportParamChange(int paramIdx, double normalized)
{
  CallHost(audioMasterAutomate, paramIdx, 0, nullptr, float(normalized));
}

void IPlugVST::EndParamEdit(int paramIdx)
{
  CallHost(audioMasterEndEdit, paramIdx);
}

void IPlugVST::ReportProgramChange()
{
  CallHost(audioMasterUpdateDisplay);
}

bool IPlugVST::HostRendersOffline()
{
  return CallHost(audioMasterGetCurrentProcessLevel) == kVstProcessLevelOffline;
}

int IPlugVST::HostSamplePosition()
{
  VstTimeInfo* t = HostTimeInfoFor(0);
  // Written as a negated comparison so that NaN, like a negative position, gives 0.
  if (!t || !(t->samplePos >= 0.0)) return 0;
  double rounded = t->samplePos + 0.5;
  // Clamped before the cast, since converting a double outside the int range is undefined. A
  // position of 10.6 becomes 11.1 and then 11.
  return rounded >= double(INT_MAX) ? INT_MAX : int(rounded);
}

// A result of 0 means that no usable tempo was given.
double IPlugVST::HostTempo()
{
  VstTimeInfo* t = HostTimeInfoFor(kVstTempoValid);
  if (t && (t->flags & kVstTempoValid) && t->tempo >= 0.0) return t->tempo;
  return 0.0;
}

void IPlugVST::HostTimeSignature(int* numerator, int* denominator)
{
  // Zeroed first, so a caller sees 0/0 when the host gives no valid signature. Either pointer may
  // be null.
  if (numerator) *numerator = 0;
  if (denominator) *denominator = 0;
  VstTimeInfo* t = HostTimeInfoFor(kVstTimeSigValid);
  if (t && (t->flags & kVstTimeSigValid) && t->timeSigNumerator >= 0 && t->timeSigDenominator >= 0)
  {
    if (numerator) *numerator = t->timeSigNumerator;
    if (denominator) *denominator = t->timeSigDenominator;
  }
}

// Fields the host does not mark valid, or fills with out-of-range values, keep what the caller had
// in them, so info should hold sensible defaults beforehand. On false nothing in it has been
// written.
bool IPlugVST::ReadHostTime(HostTimeInfo* info)
{
  const int32_t asked = kVstPpqPosValid | kVstTempoValid | kVstBarsValid | kVstCyclePosValid | kVstTimeSigValid;
  VstTimeInfo* t = HostTimeInfoFor(asked);
  if (!t || !(t->flags & asked) || !info) return false;

  info->mSamplePos = t->samplePos;
  if ((t->flags & kVstPpqPosValid) && t->ppqPos >= 0.0) info->mPPQPos = t->ppqPos;
  if ((t->flags & kVstTempoValid) && t->tempo > 0.0) info->mTempo = t->tempo;
  if ((t->flags & kVstBarsValid) && t->barStartPos >= 0.0) info->mLastBarPos = t->barStartPos;
  if ((t->flags & kVstCyclePosValid) && t->cycleStartPos >= 0.0 && t->cycleEndPos >= 0.0)
  {
    info->mCycleStart = t->cycleStartPos;
    info->mCycleEnd = t->cycleEndPos;
  }
  if ((t->flags & kVstTimeSigValid) && t->timeSigNumerator > 0 && t->timeSigDenominator > 0)
  {
    info->mNumerator = t->timeSigNumerator;
    info->mDenominator = t->timeSigDenominator;
  }
  // The two transport bits are states, not validity marks, so they are not part of the asked mask;
  // a host that sets nothing but these gives false above.
  info->mTransportIsRunning = (t->flags & kVstTransportPlaying) != 0;
  info->mTransportLoopEnabled = (t->flags & kVstTransportCycleActive) != 0;
  return true;
}

int IPlugVST::IdentifyHost()
{
  if (StoredHostKind() == kHostNotAsked)
  {
    // Generous room: hosts are asked for at most 64 bytes, some write more.
    char product[256] = "";
    CallHost(audioMasterGetProductString, 0, 0, product);
    product[sizeof(product) - 1] = '\0';
    int version = 0;
    if (product[0] != '\0')
    {
      intptr_t v = CallHost(audioMasterGetVendorVersion);
      // The upper limit keeps the leading part at 9999 or less, so it fits in the 16 bits above
      // the two lower bytes.
      if (v > 0 && v <= 99999999)
      {
        int d = int(v);
        // Decimal digit pairs become bytes: 12345 splits into 1, 23 and 45 and is stored as
        // 0x01172D.
        version = (d / 10000) << 16 | ((d % 10000) / 100) << 8 | (d % 100);
      }
    }
    SetHost(product, version);
  }
  return StoredHostKind();
}

void IPlugVST::EditorResized(int width, int height)
{
  IEditorSurface* gui = GetGUI();
  if (!gui) return;
  // The rectangle is updated before the host is called, so it already holds the new size if the
  // host reads it while resizing the window.
  mEditRect.top = 0;
  mEditRect.left = 0;
  mEditRect.bottom = int16_t(gui->Height());
  mEditRect.right = int16_t(gui->Width());
  CallHost(audioMasterSizeWindow, width, height);
  EditorWindowResized();
}

void IPlugVST::AdaptToHost()
{
  if (mHostSetupDone) return;
  // Set before the work starts, so a nested call during the host requests returns at once.
  mHostSetupDone = true;
  int kind = IdentifyHost();
  if (kind == kHostForte || kind == kHostAudition || kind == kHostSAWStudio) RestrictToStereo();
  // Copied after the possible restriction to stereo, so the host sees the reduced counts.
  // HostSetupDone comes last and finds them in place.
  mInputSpeakerArr.numChannels = NInChannels();
  mOutputSpeakerArr.numChannels = NOutChannels();
  mAEffect.numInputs = NInChannels();
  mAEffect.numOutputs = NOutChannels();
  HostSetupDone();
}

void IPlugVST::AttachEditor(IEditorSurface* editor)
{
  if (!editor) return;
  IPlugBase::AttachEditor(editor);
  mAEffect.flags |= effFlagsHasEditor;
  mEditRect.top = 0;
  mEditRect.left = 0;
  mEditRect.bottom = int16_t(editor->Height());
  mEditRect.right = int16_t(editor->Width());
}

void IPlugVST::SetLatencySamples(int samples)
{
  // The delay is held twice, in the record the host reads and in the base class; both have to
  // change together.
  mAEffect.initialDelay = samples;
  IPlugBase::SetLatencySamples(samples);
}

// The list lives on the stack and holds just the event's address, so both are valid only during
// the call. True means the host answered exactly 1.
bool IPlugVST::PostEventToHost(VstEvent* event)
{
  VstEvents list;
  std::memset(&list, 0, sizeof(list));
  list.numEvents = 1;
  list.reserved = 0;
  list.events[0] = event;
  return CallHost(audioMasterProcessEvents, 0, 0, &list) == 1;
}

bool IPlugVST::SendMidiToHost(const TimedMidiMessage* msg)
{
  if (!msg) return false;
  VstMidiEvent e;
  std::memset(&e, 0, sizeof(e));
  e.type = kVstMidiType;
  e.byteSize = int32_t(sizeof(VstMidiEvent));
  e.deltaFrames = msg->mOffset;
  // The casts keep the bit pattern: status 0x90 may read as -112 in a signed char but is the same
  // byte.
  e.midiData[0] = char(msg->mStatus);
  e.midiData[1] = char(msg->mData1);
  e.midiData[2] = char(msg->mData2);
  // The VST event structures begin with the same fields, and type tells the receiver which one it
  // has.
  return PostEventToHost(reinterpret_cast<VstEvent*>(&e));
}

bool IPlugVST::SendSysexToHost(const TimedSysexMessage* msg)
{
  if (!msg) return false;
  VstMidiSysexEvent e;
  std::memset(&e, 0, sizeof(e));
  e.type = kVstSysExType;
  e.byteSize = int32_t(sizeof(VstMidiSysexEvent));
  e.deltaFrames = msg->mOffset;
  e.dumpBytes = msg->mSize;
  // The bytes are not copied, so the message data must stay alive until the call returns. The
  // const is cast away only because the field is declared non-const.
  e.sysexDump = const_cast<char*>(reinterpret_cast<const char*>(msg->mData));
  return PostEventToHost(reinterpret_cast<VstEvent*>(&e));
}

void IPlugVST::PrepareFloatBuffers(float** inputs, float** outputs, int nFrames)
{
  // Sent on every call, as nothing here records that the host was already told.
  if (DoesMidi()) CallHost(audioMasterWantMidi);
  LinkInputBuffersFloat(0, NInChannels(), inputs, nFrames);
  LinkOutputBuffersFloat(0, NOutChannels(), outputs);
}

void IPlugVST::PrepareDoubleBuffers(double** inputs, double** outputs)
{
  if (DoesMidi()) CallHost(audioMasterWantMidi);
  LinkInputBuffers(0, NInChannels(), inputs);
  LinkOutputBuffers(0, NOutChannels(), outputs);
}
