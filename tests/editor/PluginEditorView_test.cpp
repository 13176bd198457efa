// The editor as a host sees it: a plug-in loaded through its exported entry point, its editor
// opened in a window of ours under X (Xvfb in CI), idled, read back and closed. Runs against
// the editor probe (a plug-in with only the editor surface) and against the built plug-in,
// which is skipped while it attaches no editor. Skips without a display.
#include <gtest/gtest.h>

#include "tests/editor/GlDriverKeepAlive.h"
#include "platform/lice/LICE_Png.h"
#include "platform/window/HostWindow.h"
#include "tests/editor/probe/EditorProbePattern.h"
#include "tests/host/AllocationCounter.h"
#include "tests/host/VstHost.h"

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <dirent.h>
#include <memory>
#include <ostream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace
{
struct Subject
{
  const char* name;
  const char* path;
  bool probe;  // background known pixel for pixel; else the bundle's background.png
};

// How the subject shows in test names and listings.
void PrintTo(const Subject& s, std::ostream* os) { *os << s.name; }

const Subject kSubjects[] = {{"probe", VORANDEL_EDITOR_PROBE_PATH, true}, {"plugin", VORANDEL_PLUGIN_PATH, false}};

std::string ResourcePath(const char* so, const char* leaf)
{
  std::string s = so;
  return s.substr(0, s.rfind('/')) + "/Resources/" + leaf;
}

int OpenDescriptorCount()
{
  int n = 0;
  if (DIR* d = opendir("/proc/self/fd"))
  {
    while (readdir(d)) ++n;
    closedir(d);
  }
  return n;
}

void Idle(testhost::VstHost& host, HostWindow& window, int times)
{
  for (int i = 0; i < times; ++i)
  {
    window.Pump();
    host.Dispatch(effEditIdle);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

class PluginEditor : public ::testing::TestWithParam<Subject>
{
protected:
  void SetUp() override
  {
    if (!HostDisplayAvailable()) GTEST_SKIP() << "no X display";
    KeepGlDriverLoaded();
    ASSERT_TRUE(host.Load(GetParam().path)) << host.Error();
    host.Open(44100.0, 512);
    host.Resume();
    if (!(host.Effect()->flags & effFlagsHasEditor)) GTEST_SKIP() << "the plug-in attaches no editor yet";
    ERect* rect = nullptr;
    ASSERT_EQ(1, host.Dispatch(effEditGetRect, 0, 0, &rect));
    ASSERT_NE(nullptr, rect);
    width = rect->right - rect->left;
    height = rect->bottom - rect->top;
    ASSERT_TRUE(window.Create(width, height, "plug-in editor test"));
  }

  bool OpenEditor() { return host.Dispatch(effEditOpen, 0, 0, reinterpret_cast<void*>(window.WindowId())) == 1; }

  testhost::VstHost host;
  HostWindow window;
  int width = 0, height = 0;
};

std::string SubjectName(const ::testing::TestParamInfo<Subject>& info) { return info.param.name; }
}

TEST_P(PluginEditor, OpensAtItsSizeAndShowsTheBackground)
{
  EXPECT_EQ(456, width);
  EXPECT_EQ(660, height);
  ASSERT_TRUE(OpenEditor());
  EXPECT_EQ(1, window.ChildCount());
  Idle(host, window, 6);
  std::vector<uint32_t> shot;
  ASSERT_TRUE(window.Capture(window.FirstChild(), 0, 0, width, height, &shot));
  auto shown = [&](int x, int y) { return shot[size_t(y) * size_t(width) + size_t(x)]; };

  int mismatches = 0;
  if (GetParam().probe)
  {
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x)
        if (shown(x, y) != EditorProbePattern(x, y) && ++mismatches <= 3) ADD_FAILURE() << "pixel " << x << "," << y;
  }
  else
  {
    std::unique_ptr<LICE_IBitmap> png(LoadPngFile(ResourcePath(GetParam().path, "background.png").c_str()));
    ASSERT_NE(nullptr, png) << "background.png is not in the bundle";
    ASSERT_EQ(width, png->PixelWidth());
    // A stretch of the background that no control covers (left of the knobs, under the graph).
    for (int y = 310; y < 460; ++y)
      for (int x = 10; x < 90; ++x)
      {
        uint32_t want = png->PixelData()[y * png->RowStride() + x] | 0xFF000000u;
        if (shown(x, y) != want && ++mismatches <= 3) ADD_FAILURE() << "pixel " << x << "," << y;
      }
  }
  EXPECT_EQ(0, mismatches);

  // Later frames keep it (only the dirty controls are repainted, the window is redrawn whole).
  Idle(host, window, 4);
  std::vector<uint32_t> again;
  ASSERT_TRUE(window.Capture(window.FirstChild(), 0, 0, width, height, &again));
  for (int y = 310; y < 460; y += 7)
    for (int x = 10; x < 90; x += 7)
      ASSERT_EQ(shown(x, y), again[size_t(y) * size_t(width) + size_t(x)]);

  EXPECT_EQ(1, host.Dispatch(effEditClose));
  EXPECT_EQ(0, window.ChildCount());
}

TEST_P(PluginEditor, OpenCloseFiftyTimesWhileAudioRuns)
{
  std::atomic<bool> stop{false};
  std::atomic<int> blocks{0};
  std::thread audio([&] {
    while (!stop)
    {
      host.ProcessFloat(512);
      blocks++;
    }
  });
  // Open once first: the display libraries keep what they load for the process.
  ASSERT_TRUE(OpenEditor());
  Idle(host, window, 2);
  host.Dispatch(effEditClose);
  const int fdsBefore = OpenDescriptorCount();
  for (int i = 0; i < 50; ++i)
  {
    ASSERT_TRUE(OpenEditor()) << "cycle " << i;
    Idle(host, window, 2);
    host.Dispatch(effEditClose);
    ASSERT_EQ(0, window.ChildCount()) << "cycle " << i;
  }
  stop = true;
  audio.join();
  EXPECT_GT(blocks.load(), 0);
  EXPECT_EQ(0, host.GuardFaults());
  EXPECT_EQ(fdsBefore, OpenDescriptorCount());  // every X connection of ours was closed
}
// With the editor open, the audio thread hands values to it: every block writes "Gain" to
// its controls, and host automation on the audio thread reaches them through the parameter
// changes. Neither may allocate once the editor has painted its first frames.
TEST_P(PluginEditor, AudioThreadPathsIntoTheOpenEditorAllocateNothing)
{
  ASSERT_TRUE(OpenEditor());
  Idle(host, window, 4);
  testhost::AllocationCounter counter;
  host.SetAllocationProbe(&counter);
  for (int i = 0; i < 8; ++i) // warm-up: the first analysis frames
  {
    host.ProcessFloat(512);
    host.ProcessDouble(512);
  }
  testhost::AllocationCounter::Count() = 0;
  for (int i = 0; i < 40; ++i)
  {
    host.ProcessFloat(512);
    host.ProcessDouble(512);
    {
      const testhost::CountedStretch automation;
      for (int p = 0; p < host.NumParams(); ++p) host.SetParam(p, float((i % 5) * 0.25));
    }
    if (i % 8 == 0) Idle(host, window, 1); // painting, on the GUI thread: not counted
  }
  EXPECT_EQ(0, testhost::AllocationCounter::Count().load());
  host.SetAllocationProbe(nullptr);
  host.Dispatch(effEditClose);
}

// A hostile host spreads the editor over two threads: one opens and idles without pause
// while the other closes, or one idles while the other opens and closes. The close waits
// for the frame in progress, the idles after it find no editor, and nothing is freed
// under a frame or read while it is written (the sanitizer builds see it when it is).
TEST_P(PluginEditor, OpenIdleAndCloseOnDifferentThreads)
{
  struct Case
  {
    const char* what;
    bool openOnIdler; // else opened here; always closed here
  };
  const Case cases[] = {{"opened and idled on one thread, closed on another", true},
                        {"opened and closed on one thread, idled from another", false}};
  // Open once first: the display libraries keep what they load for the process.
  ASSERT_TRUE(OpenEditor());
  host.Dispatch(effEditClose);
  for (const Case& c : cases)
    for (int cycle = 0; cycle < 8; ++cycle)
    {
      SCOPED_TRACE(std::string(c.what) + ", cycle " + std::to_string(cycle));
      std::atomic<bool> stop{false}, openDone{false}, opened{false};
      std::atomic<int> idles{0};
      std::thread idler([&] {
        if (c.openOnIdler)
        {
          opened = OpenEditor();
          openDone = true;
        }
        for (; !stop; ++idles) host.Dispatch(effEditIdle);
      });
      if (!c.openOnIdler)
      {
        opened = OpenEditor();
        openDone = true;
      }
      while (!openDone) std::this_thread::yield();
      // A few frames (25 a second) go by, so the close lands at a different point of one.
      std::this_thread::sleep_for(std::chrono::milliseconds(50 + 9 * cycle));
      host.Dispatch(effEditClose);
      const int idlesAtClose = idles;
      while (idles < idlesAtClose + 20) std::this_thread::yield();
      stop = true;
      idler.join();
      ASSERT_TRUE(opened);
      ASSERT_EQ(0, window.ChildCount());
    }
  EXPECT_EQ(0, host.GuardFaults());
}

TEST_P(PluginEditor, HostDestroyingItsWindowBeforeClosingIsSurvived)
{
  ASSERT_TRUE(OpenEditor());
  Idle(host, window, 3);
  window.DestroyWindowOnly();
  Idle(host, window, 2);
  host.Dispatch(effEditClose);
  // And the editor opens again in a new window.
  ASSERT_TRUE(window.Create(width, height, "plug-in editor test"));
  ASSERT_TRUE(OpenEditor());
  Idle(host, window, 2);
  window.DestroyWindowOnly();  // this time gone before any idle sees it
  host.Dispatch(effEditClose);
  host.ProcessFloat(512);
  EXPECT_EQ(0, host.GuardFaults());
}

// Run in a fresh process (Mesa reads the extension override once per process): a host whose
// OpenGL has no framebuffer objects asks for the editor, gets a refusal and carries on.
TEST(PluginEditorRefusalChild, HostKeepsRunning)
{
  const char* path = std::getenv("VORANDEL_REFUSAL_CHILD");
  if (!path) GTEST_SKIP() << "runs only as the child of the refusal test";
  KeepGlDriverLoaded();
  testhost::VstHost host;
  ASSERT_TRUE(host.Load(path)) << host.Error();
  host.Open(44100.0, 512);
  host.Resume();
  ASSERT_TRUE(host.Effect()->flags & effFlagsHasEditor);
  HostWindow window;
  ASSERT_TRUE(window.Create(456, 660, "refusal"));
  EXPECT_EQ(0, host.Dispatch(effEditOpen, 0, 0, reinterpret_cast<void*>(window.WindowId())));
  EXPECT_EQ(0, window.ChildCount());
  host.Dispatch(effEditIdle);
  host.ProcessFloat(512);
  host.Dispatch(effEditClose);
  EXPECT_EQ(0, host.GuardFaults());
  host.Suspend();
  host.Close();
}

TEST_P(PluginEditor, WithoutFramebufferObjectsTheEditorStaysClosedAndTheHostRuns)
{
  char exe[4096];
  ssize_t n = readlink("/proc/self/exe", exe, sizeof(exe) - 1);
  ASSERT_GT(n, 0);
  exe[n] = '\0';
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0)
  {
    setenv("MESA_EXTENSION_OVERRIDE", "-GL_EXT_framebuffer_object -GL_ARB_framebuffer_object", 1);
    setenv("VORANDEL_REFUSAL_CHILD", GetParam().path, 1);
    execl(exe, exe, "--gtest_filter=PluginEditorRefusalChild.*", static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = 0;
  ASSERT_EQ(pid, waitpid(pid, &status, 0));
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(0, WEXITSTATUS(status));
}

INSTANTIATE_TEST_SUITE_P(Hosted, PluginEditor, ::testing::ValuesIn(kSubjects), SubjectName);
