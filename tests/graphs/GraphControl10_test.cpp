// The graph's model: pixel maps, the plug-in's spectrum feed, blanking, guarded inputs,
// axes, input forwarding and the frame record read under the plug-in mutex.
#include "graphs/GraphControl10.h"
#include "graphs/GraphCustomControl.h"

#include "tests/editor/SurfaceFixtures.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <functional>
#include <thread>

namespace
{
constexpr int kW = 456, kH = 200;
const int kGrey[4] = {48, 48, 48, 255};

struct GraphFixture : ::testing::Test
{
  EditorTestPlug plug;
  GraphControl10 graph{&plug, nullptr, IRECT(0, 0, kW, kH), 6, 3, 256, ""};

  GraphFixture()
  {
    for (int c = 0; c < 3; ++c) graph.SetCurveYScale(c, false, -120.0, 0.0);
  }
  // Every stored y of a curve.
  std::vector<double> Ys(int curve) const
  {
    const GraphCurve4* c = graph.Curve(curve);
    return std::vector<double>(c->mYValues.Get(), c->mYValues.Get() + c->mYValues.GetSize());
  }
  static WDL_TypedBuf<double> Flat(int n, double v)
  {
    WDL_TypedBuf<double> b;
    b.Resize(n);
    for (int i = 0; i < n; ++i) b.Get()[i] = v;
    return b;
  }
  // The analyser's call: 1024 dB values of a 2048-sample frame.
  void Feed(int curve, double db, double rate = 44100.0)
  {
    graph.SetCurveSpectrumPeaks(curve, Flat(1024, db), 2048, rate, 0.25, -200.0);
  }
  void Clean()
  {
    graph.ReadFrame();
    graph.MarkDrawn();
  }
};

struct RecordingCustomControl : GraphCustomControl
{
  std::vector<std::string> calls;
  bool keyAnswer = false;
  void HandleMouseDown(int x, int y, const MouseModifiers&) override { Add("down", x, y); }
  void HandleMouseUp(int x, int y, const MouseModifiers&) override { Add("up", x, y); }
  void HandleMouseDrag(int x, int y, int, int, const MouseModifiers&) override { Add("drag", x, y); }
  bool HandleDoubleClick(int x, int y, const MouseModifiers&) override
  {
    Add("double", x, y);
    return true;
  }
  void HandleMouseWheel(int x, int y, const MouseModifiers&, double) override { Add("wheel", x, y); }
  bool HandleKey(int x, int y, EditorKey, const MouseModifiers&) override
  {
    Add("key", x, y);
    return keyAnswer;
  }
  void HandleMouseOver(int x, int y, const MouseModifiers&) override { Add("over", x, y); }
  void HandleMouseOut() override { calls.push_back("out"); }
  void Tick() override { calls.push_back("tick"); }
  void Add(const char* what, int x, int y)
  {
    calls.push_back(std::string(what) + " " + std::to_string(x) + "," + std::to_string(y));
  }
};
} // namespace

TEST_F(GraphFixture, ValuesMapToTheYUpCanvas)
{
  const GraphCurve4& c = *graph.Curve(0);
  const struct
  {
    double db, y;
  } cases[] = {{-200.0, -200.0 * 2.0 / 3.0}, {-120.0, 0.0}, {-60.0, 100.0}, {0.0, 200.0}, {12.0, 220.0}};
  for (const auto& k : cases) EXPECT_NEAR(graph.CurveYToPixels(c, k.db, kH), k.y, 1e-12) << k.db;
  EXPECT_EQ(graph.CurveYToPixels(c, 0.0, kH), double(kH)); // exactly the top edge
  EXPECT_EQ(graph.CurveYToPixels(c, NoValueMarker, kH), NoValueMarker);
  EXPECT_EQ(graph.CurveXToPixels(c, NoValueMarker, kW), NoValueMarker);

  graph.SetCurveYScale(1, true, -120.0, 0.0); // linear magnitudes on a dB scale
  const GraphCurve4& db = *graph.Curve(1);
  EXPECT_NEAR(graph.CurveYToPixels(db, 0.001, kH), 100.0, 1e-9);
  EXPECT_EQ(graph.CurveYToPixels(db, -0.5, kH), -0.5 * kH); // not positive: kept as it is

  graph.SetYScaleFactor(0.5);
  EXPECT_NEAR(graph.CurveYToPixels(c, 0.0, kH), 100.0, 1e-12);
}

