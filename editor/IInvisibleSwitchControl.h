// A switch with no image of its own over a rectangle (a part of the background that acts as
// a button): each click flips the value between 0 and 1.
//
// Threads: editor's thread only.
#pragma once

#include "editor/IControl.h"

class IInvisibleSwitchControl : public IControl
{
public:
  // Blend {1, 1.0}; the prompt disabled.
  IInvisibleSwitchControl(IPlugBase* plug, IRECT rect, int paramIdx);
  ~IInvisibleSwitchControl() override;

  // The base's click; then, unless Alt, 1 below 0.5 and 0 from there (pushed).
  void HandleMouseDown(int x, int y, const MouseModifiers& mods) override;
  // Draws nothing.
  bool DrawControl(IGraphics* graphics) override;
  LICE_GLBitmap* RenderGL(bool draw) override;
  void ReleaseGL() override {}
};
