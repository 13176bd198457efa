// How the graph turns its model into pixels: RenderGL decides whether a frame is drawn,
// ReadFrame copies what it shows under the plug-in mutex, and DrawFrame sends the frame
// record to the vector kit, whose renderer draws it into the graph's GPU bitmap. Everything
// here runs on the editor's thread with the view's OpenGL context current; no OpenGL or
// kit call is made with the plug-in mutex held.
#include "graphs/GraphControl10.h"

#include "dsp/DspUtils.h"
#include "editor/LICE_GLBitmap.h"
#include "graphs/GraphCustomDrawer.h"
#include "graphs/renderer/GraphRenderer.h"
#include "platform/lice/LICE_Draw.h"

#include <GL/glew.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
constexpr const char* kFontFace = "font";
// The renderer the graph draws with: antialiased edges, strokes through the stencil, and no
// fringes on convex fills, so neighbouring fill quadrilaterals meet without seams.
constexpr int kRendererFlags = EdgeAntialiasing | StrokeStencilPass | SkipConvexFringes;
constexpr double kLegendLineLeft = 40.0, kLegendLineRight = 60.0, kLegendTextX = 65.0;
constexpr double kLegendTop = 14.0, kLegendStep = 12.0;
// The first and last vertical labels stand off their line so they stay inside the canvas.
constexpr double kFirstVerticalLabelRise = 10.5, kLastVerticalLabelDrop = 21.0;

bool Defined(double x, double y)
{
  return x != NoValueMarker && y != NoValueMarker;
}

unsigned char LowByte(int v)
{
  return static_cast<unsigned char>(v & 0xff);
}

VectorColour ColourFromInts(const int colour[4])
{
  return ColourFromBytes(LowByte(colour[0]), LowByte(colour[1]), LowByte(colour[2]), LowByte(colour[3]));
}

// trunc(255 v) clamped to a byte.
unsigned char ByteOf(double v)
{
  const double t = std::trunc(255.0 * v);
  return static_cast<unsigned char>(t < 0.0 ? 0.0 : (t > 255.0 ? 255.0 : t));
}

VectorColour CurveColour(const std::array<float, 4>& rgb, double alpha)
{
  return ColourFromBytes(ByteOf(rgb[0]), ByteOf(rgb[1]), ByteOf(rgb[2]), ByteOf(alpha));
}

void Segment(VectorContext* vg, double x0, double y0, double x1, double y1)
{
  StartPath(vg);
  BeginSubpathAt(vg, float(x0), float(y0));
  AddLineSegmentTo(vg, float(x1), float(y1));
  StrokeCurrentPath(vg);
}

// A closed four-corner path, filled.
void FillQuad(VectorContext* vg, double x0, double y0, double x1, double y1, double x2, double y2, double x3,
              double y3)
{
  StartPath(vg);
  BeginSubpathAt(vg, float(x0), float(y0));
  AddLineSegmentTo(vg, float(x1), float(y1));
  AddLineSegmentTo(vg, float(x2), float(y2));
  AddLineSegmentTo(vg, float(x3), float(y3));
  CloseSubpath(vg);
  FillCurrentPath(vg);
}

// The bitmap's 0xAARRGGBB words as the R, G, B, A bytes images are made of.
std::vector<unsigned char> RgbaBytes(LICE_IBitmap* bitmap)
{
  const int w = bitmap->PixelWidth(), h = bitmap->PixelHeight(), stride = bitmap->RowStride();
  const LICE_pixel* px = bitmap->PixelData();
  std::vector<unsigned char> out;
  if (!px || w <= 0 || h <= 0 || stride < w) return out;
  out.resize(size_t(w) * size_t(h) * 4);
  unsigned char* o = out.data();
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
    {
      const LICE_pixel p = px[size_t(y) * size_t(stride) + size_t(x)];
      *o++ = static_cast<unsigned char>(LICE_GETR(p));
      *o++ = static_cast<unsigned char>(LICE_GETG(p));
      *o++ = static_cast<unsigned char>(LICE_GETB(p));
      *o++ = static_cast<unsigned char>(LICE_GETA(p));
    }
  return out;
}
} // namespace

