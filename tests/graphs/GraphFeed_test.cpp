// The graph's feed runs on the audio thread inside a block: once the curves have their
// size, feeding them allocates nothing, whatever the editor's frames read in between. The
// spectrum feeds are placed when something reads or changes what they depend on, so a
// graph read only now and then shows what one read after every call shows.
#include "graphs/GraphControl10.h"

#include "tests/editor/SurfaceFixtures.h"
#include "tests/graphs/GraphFixtures.h"
#include "tests/host/AllocationCounter.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

namespace
{
// A gentle slope: each value lies 0.01 below the one before it, so Levels(1024, -20.0) runs from
// -20 down to -30.23.
WDL_TypedBuf<double> Levels(int n, double db)
{
  WDL_TypedBuf<double> b;
  b.Resize(n);
  for (int i = 0; i < n; ++i) b.Get()[i] = db - 0.01 * i;
  return b;
}

// Levels with some shape, so that every decimated group has its own maximum.
WDL_TypedBuf<double> Bumpy(int n, double db, int seed)
{
  WDL_TypedBuf<double> b;
  b.Resize(n);
  // The sine swings by up to 9 either way on a slope of 0.05 per element, and each seed step moves
  // it by 7 elements. Two feeds with equal n and db but different seeds therefore hold different
  // values, and a stale feed shows in the comparison.
  for (int i = 0; i < n; ++i) b.Get()[i] = db - 0.05 * i + 9.0 * std::sin(0.37 * (i + 7 * seed));
  return b;
}

// Compares bits, with no tolerance: both graphs must have done the same arithmetic. The size check
// has to come first, because memcmp reads as many bytes as a holds from both buffers.
bool SamePoints(const WDL_TypedBuf<double>& a, const WDL_TypedBuf<double>& b)
{
  return a.GetSize() == b.GetSize() && std::memcmp(a.Get(), b.Get(), sizeof(double) * size_t(a.GetSize())) == 0;
}
} // namespace

