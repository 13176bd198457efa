// The spectrogram views drawn through the vector kit's recording backend: the overview
// strip's outline and waveform, the still display's images (made, updated in place,
// re-made for a new size), its zoom, translation and hit tests, and the scrolling views'
// pace, jumps, queue limits and line credit on a clock of the test's own.
#include "graphs/CWSpectrogram3.h"
#include "graphs/MiniView.h"
#include "graphs/SpectrogramDisplay.h"
#include "graphs/SpectrogramDisplayScroll.h"
#include "platform/vg/VectorRecorder.h"

#include "tests/dsp/TestBuffers.h"
#include "tests/host/AllocationCounter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
typedef std::vector<double> V;

using testbuf::Buf;
using testbuf::Vec;

// Canvas extremes of the vertices of a call's paths (fill or stroke).
struct Extent
{
  float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
  void Take(const std::vector<VectorVertex>& vs)
  {
    for (const VectorVertex& v : vs)
    {
      x0 = std::min(x0, v.x);
      x1 = std::max(x1, v.x);
      y0 = std::min(y0, v.y);
      y1 = std::max(y1, v.y);
    }
  }
};

// The texture calls of the recording that concern one image.
int TextureCalls(const VectorRecorder& r, RecordedCall::Kind kind, int image)
{
  int n = 0;
  for (const RecordedCall& c : r.Calls())
    if (c.kind == kind && c.image == image) n++;
  return n;
}

class ViewsTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    context = recorder.CreateContext();
    ASSERT_NE(context, nullptr);
  }
  void TearDown() override { DestroyVectorContext(context); }

  // One frame of the graph's drawing around the view's own calls.
  template <class DrawIt>
  std::vector<RecordedCall> Frame(DrawIt drawIt)
  {
    recorder.ClearCalls();
    StartFrame(context, 400, 200, 1.0f);
    drawIt();
    FinishFrame(context);
    return recorder.DrawCalls();
  }

  VectorRecorder recorder;
  VectorContext* context = nullptr;
};
} // namespace

// ---- overview strip -----------------------------------------------------------------------

TEST_F(ViewsTest, MiniViewOutlinesTheShownRange)
{
  MiniView view(100, 0.0, 0.0, 1.0, 0.1);
  view.SetRange(0.25, 0.5);
  const std::vector<RecordedCall> calls = Frame([&] { view.Draw(context, 400, 200); });
  ASSERT_EQ(calls.size(), 1u);
  const RecordedCall& stroke = calls[0];
  EXPECT_EQ(stroke.kind, RecordedCall::Stroke);
  EXPECT_EQ(stroke.strokeWidth, 2.0f);
  EXPECT_EQ(stroke.paint.innerColour.r, 1.0f);
  EXPECT_EQ(stroke.paint.innerColour.a, 1.0f);
  Extent e;
  for (const RecordedPath& p : stroke.paths) e.Take(p.stroke);
  // x 100..200 and y 0..20 in the y-up canvas, each edge 2 pixels wide round its line.
  // (The kit adds half a pixel of antialiasing fringe outside.)
  EXPECT_NEAR(e.x0, 99.0f, 0.51f);
  EXPECT_NEAR(e.x1, 201.0f, 0.51f);
  EXPECT_NEAR(e.y0, -1.0f, 0.51f);
  EXPECT_NEAR(e.y1, 21.0f, 0.51f);
}

TEST(MiniViewTest, WaveformFitsTheStrip)
{
  MiniView view(100, 0.0, 0.0, 1.0, 0.1);
  WDL_TypedBuf<double> out;
  view.SetWaveform(WDL_TypedBuf<double>());
  view.GetWaveform(out);
  EXPECT_EQ(out.GetSize(), 0);

  V samples(1000);
  for (size_t i = 0; i < samples.size(); i++) samples[i] = std::sin(0.05 * double(i));
  samples[500] = 1.0;
  view.SetWaveform(Buf(samples));
  view.GetWaveform(out);
  ASSERT_EQ(out.GetSize(), 100);
  const V w = Vec(out);
  EXPECT_NEAR(*std::max_element(w.begin(), w.end()), 0.05 + 0.04, 1e-12);
  EXPECT_GE(*std::min_element(w.begin(), w.end()), 0.01 - 1e-12);

  // Silence is the middle line; short inputs are not reduced.
  for (size_t n : {1000u, 7u})
  {
    view.SetWaveform(Buf(V(n, 0.0)));
    view.GetWaveform(out);
    EXPECT_EQ(Vec(out), V(std::min<size_t>(n, 100), 0.05)) << n;
  }
}

