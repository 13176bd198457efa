// A small VST 2.4 host: loads one plug-in from a shared object, answers its calls the way
// a DAW does (version, transport, identity, process level, window size) and records what
// it reports (automation, edit gestures and every other call) for tests and tools to read.
// Every buffer it hands to the plug-in carries guard zones that are checked after each block.
#pragma once

#include "platform/vst/VstInterface.h"
#include "tests/host/AllocationProbe.h"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

namespace testhost
{

// One call the plug-in made to the host.
struct HostCall
{
  int32_t opcode = 0;
  int32_t index = 0;
  intptr_t value = 0;
  float opt = 0.f;
  int64_t samplePos = 0; // host transport position (samples) when the call arrived
  char text[64] = {};    // the query of a CanDo call, else empty
};

// The transport the host reports through audioMasterGetTime.
struct Transport
{
  double tempo = 120.0;
  int32_t numerator = 4;
  int32_t denominator = 4;
  bool playing = true;     // reported as playing while the plug-in is resumed
  int32_t extraFlags = 0;  // OR-ed into the flags, e.g. kVstTransportRecording
};

// What the host says it is (audioMasterGetProductString and friends).
struct HostIdentity
{
  std::string product = "vorandel-host";
  std::string vendor = "Corvane";
  int32_t vendorVersion = 10000; // decimal VVMMbb: 1.0.0
};

// Per-channel sample buffers with guard zones before and after the data.
template <typename T>
class GuardedChannels
{
public:
  static constexpr int kGuard = 64; // elements on each side

  void Allocate(int channels, int frames);
  T* Data(int ch) { return mStore[ch].data() + kGuard; }
  T** Pointers() { return mPointers.empty() ? nullptr : mPointers.data(); }
  int Channels() const { return int(mStore.size()); }
  int Frames() const { return mFrames; }
  // Number of guard elements found changed since allocation (the guards are refilled).
  int CheckGuards();
  void Clear(int frames);

private:
  std::vector<std::vector<T>> mStore;
  std::vector<T*> mPointers;
  int mFrames = 0;
};

class VstHost
{
public:
  VstHost();
  ~VstHost(); // closes and unloads
  VstHost(const VstHost&) = delete;
  VstHost& operator=(const VstHost&) = delete;

  // dlopen, entry point VSTPluginMain (or main), magic check. False with Error() set.
  bool Load(const std::string& path);
  const std::string& Error() const { return mError; }
  AEffect* Effect() const { return mEffect; }

  void SetIdentity(const HostIdentity& id) { mIdentity = id; }
  void SetTransport(const Transport& t) { mTransport = t; }
  void SetProcessLevel(int32_t level) { mProcessLevel = level; }

  intptr_t Dispatch(int32_t opcode, int32_t index = 0, intptr_t value = 0, void* ptr = nullptr,
                    float opt = 0.f);

  // The order a DAW uses: Open (effOpen, effSetSampleRate, effSetBlockSize), Resume
  // (effMainsChanged 1, effStartProcess, transport at 0 and playing), blocks, Suspend
  // (effStopProcess, effMainsChanged 0), Close (effClose; the effect record is gone then).
  void Open(double sampleRate, int32_t maxBlock);
  void Resume();
  void Suspend();
  void Close();
  void Unload();
  bool IsOpen() const { return mOpen; }
  bool IsResumed() const { return mResumed; }
  double SampleRate() const { return mSampleRate; }
  int32_t MaxBlock() const { return mMaxBlock; }

  // Texts and numbers the plug-in reports.
  std::string EffectName();
  std::string VendorString();
  std::string ProductString();
  intptr_t VendorVersion() { return Dispatch(effGetVendorVersion); }
  intptr_t Category() { return Dispatch(effGetPlugCategory); }
  intptr_t PluginVstVersion() { return Dispatch(effGetVstVersion); }
  // Label of an input or output pin; false when the plug-in does not answer.
  bool PinLabel(bool input, int index, std::string* label, int32_t* flags);

