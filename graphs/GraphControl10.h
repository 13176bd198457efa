// The editor control that shows curves on axes: the plug-in's spectrum graph of the main
// signal, the side-chain and the result. It paints nothing into the editor's draw bitmap;
// it draws itself with the vector kit into its own GPU bitmap, which the surface composites
// over the control's rectangle (RenderGL).
//
// Coordinates: the curves' stored points are pixels of the graph's canvas, whose y grows
// upward on screen (y = 0 is the bottom edge); mouse positions arrive in editor pixels (y
// down) and reach the custom controls local to the graph's top-left corner.
//
// Threads and locks:
// - Set-up, style and axis operations leave exclusion to their caller; the plug-in calls
//   them from its constructor and from its reset and parameter handling, which hold the
//   plug-in mutex.
// - Value operations may run on the audio thread inside a block; each takes the plug-in's
//   (recursive) mutex while it changes a curve and allocates nothing once the graph's
//   scratch buffers have their working size (reserved by the constructor for the
//   plug-in's feed).
// - The spectrum feeds only keep their values (the plug-in feeds every hop, editor open or
//   not); a kept feed is placed under the plug-in mutex when its curve is next read or
//   changed, a frame is read, or state that placing reads changes (size, scales, bounds,
//   factors, point count). A curve therefore always reads as if every feed had been placed
//   when it was made. Set-up and style operations take the mutex for that alone.
// - RenderGL runs on the editor's thread with the view's context current and the surface
//   mutex held. It takes the plug-in mutex only while it copies what a frame shows (points,
//   styles, axes) into its own frame record, never across OpenGL calls: the vector context,
//   its shaders and font are made, and the frame drawn, outside it, so an audio block never
//   waits for the GPU or for software GL.
// - Redraw pending is written by the audio thread and read by the editor's: an atomic.
#pragma once

#include "dsp/ParamSmoother.h"
#include "editor/IControl.h"
#include "graphs/GraphAxis.h"
#include "graphs/GraphCurve4.h"
#include "graphs/GraphFrame.h"
#include "platform/vg/VectorKit.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

class CWSpectrogram3;
class GraphCustomControl;
class GraphCustomDrawer;
class LICE_GL_SysBitmap;
class SpectrogramDisplay;
class SpectrogramDisplayScroll;
class SpectrogramDisplayScroll2;

// Text in the face "font" at (x, y), size x scale, aligned by the kit's bits (horizontal |
// vertical), in the low bytes of the four colour ints; the state is pushed and popped.
void DrawGraphText(VectorContext* vg, const char* text, const int colour[4], int hAlign, int vAlign, double x,
                   double y, double size, double scale);

class GraphControl10 : public IControl
{
public:
  static constexpr double kLabelSize = 14.0; // times an axis' font scale
  static constexpr double kLabelGap = 2.8;   // pixels between a label and its anchor

  // curveCount curves of pointCount points; editor is not kept. fontPath (null or "" for
  // none) is registered under the face name "font" on the first frame.
  GraphControl10(IPlugBase* plug, IGraphics* editor, IRECT rect, int paramIdx, int curveCount, int pointCount,
                 const char* fontPath);
  // Deletes curves, axes and views; makes no OpenGL call (there may be no context): the
  // surface releases the GL objects through ReleaseGL before its controls are deleted.
  ~GraphControl10() override;

