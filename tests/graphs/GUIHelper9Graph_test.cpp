// The graph's half of the builder: the graph bound to its parameter, and the frequency axis
// rebuilt for a sample rate.
#include "tests/editor/SurfaceFixtures.h"

#include "framework/IParam.h"
#include "graphs/GUIHelper9.h"
#include "graphs/GraphControl10.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace
{
// Build makes a graph bound to parameter 6, and the tests read back its rectangle, its parameter
// and its horizontal axis. The axis tests call the static UpdateFrequencyAxis repeatedly on one
// graph, so each accepted rate replaces the axis the previous one left. The graph sits in the
// helper's widget list until the destructor hands it to the surface.
struct GraphBuilder : ::testing::Test
{
  AttachedEditor a;
  GUIHelper9 helper;
  ~GraphBuilder() override { helper.AttachAll(a.g); }

  GraphControl10* Build()
  {
    return helper.CreateGraph(&a.plug, a.g, 6, "Graph", 118, "resources/img/graph.png", 1, 0, 0, 3, 256, 119,
                              "resources/img/graph-shadows.png", nullptr, false);
  }
  // The label texts of the horizontal axis, space separated, "-" for an empty one.
  static std::string Texts(const GraphControl10* g)
  {
    std::string out;
    // A blank label becomes "-", so blanked end labels still count when the whole axis is compared
    // as one string.
    for (const GraphAxisLabel& l : g->HorizontalAxis()->labels) out += (out.empty() ? "" : " ") + (l.text.empty() ? "-" : l.text);
    return out;
  }
};
} // namespace

TEST_F(GraphBuilder, TheGraphTakesItsImagesSizeAndDefinesItsParameter)
{
  // Parameter 6 starts with another name, range and default, so the values checked below can only
  // come from CreateGraph.
  a.plug.GetParam(6)->DefineInt("Other", 1, 0, 5, "", "");
  GraphControl10* g = Build();
  ASSERT_NE(g, nullptr);
  const IParam* p = a.plug.GetParam(6);
  EXPECT_STREQ(p->NameText(), "Graph");
  EXPECT_EQ(p->Type(), IParam::kTypeInt);
  EXPECT_EQ(p->Minimum(), 0.0);
  EXPECT_EQ(p->Maximum(), 1.0);
  EXPECT_EQ(p->DefaultValue(), 0.0);
  EXPECT_TRUE(p->Flag3());
  EXPECT_EQ(g->GetRECT(), IRECT(0, 0, 456, 200));
  EXPECT_EQ(g->ParamIdx(), 6);
  EXPECT_EQ(g->NumCurves(), 3);
  EXPECT_EQ(g->NumPoints(), 256);
  ASSERT_EQ(helper.WidgetList().GetSize(), 1);
  EXPECT_EQ(helper.WidgetList().Get(0), g);

  FramedBitmap out;
  GraphControl10* other = helper.CreateGraph(&a.plug, a.g, 99, "none", 118, "resources/img/graph.png", 1, 10, 20, 1,
                                             8, -1, nullptr, &out, false); // no parameter 99: none defined
  EXPECT_EQ(out.W, 456);
  EXPECT_EQ(other->GetRECT(), IRECT(10, 20, 466, 220));
}

TEST_F(GraphBuilder, TheFrequencyAxisFollowsTheRate)
{
  GraphControl10* g = Build();
  // The top is half the rate. The bottom is the rate over 2048 at 44100 and 48000, over 4096 at
  // the doubled rates and over 8192 at the quadrupled ones, so it stays near 21.5 or 23.4 Hz.
  // These divisions by powers of two are exact, which lets the checks use EXPECT_EQ.
  const struct
  {
    double rate;
    int labels;
    const char* texts;
    double minHz, maxHz;
  } cases[] = {
    {44100.0, 10, "- 50Hz 100Hz 200Hz 500Hz 1KHz 2KHz 5KHz 10KHz -", 21.533203125, 22050.0},
    {48000.0, 10, "- 50Hz 100Hz 200Hz 500Hz 1KHz 2KHz 5KHz 10KHz -", 23.4375, 24000.0},
    {88200.0, 9, "- 100Hz 200Hz 500Hz 1KHz 2KHz 5KHz 10KHz -", 21.533203125, 44100.0},
    {96000.0, 9, "- 100Hz 200Hz 500Hz 1KHz 2KHz 5KHz 10KHz -", 23.4375, 48000.0},
    {176400.0, 8, "- 200Hz 500Hz 1KHz 2KHz 5KHz 10KHz -", 21.533203125, 88200.0},
    {192000.0, 8, "- 200Hz 500Hz 1KHz 2KHz 5KHz 10KHz -", 23.4375, 96000.0},
  };
  for (const auto& k : cases)
  {
    GUIHelper9::UpdateFrequencyAxis(g, 2048, true, k.rate);
    ASSERT_NE(g->HorizontalAxis(), nullptr);
    EXPECT_EQ(int(g->HorizontalAxis()->labels.size()), k.labels) << k.rate;
    EXPECT_EQ(Texts(g), k.texts) << k.rate;
    EXPECT_FALSE(g->XLogarithmic()); // the curves arrive warped
    EXPECT_EQ(g->XMin(), k.minHz) << k.rate;
    EXPECT_EQ(g->XMax(), k.maxHz) << k.rate;
    EXPECT_TRUE(g->HorizontalAxis()->logarithmic);
    EXPECT_EQ(g->HorizontalAxis()->lineColour, (GraphColour{48, 48, 48, 255}));
    EXPECT_EQ(g->HorizontalAxis()->labelColour, (GraphColour{170, 170, 170, 255}));
  }
  // Without warped curves the graph does the logarithmic mapping itself, and label positions are
  // linear fractions: labels[5], counted from the blank label 0, is at 1000 / 22050 = 0.0453515.
  GUIHelper9::UpdateFrequencyAxis(g, 2048, false, 44100.0);
  EXPECT_TRUE(g->XLogarithmic());
  // "1KHz" over 0 .. 22050 Hz.
  EXPECT_NEAR(g->HorizontalAxis()->labels[5].position, 0.0453515, 1e-7);
}

TEST_F(GraphBuilder, RatesThatCannotBeAnalysedKeepTheAxis)
{
  GraphControl10* g = Build();
  GUIHelper9::UpdateFrequencyAxis(g, 2048, true, 48000.0);
  const GraphAxis* before = g->HorizontalAxis();
  // NaN compares false with everything and infinity is above zero, so a plain test for rate <= 0
  // would let both through.
  for (double rate : {std::nan(""), 0.0, -44100.0, double(INFINITY)})
  {
    GUIHelper9::UpdateFrequencyAxis(g, 2048, true, rate);
    EXPECT_EQ(g->HorizontalAxis(), before) << rate;
    EXPECT_EQ(g->XMax(), 24000.0) << rate;
  }
  GUIHelper9::UpdateFrequencyAxis(g, 0, true, 44100.0); // no bins
  EXPECT_EQ(g->HorizontalAxis(), before);
  // Megahertz rates blank at most the last label of the table instead of writing past it.
  GUIHelper9::UpdateFrequencyAxis(g, 2048, true, 16e6);
  // Unlike the refused rates above, this one does replace the axis, which is left with a single
  // blank label.
  ASSERT_NE(g->HorizontalAxis(), nullptr);
  EXPECT_EQ(Texts(g), "-");
  GUIHelper9::UpdateFrequencyAxis(nullptr, 2048, true, 44100.0); // no graph: nothing
}
