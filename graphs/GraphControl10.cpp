// The graph's model: construction, set-up, axes, curve styles, the value operations the
// audio side feeds curves through, input forwarding and the frame record. Drawing is in
// GraphControl10Drawing.cpp.
#include "graphs/GraphControl10.h"

#include "dsp/DspArithmetic.h"
#include "dsp/DspResample.h"
#include "dsp/DspUtils.h"
#include "framework/IPlugBase.h"
#include "graphs/GraphCustomControl.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace
{
// The plug-in's feed warps 1024 values of each curve; a few times that fits every rate
// without growing on the audio thread.
constexpr int kFeedScratchValues = 4096;
// Without curves a vertical axis spans this range.
constexpr double kDefaultAxisMin = -40.0;
constexpr double kDefaultAxisMax = 40.0;

// Position t of point i of m: i / (m - 1), and 0 for a single point instead of 0 / 0.
double PointPosition(int i, int m)
{
  // Five points land at t = 0, 0.25, 0.5, 0.75 and 1, so the first and last values sit exactly on
  // the two ends of the graph.
  return (m > 1) ? double(i) / double(m - 1) : 0.0;
}

// Decimation writes the kept count's slots, but a keep fraction whose running sum falls
// short of a whole count leaves the last unwritten: emptied first, that slot reads 0 rather
// than whatever another curve's feed left there, so a feed's points depend on that feed
// alone (which lets a kept feed be placed later, or be replaced). Keeps the capacity.
void EmptyForDecimation(WDL_TypedBuf<double>& scratch)
{
  scratch.Resize(0);
}

// NaN passes through unchanged, since both comparisons are false for it; infinities end up at 0 or
// 1.
double Clamp01(double v)
{
  return std::min(std::max(v, 0.0), 1.0);
}

// 255 becomes 1.0 and 128 about 0.502. The bytes are not range-checked, so callers keep them
// within 0..255. Transparency is held apart from the colour, in the curve's alpha fields.
std::array<float, 4> OpaqueFromBytes(int r, int g, int b)
{
  return {float(r / 255.0), float(g / 255.0), float(b / 255.0), 1.0f};
}
} // namespace

// A negative curve count becomes 0, which leaves a graph without curves on which the curve setters
// here do nothing. A null font path becomes an empty string, because constructing a std::string
// from null is undefined.
GraphControl10::GraphControl10(IPlugBase* plug, IGraphics* editor, IRECT rect, int paramIdx, int curveCount,
                               int pointCount, const char* fontPath)
  : IControl(plug, rect, paramIdx, IChannelBlend(IChannelBlend::kBlendAlpha, 1.0f)),
    mNumPoints(pointCount),
    mNumCurves(std::max(curveCount, 0)),
    mFontPath(fontPath ? fontPath : "")
{
  (void)editor;
  // Curves are numbered from 0 in creation order, and that number is the index the setters take.
  // The curve vector owns them.
  for (int i = 0; i < mNumCurves; ++i) mCurves.emplace_back(new GraphCurve4(pointCount));
  mWarped.Reserve(kFeedScratchValues);
  mDecimated.Reserve(kFeedScratchValues);
  mWarpPositions.Reserve(kFeedScratchValues);
  // One kept feed per curve, under the same index. PlaceKept and PlaceSpectrum index this vector
  // after checking against mCurves alone, so the two sizes must stay equal.
  mKeptSpectra.resize(mCurves.size());
  for (KeptSpectrum& k : mKeptSpectra) k.values.Reserve(kFeedScratchValues);
  SetDirty(true);
  mRedrawPending.store(true);
}

GraphControl10::~GraphControl10()
{
  // No OpenGL here: a surface with a view has released the images, the vector context and
  // the GPU bitmap through ReleaseGL (its context current) before deleting its controls.
  DeleteViews();
}

// Without a plug-in there is no mutex, and WDL_MutexLock treats a null pointer as nothing to lock.
// The callers below nest their locks (SetCurvePoint holds it while At reaches PlaceKept, which
// takes it again), so the mutex has to be one that its owning thread may re-enter.
WDL_Mutex* GraphControl10::PlugMutex() const
{
  return mPlug ? &mPlug->GetMutex() : nullptr;
}

// Checks the index and nothing more: a kept spectrum stays kept. PlaceSpectrum depends on this;
// code that goes on to read or write the curve's points should use At instead.
GraphCurve4* GraphControl10::CurveOrNull(int curve) const
{
  if (curve < 0 || curve >= int(mCurves.size())) return nullptr;
  return mCurves[size_t(curve)].get();
}

GraphCurve4* GraphControl10::Curve(int curve) const
{
  return At(curve);
}

// Places a waiting spectrum before handing the curve out. Feeds therefore reach the points in the
// order they arrived: a value set after a spectrum overwrites it, instead of being overwritten
// when the older spectrum is placed at the next frame.
GraphCurve4* GraphControl10::At(int curve) const
{
  GraphCurve4* c = CurveOrNull(curve);
  if (c) PlaceKept(curve);
  return c;
}

// The index must already be valid. Kept feeds change in this const method because placing one late
// is only the completion of an earlier call, not a new change to the graph.
void GraphControl10::PlaceKept(int curve) const
{
  WDL_MutexLock lock(PlugMutex());
  KeptSpectrum& k = mKeptSpectra[size_t(curve)];
  if (!k.kept) return;
  // Marked as done before the placing, so the feed is placed once. Its values stay in the buffer,
  // whose capacity the next feed reuses.
  k.kept = false;
  PlaceSpectrumNow(*mCurves[size_t(curve)], k);
}

// The lock spans the whole loop, so no feed can arrive between two curves and the caller sees them
// as of one moment. PlaceKept's own lock nests inside it.
void GraphControl10::PlaceAllKept() const
{
  WDL_MutexLock lock(PlugMutex());
  for (int i = 0; i < int(mCurves.size()); ++i) PlaceKept(i);
}

