// The editor's life in one process, as hosts lead it: the built plug-in loaded through its
// entry point, one instance's editor opened, closed and opened again, and the editors of two
// instances one after another and at once. Each open must draw its frame: the screenshot
// shows the background and the Dry/Wet knob at the frame of its own instance's value. Skips
// without a display.
#include <gtest/gtest.h>

#include "platform/lice/LICE_Png.h"
#include "platform/window/HostWindow.h"
#include "tests/editor/GlDriverKeepAlive.h"
#include "tests/host/VstHost.h"

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace
{
constexpr int kWidth = 456, kHeight = 660;
constexpr int kDryWet = 1;
constexpr int kDryWetX = 100, kDryWetY = 300; // the knob's top-left pixel carries its frame

std::string ResourcePath(const char* leaf)
{
  std::string s = VORANDEL_PLUGIN_PATH;
  return s.substr(0, s.rfind('/')) + "/Resources/" + leaf;
}

// One instance in a host window of its own, at x on the screen.
struct Instance
{
  testhost::VstHost host;
  HostWindow window;

  ~Instance()
  {
    if (host.Effect()) Close(); // before the window goes, as a host does
  }
  bool Start(int x)
  {
    if (!host.Load(VORANDEL_PLUGIN_PATH)) return false;
    host.Open(44100.0, 512);
    host.Resume();
    return window.Create(kWidth, kHeight, "editor reopen test", x, 0);
  }
  bool Open() { return host.Dispatch(effEditOpen, 0, 0, reinterpret_cast<void*>(window.WindowId())) == 1; }
  void Close() { host.Dispatch(effEditClose); }
  void Idle()
  {
    window.Pump();
    host.Dispatch(effEditIdle);
  }
  std::vector<uint32_t> Shot()
  {
    std::vector<uint32_t> shot;
    if (!window.Capture(window.FirstChild(), 0, 0, kWidth, kHeight, &shot) || shot.size() != size_t(kWidth * kHeight))
      shot.assign(size_t(kWidth * kHeight), 0u);
    return shot;
  }
};

class EditorReopen : public ::testing::Test
{
protected:
  void SetUp() override
  {
    if (!HostDisplayAvailable()) GTEST_SKIP() << "no X display";
    KeepGlDriverLoaded();
    background.reset(LoadPngFile(ResourcePath("background.png").c_str()));
    ASSERT_NE(background, nullptr);
  }

  // A few timer ticks (25 a second) of every instance given, each drawing a frame.
  static void Idle(std::initializer_list<Instance*> instances)
  {
    for (int i = 0; i < 6; ++i)
    {
      for (Instance* in : instances) in->Idle();
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  }

  // The frame whose marker shows at (x, y) (see make-resources), or -1 when none is there.
  static int FrameAt(const std::vector<uint32_t>& shot, int x, int y)
  {
    const uint32_t p = shot[size_t(y) * kWidth + size_t(x)];
    if ((p & 0xFF) != 0xA5) return -1;
    return int((p >> 16) & 0xFF) << 8 | int((p >> 8) & 0xFF);
  }

  // The open editor shows the background where nothing covers it and the Dry/Wet knob at
  // the frame of the instance's own value.
  void ExpectDrawn(Instance& in, int dryWetFrame, const char* what)
  {
    SCOPED_TRACE(what);
    ASSERT_EQ(in.window.ChildCount(), 1);
    const std::vector<uint32_t> shot = in.Shot();
    int mismatches = 0;
    for (int y = 310; y < 460; ++y)
      for (int x = 10; x < 90; ++x)
        mismatches += shot[size_t(y) * kWidth + size_t(x)] !=
                      (background->PixelData()[y * background->RowStride() + x] | 0xFF000000u);
    EXPECT_EQ(mismatches, 0);
    EXPECT_EQ(FrameAt(shot, kDryWetX, kDryWetY), dryWetFrame);
  }
  // Opens the instance's editor alone and lets it draw.
  void OpenAndExpectDrawn(Instance& in, int dryWetFrame, const char* what)
  {
    ASSERT_TRUE(in.Open()) << what;
    Idle({&in});
    ExpectDrawn(in, dryWetFrame, what);
  }

  std::unique_ptr<LICE_IBitmap> background;
};

TEST_F(EditorReopen, OneInstanceOpensClosesAndOpensAgain)
{
  Instance a;
  ASSERT_TRUE(a.Start(0)) << a.host.Error();
  OpenAndExpectDrawn(a, 180, "first open");
  a.Close();
  a.window.Pump();
  EXPECT_EQ(a.window.ChildCount(), 0);

  // Changed while closed: the new editor shows the value, not what the old one drew.
  a.host.SetParam(kDryWet, 0.5f);
  OpenAndExpectDrawn(a, 91, "opened again in the same window");
  a.Close();

  // A host that makes a new window for every open.
  a.window.Destroy();
  ASSERT_TRUE(a.window.Create(kWidth, kHeight, "editor reopen test"));
  OpenAndExpectDrawn(a, 91, "opened in a new window");
  a.Close();
}

TEST_F(EditorReopen, TwoInstancesOneAfterAnotherAndAtOnce)
{
  Instance a, b;
  ASSERT_TRUE(a.Start(0)) << a.host.Error();
  ASSERT_TRUE(b.Start(kWidth + 20)) << b.host.Error();
  b.host.SetParam(kDryWet, 0.5f);

  OpenAndExpectDrawn(a, 180, "first instance alone");
  a.Close();
  OpenAndExpectDrawn(b, 91, "second instance alone");

  // Both open: each draws its own instance's values.
  ASSERT_TRUE(a.Open());
  Idle({&a, &b});
  ExpectDrawn(a, 180, "first instance beside the second");
  ExpectDrawn(b, 91, "second instance beside the first");

  // One closes; the other goes on drawing what it is told.
  a.Close();
  b.host.SetParam(kDryWet, 1.0f);
  Idle({&a, &b});
  ExpectDrawn(b, 180, "second instance after the first closed");
  b.Close();
}
} // namespace
