// A fader: a handle bitmap that travels along a track of a given length, horizontal or
// vertical (the top is 1). A click or a drag puts the handle's middle under the pointer; the
// wheel nudges it. With only-handle it is hit on its handle alone.
//
// Threads: editor's thread only.
#pragma once

#include "editor/IControl.h"

class IFaderControl : public IControl
{
public:
  enum Direction
  {
    kVertical = 0,
    kHorizontal = 1 // any non-zero value
  };

  // Horizontal: the track is (x, y, x + length, y + handle H) and the handle's size its W;
  // vertical: (x, y, x + handle W, y + length) and its H.
  IFaderControl(IPlugBase* plug, int x, int y, int length, int paramIdx, FramedBitmap handle,
                int direction = kVertical, bool onlyHandle = false);
  ~IFaderControl() override;

  void HandleMouseDown(int x, int y, const MouseModifiers& mods) override;
  void HandleMouseDrag(int x, int y, int dx, int dy, const MouseModifiers& mods) override;
  // 0.01 a notch, 0.001 with Control or Shift (pushed).
  void HandleMouseWheel(int x, int y, const MouseModifiers& mods, double delta) override;
  bool DrawControl(IGraphics* graphics) override;
  LICE_GLBitmap* RenderGL(bool draw) override;
  void ReleaseGL() override {}
  bool HitTest(int x, int y) override;

  // Where the handle lies for a value (negative: the current one).
  IRECT HandleRect(double value = -1.0) const;
  // The value that puts the handle's middle at the point, pushed (limited to 0..1). A track
  // no longer than its handle has nowhere to travel: nothing changes.
  virtual void SnapToPoint(int x, int y);

  int Length() const { return mLength; }
  int HandleSize() const { return mHandleSize; }

protected:
  bool Horizontal() const { return mDirection != kVertical; }

  int mLength;
  int mHandleSize;
  FramedBitmap mHandle;
  int mDirection;
  bool mOnlyHandle;
};
