// One curve of the graph: its legend text, colours, widths, scales, drawing options and two
// parallel value buffers x and y, which hold the curve's points ready to draw, in pixels of
// the graph's y-up canvas (the graph converts values when it places them).
//
// The curve draws nothing and takes no lock: the graph serialises every access under the
// plug-in mutex. x and y keep the same count (normally the point count); the constructor
// reserves one point more, so a scrolling push never allocates.
#pragma once

#include "dsp/ParamSmoother.h"
#include "platform/base/WDL_TypedBuf.h"

#include <array>
#include <memory>

// An undefined point: one whose x or y equals it exactly is not drawn and breaks no line.
constexpr double NoValueMarker = 1e16;

// R, G, B, A; drawing uses each int's low byte.
using GraphColour = std::array<int, 4>;

class GraphCurve4
{
public:
  static constexpr int kDescriptionBytes = 256; // 255 characters and the terminating zero

  explicit GraphCurve4(int pointCount);
  virtual ~GraphCurve4();
  GraphCurve4(const GraphCurve4&) = delete;
  GraphCurve4& operator=(const GraphCurve4&) = delete;

  // A fresh zero-filled buffer with text cut to 255 characters; null text drops it.
  void SetDescription(const char* text, const int colour[4]);
  const char* Description() const { return mDescription.get(); }

  // point count := n; x and y hold n zeros. A negative n counts as 0.
  void SetNumValues(int n);
  // Every x and y := NoValueMarker.
  void Clear();
  // Every y := v; x unchanged.
  void FillY(double v);
  void SetYScale(bool inDb, double min, double max);
  void SetXScale(bool logarithmic, double min, double max);
  // x[i] := min + i / (m - 1) (max - min) over the m values of x; one value sits at min.
  void SpreadX(double min, double max);
  // x[i] := i / (n - 1) width, n the point count; with one point x is 0.
  void SpreadXPixels(double width);
  // Only for exactly as many values as y: y := values, x spread over min..max.
  void SetYValuesLinearX(const WDL_TypedBuf<double>& values, double min, double max);
  // The point at index trunc((n - 1) t) := (x, y); nothing outside the stored points.
  void SetPointAt(double t, double x, double y);
  // Appends a point (y through the smoother when smooth pushes is on) and drops the oldest
  // once there are more than the point count.
  void PushValue(double x, double y);
  // x and y := copies of xs and ys, both cut to the shorter, so the two stay in step.
  void SetValues(const WDL_TypedBuf<double>& xs, const WDL_TypedBuf<double>& ys);
  void SetLimitToBounds(bool on) { mLimitToBounds = on; }

  // The drawing fields and points of another curve; the buffers keep their capacity, so a
  // steady copy allocates nothing. The smoother is not copied.
  void CopyForDrawing(const GraphCurve4& from);

  // ---- fields, read and written by the graph ------------------------------------------
  GraphColour mDescriptionColour = {0, 0, 0, 0};
  bool mYdB = false;
  double mMinY = 0.0;
  double mMaxY = 1.0;
  bool mDiscrete = false;
  bool mBars = false;
  bool mPolyline = false;
  bool mXdB = false;
  double mMinX = 0.0;
  double mMaxX = 1.0;
  std::array<float, 4> mColour = {0.0f, 0.0f, 0.0f, 1.0f}; // 0..1; the fourth stays 1, unused
  double mAlpha = 1.0;      // lines
  double mLineWidth = 1.0;  // pixels; negative hides the continuous line
  double mPointSize = 1.0;  // a point's side; stroke width of bars and polylines
  bool mBevelJoins = false;
  bool mPointsAdditive = false;
  bool mSmoothPushes = false;
  bool mFill = false;
  double mFillOrigin = 0.0; // fraction of the graph's height
  double mFillAlpha = 0.125; // fills and points
  double mFillAlphaUp = 0.0;
  double mFillUp = 0.0;     // non-zero: a second fill up to the top edge
  std::array<float, 4> mFillColour = {0.0f, 0.0f, 0.0f, 1.0f};
  bool mOwnFillColour = false;
  bool mSingleValueH = false;
  bool mSingleValueV = false;
  int mNumValues;
  WDL_TypedBuf<double> mXValues;
  WDL_TypedBuf<double> mYValues;
  WDL_TypedBuf<double> mColourWeights; // used only while it holds as many values as x
  bool mLimitToBounds = false;
  ParamSmoother mParamSmoother;

private:
  std::unique_ptr<char[]> mDescription;
};
