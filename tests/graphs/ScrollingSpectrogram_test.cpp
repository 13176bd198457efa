// A scrolling spectrogram as a host shows it: the probe plug-in (a graph with a scrolling
// view fed a chirp from its audio callback) loaded through its entry point, its editor
// opened in a window of ours under X, audio run at about the signal's pace, and the window
// read back over three frames: the chirp's white line stands on a black ground and moves
// left as the lines scroll in. Skips without a display.
#include "platform/window/HostWindow.h"
#include "tests/editor/GlDriverKeepAlive.h"
#include "tests/graphs/probe/SpectrogramProbe.h"
#include "tests/host/VstHost.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <vector>

namespace
{
typedef std::vector<uint32_t> Shot;

int Grey(uint32_t px) { return int((px >> 8) & 0xff); }

// The column of the brightest pixel of a row, -1 when the row holds no bright pixel.
int BrightColumn(const Shot& shot, int y)
{
  int best = -1, level = 128;
  for (int x = 0; x < kProbeWidth; ++x)
    if (Grey(shot[size_t(y) * kProbeWidth + size_t(x)]) > level)
    {
      level = Grey(shot[size_t(y) * kProbeWidth + size_t(x)]);
      best = x;
    }
  return best;
}

class ScrollingSpectrogram : public ::testing::Test
{
protected:
  void SetUp() override
  {
    if (!HostDisplayAvailable()) GTEST_SKIP() << "no X display";
    KeepGlDriverLoaded();
    ASSERT_TRUE(host.Load(VORANDEL_SPECTROGRAM_PROBE_PATH)) << host.Error();
    host.Open(44100.0, kProbeHop);
    host.Resume();
    ASSERT_TRUE(window.Create(kProbeWidth, kProbeHeight, "scrolling spectrogram test"));
    ASSERT_EQ(1, host.Dispatch(effEditOpen, 0, 0, reinterpret_cast<void*>(window.WindowId())));
  }
  void TearDown() override
  {
    if (host.Effect()) host.Dispatch(effEditClose);
  }

  // Runs audio and the editor for ms milliseconds of wall time, one 512-sample block per
  // 11.6 ms of it, as a host playing at 44.1 kHz would.
  void Play(int ms)
  {
    const auto start = std::chrono::steady_clock::now();
    double blocksDue = 0.0;
    int blocks = 0;
    for (;;)
    {
      const double elapsed =
          std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
      if (elapsed >= ms) break;
      blocksDue = elapsed / (1000.0 * kProbeHop / 44100.0);
      for (; blocks < int(blocksDue); ++blocks) host.ProcessFloat(kProbeHop);
      window.Pump();
      host.Dispatch(effEditIdle);
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  }
  Shot Capture()
  {
    Shot shot;
    EXPECT_TRUE(window.Capture(window.FirstChild(), 0, 0, kProbeWidth, kProbeHeight, &shot));
    return shot;
  }

  testhost::VstHost host;
  HostWindow window;
};
} // namespace

TEST_F(ScrollingSpectrogram, TheChirpMovesLeft)
{
  // Long enough for the chirp's line to cross most of the image.
  Play(1500);
  std::vector<Shot> shots;
  for (int i = 0; i < 3; ++i)
  {
    shots.push_back(Capture());
    Play(250);
  }
  ASSERT_EQ(shots[0].size(), size_t(kProbeWidth * kProbeHeight));

  // Black ground, one white line: few bright pixels per row, most of the frame dark.
  int bright = 0;
  for (uint32_t px : shots[0]) bright += Grey(px) > 128;
  EXPECT_GT(bright, kProbeHeight / 2);
  EXPECT_LT(bright, kProbeWidth * kProbeHeight / 20);

  // Rows whose line stands in the middle part of the first shot: in the next two it is
  // further left, by about the lines that came meanwhile (86 a second, 2 pixels each).
  int rows = 0;
  for (int y = 10; y < kProbeHeight - 10; y += 10)
  {
    const int x0 = BrightColumn(shots[0], y);
    if (x0 < kProbeWidth / 2 || x0 > kProbeWidth - 40) continue;
    const int x1 = BrightColumn(shots[1], y), x2 = BrightColumn(shots[2], y);
    ASSERT_GE(x1, 0) << "row " << y;
    ASSERT_GE(x2, 0) << "row " << y;
    EXPECT_LT(x1, x0 - 10) << "row " << y;
    EXPECT_LT(x2, x1 - 10) << "row " << y;
    EXPECT_GT(x1, x0 - 200) << "row " << y; // a quarter second is about 43 pixels
    rows++;
  }
  EXPECT_GE(rows, 2);
}
