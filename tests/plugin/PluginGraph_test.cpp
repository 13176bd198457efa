// The plug-in's spectrum graph: its set-up in the constructor, the analyser's feed through
// real blocks, READ mode blanking the curves, and the frequency axis rebuilt when the
// sample rate changes (and kept for rates that cannot be analysed).
#include "framework/IParam.h"
#include "graphs/GraphControl10.h"
#include "tests/plugin/InProcessVorandel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace
{
struct PluginGraph : ::testing::Test
{
  AEffect* e = nullptr;
  Vorandel* plug = nullptr;
  GraphControl10* graph = nullptr;
  int64_t t = 0;

  void SetUp() override
  {
    e = inprocess::CreateVorandel(&plug);
    ASSERT_NE(e, nullptr);
    graph = plug->Graph();
    ASSERT_NE(graph, nullptr);
    e->dispatcher(e, effOpen, 0, 0, nullptr, 0.f);
    Rate(44100.0);
    e->dispatcher(e, effSetBlockSize, 0, 512, nullptr, 0.f);
    e->dispatcher(e, effMainsChanged, 0, 1, nullptr, 0.f);
  }
  void TearDown() override
  {
    if (e) e->dispatcher(e, effClose, 0, 0, nullptr, 0.f);
  }
  void Rate(double rate) { e->dispatcher(e, effSetSampleRate, 0, 0, nullptr, float(rate)); }

  // Blocks of 512 samples: a sine of that frequency and amplitude on the main inputs
  // (silence for 0), silence on the side-chain.
  void Run(double seconds, double hz, double amplitude)
  {
    std::vector<double> in[4], out[2];
    for (auto& b : in) b.assign(512, 0.0);
    for (auto& b : out) b.assign(512, 0.0);
    double* ins[4] = {in[0].data(), in[1].data(), in[2].data(), in[3].data()};
    double* outs[2] = {out[0].data(), out[1].data()};
    for (int64_t end = t + int64_t(seconds * 44100.0); t < end; t += 512)
    {
      for (int i = 0; i < 512; ++i)
        in[0][size_t(i)] = in[1][size_t(i)] = amplitude * std::sin(6.283185307179586 * hz * double(t + i) / 44100.0);
      e->processDoubleReplacing(e, ins, outs, 512);
    }
  }
  const GraphCurve4& Curve(int c) const { return *graph->Curve(c); }
  int Blank(int c) const
  {
    int n = 0;
    for (int i = 0; i < Curve(c).mYValues.GetSize(); ++i) n += Curve(c).mYValues.Get()[i] == NoValueMarker;
    return n;
  }
};

std::string Bytes(const std::array<float, 4>& c)
{
  auto b = [](float v) { return std::to_string(int(std::trunc(v * 255.0))); };
  return b(c[0]) + "," + b(c[1]) + "," + b(c[2]);
}
} // namespace

