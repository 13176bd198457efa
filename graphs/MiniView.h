// The overview strip of a spectrogram display: a strip of the graph's frame standing for a
// whole signal, with a white 2-pixel outline round the part of it the display shows, and a
// decimated copy of the signal's waveform laid out to fit the strip (fetched and drawn by
// the owner; Draw draws the outline only).
//
// The strip and the waveform are fractions of the frame's width and height, y growing
// upwards as in the graph's canvas; mouse positions (IsPointInside, DragToTranslation) are
// editor pixels, y downwards. Owned by its SpectrogramDisplay; used on the editor's thread.
#pragma once

#include "platform/base/WDL_TypedBuf.h"

struct VectorContext;

class MiniView
{
public:
  MiniView(int maxPoints, double x0, double y0, double x1, double y1);
  virtual ~MiniView();

  void Draw(VectorContext* context, int width, int height);
  bool IsPointInside(int x, int y, int width, int height) const;
  // The waveform reduced to maxPoints values, scaled to 80 % of the strip's height round
  // its middle line; a silent one is that middle line. Nothing for an empty input.
  void SetWaveform(const WDL_TypedBuf<double>& samples);
  void GetWaveform(WDL_TypedBuf<double>& out) const;
  void SetRange(double start, double end);
  double RangeStart() const { return mRangeStart; }
  double RangeEnd() const { return mRangeEnd; }
  // A mouse movement of dx pixels over a frame width wide, as a translation of the part
  // shown; 0 for a frame or a part of no width.
  double DragToTranslation(int dx, int width) const;

private:
  double mX0, mY0, mX1, mY1;
  int mMaxPoints;
  WDL_TypedBuf<double> mWaveform;
  double mRangeStart = 0.0;
  double mRangeEnd = 1.0;
};
