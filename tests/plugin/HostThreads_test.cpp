// The built plug-in under a host that calls from several threads at once, as hostile hosts
// do: the audio thread runs blocks in both precisions while other threads set and read
// parameters, take and restore state, change programs, switch the sample rate and block size,
// and open, idle and close the editor. Nothing may crash or write outside its buffers; the
// ThreadSanitizer build runs this to find any access to shared state outside the locks.
#include "platform/window/HostWindow.h"
#include "tests/editor/GlDriverKeepAlive.h"
#include "tests/host/VstHost.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace
{
constexpr int kBlock = 512;

// Calls from one of the host's other threads: a fixed number of rounds of one kind.
struct Caller
{
  const char* what;
  int rounds;
  std::function<void(int round)> call;
};
} // namespace

TEST(HostThreads, AudioBesideParameterStateProgramRateAndEditorCalls)
{
  testhost::VstHost host;
  ASSERT_TRUE(host.Load(VORANDEL_PLUGIN_PATH)) << host.Error();
  host.Open(44100.0, kBlock);
  host.Resume();
  for (int ch = 0; ch < 4; ++ch)
    for (int i = 0; i < kBlock; ++i)
    {
      host.FloatIn(ch)[i] = float(0.25 * std::sin(0.01 * (i + 100 * ch)));
      host.DoubleIn(ch)[i] = 0.25 * std::sin(0.02 * (i + 100 * ch));
    }
  AEffect* effect = host.Effect();
  const int numParams = host.NumParams();

  const bool withEditor = HostDisplayAvailable() && (effect->flags & effFlagsHasEditor);
  if (withEditor) KeepGlDriverLoaded();
  std::vector<Caller> callers = {
    {"parameters", 400,
     [&](int r) {
       const int index = r % numParams;
       effect->setParameter(effect, index, float(r % 11) / 10.f);
       effect->getParameter(effect, index);
       char text[64] = {};
       effect->dispatcher(effect, effGetParamDisplay, index, 0, text, 0.f);
       char typed[] = "0.5";
       effect->dispatcher(effect, effString2Parameter, index, 0, typed, 0.f);
     }},
    {"state", 100,
     [&](int r) {
       void* data = nullptr;
       const intptr_t size = effect->dispatcher(effect, effGetChunk, r % 2, 0, &data, 0.f);
       if (size <= 0 || !data) return;
       std::vector<char> copy(static_cast<const char*>(data), static_cast<const char*>(data) + size);
       effect->dispatcher(effect, effSetChunk, r % 2, size, copy.data(), 0.f);
     }},
    {"programs", 100,
     [&](int r) {
       effect->dispatcher(effect, effSetProgram, 0, r % std::max(1, effect->numPrograms), nullptr, 0.f);
       char name[64] = {};
       effect->dispatcher(effect, effGetProgramName, 0, 0, name, 0.f);
       char renamed[] = "thread";
       effect->dispatcher(effect, effSetProgramName, 0, 0, renamed, 0.f);
     }},
    {"rate and block size", 30,
     [&](int r) {
       effect->dispatcher(effect, effSetSampleRate, 0, 0, nullptr, r % 2 ? 48000.f : 44100.f);
       effect->dispatcher(effect, effSetBlockSize, 0, r % 3 ? kBlock : kBlock / 2, nullptr, 0.f);
       effect->dispatcher(effect, effMainsChanged, 0, 0, nullptr, 0.f);
       effect->dispatcher(effect, effMainsChanged, 0, 1, nullptr, 0.f);
     }},
  };
  HostWindow window;
  if (withEditor)
    callers.push_back(
      {"editor", 3, [&](int) {
         if (!window.WindowId() && !window.Create(456, 660, "host threads")) return;
         if (effect->dispatcher(effect, effEditOpen, 0, 0, reinterpret_cast<void*>(window.WindowId()), 0.f) != 1)
           return;
         for (int i = 0; i < 8; ++i)
         {
           window.Pump();
           effect->dispatcher(effect, effEditIdle, 0, 0, nullptr, 0.f);
           std::this_thread::sleep_for(std::chrono::milliseconds(10));
         }
         effect->dispatcher(effect, effEditClose, 0, 0, nullptr, 0.f);
       }});

  std::atomic<int> running{int(callers.size())};
  std::atomic<long> blocks{0};
  std::thread audio([&] {
    // Blocks go on until every other thread is done, and at least a few run beside them.
    while (running.load() > 0 || blocks.load() < 8)
    {
      host.ProcessFloat(kBlock);
      host.ProcessDouble(kBlock);
      ++blocks;
    }
  });
  std::vector<std::thread> others;
  for (const Caller& c : callers)
    others.emplace_back([&c, &running] {
      for (int r = 0; r < c.rounds; ++r) c.call(r);
      --running;
    });
  for (std::thread& t : others) t.join();
  audio.join();

  EXPECT_GT(blocks.load(), 0);
  EXPECT_EQ(host.GuardFaults(), 0);
  for (int ch = 0; ch < 2; ++ch)
    for (int i = 0; i < kBlock; ++i)
    {
      ASSERT_TRUE(std::isfinite(host.FloatOut(ch)[i])) << "ch " << ch << " i " << i;
      ASSERT_TRUE(std::isfinite(host.DoubleOut(ch)[i])) << "ch " << ch << " i " << i;
    }
  host.Suspend();
  host.Close();
}