  // ---- IControl ------------------------------------------------------------------------
  // Positions reach the custom controls local to the graph (x - left, y - top).
  void HandleMouseDown(int x, int y, const MouseModifiers& mods) override;
  void HandleMouseUp(int x, int y, const MouseModifiers& mods) override;
  void HandleMouseDrag(int x, int y, int dx, int dy, const MouseModifiers& mods) override;
  // Forwarded only when the base accepts the double click.
  bool HandleDoubleClick(int x, int y, const MouseModifiers& mods) override;
  void HandleMouseWheel(int x, int y, const MouseModifiers& mods, double delta) override;
  // The last custom control's answer; false without custom controls.
  bool HandleKey(int x, int y, EditorKey key, const MouseModifiers& mods) override;
  void HandleMouseOver(int x, int y, const MouseModifiers& mods) override;
  void HandleMouseOut() override;
  bool DrawControl(IGraphics* graphics) override; // nothing into the draw bitmap
  // draw false: the current bitmap. Clean with a bitmap: the bitmap, without the lock.
  // Otherwise a frame is drawn when redraw is pending; null while disabled or before the
  // first frame.
  LICE_GLBitmap* RenderGL(bool draw) override;
  // Images, vector context and GPU bitmap released (context current); the next RenderGL
  // makes them again and redraws.
  void ReleaseGL() override;
  // The graph reaches the screen through RenderGL on every frame, never through the
  // surface's dirty area.
  bool CheckDirty() override { return false; }
  void Tick() override; // every custom control's Tick

  // ---- set-up --------------------------------------------------------------------------
  void SetClearColor(int r, int g, int b, int a);
  void SetBounds(double x0, double y0, double x1, double y1);
  void SetXScale(bool logarithmic, double min, double max);
  void SetYScaleFactor(double factor);
  void SetAutoAdjust(bool on, double coefficient);
  void SetSeparator(const int colour[4], double width);
  void SetEnabled(bool enabled) { mEnabled = enabled; }
  // Resizes every curve; under the plug-in mutex, since the buffers the feed writes move.
  void SetNumPoints(int n);
  void SetNumPoints2(int n) { SetNumPoints(n); }
  // Width and height truncated to multiples of 4; a vertical axis that follows the right
  // edge moves with it.
  void Resize(int width, int height);
  void SetBackgroundImage(LICE_IBitmap* bitmap);
  void SetOverlayImage(LICE_IBitmap* bitmap);
  void SetCenteredPoints(bool on) { mCenteredPoints = on; }
  void SetRecreatePointImage(bool on) { mRecreatePointImage = on; }
  void SetNeedsRedraw(bool on) { mRedrawPending.store(on); }
  void GetSize(int* width, int* height) const;
  int NumPoints() const { return mNumPoints; }
  // Registers the file under the face "font" with the current vector context (editor's
  // thread, context current).
  void LoadFont(const char* path);
  // Destroys the vector context alone (context current).
  void DeleteVectorContext();

  // ---- axes (no lock; each replaces and deletes the axis it replaces) ------------------
  // Label positions over 0 .. the graph's x maximum.
  void SetHorizontalAxis(const AxisLabelText* labels, int count, bool logarithmic, const int lineColour[4],
                         const int labelColour[4], double y, double fontScale, const int* shadowColour,
                         const int* secondLineColour);
  // Label positions over the graph's x minimum .. x maximum.
  void SetHorizontalAxisRanged(const AxisLabelText* labels, int count, bool logarithmic, const int lineColour[4],
                               const int labelColour[4], double y, double fontScale, const int* shadowColour,
                               const int* secondLineColour);
  // New labels with the existing axis' look (its shadow and second line drawn from now
  // on); nothing without a horizontal axis.
  void ReplaceHorizontalAxisLabels(const AxisLabelText* labels, int count);
  void RemoveHorizontalAxis();
  // Label positions over the first curve's y range (-40 .. 40 without curves).
  void SetVerticalAxis(const AxisLabelText* labels, int count, const int lineColour[4], const int labelColour[4],
                       const int* shadowColour, double offset, double x, double fontScale, bool rightAligned,
                       const int* secondLineColour, bool followsRightEdge);
  void SetVerticalAxisRanged(const AxisLabelText* labels, int count, const int lineColour[4],
                             const int labelColour[4], double min, double max, double offset, double fontScale,
                             const int* shadowColour, bool rightAligned, const int* secondLineColour,
                             bool followsRightEdge);
  void SetVerticalAxisRangedAt(const AxisLabelText* labels, int count, const int lineColour[4],
                               const int labelColour[4], double min, double max, double offset, double x,
                               double fontScale, const int* shadowColour, bool rightAligned,
                               const int* secondLineColour, bool followsRightEdge);
  void RemoveVerticalAxis();
  const GraphAxis* HorizontalAxis() const { return mHAxis.get(); }
  const GraphAxis* VerticalAxis() const { return mVAxis.get(); }
  // Colours copied; each label at (atof(value) - min) / (max - min), not clamped. A range
  // with min = max (or not a number) places no labels.
  static void FillAxisLabels(GraphAxis* axis, const AxisLabelText* labels, int count, const int lineColour[4],
                             const int labelColour[4], double min, double max, const int* shadowColour,
                             const int* secondLineColour);

