/*
 * Derives the frame from the clock alone, so a late timer skips frames instead of slowing the
 * animation. CheckDirty stores the current frame and compares it with the one drawn last;
 * DrawControl paints the stored frame without reading the clock again.
 */
#include "editor/IBitmapControlAnim2.h"

#include "framework/TextTimeUtils.h"

#include <cmath>

namespace
{
constexpr double kPi = 3.14159265358979323846;
} // namespace

IBitmapControlAnim2::IBitmapControlAnim2(IPlugBase* plug, int x, int y, FramedBitmap bitmap, double rate,
                                         bool pingPong, bool easing)
  : IBitmapControl(plug, x, y, -1, bitmap, IChannelBlend::kBlendAlpha), mRate(rate), mPingPong(pingPong),
    mEasing(easing)
{
}

IBitmapControlAnim2::~IBitmapControlAnim2() = default;

int IBitmapControlAnim2::FrameAt(uint64_t nowMs) const
{
  return AnimationFrameAt(mBitmap.N, mRate, mPingPong, mEasing, nowMs);
}

int IBitmapControlAnim2::AnimationFrameAt(int frames, double rate, bool pingPong, bool easing, uint64_t nowMs)
{
  const int n = frames;
  const double periodMs = 1.0 / rate * 1000.0;
  // Also keeps infinities and NaN away from the integer conversion below.
  if (n < 2 || !(periodMs >= 1.0 && periodMs < 4.0e18)) return 0;
  const int64_t p = int64_t(periodMs);
  // The check above leaves p at 1 or more, so the modulo has no zero divisor, and 2 * p below
  // 8e18, which fits int64_t.
  const uint64_t cycle = uint64_t(pingPong ? 2 * p : p);
  const uint64_t phase = nowMs % cycle;
  // With four frames and p = 1000, phase 600 gives 2; in a ping-pong, phase 1250 gives 5, folded
  // below to 2 * 4 - 1 - 5 = 2.
  int f = int(double(phase) / double(p) * double(n));
  // The cosine turns back by itself past n - 1, so eased results need no folding. Of four frames,
  // 1 becomes 0 and 2 stays 2.
  if (easing) f = int((std::cos(double(f) / double(n - 1) * kPi + kPi) + 1.0) * 0.5 * double(n - 1));
  // The second half of a ping-pong cycle runs backwards.
  if (f >= n) f = 2 * n - 1 - f;
  if (f < 0) f = 0;
  if (f > n - 1) f = n - 1;
  return f;
}

void IBitmapControlAnim2::UpdateFrame()
{
  mCurrentFrame = FrameAt(uint64_t(WallClockMs()));
}

bool IBitmapControlAnim2::CheckDirty()
{
  UpdateFrame();
  SetDirty(mCurrentFrame != mLastDrawnFrame);
  return IsDirty();
}

bool IBitmapControlAnim2::DrawControl(IGraphics* graphics)
{
  mLastDrawnFrame = mCurrentFrame;
  if (!graphics) return false;
  return graphics->PaintBitmapFrame(&mBitmap, &mRect, mCurrentFrame + 1, &mBlend);
}

LICE_GLBitmap* IBitmapControlAnim2::RenderGL(bool draw)
{
  (void)draw;
  return nullptr;
}
