// One frame of the graph as the vector kit receives it, recorded without OpenGL: the layer
// order, colours after the float round trip, grid positions, and the curve modes.
#include "GraphFixtures.h"
#include "graphs/GraphCustomDrawer.h"

#include <gtest/gtest.h>

using namespace graphtest;

namespace
{
const std::string kGrid = "(48,48,48,255)", kLabel = "(170,170,170,255)", kSignal = "(64,64,255,255)",
                  kSignalFill = "(64,64,255,51)", kSc = "(200,200,255,255)", kResult = "(255,200,64,255)",
                  kSeparator = "(24,24,24,255)";
} // namespace

TEST(GraphDrawing, AFrameOfThePluginsGraphInLayerOrder)
{
  RecordedGraph r;
  for (int c = 0; c < 3; ++c) r.Feed(c, -60.0);
  const std::vector<RecordedCall> calls = r.Frame();
  // Grid lines of both axes (8 frequency, 5 dB: first and last labels have none), the
  // "signal" fill (every second point: 256 points over 456 px are 1.8 px apart, and the
  // last) and line, the other two lines, 14 labels, the legend, the separator.
  const std::string expected = "stroke " + kGrid + " x13 | fill " + kSignalFill + " x128 | stroke " + kSignal +
                               " | stroke " + kSc + " | stroke " + kResult + " | triangles " + kLabel +
                               " x14 | stroke " + kSignal + " | triangles " + kLabel + " | stroke " + kSc +
                               " | triangles " + kLabel + " | stroke " + kResult + " | triangles " + kLabel +
                               " | stroke " + kSeparator;
  EXPECT_EQ(Runs(calls), expected);
  EXPECT_EQ(r.recorder.Kinds().substr(0, 8), "viewport");
  EXPECT_EQ(r.recorder.Kinds().substr(r.recorder.Kinds().size() - 5), "flush");
}

TEST(GraphDrawing, GridLinesLegendAndSeparatorWhereTheLayoutPutsThem)
{
  RecordedGraph r;
  const std::vector<RecordedCall> calls = r.Frame();
  ASSERT_GE(calls.size(), 13u);
  // Frequency columns at 44.1 kHz, then dB rows (canvas y, up from the bottom).
  const double columns[] = {78.9, 113.8, 153.3, 209.6, 253.8, 298.7, 358.6, 404.1};
  for (int i = 0; i < 8; ++i) EXPECT_NEAR(StrokeCentre(calls[size_t(i)], 0), columns[i], 0.05) << i;
  const double rows[] = {33.33, 66.67, 100.0, 133.33, 166.67};
  for (int i = 0; i < 5; ++i) EXPECT_NEAR(StrokeCentre(calls[size_t(8 + i)], 1), rows[i], 0.01) << i;
  // Unfed curves have every point at the bottom-left corner and draw nothing: after the
  // grid come the labels, the legend and the separator.
  std::vector<RecordedCall> legend;
  for (const RecordedCall& c : calls)
    if (c.kind == RecordedCall::Stroke && Bytes(c.paint.innerColour) != kGrid) legend.push_back(c);
  ASSERT_EQ(legend.size(), 4u);
  for (int k = 0; k < 3; ++k)
  {
    EXPECT_NEAR(StrokeCentre(legend[size_t(k)], 1), kH - (12.0 * k + 14.0), 1e-4) << k;
    EXPECT_NEAR(StrokeCentre(legend[size_t(k)], 0), 50.0, 1e-4) << k;
  }
  EXPECT_EQ(Bytes(legend[3].paint.innerColour), kSeparator);
  EXPECT_NEAR(StrokeCentre(legend[3], 1), 1.0, 1e-4); // a 2-px line on the bottom edge
  EXPECT_EQ(legend[3].strokeWidth, 2.0f);
}

