/*
 * Flips the control's value between its two ends on a click and leaves both drawing calls empty.
 */
#include "editor/IInvisibleSwitchControl.h"

IInvisibleSwitchControl::IInvisibleSwitchControl(IPlugBase* plug, IRECT rect, int paramIdx)
  : IControl(plug, rect, paramIdx, IChannelBlend(IChannelBlend::kBlendClobber, 1.0f))
{
  mPromptDisabled = true;
}

IInvisibleSwitchControl::~IInvisibleSwitchControl() = default;

void IInvisibleSwitchControl::HandleMouseDown(int x, int y, const MouseModifiers& mods)
{
  IControl::HandleMouseDown(x, y, mods);
  // The base has already had the click by now; Alt only skips the flip.
  if (mods.A) return;
  // 0.49 goes to 1, 0.5 to 0.
  SetValue(GetValue() < 0.5 ? 1.0 : 0.0);
  MarkChanged(true);
}

bool IInvisibleSwitchControl::DrawControl(IGraphics* graphics)
{
  (void)graphics;
  return true;
}

LICE_GLBitmap* IInvisibleSwitchControl::RenderGL(bool draw)
{
  (void)draw;
  return nullptr;
}