TEST(MiniViewTest, DragsAndHits)
{
  MiniView view(10, 0.0, 0.0, 0.5, 0.5);
  view.SetRange(0.0, 0.5);
  EXPECT_DOUBLE_EQ(view.DragToTranslation(10, 100), -0.2);
  EXPECT_EQ(view.DragToTranslation(10, 0), 0.0);
  view.SetRange(0.3, 0.3);
  EXPECT_EQ(view.DragToTranslation(10, 100), 0.0);
  EXPECT_TRUE(view.IsPointInside(10, 90, 100, 100));
  EXPECT_FALSE(view.IsPointInside(10, 10, 100, 100));
  EXPECT_FALSE(view.IsPointInside(10, 90, 0, 100));
}

// ---- still display --------------------------------------------------------------------------

TEST_F(ViewsTest, DisplayDrawsNothingUntilItHasAStore)
{
  const int fontAtlas = recorder.LiveTextureCount();
  SpectrogramDisplay display(context);
  EXPECT_FALSE(display.UpdateImages());
  EXPECT_TRUE(Frame([&] { display.Draw(400, 200); }).empty());
  EXPECT_EQ(recorder.LiveTextureCount(), fontAtlas);
}

TEST_F(ViewsTest, DisplayImagesFollowTheStore)
{
  CWSpectrogram3 store(3, 0);
  SpectrogramDisplay display(context);
  display.SetSpectrogram(&store, 0.0, 0.0, 1.0, 1.0);

  // No lines yet: one column of zeros, no colour map.
  EXPECT_TRUE(display.UpdateImages());
  const RecordedTexture* image = recorder.Texture(display.Image().Id());
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(image->width, 1);
  EXPECT_EQ(image->height, 3);
  EXPECT_EQ(image->floats, std::vector<float>(3, 0.0f));
  EXPECT_EQ(display.ColorMapImage().Id(), 0);
  EXPECT_FALSE(display.UpdateImages()) << "nothing marked";

  store.AddLine(Buf({1.0, 0.1, 0.0}), Buf(V(3, 0.0)));
  store.AddLine(Buf({0.0, 1.0, 1.0}), Buf(V(3, 0.0)));
  display.MarkChanged(true, true);
  EXPECT_TRUE(display.UpdateImages());
  image = recorder.Texture(display.Image().Id());
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(image->width, 2);
  const float tenth = image->floats[2 * 1 + 0];
  EXPECT_EQ(image->floats, std::vector<float>({1.0f, 0.0f, tenth, 1.0f, 0.0f, 1.0f}));
  const RecordedTexture* map = recorder.Texture(display.ColorMapImage().Id());
  ASSERT_NE(map, nullptr);
  EXPECT_EQ(map->width, 4096);
  EXPECT_EQ(map->height, 1);
  EXPECT_TRUE(map->imageFlags & NearestSampling);
  EXPECT_EQ(recorder.Texture(display.BackgroundImage().Id())->floats, image->floats);

  // Both fills map through the colour map; the background lies under the image.
  const std::vector<RecordedCall> calls = Frame([&] { display.Draw(400, 200); });
  ASSERT_EQ(calls.size(), 2u);
  for (const RecordedCall& c : calls) EXPECT_EQ(c.colorMapImage, display.ColorMapImage().Id());
  EXPECT_EQ(calls[0].paint.image, display.BackgroundImage().Id());
  EXPECT_EQ(calls[1].paint.image, display.Image().Id());
  display.SetDrawBackground(false);
  EXPECT_EQ(Frame([&] { display.Draw(400, 200); }).size(), 1u);
}