TEST_F(PluginGraph, SetUpAsTheLayoutSays)
{
  EXPECT_EQ(graph->GetRECT(), IRECT(0, 0, 456, 200));
  EXPECT_EQ(graph->ClearColour()[3], 1.0f);
  EXPECT_EQ(graph->ClearColour()[0], 0.0f);
  const struct
  {
    const char* description;
    const char* colour;
    double lineWidth;
    bool fill;
    double fillAlpha;
  } curves[] = {{"signal", "64,64,255", 2.0, true, 0.2},
                {"sc signal", "200,200,255", 1.0, false, 0.2},
                {"result", "255,200,64", 2.0, false, 0.125}};
  for (int c = 0; c < 3; ++c)
  {
    const GraphCurve4& k = Curve(c);
    EXPECT_STREQ(k.Description(), curves[c].description);
    EXPECT_EQ(k.mDescriptionColour, (GraphColour{170, 170, 170, 255}));
    EXPECT_EQ(Bytes(k.mColour), curves[c].colour);
    EXPECT_EQ(k.mAlpha, 1.0);
    EXPECT_EQ(k.mLineWidth, curves[c].lineWidth);
    EXPECT_EQ(k.mFill, curves[c].fill);
    EXPECT_EQ(k.mFillOrigin, 0.0);
    EXPECT_EQ(k.mFillAlpha, curves[c].fillAlpha);
    EXPECT_FALSE(k.mYdB);
    EXPECT_EQ(k.mMinY, -120.0);
    EXPECT_EQ(k.mMaxY, 0.0);
    EXPECT_EQ(k.mNumValues, 256);
  }
  const GraphAxis* db = graph->VerticalAxis();
  ASSERT_NE(db, nullptr);
  ASSERT_EQ(db->labels.size(), 7u);
  EXPECT_EQ(db->labels[1].text, "100dB");
  EXPECT_NEAR(db->labels[1].position, 1.0 / 6.0, 1e-15);
  EXPECT_EQ(db->x, 4.0);
  EXPECT_TRUE(db->followsRightEdge);
  ASSERT_NE(graph->HorizontalAxis(), nullptr);
  EXPECT_EQ(graph->HorizontalAxis()->labels.size(), 10u);
  EXPECT_EQ(graph->XMax(), 22050.0);
  EXPECT_EQ(plug->GetParam(kGraph)->Maximum(), 1.0);
}

TEST_F(PluginGraph, TheAnalyserFeedsEveryCurveAndReadModeBlanksThem)
{
  // Silence in write mode: the side-chain falls back to the -60 dB reference, which sits in
  // the middle of the -120 .. 0 dB scale.
  Run(1.0, 0.0, 0.0);
  const GraphCurve4& sc = Curve(1);
  for (int i = 0; i < 256; ++i)
  {
    EXPECT_NEAR(sc.mYValues.Get()[i], 100.0, 0.5) << i;
    EXPECT_NEAR(sc.mXValues.Get()[i], 456.0 * i / 255.0, 1e-9) << i;
  }

  // A 1 kHz sine peaks where the frequency axis puts "1KHz".
  Run(1.0, 1000.0, 0.5);
  const GraphCurve4& signal = Curve(0);
  int peak = 0;
  for (int i = 0; i < 256; ++i)
    if (signal.mYValues.Get()[i] > signal.mYValues.Get()[peak]) peak = i;
  EXPECT_NEAR(signal.mXValues.Get()[peak], 253.8, 1.5);
  EXPECT_GT(signal.mYValues.Get()[peak], 150.0);

  // READ: all three blanked at once; the next hops bring back "signal" and "result" only.
  e->setParameter(e, kMode, 1.0f);
  for (int c = 0; c < 3; ++c) EXPECT_EQ(Blank(c), 256) << c;
  Run(0.5, 1000.0, 0.5);
  EXPECT_EQ(Blank(0), 0);
  EXPECT_EQ(Blank(1), 256);
  EXPECT_EQ(Blank(2), 0);
  e->setParameter(e, kMode, 0.0f);
  Run(0.5, 1000.0, 0.5);
  EXPECT_EQ(Blank(1), 0);
}

TEST_F(PluginGraph, ANewRateRebuildsTheFrequencyAxis)
{
  const GraphAxis* at44 = graph->HorizontalAxis();
  Rate(44100.0); // unchanged: the axis stays
  EXPECT_EQ(graph->HorizontalAxis(), at44);
  Rate(96000.0);
  EXPECT_EQ(graph->XMax(), 48000.0);
  EXPECT_EQ(graph->HorizontalAxis()->labels.size(), 9u);
  const GraphAxis* at96 = graph->HorizontalAxis();
  Rate(std::nan("")); // kept, and the next real rate rebuilds it
  EXPECT_EQ(graph->HorizontalAxis(), at96);
  EXPECT_EQ(graph->XMax(), 48000.0);
  Rate(48000.0);
  EXPECT_EQ(graph->XMax(), 24000.0);
  EXPECT_EQ(graph->HorizontalAxis()->labels.size(), 10u);
}
