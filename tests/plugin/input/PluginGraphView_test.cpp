// The spectrum graph as a user sees it: the built plug-in loaded through its entry point, its
// editor open in a window under X (Xvfb in CI), audio run through it, the graph's region read
// back pixel by pixel. A 1-px line centred on a pixel boundary shows as two pixels at about
// half intensity, so lines are found by their intensity-weighted centre. The mode is
// switched by a click through the X server, so these tests run alone. Skips without a
// display.
#include <gtest/gtest.h>

#include "platform/window/HostWindow.h"
#include "tests/editor/GlDriverKeepAlive.h"
#include "tests/host/VstHost.h"
#include "tests/plugin/input/FakeInput.h"

#include <chrono>
#include <cmath>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace
{
constexpr int kGraphW = 456, kGraphH = 200;
constexpr int kMode = 4; // "Mode": 0 write, 1 read

struct Rgb
{
  int r, g, b;
};

class GraphView : public ::testing::Test
{
protected:
  void SetUp() override
  {
    if (!HostDisplayAvailable()) GTEST_SKIP() << "no X display";
    KeepGlDriverLoaded();
  }
  void Start(double rate)
  {
    ASSERT_TRUE(host.Load(VORANDEL_PLUGIN_PATH)) << host.Error();
    host.Open(rate, 512);
    host.Resume();
    ASSERT_TRUE(window.Create(456, 660, "graph test"));
    ASSERT_EQ(1, host.Dispatch(effEditOpen, 0, 0, reinterpret_cast<void*>(window.WindowId())));
    Idle(6);
  }
  void TearDown() override
  {
    if (window.ChildCount() > 0) host.Dispatch(effEditClose);
  }

  // Timer ticks of the editor (25 a second), each drawing a frame.
  void Idle(int ticks)
  {
    for (int i = 0; i < ticks; ++i)
    {
      window.Pump();
      host.Dispatch(effEditIdle);
      std::this_thread::sleep_for(std::chrono::milliseconds(45));
    }
  }
  // Blocks of 512 samples of signal(t) on both main inputs, silence on the side-chain.
  void Play(double seconds, const std::function<double(int64_t)>& signal)
  {
    for (int64_t end = t + int64_t(seconds * host.SampleRate()); t < end; t += 512)
    {
      for (int i = 0; i < 512; ++i)
      {
        host.DoubleIn(0)[i] = host.DoubleIn(1)[i] = signal(t + i);
        host.DoubleIn(2)[i] = host.DoubleIn(3)[i] = 0.0;
      }
      host.ProcessDouble(512);
    }
  }
  void Shoot()
  {
    ASSERT_TRUE(window.Capture(window.FirstChild(), 0, 0, kGraphW, kGraphH, &shot));
  }
  Rgb At(int x, int y) const
  {
    const uint32_t p = shot[size_t(y) * kGraphW + size_t(x)];
    return {int((p >> 16) & 0xff), int((p >> 8) & 0xff), int(p & 0xff)};
  }
  int Level(int x, int y) const
  {
    const Rgb c = At(x, y);
    return c.r + c.g + c.b;
  }
  // The intensity-weighted centre of a line crossing row y near x (across the row), or
  // column x near y.
  double Centre(double x, double y, bool acrossRow) const
  {
    double sum = 0.0, weighted = 0.0;
    const double near = acrossRow ? x : y;
    for (int i = int(near) - 3; i <= int(near) + 3; ++i)
    {
      const int level = acrossRow ? Level(i, int(y)) : Level(int(x), i);
      sum += level;
      weighted += level * (i + 0.5);
    }
    return sum > 0.0 ? weighted / sum : -1.0;
  }
  double ColumnCentre(double x, int y) const { return Centre(x, y, true); }
  double RowCentre(int x, double y) const { return Centre(x, y, false); }
  // Columns of row y between x0 and x1 that are not black.
  int LitColumns(int y, int x0, int x1) const
  {
    int n = 0;
    for (int x = x0; x < x1; ++x)
      if (Level(x, y) > 0 && (x == x0 || Level(x - 1, y) == 0)) ++n;
    return n;
  }

  testhost::VstHost host;
  HostWindow window;
  std::vector<uint32_t> shot;
  int64_t t = 0;
};

void ExpectExactly(const Rgb& c, int r, int g, int b, const std::string& where)
{
  EXPECT_EQ(c.r, r) << where;
  EXPECT_EQ(c.g, g) << where;
  EXPECT_EQ(c.b, b) << where;
}
} // namespace

TEST_F(GraphView, GridLegendAndSeparatorAt44k)
{
  ASSERT_NO_FATAL_FAILURE(Start(44100.0));
  Shoot();
  // Black where nothing draws.
  for (int y = 143; y < 157; ++y)
    for (int x = 20; x < 70; ++x) ASSERT_EQ(Level(x, y), 0) << x << "," << y;
  for (int y = 110; y < 125; ++y)
    for (int x = 410; x < 450; ++x) ASSERT_EQ(Level(x, y), 0) << x << "," << y;

  // Frequency grid columns, then dB rows, each a 1-px line of (48, 48, 48).
  const double columns[] = {78.9, 113.8, 153.3, 209.6, 253.8, 298.7, 358.6, 404.1};
  EXPECT_EQ(LitColumns(120, 60, 440), 8);
  for (double c : columns) EXPECT_NEAR(ColumnCentre(c, 120), c, 0.3) << c;
  for (double r : {33.3, 66.7, 100.0, 133.3, 166.7}) EXPECT_NEAR(RowCentre(230, r), r, 0.3) << r;
  EXPECT_NEAR(At(210, 120).g + At(209, 120).g, 48, 6); // the grey shared by two columns

  // Legend lines: "signal" 2 px on rows 13-14, "result" on rows 37-38, exactly their colours.
  for (int y : {13, 14}) ExpectExactly(At(50, y), 64, 64, 255, "signal legend row " + std::to_string(y));
  for (int y : {37, 38}) ExpectExactly(At(50, y), 255, 200, 64, "result legend row " + std::to_string(y));
  EXPECT_EQ(Level(50, 12), 0);
  EXPECT_EQ(Level(50, 39), 0);
  // The separator: 2 px of (24, 24, 24) along the bottom edge.
  for (int x = 0; x < kGraphW; ++x)
    for (int y : {198, 199}) ExpectExactly(At(x, y), 24, 24, 24, "separator " + std::to_string(x));
  EXPECT_NE(At(100, 197).r, 24); // only two rows
}