  // ---- curve styles (an index outside the curves is ignored) ---------------------------
  void SetCurveDescription(int curve, const char* text, const int colour[4]);
  void SetCurveColor(int curve, int r, int g, int b);
  void SetCurveAlpha(int curve, double alpha);
  void SetCurveLineWidth(int curve, double width);
  void SetCurveBevelJoins(int curve, bool on);
  void SetCurveSmoothPush(int curve, bool on);
  void SetCurveFill(int curve, bool on, double origin);
  void SetCurveFillColor(int curve, int r, int g, int b);
  void SetCurveFillAlpha(int curve, double alpha);
  void SetCurveFillAlphaUp(int curve, double alpha);
  void SetCurvePointSize(int curve, double size);
  void SetCurvePointsAdditive(int curve, bool on);
  void SetCurveXScale(int curve, bool logarithmic, double min, double max);
  void SetCurveYScale(int curve, bool inDb, double min, double max);
  void SetCurveDrawMode(int curve, bool discrete, bool bars, bool polyline);
  void SetCurveSingleValueH(int curve, bool on);
  void SetCurveSingleValueV(int curve, bool on);
  void SetCurveLimitToBounds(int curve, bool on);

  // ---- values (plug-in mutex; an index outside the curves is ignored) ------------------
  // One value at position t (0..1) of the curve's points.
  void SetCurvePoint(int curve, double t, double value);
  // The plug-in's feed: dB magnitudes of a bufferSize frame warped onto a log axis, the
  // maxima of every 1 / keepFraction (from floor) placed over the points. Rates that are not
  // finite and positive, and an empty spectrum, place nothing.
  void SetCurveSpectrumPeaks(int curve, const WDL_TypedBuf<double>& magnitudesDb, int bufferSize,
                             double sampleRate, double keepFraction, double floor);
  // As SetCurveSpectrumPeaks, keeping each group's value of largest magnitude, no floor.
  void SetCurveSpectrum(int curve, const WDL_TypedBuf<double>& magnitudes, int bufferSize, double sampleRate,
                        double keepFraction);
  // x spread over the graph's x range, every y := value, both unconverted: the marker
  // blanks the curve.
  void SetCurveSingleValue(int curve, double value);
  void SetCurveSingleValue2(int curve, double value) { SetCurveSingleValue(curve, value); }
  void SetCurveYValues(int curve, const WDL_TypedBuf<double>& values);
  // Nothing for fewer values than points.
  void SetCurveValues(int curve, const WDL_TypedBuf<double>& values);
  void SetCurveValuesCleared(int curve, const WDL_TypedBuf<double>& values);
  // Only values at least one pixel apart, and always the last one at t = 1.
  void SetCurveValuesSparse(int curve, const WDL_TypedBuf<double>& values);
  // One extreme value per half pixel.
  void SetCurveValuesPeaks(int curve, const WDL_TypedBuf<double>& values, bool centred);
  // The samples decimated to the point count (peaks, or the waveform's extremes).
  void SetCurveSamples(int curve, const WDL_TypedBuf<double>& samples, bool waveform);
  void SetCurveValuesDecimated(int curve, const WDL_TypedBuf<double>& values, bool waveform);
  void SetCurveFirstPoint(int curve, double value);
  void SetCurveFirstPoint2(int curve, double value) { SetCurveFirstPoint(curve, value); }
  // Scrolls the curve left by one point and puts the value at the right edge.
  void PushCurveValue(int curve, double value);
  // Discrete points in the curve's scales; pairs beyond the shorter buffer or the curve's
  // points are not used.
  void SetCurveXY(int curve, const WDL_TypedBuf<double>& xs, const WDL_TypedBuf<double>& ys);
  void SetCurveXYSquare(int curve, const WDL_TypedBuf<double>& xs, const WDL_TypedBuf<double>& ys, bool square,
                        bool byWidth, bool centre);
  void SetCurveXYWeighted(int curve, const WDL_TypedBuf<double>& xs, const WDL_TypedBuf<double>& ys,
                          const WDL_TypedBuf<double>& weights);
  void SetCurveColorWeights(int curve, const WDL_TypedBuf<double>& weights);

