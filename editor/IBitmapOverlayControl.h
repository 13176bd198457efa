// A switch that shows its bitmap only while on (value 0.5 and above); while off it draws
// nothing and is hit over another rectangle (the overlay target), so a click there brings
// the overlay up.
//
// Threads: editor's thread only.
#pragma once

#include "editor/ISwitchControl.h"

class IBitmapOverlayControl : public ISwitchControl
{
public:
  IBitmapOverlayControl(IPlugBase* plug, int x, int y, int paramIdx, FramedBitmap bitmap, IRECT overlayTarget,
                        int blendMethod = IChannelBlend::kBlendAlpha);
  ~IBitmapOverlayControl() override;

  // Off: the target rectangle becomes the overlay target, nothing is drawn (true). On: the
  // target rectangle is the control's and the bitmap is drawn.
  bool DrawControl(IGraphics* graphics) override;
  LICE_GLBitmap* RenderGL(bool draw) override;
  void ReleaseGL() override {}

protected:
  IRECT mOverlayTarget;
};
