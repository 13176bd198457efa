/*
 * Turns a click into ApplyUserValue with the opposite end of the range, which stores, marks and
 * pushes it.
 */
#include "editor/IButtonControl.h"

IButtonControl::IButtonControl(IPlugBase* plug, int x, int y, int paramIdx, FramedBitmap bitmap, int blendMethod)
  : IBitmapControl(plug, x, y, paramIdx, bitmap, blendMethod)
{
}

IButtonControl::~IButtonControl() = default;

void IButtonControl::HandleMouseDown(int x, int y, const MouseModifiers& mods)
{
  IControl::HandleMouseDown(x, y, mods);
  // The base handles Alt as a reset; toggling as well would overwrite the default.
  if (mods.A) return;
  ApplyUserValue(GetValue() > 0.5 ? 0.0 : 1.0);
}