// The two flags are separate: the control's dirty flag is raised on request, while the redraw
// request is raised on each call. The latter is atomic, so it can be set from a thread that does
// not hold the mutex.
void GraphControl10::Changed(bool dirty)
{
  if (dirty) SetDirty(true);
  mRedrawPending.store(true);
}

// ---- input ------------------------------------------------------------------------------

void GraphControl10::HandleMouseDown(int x, int y, const MouseModifiers& mods)
{
  // The base class gets the event in the editor's coordinates. The custom controls get it relative
  // to the graph's top left corner: a click at x = 130 on a graph whose left edge is at 100
  // reaches them as 30.
  IControl::HandleMouseDown(x, y, mods);
  for (GraphCustomControl* c : mCustomControls) c->HandleMouseDown(x - mRect.L, y - mRect.T, mods);
}

void GraphControl10::HandleMouseUp(int x, int y, const MouseModifiers& mods)
{
  for (GraphCustomControl* c : mCustomControls) c->HandleMouseUp(x - mRect.L, y - mRect.T, mods);
}

void GraphControl10::HandleMouseDrag(int x, int y, int dx, int dy, const MouseModifiers& mods)
{
  for (GraphCustomControl* c : mCustomControls) c->HandleMouseDrag(x - mRect.L, y - mRect.T, dx, dy, mods);
}

bool GraphControl10::HandleDoubleClick(int x, int y, const MouseModifiers& mods)
{
  // A double click the base class turns down is not passed on to the custom controls.
  if (!IControl::HandleDoubleClick(x, y, mods)) return false;
  for (GraphCustomControl* c : mCustomControls) c->HandleDoubleClick(x - mRect.L, y - mRect.T, mods);
  return true;
}

void GraphControl10::HandleMouseWheel(int x, int y, const MouseModifiers& mods, double delta)
{
  for (GraphCustomControl* c : mCustomControls) c->HandleMouseWheel(x - mRect.L, y - mRect.T, mods, delta);
}

bool GraphControl10::HandleKey(int x, int y, EditorKey key, const MouseModifiers& mods)
{
  bool result = false;
  for (GraphCustomControl* c : mCustomControls) result = c->HandleKey(x - mRect.L, y - mRect.T, key, mods);
  return result;
}

void GraphControl10::HandleMouseOver(int x, int y, const MouseModifiers& mods)
{
  for (GraphCustomControl* c : mCustomControls) c->HandleMouseOver(x - mRect.L, y - mRect.T, mods);
}

void GraphControl10::HandleMouseOut()
{
  for (GraphCustomControl* c : mCustomControls) c->HandleMouseOut();
}

// Nothing is painted through IGraphics; the picture is made from the record that ReadFrame fills.
bool GraphControl10::DrawControl(IGraphics* graphics)
{
  (void)graphics;
  return true;
}

void GraphControl10::Tick()
{
  for (GraphCustomControl* c : mCustomControls) c->Tick();
}

// The pointer is kept as given, and drawers stay in the order they were added. A new drawer
// changes the picture, so it asks for a frame; a new custom control below does not.
void GraphControl10::AddCustomDrawer(GraphCustomDrawer* drawer)
{
  mCustomDrawers.push_back(drawer);
  mRedrawPending.store(true);
}

// The control must not be null and must outlive its use here: the input handlers and Tick call
// through the stored pointer without a check, in the order of adding.
void GraphControl10::AddCustomControl(GraphCustomControl* control)
{
  mCustomControls.push_back(control);
}

// ---- set-up -----------------------------------------------------------------------------

void GraphControl10::SetClearColor(int r, int g, int b, int a)
{
  mClearColour = {float(r / 255.0), float(g / 255.0), float(b / 255.0), float(a / 255.0)};
  Changed(true);
}

// PlacePoint reads the bounds when it limits a curve, so they change inside ChangePlacing, like
// the other state that placing depends on. They are fractions of the graph's size, with y counted
// from the top.
void GraphControl10::SetBounds(double x0, double y0, double x1, double y1)
{
  ChangePlacing([&] {
    mBoundsX0 = x0;
    mBoundsY0 = y0;
    mBoundsX1 = x1;
    mBoundsY1 = y1;
  });
  Changed(false);
}

// This range belongs to the graph. It sets how PlacePoint maps t to x in logarithmic mode and the
// range the horizontal axis setters read; the range in SetCurveXScale belongs to one curve and
// serves its XY points.
void GraphControl10::SetXScale(bool logarithmic, double min, double max)
{
  ChangePlacing([&] {
    mXdB = logarithmic;
    mMinX = min;
    mMaxX = max;
  });
  Changed(false);
}

// Multiplies each height CurveYToPixels computes, together with the auto-adjust factor, so it acts
// on values as they are converted.
void GraphControl10::SetYScaleFactor(double factor)
{
  ChangePlacing([&] { mYScaleFactor = factor; });
  Changed(true);
}

// Switching it off stops the factor from moving but does not put it back to 1: CurveYToPixels goes
// on multiplying by the last value reached.
void GraphControl10::SetAutoAdjust(bool on, double coefficient)
{
  ChangePlacing([&] {
    mAutoAdjust = on;
    mAutoAdjustParamSmoother.SetCoefficient(coefficient);
  });
  Changed(true);
}

void GraphControl10::SetSeparator(const int colour[4], double width)
{
  mSeparator = true;
  // A null colour keeps the one set before.
  if (colour) std::copy(colour, colour + 4, mSeparatorColour.begin());
  mSeparatorWidth = width;
  Changed(false);
}

void GraphControl10::SetNumPoints(int n)
{
  ChangePlacing([&] {
    mNumPoints = n;
    for (auto& c : mCurves) c->SetNumValues(n);
  });
  Changed(false);
}

