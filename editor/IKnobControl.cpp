/*
 * Turns mouse drags and wheel notches into changes of the control's value. Each handler adds a
 * step to the current value and then calls MarkChanged, so a drag is the sum of its small
 * movements and no start position is kept.
 */
#include "editor/IKnobControl.h"

#include <cstdlib>

namespace
{
constexpr double kFineFactor = 10.0;  // Control or Shift: ten times finer
constexpr double kWheelStep = 0.01;   // per notch
constexpr double kFineWheelStep = 0.001;

bool Fine(const MouseModifiers& mods)
{
  return mods.C || mods.S;
}
} // namespace

IKnobControl::IKnobControl(IPlugBase* plug, IRECT rect, int paramIdx, int direction, double gearing)
  : IControl(plug, rect, paramIdx, IChannelBlend(IChannelBlend::kBlendAlpha, 1.0f)), mDirection(direction),
    mGearing(gearing)
{
}

IKnobControl::~IKnobControl() = default;

void IKnobControl::HandleMouseDrag(int x, int y, int dx, int dy, const MouseModifiers& mods)
{
  (void)x;
  (void)y;
  // The gearing divides the movement, so a larger one means smaller steps: 4 becomes 40.
  const double g = Fine(mods) ? mGearing * kFineFactor : mGearing;
  double delta;
  if (mDirection == kVertical)
  {
    if (mRect.T == mRect.B || g == 0.0) return;
    // T - B is negative, so an upward drag (negative dy) raises the value: dy -10 on a height of
    // 50 gives 0.2, and gearing 4 makes it 0.05.
    delta = double(dy) / double(mRect.T - mRect.B);
  }
  else
  {
    // Vertical movement is divided by the width here too, and wins a tie.
    if (mRect.L == mRect.R || g == 0.0) return;
    // The larger movement decides; a vertical one counts upwards as positive.
    delta = std::abs(dx) > std::abs(dy) ? double(dx) / double(mRect.R - mRect.L) : double(dy) / double(mRect.L - mRect.R);
  }
  SetValue(GetValue() + delta / g);
  MarkChanged(true);
}

void IKnobControl::HandleMouseWheel(int x, int y, const MouseModifiers& mods, double delta)
{
  (void)x;
  (void)y;
  SetValue(GetValue() + delta * (Fine(mods) ? kFineWheelStep : kWheelStep));
  MarkChanged(true);
}
