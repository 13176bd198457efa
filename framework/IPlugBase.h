// The host-independent base of the plug-in: parameters, preset slots and state formats,
// the channel configuration and host buffers, the link to the editor, the identity of the
// plug-in and of the host, and the one recursive mutex that serialises what the host, the
// editor and the audio thread do to an instance.
//
// Chain of classes: IPlugBase -> IPlugVST (framework/IPlugVST.h) -> the plug-in class.
// The virtual operations below are in their fixed slot order; every class of the chain
// keeps that order and the reserved slots hold their places.
#pragma once

#include "framework/IEditorSurface.h"
#include "framework/StateChunk.h"
#include "platform/base/WDL_Mutex.h"
#include "platform/base/WDL_PtrList.h"
#include "platform/base/WDL_String.h"
#include "platform/base/WDL_TypedBuf.h"

#include <cstdint>

class IParam;
class DelayLine;
struct TimedMidiMessage;
struct TimedSysexMessage;

enum PluginApiKind
{
  kApiVST2 = 0,
  kApiVST3 = 1,
  kApiAU = 2,
  kApiRTAS = 3,
  kApiAAX = 4,
  kApiStandalone = 5
};

// The host transport as the plug-in reads it. Every caller starts from these defaults;
// IPlugBase::ReadHostTime overwrites only what the host reports as valid.
struct HostTimeInfo
{
  double mTempo = 120.0; // beats per minute
  double mSamplePos = -1.0;
  double mPPQPos = -1.0;
  double mLastBarPos = -1.0;
  double mCycleStart = -1.0;
  double mCycleEnd = -1.0;
  int mNumerator = 4;
  int mDenominator = 4;
  bool mTransportIsRunning = false;
  bool mTransportLoopEnabled = false;
};

// One accepted channel configuration.
struct IoConfiguration
{
  int mInputs = 0;          // main inputs + side-chain inputs
  int mOutputs = 0;
  int mSideChainInputs = 0;
};

struct InputChannelState
{
  bool mConnected = false;
  double** mSlot = nullptr;          // this channel's entry in the input pointer array
  WDL_TypedBuf<double> mScratch;     // block-size doubles: float input, or silence while disconnected
  WDL_String mLabel;
  bool mMirrored = false;            // in Logic: the side-chain repeats the main input
  // The host's buffer for the current block (one of the two, by the callback's precision);
  // kept so that a host block longer than the block size can be run in pieces.
  double* mHostDouble = nullptr;
  const float* mHostFloat = nullptr;
};

struct OutputChannelState
{
  bool mConnected = false;
  double** mSlot = nullptr;          // this channel's entry in the output pointer array
  float* mFloatDest = nullptr;       // the host's output during float processing
  WDL_TypedBuf<double> mScratch;     // block-size doubles
  WDL_String mLabel;
  double* mHostDouble = nullptr;     // the host's buffer during double processing
};

class IPlugBase
{
public:
  IPlugBase(int nParams, const char* channelIoString, int nPresets, const char* effectName,
            const char* productName, const char* makerName, int version, int uniqueId,
            int makerId, int latency, bool doesMidi, bool usesChunks, bool isInstrument,
            int apiKind);
  IPlugBase(const IPlugBase&) = delete;
  IPlugBase& operator=(const IPlugBase&) = delete;