// Two graphs that start alike take the same steps. One has its curves read after each step, the
// other after the last one, and both must end with bit-identical points.
TEST(GraphFeed, AGraphReadNowAndThenShowsWhatAGraphReadAfterEveryCallShows)
{
  using Step = std::function<void(GraphControl10&)>;
  // The buffer is built once, when the table is made, and the returned step holds its own copy.
  // Both graphs thus get the same values, and the step stays valid after this lambda has returned.
  auto peaks = [](int curve, int n, double db, int seed, double rate = 44100.0, double keep = 0.25,
                  double floor = -200.0, int bufferSize = 2048) -> Step {
    const WDL_TypedBuf<double> v = Bumpy(n, db, seed);
    return [=](GraphControl10& g) { g.SetCurveSpectrumPeaks(curve, v, bufferSize, rate, keep, floor); };
  };
  // The same kind of step through SetCurveSpectrum, so that a case can follow a peak feed with a
  // plain one on the same curve.
  auto spectrum = [](int curve, int n, double db, int seed) -> Step {
    const WDL_TypedBuf<double> v = Bumpy(n, db, seed);
    return [=](GraphControl10& g) { g.SetCurveSpectrum(curve, v, 2048, 44100.0, 0.25); };
  };
  // The steps run in order and build on each other, so moving one changes what its case tests. The
  // name only labels a failure.
  struct Case
  {
    const char* name;
    std::vector<Step> steps;
  };
  // With the default fraction, 1024 x 0.25 = 256 matches the graph's point count, while 300 values
  // give only 75. For the running sum case, ten additions of 0.1 in double give
  // 0.9999999999999999, just under the 1 that 10 x 0.1 suggests. The refused feeds have a NaN
  // rate, no values, or a buffer size of 0.
  const Case cases[] = {
    {"feeds of one shape", {peaks(0, 1024, -20, 1), peaks(1, 1024, -40, 2), peaks(0, 1024, -30, 3),
                            peaks(0, 1024, -25, 4), peaks(2, 1024, -50, 5)}},
    {"a shorter feed over a longer one, and back",
     {peaks(0, 1024, -20, 1), peaks(0, 300, -60, 2), peaks(1, 40, -30, 3), peaks(1, 1024, -35, 4)}},
    {"other rates, buffer sizes, fractions and floors",
     {peaks(0, 1024, -20, 1), peaks(0, 1024, -30, 2, 96000.0), peaks(0, 1024, -30, 3, 96000.0, 0.5),
      peaks(0, 1024, -30, 4, 96000.0, 0.5, -45.0), peaks(0, 1024, -30, 5, 48000.0, 0.5, -45.0, 4096),
      peaks(1, 1024, -30, 6), spectrum(1, 1024, -10, 7)}},
    {"feeds the graph refuses", {peaks(0, 1024, -20, 1), peaks(0, 1024, -30, 2, std::nan("")),
                                 peaks(0, 0, -30, 3), peaks(0, 1024, -30, 4, 44100.0, 0.25, -200.0, 0)}},
    {"a fraction whose running sum falls short of its count",
     {peaks(1, 1024, -20, 1), peaks(0, 10, -30, 2, 44100.0, 0.1), peaks(1, 1024, -25, 3), peaks(2, 30, -5, 4, 44100.0, 0.1)}},
    {"the mode switch's blank between feeds",
     {peaks(0, 1024, -20, 1), [](GraphControl10& g) { g.SetCurveSingleValue(0, NoValueMarker); },
      peaks(1, 1024, -30, 2), [](GraphControl10& g) { g.SetCurveSingleValue(1, NoValueMarker); },
      peaks(0, 1024, -40, 3)}},
    {"other value operations between feeds",
     {peaks(0, 1024, -20, 1), [](GraphControl10& g) { g.SetCurvePoint(0, 0.5, -3.0); }, peaks(1, 1024, -30, 2),
      [](GraphControl10& g) { g.SetCurveSamples(2, Bumpy(700, -10, 9), false); }, peaks(0, 10, -30, 5, 44100.0, 0.1),
      [](GraphControl10& g) { g.PushCurveValue(1, -12.0); }}},
    {"a resize and an x scale between feeds",
     {peaks(0, 1024, -20, 1), [](GraphControl10& g) { g.Resize(301, 122); }, peaks(1, 1024, -30, 2),
      [](GraphControl10& g) { g.SetXScale(true, 20.0, 20000.0); }, peaks(2, 1024, -40, 3)}},
    {"y scales, bounds, limits and factors between feeds",
     {peaks(0, 1024, -20, 1), [](GraphControl10& g) { g.SetCurveYScale(0, false, -60.0, 0.0); },
      peaks(2, 1024, 10, 2), [](GraphControl10& g) { g.SetCurveLimitToBounds(2, true); }, peaks(2, 1024, 5, 3),
      [](GraphControl10& g) { g.SetBounds(0.0, 0.2, 1.0, 0.8); }, peaks(1, 1024, -30, 4),
      [](GraphControl10& g) { g.SetYScaleFactor(0.5); }, peaks(0, 1024, -15, 5)}},
    {"a point count change between feeds",
     {peaks(0, 1024, -20, 1), [](GraphControl10& g) { g.SetNumPoints(100); }, peaks(1, 1024, -30, 2),
      [](GraphControl10& g) { g.SetNumPoints(300); }, peaks(2, 1024, -30, 3)}},
    {"frames that auto-adjust between feeds",
     {[](GraphControl10& g) { g.SetAutoAdjust(true, 0.5); }, peaks(0, 1024, -20, 1),
      [](GraphControl10& g) { g.ReadFrame(); }, peaks(0, 1024, -50, 2), peaks(1, 1024, -30, 3),
      [](GraphControl10& g) { g.ReadFrame(); }, peaks(0, 1024, -40, 4),
      [](GraphControl10& g) { g.SetAutoAdjust(false, 0.5); }, peaks(1, 1024, -45, 5)}},
  };
  for (const Case& c : cases)
  {
    // New graphs for each case, so no scale, size or kept feed carries over from the one before.
    EditorTestPlug plug;
    GraphControl10 everyCall(&plug, nullptr, IRECT(0, 0, graphtest::kW, graphtest::kH), 6, 3, 256, "");
    GraphControl10 atTheEnd(&plug, nullptr, IRECT(0, 0, graphtest::kW, graphtest::kH), 6, 3, 256, "");
    graphtest::SetUpLikeThePlugin(everyCall);
    graphtest::SetUpLikeThePlugin(atTheEnd);
    for (const Step& step : c.steps)
    {
      step(everyCall);
      // The result is dropped on purpose: asking for the curve is the read that places a kept
      // feed. Without this loop both graphs would be treated alike and the test would prove
      // nothing.
      for (int k = 0; k < 3; ++k) everyCall.Curve(k);
      step(atTheEnd);
    }
    // Compared before the loop below asks the second graph for its curves.
    EXPECT_EQ(everyCall.AutoAdjustFactor(), atTheEnd.AutoAdjustFactor()) << c.name;
    for (int k = 0; k < 3; ++k)
    {
      const GraphCurve4& a = *everyCall.Curve(k);
      const GraphCurve4& b = *atTheEnd.Curve(k);
      EXPECT_TRUE(SamePoints(a.mXValues, b.mXValues) && SamePoints(a.mYValues, b.mYValues))
        << c.name << ", curve " << k;
    }
  }
}

