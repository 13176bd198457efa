// vorandel-host editor PLUGIN [--screenshot FILE.png] [--after SECONDS]: opens the plug-in's
// editor in a window of our own, as a DAW does (effEditGetRect, effEditOpen with the X window,
// effEditIdle at the host's rate, effEditClose), and can save what the window shows.
#include "tools/vorandel-host/Commands.h"

#include "platform/window/HostWindow.h"
#include "tests/host/VstHost.h"

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

int RunEditor(const std::vector<std::string>& args);

namespace
{
volatile std::sig_atomic_t sStop = 0;
void OnSignal(int) { sStop = 1; }

// Hosts idle their editors at about 60 Hz; the editor redraws at its own 25 frames a second.
const int kIdleIntervalMs = 16;
}

int RunEditor(const std::vector<std::string>& args)
{
  std::string plugin, screenshot;
  double afterSeconds = -1.0;
  for (size_t i = 0; i < args.size(); ++i)
  {
    const std::string& a = args[i];
    if (a == "--screenshot" && i + 1 < args.size()) screenshot = args[++i];
    else if (a == "--after" && i + 1 < args.size())
    {
      char* end = nullptr;
      afterSeconds = std::strtod(args[++i].c_str(), &end);
      if (!end || *end || !(afterSeconds >= 0.0) || afterSeconds > 86400.0)
        return Misuse("--after needs a number of seconds");
    }
    else if (!a.empty() && a[0] == '-') return Misuse("unknown option \"" + a + "\"");
    else if (plugin.empty()) plugin = a;
    else return Misuse("one plug-in only");
  }
  if (plugin.empty()) return Misuse("editor needs a plug-in");
  if (!screenshot.empty() && afterSeconds < 0.0) afterSeconds = 1.0;
  if (!HostDisplayAvailable()) return Fail("no X display (set DISPLAY, or run under Xvfb)");

  testhost::VstHost host;
  if (!host.Load(plugin)) return Fail(host.Error());
  host.Open(44100.0, 1024);
  host.Resume();
  if (!(host.Effect()->flags & effFlagsHasEditor)) return Fail("the plug-in has no editor");
  ERect* rect = nullptr;
  if (!host.Dispatch(effEditGetRect, 0, 0, &rect) || !rect) return Fail("the plug-in reports no editor size");
  int width = rect->right - rect->left, height = rect->bottom - rect->top;
  if (width <= 0 || height <= 0) return Fail("the plug-in reports an empty editor");

  HostWindow window;
  if (!window.Create(width, height, host.EffectName().c_str())) return Fail("cannot open a window");
  if (!host.Dispatch(effEditOpen, 0, 0, reinterpret_cast<void*>(window.WindowId())))
    return Fail("the editor did not open (it needs OpenGL 2.0 with framebuffer objects)");

  std::signal(SIGINT, OnSignal);
  std::signal(SIGTERM, OnSignal);
  const auto start = std::chrono::steady_clock::now();
  int result = 0;
  while (!sStop && window.Pump())
  {
    host.Dispatch(effEditIdle);
    double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (afterSeconds >= 0.0 && elapsed >= afterSeconds)
    {
      if (!screenshot.empty())
      {
        // The editor's own window when it is there (its visual may differ from ours).
        unsigned long shown = window.FirstChild() ? window.FirstChild() : window.WindowId();
        std::vector<uint32_t> pixels;
        if (!window.Capture(shown, 0, 0, width, height, &pixels))
          result = Fail("cannot read the window back");
        else if (!WritePngRgba(screenshot.c_str(), pixels.data(), width, height))
          result = Fail("cannot write " + screenshot);
      }
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(kIdleIntervalMs));
  }
  host.Dispatch(effEditClose);
  window.Destroy();
  host.Suspend();
  host.Close();
  return result;
}
