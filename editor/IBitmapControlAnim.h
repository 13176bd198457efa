// An animated bitmap that is painted every frame: its frame follows the wall clock as the
// logo's does (IBitmapControlAnim2), and every painting pushes its value to the plug-in.
//
// Threads: editor's thread only.
#pragma once

#include "editor/IBitmapControl.h"

class IBitmapControlAnim : public IBitmapControl
{
public:
  IBitmapControlAnim(IPlugBase* plug, int x, int y, int paramIdx, FramedBitmap bitmap, double rate, bool pingPong,
                     bool easing, int blendMethod = IChannelBlend::kBlendAlpha);
  ~IBitmapControlAnim() override;

  // The clock's frame, then MarkChanged(true) (the unchanged value pushed when bound).
  bool DrawControl(IGraphics* graphics) override;
  LICE_GLBitmap* RenderGL(bool draw) override;
  void ReleaseGL() override {}
  bool CheckDirty() override { return true; }

protected:
  double mRate;
  bool mPingPong;
  bool mEasing;
};