TEST(GraphDrawing, ColoursSurviveTheFloatRoundTrip)
{
  RecordedGraph r;
  r.Feed(0, -60.0);
  const std::vector<RecordedCall> calls = r.Frame();
  int fills = 0, lines = 0;
  for (const RecordedCall& c : calls)
  {
    const VectorColour& k = c.paint.innerColour;
    if (c.kind == RecordedCall::Fill && std::lround(k.b * 255) == 255)
    {
      ++fills;
      EXPECT_EQ(Bytes(k), kSignalFill);
    }
    if (c.kind == RecordedCall::Stroke && Bytes(k) == kSignal) ++lines;
  }
  EXPECT_EQ(fills, 128);
  EXPECT_EQ(lines, 2); // the curve and its legend entry
  EXPECT_EQ(GraphControl10::PackedClearColour({0.0f, 0.0f, 0.0f, 1.0f}), 0xff000000u);
  EXPECT_EQ(GraphControl10::PackedClearColour({64 / 255.0f, 0.5f, 1.0f, 0.2f}), 0x33ff7f40u); // red lowest
}

TEST(GraphDrawing, BlankedAndHiddenCurves)
{
  RecordedGraph r;
  for (int c = 0; c < 3; ++c) r.Feed(c, -60.0);
  for (int c = 0; c < 3; ++c) r.graph.SetCurveSingleValue(c, NoValueMarker); // READ mode
  std::string runs = Runs(r.Frame());
  // No curve is drawn; the legend is.
  EXPECT_EQ(runs.find("fill"), std::string::npos) << runs;
  EXPECT_NE(runs.find("stroke " + kSc + " | triangles"), std::string::npos) << runs;
  EXPECT_EQ(runs.find("stroke " + kSc + " | stroke " + kResult), std::string::npos) << runs;

  // A negative width hides the line but keeps the fill.
  r.Feed(0, -60.0);
  r.graph.SetCurveLineWidth(0, -1.0);
  runs = Runs(r.Frame());
  EXPECT_NE(runs.find("fill " + kSignalFill + " x128 | triangles"), std::string::npos) << runs;
}

TEST(GraphDrawing, UndefinedPointsAreSkippedWithoutBreakingTheLine)
{
  RecordedGraph r;
  r.Feed(2, -60.0);
  for (int t : {0, 100, 255}) r.graph.SetCurvePoint(2, t / 255.0, NoValueMarker);
  for (const RecordedCall& c : r.Frame())
  {
    if (c.kind != RecordedCall::Stroke || Bytes(c.paint.innerColour) != kResult || c.strokeWidth != 2.0f) continue;
    ASSERT_EQ(c.paths.size(), 1u);
    EXPECT_NEAR(StrokeCentre(c, 0), (kW / 255.0 + kW * 254 / 255.0) / 2.0, 1e-3); // points 1 .. 254
    break;
  }
}

TEST(GraphDrawing, ASingleLabelIsBothFirstAndLast)
{
  RecordedGraph r;
  r.graph.RemoveVerticalAxis();
  const int grey[4] = {48, 48, 48, 255}, text[4] = {170, 170, 170, 255};
  const AxisLabelText one[] = {{"1000.0", "1KHz"}};
  r.graph.SetHorizontalAxis(one, 1, true, grey, text, 0.0, 1.0, nullptr, nullptr);
  int labels = 0, grid = 0;
  for (const RecordedCall& c : r.Frame())
  {
    labels += c.kind == RecordedCall::Triangles && Bytes(c.paint.innerColour) == kLabel;
    grid += c.kind == RecordedCall::Stroke && Bytes(c.paint.innerColour) == kGrid;
  }
  EXPECT_EQ(grid, 0);
  EXPECT_EQ(labels, 2 + 3); // left- and right-aligned, and the three legend texts
}