TEST_F(ViewsTest, MarkedImagesAreRefreshedInPlaceOrRemadeForANewSize)
{
  const int fontAtlas = recorder.LiveTextureCount();
  CWSpectrogram3 store(2, 0);
  store.AddLine(Buf({1.0, 1.0}), Buf({0.0, 0.0}));
  SpectrogramDisplay display(context);
  display.SetSpectrogram(&store, 0.0, 0.0, 1.0, 1.0);
  display.UpdateImages();
  const int image = display.Image().Id(), background = display.BackgroundImage().Id();

  // The image alone, in place; a later background mark before the frame adds the
  // background, since marks stay set until the refresh.
  recorder.ClearCalls();
  display.MarkChanged(true, false);
  display.UpdateImages();
  EXPECT_EQ(TextureCalls(recorder, RecordedCall::UpdateTexture, image), 1);
  EXPECT_EQ(TextureCalls(recorder, RecordedCall::UpdateTexture, background), 0);
  recorder.ClearCalls();
  display.MarkChanged(true, false);
  display.MarkChanged(false, true);
  display.UpdateImages();
  EXPECT_EQ(TextureCalls(recorder, RecordedCall::UpdateTexture, image), 1);
  EXPECT_EQ(TextureCalls(recorder, RecordedCall::UpdateTexture, background), 1);

  // A new line without the background: the image is made anew at 2 columns while the
  // background keeps its single one; refreshing the background later makes it anew too
  // rather than updating a 1-column image from 2 columns of data.
  store.AddLine(Buf({0.0, 0.0}), Buf({0.0, 0.0}));
  display.MarkChanged(true, false);
  display.UpdateImages();
  EXPECT_EQ(recorder.Texture(display.Image().Id())->width, 2);
  EXPECT_EQ(recorder.Texture(display.BackgroundImage().Id())->width, 1);
  recorder.ClearCalls();
  display.MarkChanged(true, true);
  display.UpdateImages();
  const RecordedTexture* bg = recorder.Texture(display.BackgroundImage().Id());
  ASSERT_NE(bg, nullptr);
  EXPECT_EQ(bg->width, 2);
  EXPECT_EQ(bg->floats, recorder.Texture(display.Image().Id())->floats);
  EXPECT_EQ(TextureCalls(recorder, RecordedCall::UpdateTexture, background), 0);

  // Releasing forgets the context; the next context gets all three images again.
  display.ReleaseImages();
  EXPECT_EQ(recorder.LiveTextureCount(), fontAtlas);
  EXPECT_FALSE(display.UpdateImages());
  display.SetRendererContext(context);
  EXPECT_TRUE(display.UpdateImages());
  EXPECT_EQ(recorder.LiveTextureCount(), fontAtlas + 3);
}

TEST_F(ViewsTest, DisplayZoomAndTranslation)
{
  CWSpectrogram3 store(2, 4);
  SpectrogramDisplay display(context);
  display.SetSpectrogram(&store, 0.0, 0.0, 1.0, 1.0);
  double s = 0, e = 0;
  display.SetZoom(2.0);
  display.GetZoom(&s, &e);
  EXPECT_DOUBLE_EQ(s, -0.5);
  EXPECT_DOUBLE_EQ(e, 1.5);
  for (double refused : {0.0, -1.0, std::nan("")}) display.SetZoom(refused);
  display.GetZoom(&s, &e);
  EXPECT_DOUBLE_EQ(s, -0.5);
  EXPECT_DOUBLE_EQ(e, 1.5);

  // The whole image lies between zoomStart and zoomEnd frame widths.
  display.UpdateImages();
  display.SetDrawBackground(false);
  const std::vector<RecordedCall> calls = Frame([&] { display.Draw(400, 200); });
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_NEAR(calls[0].bounds[0], -200.0f, 0.01f);
  EXPECT_NEAR(calls[0].bounds[2], 600.0f, 0.01f);
  EXPECT_NEAR(calls[0].paint.xform[4], -200.0f, 0.01f);
  EXPECT_NEAR(calls[0].paint.xform[0], 2.0f, 1e-6f);

  display.SetZoom(1.0);
  display.GetZoom(&s, &e);
  EXPECT_DOUBLE_EQ(s, 0.0);
  EXPECT_DOUBLE_EQ(e, 1.0);

  display.SetBackgroundZoom(2.0);
  display.GetVisibleRange(&s, &e);
  EXPECT_DOUBLE_EQ(s, 0.25);
  EXPECT_DOUBLE_EQ(e, 0.75);

  // A background wholly right of the frame goes no further right, but comes back.
  display.ResetZoomAndTranslation();
  EXPECT_TRUE(display.SetTranslation(1.2));
  display.GetBackgroundZoom(&s, &e);
  EXPECT_DOUBLE_EQ(s, 1.2);
  EXPECT_FALSE(display.SetTranslation(1.5));
  EXPECT_TRUE(display.SetTranslation(1.0));
  display.GetBackgroundZoom(&s, &e);
  EXPECT_DOUBLE_EQ(s, 1.0);
  EXPECT_DOUBLE_EQ(e, 2.0);
  display.GetZoom(&s, &e);
  EXPECT_DOUBLE_EQ(s, 1.0);
  display.GetVisibleRangeUnclamped(&s, &e);
  EXPECT_DOUBLE_EQ(s, -1.0);
  EXPECT_DOUBLE_EQ(e, 0.0);
}