// The right and bottom edges move while the top left corner stays. Both sides are rounded down to
// a multiple of 4, so a request for 803 x 402 gives 800 x 400, and GetSize reports the rounded
// size.
void GraphControl10::Resize(int width, int height)
{
  ChangePlacing([&] {
    // Read before SetRECT replaces the rectangle, since the shift of the label column below is
    // measured from the old edge.
    const int oldRight = mRect.R;
    IRECT r = mRect;
    r.R = r.L + (width / 4) * 4;
    r.B = r.T + (height / 4) * 4;
    SetRECT(r);
    SetTargetRECT(r);
    if (mVAxis && mVAxis->followsRightEdge)
    {
      // The column keeps its distance from the right edge: when the edge goes from 800 to 1000, a
      // column at 760 goes to 960.
      mVAxis->x += r.R - oldRight;
      // The axis was changed in place, not through StoreVerticalAxis, so the version is raised by
      // hand; otherwise ReadFrame would keep its copy with the old column.
      ++mAxesVersion;
    }
    mResized = true;
  });
  Changed(false);
}

void GraphControl10::SetBackgroundImage(LICE_IBitmap* bitmap)
{
  mBgBitmap = bitmap;
  mBgImage = 0; // made from the bitmap on the next frame
  Changed(true);
}

void GraphControl10::SetOverlayImage(LICE_IBitmap* bitmap)
{
  mOverlayBitmap = bitmap;
  mOverlayImage = 0;
  Changed(true);
}

// Either pointer may be null when the caller needs one dimension only.
void GraphControl10::GetSize(int* width, int* height) const
{
  if (width) *width = mRect.W();
  if (height) *height = mRect.H();
}

// ---- axes -------------------------------------------------------------------------------

void GraphControl10::FillAxisLabels(GraphAxis* axis, const AxisLabelText* labels, int count,
                                    const int lineColour[4], const int labelColour[4], double min, double max,
                                    const int* shadowColour, const int* secondLineColour)
{
  // Colours are stored before the range is checked, so an axis with an unusable range still has
  // its colours and simply gets no labels. A null line or label colour leaves the axis' default of
  // four zeros.
  if (!axis) return;
  if (lineColour) std::copy(lineColour, lineColour + 4, axis->lineColour.begin());
  if (labelColour) std::copy(labelColour, labelColour + 4, axis->labelColour.begin());
  // Passing a colour is what turns the shadow on, and the same holds for the second line below;
  // null leaves them off.
  if (shadowColour)
  {
    axis->labelShadow = true;
    std::copy(shadowColour, shadowColour + 4, axis->shadowColour.begin());
  }
  if (secondLineColour)
  {
    axis->secondLine = true;
    std::copy(secondLineColour, secondLineColour + 4, axis->secondLineColour.begin());
  }
  // An empty or undefined range would put every label at infinity or NaN.
  const double span = max - min;
  if (!labels || !(span != 0.0) || !std::isfinite(span)) return;
  for (int i = 0; i < count; ++i)
  {
    GraphAxisLabel label;
    // On the range -120..0 the value "-60" gives (-60 + 120) / 120 = 0.5. A value outside the
    // range gives a position below 0 or above 1 and is kept, and a range with min above max runs
    // the axis backwards.
    label.position = (std::atof(labels[i].value ? labels[i].value : "") - min) / span;
    label.text = labels[i].label ? labels[i].label : "";
    axis->labels.push_back(std::move(label));
  }
}

// Takes ownership; null means no axis. The version count is how ReadFrame learns that its copy is
// out of date, so a change to an axis that does not raise it will not reach the drawing.
void GraphControl10::StoreHorizontalAxis(std::unique_ptr<GraphAxis> axis)
{
  mHAxis = std::move(axis); // the one replaced is deleted
  ++mAxesVersion;
  Changed(false);
}

void GraphControl10::StoreVerticalAxis(std::unique_ptr<GraphAxis> axis)
{
  mVAxis = std::move(axis);
  ++mAxesVersion;
  Changed(false);
}

// Positions are measured from 0, not from the graph's minimum x: on a graph set to 100..1100 the
// value "600" lands at 600 / 1100, about 0.545. SetHorizontalAxisRanged puts the same label at
// 0.5. The two agree when the minimum is 0.
void GraphControl10::SetHorizontalAxis(const AxisLabelText* labels, int count, bool logarithmic,
                                       const int lineColour[4], const int labelColour[4], double y,
                                       double fontScale, const int* shadowColour, const int* secondLineColour)
{
  std::unique_ptr<GraphAxis> axis(new GraphAxis);
  FillAxisLabels(axis.get(), labels, count, lineColour, labelColour, 0.0, mMaxX, shadowColour, secondLineColour);
  axis->y = y;
  axis->fontScale = fontScale;
  axis->logarithmic = logarithmic;
  StoreHorizontalAxis(std::move(axis));
}

// Measures positions from the graph's own minimum to its maximum as they stand at the call.
void GraphControl10::SetHorizontalAxisRanged(const AxisLabelText* labels, int count, bool logarithmic,
                                             const int lineColour[4], const int labelColour[4], double y,
                                             double fontScale, const int* shadowColour,
                                             const int* secondLineColour)
{
  std::unique_ptr<GraphAxis> axis(new GraphAxis);
  FillAxisLabels(axis.get(), labels, count, lineColour, labelColour, mMinX, mMaxX, shadowColour,
                 secondLineColour);
  axis->y = y;
  axis->fontScale = fontScale;
  axis->logarithmic = logarithmic;
  StoreHorizontalAxis(std::move(axis));
}

// Does nothing when there is no horizontal axis. The new positions come from the x range in force
// now, so this also serves to bring the labels in line after SetXScale.
void GraphControl10::ReplaceHorizontalAxisLabels(const AxisLabelText* labels, int count)
{
  if (!mHAxis) return;
  // A full copy, because the call below builds a new axis and deletes the old one; the pointers
  // into the colours stay valid throughout.
  const GraphAxis old = *mHAxis;
  SetHorizontalAxisRanged(labels, count, old.logarithmic, old.lineColour.data(), old.labelColour.data(), old.y,
                          old.fontScale, old.shadowColour.data(), old.secondLineColour.data());
}

// Going through the store raises the version, so the next frame record drops its copy as well.
void GraphControl10::RemoveHorizontalAxis()
{
  StoreHorizontalAxis(nullptr);
}