TEST_F(GraphFixture, TheFeedPlacesOnePointPerPixelColumnAtEveryRate)
{
  for (double rate : {44100.0, 48000.0, 88200.0, 96000.0, 192000.0})
  {
    Feed(0, -60.0, rate);
    const GraphCurve4& c = *graph.Curve(0);
    ASSERT_EQ(c.mXValues.GetSize(), 256);
    for (int i = 0; i < 256; ++i)
    {
      EXPECT_NEAR(c.mXValues.Get()[i], kW * i / 255.0, 1e-9) << rate << " " << i;
      EXPECT_NEAR(c.mYValues.Get()[i], 100.0, 1e-9) << rate << " " << i;
    }
  }
  // Below the floor the floor shows: -200 dB is two thirds of the height below the bottom.
  Feed(2, -400.0);
  for (double y : Ys(2)) EXPECT_NEAR(y, -kH * 2.0 / 3.0, 1e-9);
}

TEST_F(GraphFixture, TheFeedKeepsTheLoudestOfEveryFourOnTheLogAxis)
{
  // One loud bin at 1 kHz (bin 46 at 44.1 kHz) lands left of the middle of the graph.
  WDL_TypedBuf<double> db = Flat(1024, -120.0);
  db.Get()[46] = -20.0;
  graph.SetCurveSpectrumPeaks(0, db, 2048, 44100.0, 0.25, -200.0);
  const GraphCurve4& c = *graph.Curve(0);
  int peak = 0;
  for (int i = 0; i < 256; ++i)
    if (c.mYValues.Get()[i] > c.mYValues.Get()[peak]) peak = i;
  EXPECT_GT(c.mYValues.Get()[peak], 100.0); // the rest lie at the bottom edge
  EXPECT_NEAR(c.mXValues.Get()[peak], 253.8, 3.0);
}

TEST_F(GraphFixture, TheMarkerBlanksACurveUntilTheNextFeed)
{
  Feed(1, -60.0);
  graph.SetCurveSingleValue(1, NoValueMarker);
  for (double y : Ys(1)) EXPECT_EQ(y, NoValueMarker);
  const GraphCurve4& c = *graph.Curve(1);
  EXPECT_EQ(c.mXValues.Get()[0], graph.XMin()); // spread over the x range, unconverted
  EXPECT_EQ(c.mXValues.Get()[255], graph.XMax());
  Feed(1, -30.0);
  for (double y : Ys(1)) EXPECT_NEAR(y, 150.0, 1e-9);
}

TEST_F(GraphFixture, RatesThatAreNotFiniteAndPositivePlaceNothing)
{
  for (double rate : {std::nan(""), 0.0, -44100.0, double(INFINITY)})
  {
    Clean();
    Feed(0, -60.0, rate);
    EXPECT_FALSE(graph.RedrawPending()) << rate;
    for (double y : Ys(0)) EXPECT_EQ(y, 0.0) << rate;
  }
}

