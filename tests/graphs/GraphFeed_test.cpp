// The graph's feed runs on the audio thread inside a block: once the curves have their
// size, feeding them allocates nothing, whatever the editor's frames read in between.
#include "graphs/GraphControl10.h"

#include "tests/editor/SurfaceFixtures.h"
#include "tests/host/AllocationCounter.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{
WDL_TypedBuf<double> Levels(int n, double db)
{
  WDL_TypedBuf<double> b;
  b.Resize(n);
  for (int i = 0; i < n; ++i) b.Get()[i] = db - 0.01 * i;
  return b;
}
} // namespace

TEST(GraphFeed, TheAnalysersCallsAllocateNothingOnceTheCurvesHaveTheirSize)
{
  EditorTestPlug plug;
  GraphControl10 graph(&plug, nullptr, IRECT(0, 0, 456, 200), 6, 3, 256, "");
  for (int c = 0; c < 3; ++c) graph.SetCurveYScale(c, true, -120.0, 0.0);
  const WDL_TypedBuf<double> quiet = Levels(1024, -90.0), loud = Levels(1024, -20.0);
  struct Case
  {
    const char* name;
    std::function<void(int hop)> feed;
  };
  const Case cases[] = {
    {"the spectrum peaks of a frame, at 44.1 and 96 kHz",
     [&](int hop) {
       graph.SetCurveSpectrumPeaks(hop % 3, hop % 2 ? quiet : loud, 2048, hop % 4 ? 44100.0 : 96000.0, 0.25,
                                   -200.0);
     }},
    {"a curve blanked by the mode switch", [&](int hop) { graph.SetCurveSingleValue(hop % 3, 1e16); }},
  };
  for (const Case& c : cases)
  {
    for (int hop = 0; hop < 8; ++hop) c.feed(hop); // the curves reach their working size
    testhost::AllocationCounter::Count() = 0;
    for (int hop = 0; hop < 64; ++hop)
    {
      {
        const testhost::CountedStretch audioThread;
        c.feed(hop);
      }
      if (hop % 4 == 0) graph.ReadFrame(); // the editor's frame, not counted
    }
    EXPECT_EQ(testhost::AllocationCounter::Count().load(), 0) << c.name;
  }
}