void GraphControl10::SetVerticalAxis(const AxisLabelText* labels, int count, const int lineColour[4],
                                     const int labelColour[4], const int* shadowColour, double offset, double x,
                                     double fontScale, bool rightAligned, const int* secondLineColour,
                                     bool followsRightEdge)
{
  // Label positions come from the y range of curve 0, so SetCurveYScale for that curve has to come
  // first. Other curves may have other ranges; the labels do not follow those.
  const GraphCurve4* first = Curve(0);
  const double min = first ? first->mMinY : kDefaultAxisMin;
  const double max = first ? first->mMaxY : kDefaultAxisMax;
  SetVerticalAxisRangedAt(labels, count, lineColour, labelColour, min, max, offset, x, fontScale, shadowColour,
                          rightAligned, secondLineColour, followsRightEdge);
}

void GraphControl10::SetVerticalAxisRanged(const AxisLabelText* labels, int count, const int lineColour[4],
                                           const int labelColour[4], double min, double max, double offset,
                                           double fontScale, const int* shadowColour, bool rightAligned,
                                           const int* secondLineColour, bool followsRightEdge)
{
  // The label column is put at x = 0, the graph's left edge.
  SetVerticalAxisRangedAt(labels, count, lineColour, labelColour, min, max, offset, 0.0, fontScale, shadowColour,
                          rightAligned, secondLineColour, followsRightEdge);
}

void GraphControl10::SetVerticalAxisRangedAt(const AxisLabelText* labels, int count, const int lineColour[4],
                                             const int labelColour[4], double min, double max, double offset,
                                             double x, double fontScale, const int* shadowColour,
                                             bool rightAligned, const int* secondLineColour,
                                             bool followsRightEdge)
{
  // Filled completely before it is stored, so the axis in place is replaced in one step and no
  // half-built one becomes the graph's axis.
  std::unique_ptr<GraphAxis> axis(new GraphAxis);
  FillAxisLabels(axis.get(), labels, count, lineColour, labelColour, min, max, shadowColour, secondLineColour);
  axis->offset = offset;
  axis->x = x;
  axis->fontScale = fontScale;
  axis->rightAligned = rightAligned;
  axis->followsRightEdge = followsRightEdge;
  StoreVerticalAxis(std::move(axis));
}

void GraphControl10::RemoveVerticalAxis()
{
  StoreVerticalAxis(nullptr);
}

// ---- curve styles -----------------------------------------------------------------------

void GraphControl10::SetCurveDescription(int curve, const char* text, const int colour[4])
{
  StyleCurve(curve, false, [&](GraphCurve4& c) { c.SetDescription(text, colour); });
}

void GraphControl10::SetCurveColor(int curve, int r, int g, int b)
{
  // Leaves the line's alpha alone, so colour and transparency can be set in either order.
  StyleCurve(curve, true, [&](GraphCurve4& c) { c.mColour = OpaqueFromBytes(r, g, b); });
}

void GraphControl10::SetCurveAlpha(int curve, double alpha)
{
  StyleCurve(curve, true, [&](GraphCurve4& c) { c.mAlpha = alpha; });
}

void GraphControl10::SetCurveLineWidth(int curve, double width)
{
  StyleCurve(curve, true, [&](GraphCurve4& c) { c.mLineWidth = width; });
}

void GraphControl10::SetCurveBevelJoins(int curve, bool on)
{
  StyleCurve(curve, true, [&](GraphCurve4& c) { c.mBevelJoins = on; });
}

void GraphControl10::SetCurveSmoothPush(int curve, bool on)
{
  StyleCurve(curve, true, [&](GraphCurve4& c) { c.mSmoothPushes = on; });
}

void GraphControl10::SetCurveFill(int curve, bool on, double origin)
{
  StyleCurve(curve, true, [&](GraphCurve4& c) {
    c.mFill = on;
    c.mFillOrigin = origin;
  });
}

void GraphControl10::SetCurveFillColor(int curve, int r, int g, int b)
{
  StyleCurve(curve, true, [&](GraphCurve4& c) {
    c.mFillColour = OpaqueFromBytes(r, g, b);
    // Records that the fill has been given a colour of its own, apart from the line colour that
    // SetCurveColor sets.
    c.mOwnFillColour = true;
  });
}

void GraphControl10::SetCurveFillAlpha(int curve, double alpha)
{
  StyleCurve(curve, true, [&](GraphCurve4& c) { c.mFillAlpha = alpha; });
}

void GraphControl10::SetCurveFillAlphaUp(int curve, double alpha)
{
  StyleCurve(curve, true, [&](GraphCurve4& c) {
    c.mFillAlphaUp = alpha;
    // Giving this alpha also switches the upward fill on; the other fill setters here leave that
    // switch as it is.
    c.mFillUp = 1.0;
  });
}

void GraphControl10::SetCurvePointSize(int curve, double size)
{
  StyleCurve(curve, true, [&](GraphCurve4& c) { c.mPointSize = size; });
}

void GraphControl10::SetCurvePointsAdditive(int curve, bool on)
{
  StyleCurve(curve, true, [&](GraphCurve4& c) { c.mPointsAdditive = on; });
}

// Used by the XY setters, through CurveXToPixels. Values placed by position t, such as spectra and
// plain value lists, take the graph's x scale from SetXScale instead.
void GraphControl10::SetCurveXScale(int curve, bool logarithmic, double min, double max)
{
  StyleCurve(curve, true, [&](GraphCurve4& c) { c.SetXScale(logarithmic, min, max); });
}

// CurveYToPixels reads this range for each value it converts. On curve 0 it is also the range
// SetVerticalAxis uses, but labels already built keep their positions.
void GraphControl10::SetCurveYScale(int curve, bool inDb, double min, double max)
{
  StyleCurve(curve, true, [&](GraphCurve4& c) { c.SetYScale(inDb, min, max); });
}

