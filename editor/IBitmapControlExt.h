// A bitmap control whose frame is set from outside (by IRadioButtonsControlExt for the
// frames linked to its buttons) instead of by its value.
//
// Threads: editor's thread only.
#pragma once

#include "editor/IBitmapControl.h"

class IBitmapControlExt : public IBitmapControl
{
public:
  IBitmapControlExt(IPlugBase* plug, int x, int y, int paramIdx, FramedBitmap bitmap,
                    int blendMethod = IChannelBlend::kBlendAlpha);
  ~IBitmapControlExt() override;

  // A frame beyond the strip draws nothing and answers false.
  bool DrawControl(IGraphics* graphics) override;
  LICE_GLBitmap* RenderGL(bool draw) override;
  void ReleaseGL() override {}

  int ExternalFrame() const { return mExternalFrame; }
  void SetExternalFrame(int frame) { mExternalFrame = frame; } // 1-based

protected:
  int mExternalFrame = 1;
};
