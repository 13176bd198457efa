// Construction, identity, parameters, editor link and transport of the plug-in base.
// Channels: IPlugBaseChannels.cpp; presets and state: IPlugBasePresets.cpp.
#include "framework/IPlugBase.h"

#include "framework/DelayLine.h"
#include "framework/HostIdentification.h"
#include "framework/IParam.h"
#include "framework/MidiMessages.h"
#include "framework/TextTimeUtils.h"

#include <cstdio>
#include <cstring>

namespace
{
// Taking the array by reference keeps its size known, so sizeof gives 128 and not a pointer's
// size. Longer names are cut to 127 characters, and null is stored as an empty string.
void CopyName(char (&dst)[128], const char* src)
{
  std::snprintf(dst, sizeof dst, "%s", src ? src : "");
}
} // namespace

IPlugBase::IPlugBase(int nParams, const char* channelIoString, int nPresets, const char* effectName,
                     const char* productName, const char* makerName, int version, int uniqueId,
                     int makerId, int latency, bool doesMidi, bool usesChunks, bool isInstrument,
                     int apiKind)
  : mUniqueId(uniqueId), mMakerId(makerId), mVersion(version), mApiKind(apiKind),
    mUsesChunks(usesChunks), mIsInstrument(isInstrument), mDoesMidi(doesMidi), mLatency(latency)
{
  try
  {
    TraceEvent("IPlugBase", __LINE__, "%s:%s", effectName ? effectName : "", LocalTimestamp());

    // Each parameter starts without a type and with the range 0 to 1, until one of its Define
    // methods is called.
    for (int i = 0; i < nParams; ++i) mParams.Add(new IParam());
    for (int i = 0; i < nPresets; ++i) mPresets.Add(new PresetSlot());

    CopyName(mEffectName, effectName);
    CopyName(mProductName, productName);
    CopyName(mMakerName, makerName);

    ParseChannelIo(channelIoString);

    // Sized once here so that reading a state never allocates.
    mDecodeScratch.Resize(nParams > 0 ? nParams : 0);

    mTransportWasRunning = false;
    mLastSamplePos = 0.0;
    mTimeMarkMs = WallClockMs();
    mEditorResizing = true;
  }
  catch (...)
  {
    // A constructor that throws never gets its destructor run, so whatever was built so far is
    // released here before the exception goes on.
    FreeEverything();
    throw;
  }
}

IPlugBase::~IPlugBase()
{
  FreeEverything();
}

// Shared by the destructor and the constructor's failure path, so it has to cope with a half-built
// object. The base owns the editor, the delay line and the list entries; the two raw pointers are
// nulled after deletion so that nothing is deleted twice.
void IPlugBase::FreeEverything()
{
  delete mEditor; // the editor deletes its controls
  mEditor = nullptr;
  mParams.Empty(true);
  mPresets.Empty(true);
  mInChannels.Empty(true);
  mOutChannels.Empty(true);
  mIoConfigs.Empty(true);
  mInputBusLabels.Empty(true);
  mOutputBusLabels.Empty(true);
  delete mDelay;
  mDelay = nullptr;
  mInputPtrs.Resize(0, true);
  mOutputPtrs.Resize(0, true);
}

// ---- base bodies of the virtual operations ---------------------------------------------

void IPlugBase::ResetProcessing()
{
  WDL_MutexLock lock(&mMutex);
}

void IPlugBase::HandleParamChange(int paramIdx)
{
  (void)paramIdx;
  // SetParameterFromGUI calls this with the mutex already held, so the same thread locks it twice.
  // That works because WDL_Mutex is recursive.
  WDL_MutexLock lock(&mMutex);
}

// Default processing is a pass-through: with one input and two outputs, output 0 receives the
// input and output 1 is silenced. Null output pointers are skipped, and a null input counts as
// missing.
void IPlugBase::ProcessDoubleBlock(double** inputs, double** outputs, int nFrames)
{
  if (nFrames <= 0 || !outputs) return;
  const int nIn = NInChannels();
  const int nOut = NOutChannels();
  for (int i = 0; i < nOut; ++i)
  {
    if (!outputs[i]) continue;
    if (i < nIn && inputs && inputs[i])
    {
      // A host may process in place, so identical pointers need no copy, and memmove tolerates
      // buffers that partly overlap.
      if (outputs[i] != inputs[i]) std::memmove(outputs[i], inputs[i], sizeof(double) * size_t(nFrames));
    }
    else
    {
      std::memset(outputs[i], 0, sizeof(double) * size_t(nFrames));
    }
  }
}

