// A switch that also asks for its value (the prompt, when enabled) after each step.
//
// Threads: editor's thread only.
#pragma once

#include "editor/ISwitchControl.h"

class ISwitchPopUpControl : public ISwitchControl
{
public:
  ISwitchPopUpControl(IPlugBase* plug, int x, int y, int paramIdx, FramedBitmap bitmap,
                      int blendMethod = IChannelBlend::kBlendAlpha);
  ~ISwitchPopUpControl() override;

  // The switch's step; then, unless the base has just opened the prompt (a right click),
  // the prompt; the value pushed again.
  void HandleMouseDown(int x, int y, const MouseModifiers& mods) override;
};
