// The callbacks of the effect record: the dispatcher, the three process callbacks and
// parameter get/set. Every one holds the plug-in mutex for its whole call (idle calls and
// the editor's open and close excepted) and lets no exception reach the host.
#include "framework/IParam.h"
#include "framework/IPlugVST.h"
#include "framework/MidiMessages.h"
#include "framework/TextTimeUtils.h"

#include <cxxabi.h>

#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace
{
constexpr int32_t kIdentifyAnswer = VstFourCC('N', 'v', 'E', 'f');
constexpr intptr_t kVendorAnswer = 0xBEEF;
constexpr intptr_t kCockosAnswer = intptr_t(0xBEEF0000);
constexpr int kLastAnsweredOpcode = effGetSpeakerArrangement; // 69

// Holds the plug-in mutex; Release lets effClose unlock before it deletes the instance
// that owns the mutex.
class PluginLock
{
public:
  explicit PluginLock(WDL_Mutex& m) : mMutex(&m) { mMutex->Enter(); }
  ~PluginLock() { Release(); }
  PluginLock(const PluginLock&) = delete;
  PluginLock& operator=(const PluginLock&) = delete;
  void Release()
  {
    if (mMutex) mMutex->Leave();
    mMutex = nullptr;
  }

private:
  WDL_Mutex* mMutex;
};

IPlugVST* PlugOf(AEffect* effect)
{
  return effect ? static_cast<IPlugVST*>(effect->object) : nullptr;
}

// Copies text into a host buffer of size bytes, cut to fit, always terminated.
void CopyToHost(void* dst, const char* text, size_t size)
{
  if (!dst || size == 0) return;
  size_t n = text ? std::strlen(text) : 0;
  if (n > size - 1) n = size - 1;
  if (n) std::memcpy(dst, text, n);
  static_cast<char*>(dst)[n] = '\0';
}

// A host's number in the C locale (see ParseCLocaleNumber); false for non-finite results
// (inf, nan, overflow).
bool ParseHostNumber(const char* text, double* out)
{
  double v = 0.0;
  if (!ParseCLocaleNumber(text, &v) || !std::isfinite(v)) return false;
  *out = v;
  return true;
}

bool ValidParam(IPlugVST* plug, int index)
{
  return index >= 0 && index < plug->NParams();
}
} // namespace

// ---- dispatcher ---------------------------------------------------------------------------

intptr_t VSTDispatcher(AEffect* effect, int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt)
{
  try
  {
    IPlugVST* plug = PlugOf(effect);
    if (!plug) return 0;

    if (opcode == effEditIdle || opcode == effIdle)
    {
      // Without the plug-in mutex: the editor paints from here and takes its surface's
      // mutex first, then the plug-in's.
      plug->IdleTick();
      if (IEditorSurface* gui = plug->GetGUI()) gui->OnHostIdle();
      return 0;
    }

    if (opcode == effEditOpen || opcode == effEditClose)
    {
      // Without the plug-in mutex: making or destroying the editor's window and OpenGL
      // context takes tens of milliseconds that no audio block may wait for. The surface
      // takes its own mutex first and the plug-in's only where it needs it; the plug-in's
      // open and close hooks run locked.
      TraceEvent("VSTDispatcher", __LINE__, "%d(%s):%d:%d", opcode, VstOpcodeName(opcode), index, int(value));
      return plug->Dispatch(opcode, index, value, ptr, opt);
    }

    PluginLock lock(plug->GetMutex());
    TraceEvent("VSTDispatcher", __LINE__, "%d(%s):%d:%d", opcode, VstOpcodeName(opcode), index, int(value));
    if (opcode > kLastAnsweredOpcode || opcode < 0) return 0;

    if (opcode == effClose)
    {
      lock.Release();
      delete plug;
      return 0;
    }
    return plug->Dispatch(opcode, index, value, ptr, opt);
  }
  catch (abi::__forced_unwind&)
  {
    throw; // thread cancellation must finish unwinding
  }
  catch (...)
  {
    return 0;
  }
}

