// A two-frame bitmap button that a click inside it turns on (to its upper clamp limit)
// and nothing turns off again from the editor.
//
// Threads: editor's thread only.
#pragma once

#include "editor/IControl.h"

class IOneWayToggleButtonControl : public IControl
{
public:
  // One frame of the bitmap at (x, y); enabled.
  IOneWayToggleButtonControl(IPlugBase* plug, int x, int y, int paramIdx, FramedBitmap bitmap);
  ~IOneWayToggleButtonControl() override;

  // Nothing at all with Alt; the base's click; when enabled, a click inside at the lower
  // limit goes to the upper one, and the value is pushed.
  void HandleMouseDown(int x, int y, const MouseModifiers& mods) override;
  // As a click; answers false.
  bool HandleDoubleClick(int x, int y, const MouseModifiers& mods) override;
  bool DrawControl(IGraphics* graphics) override;
  LICE_GLBitmap* RenderGL(bool draw) override;
  void ReleaseGL() override {}

  bool IsEnabled() const { return mEnabled; }
  void SetEnabled(bool enabled) { mEnabled = enabled; }

protected:
  FramedBitmap mBitmap;
  bool mEnabled = true;
};
