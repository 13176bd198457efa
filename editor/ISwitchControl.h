// A bitmap switch that steps through its frames on every click: the value grows by
// 1 / (frames - 1) (1 with fewer than two frames) and wraps to 0 past the last.
//
// Threads: editor's thread only.
#pragma once

#include "editor/IBitmapControl.h"

class ISwitchControl : public IBitmapControl
{
public:
  ISwitchControl(IPlugBase* plug, int x, int y, int paramIdx, FramedBitmap bitmap,
                 int blendMethod = IChannelBlend::kBlendAlpha);
  ~ISwitchControl() override;

  // The base's click; then, unless Alt, one step (pushed).
  void HandleMouseDown(int x, int y, const MouseModifiers& mods) override;
  // As a click; answers false.
  bool HandleDoubleClick(int x, int y, const MouseModifiers& mods) override;

protected:
  // value += 1 / (N - 1) (1 when N < 2); above 1.001 it wraps to 0; pushed.
  void Step();
};