intptr_t IPlugVST::Dispatch(int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt)
{
  switch (opcode)
  {
    case effOpen:
      AdaptToHost();
      NotifyAllParamsChanged();
      return 0;

    case effSetProgram:
      if (value < 0 || value > INT_MAX) return 0;
      if (!UsesChunks()) ModifyCurrentPreset();
      SelectPreset(int(value));
      return 0;

    case effGetProgram:
      return GetCurrentPresetIdx();

    case effSetProgramName:
      if (ptr)
      {
        // The host's text, read no further than a slot's name can hold.
        char name[PresetSlot::kNameSize];
        const char* text = static_cast<const char*>(ptr);
        size_t n = strnlen(text, sizeof(name) - 1);
        std::memcpy(name, text, n);
        name[n] = '\0';
        ModifyCurrentPreset(name);
        PresetUpdated();
      }
      return 0;

    case effGetProgramName:
      if (ptr) CopyToHost(ptr, PresetName(GetCurrentPresetIdx()), kVstMaxProgNameLen);
      return 0;

    case effGetParamLabel:
      if (ptr && ValidParam(this, index)) CopyToHost(ptr, GetParam(index)->LabelText(), IParam::kTextSize);
      return 0;

    case effGetParamDisplay:
      if (ptr && ValidParam(this, index))
      {
        IParam* p = GetParam(index);
        p->FormatValue(false, static_cast<char*>(ptr), true, p->Value());
      }
      return 0;

    case effGetParamName:
      if (ptr && ValidParam(this, index)) CopyToHost(ptr, GetParam(index)->NameText(), IParam::kTextSize);
      return 0;

    case effSetSampleRate:
      // A rate that is not a positive number would poison every filter: refused.
      if (!(std::isfinite(opt) && opt > 0.0f)) return 0;
      StoreSampleRate(opt);
      ResetProcessing(); // also when unchanged
      return 0;

    case effSetBlockSize:
      if (value <= 0 || value > INT_MAX) return 0;
      ApplyBlockSize(int(value));
      ResetProcessing(); // also when unchanged
      return 0;

    case effMainsChanged:
      if (value)
      {
        SetActive(true);
      }
      else
      {
        SetActive(false);
        ResetProcessing();
      }
      return 0;

    case effEditGetRect:
      if (ptr && GetGUI())
      {
        *static_cast<ERect**>(ptr) = &mEditRect;
        return 1;
      }
      return 0;

    case effEditOpen:
      if (IEditorSurface* gui = GetGUI())
      {
        if (gui->OpenView(ptr))
        {
          WDL_MutexLock lock(&GetMutex());
          EditorOpened();
          return 1;
        }
      }
      return 0;

    case effEditClose:
      if (IEditorSurface* gui = GetGUI())
      {
        {
          WDL_MutexLock lock(&GetMutex());
          EditorClosing();
        }
        gui->CloseView();
        return 1;
      }
      return 0;

    case effIdentify:
      return kIdentifyAnswer;

    case effGetChunk:
      return GetChunk(index, ptr);

    case effSetChunk:
      return SetChunk(index, value, ptr);

    case effProcessEvents:
      return ProcessEvents(static_cast<const VstEvents*>(ptr));

    case effCanBeAutomated:
      return 1;

    case effString2Parameter:
      return StringToParameter(index, static_cast<const char*>(ptr));

    case effGetProgramNameIndexed:
    {
      const char* name = PresetName(index);
      if (ptr) CopyToHost(ptr, name, kVstMaxProgNameLen);
      return (ptr && name && name[0] != '\0') ? 1 : 0;
    }

    case effGetInputProperties:
      return PinProperties(true, index, static_cast<VstPinProperties*>(ptr));

    case effGetOutputProperties:
      return PinProperties(false, index, static_cast<VstPinProperties*>(ptr));

    case effGetPlugCategory:
      return IsInstrument() ? kPlugCategSynth : kPlugCategEffect;

    case effSetSpeakerArrangement:
      return SetSpeakerArrangement(reinterpret_cast<const VstSpeakerArrangement*>(value),
                                   static_cast<const VstSpeakerArrangement*>(ptr));

    case effGetEffectName:
      if (!ptr) return 0;
      CopyToHost(ptr, EffectName(), kVstMaxEffectNameLen);
      return 1;

    case effGetVendorString:
      if (!ptr) return 0;
      CopyToHost(ptr, MakerName(), kVstMaxVendorStrLen);
      return 1;

    case effGetProductString:
      if (!ptr) return 0;
      CopyToHost(ptr, ProductName(), kVstMaxProductStrLen);
      return 1;

    case effGetVendorVersion:
      return VersionNumber(true);

    case effVendorSpecific:
      return VendorSpecific(index, value, ptr, opt);

    case effCanDo:
      return CanDo(static_cast<const char*>(ptr));

    case effGetTailSize:
      return GetTailSize();

    case effGetVstVersion:
      return kVstVersion;

    case effGetMidiKeyName:
    {
      if (!ptr) return 0;
      MidiKeyName* key = static_cast<MidiKeyName*>(ptr);
      key->keyName[0] = '\0';
      // The routine may write any text: it goes through a field-sized copy.
      char name[256] = "";
      bool named = NameMidiKey(key->thisKeyNumber, name);
      name[sizeof(name) - 1] = '\0';
      CopyToHost(key->keyName, name, sizeof(key->keyName));
      return named ? 1 : 0;
    }

    case effGetSpeakerArrangement:
      if (value) *reinterpret_cast<VstSpeakerArrangement**>(value) = &mInputSpeakerArr;
      if (ptr) *static_cast<VstSpeakerArrangement**>(ptr) = &mOutputSpeakerArr;
      return 1;

    default:
      return 0;
  }
}