  // ---- virtual operations, slot order ------------------------------------------------
  virtual ~IPlugBase();                                                       // 0, 1
  // Sample rate, block size, switch-off or a transport start. May run on the audio thread
  // inside a block (WatchTransport), under the recursive mutex.
  virtual void ResetProcessing();                                             // 2
  // After a parameter's value changed; the mutex is held or re-entered.
  virtual void HandleParamChange(int paramIdx);                               // 3
  // Audio thread, mutex held, once per block (or per piece of a long host block).
  virtual void ProcessDoubleBlock(double** inputs, double** outputs, int nFrames); // 4
  virtual void EditorOpened() {}                                              // 5
  virtual void EditorClosing() {}                                             // 6
  virtual void IdleTick() {}                                                  // 7
  virtual void SetActive(bool active);                                        // 8
  virtual void HandleMidiMessage(TimedMidiMessage* msg);                      // 9
  virtual void HandleSysexMessage(TimedSysexMessage* msg) { (void)msg; }      // 10
  virtual bool NameMidiKey(int key, char* name);                              // 11
  virtual bool WriteState(StateChunk* chunk);                                 // 12
  virtual int ReadState(const StateChunk* chunk, int pos);                    // 13
  virtual bool StateEquals(const double* values, int startIdx);               // 14
  virtual void EditorWindowResized() {}                                       // 15
  virtual bool ReservedQuery() { return false; }                              // 16
  virtual void HostSetupDone() {}                                             // 17
  virtual void ReservedHook1() {}                                             // 18
  virtual void BeforeEditorResize() = 0;                                      // 19
  virtual void SetParameterFromGUI(int paramIdx, double normalized);          // 20
  virtual void BeginParamEdit(int paramIdx) = 0;                              // 21
  virtual void ReportParamChange(int paramIdx, double normalized) = 0;        // 22
  virtual void EndParamEdit(int paramIdx) = 0;                                // 23
  virtual void ReportProgramChange() = 0;                                     // 24
  virtual bool HostRendersOffline() { return false; }                         // 25
  virtual int HostSamplePosition() = 0;                                       // 26
  virtual double HostTempo() = 0;                                             // 27
  virtual void HostTimeSignature(int* numerator, int* denominator) = 0;       // 28
  virtual bool ReadHostTime(HostTimeInfo* info) = 0;                          // 29
  virtual int IdentifyHost() { return mHostKind; }                            // 30
  virtual int ApiKind() { return mApiKind; }                                  // 31
  virtual void EditorResized(int width, int height) = 0;                      // 32
  virtual void AdaptToHost() {}                                               // 33
  virtual void AttachEditor(IEditorSurface* editor);                          // 34
  virtual void SetLatencySamples(int samples);                                // 35
  virtual bool SendMidiToHost(const TimedMidiMessage* msg) = 0;               // 36
  virtual bool SendSysexToHost(const TimedSysexMessage* msg) { (void)msg; return false; } // 37
  virtual void PushParamsToEditor();                                          // 38
  virtual void ReservedHook2() {}                                             // 39
  virtual void PresetUpdated() {}                                             // 40
  // Resizes and zeroes every scratch buffer (allocates: dispatcher thread). Sizes <= 0
  // or above 2^20 frames are refused and the old size stays.
  virtual void ApplyBlockSize(int nFrames);                                   // 41

  // ---- identity and versions ---------------------------------------------------------
  // Packed 0xVVMMbb, or VV * 10000 + MM * 100 + bb with decimal.
  int VersionNumber(bool decimal) const;
  void VersionText(char* out) const; // "v5.1.2"; out holds at least 32 bytes
  int HostVersionNumber(bool decimal);
  void HostVersionText(char* out);
  const char* ApiName();
  void SetHost(const char* productString, int version);
  void StoreSampleRate(double rate) { mSampleRate = rate; }

  const char* EffectName() const { return mEffectName; }
  const char* ProductName() const { return mProductName; }
  const char* MakerName() const { return mMakerName; }
  int UniqueId() const { return mUniqueId; }
  int MakerId() const { return mMakerId; }
  bool UsesChunks() const { return mUsesChunks; }
  bool IsInstrument() const { return mIsInstrument; }
  bool DoesMidi() const { return mDoesMidi; }
  // The host kind as stored, without asking the host (-1 until it was asked).
  int StoredHostKind() const { return mHostKind; }
  int StoredHostVersion() const { return mHostVersion; }

  // ---- parameters and editor -----------------------------------------------------------
  IParam* GetParam(int idx) const { return mParams.Get(idx); }
  int NParams() const { return mParams.GetSize(); }
  IEditorSurface* GetGUI() const { return mEditor; }
  void NotifyAllParamsChanged();
  void ReportAllParams();
  void ResizeEditor(int width, int height);
  void SetEditorResizing(bool resizing) { mEditorResizing = resizing; }
  bool IsEditorResizing() const { return mEditorResizing; }

  double GetSampleRate() const { return mSampleRate; }
  int GetBlockSize() const { return mBlockSize; }
  int GetLatency() const { return mLatency; }
  int GetTailSize() const { return mTailSize; }
  WDL_Mutex& GetMutex() { return mMutex; }

