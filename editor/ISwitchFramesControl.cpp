/*
 * Divides the control's rectangle into one area per frame when built, and lets a click choose the
 * frame whose area it hits.
 */
#include "editor/ISwitchFramesControl.h"

ISwitchFramesControl::ISwitchFramesControl(IPlugBase* plug, int x, int y, int paramIdx, FramedBitmap bitmap,
                                           bool horizontal, int blendMethod)
  : ISwitchControl(plug, x, y, paramIdx, bitmap, blendMethod)
{
  mPromptDisabled = false;
  const int n = mBitmap.N > 0 ? mBitmap.N : 1;
  const IRECT& r = mRect;
  const float step = float(horizontal ? r.R - r.L : r.B - r.T) / float(n);
  for (int i = 0; i < n; ++i)
  {
    // A length of 100 with three frames gives a step of 33.33 and offsets 0, 33 and 66, cut to
    // whole pixels.
    const int offset = int(float(i) * step);
    IRECT f = horizontal ? IRECT(r.L + offset, r.T, int(float(r.L + offset) + step), r.B)
                         : IRECT(r.L, r.T + offset, r.R, int(float(r.T + offset) + step));
    mFrameRects.Add(f);
  }
}

ISwitchFramesControl::~ISwitchFramesControl() = default;

void ISwitchFramesControl::HandleMouseDown(int x, int y, const MouseModifiers& mods)
{
  IControl::HandleMouseDown(x, y, mods);
  const int n = mFrameRects.GetSize();
  // One frame: i / (n - 1) has nothing to divide by.
  if (mods.A || n < 2) return;
  // The step comes first, so a click that hits no frame area keeps the stepped value; a hit
  // replaces it below.
  Step();
  for (int i = 0; i < n; ++i)
    if (mFrameRects.Get()[i].Contains(x, y))
    {
      SetValue(double(i) / double(n - 1));
      break;
    }
  MarkChanged(true);
}