intptr_t IPlugVST::GetChunk(int32_t index, void* ptr)
{
  if (!ptr) return 0;
  StateChunk* chunk = index == 0 ? &mBankState : &mState;
  WriteChunkHeader(chunk);
  bool ok;
  if (index == 0)
  {
    ModifyCurrentPreset();
    ok = SerializePresets(chunk);
  }
  else
  {
    ok = WriteState(chunk);
  }
  if (!ok || chunk->Size() <= 0) return 0;
  *static_cast<void**>(ptr) = chunk->Data();
  return chunk->Size();
}

intptr_t IPlugVST::SetChunk(int32_t index, intptr_t size, const void* ptr)
{
  if (!ptr || size < 0 || size > INT_MAX) return 0;
  StateChunk* chunk = index == 0 ? &mBankState : &mState;
  if (!chunk->Resize(int(size))) return 0;
  if (size > 0) std::memcpy(chunk->Data(), ptr, size_t(size));

  int pos = 0;
  int version = ReadChunkHeader(chunk, &pos);
  if (index == 0 && version >= 0x10000)
  {
    pos = UnserializePresets(chunk, pos);
  }
  else
  {
    // A refused state changed no parameter; rewriting the current program from the
    // current values would still overwrite it, so that happens only after a good read.
    pos = ReadState(chunk, pos);
    if (pos >= 0) ModifyCurrentPreset();
  }
  if (pos < 0) return 0;
  PushParamsToEditor();
  return 1;
}

intptr_t IPlugVST::ProcessEvents(const VstEvents* events)
{
  if (!events) return 0;
  for (int i = 0; i < events->numEvents; ++i)
  {
    const VstEvent* e = events->events[i];
    if (!e) continue;
    if (e->type == kVstMidiType)
    {
      const VstMidiEvent* m = reinterpret_cast<const VstMidiEvent*>(e);
      TimedMidiMessage msg;
      msg.mOffset = m->deltaFrames;
      msg.mStatus = uint8_t(m->midiData[0]);
      msg.mData1 = uint8_t(m->midiData[1]);
      msg.mData2 = uint8_t(m->midiData[2]);
      HandleMidiMessage(&msg);
    }
    else if (e->type == kVstSysExType)
    {
      const VstMidiSysexEvent* s = reinterpret_cast<const VstMidiSysexEvent*>(e);
      TimedSysexMessage msg;
      msg.mOffset = s->deltaFrames;
      msg.mSize = s->dumpBytes;
      msg.mData = reinterpret_cast<const uint8_t*>(s->sysexDump);
      HandleSysexMessage(&msg);
    }
  }
  return 1;
}

