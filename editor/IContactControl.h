// A momentary switch: a click steps it as a switch, the release brings it back to 0.
//
// Threads: editor's thread only.
#pragma once

#include "editor/ISwitchControl.h"

class IContactControl : public ISwitchControl
{
public:
  IContactControl(IPlugBase* plug, int x, int y, int paramIdx, FramedBitmap bitmap,
                  int blendMethod = IChannelBlend::kBlendAlpha);
  ~IContactControl() override;

  // 0, pushed.
  void HandleMouseUp(int x, int y, const MouseModifiers& mods) override;
};
