/*
 * Starts real programs, mostly small shell scripts, and checks what reaches them and what comes
 * back. A detached program gives its caller no output, so those scripts write to a file named
 * after this process and finish it with an END line, which the test polls for. RunForOutput is
 * checked directly through its return value and the collected text. The waitpid checks ask about
 * any child of this process, so they hold only while no other test leaves one running.
 */
#include "platform/os/Spawn.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace
{
std::string TempPath(const char* leaf)
{
  return std::string(VORANDEL_BINARY_DIR) + "/spawn_test_" + std::to_string(getpid()) + "_" + leaf;
}

// The spawned program runs detached: wait for its output file to be complete.
std::string WaitForFile(const std::string& path, const std::string& endMarker)
{
  // Polls for about 5 seconds, 500 times 10 ms. A file that doesn't exist yet reads as empty and
  // is tried again; after the last try the empty result makes the caller's comparison fail.
  for (int i = 0; i < 500; ++i)
  {
    std::ifstream in(path);
    std::stringstream ss;
    ss << in.rdbuf();
    std::string s = ss.str();
    if (s.find(endMarker) != std::string::npos) return s;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return std::string();
}
}

TEST(Spawn, ArgumentsArriveVerbatimWithoutAShell)
{
  std::string out = TempPath("args");
  std::string script = "printf '[%s]\\n' \"$@\" > '" + out + "'; echo END >> '" + out + "'";
  // The shell takes the "sh" after the script as $0, so "$@" begins with "two words". printf
  // repeats its format for each argument, which puts each on a line of its own in brackets. The
  // array has no null at its end: the count of 7 is what limits it.
  const char* args[] = {"-c", script.c_str(), "sh", "two words", "$(touch /tmp/x)", "; rm -rf /", "-"};
  ASSERT_TRUE(SpawnDetached("sh", args, 7));
  std::string got = WaitForFile(out, "END");
  EXPECT_EQ("[two words]\n[$(touch /tmp/x)]\n[; rm -rf /]\n[-]\nEND\n", got);
  std::remove(out.c_str());
}

TEST(Spawn, ChildGetsNoDescriptorOfOursAndIsReaped)
{
  int leak[2];
  ASSERT_EQ(0, pipe(leak));  // inheritable on purpose
  std::string out = TempPath("fds");
  std::string script = "ls /proc/$$/fd > '" + out + "'; echo END >> '" + out + "'";
  const char* args[] = {"-c", script.c_str()};
  ASSERT_TRUE(SpawnDetached("/bin/sh", args, 2));
  std::string got = WaitForFile(out, "END");
  // Our ends stay open until the script has finished, otherwise there would be no descriptor for
  // the child to inherit.
  close(leak[0]);
  close(leak[1]);
  // The shell holds its standard streams and perhaps one descriptor of its own for ls.
  std::stringstream ss(got);
  std::string line;
  int count = 0;
  while (std::getline(ss, line))
    if (line != "END") ++count;
  EXPECT_LE(count, 4) << got;
  EXPECT_EQ(std::string::npos, got.find(std::to_string(leak[1]) + "\n" + std::to_string(leak[1] + 1)));
  // Nothing left for us to reap: the intermediate child was waited for.
  EXPECT_EQ(-1, waitpid(-1, nullptr, WNOHANG));
  // waitpid gives -1 with ECHILD only when there is no child at all; one still running would give
  // 0 and a finished one its id. errno must be read before another call changes it.
  EXPECT_EQ(ECHILD, errno);
  std::remove(out.c_str());
}

TEST(Spawn, RefusesWhatCannotRun)
{
  const char* none[] = {nullptr};
  // The false shows that a failure to start the program gets back to the caller, although the
  // program would have run detached.
  EXPECT_FALSE(SpawnDetached("vorandel-no-such-program", none, 0));
  EXPECT_FALSE(SpawnDetached("", none, 0));
  EXPECT_FALSE(SpawnDetached(nullptr, none, 0));
  // Not executable.
  std::string path = TempPath("plain");
  { std::ofstream(path) << "x"; }
  EXPECT_FALSE(SpawnDetached(path.c_str(), none, 0));
  std::remove(path.c_str());
}

TEST(Spawn, DesktopOpenNeedsAnExistingFileOrAWebAddress)
{
  EXPECT_FALSE(OpenFileWithDesktop("/nonexistent/manual.pdf"));
  EXPECT_FALSE(OpenFileWithDesktop(VORANDEL_BINARY_DIR));  // a folder, not a document
  EXPECT_FALSE(OpenFileWithDesktop(nullptr));
  EXPECT_FALSE(OpenUrlWithDesktop("--help"));
  EXPECT_FALSE(OpenUrlWithDesktop("file:///etc/passwd"));
  EXPECT_FALSE(OpenUrlWithDesktop(nullptr));
}

TEST(RunForOutput, CollectsTheOutputAndTellsTheExitStatus)
{
  std::string out;
  const char* echo[] = {"-c", "printf '%s|' \"$@\"", "sh", "a b", "$HOME", "'q'"};
  EXPECT_TRUE(RunForOutput("sh", echo, 6, &out));
  EXPECT_EQ(out, "a b|$HOME|'q'|");  // each argument as given: nothing split or expanded

  const char* fail[] = {"-c", "echo partial; exit 1"};
  EXPECT_FALSE(RunForOutput("sh", fail, 2, &out));
  // The string still held the text of the first run, and this program printed "partial" before it
  // failed. Neither may remain after a failure.
  EXPECT_EQ(out, "");
  EXPECT_FALSE(RunForOutput("surely-no-such-program-here", nullptr, 0, &out));

  const char* big[] = {"-c", "head -c 100000 /dev/zero"};
  EXPECT_TRUE(RunForOutput("sh", big, 2, &out, nullptr, 1000));
  EXPECT_EQ(out.size(), 1000u);  // cut, and the program still ran to its end
}

TEST(RunForOutput, AStopEndsTheProgram)
{
  struct After : SpawnStop
  {
    int asked = 0;
    // Says no twice and yes from the third call on, so the test also shows that the stop is asked
    // repeatedly while the program runs.
    bool ShouldStop() override { return ++asked >= 3; }
  } stop;
  std::string out;
  // exec turns the shell into sleep, so there is one process to end. Without it, sleep could live
  // on as the shell's child and hold the output open.
  const char* sleepy[] = {"-c", "echo started; exec sleep 30"};
  const auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(RunForOutput("sh", sleepy, 2, &out, &stop));
  // Far below the 30 seconds of the sleep, so waiting for the program to end by itself can't pass.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
  EXPECT_GE(stop.asked, 3);
  EXPECT_EQ(waitpid(-1, nullptr, WNOHANG), -1);  // reaped: no child left behind
}
