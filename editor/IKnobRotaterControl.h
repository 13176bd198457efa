// A knob drawn as one bitmap rotated about the rectangle's centre by an angle between two
// limits (radians) set by the value.
//
// Threads: editor's thread only.
#pragma once

#include "editor/IKnobControl.h"

class IKnobRotaterControl : public IKnobControl
{
public:
  // yOffset moves the rotation centre down the bitmap (pixels).
  IKnobRotaterControl(IPlugBase* plug, IRECT rect, int paramIdx, FramedBitmap bitmap,
                      double minAngle = -0.75 * 3.14159265358979323846,
                      double maxAngle = 0.75 * 3.14159265358979323846, int yOffset = 0, int direction = kVertical,
                      double gearing = 4.0);
  ~IKnobRotaterControl() override;

  bool DrawControl(IGraphics* graphics) override;
  LICE_GLBitmap* RenderGL(bool draw) override;
  void ReleaseGL() override {}

protected:
  FramedBitmap mBitmap;
  double mMinAngle, mMaxAngle;
  int mYOffset;
};
