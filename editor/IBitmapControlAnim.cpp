/*
 * Picks the frame from the wall clock instead of the control's value, so the animation's speed
 * does not depend on how often it is painted.
 */
#include "editor/IBitmapControlAnim.h"

#include "editor/IBitmapControlAnim2.h"
#include "framework/TextTimeUtils.h"

IBitmapControlAnim::IBitmapControlAnim(IPlugBase* plug, int x, int y, int paramIdx, FramedBitmap bitmap, double rate,
                                       bool pingPong, bool easing, int blendMethod)
  : IBitmapControl(plug, x, y, paramIdx, bitmap, blendMethod), mRate(rate), mPingPong(pingPong), mEasing(easing)
{
}

IBitmapControlAnim::~IBitmapControlAnim() = default;

bool IBitmapControlAnim::DrawControl(IGraphics* graphics)
{
  const int frame =
    IBitmapControlAnim2::AnimationFrameAt(mBitmap.N, mRate, mPingPong, mEasing, uint64_t(WallClockMs()));
  // The clock's frame counts from 0, the painter's from 1. Without graphics nothing is painted,
  // yet the change is still marked below.
  const bool drawn = graphics ? graphics->PaintBitmapFrame(&mBitmap, &mRect, frame + 1, &mBlend) : false;
  MarkChanged(true);
  return drawn;
}

LICE_GLBitmap* IBitmapControlAnim::RenderGL(bool draw)
{
  (void)draw;
  return nullptr;
}