  // ---- transport ---------------------------------------------------------------------
  // Once per audio block, inside the locked block: a transport start resets processing.
  void WatchTransport();
  bool HostTransportRunning();
  bool HostPositionWentBack();
  double BoundedSamplePosition();
  double SamplesPerBeat();
  bool MillisecondsElapsed(int64_t ms);

  // ---- MIDI to the host ----------------------------------------------------------------
  // Every message is attempted; true when all were accepted.
  bool SendMidiMessages(const TimedMidiMessage* messages, int count);

  // ---- presets and state (IPlugBasePresets.cpp) ----------------------------------------
  PresetSlot* FirstFreePreset();
  void StoreDefaultPresets(const char* name, int count);
  void FillEmptyPresets();
  // One value per parameter in index order: int for bool, int and enum parameters,
  // double for the others.
  void MakePresetFromValues(const char* name, ...);
  // nPairs pairs (int index, value typed as above).
  void MakePresetFromNamedParams(const char* name, int nPairs, ...);
  void MakePresetFromChunk(const char* name, const StateChunk* state);
  void MakePresetFromBlob(const char* name, const char* base64, int size);
  int PruneEmptyPresets();

  bool SelectPreset(int index);
  bool SelectPresetByName(const char* name);
  const char* PresetName(int index) const;
  void NextUserPresetName(char* out) const; // out holds at least PresetSlot::kNameSize bytes
  void ModifyCurrentPreset(const char* name = nullptr);
  int NPresets() const { return mPresets.GetSize(); }
  PresetSlot* GetPreset(int index) const { return mPresets.Get(index); }
  int GetCurrentPresetIdx() const { return mCurrentPresetIdx; }

  // Default state: each parameter's plain value as a little-endian double, index order.
  // Both lock the mutex themselves.
  bool SerializeParams(StateChunk* chunk);
  // A chunk that is short or holds a non-finite value is refused whole: nothing changes,
  // no handler runs, the result is -1. Otherwise every value is applied (limited to its
  // range), then every handler runs in index order; the result is the next position.
  int UnserializeParams(const StateChunk* chunk, int pos);
  bool SerializePresets(StateChunk* chunk);
  // The presets blob is checked whole before anything is applied; -1 when refused.
  int UnserializePresets(const StateChunk* chunk, int pos);
  void WriteChunkHeader(StateChunk* chunk);
  int ReadChunkHeader(const StateChunk* chunk, int* pos);

  // ---- program and bank files and preset source dumps (their own source file) ----------
  bool WriteProgramFile(const char* path);
  bool WriteBankFile(const char* path);
  bool ReadProgramFile(const char* path);
  // A bank with more programs than slots loads what fits; programsLeftOut (optional) gets
  // the number of programs that found no slot.
  bool ReadBankFile(const char* path, int* programsLeftOut = nullptr);
  void WriteNamedParamsSource(const char* path, const char** parameterIdentifiers);
  void WritePresetBlobSource(const char* path);
  void WriteBankBlobSource(const char* path);

  // ---- channels and host buffers (IPlugBaseChannels.cpp) -------------------------------
  bool LegalIO(int nInputs, int nOutputs);
  void ConnectInputChannels(int first, int count, bool connected);
  void ConnectOutputChannels(int first, int count, bool connected);
  void RestrictToStereo();
  bool InputIsConnected(int channel) const;
  bool OutputIsConnected(int channel) const;

  // One host pointer per connected channel, in channel order; disconnected channels keep
  // their scratch buffers. Audio thread, mutex held.
  void LinkInputBuffers(int first, int count, double** hostInputs);
  void LinkInputBuffersFloat(int first, int count, float** hostInputs, int nFrames);
  void LinkOutputBuffers(int first, int count, double** hostOutputs);
  void LinkOutputBuffersFloat(int first, int count, float** hostOutputs);

  // A host block longer than the block size runs as several pieces of at most the block
  // size; nFrames <= 0 does nothing. The float forms write only connected outputs, and
  // silence where the plug-in leaves a block unwritten.
  void RunDoubleBlock(int nFrames);
  void RunFloatBlock(int nFrames);
  void RunFloatBlockAdding(int nFrames);

