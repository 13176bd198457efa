// Values handed to a control by another thread while the editor paints are never lost:
// the control is marked drawn before it paints, so a change that arrives during the
// painting leaves it dirty and the next frame shows it.
#include "SurfaceFixtures.h"

#include <gtest/gtest.h>

#include <thread>

namespace
{
TEST(PaintHandOver, ValueArrivingDuringDrawIsPaintedNextFrame)
{
  EditorTestPlug plug;
  TestSurface g(&plug, 40, 40);
  g.AllocateDrawBitmaps();
  auto* c = new ProbeControl(&plug, IRECT(20, 20, 30, 30), 0); // off the pixel every frame repaints
  g.AddControl(c);
  g.ApplyParamValue(0, true, 0.0); // what attaching does: the first value, also the default
  for (int i = 0; i < 4; ++i) g.Frame(); // settled: clean
  ASSERT_FALSE(c->IsDirty());

  // The audio thread's push lands while DrawControl runs (after it read the old value).
  g.ApplyParamValue(0, true, 0.2);
  c->duringDraw = [](ProbeControl* self) {
    self->duringDraw = nullptr;
    self->ApplyPlugValue(0.9);
  };
  g.Frame();
  EXPECT_EQ(c->painted, 0.2);
  EXPECT_TRUE(c->IsDirty()) << "the change made during the painting was dropped";
  g.Frame();
  EXPECT_EQ(c->painted, 0.9);

  // A change that marks only dirty (no second frame asked for) during the painting.
  for (int i = 0; i < 4; ++i) g.Frame();
  ASSERT_FALSE(c->IsDirty());
  c->duringDraw = [](ProbeControl* self) {
    self->duringDraw = nullptr;
    self->SetValue(0.4);
    self->MarkChanged(false);
  };
  c->MarkChanged(false);
  g.Frame();
  EXPECT_EQ(c->painted, 0.9);
  EXPECT_TRUE(c->IsDirty()) << "marking the control drawn after painting would drop this change";
  g.Frame();
  EXPECT_EQ(c->painted, 0.4);
}

TEST(PaintHandOver, ConcurrentWriterNeverLeavesAStaleFrame)
{
  EditorTestPlug plug;
  TestSurface g(&plug, 40, 40);
  g.AllocateDrawBitmaps();
  auto* c = new ProbeControl(&plug, IRECT(20, 20, 30, 30), 5);
  g.AddControl(c);
  g.ApplyParamValue(5, true, 0.0);
  for (int round = 0; round < 20; ++round)
  {
    std::atomic<bool> done{false};
    const double last = 0.5 + round * 0.01;
    std::thread writer([&] {
      for (int i = 0; i < 3000; ++i) g.ApplyParamValue(5, true, (i % 97) / 97.0 * 0.4);
      g.ApplyParamValue(5, true, last);
      done.store(true);
    });
    while (!done.load()) g.Frame();
    writer.join();
    // Once the writer stops, the frames that follow settle on its last value.
    for (int i = 0; i < 3; ++i) g.Frame();
    EXPECT_EQ(c->painted, last) << "round " << round;
    EXPECT_FALSE(c->IsDirty());
  }
}
} // namespace
