/*
 * Keeps hover and on/off state in the one control value: the pointer moves it between 0 and 0.5, a
 * click sets 1 or, for a toggle, back to 0. The linked text's colour follows that value.
 */
#include "editor/IRolloverButtonControl.h"

#include "editor/ITextControl.h"

IRolloverButtonControl::IRolloverButtonControl(IPlugBase* plug, int x, int y, int paramIdx, FramedBitmap bitmap,
                                               int blendMethod, bool toggles)
  : IBitmapControl(plug, x, y, paramIdx, bitmap, blendMethod), mToggles(toggles)
{
}

IRolloverButtonControl::~IRolloverButtonControl() = default;

void IRolloverButtonControl::SetLinkedText(ITextControl* text, const IColor* normal, const IColor* highlight)
{
  mLinkedText = text;
  if (normal) mNormalColor = *normal;
  if (highlight) mHighlightColor = *highlight;
}

void IRolloverButtonControl::HandleMouseOver(int x, int y, const MouseModifiers& mods)
{
  (void)x;
  (void)y;
  (void)mods;
  // The test keeps a button that is on from being dimmed to the hover value by the pointer passing
  // over it.
  if (GetValue() <= 0.5) SetValue(0.5);
  SetDirty(true);
}

void IRolloverButtonControl::HandleMouseOut()
{
  if (GetValue() <= 0.5) SetValue(0.0);
  SetDirty(true);
}

void IRolloverButtonControl::LightLinkedText(const IColor& colour)
{
  if (!mLinkedText) return;
  mLinkedText->SetTextColor(&colour);
  mLinkedText->MarkChanged(true);
}

void IRolloverButtonControl::HandleMouseDown(int x, int y, const MouseModifiers& mods)
{
  IControl::HandleMouseDown(x, y, mods);
  if (mods.A) return;
  // A hovered toggle is at exactly 0.5, which counts as off, so the click turns it on.
  if (mToggles && GetValue() > 0.5)
  {
    LightLinkedText(mNormalColor);
    ApplyUserValue(0.0);
  }
  else
  {
    LightLinkedText(mHighlightColor);
    ApplyUserValue(1.0);
  }
}

bool IRolloverButtonControl::DrawControl(IGraphics* graphics)
{
  const bool drawn = IBitmapControl::DrawControl(graphics);
  // Set again from the value at each drawing, so the colour also follows changes that did not come
  // from a click.
  if (mLinkedText) mLinkedText->SetTextColor(GetValue() <= 0.5 ? &mNormalColor : &mHighlightColor);
  return drawn;
}