void DrawGraphText(VectorContext* vg, const char* text, const int colour[4], int hAlign, int vAlign, double x,
                   double y, double size, double scale)
{
  if (!vg || !text) return;
  PushDrawState(vg);
  SetTextSize(vg, float(size * scale));
  SelectFontByName(vg, kFontFace);
  SetTextBlur(vg, 0.0f);
  SetTextAnchor(vg, hAlign | vAlign);
  SetAreaColour(vg, ColourFromInts(colour));
  DrawTextAt(vg, float(x), float(y), text);
  PopDrawState(vg);
}

uint32_t GraphControl10::PackedClearColour(const std::array<float, 4>& rgba)
{
  return uint32_t(ByteOf(rgba[0])) | uint32_t(ByteOf(rgba[1])) << 8 | uint32_t(ByteOf(rgba[2])) << 16 |
         uint32_t(ByteOf(rgba[3])) << 24;
}

// ---- RenderGL and the OpenGL objects ----------------------------------------------------

LICE_GLBitmap* GraphControl10::RenderGL(bool draw)
{
  if (!draw) return mBitmap;
  if (!IsDirty() && !mRedrawPending.load() && mBitmap) return mBitmap;
  if (!mEnabled) return nullptr;
  // The context, its shaders and the font are made here, outside the plug-in mutex: the
  // first frame after every open takes tens of milliseconds no audio block may wait for.
  EnsureVectorContext();
  if (mVg && mRedrawPending.load()) DrawGraph();
  glDisable(GL_BLEND);
  return mBitmap;
}

bool GraphControl10::EnsureVectorContext()
{
  if (mVg) return true;
  glewExperimental = GL_TRUE;
  if (glewInit() != GLEW_OK) return false;
  while (glGetError() != GL_NO_ERROR) {}
  mVg = CreateGraphRenderer(kRendererFlags);
  if (!mVg) return false;
  // A missing font only leaves the texts out.
  LoadFontFile(mVg, kFontFace, mFontPath.Get());
  mFontLoaded = true;
  return true;
}

void GraphControl10::LoadFont(const char* path)
{
  if (!mVg) return;
  LoadFontFile(mVg, kFontFace, path ? path : "");
  mFontLoaded = true;
}

void GraphControl10::DeleteVectorContext()
{
  DestroyVectorContext(mVg); // its images go with it
  mVg = nullptr;
  mBgImage = 0;
  mOverlayImage = 0;
  mPointImage = -1;
  mFontLoaded = false;
}

void GraphControl10::ReleaseGL()
{
  ReleaseViews();
  if (mVg)
  {
    if (mBgImage) ReleaseImage(mVg, mBgImage);
    if (mOverlayImage) ReleaseImage(mVg, mOverlayImage);
  }
  DeleteVectorContext();
  delete mBitmap;
  mBitmap = nullptr;
  SetDirty(true);
  mRedrawPending.store(true);
}

void GraphControl10::DrawLabel(const char* text, const int colour[4], int hAlign, int vAlign, double x, double y,
                               double size, double scale)
{
  DrawGraphText(mVg, text, colour, hAlign, vAlign, x, y, size, scale);
}

// ---- one frame --------------------------------------------------------------------------

int GraphControl10::ImageFromBitmap(LICE_IBitmap* bitmap)
{
  const std::vector<unsigned char> rgba = RgbaBytes(bitmap);
  if (rgba.empty()) return 0;
  return CreateImageFromPixels(mVg, bitmap->PixelWidth(), bitmap->PixelHeight(), NearestSampling, rgba.data());
}

void GraphControl10::DrawGraph()
{
  ReadFrame(); // the only part under the plug-in mutex
  const GraphFrame& f = mFrame;

  // The views take the context and upload what ReadFrame copied; a scrolling view always
  // asks for the next frame.
  if (UploadViews(mVg))
  {
    SetDirty(true);
    mRedrawPending.store(true);
  }
  if (mBgBitmap && !mBgImage) mBgImage = ImageFromBitmap(mBgBitmap);
  if (mOverlayBitmap && !mOverlayImage) mOverlayImage = ImageFromBitmap(mOverlayBitmap);

  if (!mBitmap)
  {
    mBitmap = new LICE_GL_SysBitmap(0, 0);
    mBitmap->SetDimensions(f.width, f.height);
    mResized = false;
  }
  else if (mResized)
  {
    mBitmap->SetDimensions(f.width, f.height);
    mResized = false;
  }
  // Without a size or a framebuffer the kit would draw into whatever is bound.
  if (f.width <= 0 || f.height <= 0 || !mBitmap->TextureName()) return;
  ClearBitmap(mBitmap, PackedClearColour(f.clearColour));
  DrawFrame(mVg);
}

