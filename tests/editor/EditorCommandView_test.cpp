// vorandel-host editor: opens a plug-in's editor in its own window and saves a screenshot
// (run against the editor probe, whose background is known pixel for pixel). Needs an X
// display; skips without one.
#include <gtest/gtest.h>

#include "platform/lice/LICE_Png.h"
#include "platform/window/HostWindow.h"
#include "tests/editor/probe/EditorProbePattern.h"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace
{
const std::string kTool = std::string(VORANDEL_BINARY_DIR) + "/tools/vorandel-host/vorandel-host";

int RunTool(const std::vector<std::string>& args)
{
  pid_t pid = fork();
  if (pid < 0) return -1;
  if (pid == 0)
  {
    // The tool unloads the plug-in, and with it Mesa's driver, whose caches a sanitizer
    // build would then report as leaks of an unknown module; the editor's own leak checks
    // are the in-process tests.
    std::string asan = std::getenv("ASAN_OPTIONS") ? std::getenv("ASAN_OPTIONS") : "";
    asan += asan.empty() ? "detect_leaks=0" : ":detect_leaks=0";
    setenv("ASAN_OPTIONS", asan.c_str(), 1);
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(kTool.c_str()));
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(kTool.c_str(), argv.data());
    _exit(127);
  }
  int status = 0;
  if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}
}

TEST(EditorCommand, SavesWhatTheEditorShows)
{
  if (!HostDisplayAvailable()) GTEST_SKIP() << "no X display";
  if (access(kTool.c_str(), X_OK) != 0) GTEST_SKIP() << "vorandel-host is not built";
  std::string shot = std::string(VORANDEL_BINARY_DIR) + "/editor_command_" + std::to_string(getpid()) + ".png";
  ASSERT_EQ(0, RunTool({"editor", VORANDEL_EDITOR_PROBE_PATH, "--screenshot", shot, "--after", "0.5"}));
  std::unique_ptr<LICE_IBitmap> png(LoadPngFile(shot.c_str()));
  std::remove(shot.c_str());
  ASSERT_NE(nullptr, png);
  ASSERT_EQ(kEditorProbeWidth, png->PixelWidth());
  ASSERT_EQ(kEditorProbeHeight, png->PixelHeight());
  int mismatches = 0;
  for (int y = 0; y < kEditorProbeHeight; ++y)
    for (int x = 0; x < kEditorProbeWidth; ++x)
      if (png->PixelData()[y * png->RowStride() + x] != EditorProbePattern(x, y)) ++mismatches;
  EXPECT_EQ(0, mismatches);
}

TEST(EditorCommand, RefusesWhatItCannotDo)
{
  if (access(kTool.c_str(), X_OK) != 0) GTEST_SKIP() << "vorandel-host is not built";
  EXPECT_EQ(2, RunTool({"editor"}));
  EXPECT_EQ(2, RunTool({"editor", VORANDEL_EDITOR_PROBE_PATH, "--after", "soon"}));
  EXPECT_EQ(2, RunTool({"editor", VORANDEL_EDITOR_PROBE_PATH, "--bogus"}));
  if (HostDisplayAvailable())
  {
    EXPECT_EQ(1, RunTool({"editor", "/nonexistent/plugin.so"}));
  }
}