  // ---- spectrogram views (the plug-in makes none; GraphControl10Views.cpp) -------------
  // Each replaces (and deletes) the view of its kind with a new one showing the store in
  // the rectangle (fractions of the graph's width and height, y up). Set-up: no lock.
  void SetSpectrogramView(CWSpectrogram3* spectrogram, double x0, double y0, double x1, double y1);
  void SetScrollingView(CWSpectrogram3* spectrogram, double x0, double y0, double x1, double y1);
  void SetScrollingView2(CWSpectrogram3* spectrogram, double x0, double y0, double x1, double y1);
  SpectrogramDisplay* GetSpectrogramView() const { return mSpectrogramView; }
  SpectrogramDisplayScroll* GetScrollingView() const { return mScrollingView; }
  SpectrogramDisplayScroll2* GetScrollingView2() const { return mScrollingView2; }
  // The still view's MarkChanged (a, b) and each scrolling view's MarkChanged (a).
  void MarkSpectrogramChanged(bool dataChanged, bool refreshBackground);
  // Each scrolling view's MarkColorMapChanged.
  void MarkColorMapChanged(bool changed);

  // ---- custom drawers and controls (not owned) -----------------------------------------
  void AddCustomDrawer(GraphCustomDrawer* drawer);
  void AddCustomControl(GraphCustomControl* control);

  // ---- conversions (no lock) -----------------------------------------------------------
  // Values to pixels of a canvas of that width or height, in the curve's scales; the
  // marker stays the marker. y includes the auto-adjust and y scale factors.
  double CurveXToPixels(const GraphCurve4& curve, double x, double width) const;
  double CurveYToPixels(const GraphCurve4& curve, double y, double height) const;
  double BoundsToX(double x) const;
  double BoundsToY(double y) const;
  static double MillisToX(long milliseconds, int a, int b);
  // "(%g, %g)\n" on stderr: the editor position (x, y) in the drawing bounds.
  void PrintMousePosition(int x, int y) const;
  void DrawLabel(const char* text, const int colour[4], int hAlign, int vAlign, double x, double y, double size,
                 double scale);

  // ---- state for the builder and tests -------------------------------------------------
  int NumCurves() const { return int(mCurves.size()); }
  // The curve (null outside the curves) with its kept feed placed; the caller serialises
  // what it does with it as the graph's own operations do.
  GraphCurve4* Curve(int curve) const;
  bool RedrawPending() const { return mRedrawPending.load(); }
  bool Enabled() const { return mEnabled; }
  double XMin() const { return mMinX; }
  double XMax() const { return mMaxX; }
  bool XLogarithmic() const { return mXdB; }
  double AutoAdjustFactor() const { return mAutoAdjustFactor; }
  const std::array<float, 4>& ClearColour() const { return mClearColour; }
  VectorContext* Context() const { return mVg; }
  // The frame record the last drawing read (tests check what a frame showed).
  const GraphFrame& LastFrame() const { return mFrame; }
  // Copies what a frame shows into the frame record under the plug-in mutex, runs the
  // auto-adjust step and clears redraw pending. Editor's thread.
  void ReadFrame();
  // Sends the frame record to the kit, StartFrame to FinishFrame, without the mutex: what
  // RenderGL does after the bitmap is cleared (tests draw through a recording context).
  void DrawFrame(VectorContext* vg);
  // The clear colour as the GPU bitmap's colour word: red in the lowest byte, then green,
  // blue and alpha, each trunc(255 c).
  static uint32_t PackedClearColour(const std::array<float, 4>& rgba);

private:
  // The views' share of a frame. PrepareViews runs inside ReadFrame, under the plug-in
  // mutex: the views copy what they show out of their stores, and the scrolling views move
  // due lines into theirs and take their shift. The rest runs without the lock, context
  // current: UploadViews makes the images (true when a view asks for another frame),
  // DrawViews and DrawViewsMiniView draw, ReleaseViews forgets the context.
  void PrepareViews(int width);
  bool UploadViews(VectorContext* vg);
  void DrawViews(int width, int height);
  void DrawViewsMiniView(int width, int height);
  void ReleaseViews();
  void DeleteViews();

