/*
 * Draws a knob by turning a single bitmap to an angle that follows the value, which IKnobControl's
 * input handling changes.
 */
#include "editor/IKnobRotaterControl.h"

IKnobRotaterControl::IKnobRotaterControl(IPlugBase* plug, IRECT rect, int paramIdx, FramedBitmap bitmap,
                                         double minAngle, double maxAngle, int yOffset, int direction, double gearing)
  : IKnobControl(plug, rect, paramIdx, direction, gearing), mBitmap(bitmap), mMinAngle(minAngle), mMaxAngle(maxAngle),
    mYOffset(yOffset)
{
}

IKnobRotaterControl::~IKnobRotaterControl() = default;

bool IKnobRotaterControl::DrawControl(IGraphics* graphics)
{
  if (!graphics) return false;
  // With the default limits, value 0.75 gives 0.375 pi, or 67.5 degrees.
  const double angle = mMinAngle + (mMaxAngle - mMinAngle) * GetValue();
  // The centre is a whole pixel: L 10 and R 25 give 17.
  return graphics->PaintRotatedBitmap(&mBitmap, (mRect.L + mRect.R) / 2, (mRect.T + mRect.B) / 2, angle, mYOffset,
                                      &mBlend);
}

LICE_GLBitmap* IKnobRotaterControl::RenderGL(bool draw)
{
  (void)draw;
  return nullptr;
}
