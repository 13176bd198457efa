// A bitmap button that toggles between 0 and 1 on every click (its frame shows the value).
//
// Threads: editor's thread only.
#pragma once

#include "editor/IBitmapControl.h"

class IButtonControl : public IBitmapControl
{
public:
  IButtonControl(IPlugBase* plug, int x, int y, int paramIdx, FramedBitmap bitmap,
                 int blendMethod = IChannelBlend::kBlendAlpha);
  ~IButtonControl() override;

  // The base's click; then, unless Alt, 0 when the value was above 0.5, else 1 (pushed).
  void HandleMouseDown(int x, int y, const MouseModifiers& mods) override;
};
