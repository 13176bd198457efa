#include "plugin/Vorandel.h"

#include "framework/IParam.h"

#include <cstring>

namespace
{
constexpr int kVersion = 0x050102;   // 5.1.2
constexpr int kLatencySamples = 2048; // one analysis frame
constexpr int32_t kUniqueId = VstFourCC('T', 'm', 'z', 'q');
constexpr int32_t kMakerId = VstFourCC('C', 'w', 'V', 'n');

struct ParamDefinition
{
  int index;
  const char* name;
  bool isInt;
  const char* label;
  double defaultValue;
  double minimum;
  double maximum;
};

// In the order the parameters are defined (each just before the control bound to it).
constexpr ParamDefinition kParamDefinitions[] = {
    {kGain, "Gain", false, "dB", 0.0, -12.0, 12.0},
    {kThreshold, "Threshold", false, "dB", -120.0, -120.0, 0.0},
    {kSmooth, "Smooth", false, "%", 50.0, 0.0, 100.0},
    {kScGain, "ScGain", false, "dB", 0.0, -60.0, 60.0},
    {kDryWet, "DryWet", false, "%", 100.0, 0.0, 100.0},
    {kMode, "Mode", true, "", 0.0, 0.0, 1.0},
    {kGraph, "Graph", true, "", 0.0, 0.0, 1.0},
};
constexpr double kParamStep = 0.1;
} // namespace

Vorandel::Vorandel(audioMasterCallback hostCallback)
  : IPlugVST(hostCallback, kNumParams, "2-2-2", 1, "CW Vorandel", "", "Corvane", kVersion, kUniqueId, kMakerId,
             kLatencySamples, false, false, false)
{
  mGainDb = 0.0;
  for (const ParamDefinition& d : kParamDefinitions)
  {
    IParam* p = GetParam(d.index);
    if (d.isInt)
    {
      p->DefineInt(d.name, int(d.defaultValue), int(d.minimum), int(d.maximum), d.label, "");
    }
    else
    {
      p->DefineDouble(d.name, d.label, "", d.defaultValue, d.minimum, d.maximum, kParamStep, 1.0);
      p->SetCurveExponent(1.0);
    }
    if (d.index == kMode) mMode = 0;
  }

  StoreDefaultPresets("-", 1);
  AssignChannelLabels();
  ResetProcessing();
}

Vorandel::~Vorandel() = default;

void Vorandel::ResetProcessing()
{
  WDL_MutexLock lock(&GetMutex());
}

void Vorandel::HandleParamChange(int paramIdx)
{
  WDL_MutexLock lock(&GetMutex());
  IParam* p = GetParam(paramIdx);
  if (!p) return;
  double v = p->Value();
  switch (paramIdx)
  {
    case kThreshold: mThresholdDb = v; break;
    case kDryWet: mDryWet01 = v / 100.0; break;
    case kScGain: mScGainDb = v; break;
    case kMode: mMode = int(v); break;
    case kGain:
      if (mMode == 1) mGainDb = v; // in write mode the block owns the gain
      break;
    default: break;
  }
}

void Vorandel::ProcessDoubleBlock(double** inputs, double** outputs, int nFrames)
{
  WatchTransport();
  // Until the levelling lands: the main inputs pass straight to the outputs.
  const int nMain = NInChannels() - NSideChainChannels();
  for (int i = 0; i < NOutChannels(); ++i)
  {
    if (!outputs[i]) continue;
    if (i < nMain && inputs[i])
      std::memmove(outputs[i], inputs[i], size_t(nFrames) * sizeof(double));
    else
      std::memset(outputs[i], 0, size_t(nFrames) * sizeof(double));
  }
}