intptr_t IPlugVST::StringToParameter(int32_t index, const char* text)
{
  if (!ValidParam(this, index)) return 0;
  if (!text) return 1;
  IParam* p = GetParam(index);

  double v;
  if (p->DisplayTextCount() == 0)
  {
    if (!ParseHostNumber(text, &v)) return 0;
    if (p->NegateDisplay()) v = -v;
  }
  else
  {
    int iv = 0;
    if (!p->ValueForDisplayText(text, &iv)) return 0;
    v = iv;
  }

  // The controls see the value as typed; the parameter keeps it within its range.
  if (IEditorSurface* gui = GetGUI()) gui->ApplyParamValue(index, false, v);
  double limited = v < p->Minimum() ? p->Minimum() : (v > p->Maximum() ? p->Maximum() : v);
  p->SetPlainValue(limited);
  HandleParamChange(index);
  return 1;
}

intptr_t IPlugVST::PinProperties(bool input, int32_t index, VstPinProperties* props)
{
  int nChannels = input ? NInChannels() : NOutChannels();
  if (!props || index < 0 || index >= nChannels) return 0;
  props->flags = kVstPinIsActive;
  if (index % 2 == 0 && index + 1 < nChannels) props->flags |= kVstPinIsStereo;
  const char* label = input ? InputLabel(index) : OutputLabel(index);
  if (label && label[0] != '\0')
  {
    CopyToHost(props->label, label, sizeof(props->label));
  }
  else
  {
    WDL_String fallback;
    fallback.SetFormatted(63, "%s %d", input ? "Input" : "Output", index + 1);
    CopyToHost(props->label, fallback.Get(), sizeof(props->label));
  }
  return 1;
}

intptr_t IPlugVST::SetSpeakerArrangement(const VstSpeakerArrangement* in, const VstSpeakerArrangement* out)
{
  // A count outside the channels the plug-in has is refused whole, before anything changes.
  if (in && (in->numChannels < 0 || in->numChannels > NInChannels())) return 0;
  if (out && (out->numChannels < 0 || out->numChannels > NOutChannels())) return 0;
  if (in)
  {
    int n = in->numChannels;
    ConnectInputChannels(0, n, true);
    ConnectInputChannels(n, NInChannels() - n, false);
  }
  if (out)
  {
    int n = out->numChannels;
    ConnectOutputChannels(0, n, true);
    ConnectOutputChannels(n, NOutChannels() - n, false);
  }
  return 1;
}

intptr_t IPlugVST::VendorSpecific(int32_t index, intptr_t value, void* ptr, float opt)
{
  if (index == 7 && ptr)
  {
    if (value >= 0 && value < NParams())
      GetParam(int(value))->FormatValue(true, static_cast<char*>(ptr), true, opt);
    return kVendorAnswer;
  }
  if (index == 8)
  {
    if (value >= 0 && value < NParams())
      return GetParam(int(value))->Type() != IParam::kTypeDouble ? kVendorAnswer : 0;
    return 0;
  }
  return 0;
}

intptr_t IPlugVST::CanDo(const char* query)
{
  if (!query) return 0;
  TraceEvent("VSTDispatcher", __LINE__, "VSTCanDo(%s)", query);
  if (std::strcmp(query, "receiveVstTimeInfo") == 0) return 1;
  if (std::strcmp(query, "sendVstEvents") == 0 || std::strcmp(query, "sendVstMidiEvent") == 0 ||
      std::strcmp(query, "receiveVstEvents") == 0 || std::strcmp(query, "receiveVstMidiEvent") == 0)
    return DoesMidi() ? 1 : 0;
  if (std::strcmp(query, "hasCockosExtensions") == 0)
  {
    mHostExtensions |= 1;
    return kCockosAnswer;
  }
  if (std::strcmp(query, "hasCockosViewAsConfig") == 0)
  {
    mHostExtensions |= 2;
    return kCockosAnswer;
  }
  return 0;
}

