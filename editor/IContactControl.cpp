/*
 * The release stores and pushes 0 without comparing first, so the plug-in is told even if the
 * value was 0 already.
 */
#include "editor/IContactControl.h"

IContactControl::IContactControl(IPlugBase* plug, int x, int y, int paramIdx, FramedBitmap bitmap, int blendMethod)
  : ISwitchControl(plug, x, y, paramIdx, bitmap, blendMethod)
{
}

IContactControl::~IContactControl() = default;

void IContactControl::HandleMouseUp(int x, int y, const MouseModifiers& mods)
{
  (void)x;
  (void)y;
  (void)mods;
  SetValue(0.0);
  MarkChanged(true);
}
