/*
 * Accumulates running time in milliseconds from a replaceable clock. Resume marks the start of a
 * stretch, Pause adds it to totalMs, and PauseAndLog does the same while counting runs in a
 * counter the caller owns. All timers share gClock.
 */
#include "dsp/CwaTimer.h"

#include "dsp/DebugFiles.h"

#include <chrono>
#include <cstdio>

namespace
{
// Monotonic rather than calendar time: a clock adjustment in the middle of a measurement
// would otherwise add or remove time.
int64_t SystemMs()
{
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
    .count();
}

int64_t (*gClock)() = SystemMs;
} // namespace

void CwaTimer::SetClock(int64_t (*nowMs)()) { gClock = nowMs ? nowMs : SystemMs; }

CwaTimer::CwaTimer() : startMs(gClock()), totalMs(0), running(false) {}

CwaTimer::~CwaTimer() {}

void CwaTimer::Restart()
{
  startMs = gClock();
  totalMs = 0;
  running = false;
}

void CwaTimer::Restart(long* counter)
{
  Restart();
  if (counter) *counter = 0;
}

void CwaTimer::Resume()
{
  startMs = gClock();
  running = true;
}

void CwaTimer::Pause()
{
  totalMs = totalMs + (gClock() - startMs);
  // Moving the start keeps a second Pause from adding the same stretch again.
  startMs = gClock();
  running = false;
}

long CwaTimer::ElapsedMs() { return long(running ? totalMs + (gClock() - startMs) : totalMs); }

void CwaTimer::PauseAndLog(long* counter, const char* fileName, const char* format)
{
  Pause();
  if (!counter) return;
  const long old = *counter;
  *counter = old + 1;
  if (old <= 50) return;
  char text[1024];
  text[0] = '\0';
  if (format) std::snprintf(text, sizeof(text), format, (long long)ElapsedMs());
  DebugFiles::AppendLine(fileName, text);
  // The total is already formatted and written, so total and count can both be cleared for the
  // next series.
  Restart(counter);
}
