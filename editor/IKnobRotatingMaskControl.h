// A knob composed of three images of one size: a base, a mask rotated and added over it,
// and a top image rotated the same way over both; the angle (degrees) between two limits
// follows the value.
//
// Threads: editor's thread only.
#pragma once

#include "editor/IKnobControl.h"

class IKnobRotatingMaskControl : public IKnobControl
{
public:
  IKnobRotatingMaskControl(IPlugBase* plug, IRECT rect, int paramIdx, FramedBitmap base, FramedBitmap mask,
                           FramedBitmap top, double minAngle = -135.0, double maxAngle = 135.0,
                           int direction = kVertical, double gearing = 4.0);
  ~IKnobRotatingMaskControl() override;

  bool DrawControl(IGraphics* graphics) override;
  LICE_GLBitmap* RenderGL(bool draw) override;
  void ReleaseGL() override {}

protected:
  FramedBitmap mBase, mMask, mTop;
  double mMinAngle, mMaxAngle;
};