void GraphControl10::SetCurveDrawMode(int curve, bool discrete, bool bars, bool polyline)
{
  // The three flags are set together, so each call replaces the whole mode. The XY setters later
  // turn the discrete flag on again by themselves.
  StyleCurve(curve, true, [&](GraphCurve4& c) {
    c.mDiscrete = discrete;
    c.mBars = bars;
    c.mPolyline = polyline;
  });
}

void GraphControl10::SetCurveSingleValueH(int curve, bool on)
{
  StyleCurve(curve, true, [&](GraphCurve4& c) { c.mSingleValueH = on; });
}

void GraphControl10::SetCurveSingleValueV(int curve, bool on)
{
  StyleCurve(curve, true, [&](GraphCurve4& c) { c.mSingleValueV = on; });
}

void GraphControl10::SetCurveLimitToBounds(int curve, bool on)
{
  // PlacePoint reads the flag as it converts a point, so set it before feeding the curve.
  StyleCurve(curve, false, [&](GraphCurve4& c) { c.SetLimitToBounds(on); });
}

// ---- conversions ------------------------------------------------------------------------

double GraphControl10::CurveXToPixels(const GraphCurve4& curve, double x, double width) const
{
  // The marker stands for "no value" and is compared exactly. It has to come through unscaled, or
  // the point would turn into an ordinary coordinate.
  if (x == NoValueMarker) return x;
  // A logarithm needs a positive value, so zero and negative x are taken as a plain fraction of
  // the width: 0 stays at the left edge.
  if (curve.mXdB) return (x > 0.0) ? DspUtils::DbPosition(x, curve.mMinX, curve.mMaxX) * width : x * width;
  // On the range 0..20 and a width of 400, x = 5 gives 100. Values outside the range are not
  // clamped, and the range must not be empty.
  return (x - curve.mMinX) / (curve.mMaxX - curve.mMinX) * width;
}

double GraphControl10::CurveYToPixels(const GraphCurve4& curve, double y, double height) const
{
  if (y == NoValueMarker) return y;
  if (curve.mYdB)
  {
    // As with x, a value that is not positive skips the logarithm and is used as a fraction
    // directly.
    if (y > 0.0) y = DspUtils::DbPosition(y, curve.mMinY, curve.mMaxY);
  }
  else
    y = (y - curve.mMinY) / (curve.mMaxY - curve.mMinY);
  // On a linear range of -120..0, y = -30 gives 0.75, which at height 400 with both factors at 1
  // is 300. The factors become part of the stored pixel value, which AutoAdjust has to allow for.
  return y * mAutoAdjustFactor * mYScaleFactor * height;
}

double GraphControl10::BoundsToX(double x) const
{
  return Clamp01(mBoundsX0 + (mBoundsX1 - mBoundsX0) * x);
}

// The bounds count from the top and the result from the bottom. With y bounds 0.2 and 0.9, y = 0
// gives 1 - 0.9 = 0.1 and y = 1 gives 0.7 + 0.1 = 0.8.
double GraphControl10::BoundsToY(double y) const
{
  return Clamp01((mBoundsY1 - mBoundsY0) * y + (1.0 - mBoundsY1));
}

double GraphControl10::MillisToX(long milliseconds, int a, int b)
{
  // A zero divisor gives 0. Otherwise the arithmetic is in double and keeps fractions: 500 ms with
  // a = 3 and b = 4 gives 0.375.
  if (b == 0) return 0.0;
  return (double(milliseconds) / 1000.0) * a / b;
}

void GraphControl10::PrintMousePosition(int x, int y) const
{
  const double w = mRect.W(), h = mRect.H();
  // Maps pixels back to fractions of the bounded area, with y turned to grow upwards. The position
  // is taken as relative to the graph's corner, and points outside the bounds print as values
  // below 0 or above 1.
  std::fprintf(stderr, "(%g, %g)\n", (x / w - mBoundsX0) / (mBoundsX1 - mBoundsX0),
               1.0 - (y / h - mBoundsY0) / (mBoundsY1 - mBoundsY0));
}

// ---- values -----------------------------------------------------------------------------

void GraphControl10::PlacePoint(GraphCurve4& curve, double t, double value) const
{
  const double width = mRect.W(), height = mRect.H();
  // The horizontal place comes from the graph's scale, the height from the curve's own. On a
  // linear graph t is simply the fraction of the width.
  const double x = (t == NoValueMarker) ? t : width * (mXdB ? DspUtils::LinearToLogPosition(t, mMinX, mMaxX) : t);
  double y = CurveYToPixels(curve, value, height);
  if (curve.mLimitToBounds)
  {
    // Heights grow upwards while the bounds count from the top, so the lower limit comes from
    // mBoundsY1 and the upper from mBoundsY0: bounds 0.2 and 0.9 at height 500 keep y within
    // 50..400.
    y = std::max(y, (1.0 - mBoundsY1) * height);
    y = std::min(y, (1.0 - mBoundsY0) * height);
  }
  curve.SetPointAt(t, x, y);
}

void GraphControl10::SetCurvePoint(int curve, double t, double value)
{
  WDL_MutexLock lock(PlugMutex());
  // Fetched under the lock, so that no new spectrum can be kept between placing the old one and
  // writing this point.
  GraphCurve4* c = At(curve);
  if (!c) return;
  PlacePoint(*c, t, value);
  Changed(true);
}

void GraphControl10::PlaceSpread(GraphCurve4& curve, const WDL_TypedBuf<double>& values) const
{
  const int k = values.GetSize();
  // Stretches the values over the full width whatever their number: three land at t = 0, 0.5 and
  // 1. The curve is not cleared, so points that no value maps to keep what they had.
  for (int i = 0; i < k; ++i) PlacePoint(curve, PointPosition(i, k), values.Get()[i]);
}

