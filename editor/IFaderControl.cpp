/*
 * Maps between a value and a handle position along a track. HandleRect turns the value into pixels
 * for painting and hit testing, and SnapToPoint does the reverse for clicks and drags. Both use
 * the same travel, the track length less the handle size, so they must change together.
 * Out-of-range results are left to MarkChanged to clamp.
 */
#include "editor/IFaderControl.h"

namespace
{
// Takes everything as arguments because it runs for the base constructor, before the fader's own
// members exist.
IRECT Track(int x, int y, int length, const FramedBitmap& handle, int direction)
{
  return direction != IFaderControl::kVertical ? IRECT(x, y, x + length, y + handle.H)
                                                : IRECT(x, y, x + handle.W, y + length);
}
} // namespace

IFaderControl::IFaderControl(IPlugBase* plug, int x, int y, int length, int paramIdx, FramedBitmap handle,
                             int direction, bool onlyHandle)
  : IControl(plug, Track(x, y, length, handle, direction), paramIdx), mLength(length),
    mHandleSize(direction != kVertical ? handle.W : handle.H), mHandle(handle), mDirection(direction),
    mOnlyHandle(onlyHandle)
{
  mTargetRect = mRect;
}

IFaderControl::~IFaderControl() = default;

IRECT IFaderControl::HandleRect(double value) const
{
  if (value < 0.0) value = GetValue();
  const int travel = mLength - mHandleSize;
  const int L = mRect.L, T = mRect.T;
  if (Horizontal())
  {
    const int c = int(value * double(travel));
    return IRECT(L + c, T, L + mHandle.W + c, T + mHandle.H);
  }
  // The top is 1, so the offset is inverted: length 100 and handle 20 leave a travel of 80, and
  // 0.25 lies 60 below the top, against 20 from the left when horizontal.
  const int c = int((1.0 - value) * double(travel));
  return IRECT(L, T + c, L + mHandle.W, T + mHandle.H + c);
}

void IFaderControl::SnapToPoint(int x, int y)
{
  const int travel = mLength - mHandleSize;
  // A travel of zero would be the divisor below.
  if (travel == 0) return;
  const int half = mHandleSize / 2;
  // With L = 10, travel 80 and half 10, x = 60 gives 0.5; x = 5 gives a negative value, which
  // MarkChanged raises to 0.
  if (Horizontal()) SetValue(double(x - mRect.L - half) / double(travel));
  else SetValue(1.0 - double(y - mRect.T - half) / double(travel));
  MarkChanged(true);
}

void IFaderControl::HandleMouseDown(int x, int y, const MouseModifiers& mods)
{
  IControl::HandleMouseDown(x, y, mods);
  // The base has dealt with Alt or the prompt; snapping now would replace the restored default.
  if (mods.A || mods.R) return;
  SnapToPoint(x, y);
}

void IFaderControl::HandleMouseDrag(int x, int y, int dx, int dy, const MouseModifiers& mods)
{
  (void)dx;
  (void)dy;
  (void)mods;
  // Uses the pointer's position, not the deltas, so rounding does not build up over a drag.
  SnapToPoint(x, y);
}

void IFaderControl::HandleMouseWheel(int x, int y, const MouseModifiers& mods, double delta)
{
  (void)x;
  (void)y;
  // May pass either end; MarkChanged brings 0.995 + 0.01 back to 1.
  SetValue(GetValue() + delta * ((mods.C || mods.S) ? 0.001 : 0.01));
  MarkChanged(true);
}

bool IFaderControl::DrawControl(IGraphics* graphics)
{
  if (!graphics) return false;
  IRECT r = HandleRect();
  return graphics->PaintBitmapFrame(&mHandle, &r, 1, &mBlend);
}

LICE_GLBitmap* IFaderControl::RenderGL(bool draw)
{
  (void)draw;
  return nullptr;
}

bool IFaderControl::HitTest(int x, int y)
{
  // The handle's rectangle is worked out anew from the current value, so the hit area moves with
  // it.
  if (mOnlyHandle) return HandleRect().Contains(x, y);
  return IControl::HitTest(x, y);
}