  // A spectrum feed not yet placed: its values and parameters.
  struct KeptSpectrum
  {
    bool kept = false;
    WDL_TypedBuf<double> values;
    int bufferSize = 0;
    double sampleRate = 0.0;
    double keepFraction = 0.0;
    bool hasFloor = false;
    double floor = 0.0;
  };

  WDL_Mutex* PlugMutex() const;
  // The curve, or null for an index outside the curves, without placing its kept feed.
  GraphCurve4* CurveOrNull(int curve) const;
  // The curve with its kept feed placed (plug-in mutex; the caller holds it across its
  // change, so no feed can slip in between).
  GraphCurve4* At(int curve) const;
  // Kept feeds placed: the curve's, or every curve's before a change of what placing reads.
  // Placing from a const read is lazy evaluation: what the curve shows does not change,
  // hence the mutable scratch and kept feeds.
  void PlaceKept(int curve) const;
  void PlaceAllKept() const;
  // A change of state that placing reads: kept feeds placed first, in the same hold of the
  // mutex, so none is placed later with the new state.
  template <class Change>
  void ChangePlacing(Change change)
  {
    WDL_MutexLock lock(PlugMutex());
    PlaceAllKept();
    change();
  }
  void Changed(bool dirty);
  // A style change of one curve; nothing at all for an index outside the curves.
  template <class Change>
  void StyleCurve(int curve, bool dirty, Change change)
  {
    WDL_MutexLock lock(PlugMutex());
    if (GraphCurve4* c = At(curve))
    {
      change(*c);
      Changed(dirty);
    }
  }
  void PlacePoint(GraphCurve4& curve, double t, double value) const;
  // values[i] at t = i / (k - 1) of k.
  void PlaceSpread(GraphCurve4& curve, const WDL_TypedBuf<double>& values) const;
  // The spectrum feeds: maxima from floor, or (without one) the values of largest magnitude.
  // Kept for later placing.
  void PlaceSpectrum(int curve, const WDL_TypedBuf<double>& magnitudes, int bufferSize, double sampleRate,
                     double keepFraction, const double* floor);
  // Warps, decimates and places one kept feed.
  void PlaceSpectrumNow(GraphCurve4& c, const KeptSpectrum& feed) const;
  void PlaceDecimated(int curve, const WDL_TypedBuf<double>& in, bool waveform, bool byHalving);
  void PlaceXY(GraphCurve4& c, const WDL_TypedBuf<double>& xs, const WDL_TypedBuf<double>& ys, double xSide,
               double ySide, double xShift);
  void StoreHorizontalAxis(std::unique_ptr<GraphAxis> axis);
  void StoreVerticalAxis(std::unique_ptr<GraphAxis> axis);
  void AutoAdjust();

