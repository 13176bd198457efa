// A switch whose frames lie side by side (or stacked) in its rectangle: a click on a frame
// chooses that frame's value, i / (frames - 1).
//
// Threads: editor's thread only.
#pragma once

#include "editor/ISwitchControl.h"
#include "platform/base/WDL_TypedBuf.h"

class ISwitchFramesControl : public ISwitchControl
{
public:
  // One rectangle per frame along the rectangle (horizontal) or down it; the prompt enabled.
  ISwitchFramesControl(IPlugBase* plug, int x, int y, int paramIdx, FramedBitmap bitmap, bool horizontal = false,
                       int blendMethod = IChannelBlend::kBlendAlpha);
  ~ISwitchFramesControl() override;

  // The switch's step; then the frame clicked gives the value (pushed again). A switch of
  // one frame has no second value to choose: it only does the base's click.
  void HandleMouseDown(int x, int y, const MouseModifiers& mods) override;

  int NFrameRects() const { return mFrameRects.GetSize(); }
  IRECT FrameRect(int i) const { return mFrameRects.Get()[i]; }

protected:
  WDL_TypedBuf<IRECT> mFrameRects{4096};
};