TEST_F(GraphFixture, CurveIndicesOutsideTheCurvesChangeNothing)
{
  const WDL_TypedBuf<double> values = Flat(256, -60.0);
  const int colour[4] = {1, 2, 3, 4};
  const std::function<void(int)> ops[] = {
    [&](int i) { graph.SetCurvePoint(i, 0.5, -60.0); },
    [&](int i) { graph.SetCurveSpectrumPeaks(i, Flat(1024, -60.0), 2048, 44100.0, 0.25, -200.0); },
    [&](int i) { graph.SetCurveSingleValue(i, 1.0); },
    [&](int i) { graph.SetCurveValues(i, values); },
    [&](int i) { graph.SetCurveSamples(i, values, true); },
    [&](int i) { graph.PushCurveValue(i, 1.0); },
    [&](int i) { graph.SetCurveXY(i, values, values); },
    [&](int i) { graph.SetCurveColor(i, 1, 2, 3); },
    [&](int i) { graph.SetCurveDescription(i, "x", colour); },
    [&](int i) { graph.SetCurveLimitToBounds(i, true); },
  };
  for (int index : {-1, 3, 1000})
    for (const auto& op : ops)
    {
      Clean();
      op(index);
      EXPECT_FALSE(graph.RedrawPending()) << index;
      EXPECT_FALSE(graph.IsDirty()) << index;
    }
}

TEST_F(GraphFixture, ShortAndSingleInputs)
{
  // Fewer values than points place nothing.
  graph.SetCurveValues(0, Flat(255, -60.0));
  for (double y : Ys(0)) EXPECT_EQ(y, 0.0);

  // A single value sits at t = 0 instead of dividing 0 by 0.
  graph.SetCurveValuesCleared(0, Flat(1, -60.0));
  const GraphCurve4& c = *graph.Curve(0);
  EXPECT_EQ(c.mXValues.Get()[0], 0.0);
  EXPECT_NEAR(c.mYValues.Get()[0], 100.0, 1e-12);
  EXPECT_EQ(c.mYValues.Get()[1], NoValueMarker);

  // No samples: the curve is cleared and nothing placed.
  graph.SetCurveSamples(1, WDL_TypedBuf<double>(), false);
  for (double y : Ys(1)) EXPECT_EQ(y, NoValueMarker);

  // An empty spectrum places nothing, not what the feed before it left in the scratch.
  Feed(2, -30.0);
  graph.SetCurveSpectrumPeaks(1, WDL_TypedBuf<double>(), 2048, 44100.0, 0.25, -200.0);
  graph.SetCurveSpectrum(1, WDL_TypedBuf<double>(), 2048, 44100.0, 0.25);
  for (double y : Ys(1)) EXPECT_EQ(y, NoValueMarker);

  // 1024 samples decimate to one value per point.
  graph.SetCurveSamples(2, Flat(1024, -30.0), false);
  for (double y : Ys(2)) EXPECT_NEAR(y, 150.0, 1e-9);

  // Sparse values: one per pixel column at most, the last always at the right edge.
  graph.SetCurveValuesSparse(0, Flat(2000, -60.0));
  EXPECT_NEAR(c.mXValues.Get()[255], kW, 1e-9);
}

TEST_F(GraphFixture, AutoAdjustAimsTheHighestDefinedPointAtThreeQuartersOfTheHeight)
{
  graph.SetAutoAdjust(true, 0.5);
  graph.SetCurveSingleValue(1, NoValueMarker); // must not dominate the maximum
  for (int frame = 0; frame < 200; ++frame)
  {
    Feed(0, -60.0); // half the height at factor 1
    graph.ReadFrame();
  }
  EXPECT_NEAR(graph.AutoAdjustFactor(), 1.5, 1e-6);
  Feed(0, -60.0);
  EXPECT_NEAR(graph.Curve(0)->mYValues.Get()[10], 0.75 * kH, 1e-3);
}

