/*
 * Cycles the control's value through the bitmap's frames, one step for a click or a double click.
 */
#include "editor/ISwitchControl.h"

ISwitchControl::ISwitchControl(IPlugBase* plug, int x, int y, int paramIdx, FramedBitmap bitmap, int blendMethod)
  : IBitmapControl(plug, x, y, paramIdx, bitmap, blendMethod)
{
}

ISwitchControl::~ISwitchControl() = default;

void ISwitchControl::Step()
{
  // Four frames give 0, 1/3, 2/3 and 1; the next sum, about 1.33, wraps. The margin in 1.001 keeps
  // a rounding error at the last frame from wrapping early.
  double v = GetValue() + (mBitmap.N < 2 ? 1.0 : 1.0 / double(mBitmap.N - 1));
  if (v > 1.001) v = 0.0;
  SetValue(v);
  MarkChanged(true);
}

void ISwitchControl::HandleMouseDown(int x, int y, const MouseModifiers& mods)
{
  IControl::HandleMouseDown(x, y, mods);
  if (!mods.A) Step();
}

bool ISwitchControl::HandleDoubleClick(int x, int y, const MouseModifiers& mods)
{
  HandleMouseDown(x, y, mods);
  return false;
}
