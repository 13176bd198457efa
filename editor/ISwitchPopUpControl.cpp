/*
 * Steps the switch on a click and then offers the prompt for an exact value.
 */
#include "editor/ISwitchPopUpControl.h"

ISwitchPopUpControl::ISwitchPopUpControl(IPlugBase* plug, int x, int y, int paramIdx, FramedBitmap bitmap,
                                         int blendMethod)
  : ISwitchControl(plug, x, y, paramIdx, bitmap, blendMethod)
{
}

ISwitchPopUpControl::~ISwitchPopUpControl() = default;

void ISwitchPopUpControl::HandleMouseDown(int x, int y, const MouseModifiers& mods)
{
  IControl::HandleMouseDown(x, y, mods);
  if (mods.A) return;
  Step();
  if (!mods.R) AskForValue();
  // Step has already pushed its value; this push covers what the prompt may have set since.
  MarkChanged(true);
}
