// The graph's spectrogram view slots: each setter makes (and replaces) its view on the
// store, the marks reach every view and ask for a frame, and the frame record's reading
// (under the plug-in mutex) is where the views copy their stores and the scrolling views
// move queued lines in.
#include "graphs/CWSpectrogram3.h"
#include "graphs/GraphControl10.h"
#include "graphs/SpectrogramDisplay.h"
#include "graphs/SpectrogramDisplayScroll.h"

#include "tests/dsp/TestBuffers.h"
#include "tests/editor/SurfaceFixtures.h"

#include <gtest/gtest.h>

namespace
{
int64_t gNowMs = 1000;
int64_t TestClock() { return gNowMs; }

struct GraphViews : ::testing::Test
{
  EditorTestPlug plug;
  GraphControl10 graph{&plug, nullptr, IRECT(0, 0, 400, 200), 6, 1, 64, ""};
  CWSpectrogram3 store{4, 50};

  void Drawn()
  {
    graph.ReadFrame();
    graph.MarkDrawn();
  }
};
} // namespace

TEST_F(GraphViews, SettersMakeAndReplaceTheViews)
{
  EXPECT_EQ(graph.GetSpectrogramView(), nullptr);
  graph.SetSpectrogramView(&store, 0.0, 0.0, 1.0, 0.5);
  graph.SetScrollingView(&store, 0.0, 0.5, 1.0, 1.0);
  graph.SetScrollingView2(&store, 0.0, 0.5, 1.0, 1.0);
  ASSERT_NE(graph.GetSpectrogramView(), nullptr);
  ASSERT_NE(graph.GetScrollingView(), nullptr);
  ASSERT_NE(graph.GetScrollingView2(), nullptr);
  EXPECT_TRUE(graph.GetSpectrogramView()->IsVisible());
  EXPECT_TRUE(graph.GetScrollingView()->IsVisible());
  EXPECT_TRUE(graph.RedrawPending());
  double x0 = 0;
  graph.GetScrollingView()->GetBounds(&x0, nullptr, nullptr, nullptr);
  EXPECT_DOUBLE_EQ(x0, -8.0 / 50);
  // A second call replaces the view (the first one is deleted, as the sanitizer build checks).
  graph.SetScrollingView(&store, 0.25, 0.5, 1.0, 1.0);
  graph.GetScrollingView()->GetBounds(&x0, nullptr, nullptr, nullptr);
  EXPECT_DOUBLE_EQ(x0, 0.25 - 8.0 / 50);
}

TEST_F(GraphViews, MarksReachTheViewsAndAskForAFrame)
{
  graph.SetSpectrogramView(&store, 0.0, 0.0, 1.0, 1.0);
  graph.SetScrollingView(&store, 0.0, 0.0, 1.0, 1.0);
  Drawn();
  ASSERT_FALSE(graph.RedrawPending());
  graph.MarkSpectrogramChanged(true, false);
  EXPECT_TRUE(graph.RedrawPending());
  EXPECT_TRUE(graph.IsDirty());
  Drawn();
  graph.MarkColorMapChanged(true);
  EXPECT_TRUE(graph.RedrawPending());
}

TEST_F(GraphViews, ReadingAFrameMovesQueuedLinesIntoTheStore)
{
  graph.SetScrollingView(&store, 0.0, 0.0, 1.0, 1.0);
  SpectrogramDisplayScroll* view = graph.GetScrollingView();
  view->SetClockForTesting(TestClock);
  view->SetFftParams(2048, 4, 44100.0);
  view->SetScrolling(true);
  Drawn(); // scrolling starts
  for (int i = 0; i < 6; i++) view->AddLine(testbuf::Buf({1.0, 1.0, 1.0, 1.0}), testbuf::Buf({0.0, 0.0, 0.0, 0.0}));
  const uint64_t before = store.GetTotalLinesAdded();
  gNowMs += 40;
  Drawn();
  EXPECT_GT(store.GetTotalLinesAdded(), before);
  EXPECT_LT(view->PendingLines(), 6);
  // Invisible views take no shift and move nothing.
  view->SetVisible(false);
  const int pending = view->PendingLines();
  gNowMs += 400;
  Drawn();
  EXPECT_EQ(view->PendingLines(), pending);
}
