// An animated bitmap: the frame follows the wall clock (rate cycles a second, optionally
// forwards and back, optionally eased with a cosine), and the control is repainted only
// when the frame changes. The editor's logo.
//
// Threads: editor's thread only (CheckDirty and DrawControl run on the timer).
#pragma once

#include "editor/IBitmapControl.h"

#include <cstdint>

class IBitmapControlAnim2 : public IBitmapControl
{
public:
  // No parameter, blend {0, 1.0}.
  IBitmapControlAnim2(IPlugBase* plug, int x, int y, FramedBitmap bitmap, double rate, bool pingPong, bool easing);
  ~IBitmapControlAnim2() override;

  bool DrawControl(IGraphics* graphics) override;
  LICE_GLBitmap* RenderGL(bool draw) override;
  void ReleaseGL() override {}
  // Updates the frame from the clock; dirty exactly when it differs from the one drawn last.
  bool CheckDirty() override;

  // The frame (0-based) at a clock reading. A strip of fewer than two frames, or a rate that
  // gives no period of at least a millisecond (0, negative, not a number, above 1000 a
  // second), stays on the first frame.
  int FrameAt(uint64_t nowMs) const;
  // The same for any strip of that many frames (IBitmapControlAnim's frames too).
  static int AnimationFrameAt(int frames, double rate, bool pingPong, bool easing, uint64_t nowMs);
  int CurrentFrame() const { return mCurrentFrame; }
  int LastDrawnFrame() const { return mLastDrawnFrame; }

protected:
  void UpdateFrame();

  double mRate;
  bool mPingPong;
  bool mEasing;
  int mCurrentFrame = 0;
  int mLastDrawnFrame = 0;
};
