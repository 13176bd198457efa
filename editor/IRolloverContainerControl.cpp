/*
 * Lets one click act on two controls: the rollover handles it first and the inner control then
 * receives the same position and modifiers, also when Alt made the rollover stop early.
 */
#include "editor/IRolloverContainerControl.h"

IRolloverContainerControl::IRolloverContainerControl(IPlugBase* plug, int x, int y, int paramIdx,
                                                     FramedBitmap bitmap, IControl* inner, int blendMethod,
                                                     bool toggles)
  : IRolloverButtonControl(plug, x, y, paramIdx, bitmap, blendMethod, toggles), mInner(inner)
{
}

IRolloverContainerControl::~IRolloverContainerControl() = default;

void IRolloverContainerControl::HandleMouseDown(int x, int y, const MouseModifiers& mods)
{
  IRolloverButtonControl::HandleMouseDown(x, y, mods);
  if (mInner) mInner->HandleMouseDown(x, y, mods);
}
