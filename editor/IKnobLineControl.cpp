/*
 * Maps the knob's value linearly to an angle and paints a line at that angle; IKnobControl's drag
 * and wheel handling changes the value.
 */
#include "editor/IKnobLineControl.h"

#include <cmath>

IKnobLineControl::IKnobLineControl(IPlugBase* plug, IRECT rect, int paramIdx, const IColor* colour,
                                   double innerRadius, double outerRadius, double minAngle, double maxAngle,
                                   double gearing, int direction)
  : IKnobControl(plug, rect, paramIdx, direction, gearing), mColor(colour ? *colour : StockBlack),
    mMinAngle(float(minAngle)), mMaxAngle(float(maxAngle)), mInnerRadius(float(innerRadius)),
    mOuterRadius(float(outerRadius))
{
  // Zero stands for the default: a rectangle 40 wide gives a radius of 20.
  if (mOuterRadius == 0.0f) mOuterRadius = 0.5f * float(rect.W());
  // Replaces the alpha blend that IKnobControl's constructor passed on.
  mBlend = IChannelBlend(IChannelBlend::kBlendClobber, 1.0f);
}

IKnobLineControl::~IKnobLineControl() = default;

bool IKnobLineControl::DrawControl(IGraphics* graphics)
{
  if (!graphics) return false;
  // With the default limits, value 0 gives -135 degrees, 0.5 gives 0 and 1 gives 135.
  const double angle = double(mMinAngle) + double(mMaxAngle - mMinAngle) * GetValue();
  const float cx = float(mRect.L + mRect.R) * 0.5f;
  const float cy = float(mRect.T + mRect.B) * 0.5f;
  const float s = float(std::sin(angle)), c = float(std::cos(angle));
  // The cosine is subtracted because y runs down: angle 0 ends at (cx, cy - mOuterRadius).
  return graphics->PaintLine(&mColor, cx + mInnerRadius * s, cy - mInnerRadius * c, cx + mOuterRadius * s,
                             cy - mOuterRadius * c, &mBlend, true);
}

LICE_GLBitmap* IKnobLineControl::RenderGL(bool draw)
{
  (void)draw;
  return nullptr;
}
