// The plug-in's seven parameters as one table, by index: what each is called, its unit,
// range, step and default, and who defines it. The definitions, the tests and the README
// follow this table; nothing else writes these numbers. Pure data, any thread.
#pragma once

enum EVorandelParams
{
  kThreshold = 0,
  kDryWet,
  kScGain,
  kSmooth,
  kMode,
  kGain,
  kGraph,
  kNumParams
};

// "Mode" as the plug-in holds it: the parameter truncated to an integer, 0 writing the gain
// as automation, anything else reading it.
enum class VorandelMode : int
{
  kWrite = 0, // "BYPASS/WRITE": the analyser's gain goes to "Gain"
  kRead = 1   // "READ": the host's "Gain" is applied
};

constexpr VorandelMode ModeFromParam(double value)
{
  return int(value) == 0 ? VorandelMode::kWrite : VorandelMode::kRead;
}

struct VorandelParamSpec
{
  enum Kind
  {
    kDouble, // IParam::DefineDouble, shape exponent 1
    kInt     // IParam::DefineInt
  };
  enum Definer
  {
    kPluginConstructor, // defined just before the control bound to it
    kGraphBuilder       // belongs with the graph; the graph builder defines it
  };

  const char* name;
  Kind kind;
  const char* label;
  double defaultValue;
  double minimum;
  double maximum;
  double step; // the double parameters' step; 1 for the integer ones
  Definer definedBy;
};

inline constexpr VorandelParamSpec kVorandelParams[kNumParams] = {
  {"Threshold", VorandelParamSpec::kDouble, "dB", -120.0, -120.0, 0.0, 0.1, VorandelParamSpec::kPluginConstructor},
  {"DryWet", VorandelParamSpec::kDouble, "%", 100.0, 0.0, 100.0, 0.1, VorandelParamSpec::kPluginConstructor},
  {"ScGain", VorandelParamSpec::kDouble, "dB", 0.0, -60.0, 60.0, 0.1, VorandelParamSpec::kPluginConstructor},
  {"Smooth", VorandelParamSpec::kDouble, "%", 50.0, 0.0, 100.0, 0.1, VorandelParamSpec::kPluginConstructor},
  {"Mode", VorandelParamSpec::kInt, "", 0.0, 0.0, 1.0, 1.0, VorandelParamSpec::kPluginConstructor},
  {"Gain", VorandelParamSpec::kDouble, "dB", 0.0, -12.0, 12.0, 0.1, VorandelParamSpec::kPluginConstructor},
  {"Graph", VorandelParamSpec::kInt, "", 0.0, 0.0, 1.0, 1.0, VorandelParamSpec::kGraphBuilder},
};