void GraphControl10::DrawFrame(VectorContext* vg)
{
  const GraphFrame& f = mFrame;
  const int w = f.width, h = f.height;
  StartFrame(vg, w, h, 1.0f);
  if (mBgImage) DrawImage(vg, mBgImage);
  for (GraphCustomDrawer* d : mCustomDrawers) d->DrawBefore(vg, w, h);
  DrawViews(w, h);
  if (f.hasHAxis) DrawAxisLines(vg, f.hAxis, true);
  if (f.hasVAxis) DrawAxisLines(vg, f.vAxis, false);
  PushDrawState(vg);
  for (const auto& c : f.curves) DrawCurve(vg, *c);
  PopDrawState(vg);
  DrawViewsMiniView(w, h);
  if (f.hasHAxis) DrawAxisLabels(vg, f.hAxis, true);
  if (f.hasVAxis) DrawAxisLabels(vg, f.vAxis, false);
  DrawLegend(vg);
  for (GraphCustomDrawer* d : mCustomDrawers) d->DrawAfter(vg, w, h);
  DrawSeparator(vg);
  if (mOverlayImage) DrawImage(vg, mOverlayImage);
  FinishFrame(vg);
}

void GraphControl10::DrawImage(VectorContext* vg, int image)
{
  // A negative height puts the image's first row at the top edge of the y-up canvas.
  const float w = float(mFrame.width), h = float(mFrame.height);
  PushDrawState(vg);
  SetAreaPaint(vg, MakeImagePaint(vg, 0.0f, h, w, -h, 0.0f, image, 1.0f));
  StartPath(vg);
  AddRectangle(vg, 0.0f, h, w + 1.0f, -(h + 1.0f));
  FillCurrentPath(vg);
  PopDrawState(vg);
}

// ---- curves -----------------------------------------------------------------------------

void GraphControl10::ApplyCurveStyle(VectorContext* vg, const GraphCurve4& curve)
{
  SetLineWidth(vg, float(curve.mLineWidth));
  if (curve.mBevelJoins) SetLineJoinStyle(vg, LineJoinBevel);
  SetLineColour(vg, CurveColour(curve.mColour, curve.mAlpha));
  SetAreaColour(vg, CurveColour(curve.mColour, curve.mFillAlpha));
}

void GraphControl10::ApplyPointWeight(VectorContext* vg, const GraphCurve4& curve, double w)
{
  const std::array<float, 4>& c = curve.mColour;
  SetLineColour(vg, ColourFromBytes(ByteOf(c[0] * w), ByteOf(c[1] * w), ByteOf(c[2] * w), ByteOf(curve.mAlpha * w)));
  SetAreaColour(vg,
                ColourFromBytes(ByteOf(c[0] * w), ByteOf(c[1] * w), ByteOf(c[2] * w), ByteOf(curve.mFillAlpha * w)));
}

void GraphControl10::DrawCurve(VectorContext* vg, const GraphCurve4& curve)
{
  const bool hasY = curve.mYValues.GetSize() > 0, hasX = curve.mXValues.GetSize() > 0;
  PushDrawState(vg);
  if (curve.mSingleValueH && hasY) DrawSingleValue(vg, curve, true);
  else if (curve.mSingleValueV && hasX) DrawSingleValue(vg, curve, false);
  else if (!curve.mDiscrete)
  {
    if (curve.mFill) DrawFillUnder(vg, curve);
    DrawCurveLine(vg, curve);
  }
  else if (curve.mBars) DrawBars(vg, curve);
  else if (!curve.mPolyline) DrawPoints(vg, curve);
  else DrawPolyline(vg, curve);
  PopDrawState(vg);
}