TEST(SpectrogramDisplayTest, HitTestsAndCoordinates)
{
  CWSpectrogram3 store(2, 0);
  SpectrogramDisplay display(nullptr);
  display.SetSpectrogram(&store, 0.0, 0.0, 0.5, 0.5);
  EXPECT_TRUE(display.IsPointInside(10, 90, 100, 100));
  EXPECT_FALSE(display.IsPointInside(10, 10, 100, 100));
  EXPECT_FALSE(display.IsPointInside(10, 90, 0, 0));
  double u = 0, v = 0;
  display.ToSpectrogramCoordinates(10, 90, 100, 100, &u, &v);
  EXPECT_DOUBLE_EQ(u, 0.2);
  EXPECT_DOUBLE_EQ(v, 1.8) << "y is taken without the flip of the hit test";
  display.ToSpectrogramCoordinates(10, 90, 0, 0, &u, &v);
  EXPECT_EQ(u, 0.0);
  EXPECT_FALSE(display.IsPointInsideMiniView(10, 90, 100, 100));
  display.SetMiniView(10, 0.0, 0.0, 1.0, 0.2);
  EXPECT_TRUE(display.IsPointInsideMiniView(10, 90, 100, 100));
}

// ---- scrolling displays ---------------------------------------------------------------------

namespace
{
int64_t gNowMs = 0;
int64_t TestClock() { return gNowMs; }

template <class View>
struct Scrolling
{
  explicit Scrolling(int capacity, VectorContext* context = nullptr) : store(2, capacity), view(nullptr, context)
  {
    view.SetClockForTesting(TestClock);
    view.SetFftParams(2048, 4, 44100.0);
    view.SetSpectrogram(&store, 0.0, 0.0, 1.0, 1.0);
    view.SetScrolling(true);
    view.ComputeScrollOffset(500); // scrolling starts: lag and queue restart
  }
  void Frame(int64_t ms, int width = 500)
  {
    gNowMs += ms;
    view.ComputeScrollOffset(width);
  }
  void Queue(int n)
  {
    for (int i = 0; i < n; i++) view.AddLine(Buf({1.0, 1.0}), Buf({0.0, 0.0}));
  }
  CWSpectrogram3 store;
  View view;
};
} // namespace

TEST(ScrollingDisplayTest, PaceAndJumps)
{
  Scrolling<SpectrogramDisplayScroll> s(100);
  EXPECT_NEAR(s.view.LinesPerSecond(), 86.13, 0.005);
  for (int i = 0; i < 4; i++) s.store.AddLine(Buf({1.0, 1.0}), Buf({0.0, 0.0}));
  s.Frame(0);
  EXPECT_DOUBLE_EQ(s.view.Lag(), 4.0);
  s.Frame(40);
  EXPECT_NEAR(s.view.Lag(), 4.0 - 3.445, 0.001);
  EXPECT_NEAR(s.view.Offset(), s.view.Lag() * 5.0, 1e-9);

  // w = 500 / 100 = 5 pixels per line: 10 lines at once shift by 50 > 8 x 5, so the picture
  // jumps; 7 lines (35 pixels) do not.
  struct Case
  {
    int burst;
    double offset;
  } cases[] = {{10, 0.0}, {7, 35.0}};
  for (const Case& c : cases)
  {
    s.Frame(1000); // the lag runs out
    for (int i = 0; i < c.burst; i++) s.store.AddLine(Buf({1.0, 1.0}), Buf({0.0, 0.0}));
    s.Frame(0);
    EXPECT_DOUBLE_EQ(s.view.Offset(), c.offset) << c.burst;
    EXPECT_DOUBLE_EQ(s.view.Lag(), c.offset / 5.0) << c.burst;
  }

  // The second view jumps past one line.
  Scrolling<SpectrogramDisplayScroll2> t(100);
  t.store.AddLine(Buf({1.0, 1.0}), Buf({0.0, 0.0}));
  t.Frame(0);
  EXPECT_DOUBLE_EQ(t.view.Offset(), 5.0);
  t.Frame(1000);
  t.store.AddLine(Buf({1.0, 1.0}), Buf({0.0, 0.0}));
  t.store.AddLine(Buf({1.0, 1.0}), Buf({0.0, 0.0}));
  t.Frame(0);
  EXPECT_DOUBLE_EQ(t.view.Offset(), 0.0);
}

