// The plug-in the fuzz targets feed: the real VST wrapper with no host behind it (every
// host call answers 0), the plug-in's seven parameters (one of them with a curve shape, so
// the shaped conversions are fed too) and three slots that all hold different values.
#pragma once

#include "framework/IParam.h"
#include "framework/IPlugVST.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

// A broken property is a finding: report it and abort, so the fuzzer keeps the input.
#define FUZZ_CHECK(cond)                                                                   \
  do                                                                                       \
  {                                                                                        \
    if (!(cond))                                                                           \
    {                                                                                      \
      std::fprintf(stderr, "fuzz check failed: %s (%s:%d)\n", #cond, __FILE__, __LINE__); \
      std::abort();                                                                        \
    }                                                                                      \
  } while (0)

class FuzzPlug : public IPlugVST
{
public:
  explicit FuzzPlug(bool usesChunks)
    : IPlugVST(nullptr, 7, "2-2-2", 3, "CW Vorandel", "", "Corvane", 0x50102, VstFourCC('T', 'm', 'z', 'q'),
               VstFourCC('C', 'w', 'V', 'n'), 2048, false, usesChunks, false)
  {
    Double(0, "Threshold", "dB", -120, -120, 0, 1);
    Double(1, "DryWet", "%", 100, 0, 100, 1);
    Double(2, "ScGain", "dB", 0, -60, 60, 1);
    Double(3, "Smooth", "%", 50, 0, 100, 2);
    GetParam(4)->DefineInt("Mode", 0, 0, 1, "", "");
    Double(5, "Gain", "dB", 0, -12, 12, 1);
    GetParam(6)->DefineInt("Graph", 0, 0, 1, "", "");
    StoreDefaultPresets("-", 1);
    SetValues({-33.3, 12.5, 59.9, 0.1, 1, -11.7, 1});
    StoreDefaultPresets("second", 1);
    SetValues({-60, 50, -30, 25, 1, -6, 0});
    StoreDefaultPresets("third", 1);
    SelectPreset(0);
  }

  void BeforeEditorResize() override {}

  void SetValues(const std::vector<double>& v)
  {
    for (int i = 0; i < NParams(); ++i) GetParam(i)->SetPlainValue(v[size_t(i)]);
  }

  intptr_t Dispatch(int32_t opcode, int32_t index, intptr_t value, void* ptr)
  {
    AEffect* e = GetAEffect();
    return e->dispatcher(e, opcode, index, value, ptr, 0.0f);
  }

  // What a refused input must leave exactly as it was.
  struct Snapshot
  {
    std::vector<double> values;
    std::vector<std::string> slots; // flag, name and state bytes of each slot
    int current = 0;
    bool operator==(const Snapshot& o) const
    {
      // Compared bit for bit: a NaN must not hide a change, nor make equal values differ.
      if (values.size() != o.values.size()) return false;
      if (std::memcmp(values.data(), o.values.data(), values.size() * sizeof(double)) != 0) return false;
      return slots == o.slots && current == o.current;
    }
  };
  Snapshot Take() const
  {
    Snapshot s;
    for (int i = 0; i < NParams(); ++i) s.values.push_back(GetParam(i)->Value());
    for (int i = 0; i < NPresets(); ++i)
    {
      const PresetSlot* p = GetPreset(i);
      std::string b(p->mInitialized ? "1" : "0");
      b.append(p->mName, strnlen(p->mName, PresetSlot::kNameSize));
      b.push_back('\0');
      b.append(reinterpret_cast<const char*>(p->mChunk.Data()), size_t(p->mChunk.Size()));
      s.slots.push_back(b);
    }
    s.current = GetCurrentPresetIdx();
    return s;
  }

  // What an accepted input must leave: every value finite and inside its range, every
  // name terminated inside its slot, the current index inside the slots.
  void CheckSane() const
  {
    for (int i = 0; i < NParams(); ++i)
    {
      const IParam* p = GetParam(i);
      FUZZ_CHECK(std::isfinite(p->Value()));
      FUZZ_CHECK(p->Value() >= p->Minimum() && p->Value() <= p->Maximum());
    }
    for (int i = 0; i < NPresets(); ++i)
      FUZZ_CHECK(strnlen(GetPreset(i)->mName, PresetSlot::kNameSize) < size_t(PresetSlot::kNameSize));
    FUZZ_CHECK(GetCurrentPresetIdx() >= 0 && GetCurrentPresetIdx() < NPresets());
  }

private:
  void Double(int i, const char* name, const char* label, double def, double lo, double hi, double shape)
  {
    GetParam(i)->DefineDouble(name, label, "", def, lo, hi, 0.1, shape);
  }
};
