/*
 * Lets the rollover base handle the click first and asks for the resize only if that click moved
 * the value, sharing the static helper of IGUIResizeButtonControl.
 */
#include "editor/IGUIResizeButtonControl2.h"

#include "editor/IGUIResizeButtonControl.h"

#include <cmath>

IGUIResizeButtonControl2::IGUIResizeButtonControl2(IPlugBase* plug, int x, int y, int paramIdx, FramedBitmap bitmap,
                                                   int width, int height, int blendMethod, bool toggles)
  : IRolloverButtonControl(plug, x, y, paramIdx, bitmap, blendMethod, toggles), mWidth(width), mHeight(height)
{
}

IGUIResizeButtonControl2::~IGUIResizeButtonControl2() = default;

void IGUIResizeButtonControl2::HandleMouseDown(int x, int y, const MouseModifiers& mods)
{
  MouseModifiers noOption = mods;
  noOption.A = false;
  mResizing = true;
  const double before = GetValue();
  IRolloverButtonControl::HandleMouseDown(x, y, noOption);
  // A click that leaves the value where it was must not resize; the tiny margin stands in for an
  // exact comparison of doubles.
  if (std::fabs(GetValue() - before) > 1e-15)
  {
    // The editor deletes this button when it takes the new size.
    if (IGUIResizeButtonControl::ResizeEditorOf(mPlug, mWidth, mHeight)) return;
  }
  // Reached only while the button still exists: the value did not change, or the editor already
  // had this size.
  mResizing = false;
}

bool IGUIResizeButtonControl2::HandleDoubleClick(int x, int y, const MouseModifiers& mods)
{
  (void)x;
  (void)y;
  (void)mods;
  return true;
}