void IPlugBase::SetActive(bool active)
{
  (void)active;
  WDL_MutexLock lock(&mMutex);
}

void IPlugBase::HandleMidiMessage(TimedMidiMessage* msg)
{
  SendMidiToHost(msg);
}

bool IPlugBase::NameMidiKey(int key, char* name)
{
  (void)key;
  if (name) name[0] = '\0';
  return false;
}

void IPlugBase::SetParameterFromGUI(int paramIdx, double normalized)
{
  TraceEvent("SetParameterFromGUI", __LINE__, "%d:%f", paramIdx, normalized);
  WDL_MutexLock lock(&mMutex);
  IParam* param = GetParam(paramIdx);
  if (!param) return;
  // Stored before HandleParamChange, which receives only the index and so has to read the new
  // value from the parameter. For an integer parameter from 0 to 10, 0.53 is stored as 5, while
  // the host is told 0.53.
  param->AssignNormalized(normalized);
  // The host gets the value exactly as the control gave it, not the step-rounded one.
  ReportParamChange(paramIdx, normalized);
  HandleParamChange(paramIdx);
}

// Takes ownership of the editor. Its controls are given their values before mEditor is set, so
// code that finds the editor through mEditor sees it filled in. Attaching the same editor again
// refreshes it without deleting it.
void IPlugBase::AttachEditor(IEditorSurface* editor)
{
  if (!editor) return;
  WDL_MutexLock lock(&mMutex);
  for (int i = 0; i < NParams(); ++i) editor->ApplyParamValue(i, true, GetParam(i)->NormalizedValue());
  editor->AllocateDrawBitmaps();
  if (mEditor && mEditor != editor) delete mEditor; // a second editor replaces the first
  mEditor = editor;
}

void IPlugBase::SetLatencySamples(int samples)
{
  mLatency = samples;
  // The delay line is optional; when there is one, its length has to follow the reported latency.
  if (mDelay) mDelay->SetLength(samples);
}

void IPlugBase::PushParamsToEditor()
{
  if (!mEditor) return;
  // Sends plain values, hence the false flag, whereas AttachEditor sends normalised ones.
  for (int i = 0; i < NParams(); ++i) mEditor->ApplyParamValue(i, false, GetParam(i)->Value());
}

bool IPlugBase::SendMidiMessages(const TimedMidiMessage* messages, int count)
{
  // Stays true when there is nothing to send, which includes a null array with a positive count.
  bool allSent = true;
  for (int i = 0; i < count && messages; ++i)
    if (!SendMidiToHost(messages + i)) allSent = false; // the rest are still attempted
  return allSent;
}

// ---- identity and versions -------------------------------------------------------------

void SplitVersion(int version, int* major, int* minor, int* revision)
{
  // Major sits in the upper 16 bits, minor and revision in one byte each: 0x00010203 splits into
  // 1, 2 and 3. Null pointers skip the parts a caller does not want.
  if (major) *major = (version >> 16) & 0xFFFF;
  if (minor) *minor = (version >> 8) & 0xFF;
  if (revision) *revision = version & 0xFF;
}

int DecimalVersion(int version)
{
  int vv, mm, bb;
  SplitVersion(version, &vv, &mm, &bb);
  // 0x00010203 gives 10203. Minor and revision have two decimal digits each, so a value above 99
  // carries into the next field: 1.100.0 and 2.0.0 both give 20000.
  return vv * 10000 + mm * 100 + bb;
}

void FormatVersionText(int version, char* out)
{
  int vv, mm, bb;
  SplitVersion(version, &vv, &mm, &bb);
  // The caller's buffer must hold 32 bytes; the widest text, "v65535.255.255", needs 15.
  std::snprintf(out, 32, "v%d.%d.%d", vv, mm, bb);
}

const char* ArchitectureName()
{
  return "x64";
}

int IPlugBase::VersionNumber(bool decimal) const
{
  return decimal ? DecimalVersion(mVersion) : mVersion;
}