void GraphControl10::PlaceSpectrum(int curve, const WDL_TypedBuf<double>& magnitudes, int bufferSize,
                                   double sampleRate, double keepFraction, const double* floor)
{
  // Fetched without At on purpose: At would place the feed already waiting, and the saving made by
  // letting a newer feed replace it would be lost. This call only stores the feed; the warping and
  // decimation wait until the curve is next accessed or a frame is read.
  GraphCurve4* c = CurveOrNull(curve);
  // An empty spectrum leaves the decimation's scratch as the last feed wrote it: nothing
  // of it is placed.
  if (!c || magnitudes.GetSize() == 0 || bufferSize <= 0 || !(std::isfinite(sampleRate) && sampleRate > 0.0))
    return;
  // The audio thread holds the mutex already; it guards the kept feeds and the scratch.
  WDL_MutexLock lock(PlugMutex());
  KeptSpectrum& k = mKeptSpectra[size_t(curve)];
  // A feed may replace the kept one only where placing both would leave nothing of the
  // older: the points a feed writes are the indices trunc((n - 1) i / (m - 1)), i < m, and
  // the decimated count m depends on the value count and the keep fraction alone, so a
  // newer feed of the same shape writes every point the older wrote, last, at the same x
  // (state that x reads is never changed while a feed is kept). Any other feed places
  // the kept one first.
  const bool sameShape = k.values.GetSize() == magnitudes.GetSize() && k.bufferSize == bufferSize &&
                         k.sampleRate == sampleRate && k.keepFraction == keepFraction &&
                         k.hasFloor == (floor != nullptr) && (!floor || k.floor == *floor);
  if (k.kept && !sameShape) PlaceKept(curve);
  // Copied, because the feed is used after this call has returned and the caller may refill its
  // buffer by then.
  k.values.Set(magnitudes.Get(), magnitudes.GetSize());
  k.bufferSize = bufferSize;
  k.sampleRate = sampleRate;
  k.keepFraction = keepFraction;
  k.hasFloor = floor != nullptr;
  // The floor is held by value: the pointer refers to a parameter of SetCurveSpectrumPeaks that is
  // gone when the feed is placed.
  k.floor = floor ? *floor : 0.0;
  k.kept = true;
  Changed(true);
}

// Runs one feed through the steps: derive the bin range from buffer size and rate, warp the values
// onto a logarithmic axis, decimate them, and spread the result over the width. The caller must
// hold the mutex, because the scratch buffers are shared by the curves.
void GraphControl10::PlaceSpectrumNow(GraphCurve4& c, const KeptSpectrum& feed) const
{
  const WDL_TypedBuf<double>& magnitudes = feed.values;
  const double* floor = feed.hasFloor ? &feed.floor : nullptr;
  const int n = DspUtils::ScaleSizeForRate(feed.bufferSize, feed.sampleRate);
  double lowest = 0.0, highest = 0.0;
  DspUtils::BinSpacing(&lowest, &highest, n, feed.sampleRate);
  // An entry the warp cannot interpolate shows the floor, not the last curve's value.
  DspUtils::ResizeAndFill(mWarped, magnitudes.GetSize(), floor ? *floor : 0.0);
  // The warp positions depend on the value count and the two ends of the bin range alone, so they
  // are kept from one feed to the next. There is one table for the whole graph: feeds of equal
  // shape share it, and a feed of another shape rebuilds it.
  if (mWarpPositions.GetSize() != magnitudes.GetSize() || !(mWarpLowest == lowest) || !(mWarpHighest == highest))
  {
    DspUtils::LogAxisPositions(mWarpPositions, magnitudes.GetSize(), lowest, highest);
    mWarpLowest = lowest;
    mWarpHighest = highest;
  }
  DspUtils::WarpAtPositions(mWarped, magnitudes, mWarpPositions);
  EmptyForDecimation(mDecimated);
  // Must match the fill above: with a floor the maxima start from that floor, while without one
  // the peaks are taken and unfilled entries read 0.
  if (floor) DspUtils::DecimateMaxima(mDecimated, mWarped, feed.keepFraction, *floor);
  else DspUtils::DecimatePeaks(mDecimated, mWarped, feed.keepFraction);
  PlaceSpread(c, mDecimated);
}

void GraphControl10::SetCurveSpectrumPeaks(int curve, const WDL_TypedBuf<double>& magnitudesDb, int bufferSize,
                                           double sampleRate, double keepFraction, double floor)
{
  PlaceSpectrum(curve, magnitudesDb, bufferSize, sampleRate, keepFraction, &floor);
}

void GraphControl10::SetCurveSpectrum(int curve, const WDL_TypedBuf<double>& magnitudes, int bufferSize,
                                      double sampleRate, double keepFraction)
{
  // The null floor selects peak decimation and a fill of 0 when the feed is placed.
  PlaceSpectrum(curve, magnitudes, bufferSize, sampleRate, keepFraction, nullptr);
}

void GraphControl10::SetCurveSingleValue(int curve, double value)
{
  WDL_MutexLock lock(PlugMutex());
  GraphCurve4* c = At(curve);
  if (!c) return;
  c->SpreadX(mMinX, mMaxX);
  // The value goes to the curve as given, without passing through CurveYToPixels here.
  c->FillY(value);
  Changed(true);
}

void GraphControl10::SetCurveYValues(int curve, const WDL_TypedBuf<double>& values)
{
  WDL_MutexLock lock(PlugMutex());
  GraphCurve4* c = At(curve);
  if (!c) return;
  c->SetYValuesLinearX(values, mMinX, mMaxX);
  Changed(true);
}

void GraphControl10::SetCurveValues(int curve, const WDL_TypedBuf<double>& values)
{
  WDL_MutexLock lock(PlugMutex());
  GraphCurve4* c = At(curve);
  if (!c) return;
  const int m = values.GetSize();
  // A list shorter than the curve is ignored and the points stay as they are. Use
  // SetCurveValuesCleared for lists that may be short.
  if (m < c->mNumValues) return;
  for (int i = 0; i < c->mNumValues; ++i) PlacePoint(*c, PointPosition(i, m), values.Get()[i]);
  Changed(true);
}