void GraphControl10::DrawCurveLine(VectorContext* vg, const GraphCurve4& curve)
{
  if (curve.mLineWidth < 0.0) return;
  PushDrawState(vg);
  ApplyCurveStyle(vg, curve);
  StartPath(vg);
  bool started = false;
  const double* x = curve.mXValues.Get();
  const double* y = curve.mYValues.Get();
  const int n = std::min(curve.mXValues.GetSize(), curve.mYValues.GetSize());
  for (int i = 0; i < n; ++i)
  {
    if (!Defined(x[i], y[i])) continue; // skipped without breaking the line
    if (!started) BeginSubpathAt(vg, float(x[i]), float(y[i]));
    AddLineSegmentTo(vg, float(x[i]), float(y[i]));
    started = true;
  }
  if (started) StrokeCurrentPath(vg);
  PopDrawState(vg);
}

// One quadrilateral per step of at least 2 pixels, each reaching 1 pixel into the next so
// the antialiased edges of neighbours overlap instead of leaving a seam; the upper fill
// runs to the top edge without that extension.
void GraphControl10::DrawFillUnder(VectorContext* vg, const GraphCurve4& curve)
{
  const double h = mFrame.height;
  const double base = curve.mFillOrigin * h;
  const std::array<float, 4>& rgb = curve.mOwnFillColour ? curve.mFillColour : curve.mColour;
  const double* x = curve.mXValues.Get();
  const double* y = curve.mYValues.Get();
  const int n = std::min(curve.mXValues.GetSize(), curve.mYValues.GetSize());
  const bool passes[2] = {true, curve.mFillUp != 0.0};
  for (int pass = 0; pass < 2; ++pass)
  {
    if (!passes[pass]) continue;
    const bool upper = pass == 1;
    SetAreaColour(vg, CurveColour(rgb, upper ? curve.mFillAlphaUp : curve.mFillAlpha));
    double prevX = -1.0, prevY = 0.0;
    for (int i = 0; i < n; ++i)
    {
      if (!Defined(x[i], y[i])) continue;
      if (prevX < 0.0)
      {
        prevX = x[i];
        prevY = y[i];
        continue;
      }
      if (i != n - 1 && x[i] - prevX < 2.0) continue;
      if (upper) FillQuad(vg, prevX, prevY, x[i], y[i], x[i], h, prevX, h);
      else FillQuad(vg, prevX, prevY, x[i] + 1.0, y[i], x[i] + 1.0, base, prevX, base);
      prevX = x[i];
      prevY = y[i];
    }
  }
}

// Only the first y: across the graph (horizontal), or scaled from the height to the width
// and up the graph (vertical).
void GraphControl10::DrawSingleValue(VectorContext* vg, const GraphCurve4& curve, bool horizontal)
{
  const double v = curve.mYValues.Get()[0];
  if (v == NoValueMarker) return;
  const double w = mFrame.width, h = mFrame.height;
  const double x = v / h * w;
  if (curve.mFill)
  {
    const VectorColour fill = CurveColour(curve.mColour, curve.mFillAlpha);
    SetAreaColour(vg, fill);
    SetLineColour(vg, fill);
    SetLineWidth(vg, 1.0f);
    StartPath(vg);
    if (horizontal) AddRectangle(vg, 0.0f, 0.0f, float(w), float(v));
    else AddRectangle(vg, float(x), 0.0f, float(w - x), float(h));
    FillCurrentPath(vg);
    StrokeCurrentPath(vg);
    if (horizontal && curve.mFillUp != 0.0)
    {
      SetAreaColour(vg, CurveColour(curve.mColour, curve.mFillAlphaUp));
      StartPath(vg);
      AddRectangle(vg, 0.0f, float(v), float(w), float(h - v));
      FillCurrentPath(vg);
    }
  }
  SetLineWidth(vg, float(curve.mLineWidth));
  SetLineColour(vg, CurveColour(curve.mColour, curve.mAlpha));
  if (horizontal) Segment(vg, 0.0, v, w, v);
  else Segment(vg, x, 0.0, x, h);
}

