// A millisecond stopwatch for timing a piece of code over many runs: it accumulates the
// time between Resume and Pause, and PauseAndLog writes the total of a series of runs into
// a file of the debug folder. A development aid; nothing in the plug-in constructs it.
#pragma once

#include <cstdint>

class CwaTimer
{
public:
  CwaTimer();
  virtual ~CwaTimer();

  void Restart();
  // Also *counter := 0.
  void Restart(long* counter);
  void Resume();
  // Adds the time since the last start whether or not the timer was running.
  void Pause();
  long ElapsedMs();
  // Pause, count the run; after 51 runs of the series the 52nd writes the formatted
  // total (format takes one 64-bit integer, at most 1023 characters) as a line of the
  // debug folder's file fileName and starts a new series.
  void PauseAndLog(long* counter, const char* fileName, const char* format);

  // The millisecond clock the timers read: a monotonic clock of the system by default;
  // tests hand in their own (null restores the default). Set it before timing.
  static void SetClock(int64_t (*nowMs)());

private:
  int64_t startMs;
  int64_t totalMs;
  bool running;
};