TEST_F(GraphFixture, AxesAreSetAfterTheirScaleAndReplacedWhole)
{
  const AxisLabelText db[] = {{"-120.0", ""}, {"-60.0", "60dB"}, {"0.0", "0dB"}};
  graph.SetVerticalAxis(db, 3, kGrey, kGrey, nullptr, 0.0, 4.0, 1.0, false, nullptr, true);
  ASSERT_TRUE(graph.VerticalAxis());
  EXPECT_EQ(graph.VerticalAxis()->labels[1].position, 0.5);
  EXPECT_EQ(graph.VerticalAxis()->x, 4.0);

  // Without curves the range is -40 .. 40.
  GraphControl10 bare(&plug, nullptr, IRECT(0, 0, 100, 100), -1, 0, 8, nullptr);
  const AxisLabelText zero[] = {{"0.0", "0"}, {"40.0", "40"}};
  bare.SetVerticalAxis(zero, 2, kGrey, kGrey, nullptr, 0.0, 0.0, 1.0, false, nullptr, false);
  EXPECT_EQ(bare.VerticalAxis()->labels[0].position, 0.5);
  EXPECT_EQ(bare.VerticalAxis()->labels[1].position, 1.0);

  // Horizontal labels over 0 .. x max; the ranged form over x min .. x max.
  graph.SetXScale(false, 100.0, 1100.0);
  const AxisLabelText hz[] = {{"600.0", "600Hz"}};
  graph.SetHorizontalAxis(hz, 1, true, kGrey, kGrey, 0.0, 1.0, nullptr, nullptr);
  EXPECT_NEAR(graph.HorizontalAxis()->labels[0].position, 600.0 / 1100.0, 1e-15);
  EXPECT_TRUE(graph.HorizontalAxis()->logarithmic);
  graph.SetHorizontalAxisRanged(hz, 1, false, kGrey, kGrey, 0.25, 1.0, nullptr, nullptr);
  EXPECT_EQ(graph.HorizontalAxis()->labels[0].position, 0.5);

  // New labels keep the look; shadow and second line are drawn from then on.
  graph.ReplaceHorizontalAxisLabels(db, 3);
  const GraphAxis* h = graph.HorizontalAxis();
  EXPECT_EQ(h->labels.size(), 3u);
  EXPECT_EQ(h->y, 0.25);
  EXPECT_TRUE(h->labelShadow);
  EXPECT_TRUE(h->secondLine);
  EXPECT_EQ(h->shadowColour, (GraphColour{0, 0, 0, 0}));
  graph.RemoveHorizontalAxis();
  EXPECT_EQ(graph.HorizontalAxis(), nullptr);
  graph.ReplaceHorizontalAxisLabels(db, 3); // needs an axis
  EXPECT_EQ(graph.HorizontalAxis(), nullptr);

  // Resizing: multiples of 4; the axis that follows the right edge moves with it.
  graph.Resize(503, 301);
  EXPECT_EQ(graph.GetRECT(), IRECT(0, 0, 500, 300));
  EXPECT_EQ(graph.GetTargetRECT(), IRECT(0, 0, 500, 300));
  EXPECT_EQ(graph.VerticalAxis()->x, 4.0 + 500 - kW);
}

TEST_F(GraphFixture, CustomControlsGetLocalPositions)
{
  GraphControl10 placed(&plug, nullptr, IRECT(10, 20, 110, 120), 6, 1, 8, "");
  const MouseModifiers none;
  EXPECT_FALSE(placed.HandleKey(15, 25, kEditorKeySpace, none)); // no custom controls

  RecordingCustomControl first, last;
  placed.AddCustomControl(&first);
  placed.AddCustomControl(&last);
  placed.HandleMouseDown(15, 25, none);
  placed.HandleMouseDrag(16, 27, 1, 2, none);
  placed.HandleMouseUp(16, 27, none);
  placed.HandleMouseWheel(10, 20, none, 1.0);
  placed.HandleMouseOver(109, 119, none);
  placed.HandleMouseOut();
  placed.Tick();
  last.keyAnswer = true;
  EXPECT_TRUE(placed.HandleKey(15, 25, kEditorKeySpace, none)); // the last one answers
  const std::vector<std::string> expected = {"down 5,5", "drag 6,7", "up 6,7", "wheel 0,0", "over 99,99",
                                             "out",      "tick",     "key 5,5"};
  EXPECT_EQ(first.calls, expected);
  EXPECT_EQ(last.calls, expected);

  // A double click the base does not accept (the first click long ago) is forwarded to
  // nobody; the base takes it as a mouse down, which is.
  first.calls.clear();
  placed.SetLastClickTimeMs(0);
  EXPECT_FALSE(placed.HandleDoubleClick(15, 25, none));
  EXPECT_EQ(first.calls, std::vector<std::string>{"down 5,5"});
  first.calls.clear();
  EXPECT_TRUE(placed.HandleDoubleClick(15, 25, none)); // within 250 ms of the last click
  EXPECT_EQ(first.calls, std::vector<std::string>{"double 5,5"});
}

