// The drag and wheel behaviour every knob shares: a vertical (or horizontal) drag moves the
// value by the distance over the control's size, divided by the gearing; the wheel moves it
// by a hundredth a notch. Subclasses draw (IKnobMultiControl: one frame of a strip).
//
// Threads: input runs on the editor's thread; the value it changes is pushed to the
// plug-in through MarkChanged (which takes the plug-in mutex in SetParameterFromGUI).
#pragma once

#include "editor/IControl.h"

class IKnobControl : public IControl
{
public:
  enum Direction
  {
    kVertical = 0,
    kHorizontal = 1 // any non-zero value
  };

  // gearing: how many control heights (or widths) a full sweep of the value takes.
  IKnobControl(IPlugBase* plug, IRECT rect, int paramIdx, int direction = kVertical, double gearing = 4.0);
  ~IKnobControl() override;

  // Dragging up (or right) raises the value; Control or Shift make the steps ten times
  // finer. A control with no height (or width) to divide by, or no gearing, ignores drags.
  void HandleMouseDrag(int x, int y, int dx, int dy, const MouseModifiers& mods) override;
  // 0.01 a notch, 0.001 with Control or Shift; the surface sends no begin or end edit.
  void HandleMouseWheel(int x, int y, const MouseModifiers& mods, double delta) override;

  int Direction() const { return mDirection; }
  double Gearing() const { return mGearing; }

protected:
  int mDirection;
  double mGearing;
};
