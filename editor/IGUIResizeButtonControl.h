// A button that switches the editor to another size. Changing the size deletes every
// control, this button among them: nothing of the button is touched once it has asked.
//
// Threads: editor's thread only.
#pragma once

#include "editor/IButtonControl.h"

class IGUIResizeButtonControl : public IButtonControl
{
public:
  IGUIResizeButtonControl(IPlugBase* plug, int x, int y, int paramIdx, FramedBitmap bitmap, int width, int height,
                          int blendMethod = IChannelBlend::kBlendAlpha);
  ~IGUIResizeButtonControl() override;

  // The base's click (Alt included, no toggling); then the plug-in's BeforeEditorResize and
  // ResizeEditor to the button's size.
  void HandleMouseDown(int x, int y, const MouseModifiers& mods) override;

  int TargetWidth() const { return mWidth; }
  int TargetHeight() const { return mHeight; }

  // BeforeEditorResize, then ResizeEditor. True when the editor took the new size, and so
  // deleted its controls (the caller's own object included).
  static bool ResizeEditorOf(IPlugBase* plug, int width, int height);

protected:
  int mWidth, mHeight;
};