// ---- process callbacks ----------------------------------------------------------------------

namespace
{
// A host that hands null arrays for channels the plug-in has breaks the interface; the
// block is dropped rather than read through a null pointer.
template <typename T>
bool UsableBuffers(IPlugVST* plug, T** inputs, T** outputs, int32_t nFrames)
{
  if (nFrames <= 0) return false;
  if (plug->NInChannels() > 0 && !inputs) return false;
  if (plug->NOutChannels() > 0 && !outputs) return false;
  return true;
}

// One process callback: the block runs with the plug-in mutex held throughout, and no
// exception reaches the host.
template <typename T, typename RunBlock>
void ProcessCallback(AEffect* effect, T** inputs, T** outputs, int32_t nFrames, RunBlock runBlock)
{
  try
  {
    IPlugVST* plug = PlugOf(effect);
    if (!plug || !UsableBuffers(plug, inputs, outputs, nFrames)) return;
    PluginLock lock(plug->GetMutex());
    runBlock(plug);
  }
  catch (abi::__forced_unwind&)
  {
    throw; // thread cancellation must finish unwinding
  }
  catch (...)
  {
  }
}
} // namespace

void VSTProcessFloat(AEffect* effect, float** inputs, float** outputs, int32_t nFrames)
{
  ProcessCallback(effect, inputs, outputs, nFrames, [&](IPlugVST* plug) {
    plug->PrepareFloatBuffers(inputs, outputs, nFrames);
    plug->RunFloatBlock(nFrames);
  });
}

void VSTProcessAccumulate(AEffect* effect, float** inputs, float** outputs, int32_t nFrames)
{
  ProcessCallback(effect, inputs, outputs, nFrames, [&](IPlugVST* plug) {
    plug->PrepareFloatBuffers(inputs, outputs, nFrames);
    plug->RunFloatBlockAdding(nFrames);
  });
}

void VSTProcessDouble(AEffect* effect, double** inputs, double** outputs, int32_t nFrames)
{
  ProcessCallback(effect, inputs, outputs, nFrames, [&](IPlugVST* plug) {
    plug->PrepareDoubleBuffers(inputs, outputs);
    plug->RunDoubleBlock(nFrames);
  });
}

// ---- parameters -----------------------------------------------------------------------------

float VSTGetParameter(AEffect* effect, int32_t index)
{
  try
  {
    IPlugVST* plug = PlugOf(effect);
    if (!plug) return 0.0f;
    TraceEvent("VSTGetParameter", __LINE__, "%d", index);
    PluginLock lock(plug->GetMutex());
    if (!ValidParam(plug, index)) return 0.0f;
    return float(plug->GetParam(index)->NormalizedValue());
  }
  catch (abi::__forced_unwind&)
  {
    throw;
  }
  catch (...)
  {
    return 0.0f;
  }
}

void VSTSetParameter(AEffect* effect, int32_t index, float value)
{
  try
  {
    IPlugVST* plug = PlugOf(effect);
    if (!plug) return;
    TraceEvent("VSTSetParameter", __LINE__, "%d:%f", index, double(value));
    // Host values are untrusted: NaN changes nothing, the rest is kept within 0..1.
    if (std::isnan(value)) return;
    double normalized = value < 0.0f ? 0.0 : (value > 1.0f ? 1.0 : double(value));
    PluginLock lock(plug->GetMutex());
    if (!ValidParam(plug, index)) return;
    if (IEditorSurface* gui = plug->GetGUI()) gui->ApplyParamValue(index, true, normalized);
    plug->GetParam(index)->AssignNormalized(normalized);
    plug->HandleParamChange(index);
  }
  catch (abi::__forced_unwind&)
  {
    throw;
  }
  catch (...)
  {
  }
}