TEST(ScrollingDisplayTest, ScrollingOffKeepsTheShiftAndTheQueue)
{
  Scrolling<SpectrogramDisplayScroll> s(100);
  s.store.AddLine(Buf({1.0, 1.0}), Buf({0.0, 0.0}));
  s.Frame(0);
  const double offset = s.view.Offset();
  ASSERT_GT(offset, 0.0);
  s.view.SetScrolling(false);
  s.Queue(5);
  const uint64_t added = s.store.GetTotalLinesAdded();
  s.Frame(500);
  EXPECT_EQ(s.view.Offset(), offset);
  EXPECT_EQ(s.view.PendingLines(), 5);
  EXPECT_EQ(s.store.GetTotalLinesAdded(), added);
  // Switched on again, what queued meanwhile is dropped and the lag starts afresh.
  s.view.SetScrolling(true);
  s.Frame(0);
  EXPECT_EQ(s.view.PendingLines(), 0);
  EXPECT_EQ(s.view.Lag(), 0.0);
}

TEST(ScrollingDisplayTest, QueueLimits)
{
  struct Case
  {
    int capacity;
    int queued;
    int pending;
  } cases[] = {{100, 250, 200}, {0, 5, 0}, {-1, 500, 500}};
  for (const Case& c : cases)
  {
    Scrolling<SpectrogramDisplayScroll> s(c.capacity);
    s.view.SetScrolling(false);
    s.Queue(c.queued);
    EXPECT_EQ(s.view.PendingLines(), c.pending) << c.capacity;
  }
  SpectrogramDisplayScroll storeless(nullptr, nullptr);
  storeless.AddLine(Buf({1.0}), Buf({0.0}));
  EXPECT_EQ(storeless.PendingLines(), 0);
}

TEST(ScrollingDisplayTest, LinesReachTheStoreAtTheSignalsPace)
{
  // Lines arrive at the signal's pace (3.445 per 40 ms frame) and leave the queue as fast:
  // the credit never banks more than one buffer's worth (4 lines), and a sudden backlog is
  // spread over the frames rather than flushed at once.
  Scrolling<SpectrogramDisplayScroll> s(1000);
  double queuedSoFar = 0.0;
  int queued = 0;
  auto arrive = [&] {
    queuedSoFar += 3.445;
    s.Queue(int(queuedSoFar) - queued);
    queued = int(queuedSoFar);
  };
  for (int frame = 0; frame < 200; frame++)
  {
    arrive();
    s.Frame(40);
    ASSERT_GE(s.view.LineCredit(), 0.0);
    ASSERT_LE(s.view.LineCredit(), 4.0) << frame;
    ASSERT_LE(s.view.PendingLines(), 8) << frame;
  }
  s.Queue(60);
  const uint64_t added = s.store.GetTotalLinesAdded();
  arrive();
  s.Frame(40);
  EXPECT_LE(s.store.GetTotalLinesAdded() - added, 8u);
  EXPECT_GT(s.view.PendingLines(), 50);

  // Without lines the credit stays banked at one buffer, not more.
  for (int frame = 0; frame < 100; frame++) s.Frame(40);
  EXPECT_EQ(s.view.PendingLines(), 0);
  EXPECT_LE(s.view.LineCredit(), 4.0);

  // While the pace is unknown (no frame parameters), one line a frame once the one line
  // banked by the empty queue is spent.
  CWSpectrogram3 store(2, 100);
  SpectrogramDisplayScroll view(nullptr, nullptr);
  view.SetClockForTesting(TestClock);
  view.SetSpectrogram(&store, 0.0, 0.0, 1.0, 1.0);
  view.SetScrolling(true);
  for (int i = 0; i < 10; i++) view.AddLine(Buf({1.0, 1.0}), Buf({0.0, 0.0}));
  view.ComputeScrollOffset(500);
  for (int i = 0; i < 10; i++) view.AddLine(Buf({1.0, 1.0}), Buf({0.0, 0.0}));
  uint64_t before = store.GetTotalLinesAdded();
  gNowMs += 40;
  view.ComputeScrollOffset(500);
  EXPECT_EQ(store.GetTotalLinesAdded() - before, 2u);
  for (int frame = 0; frame < 3; frame++)
  {
    before = store.GetTotalLinesAdded();
    gNowMs += 40;
    view.ComputeScrollOffset(500);
    EXPECT_EQ(store.GetTotalLinesAdded() - before, 1u);
  }
}