  void DetectMirroredSideChain(int nFrames);
  void AssignChannelLabels();
  void SetInputLabel(int channel, const char* label);
  void SetOutputLabel(int channel, const char* label);
  void SetInputBusLabel(int bus, const char* label);
  void SetOutputBusLabel(int bus, const char* label);
  const char* InputLabel(int channel) const;  // "" outside the channels
  const char* OutputLabel(int channel) const;
  const char* InputBusLabel(int bus) const;   // "" when there is none
  const char* OutputBusLabel(int bus) const;
  void ClearScratchBuffers();

  void PassThroughBlock(int nFrames);
  void CopyInputsToOutputs(double** inputs, double** outputs, int nFrames);
  void PassThroughFloatBlock(int nFrames);

  int NInChannels() const { return mInChannels.GetSize(); }
  int NOutChannels() const { return mOutChannels.GetSize(); }
  int NSideChainChannels() const { return mSideChainCount; }
  int NIoConfigs() const { return mIoConfigs.GetSize(); }
  const IoConfiguration* GetIoConfig(int idx) const { return mIoConfigs.Get(idx); }
  const InputChannelState* GetInputChannel(int channel) const { return mInChannels.Get(channel); }
  const OutputChannelState* GetOutputChannel(int channel) const { return mOutChannels.Get(channel); }
  // The arrays ProcessDoubleBlock receives; null while there are no channels.
  double** GetInputPointers() { return mInputPtrs.GetSize() ? mInputPtrs.Get() : nullptr; }
  double** GetOutputPointers() { return mOutputPtrs.GetSize() ? mOutputPtrs.Get() : nullptr; }

protected:
  DelayLine* GetDelayLine() const { return mDelay; }

private:
  void ParseChannelIo(const char* channelIoString);
  void FreeEverything();
  // Points connected input slots at the host's double buffers + offset.
  void PointDoubleSlots(int offset);
  // Converts n floats from offset of the connected inputs in [first, end) into their
  // scratch buffers and points their slots there.
  void LoadFloatInputs(int first, int end, int offset, int n);
  // Converts n doubles of every connected output to float at offset of its destination.
  void StoreFloatOutputs(int offset, int n, bool adding);
  void RunFloatPieces(int nFrames, bool adding);
  // The default state decoder behind UnserializeParams: checks everything first.
  int DecodeParams(const StateChunk* chunk, int pos, double* values) const;

  WDL_PtrList<IoConfiguration> mIoConfigs;
  WDL_Mutex mMutex;
  char mEffectName[128] = {};
  char mProductName[128] = {};
  char mMakerName[128] = {};
  int mUniqueId = 0;
  int mMakerId = 0;
  int mVersion = 0;
  int mApiKind = kApiVST2;
  int mHostKind = -1;
  int mHostVersion = 0;
  bool mUsesChunks = false;
  bool mIsInstrument = false;
  bool mDoesMidi = false;
  int mCurrentPresetIdx = 0;
  double mSampleRate = 44100.0;
  int mBlockSize = 0;
  int mLatency = 0;
  int mTailSize = 0;
  DelayLine* mDelay = nullptr;
  int mSideChainCount = 0;
  IEditorSurface* mEditor = nullptr;
  WDL_PtrList<IParam> mParams;
  WDL_PtrList<PresetSlot> mPresets;
  WDL_TypedBuf<double*> mInputPtrs;
  WDL_TypedBuf<double*> mOutputPtrs;
  WDL_PtrList<WDL_String> mInputBusLabels;
  WDL_PtrList<WDL_String> mOutputBusLabels;
  WDL_PtrList<InputChannelState> mInChannels;
  WDL_PtrList<OutputChannelState> mOutChannels;
  bool mTransportWasRunning = false;
  double mLastSamplePos = 0.0;
  int64_t mTimeMarkMs = 0;
  bool mEditorResizing = true;
  // Values decoded from a state chunk before they are applied; sized at construction.
  WDL_TypedBuf<double> mDecodeScratch;
};

// Plain arithmetic on packed 0xVVMMbb versions.
const char* ArchitectureName();
void SplitVersion(int version, int* major, int* minor, int* revision);
int DecimalVersion(int version);
void FormatVersionText(int version, char* out); // "v%d.%d.%d"; out holds 32 bytes
