// Fades in the first half of every channel of the first block after construction or a
// rearm, with the rising half of a symmetric Hann window as long as the block, so that
// processing never starts with a step. Called with the plug-in mutex held; allocates
// only when the host block length changes (the window is rebuilt then).
#pragma once

#include "dsp/DspTypes.h"
#include "platform/base/WDL_TypedBuf.h"

class SecureRestarter
{
public:
  SecureRestarter() = default;
  virtual ~SecureRestarter() = default;

  void Rearm() { mFirstBlock = true; }
  // Fades channels as long as channel 0; an empty list neither fades nor disarms.
  void FadeInChannels(ChannelBuffers& channels);
  // The same fade on two raw arrays of n samples, either may be null; always disarms.
  void FadeInPair(double* left, double* right, int n);
  // FadeInPair on the buffers' data (null when empty) with the length of left.
  void FadeInPair(WDL_TypedBuf<double>& left, WDL_TypedBuf<double>& right);

private:
  // Rebuilds the window when the length changed.
  void PrepareWindow(int n);
  void FadeArray(double* samples, int n) const;

  bool mFirstBlock = true;
  int mWindowLength = -1;
  WDL_TypedBuf<double> mWindow;
};