TEST(ScrollingDisplayTest, FeedingAndScrollingAllocateNothingOnceWarm)
{
  // The owner's AddLine may run on the audio thread, and a frame moves lines on: once the
  // queues and the store have held as many lines as they will, neither allocates.
  Scrolling<SpectrogramDisplayScroll> s(50);
  const WDL_TypedBuf<double> line = Buf({1.0, 0.5}), phases = Buf({0.0, 0.0});
  auto run = [&](int frames) {
    for (int frame = 0; frame < frames; frame++)
    {
      for (int i = 0; i < 4; i++) s.view.AddLine(line, phases);
      s.Frame(40);
    }
  };
  run(300);
  testhost::AllocationCounter::Count() = 0;
  {
    testhost::CountedStretch counted;
    run(100);
  }
  EXPECT_EQ(testhost::AllocationCounter::Count().load(), 0);
}

TEST_F(ViewsTest, ScrollingImagesAndBounds)
{
  const int fontAtlas = recorder.LiveTextureCount();
  CWSpectrogram3 store(2, 100);
  SpectrogramDisplayScroll view(nullptr, context);
  SpectrogramDisplayScroll2 view2(nullptr, context);
  for (int i = 0; i < 10; i++) store.AddLine(Buf({1.0, 0.0}), Buf({0.0, 0.0}));
  view.SetSpectrogram(&store, 0.0, 0.25, 1.0, 0.75);
  view2.SetSpectrogram(&store, 0.0, 0.25, 1.0, 0.75);
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  view.GetBounds(&x0, &y0, &x1, &y1);
  EXPECT_DOUBLE_EQ(x0, -8.0 / 100);
  EXPECT_DOUBLE_EQ(x1, 1.0025);
  EXPECT_DOUBLE_EQ(y0, 0.25);
  view2.GetBounds(&x0, nullptr, nullptr, nullptr);
  EXPECT_DOUBLE_EQ(x0, -1.0 / 100);

  // The first refresh brings the coloured map with the image; later frames with nothing
  // marked upload nothing and still ask for the next frame.
  EXPECT_TRUE(view.UpdateImages());
  ASSERT_NE(recorder.Texture(view.ColorMapImage().Id()), nullptr);
  EXPECT_EQ(recorder.Texture(view.ColorMapImage().Id())->width, 4096);
  EXPECT_EQ(recorder.Texture(view.Image().Id())->width, 100);
  recorder.ClearCalls();
  EXPECT_TRUE(view.UpdateImages());
  EXPECT_TRUE(recorder.Calls().empty());

  // Drawn at its shift: the paint and the rectangle move right by it.
  view.SetScrolling(false);
  const std::vector<RecordedCall> calls = Frame([&] { view.Draw(400, 200); });
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].colorMapImage, view.ColorMapImage().Id());
  EXPECT_EQ(calls[0].paint.image, view.Image().Id());
  EXPECT_NEAR(calls[0].bounds[0], -0.08f * 400, 0.01f);
  EXPECT_NEAR(calls[0].bounds[1], 50.0f, 0.01f);
  EXPECT_NEAR(calls[0].bounds[3], 150.0f, 0.01f);

  // A store of no fixed capacity gives the second view no columns: no widening and a
  // single column of zeros.
  CWSpectrogram3 open(2, -1);
  SpectrogramDisplayScroll2 openView(nullptr, context);
  openView.SetSpectrogram(&open, 0.0, 0.0, 1.0, 1.0);
  openView.GetBounds(&x0, nullptr, nullptr, nullptr);
  EXPECT_EQ(x0, 0.0);
  openView.UpdateImages();
  EXPECT_EQ(recorder.Texture(openView.Image().Id())->floats, std::vector<float>(2, 0.0f));

  view.ReleaseImages();
  view2.UpdateImages();
  view2.ReleaseImages();
  openView.ReleaseImages();
  EXPECT_EQ(recorder.LiveTextureCount(), fontAtlas);
}

TEST(ScrollingDisplayTest, FftParamsAndReset)
{
  Scrolling<SpectrogramDisplayScroll> s(10);
  s.view.SetFftParams(0, 8, 48000.0);
  EXPECT_NEAR(s.view.LinesPerSecond(), 86.13, 0.005);
  s.view.SetFftParams(1024, 8, 48000.0);
  EXPECT_DOUBLE_EQ(s.view.LinesPerSecond(), 375.0);
  EXPECT_DOUBLE_EQ(s.view.LineCredit(), 8.0);
  s.view.Reset();
  EXPECT_EQ(s.view.LineCredit(), 0.0);
  EXPECT_EQ(s.view.Lag(), 0.0);
}