void GraphControl10::SetCurveValuesCleared(int curve, const WDL_TypedBuf<double>& values)
{
  WDL_MutexLock lock(PlugMutex());
  GraphCurve4* c = At(curve);
  if (!c) return;
  const int m = values.GetSize();
  // Clearing first means a short list leaves no points of the previous one behind; an empty list
  // leaves the curve cleared.
  c->Clear();
  const int n = std::min(c->mNumValues, m);
  for (int i = 0; i < n; ++i) PlacePoint(*c, PointPosition(i, m), values.Get()[i]);
  Changed(true);
}

void GraphControl10::SetCurveValuesSparse(int curve, const WDL_TypedBuf<double>& values)
{
  WDL_MutexLock lock(PlugMutex());
  GraphCurve4* c = At(curve);
  const int m = values.GetSize();
  if (!c || m == 0) return;
  const double width = mRect.W();
  // One pixel before the left edge, so the first value passes the spacing test at px = 0.
  double last = -1.0;
  for (int i = 0; i < m; ++i)
  {
    const double t = PointPosition(i, m);
    const double px = width * t;
    // At width 400, 1601 values lie 0.25 px apart, so one in four is placed. Values in between are
    // dropped, not merged; SetCurveValuesPeaks is the variant that keeps the largest.
    if (px - last < 1.0) continue;
    PlacePoint(*c, t, values.Get()[i]);
    last = px;
  }
  // The spacing test may have skipped the last value, so it is placed explicitly to make the curve
  // reach the right edge.
  PlacePoint(*c, 1.0, values.Get()[m - 1]);
  Changed(true);
}

void GraphControl10::SetCurveValuesPeaks(int curve, const WDL_TypedBuf<double>& values, bool centred)
{
  WDL_MutexLock lock(PlugMutex());
  GraphCurve4* c = At(curve);
  if (!c) return;
  const int m = values.GetSize();
  const double width = mRect.W();
  // The starting value of each group. Centred curves rest at the middle of their y range, for
  // example 0 on -1..1; otherwise -1 lies below any magnitude, so even a 0 replaces it.
  const double neutral = centred ? (c->mMinY + c->mMaxY) / 2.0 : -1.0;
  double kept = neutral;
  double last = -1.0;
  for (int i = 0; i < m; ++i)
  {
    const double v = values.Get()[i];
    const double t = PointPosition(i, m);
    const double px = width * t;
    if (centred ? std::fabs(v) > std::fabs(kept) : std::fabs(v) > kept) kept = v;
    // A group ends once it is half a pixel from the last placed point, and its kept value goes at
    // the position of its last member. At width 400 with 1601 values, 0.25 px apart, the first is
    // placed alone and then one point per two values.
    if (px - last < 0.5) continue;
    PlacePoint(*c, t, kept);
    kept = neutral;
    last = px;
  }
  Changed(true);
}

// Brings a list down to about the curve's own number of points and spreads it over the width. The
// curve is cleared first, so an empty list blanks it. byHalving has an effect only for waveforms.
void GraphControl10::PlaceDecimated(int curve, const WDL_TypedBuf<double>& in, bool waveform, bool byHalving)
{
  WDL_MutexLock lock(PlugMutex());
  GraphCurve4* c = At(curve);
  if (!c) return;
  c->Clear();
  const int m = in.GetSize();
  if (m > 0)
  {
    // As doubles: an int quotient would be 0 for every input longer than the curve.
    const double factor = double(c->mNumValues) / double(m);
    EmptyForDecimation(mDecimated);
    if (!waveform) DspUtils::DecimatePeaks(mDecimated, in, factor);
    else if (byHalving) DspUtils::DecimateWaveformByHalving(mDecimated, in, factor);
    else DspUtils::DecimateWaveform(mDecimated, in, factor);
    PlaceSpread(*c, mDecimated);
  }
  Changed(true);
}

// Differs from SetCurveValuesDecimated only in the waveform reduction; with waveform false the two
// give the same result.
void GraphControl10::SetCurveSamples(int curve, const WDL_TypedBuf<double>& samples, bool waveform)
{
  PlaceDecimated(curve, samples, waveform, false);
}

void GraphControl10::SetCurveValuesDecimated(int curve, const WDL_TypedBuf<double>& values, bool waveform)
{
  PlaceDecimated(curve, values, waveform, true);
}

void GraphControl10::SetCurveFirstPoint(int curve, double value)
{
  // Position 0 is the left end; the rest of the curve is left alone.
  SetCurvePoint(curve, 0.0, value);
}

void GraphControl10::PushCurveValue(int curve, double value)
{
  WDL_MutexLock lock(PlugMutex());
  GraphCurve4* c = At(curve);
  if (!c) return;
  // Converted once, at the moment of the push, so values pushed earlier keep the scale and factors
  // in force when they arrived.
  const double y = CurveYToPixels(*c, value, mRect.H());
  c->PushValue(1.0, y);
  // Runs after the push because the x positions must cover the new value too; the 1.0 given above
  // is not a pixel position.
  c->SpreadXPixels(mRect.W());
  Changed(true);
}

void GraphControl10::PlaceXY(GraphCurve4& c, const WDL_TypedBuf<double>& xs, const WDL_TypedBuf<double>& ys,
                             double xSide, double ySide, double xShift)
{
  // XY points need not run from left to right, so the curve is switched to discrete points,
  // overriding what SetCurveDrawMode set.
  c.mDiscrete = true;
  c.Clear();
  // The shortest of the four lengths, so neither the inputs nor the curve's buffers are overrun.
  // Surplus pairs are dropped, and points beyond a short input stay as Clear left them.
  const int n = std::min({xs.GetSize(), ys.GetSize(), c.mXValues.GetSize(), c.mYValues.GetSize()});
  for (int i = 0; i < n; ++i)
  {
    // Written straight to slot i, with no position t: the x comes from the curve's own x scale and
    // the order of the pairs is kept. The bounds limit of PlacePoint does not apply.
    c.mXValues.Get()[i] = CurveXToPixels(c, xs.Get()[i], xSide) + xShift;
    c.mYValues.Get()[i] = CurveYToPixels(c, ys.Get()[i], ySide);
  }
}