TEST(GraphDrawing, DiscreteModes)
{
  RecordedGraph r;
  r.graph.RemoveHorizontalAxis();
  r.graph.RemoveVerticalAxis();
  for (int c = 0; c < 3; ++c) r.graph.SetCurveDescription(c, nullptr, nullptr);
  WDL_TypedBuf<double> xs = Flat(256, NoValueMarker), ys = Flat(256, NoValueMarker);
  for (int i = 1; i < 4; ++i)
  {
    xs.Get()[i] = 0.25 * i;
    ys.Get()[i] = -30.0 * i;
  }
  r.graph.SetCurveXScale(1, false, 0.0, 1.0);
  r.graph.SetCurveXY(1, xs, ys); // discrete points
  r.graph.SetCurveSingleValue(0, NoValueMarker);
  r.graph.SetCurveSingleValue(2, NoValueMarker);

  // The separator stays; everything else drawn is the curve's.
  auto curveCalls = [&r] {
    std::vector<RecordedCall> out;
    for (const RecordedCall& c : r.Frame())
      if (Bytes(c.paint.innerColour) != kSeparator) out.push_back(c);
    return out;
  };
  std::vector<RecordedCall> calls = curveCalls();
  int quads = 0;
  for (const RecordedCall& c : calls)
    if (c.kind == RecordedCall::Triangles)
    {
      ++quads;
      EXPECT_EQ(c.vertices.size(), 6u);
      EXPECT_EQ(Bytes(c.paint.innerColour), "(200,200,255,51)"); // the fill colour
    }
  EXPECT_EQ(quads, 3);
  const int pointImages = r.recorder.LiveTextureCount();
  r.Frame();
  EXPECT_EQ(r.recorder.LiveTextureCount(), pointImages); // made once

  // A polyline starts at its first defined point, not at the marker in front of it.
  r.graph.SetCurveDrawMode(1, true, false, true);
  calls = curveCalls();
  ASSERT_EQ(calls.size(), 1u) << Runs(calls);
  EXPECT_NEAR(StrokeCentre(calls[0], 0), (0.25 + 0.75) / 2.0 * kW, 1.0);

  // Bars from the middle of the bottom edge to each point.
  r.graph.SetCurveDrawMode(1, true, true, false);
  calls = curveCalls();
  EXPECT_EQ(calls.size(), 3u);
  // Filled bars: a triangle for each point after the first.
  r.graph.SetCurveFill(1, true, 0.0);
  calls = curveCalls();
  EXPECT_EQ(Runs(calls), "fill (200,200,255,51) x2");
}

TEST(GraphDrawing, TheFirstCallWithoutDrawingReturnsNoBitmap)
{
  EditorTestPlug plug;
  GraphControl10 g(&plug, nullptr, IRECT(0, 0, kW, kH), 6, 3, 256, "");
  EXPECT_EQ(g.RenderGL(false), nullptr);
  g.SetEnabled(false);
  EXPECT_EQ(g.RenderGL(true), nullptr); // disabled: nothing drawn, no GL touched
}