  int NumParams() const { return mEffect ? mEffect->numParams : 0; }
  std::string ParamName(int index);
  std::string ParamLabel(int index);
  std::string ParamDisplay(int index);
  float GetParam(int index);
  void SetParam(int index, float normalized);
  int FindParam(const std::string& name); // exact name, else case-insensitive; -1 when none
  // effString2Parameter; true when the plug-in accepted the text.
  bool StringToParam(int index, const std::string& text);
  // The display text of a normalised value: through the host-extension query when the
  // plug-in answers it, else by setting the value, reading the display and restoring.
  std::string DisplayOfNormalized(int index, float normalized);
  // Sets a parameter from a plain value or a display text ("3", "-6.5", "READ") and checks
  // the result through the display. False with *error set; the value is then unchanged.
  bool SetParamFromText(int index, const std::string& text, std::string* error);
  // The plain value for a normalised one, as the plug-in reports it: linear between the
  // displays of 0 and 1 when the display follows that line, else the display read as a
  // number. False when the display is not a number.
  bool PlainOfNormalized(int index, float normalized, double* plain);

  // Processing: fill FloatIn/DoubleIn (up to MaxBlock frames), run, read FloatOut/DoubleOut.
  float* FloatIn(int ch) { return mFloatIn.Data(ch); }
  float* FloatOut(int ch) { return mFloatOut.Data(ch); }
  double* DoubleIn(int ch) { return mDoubleIn.Data(ch); }
  double* DoubleOut(int ch) { return mDoubleOut.Data(ch); }
  void ProcessFloat(int32_t frames);
  void ProcessDouble(int32_t frames);
  int64_t SamplePosition() const { return mSamplePos.load(); }
  int GuardFaults() const { return mGuardFaults; }
  void SetAllocationProbe(AllocationProbe* probe) { mProbe = probe; }

  // What the plug-in told the host. GetTime and GetCurrentProcessLevel are only counted.
  std::vector<HostCall> Calls() const;
  std::vector<HostCall> CallsOf(int32_t opcode) const;
  int64_t CallCount(int32_t opcode) const;
  void ClearCalls();
  // Moves the recorded calls to the end of *out and empties the record, whose reserved room
  // stays (recording still never allocates); the counts go on. Taking the calls after every
  // block keeps all of them however long the run; what one block sends beyond the record's
  // room is lost and counted in DroppedCalls.
  void TakeCalls(std::vector<HostCall>* out);
  int64_t DroppedCalls() const;

  static intptr_t HostCallback(AEffect* effect, int32_t opcode, int32_t index, intptr_t value,
                               void* ptr, float opt);

private:
  intptr_t Answer(int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt);
  void Record(int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt);
  void FillTimeInfo();
  void Before(int32_t frames);
  void After(int32_t frames);
  std::string TextCall(int32_t opcode, int32_t index);

  static constexpr size_t kMaxCalls = 1 << 16;

  void* mLibrary = nullptr;
  AEffect* mEffect = nullptr;
  std::string mError;
  HostIdentity mIdentity;
  Transport mTransport;
  int32_t mProcessLevel = kVstProcessLevelRealtime;
  double mSampleRate = 44100.0;
  int32_t mMaxBlock = 1024;
  bool mOpen = false;
  bool mResumed = false;
  bool mInBlock = false;
  bool mFirstBlock = false;
  std::atomic<int64_t> mSamplePos{0}; // read by calls from the plug-in's other threads
  VstTimeInfo mTimeInfo = {};
  int mGuardFaults = 0;
  AllocationProbe* mProbe = nullptr;
  GuardedChannels<float> mFloatIn, mFloatOut;
  GuardedChannels<double> mDoubleIn, mDoubleOut;

  mutable std::mutex mCallsMutex; // the plug-in may call from any of its threads
  std::vector<HostCall> mCalls;   // reserved up front: recording never allocates
  int64_t mCounts[64] = {};
  int64_t mDroppedCalls = 0;
};

} // namespace testhost
