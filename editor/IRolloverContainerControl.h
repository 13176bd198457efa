// A rollover button around another control (a file selector, a plain button): a click
// lights the rollover and then reaches the inner control.
//
// Threads: editor's thread only.
#pragma once

#include "editor/IRolloverButtonControl.h"

class IRolloverContainerControl : public IRolloverButtonControl
{
public:
  // The inner control is not owned (the editor holds it like any other).
  IRolloverContainerControl(IPlugBase* plug, int x, int y, int paramIdx, FramedBitmap bitmap, IControl* inner,
                            int blendMethod = IChannelBlend::kBlendAlpha, bool toggles = false);
  ~IRolloverContainerControl() override;

  void HandleMouseDown(int x, int y, const MouseModifiers& mods) override;

  IControl* Inner() const { return mInner; }

protected:
  IControl* mInner;
};