void GraphControl10::SetCurveXY(int curve, const WDL_TypedBuf<double>& xs, const WDL_TypedBuf<double>& ys)
{
  WDL_MutexLock lock(PlugMutex());
  GraphCurve4* c = At(curve);
  if (!c) return;
  PlaceXY(*c, xs, ys, mRect.W(), mRect.H(), 0.0);
  Changed(true);
}

void GraphControl10::SetCurveXYSquare(int curve, const WDL_TypedBuf<double>& xs, const WDL_TypedBuf<double>& ys,
                                      bool square, bool byWidth, bool centre)
{
  WDL_MutexLock lock(PlugMutex());
  GraphCurve4* c = At(curve);
  if (!c) return;
  const double w = mRect.W(), h = mRect.H();
  if (!square) PlaceXY(*c, xs, ys, w, h, 0.0);
  else
  {
    // One side length for both directions keeps the proportions, so a circle in the data stays
    // round. By height on a 600 x 400 graph the side is 400, and centring shifts x by (600 - 400)
    // / 2 = 100, which places the range at 100..500.
    const double side = byWidth ? w : h;
    const double shift = !centre ? 0.0 : (byWidth ? -(w - h) / 2.0 : (w - h) / 2.0);
    PlaceXY(*c, xs, ys, side, side, shift);
  }
  Changed(true);
}

void GraphControl10::SetCurveXYWeighted(int curve, const WDL_TypedBuf<double>& xs, const WDL_TypedBuf<double>& ys,
                                        const WDL_TypedBuf<double>& weights)
{
  WDL_MutexLock lock(PlugMutex());
  GraphCurve4* c = At(curve);
  if (!c) return;
  PlaceXY(*c, xs, ys, mRect.W(), mRect.H(), 0.0);
  // Copied whole after the points are placed, under the same lock, so a frame cannot pair new
  // points with old weights. Weight i goes with pair i; the lengths are not compared here.
  c->mColourWeights.Set(weights.Get(), weights.GetSize());
  Changed(true);
}

void GraphControl10::SetCurveColorWeights(int curve, const WDL_TypedBuf<double>& weights)
{
  WDL_MutexLock lock(PlugMutex());
  GraphCurve4* c = At(curve);
  if (!c) return;
  // Replaces the weights alone; the points stay where they are.
  c->mColourWeights.Set(weights.Get(), weights.GetSize());
  Changed(false);
}

// ---- the frame record -------------------------------------------------------------------

void GraphControl10::AutoAdjust()
{
  // Aims the highest defined point at 75 % of the height. Stored points already carry the
  // factor they were placed with, so the target scales the current factor.
  const double height = mRect.H();
  // Starting at 0 means points at or below the bottom edge do not count. Markers and infinite or
  // NaN heights are left out too, as one of them would spoil the target.
  double highest = 0.0;
  for (const auto& c : mCurves)
  {
    const double* y = c->mYValues.Get();
    for (int i = 0; i < c->mYValues.GetSize(); ++i)
      if (y[i] != NoValueMarker && std::isfinite(y[i])) highest = std::max(highest, y[i]);
  }
  // With height 400, factor 1 and a highest point of 600, the target is 0.75 * 400 / 600 = 0.5.
  // Once points are placed with 0.5 the highest is 300 and the target comes out as 0.5 again, so
  // it settles. With nothing to measure the target is 1.
  const double target = (highest > 0.0 && height > 0.0) ? mAutoAdjustFactor * 0.75 * height / highest : 1.0;
  mAutoAdjustParamSmoother.SetTarget(target);
  // One step per frame record, so the speed follows the frame rate and the coefficient given to
  // SetAutoAdjust.
  mAutoAdjustParamSmoother.Step();
  mAutoAdjustFactor = mAutoAdjustParamSmoother.CurrentValue();
}

// Copies what the drawing needs into mFrame under the mutex, so that the drawing can work from the
// record while the audio side goes on feeding the curves.
void GraphControl10::ReadFrame()
{
  WDL_MutexLock lock(PlugMutex());
  // Has to come before the curves are copied, or the spectra kept since the last frame would be
  // missing from this one.
  PlaceAllKept();
  GraphFrame& f = mFrame;
  f.width = mRect.W();
  f.height = mRect.H();
  f.clearColour = mClearColour;
  f.boundsY0 = mBoundsY0;
  f.boundsY1 = mBoundsY1;
  f.xLogarithmic = mXdB;
  f.minX = mMinX;
  f.maxX = mMaxX;
  f.separator = mSeparator;
  f.separatorWidth = mSeparatorWidth;
  f.separatorColour = mSeparatorColour;
  f.centredPoints = mCenteredPoints;
  f.recreatePointImage = mRecreatePointImage;
  // Normally true for the first frame alone; later frames reuse the same curve objects and
  // allocate none.
  if (f.curves.size() != mCurves.size())
  {
    f.curves.clear();
    for (size_t i = 0; i < mCurves.size(); ++i) f.curves.emplace_back(new GraphCurve4(0));
  }
  for (size_t i = 0; i < mCurves.size(); ++i) f.curves[i]->CopyForDrawing(*mCurves[i]);
  // Axes hold vectors and strings and seldom change, so they are copied only when the version
  // differs. A missing axis is stored as a default one, which releases the old labels, with its
  // flag false.
  if (f.axesVersion != mAxesVersion)
  {
    f.hasHAxis = mHAxis != nullptr;
    f.hasVAxis = mVAxis != nullptr;
    f.hAxis = mHAxis ? *mHAxis : GraphAxis();
    f.vAxis = mVAxis ? *mVAxis : GraphAxis();
    f.axesVersion = mAxesVersion;
  }
  // Runs after the curves have been copied: the new factor applies to values converted from now
  // on, not to the points in this record.
  if (mAutoAdjust) AutoAdjust();
  PrepareViews(f.width);
  // Cleared here, under the lock, rather than after the drawing: a change arriving while
  // the frame draws (the mode switch blanking the curves, say) asks for the next frame.
  mRedrawPending.store(false);
}
