// The VST 2.4 wrapper: the only code that speaks the host's binary interface. It fills the
// effect record, keeps the host callback, the speaker arrangements, the editor rectangle
// and the two chunk buffers, and implements the host-facing operations of IPlugBase
// through the host callback. The plug-in class derives from it and never sees an opcode.
#pragma once

#include "framework/IPlugBase.h"
#include "framework/StateChunk.h"
#include "platform/vst/VstInterface.h"

class IPlugVST : public IPlugBase
{
public:
  IPlugVST(audioMasterCallback hostCallback, int nParams, const char* channelIoString, int nPresets,
           const char* effectName, const char* productName, const char* makerName, int version,
           int uniqueId, int makerId, int latency, bool doesMidi, bool usesChunks, bool isInstrument);
  ~IPlugVST() override;

  // ---- host-facing operations, through the host callback ------------------------------
  // The editor's edit reports come from the GUI thread without the plug-in mutex.
  void BeginParamEdit(int paramIdx) override;
  void ReportParamChange(int paramIdx, double normalized) override;
  void EndParamEdit(int paramIdx) override;
  void ReportProgramChange() override;
  bool HostRendersOffline() override;
  int HostSamplePosition() override;
  double HostTempo() override;
  void HostTimeSignature(int* numerator, int* denominator) override;
  // Called inside the locked block (transport watch).
  bool ReadHostTime(HostTimeInfo* info) override;
  // Asks the host at most once per instance.
  int IdentifyHost() override;
  void EditorResized(int width, int height) override;
  // From effOpen, once.
  void AdaptToHost() override;
  // Also marks the effect record as having an editor and sets the editor rectangle.
  void AttachEditor(IEditorSurface* editor) override;
  // The host is not told (no audioMasterIOChanged).
  void SetLatencySamples(int samples) override;
  bool SendMidiToHost(const TimedMidiMessage* msg) override;
  bool SendSysexToHost(const TimedSysexMessage* msg) override;

  bool PostEventToHost(VstEvent* event);
  // Link the host's buffers for one block: audio thread, mutex held.
  void PrepareFloatBuffers(float** inputs, float** outputs, int nFrames);
  void PrepareDoubleBuffers(double** inputs, double** outputs);

  audioMasterCallback HostCallbackFn() const { return mHostCallback; }
  // The record the host holds; its address stays fixed for the instance's life.
  AEffect* GetAEffect() { return &mAEffect; }
  const ERect& EditorRect() const { return mEditRect; }
  const VstSpeakerArrangement& InputArrangement() const { return mInputSpeakerArr; }
  const VstSpeakerArrangement& OutputArrangement() const { return mOutputSpeakerArr; }
  int HostExtensionFlags() const { return mHostExtensions; }

private:
  friend intptr_t VSTDispatcher(AEffect* effect, int32_t opcode, int32_t index, intptr_t value, void* ptr,
                                float opt);

  intptr_t CallHost(int32_t opcode, int32_t index = 0, intptr_t value = 0, void* ptr = nullptr,
                    float opt = 0.0f);
  VstTimeInfo* HostTimeInfoFor(intptr_t flags);

  // The dispatcher's body: called with the plug-in mutex held, for every opcode but
  // effClose and the idle calls; effEditOpen and effEditClose come without it and lock it
  // around the plug-in's hooks only.
  intptr_t Dispatch(int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt);
  intptr_t GetChunk(int32_t index, void* ptr);
  intptr_t SetChunk(int32_t index, intptr_t size, const void* ptr);
  intptr_t ProcessEvents(const VstEvents* events);
  intptr_t StringToParameter(int32_t index, const char* text);
  intptr_t PinProperties(bool input, int32_t index, VstPinProperties* props);
  intptr_t SetSpeakerArrangement(const VstSpeakerArrangement* in, const VstSpeakerArrangement* out);
  intptr_t VendorSpecific(int32_t index, intptr_t value, void* ptr, float opt);
  intptr_t CanDo(const char* query);

  ERect mEditRect = {};
  audioMasterCallback mHostCallback = nullptr;
  VstSpeakerArrangement mInputSpeakerArr;
  VstSpeakerArrangement mOutputSpeakerArr;
  bool mHostSetupDone = false;
  int mHostExtensions = 0; // bit 0: "hasCockosExtensions" asked, bit 1: "hasCockosViewAsConfig"
  StateChunk mState;       // program chunk (effGetChunk/effSetChunk with a non-zero index)
  StateChunk mBankState;   // bank chunk (index 0)
  AEffect mAEffect;
};

// kSpeakerArrEmpty for 0 channels, mono for 1, stereo for 2, user-defined otherwise.
int SpeakerArrangementType(int nChannels);

// The callbacks stored in the effect record. None lets an exception out; each holds the
// plug-in mutex for its whole call (the idle opcodes excepted, which paint the editor and
// so must not hold it: the surface's mutex comes first).
intptr_t VSTDispatcher(AEffect* effect, int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt);
void VSTProcessAccumulate(AEffect* effect, float** inputs, float** outputs, int32_t nFrames);
void VSTProcessFloat(AEffect* effect, float** inputs, float** outputs, int32_t nFrames);
void VSTProcessDouble(AEffect* effect, double** inputs, double** outputs, int32_t nFrames);
float VSTGetParameter(AEffect* effect, int32_t index);
void VSTSetParameter(AEffect* effect, int32_t index, float value);
