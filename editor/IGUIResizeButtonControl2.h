// A rollover button that switches the editor to another size when its click changes its
// value. The resize deletes every control, this one among them: nothing of the button is
// touched once the editor has taken the new size.
//
// Threads: editor's thread only.
#pragma once

#include "editor/IRolloverButtonControl.h"

class IGUIResizeButtonControl2 : public IRolloverButtonControl
{
public:
  IGUIResizeButtonControl2(IPlugBase* plug, int x, int y, int paramIdx, FramedBitmap bitmap, int width, int height,
                           int blendMethod = IChannelBlend::kBlendAlpha, bool toggles = false);
  ~IGUIResizeButtonControl2() override;

  // Alt is ignored; the rollover's click, then the resize when the value changed.
  void HandleMouseDown(int x, int y, const MouseModifiers& mods) override;
  // Does nothing and answers true.
  bool HandleDoubleClick(int x, int y, const MouseModifiers& mods) override;

  bool Resizing() const { return mResizing; }
  int TargetWidth() const { return mWidth; }
  int TargetHeight() const { return mHeight; }

protected:
  int mWidth, mHeight;
  bool mResizing = false;
};