TEST(GraphFeed, TheAnalysersCallsAllocateNothingOnceTheCurvesHaveTheirSize)
{
  EditorTestPlug plug;
  GraphControl10 graph(&plug, nullptr, IRECT(0, 0, 456, 200), 6, 3, 256, "");
  for (int c = 0; c < 3; ++c) graph.SetCurveYScale(c, true, -120.0, 0.0);
  // Built before any counting starts, since filling these buffers allocates.
  const WDL_TypedBuf<double> quiet = Levels(1024, -90.0), loud = Levels(1024, -20.0), shorter = Levels(512, -30.0);
  struct Case
  {
    const char* name;
    std::function<void(int hop)> feed;
  };
  const Case cases[] = {
    {"the spectrum peaks of a frame, at 44.1 and 96 kHz",
     [&](int hop) {
       // Both buffers are const and of one type, so the conditional picks one without copying it.
       // Were only one of them const, it could make a temporary copy, and that allocation would be
       // counted.
       graph.SetCurveSpectrumPeaks(hop % 3, hop % 2 ? quiet : loud, 2048, hop % 4 ? 44100.0 : 96000.0, 0.25,
                                   -200.0);
     }},
    {"a curve blanked by the mode switch", [&](int hop) { graph.SetCurveSingleValue(hop % 3, 1e16); }},
    // The blank places the kept feed first, on the audio thread.
    {"a feed, then the blank of its curve",
     [&](int hop) {
       graph.SetCurveSpectrumPeaks(hop % 3, loud, 2048, 44100.0, 0.25, -200.0);
       graph.SetCurveSingleValue(hop % 3, 1e16);
     }},
    // A feed of another shape places the kept one first.
    {"feeds of alternating lengths",
     [&](int hop) { graph.SetCurveSpectrumPeaks(0, hop % 2 ? quiet : shorter, 2048, 44100.0, 0.25, -200.0); }},
  };
  for (const Case& c : cases)
  {
    // Hops 0 to 7 reach all three curves, but curve 2 first gets the 96 kHz rate at hop 8 of the
    // counted run, so a change of rate alone must not allocate either.
    for (int hop = 0; hop < 8; ++hop) c.feed(hop); // the curves reach their working size
    // The counter is shared by all cases; resetting it here drops the warm-up's allocations.
    testhost::AllocationCounter::Count() = 0;
    for (int hop = 0; hop < 64; ++hop)
    {
      {
        // Lives only to the closing brace, which keeps the frame read below out of the count.
        const testhost::CountedStretch audioThread;
        c.feed(hop);
      }
      // Reads after hops 0, 4, 8 and so on, so up to four feeds arrive between two frames.
      if (hop % 4 == 0) graph.ReadFrame(); // the editor's frame, not counted
    }
    EXPECT_EQ(testhost::AllocationCounter::Count().load(), 0) << c.name;
  }
}