void GraphControl10::DrawPoints(VectorContext* vg, const GraphCurve4& curve)
{
  PushDrawState(vg);
  ApplyCurveStyle(vg, curve);
  if (curve.mPointsAdditive) SetCompositeMode(vg, CompositeLighter);
  if (mFrame.recreatePointImage && mPointImage > 0)
  {
    ReleaseImage(vg, mPointImage);
    mPointImage = -1;
  }
  if (mPointImage <= 0)
  {
    static const unsigned char kWhite[4] = {255, 255, 255, 255};
    mPointImage = CreateImageFromPixels(vg, 1, 1, NearestSampling, kWhite);
  }
  const double* x = curve.mXValues.Get();
  const double* y = curve.mYValues.Get();
  const int n = std::min(curve.mXValues.GetSize(), curve.mYValues.GetSize());
  const bool weighted = curve.mColourWeights.GetSize() == curve.mXValues.GetSize();
  const double half = curve.mPointSize / 2.0;
  for (int i = 0; i < n; ++i)
  {
    if (!Defined(x[i], y[i])) continue;
    if (weighted) ApplyPointWeight(vg, curve, curve.mColourWeights.Get()[i]);
    const double cx = mFrame.centredPoints ? x[i] : x[i] - half;
    const double cy = mFrame.centredPoints ? y[i] : y[i] - half;
    const double corners[8] = {cx - half, cy - half, cx + half, cy - half, cx + half, cy + half, cx - half, cy + half};
    DrawTexturedQuad(vg, corners, mPointImage);
  }
  PopDrawState(vg);
}

void GraphControl10::DrawBars(VectorContext* vg, const GraphCurve4& curve)
{
  PushDrawState(vg);
  ApplyCurveStyle(vg, curve);
  SetLineWidth(vg, float(curve.mPointSize));
  const double foot = mFrame.width / 2.0;
  const double* x = curve.mXValues.Get();
  const double* y = curve.mYValues.Get();
  const int n = std::min(curve.mXValues.GetSize(), curve.mYValues.GetSize());
  bool havePrevious = false;
  double prevX = 0.0, prevY = 0.0;
  for (int i = 0; i < n; ++i)
  {
    if (!Defined(x[i], y[i])) continue;
    if (!curve.mFill) Segment(vg, foot, 0.0, x[i], y[i]);
    else if (havePrevious)
    {
      StartPath(vg);
      BeginSubpathAt(vg, float(foot), 0.0f);
      AddLineSegmentTo(vg, float(prevX), float(prevY));
      AddLineSegmentTo(vg, float(x[i]), float(y[i]));
      CloseSubpath(vg);
      FillCurrentPath(vg);
    }
    havePrevious = true;
    prevX = x[i];
    prevY = y[i];
  }
  PopDrawState(vg);
}

// Starts at the first defined point: a marker as the first point would send the line off to
// 1e16 and back.
void GraphControl10::DrawPolyline(VectorContext* vg, const GraphCurve4& curve)
{
  PushDrawState(vg);
  ApplyCurveStyle(vg, curve);
  SetLineWidth(vg, float(curve.mPointSize));
  const double* x = curve.mXValues.Get();
  const double* y = curve.mYValues.Get();
  const int n = std::min(curve.mXValues.GetSize(), curve.mYValues.GetSize());
  StartPath(vg);
  bool started = false;
  for (int i = 0; i < n; ++i)
  {
    if (!Defined(x[i], y[i])) continue;
    if (!started) BeginSubpathAt(vg, float(x[i]), float(y[i]));
    else AddLineSegmentTo(vg, float(x[i]), float(y[i]));
    started = true;
  }
  if (started)
  {
    if (curve.mFill)
    {
      CloseSubpath(vg);
      FillCurrentPath(vg);
    }
    else
      StrokeCurrentPath(vg);
  }
  PopDrawState(vg);
}

// ---- axes, legend, separator ------------------------------------------------------------

double GraphControl10::HorizontalLabelX(const GraphAxis& axis, double p) const
{
  // Positions were fixed over 0 .. x max and are mapped here through x min .. x max.
  const GraphFrame& f = mFrame;
  return f.width * (axis.logarithmic ? DspUtils::LinearToLogPosition(p, f.minX, f.maxX) : p);
}

double GraphControl10::VerticalLabelY(const GraphAxis& axis, double p) const
{
  const GraphFrame& f = mFrame;
  if (!f.curves.empty() && f.curves[0]->mYdB)
    p = DspUtils::LinearToLogPosition(p, f.curves[0]->mMinY, f.curves[0]->mMaxY);
  const double y = std::min(std::max(p * (f.boundsY1 - f.boundsY0) + (1.0 - f.boundsY1), 0.0), 1.0);
  return y * f.height + axis.offset;
}