TEST(GraphDrawing, SingleValuesUpperFillsAndWeightedPoints)
{
  RecordedGraph r;
  r.graph.RemoveHorizontalAxis();
  r.graph.RemoveVerticalAxis();
  for (int c = 0; c < 3; ++c)
  {
    r.graph.SetCurveDescription(c, nullptr, nullptr);
    r.graph.SetCurveSingleValue(c, NoValueMarker);
  }
  // Everything but the separator.
  auto frame = [&r] {
    std::vector<RecordedCall> out;
    for (const RecordedCall& c : r.Frame())
      if (Bytes(c.paint.innerColour) != kSeparator) out.push_back(c);
    return out;
  };
  auto bounds = [](const RecordedCall& c) {
    double lo[2] = {1e300, 1e300}, hi[2] = {-1e300, -1e300};
    for (const RecordedPath& p : c.paths)
      for (const VectorVertex& v : p.fill)
      {
        lo[0] = std::min(lo[0], double(v.x)), hi[0] = std::max(hi[0], double(v.x));
        lo[1] = std::min(lo[1], double(v.y)), hi[1] = std::max(hi[1], double(v.y));
      }
    return std::vector<double>{lo[0], lo[1], hi[0], hi[1]};
  };

  // Horizontal: the fill below the value (outlined), the upper fill above it, the line.
  WDL_TypedBuf<double> ys = Flat(256, 50.0);
  r.graph.Curve(0)->SetValues(Flat(256, 0.0), ys);
  r.graph.SetCurveSingleValueH(0, true);
  r.graph.SetCurveFillAlphaUp(0, 0.4);
  std::vector<RecordedCall> calls = frame();
  EXPECT_EQ(Runs(calls), "fill " + kSignalFill + " | stroke " + kSignalFill + " | fill (64,64,255,102) | stroke " +
                             kSignal);
  ASSERT_EQ(calls.size(), 4u);
  EXPECT_EQ(bounds(calls[0]), (std::vector<double>{0.0, 0.0, kW, 50.0}));
  EXPECT_EQ(bounds(calls[2]), (std::vector<double>{0.0, 50.0, kW, kH}));
  EXPECT_NEAR(StrokeCentre(calls[3], 1), 50.0, 1e-4);
  EXPECT_EQ(calls[3].strokeWidth, 2.0f);

  // Vertical: the value scaled from the height to the width, filled to the right.
  r.graph.SetCurveSingleValueH(0, false);
  r.graph.SetCurveSingleValueV(0, true);
  calls = frame();
  ASSERT_EQ(calls.size(), 3u) << Runs(calls);
  EXPECT_EQ(bounds(calls[0]), (std::vector<double>{kW / 4.0, 0.0, kW, kH}));
  EXPECT_NEAR(StrokeCentre(calls[2], 0), kW / 4.0, 1e-4);

  // A continuous curve with an upper fill: the lower walk, then the upper one to the top.
  r.graph.SetCurveSingleValueV(0, false);
  r.Feed(0, -60.0);
  calls = frame();
  EXPECT_EQ(Runs(calls), "fill " + kSignalFill + " x128 | fill (64,64,255,102) x128 | stroke " + kSignal);
  EXPECT_EQ(bounds(calls[128])[3], double(kH));
  EXPECT_NEAR(bounds(calls[0])[2], kW * 2 / 255.0 + 1.0, 1e-4); // 1 px into the next

  // Points: weighted colours, additive blending, squares of the point size at the point.
  r.graph.SetCurveSingleValue(0, NoValueMarker);
  WDL_TypedBuf<double> px = Flat(256, NoValueMarker), py = Flat(256, NoValueMarker), w = Flat(256, 1.0);
  px.Get()[0] = 0.5, py.Get()[0] = -60.0, w.Get()[0] = 0.5;
  r.graph.SetCurveXScale(1, false, 0.0, 1.0);
  r.graph.SetCurvePointSize(1, 4.0);
  r.graph.SetCurvePointsAdditive(1, true);
  r.graph.SetCurveXYWeighted(1, px, py, w);
  for (bool centred : {false, true})
  {
    r.graph.SetCenteredPoints(centred);
    calls = frame();
    ASSERT_EQ(calls.size(), 1u) << Runs(calls);
    EXPECT_EQ(calls[0].kind, RecordedCall::Triangles);
    EXPECT_EQ(Bytes(calls[0].paint.innerColour), "(100,100,127,25)"); // (200,200,255,51) x 0.5
    EXPECT_EQ(calls[0].composite.srcRGB, calls[0].composite.dstRGB); // one and one
    float lo = 1e30f, hi = -1e30f;
    for (const VectorVertex& v : calls[0].vertices) lo = std::min(lo, v.x), hi = std::max(hi, v.x);
    const float centre = centred ? kW / 2.0f : kW / 2.0f - 2.0f;
    EXPECT_EQ(lo, centre - 2.0f) << centred;
    EXPECT_EQ(hi, centre + 2.0f) << centred;
  }
}

TEST(GraphDrawing, CustomDrawersRunBeforeTheGridAndAfterTheLegend)
{
  struct Marker : GraphCustomDrawer
  {
    std::vector<std::string> sizes;
    void Mark(VectorContext* vg, int width, int height, unsigned char red)
    {
      sizes.push_back(std::to_string(width) + "x" + std::to_string(height));
      SetLineColour(vg, ColourFromBytes(red, 0, 0, 255));
      StartPath(vg);
      BeginSubpathAt(vg, 0.0f, 0.0f);
      AddLineSegmentTo(vg, 10.0f, 10.0f);
      StrokeCurrentPath(vg);
    }
    void DrawBefore(VectorContext* vg, int width, int height) override { Mark(vg, width, height, 1); }
    void DrawAfter(VectorContext* vg, int width, int height) override { Mark(vg, width, height, 2); }
  } marker;
  RecordedGraph r;
  r.graph.AddCustomDrawer(&marker);
  EXPECT_TRUE(r.graph.RedrawPending());
  const std::string runs = Runs(r.Frame());
  EXPECT_EQ(runs.find("stroke (1,0,0,255) | stroke " + kGrid), 0u) << runs;
  EXPECT_NE(runs.find("stroke " + kResult + " | triangles " + kLabel + " | stroke (2,0,0,255) | stroke " + kSeparator),
            std::string::npos)
    << runs;
  EXPECT_EQ(marker.sizes, (std::vector<std::string>{"456x200", "456x200"}));
}
