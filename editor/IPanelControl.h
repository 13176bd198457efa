// A flat colour: fills whatever part of the editor is being repainted (the surface's clip
// rectangle) with its colour. The surface's background colour is one of these as control 0.
//
// Threads: editor's thread only.
#pragma once

#include "editor/IControl.h"

class IPanelControl : public IControl
{
public:
  // No parameter, blend {0, 1.0}. A null colour is the stock black.
  IPanelControl(IPlugBase* plug, IRECT rect, const IColor* colour);
  ~IPanelControl() override;

  bool DrawControl(IGraphics* graphics) override;
  LICE_GLBitmap* RenderGL(bool draw) override;
  void ReleaseGL() override {}

  const IColor& Colour() const { return mColor; }

protected:
  IColor mColor;
};
