// A small concrete plug-in base for the framework tests: the host-facing operations are
// recorded instead of reaching a host, and the transport is whatever the test sets.
#pragma once

#include "framework/IEditorSurface.h"
#include "framework/IParam.h"
#include "framework/IPlugBase.h"
#include "framework/StateChunk.h"

#include <string>
#include <vector>

// A four-character code as the multi-character constant would give it.
constexpr int FourCC(const char (&c)[5])
{
  // The first character lands in the top byte: FourCC("Tmzq") gives 'T' << 24 | 'm' << 16 | 'z' <<
  // 8 | 'q', which is 0x546D7A71. The array bound of five accepts exactly four characters and the
  // terminator, so a code of the wrong length does not compile. Characters must be plain ASCII,
  // since a negative char would spread its sign over the higher bytes.
  return (c[0] << 24) | (c[1] << 16) | (c[2] << 8) | c[3];
}

// Three overrides (reset, parameter change, block) call the base as well, so its behaviour stays
// under test; the other overrides only record or answer from the public fields. A test sets those
// fields before the call it wants to influence.
class BaseTestPlug : public IPlugBase
{
public:
  explicit BaseTestPlug(const char* channelIo = "2-2-2", int nParams = 7, int nPresets = 1,
                        int apiKind = kApiVST2, bool usesChunks = false)
    : IPlugBase(nParams, channelIo, nPresets, "CW Vorandel", "", "Corvane", 0x50102, FourCC("Tmzq"),
                FourCC("CwVn"), 2048, false, usesChunks, false, apiKind)
  {
  }

  // The plug-in's seven parameters with their ranges and defaults.
  void DefineVorandelParams()
  {
    // The tests address these parameters by index, so the order is fixed. The instance must have
    // at least seven parameters, because GetParam answers null past the last one; the channel
    // tests build theirs with none and never call this.
    DefineDouble(0, "Threshold", "dB", -120, -120, 0);
    DefineDouble(1, "DryWet", "%", 100, 0, 100);
    DefineDouble(2, "ScGain", "dB", 0, -60, 60);
    DefineDouble(3, "Smooth", "%", 50, 0, 100);
    GetParam(4)->DefineInt("Mode", 0, 0, 1, "", "");
    DefineDouble(5, "Gain", "dB", 0, -12, 12);
    GetParam(6)->DefineInt("Graph", 0, 0, 1, "", "");
  }

  std::vector<double> Values() const
  {
    std::vector<double> v;
    for (int i = 0; i < NParams(); ++i) v.push_back(GetParam(i)->Value());
    return v;
  }

  // Plain values straight into the parameters: no handler runs.
  void SetValues(const std::vector<double>& v)
  {
    // The vector needs at least NParams() entries, since the index is not checked; the result of
    // Values() from the same instance fits.
    for (int i = 0; i < NParams(); ++i) GetParam(i)->SetPlainValue(v[size_t(i)]);
  }

  // ---- recorded operations ----
  void ResetProcessing() override
  {
    IPlugBase::ResetProcessing(); // locks the recursive mutex again
    ++resets;
  }
  void HandleParamChange(int paramIdx) override
  {
    IPlugBase::HandleParamChange(paramIdx);
    handled.push_back(paramIdx);
    // Handler calls go into the same list as the host reports, so a test can compare their order,
    // for example "report 5" before "handle 5".
    events.push_back("handle " + std::to_string(paramIdx));
  }
  void ProcessDoubleBlock(double** inputs, double** outputs, int nFrames) override
  {
    // Counted before the early return, so a skipped block still shows in the count.
    ++blocks;
    // Keeps the largest piece seen, which shows whether a long host block was really divided.
    if (nFrames > maxFrames) maxFrames = nFrames;
    // Leaves the outputs exactly as they came in, so a test can see what the caller delivers when
    // the plug-in writes nothing.
    if (skipProcessing) return;
    IPlugBase::ProcessDoubleBlock(inputs, outputs, nFrames);
    // The offset comes after the base's copy, so even silent input gives a known non-zero output.
    // Output pointers can be null when the host passed no array, hence the check for each channel.
    if (offsetOutput != 0.0)
      for (int c = 0; c < NOutChannels(); ++c)
        if (outputs[c])
          for (int i = 0; i < nFrames; ++i) outputs[c][i] += offsetOutput;
  }
  void BeforeEditorResize() override { ++beforeResizes; }
  void BeginParamEdit(int paramIdx) override { events.push_back("begin " + std::to_string(paramIdx)); }
  void ReportParamChange(int paramIdx, double normalized) override
  {
    // The value goes into its own list because the event text carries only the index.
    reported.push_back(normalized);
    events.push_back("report " + std::to_string(paramIdx));
  }
  void EndParamEdit(int paramIdx) override { events.push_back("end " + std::to_string(paramIdx)); }
  void ReportProgramChange() override { events.push_back("program"); }
  int HostSamplePosition() override { return 0; }
  double HostTempo() override { return hostTempo; }
  void HostTimeSignature(int* numerator, int* denominator) override { *numerator = *denominator = 4; }
  bool ReadHostTime(HostTimeInfo* info) override
  {
    ++timeQueries;
    // Returns before touching info, as a host without time information would leave it.
    if (!hostGivesTime) return false;
    *info = hostTime;
    return true;
  }
  void EditorResized(int, int) override {}
  bool SendMidiToHost(const TimedMidiMessage*) override { return midiAccepted; }
  void PresetUpdated() override { events.push_back("preset updated"); }