  // ---- drawing (GraphControl10Drawing.cpp; editor's thread, context current) -----------
  bool EnsureVectorContext();
  // One frame: the frame record read, images and GPU bitmap made, the bitmap cleared, the
  // record drawn.
  void DrawGraph();
  int ImageFromBitmap(LICE_IBitmap* bitmap);
  void DrawImage(VectorContext* vg, int image);
  void DrawCurve(VectorContext* vg, const GraphCurve4& curve);
  void DrawCurveLine(VectorContext* vg, const GraphCurve4& curve);
  void DrawFillUnder(VectorContext* vg, const GraphCurve4& curve);
  void DrawSingleValue(VectorContext* vg, const GraphCurve4& curve, bool horizontal);
  void DrawPoints(VectorContext* vg, const GraphCurve4& curve);
  void DrawBars(VectorContext* vg, const GraphCurve4& curve);
  void DrawPolyline(VectorContext* vg, const GraphCurve4& curve);
  void DrawAxisLines(VectorContext* vg, const GraphAxis& axis, bool horizontal);
  void DrawAxisLabels(VectorContext* vg, const GraphAxis& axis, bool horizontal);
  void DrawLegend(VectorContext* vg);
  void DrawSeparator(VectorContext* vg);
  static void ApplyCurveStyle(VectorContext* vg, const GraphCurve4& curve);
  static void ApplyPointWeight(VectorContext* vg, const GraphCurve4& curve, double w);
  double HorizontalLabelX(const GraphAxis& axis, double p) const;
  double VerticalLabelY(const GraphAxis& axis, double p) const;

  bool mEnabled = true;
  double mBoundsX0 = 0.0, mBoundsY0 = 0.0, mBoundsX1 = 1.0, mBoundsY1 = 1.0;
  int mNumPoints;
  int mNumCurves;
  std::vector<std::unique_ptr<GraphCurve4>> mCurves;
  bool mAutoAdjust = false;
  ParamSmoother mAutoAdjustParamSmoother{10, 1.0, 0.9};
  double mAutoAdjustFactor = 1.0;
  double mYScaleFactor = 1.0;
  std::array<float, 4> mClearColour = {0.0f, 0.0f, 0.0f, 1.0f};
  VectorContext* mVg = nullptr;
  std::atomic<bool> mRedrawPending{true};
  bool mSeparator = false;
  double mSeparatorWidth = 1.0;
  GraphColour mSeparatorColour = {0, 0, 0, 0};
  bool mXdB = false;
  double mMinX = 0.0;
  double mMaxX = 1.0;
  std::unique_ptr<GraphAxis> mHAxis;
  std::unique_ptr<GraphAxis> mVAxis;
  WDL_String mFontPath;
  SpectrogramDisplay* mSpectrogramView = nullptr;
  SpectrogramDisplayScroll* mScrollingView = nullptr;
  SpectrogramDisplayScroll2* mScrollingView2 = nullptr;
  std::vector<GraphCustomDrawer*> mCustomDrawers;
  std::vector<GraphCustomControl*> mCustomControls;
  LICE_IBitmap* mBgBitmap = nullptr;
  int mBgImage = 0;
  LICE_IBitmap* mOverlayBitmap = nullptr;
  int mOverlayImage = 0;
  int mPointImage = -1;
  bool mResized = false;
  bool mCenteredPoints = false;
  bool mRecreatePointImage = false;
  bool mFontLoaded = false;
  LICE_GL_SysBitmap* mBitmap = nullptr;

  // Bumped by every axis change, so a frame copies the axes' texts only when they changed.
  unsigned mAxesVersion = 1;
  // Scratch of the value operations, reserved for the plug-in's feed.
  mutable WDL_TypedBuf<double> mWarped;
  mutable WDL_TypedBuf<double> mDecimated;
  // The log axis positions of the last feed's warp, made again only when its count or
  // its ends change (every curve of every hop shares them).
  mutable WDL_TypedBuf<double> mWarpPositions;
  mutable double mWarpLowest = 0.0;
  mutable double mWarpHighest = 0.0;
  // One per curve, reserved like the scratch; touched only under the plug-in mutex.
  mutable std::vector<KeptSpectrum> mKeptSpectra;
  // What the current frame draws; filled by ReadFrame.
  GraphFrame mFrame;
};