void GraphControl10::DrawAxisLines(VectorContext* vg, const GraphAxis& axis, bool horizontal)
{
  const double w = mFrame.width, h = mFrame.height;
  const int n = int(axis.labels.size());
  PushDrawState(vg);
  SetLineWidth(vg, 1.0f);
  const VectorColour line = ColourFromInts(axis.lineColour.data());
  SetLineColour(vg, line);
  // The first and last labels get no line.
  for (int i = 1; i < n - 1; ++i)
  {
    const double p = axis.labels[size_t(i)].position;
    const double at = horizontal ? HorizontalLabelX(axis, p) : VerticalLabelY(axis, p);
    if (horizontal) Segment(vg, at, 0.0, at, h);
    else Segment(vg, 0.0, at, w, at);
    if (!axis.secondLine) continue;
    SetLineColour(vg, ColourFromInts(axis.secondLineColour.data()));
    if (horizontal) Segment(vg, at - 1.0, 0.0, at - 1.0, h);
    else Segment(vg, 0.0, at - 1.0, w, at - 1.0);
    SetLineColour(vg, line);
  }
  PopDrawState(vg);
}

void GraphControl10::DrawAxisLabels(VectorContext* vg, const GraphAxis& axis, bool horizontal)
{
  const int n = int(axis.labels.size());
  const double size = kLabelSize * axis.fontScale;
  PushDrawState(vg);
  for (int i = 0; i < n; ++i)
  {
    const GraphAxisLabel& label = axis.labels[size_t(i)];
    // A single label is both first and last, and is drawn as both.
    struct Placement
    {
      bool on;
      double x, y;
      int h, v;
    } places[2] = {};
    if (horizontal)
    {
      const double x = HorizontalLabelX(axis, label.position);
      const double y = axis.y * mFrame.height + kLabelGap;
      if (i > 0 && i < n - 1) places[0] = {true, x, y, TextAlignCentre, TextAlignBottom};
      if (i == 0) places[0] = {true, x + kLabelGap, y, TextAlignLeft, TextAlignBottom};
      if (i == n - 1) places[1] = {true, x - kLabelGap, y, TextAlignRight, TextAlignBottom};
    }
    else
    {
      const double x = axis.x + kLabelGap;
      const double y = VerticalLabelY(axis, label.position);
      const int h = axis.rightAligned ? TextAlignRight : TextAlignLeft;
      if (i > 0 && i < n - 1) places[0] = {true, x, y, h, TextAlignMiddle | TextAlignBottom};
      if (i == 0) places[0] = {true, x, y + kFirstVerticalLabelRise, TextAlignLeft, TextAlignBottom};
      if (i == n - 1) places[1] = {true, x, y - kLastVerticalLabelDrop, TextAlignLeft, TextAlignBottom};
    }
    for (const Placement& at : places)
    {
      if (!at.on) continue;
      if (axis.labelShadow)
        DrawGraphText(vg, label.text.c_str(), axis.shadowColour.data(), at.h, at.v, at.x - 1.0, at.y - 1.0, size,
                      1.0);
      DrawGraphText(vg, label.text.c_str(), axis.labelColour.data(), at.h, at.v, at.x, at.y, size, 1.0);
    }
  }
  PopDrawState(vg);
}

void GraphControl10::DrawLegend(VectorContext* vg)
{
  const double h = mFrame.height;
  int k = 0;
  for (const auto& c : mFrame.curves)
  {
    if (!c->Description()) continue;
    PushDrawState(vg);
    ApplyCurveStyle(vg, *c);
    SetLineColour(vg, CurveColour(c->mColour, 1.0));
    const double y = h - (k * kLegendStep + kLegendTop);
    Segment(vg, kLegendLineLeft, y, kLegendLineRight, y);
    DrawGraphText(vg, c->Description(), c->mDescriptionColour.data(), TextAlignLeft, TextAlignMiddle, kLegendTextX,
                  y + 2.0, kLabelSize, 1.0);
    PopDrawState(vg);
    ++k;
  }
}

void GraphControl10::DrawSeparator(VectorContext* vg)
{
  const GraphFrame& f = mFrame;
  if (!f.separator) return;
  PushDrawState(vg);
  SetLineWidth(vg, float(f.separatorWidth));
  SetLineColour(vg, ColourFromInts(f.separatorColour.data()));
  Segment(vg, 0.0, f.separatorWidth / 2.0, f.width, f.separatorWidth / 2.0); // along the bottom edge
  PopDrawState(vg);
}
