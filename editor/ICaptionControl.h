// A value caption: a text control bound to a parameter that shows the parameter's current
// value (and, with show label, a space and its unit) every time it is drawn, so it follows
// the host, the plug-in and the knobs alike. With its prompt enabled a click opens the text
// field for typing a value.
//
// Threads: editor's thread; ApplyPlugValue (which marks it) also from the host's threads.
#pragma once

#include "editor/ITextControl.h"

class ICaptionControl : public ITextControl
{
public:
  // paramIdx must name an existing parameter; the prompt stays disabled until enabled.
  ICaptionControl(IPlugBase* plug, IRECT rect, int paramIdx, const IText* style, bool showLabel);
  ~ICaptionControl() override;

  // The base's click (time, Alt reset, right-click prompt); a left click that has not just
  // opened the prompt opens it.
  void HandleMouseDown(int x, int y, const MouseModifiers& mods) override;
  // Opens the prompt; no reset to the default.
  bool HandleDoubleClick(int x, int y, const MouseModifiers& mods) override;
  bool DrawControl(IGraphics* graphics) override;
  LICE_GLBitmap* RenderGL(bool draw) override;
  void ReleaseGL() override {}

  bool ShowLabel() const { return mShowLabel; }

protected:
  bool mShowLabel;
};
