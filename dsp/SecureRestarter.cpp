/*
 * Scales the opening block by a rising window held between calls, so a repeat at the same length
 * reuses it. One flag serves both the channel-list and the pair entry points, so whichever runs
 * first uses up the fade for the other.
 */
#include "dsp/SecureRestarter.h"

#include "dsp/WindowShapes.h"

void SecureRestarter::PrepareWindow(int n)
{
  if (n == mWindowLength) return;
  WindowShapes::Hann(n, mWindow); // allocates only when the block grows
  mWindowLength = n;
}

void SecureRestarter::FadeArray(double* samples, int n) const
{
  if (!samples || n < 2 || mWindow.GetSize() < n) return;
  const double* w = mWindow.Get();
  // Only the first n / 2 samples change: for n = 5 the window is 0, 0.5, 1, 0.5, 0, so samples 0
  // and 1 are multiplied by 0 and 0.5.
  const int half = n / 2;
  for (int i = 0; i < half; i++) samples[i] = samples[i] * w[i];
}

void SecureRestarter::FadeInChannels(ChannelBuffers& channels)
{
  if (channels.empty()) return;
  if (mFirstBlock)
  {
    const int n = channels[0].GetSize();
    PrepareWindow(n);
    for (WDL_TypedBuf<double>& channel : channels)
      if (channel.GetSize() == n) FadeArray(channel.Get(), n);
  }
  mFirstBlock = false;
}

void SecureRestarter::FadeInPair(double* left, double* right, int n)
{
  if (mFirstBlock && n >= 0)
  {
    PrepareWindow(n);
    FadeArray(left, n);
    FadeArray(right, n);
  }
  mFirstBlock = false;
}

void SecureRestarter::FadeInPair(WDL_TypedBuf<double>& left, WDL_TypedBuf<double>& right)
{
  const int n = left.GetSize();
  // A right channel shorter than left would be read past its end: it passes unchanged,
  // as in FadeInChannels.
  double* r = (right.GetSize() > 0 && right.GetSize() >= n) ? right.Get() : nullptr;
  FadeInPair(n > 0 ? left.Get() : nullptr, r, n);
}