TEST_F(GraphFixture, AFrameNeverSeesAHalfFedCurve)
{
  // Each feed puts one level on every point; every frame must show a single level.
  std::atomic<bool> stop{false};
  std::atomic<int> hops{0};
  std::thread audio([&] {
    for (int hop = 0; !stop.load(); ++hop)
    {
      WDL_MutexLock block(&plug.GetMutex()); // as the process callback holds it
      Feed(0, hop % 2 ? -30.0 : -90.0);
      hops.store(hop + 1);
    }
  });
  while (hops.load() == 0) std::this_thread::yield();
  int mixed = 0;
  for (int frame = 0; frame < 20000; ++frame)
  {
    graph.ReadFrame();
    const GraphCurve4& c = *graph.LastFrame().curves[0];
    // The warp's interpolation moves a flat level by rounding only; the two levels lie
    // 100 px apart.
    for (int i = 1; i < c.mYValues.GetSize(); ++i) mixed += std::fabs(c.mYValues.Get()[i] - c.mYValues.Get()[0]) > 1.0;
  }
  stop.store(true);
  audio.join();
  EXPECT_EQ(mixed, 0);
}

TEST_F(GraphFixture, TheFrameRecordCopiesPointsStylesAndAxes)
{
  const int sep[4] = {24, 24, 24, 255};
  graph.SetSeparator(sep, 2.0);
  graph.SetClearColor(0, 0, 0, 255);
  graph.SetCurveColor(0, 64, 64, 255);
  const AxisLabelText db[] = {{"-120.0", ""}, {"0.0", "0dB"}};
  graph.SetVerticalAxis(db, 2, kGrey, kGrey, nullptr, 0.0, 4.0, 1.0, false, nullptr, true);
  Feed(0, -60.0);
  EXPECT_TRUE(graph.RedrawPending());
  graph.ReadFrame();
  EXPECT_FALSE(graph.RedrawPending());
  const GraphFrame& f = graph.LastFrame();
  EXPECT_EQ(f.width, kW);
  EXPECT_EQ(f.height, kH);
  EXPECT_TRUE(f.separator);
  EXPECT_EQ(f.separatorColour, (GraphColour{24, 24, 24, 255}));
  ASSERT_EQ(f.curves.size(), 3u);
  EXPECT_FLOAT_EQ(f.curves[0]->mColour[2], 1.0f);
  EXPECT_NEAR(f.curves[0]->mYValues.Get()[0], 100.0, 1e-9);
  EXPECT_TRUE(f.hasVAxis);
  EXPECT_FALSE(f.hasHAxis);
  EXPECT_EQ(f.vAxis.labels.size(), 2u);
  graph.RemoveVerticalAxis();
  graph.ReadFrame();
  EXPECT_FALSE(graph.LastFrame().hasVAxis);
}

