// The gain meter: one frame of a strip chosen by the value of "Gain", and, in write mode,
// the road by which the gain the plug-in writes reaches the host as automation. The audio
// thread stores the gain into the parameter and pushes it here after every block; Tick
// (every second timer tick, 12.5 times a second, only while the view exists) reports the
// parameter's value to the host as begin-edit, automate and end-edit, changed or not.
//
// Threads: ApplyPlugValue runs on the audio thread (the block's push, under the plug-in
// mutex), on the host's parameter thread and on the editor's thread (from Tick). Tick runs
// on the editor's idle path without the plug-in mutex: it reads the parameter's plain value,
// which is an atomic, and the two flags, which are atomics written under the plug-in mutex
// (mode switch, block). The value, dirty and redraw-again fields are IControl's atomics.
#pragma once

#include "dsp/ParamSmoother.h"
#include "editor/IBitmapControl.h"
#include "platform/base/WDL_TypedBuf.h"

#include <atomic>

class VuMeterControl : public IBitmapControl
{
public:
  static constexpr double kFloorDb = -60.0;       // the level smoother's floor
  static constexpr double kDecayDbPerTick = 1.2;  // with decay on

  VuMeterControl(IPlugBase* plug, int x, int y, int paramIdx, FramedBitmap bitmap, int blendMethod, bool decay,
                 bool informHost);
  ~VuMeterControl() override;

  // Ignored while held (write mode: only the block's own push, which lifts the hold, shows).
  void ApplyPlugValue(double normalized) override;
  // Editor's thread, without the plug-in mutex: informs the host, then decays.
  void Tick() override;

  void SetInformHost(bool inform) { mInformHost.store(inform); }
  bool InformsHost() const { return mInformHost.load(); }
  void SetHold(bool hold) { mHold.store(hold); }
  bool IsHeld() const { return mHold.load(); }
  bool Decays() const { return mDecay; }

  // The RMS level (dB, at least -60) of the first one or two channels over sampleCount
  // samples, smoothed, written into parameter paramIdx and shown. The plug-in does not use
  // it.
  void ShowSignalLevel(const WDL_TypedBuf<double>* channels, int channelCount, int sampleCount, int paramIdx);

protected:
  ParamSmoother mLevelSmoother{10, kFloorDb, 0.9};
  bool mDecay;
  std::atomic<bool> mInformHost;
  std::atomic<bool> mHold{false};
};
