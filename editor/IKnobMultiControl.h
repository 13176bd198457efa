// A bitmap knob: one frame of a stacked strip chosen by the value (frame 1 at 0, the last
// at 1), turned by the drag and wheel of IKnobControl. The editor's four knobs.
#pragma once

#include "editor/IKnobControl.h"

class IKnobMultiControl : public IKnobControl
{
public:
  // The rectangle is one frame in size at (x, y).
  IKnobMultiControl(IPlugBase* plug, int x, int y, int paramIdx, FramedBitmap bitmap, int direction = kVertical,
                    double gearing = 4.0);
  ~IKnobMultiControl() override;

  bool DrawControl(IGraphics* graphics) override;
  LICE_GLBitmap* RenderGL(bool draw) override;
  void ReleaseGL() override {}

  const FramedBitmap& Bitmap() const { return mBitmap; }

protected:
  FramedBitmap mBitmap;
};
