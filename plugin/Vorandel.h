// The plug-in class: defines the seven parameters and answers the framework's three calls
// into its subclass (reset, parameter change, one block of audio). The VST wrapper below
// it speaks to the host; this class never sees an opcode.
#pragma once

#include "framework/IPlugVST.h"

enum EVorandelParams
{
  kThreshold = 0, // dB, -120..0
  kDryWet,        // %, 0..100
  kScGain,        // dB, -60..60
  kSmooth,        // %, 0..100
  kMode,          // 0 write ("BYPASS/WRITE"), 1 read ("READ")
  kGain,          // dB, -12..12
  kGraph,         // bound to the graph control; ignored by processing
  kNumParams
};

class Vorandel : public IPlugVST
{
public:
  // Called by the entry point under the creation mutex; needs no display.
  explicit Vorandel(audioMasterCallback hostCallback);
  ~Vorandel() override;

  // Sample rate, block size, switch-off, transport start and the end of construction.
  // Any thread, possibly the audio thread inside a block; locks the (recursive) mutex.
  void ResetProcessing() override;
  // After the host, the editor or a state load changed a parameter; locks the mutex.
  void HandleParamChange(int paramIdx) override;
  // Audio thread, mutex held by the process callback, once per block of at most the
  // block size.
  void ProcessDoubleBlock(double** inputs, double** outputs, int nFrames) override;
  // Nothing to do before the editor is resized.
  void BeforeEditorResize() override {}

private:
  double mThresholdDb = -120.0;
  double mDryWet01 = 1.0;
  double mScGainDb = 0.0;
  int mMode = 0;
  double mGainDb = 0.0;
};