TEST_F(GraphFixture, ScrollingPeaksBoundsAndSquarePlacement)
{
  // A narrow graph: 100 x 200 px, y linear over 0 .. 1 unless said otherwise.
  GraphControl10 g(&plug, nullptr, IRECT(0, 0, 100, 200), 6, 1, 3, "");
  g.SetCurveYScale(0, false, 0.0, 1.0);
  const GraphCurve4& c = *g.Curve(0);
  auto ys = [&c] { return std::vector<double>(c.mYValues.Get(), c.mYValues.Get() + c.mYValues.GetSize()); };
  auto xs = [&c] { return std::vector<double>(c.mXValues.Get(), c.mXValues.Get() + c.mXValues.GetSize()); };

  // Pushes scroll left: the newest value at the right edge, x spread over the width.
  for (double v : {0.1, 0.25, 0.5, 0.75}) g.PushCurveValue(0, v);
  EXPECT_EQ(ys(), (std::vector<double>{50.0, 100.0, 150.0}));
  EXPECT_EQ(xs(), (std::vector<double>{0.0, 50.0, 100.0}));

  // Limited to the drawing bounds' heights (1 - y1) H .. (1 - y0) H.
  g.SetBounds(0.0, 0.25, 1.0, 0.75);
  g.SetCurveLimitToBounds(0, true);
  g.SetCurvePoint(0, 0.0, 2.0);
  g.SetCurvePoint(0, 1.0, -1.0);
  EXPECT_EQ(ys().front(), 150.0);
  EXPECT_EQ(ys().back(), 50.0);
  g.SetCurveLimitToBounds(0, false);
  EXPECT_DOUBLE_EQ(g.BoundsToX(0.5), 0.5);
  EXPECT_DOUBLE_EQ(g.BoundsToY(0.5), 0.5);
  EXPECT_DOUBLE_EQ(g.BoundsToY(2.0), 1.0); // clamped
  EXPECT_DOUBLE_EQ(GraphControl10::MillisToX(1500, 4, 3), 2.0);

  // Square placement: both axes by one side; centring moves x by (width - height) / 2.
  g.SetCurveXScale(0, false, 0.0, 1.0);
  const struct
  {
    bool square, byWidth, centre;
    double x, y;
  } squares[] = {{false, false, false, 50.0, 100.0}, {true, true, false, 50.0, 50.0}, {true, true, true, 100.0, 50.0},
                 {true, false, false, 100.0, 100.0}, {true, false, true, 50.0, 100.0}};
  for (const auto& k : squares)
  {
    g.SetCurveXYSquare(0, Flat(1, 0.5), Flat(1, 0.5), k.square, k.byWidth, k.centre);
    EXPECT_TRUE(c.mDiscrete);
    EXPECT_EQ(xs()[0], k.x) << k.square << k.byWidth << k.centre;
    EXPECT_EQ(ys()[0], k.y) << k.square << k.byWidth << k.centre;
    EXPECT_EQ(ys()[1], NoValueMarker); // cleared first
  }
  g.SetCurveXYWeighted(0, Flat(2, 0.5), Flat(2, 0.5), Flat(3, 0.25));
  EXPECT_EQ(c.mColourWeights.GetSize(), 3);

  // Peaks over 0.125-px steps (exact in binary): one point per half pixel, each the
  // largest since the last.
  GraphControl10 wide(&plug, nullptr, IRECT(0, 0, 128, 200), 6, 2, 257, "");
  WDL_TypedBuf<double> values = Flat(1025, 0.1);
  for (int i = 1; i < 1025; i += 4) values.Get()[i] = 0.5;
  wide.SetCurveYScale(0, false, 0.0, 1.0);
  wide.SetCurveValuesPeaks(0, values, false);
  const GraphCurve4& p = *wide.Curve(0);
  EXPECT_NEAR(p.mYValues.Get()[0], 20.0, 1e-9); // the first value alone
  for (int k = 1; k < 257; ++k) EXPECT_NEAR(p.mYValues.Get()[k], 100.0, 1e-9) << k;
  // Centred: the value farthest from the middle of the range, with its sign.
  for (int i = 0; i < 1025; ++i) values.Get()[i] = (i % 4 == 2) ? -0.8 : 0.2;
  wide.SetCurveYScale(1, false, -1.0, 1.0);
  wide.SetCurveValuesPeaks(1, values, true);
  for (int k = 1; k < 257; ++k) EXPECT_NEAR(wide.Curve(1)->mYValues.Get()[k], 20.0, 1e-9) << k;
}
