// The plug-in's editor as a user meets it: the built plug-in loaded through its entry point,
// its editor open in a window of ours under X (Xvfb in CI), real pointer and keyboard input
// through the X server (XTest), and screenshots read back pixel by pixel. The images carry
// frame markers (make-resources): the top-left pixel of frame k of a strip is
// 0xFF000000 | (k >> 8) << 16 | (k & 0xff) << 8 | 0xA5, so a screenshot tells which frame a
// control shows. Also what the gain meter reports to the host while the editor is open.
// Skips without a display.
#include <gtest/gtest.h>

#include "platform/lice/LICE_Png.h"
#include "platform/window/HostWindow.h"
#include "tests/editor/GlDriverKeepAlive.h"
#include "tests/host/VstHost.h"
#include "tests/plugin/input/FakeInput.h"

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace
{
constexpr int kWidth = 456, kHeight = 660;
constexpr int kThreshold = 0, kDryWet = 1, kScGain = 2, kSmooth = 3, kMode = 4, kGain = 5;

std::string ResourcePath(const char* leaf)
{
  std::string s = VORANDEL_PLUGIN_PATH;
  return s.substr(0, s.rfind('/')) + "/Resources/" + leaf;
}

// Size of a bundle image (and of one of its stacked frames).
struct ImageSize
{
  int w = 0, h = 0, fh = 0;
};

ImageSize SizeOf(const char* leaf, int frames)
{
  std::unique_ptr<LICE_IBitmap> png(LoadPngFile(ResourcePath(leaf).c_str()));
  ImageSize s;
  if (png)
  {
    s.w = png->PixelWidth();
    s.h = png->PixelHeight();
    s.fh = s.h / frames;
  }
  return s;
}

struct Area
{
  int l, t, r, b;
};

struct Knob
{
  int x, y, param;
  ImageSize image;
};

class HostedEditor : public ::testing::Test
{
protected:
  void SetUp() override
  {
    if (!HostDisplayAvailable()) GTEST_SKIP() << "no X display";
    KeepGlDriverLoaded();
    ASSERT_TRUE(host.Load(VORANDEL_PLUGIN_PATH)) << host.Error();
    host.Open(44100.0, 512);
    host.Resume();
    ASSERT_TRUE(window.Create(kWidth, kHeight, "plug-in editor input test"));
    ASSERT_TRUE(OpenEditor());
    input.reset(new FakeInput(window.XDisplay(), window.FirstChild()));
    if (!input->Available()) GTEST_SKIP() << "the X server has no XTest extension";
    small = SizeOf("blue-knob-small.png", 180);
    large = SizeOf("blue-knob.png", 180);
    field = SizeOf("textfield.png", 1);
    ASSERT_GT(small.w, 0);
    knobs = {{240, 498, kThreshold, small}, {240, 394, kSmooth, small}, {240, 290, kScGain, small},
             {100, 300, kDryWet, large}};
    Idle(6);
    host.ClearCalls();
  }
  void TearDown() override
  {
    if (host.Effect()) host.Dispatch(effEditClose);
  }

  bool OpenEditor() { return host.Dispatch(effEditOpen, 0, 0, reinterpret_cast<void*>(window.WindowId())) == 1; }
  void Idle(int times)
  {
    for (int i = 0; i < times; ++i)
    {
      window.Pump();
      host.Dispatch(effEditIdle);
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  }
  std::vector<uint32_t> Shot()
  {
    std::vector<uint32_t> shot;
    EXPECT_TRUE(window.Capture(window.FirstChild(), 0, 0, kWidth, kHeight, &shot));
    if (shot.size() != size_t(kWidth * kHeight)) shot.assign(size_t(kWidth * kHeight), 0u);
    return shot;
  }
  // The frame whose marker shows at (x, y), or -1 when no marker is there.
  static int FrameAt(const std::vector<uint32_t>& shot, int x, int y)
  {
    const uint32_t p = shot[size_t(y) * kWidth + size_t(x)];
    if ((p & 0xFF) != 0xA5) return -1;
    return int((p >> 16) & 0xFF) << 8 | int((p >> 8) & 0xFF);
  }
  const Knob& KnobOf(int param) const
  {
    for (const Knob& k : knobs)
      if (k.param == param) return k;
    return knobs[0];
  }
  // What the host heard of one parameter: "begin", "automate <value>" and "end".
  std::vector<std::string> Heard(int param)
  {
    std::vector<std::string> heard;
    for (const testhost::HostCall& c : host.Calls())
    {
      if (c.index != param) continue;
      char text[64];
      if (c.opcode == audioMasterBeginEdit) heard.push_back("begin");
      else if (c.opcode == audioMasterEndEdit) heard.push_back("end");
      else if (c.opcode == audioMasterAutomate)
      {
        std::snprintf(text, sizeof text, "automate %.4f", double(c.opt));
        heard.push_back(text);
      }
    }
    return heard;
  }
  // Begin, automate, end of "Gain" as the meter sends them, counted as whole triplets.
  int GainReports()
  {
    const std::vector<std::string> heard = Heard(kGain);
    int triplets = 0;
    for (size_t i = 0; i + 2 < heard.size(); i += 3)
    {
      EXPECT_EQ(heard[i], "begin");
      EXPECT_EQ(heard[i + 1].substr(0, 8), "automate");
      EXPECT_EQ(heard[i + 2], "end");
      ++triplets;
    }
    EXPECT_EQ(heard.size() % 3, 0u);
    return triplets;
  }

  testhost::VstHost host;
  HostWindow window;
  std::unique_ptr<FakeInput> input;
  ImageSize small, large, field;
  std::vector<Knob> knobs;
};

TEST_F(HostedEditor, ScreenshotAtTheDefaults)
{
  const std::vector<uint32_t> shot = Shot();
  // Threshold at -120 dB shows frame 1, Smooth and ScGain in the middle 91, DryWet 180.
  const int frames[] = {1, 91, 91, 180};
  for (size_t i = 0; i < knobs.size(); ++i)
    EXPECT_EQ(FrameAt(shot, knobs[i].x, knobs[i].y), frames[i]) << "knob of parameter " << knobs[i].param;
  EXPECT_EQ(FrameAt(shot, 350, 210), 181); // the meter at 0 dB, of 360
  const ImageSize radio = SizeOf("radiobutton.png", 2);
  EXPECT_EQ(FrameAt(shot, 130, 508), 2);                                // "BYPASS/WRITE" on
  EXPECT_EQ(FrameAt(shot, 130, 508 + (52 - radio.fh)), 1);              // "READ" off

  // Caption-coloured text in each caption's rows, over its text field.
  for (const Knob& k : knobs)
  {
    const int left = k.x + k.image.w / 2 - field.w / 2, top = k.y + k.image.fh + 14;
    int caption = 0;
    for (int y = top; y < top + 14; ++y)
      for (int x = left; x < left + field.w; ++x) caption += shot[size_t(y) * kWidth + size_t(x)] == 0xFFF0F0FFu;
    EXPECT_GT(caption, 10) << "caption of parameter " << k.param;
  }

  // The background where nothing covers it: left of the knobs and between the panels.
  std::unique_ptr<LICE_IBitmap> background(LoadPngFile(ResourcePath("background.png").c_str()));
  ASSERT_NE(background, nullptr);
  int mismatches = 0;
  const Area bare[] = {{10, 310, 90, 460}, {320, 300, 450, 450}, {215, 600, 380, 608}};
  for (const auto& r : bare)
    for (int y = r.t; y < r.b; ++y)
      for (int x = r.l; x < r.r; ++x)
      {
        const uint32_t want = background->PixelData()[y * background->RowStride() + x] | 0xFF000000u;
        if (shot[size_t(y) * kWidth + size_t(x)] != want && ++mismatches <= 3) ADD_FAILURE() << "pixel " << x << "," << y;
      }
  EXPECT_EQ(mismatches, 0);
}

TEST_F(HostedEditor, OpensAgainAfterTheHostUnloadsAndReloadsIt)
{
  // As a host does when the last instance goes and a new one comes: the library is closed
  // and opened again in the same process.
  host.Dispatch(effEditClose);
  host.Unload();
  ASSERT_TRUE(host.Load(VORANDEL_PLUGIN_PATH)) << host.Error();
  host.Open(44100.0, 512);
  host.Resume();
  ASSERT_TRUE(OpenEditor());
  Idle(6);
  const std::vector<uint32_t> shot = Shot();
  EXPECT_EQ(FrameAt(shot, KnobOf(kDryWet).x, KnobOf(kDryWet).y), 180);
  EXPECT_EQ(FrameAt(shot, 350, 210), 181);
}

TEST_F(HostedEditor, DragTurnsTheKnobWithItsGearing)
{
  const Knob& dw = KnobOf(kDryWet); // 80 px high, gearing 4: 40 px down is -0.125
  input->MoveTo(dw.x + 40, dw.y + 20);
  input->Press();
  Idle(1);
  for (int step = 1; step <= 4; ++step)
  {
    input->MoveTo(dw.x + 40, dw.y + 20 + 10 * step);
    Idle(1);
  }
  input->Release();
  Idle(2);
  // One begin, the steps (10 px each: -0.03125; the server may merge motions), one end.
  const std::vector<std::string> heard = Heard(kDryWet);
  ASSERT_GE(heard.size(), 3u);
  EXPECT_EQ(heard.front(), "begin");
  EXPECT_EQ(heard.back(), "end");
  double previous = 1.0;
  for (size_t i = 1; i + 1 < heard.size(); ++i)
  {
    double v = 0.0;
    ASSERT_EQ(std::sscanf(heard[i].c_str(), "automate %lf", &v), 1) << heard[i];
    const double steps = (1.0 - v) / 0.03125;
    EXPECT_NEAR(steps, std::round(steps), 0.005) << heard[i]; // the text has four decimals
    EXPECT_LT(v, previous);
    previous = v;
  }
  EXPECT_EQ(heard[heard.size() - 2], "automate 0.8750");
  EXPECT_NEAR(host.GetParam(kDryWet), 0.875f, 1e-6);

  // With Shift a tenth of that. (Pressed away from the first press: there, this soon, it
  // would be a double click.)
  host.ClearCalls();
  input->Key(XK_Shift_L, true);
  input->MoveTo(dw.x + 40, dw.y + 30);
  input->Press();
  Idle(1);
  input->MoveTo(dw.x + 40, dw.y + 70);
  Idle(1);
  input->Release();
  input->Key(XK_Shift_L, false);
  Idle(2);
  EXPECT_EQ(Heard(kDryWet), (std::vector<std::string>{"begin", "automate 0.8625", "end"}));
}

TEST_F(HostedEditor, WheelStepsAndDoubleClickResets)
{
  const Knob& dw = KnobOf(kDryWet);
  input->MoveTo(dw.x + 40, dw.y + 40);
  Idle(1);
  input->Click(5); // one notch down: -0.01, without begin or end
  Idle(2);
  input->Click(5);
  Idle(2);
  EXPECT_EQ(Heard(kDryWet), (std::vector<std::string>{"automate 0.9900", "automate 0.9800"}));

  // Two quick clicks: the second resets to the default, inside its own begin and end.
  host.ClearCalls();
  input->Click();
  input->Click();
  Idle(3);
  EXPECT_EQ(Heard(kDryWet), (std::vector<std::string>{"begin", "end", "begin", "automate 1.0000", "end"}));
  EXPECT_EQ(host.GetParam(kDryWet), 1.0f);
}

TEST_F(HostedEditor, ReadButtonSwitchesTheMode)
{
  const ImageSize radio = SizeOf("radiobutton.png", 2);
  const int readTop = 508 + (52 - radio.fh);
  input->MoveTo(135, readTop + 5);
  input->Click();
  Idle(4);
  EXPECT_EQ(Heard(kMode), (std::vector<std::string>{"begin", "automate 1.0000", "end"}));
  EXPECT_EQ(host.GetParam(kMode), 1.0f);
  const std::vector<uint32_t> shot = Shot();
  EXPECT_EQ(FrameAt(shot, 130, readTop), 2);
  EXPECT_EQ(FrameAt(shot, 130, 508), 1);
}

TEST_F(HostedEditor, TypedValueThroughTheCaption)
{
  const Knob& th = KnobOf(kThreshold);
  input->MoveTo(th.x + th.image.w / 2, th.y + th.image.fh + 21);
  input->Click();
  Idle(3);
  for (KeySym key : {XK_minus, XK_3, XK_0, XK_Return}) input->Type(key);
  Idle(3);
  EXPECT_EQ(host.ParamDisplay(kThreshold), "-30.0");
  EXPECT_EQ(Heard(kThreshold), (std::vector<std::string>{"begin", "automate 0.7500", "end"}));
  // The caption shows it at the next frames.
  Idle(4);
  EXPECT_EQ(FrameAt(Shot(), th.x, th.y), 135); // int(179 * 0.75 + 0.5) + 1

  // Escape abandons a second edit: a begin and an end, nothing between.
  host.ClearCalls();
  input->Click();
  Idle(3);
  for (KeySym key : {XK_1, XK_Escape}) input->Type(key);
  Idle(3);
  EXPECT_EQ(host.ParamDisplay(kThreshold), "-30.0");
  EXPECT_EQ(Heard(kThreshold), (std::vector<std::string>{"begin", "end"}));
}

// A click elsewhere takes the focus from the field: the typed value is applied first, inside
// the one gesture the field took over from its opening press. Closing the editor drops it.
TEST_F(HostedEditor, ClickOnTheBackgroundAppliesTheTypedValueAndClosingDropsIt)
{
  const Knob& th = KnobOf(kThreshold);
  const int captionX = th.x + th.image.w / 2, captionY = th.y + th.image.fh + 21;
  input->MoveTo(captionX, captionY);
  input->Click();
  Idle(3);
  for (KeySym key : {XK_minus, XK_3, XK_0}) input->Type(key);
  Idle(2);
  EXPECT_EQ(host.ParamDisplay(kThreshold), "-120.0"); // nothing applied while typing
  input->MoveTo(30, 440); // the background: no control there
  input->Click();
  Idle(3);
  EXPECT_EQ(host.ParamDisplay(kThreshold), "-30.0");
  EXPECT_EQ(Heard(kThreshold), (std::vector<std::string>{"begin", "automate 0.7500", "end"}));

  host.ClearCalls();
  input->MoveTo(captionX, captionY);
  input->Click();
  Idle(3);
  input->Type(XK_1);
  Idle(2);
  host.Dispatch(effEditClose);
  EXPECT_EQ(host.ParamDisplay(kThreshold), "-30.0");
  EXPECT_EQ(Heard(kThreshold), (std::vector<std::string>{"begin", "end"}));
}

// ---- the meter's reports ---------------------------------------------------------------------

class MeterReports : public HostedEditor
{
protected:
  // Audio on its own thread while the GUI thread idles the editor for that long.
  void RunFor(double seconds)
  {
    std::atomic<bool> stop{false};
    std::thread audio([&] {
      while (!stop.load())
      {
        for (int c = 0; c < 4; ++c)
          for (int i = 0; i < 512; ++i) host.FloatIn(c)[i] = ((i * (c + 3)) % 17 - 8) * 0.01f;
        host.ProcessFloat(512);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
      }
    });
    const auto start = std::chrono::steady_clock::now();
    auto last = start;
    stalledMs = 0.0;
    while (std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() < seconds)
    {
      // The redraw timer lets a tick go when an idle comes more than an interval late (it
      // does not burst): how late this loop was is kept, to tell a loaded machine from a
      // slow meter.
      const auto now = std::chrono::steady_clock::now();
      const double gapMs = std::chrono::duration<double, std::milli>(now - last).count();
      if (gapMs > kTickMs) stalledMs += gapMs - kTickMs;
      last = now;
      window.Pump();
      host.Dispatch(effEditIdle);
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    stop.store(true);
    audio.join();
  }
  // The reports an idle loop this late may have cost (one every second tick).
  int ReportsLostToStalls() const { return int(std::ceil(stalledMs / (2.0 * kTickMs))); }

  static constexpr double kTickMs = 40.0; // 25 frames a second
  double stalledMs = 0.0;
};

TEST_F(MeterReports, TwelveAndAHalfTimesASecondInWriteModeWithTheEditorOpen)
{
  RunFor(2.0);
  const int reports = GainReports();
  EXPECT_GE(reports, 24 - ReportsLostToStalls()) << "the idle loop stalled for " << stalledMs << " ms";
  EXPECT_LE(reports, 26);
  EXPECT_EQ(0, host.GuardFaults());
}

TEST_F(MeterReports, NoneInReadModeNorWithTheEditorClosed)
{
  host.SetParam(kMode, 1.0f);
  host.ClearCalls();
  RunFor(1.0);
  EXPECT_EQ(GainReports(), 0);

  host.SetParam(kMode, 0.0f);
  host.Dispatch(effEditClose);
  host.ClearCalls();
  RunFor(1.0);
  EXPECT_EQ(GainReports(), 0);
}

TEST_F(MeterReports, HostValuesShowWithinTwoTicks)
{
  host.SetParam(kMode, 1.0f); // read mode: the meter shows what the host sets
  host.SetParam(kGain, 0.25f);
  host.SetParam(kDryWet, 0.5f);
  Idle(4); // two timer ticks at 25 a second
  const std::vector<uint32_t> shot = Shot();
  EXPECT_EQ(FrameAt(shot, 350, 210), 91);
  EXPECT_EQ(FrameAt(shot, KnobOf(kDryWet).x, KnobOf(kDryWet).y), 91);
}
} // namespace
