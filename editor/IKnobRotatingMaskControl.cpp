/*
 * Draws a knob from three bitmaps in one PaintRotatedMask call, with one angle worked out from the
 * value.
 */
#include "editor/IKnobRotatingMaskControl.h"

IKnobRotatingMaskControl::IKnobRotatingMaskControl(IPlugBase* plug, IRECT rect, int paramIdx, FramedBitmap base,
                                                   FramedBitmap mask, FramedBitmap top, double minAngle,
                                                   double maxAngle, int direction, double gearing)
  : IKnobControl(plug, rect, paramIdx, direction, gearing), mBase(base), mMask(mask), mTop(top), mMinAngle(minAngle),
    mMaxAngle(maxAngle)
{
}

IKnobRotatingMaskControl::~IKnobRotatingMaskControl() = default;

bool IKnobRotatingMaskControl::DrawControl(IGraphics* graphics)
{
  if (!graphics) return false;
  // These limits are in degrees: with the defaults, value 0.25 gives -135 + 270 * 0.25 = -67.5.
  const double angle = mMinAngle + (mMaxAngle - mMinAngle) * GetValue();
  // Only the rectangle's top left corner is passed, so its size does not reach the call.
  return graphics->PaintRotatedMask(&mBase, &mMask, &mTop, mRect.L, mRect.T, angle, &mBlend);
}

LICE_GLBitmap* IKnobRotatingMaskControl::RenderGL(bool draw)
{
  (void)draw;
  return nullptr;
}
