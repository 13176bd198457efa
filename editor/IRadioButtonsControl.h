// A group of n bitmap buttons of which one is on: the value i / (n - 1) selects button i.
// The buttons are spread over the control's rectangle, vertically or horizontally, with the
// gap that leaves the first and the last at its two ends. Frame 1 of the button strip is
// "off", frame 2 "on". The editor's "BYPASS/WRITE" and "READ" buttons.
//
// Threads: editor's thread; ApplyPlugValue also from the host's threads.
#pragma once

#include "editor/IControl.h"

class IRadioButtonsControl : public IControl
{
public:
  // direction 1: side by side; any other: stacked. reverse puts button 0 at the far end.
  // A group needs two buttons to divide its span: with fewer a click changes nothing.
  IRadioButtonsControl(IPlugBase* plug, IRECT rect, int paramIdx, int count, FramedBitmap bitmap,
                       int direction = 0, bool reverse = false);
  ~IRadioButtonsControl() override;

  // The base's click; then, without Alt and for a left click, the button hit sets its
  // value. The value is pushed in either case, also when unchanged (a click in a gap).
  void HandleMouseDown(int x, int y, const MouseModifiers& mods) override;
  bool DrawControl(IGraphics* graphics) override;
  LICE_GLBitmap* RenderGL(bool draw) override;
  void ReleaseGL() override {}
  virtual void GetButtonRects(WDL_TypedBuf<IRECT>* out);

  int NButtons() const { return mRects.GetSize(); }
  // The button the value selects: int((n - 1) * value + 0.5) limited to 0..n - 1.
  int SelectedButton() const;

protected:
  WDL_TypedBuf<IRECT> mRects{4096};
  FramedBitmap mBitmap;
};