  std::vector<std::string> events;
  std::vector<int> handled;
  std::vector<double> reported;
  int resets = 0;
  int blocks = 0;
  int maxFrames = 0;
  int beforeResizes = 0;
  int timeQueries = 0;
  bool skipProcessing = false;
  double offsetOutput = 0.0;
  bool hostGivesTime = false;
  HostTimeInfo hostTime;
  double hostTempo = 0.0;
  bool midiAccepted = true;

private:
  void DefineDouble(int i, const char* name, const char* label, double def, double lo, double hi)
  {
    GetParam(i)->DefineDouble(name, label, "", def, lo, hi, 0.1, 1.0);
    // With an exponent of 1 the normalized value maps linearly to the range: 0.52 on -12..12 gives
    // -12 + 24 * 0.52 = 0.48.
    GetParam(i)->SetCurveExponent(1.0);
  }
};

// An editor surface that records what the plug-in base hands it.
class RecordingEditor : public IEditorSurface
{
public:
  // The counter belongs to the caller and must outlive the editor, because the destructor writes
  // to it. With null, deletions are not counted.
  RecordingEditor(int w, int h, int* deletions = nullptr) : width(w), height(h), deleted(deletions) {}
  ~RecordingEditor() override
  {
    if (deleted) ++*deleted;
  }
  void ApplyParamValue(int paramIdx, bool normalized, double value) override
  {
    // Entries stay in call order, and the flag tells whether the value came as normalized or
    // plain.
    applied.push_back({paramIdx, normalized, value});
  }
  int Width() const override { return width; }
  int Height() const override { return height; }
  void AllocateDrawBitmaps() override { ++allocations; }
  void ChangeSize(int w, int h) override
  {
    width = w;
    height = h;
    // Counts every call, even one with an unchanged size, so a test can tell whether the base
    // filtered it out.
    ++sizeChanges;
  }
  void* OpenView(void*) override { return nullptr; }
  void CloseView() override {}

  struct Applied
  {
    int paramIdx;
    bool normalized;
    double value;
  };
  std::vector<Applied> applied;
  int width, height;
  int allocations = 0;
  int sizeChanges = 0;
  int* deleted;
};

// What one preset slot holds, for comparing slots before and after a load.
struct SlotSnapshot
{
  // The snapshot owns copies of the name and the bytes, so it stays valid when a later load
  // rewrites the slots.
  bool initialized;
  std::string name;
  std::vector<unsigned char> state;
  bool operator==(const SlotSnapshot& o) const
  {
    return initialized == o.initialized && name == o.name && state == o.state;
  }
};

inline std::vector<SlotSnapshot> Slots(const IPlugBase& plug)
{
  std::vector<SlotSnapshot> s;
  for (int i = 0; i < plug.NPresets(); ++i)
  {
    const PresetSlot* p = plug.GetPreset(i);
    // The byte range runs from the chunk's start over its size, so an empty chunk gives an empty
    // vector.
    s.push_back({p->mInitialized, p->mName, std::vector<unsigned char>(p->mChunk.Data(), p->mChunk.Data() + p->mChunk.Size())});
  }
  return s;
}
