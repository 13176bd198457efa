/*
 * Flips a value between the control's two clamp limits and picks the bitmap frame from it. The
 * drawing is a static function that works through the accessors of the control it is given, so
 * another class of control can share it.
 */
#include "editor/IToggleButtonControl.h"

namespace
{
IRECT OneFrame(int x, int y, const FramedBitmap& bitmap)
{
  // Frames are stacked, so a bitmap 60 high with 2 frames gives a rectangle 30 high; a frame count
  // of 0 is taken as 1.
  return IRECT(x, y, x + bitmap.W, y + bitmap.H / (bitmap.N > 0 ? bitmap.N : 1));
}
} // namespace

IToggleButtonControl::IToggleButtonControl(IPlugBase* plug, int x, int y, int paramIdx, FramedBitmap bitmap)
  : IControl(plug, OneFrame(x, y, bitmap), paramIdx), mBitmap(bitmap)
{
}

IToggleButtonControl::~IToggleButtonControl() = default;

void IToggleButtonControl::HandleMouseDown(int x, int y, const MouseModifiers& mods)
{
  IControl::HandleMouseDown(x, y, mods);
  if (mods.A || !mEnabled || mods.R) return;
  // The comparison is exact: with limits 0 and 1, a value of 0.5 goes to 0 first, and the next
  // click takes it to 1.
  if (mRect.Contains(x, y)) SetValue(GetValue() == mClampLo ? mClampHi : mClampLo);
  MarkChanged(true);
}

bool IToggleButtonControl::HandleDoubleClick(int x, int y, const MouseModifiers& mods)
{
  return mEnabled ? IControl::HandleDoubleClick(x, y, mods) : false;
}

bool IToggleButtonControl::DrawToggle(IControl* control, IGraphics* graphics, FramedBitmap* bitmap)
{
  if (!graphics) return false;
  IRECT r = control->GetRECT();
  return graphics->PaintBitmapFrame(bitmap, &r, control->GetValue() == control->ClampHi() ? 2 : 1, control->Blend());
}

bool IToggleButtonControl::DrawControl(IGraphics* graphics) { return DrawToggle(this, graphics, &mBitmap); }

LICE_GLBitmap* IToggleButtonControl::RenderGL(bool draw)
{
  (void)draw;
  return nullptr;
}
