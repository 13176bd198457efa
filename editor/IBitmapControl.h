// A control that shows one frame of a bitmap strip chosen by its value: the editor's
// background, its static images, and the base of the animated logo, the help button and
// the gain meter.
#pragma once

#include "editor/IControl.h"

class IBitmapControl : public IControl
{
public:
  // Rectangle (x, y, x + W, y + H / N): one stacked frame.
  IBitmapControl(IPlugBase* plug, int x, int y, int paramIdx, FramedBitmap bitmap,
                 int blendMethod = IChannelBlend::kBlendAlpha);
  ~IBitmapControl() override;

  // The frame of the value: 1 for fewer than two frames, else int((N - 1) * value + 0.5) + 1
  // limited to 1..N.
  bool DrawControl(IGraphics* graphics) override;
  LICE_GLBitmap* RenderGL(bool draw) override;
  void ReleaseGL() override {}

  const FramedBitmap& Bitmap() const { return mBitmap; }
  // The 1-based frame DrawControl shows for a value.
  static int FrameForValue(const FramedBitmap& bitmap, double value);
  // One stacked frame of the bitmap at (x, y): (x, y, x + W, y + H / N).
  static IRECT FrameRect(int x, int y, const FramedBitmap& bitmap);

protected:
  FramedBitmap mBitmap;
};
