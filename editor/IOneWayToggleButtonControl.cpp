/*
 * Moves a value from its lower clamp limit to the upper one on a click; drawing is shared with
 * IToggleButtonControl.
 */
#include "editor/IOneWayToggleButtonControl.h"

#include "editor/IToggleButtonControl.h"

// A frame count of 0 or less is taken as 1 to avoid dividing by zero; H 60 with N 2 gives a height
// of 30.
IOneWayToggleButtonControl::IOneWayToggleButtonControl(IPlugBase* plug, int x, int y, int paramIdx,
                                                       FramedBitmap bitmap)
  : IControl(plug, IRECT(x, y, x + bitmap.W, y + bitmap.H / (bitmap.N > 0 ? bitmap.N : 1)), paramIdx),
    mBitmap(bitmap)
{
}

IOneWayToggleButtonControl::~IOneWayToggleButtonControl() = default;

void IOneWayToggleButtonControl::HandleMouseDown(int x, int y, const MouseModifiers& mods)
{
  if (mods.A) return;
  IControl::HandleMouseDown(x, y, mods);
  if (!mEnabled) return;
  // The comparison is exact, so a value between the limits stays where it is.
  if (mRect.Contains(x, y) && GetValue() == mClampLo) SetValue(mClampHi);
  // Runs even when the value did not move.
  MarkChanged(true);
}

bool IOneWayToggleButtonControl::HandleDoubleClick(int x, int y, const MouseModifiers& mods)
{
  HandleMouseDown(x, y, mods);
  return false;
}

bool IOneWayToggleButtonControl::DrawControl(IGraphics* graphics)
{
  return IToggleButtonControl::DrawToggle(this, graphics, &mBitmap);
}

LICE_GLBitmap* IOneWayToggleButtonControl::RenderGL(bool draw)
{
  (void)draw;
  return nullptr;
}
