// A knob drawn as a line from an inner to an outer radius around the rectangle's centre, at
// an angle between two limits (radians, 0 straight up, growing clockwise) set by the value.
//
// Threads: editor's thread only.
#pragma once

#include "editor/IKnobControl.h"

class IKnobLineControl : public IKnobControl
{
public:
  // The doubles are kept as floats; an outer radius of 0 is half the rectangle's width.
  // Blend {1, 1.0}.
  IKnobLineControl(IPlugBase* plug, IRECT rect, int paramIdx, const IColor* colour, double innerRadius = 0.0,
                   double outerRadius = 0.0, double minAngle = -0.75 * 3.14159265358979323846,
                   double maxAngle = 0.75 * 3.14159265358979323846, double gearing = 4.0, int direction = kVertical);
  ~IKnobLineControl() override;

  bool DrawControl(IGraphics* graphics) override;
  LICE_GLBitmap* RenderGL(bool draw) override;
  void ReleaseGL() override {}

protected:
  IColor mColor;
  float mMinAngle, mMaxAngle;
  float mInnerRadius, mOuterRadius;
};