void IPlugBase::VersionText(char* out) const
{
  FormatVersionText(mVersion, out);
}

int IPlugBase::HostVersionNumber(bool decimal)
{
  // Identification comes first because mHostVersion may not have been filled in yet.
  IdentifyHost();
  return decimal ? DecimalVersion(mHostVersion) : mHostVersion;
}

void IPlugBase::HostVersionText(char* out)
{
  IdentifyHost();
  FormatVersionText(mHostVersion, out);
}

const char* IPlugBase::ApiName()
{
  switch (ApiKind())
  {
    case kApiVST2: return "VST2";
    case kApiVST3: return "VST3";
    case kApiAU: return "AU";
    case kApiRTAS: return "RTAS";
    case kApiAAX: return "AAX";
    case kApiStandalone: return "Standalone";
    default: return "";
  }
}

void IPlugBase::SetHost(const char* productString, int version)
{
  mHostKind = HostKindFromName(productString);
  mHostVersion = version;
  char versionText[32];
  FormatVersionText(version, versionText);
  TraceEvent("SetHost", __LINE__, "host_%sknown:%s:%s", mHostKind ? "" : "un",
             productString ? productString : "", versionText);
}

// ---- parameters and editor -------------------------------------------------------------

void IPlugBase::NotifyAllParamsChanged()
{
  // Takes no lock around the whole loop, unlike ReportAllParams; the base handler locks separately
  // for each parameter.
  for (int i = 0; i < NParams(); ++i) HandleParamChange(i);
}

void IPlugBase::ReportAllParams()
{
  WDL_MutexLock lock(&mMutex);
  for (int i = 0; i < NParams(); ++i) ReportParamChange(i, GetParam(i)->NormalizedValue());
}

void IPlugBase::ResizeEditor(int width, int height)
{
  if (!mEditor) return;
  // An unchanged size ends here, so BeforeEditorResize runs only ahead of a real change.
  if (mEditor->Width() == width && mEditor->Height() == height) return;
  BeforeEditorResize();
  mEditor->ChangeSize(width, height);
}

// ---- transport -------------------------------------------------------------------------

void IPlugBase::WatchTransport()
{
  HostTimeInfo info;
  ReadHostTime(&info); // without time info the transport stays "not running"
  const bool running = info.mTransportIsRunning;
  // Only the step from stopped to running resets. States of stopped, running, running, stopped,
  // running cause two resets. A stop and restart between two calls goes unnoticed.
  if (running && !mTransportWasRunning) ResetProcessing();
  mTransportWasRunning = running;
}

bool IPlugBase::HostTransportRunning()
{
  HostTimeInfo info;
  ReadHostTime(&info);
  return info.mTransportIsRunning;
}

bool IPlugBase::HostPositionWentBack()
{
  HostTimeInfo info;
  ReadHostTime(&info);
  const bool wentBack = mLastSamplePos > info.mSamplePos;
  // The mark moves on every call, so a second call at the same position returns false, and
  // separate callers would disturb each other's result.
  mLastSamplePos = info.mSamplePos;
  return wentBack;
}

double IPlugBase::BoundedSamplePosition()
{
  HostTimeInfo info;
  // Missing time info, a position above 1e10 and NaN all end in -1.
  if (ReadHostTime(&info) && info.mSamplePos <= 1e10) return info.mSamplePos;
  return -1.0;
}

double IPlugBase::SamplesPerBeat()
{
  const double tempo = HostTempo();
  // At 48000 Hz and 120 beats per minute this is 24000. Zero means the tempo is unknown, so check
  // for it before dividing.
  return tempo > 0.0 ? mSampleRate * 60.0 / tempo : 0.0;
}

bool IPlugBase::MillisecondsElapsed(int64_t ms)
{
  const int64_t now = WallClockMs();
  // Unsigned subtraction turns a clock that was set back into a huge span, which counts as
  // elapsed.
  const uint64_t elapsed = uint64_t(now) - uint64_t(mTimeMarkMs);
  // The mark restarts even when the answer is false, so time does not add up over calls: asking
  // every 10 ms for 50 ms never gives true. A span of exactly ms is not enough either.
  mTimeMarkMs = now;
  return elapsed > uint64_t(ms);
}