TEST_F(GraphView, FrequencyGridAt48k)
{
  ASSERT_NO_FATAL_FAILURE(Start(48000.0));
  Shoot();
  EXPECT_EQ(LitColumns(120, 60, 440), 8);
  EXPECT_NEAR(ColumnCentre(75.1, 120), 75.1, 0.3);
  EXPECT_NEAR(ColumnCentre(398.5, 120), 398.5, 0.3);
}

TEST_F(GraphView, SilenceShowsTheReferenceAndReadHidesIt)
{
  ASSERT_NO_FATAL_FAILURE(Start(44100.0));
  Play(1.0, [](int64_t) { return 0.0; });
  Idle(4);
  Shoot();
  // In write mode a silent side-chain is replaced by the -60 dB reference: the "sc signal"
  // line (200, 200, 255) lies across the middle, on rows 99-100 at about half intensity each,
  // over the grey -60 dB grid line; its blue tells it from the grid.
  for (int x : {30, 150, 300, 440})
  {
    EXPECT_NEAR(RowCentre(x, 100), 100.0, 0.3) << x;
    for (int y : {99, 100})
    {
      EXPECT_GT(At(x, y).b, 90) << x;
      EXPECT_GT(At(x, y).b - At(x, y).r, 10) << x;
    }
    EXPECT_EQ(Level(x, 97), 0) << x;
    EXPECT_EQ(Level(x, 102), 0) << x;
  }
  const Rgb legendBefore = At(50, 13);

  // A click on READ (the lower mode button) blanks the curves; the legend stays.
  FakeInput input(window.XDisplay(), window.FirstChild());
  if (!input.Available()) GTEST_SKIP() << "the X server has no XTest extension";
  input.MoveTo(140, 550);
  input.Click();
  Idle(3);
  EXPECT_EQ(host.GetParam(kMode), 1.0f);
  Play(0.5, [](int64_t) { return 0.0; });
  Idle(4);
  Shoot();
  for (int x : {30, 150, 300, 440})
    for (int y : {99, 100})
    {
      EXPECT_EQ(At(x, y).b, At(x, y).r) << x << "," << y; // the grid's grey alone
      EXPECT_LT(At(x, y).b, 48) << x << "," << y;
    }
  ExpectExactly(At(50, 13), legendBefore.r, legendBefore.g, legendBefore.b, "legend after READ");
  EXPECT_GT(At(50, 26).b + At(50, 25).b, 150); // the "sc signal" legend entry
}

TEST_F(GraphView, ASinePeaksAt1kHz)
{
  ASSERT_NO_FATAL_FAILURE(Start(44100.0));
  const double rate = host.SampleRate();
  Play(1.5, [rate](int64_t t) { return 0.5 * std::sin(6.283185307179586 * 1000.0 * double(t) / rate); });
  Idle(4);
  Shoot();
  // The top of the "signal" curve (64, 64, 255) in each column; the highest is the peak.
  int peakX = -1, peakY = kGraphH;
  for (int x = 100; x < 420; ++x)
    for (int y = 20; y < 190; ++y)
    {
      const Rgb c = At(x, y);
      if (c.b >= 128 && c.b > c.r + 60)
      {
        if (y < peakY)
        {
          peakY = y;
          peakX = x;
        }
        break;
      }
    }
  ASSERT_GE(peakX, 0) << "no signal curve drawn";
  EXPECT_NEAR(peakX + 0.5, 253.8, 1.0);
  EXPECT_LT(peakY, 60); // about -18 dB: well up the graph
}

TEST_F(GraphView, AClickOnTheGraphIsAGestureOnGraphAndOpensNoPrompt)
{
  ASSERT_NO_FATAL_FAILURE(Start(44100.0));
  FakeInput input(window.XDisplay(), window.FirstChild());
  if (!input.Available()) GTEST_SKIP() << "the X server has no XTest extension";
  host.ClearCalls();
  input.MoveTo(200, 120);
  input.Click(1);
  Idle(3);
  input.Click(3); // the right button asks for the value prompt, which the graph keeps off:
  Idle(3);
  for (KeySym key : {XK_1, XK_Return}) input.Type(key); // typing then sets nothing
  Idle(3);
  std::vector<std::string> heard;
  for (const testhost::HostCall& c : host.Calls()) // the meter's "Gain" reports aside
  {
    if (c.index != 6) continue;
    if (c.opcode == audioMasterBeginEdit) heard.push_back("begin 6");
    if (c.opcode == audioMasterEndEdit) heard.push_back("end 6");
    if (c.opcode == audioMasterAutomate) heard.push_back("automate 6");
  }
  EXPECT_EQ(heard, (std::vector<std::string>{"begin 6", "end 6", "begin 6", "end 6"}));
  EXPECT_EQ(host.GetParam(6), 0.0f);
}
