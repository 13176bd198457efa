// A two-frame bitmap button that flips between its clamp limits on every click inside it:
// frame 2 at the upper limit, frame 1 otherwise. It can be disabled.
//
// Threads: editor's thread only.
#pragma once

#include "editor/IControl.h"

class IToggleButtonControl : public IControl
{
public:
  // One frame of the bitmap at (x, y); enabled.
  IToggleButtonControl(IPlugBase* plug, int x, int y, int paramIdx, FramedBitmap bitmap);
  ~IToggleButtonControl() override;

  // The base's click; then, unless Alt, disabled or a right click: inside the rectangle the
  // value goes to the lower limit, or to the upper one when it was at the lower; pushed
  // (also for a click outside).
  void HandleMouseDown(int x, int y, const MouseModifiers& mods) override;
  bool HandleDoubleClick(int x, int y, const MouseModifiers& mods) override;
  bool DrawControl(IGraphics* graphics) override;
  LICE_GLBitmap* RenderGL(bool draw) override;
  void ReleaseGL() override {}

  bool IsEnabled() const { return mEnabled; }
  void SetEnabled(bool enabled) { mEnabled = enabled; }

  // Frame 2 when value equals the upper clamp limit, else frame 1 (the one-way toggle too).
  static bool DrawToggle(IControl* control, IGraphics* graphics, FramedBitmap* bitmap);

protected:
  FramedBitmap mBitmap;
  bool mEnabled = true;
};
