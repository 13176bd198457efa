// The editor's repeating redraw timer without a thread: a deadline that the host's idle calls
// check. Each call to Due that finds the deadline passed answers true once and moves the
// deadline on by one interval; after a long stall (the host stopped idling) it restarts from
// now instead of firing the missed ticks in a burst.
#pragma once

class RepeatingDeadline
{
public:
  // The monotonic millisecond clock: immune to calendar changes.
  static double NowMs();

  // The first tick is due at once (the first idle after opening paints the first frame).
  void Start(double intervalMs, double nowMs);
  void Stop();
  bool IsRunning() const { return mRunning; }
  bool Due(double nowMs);
  double IntervalMs() const { return mIntervalMs; }

private:
  bool mRunning = false;
  double mIntervalMs = 40.0;
  double mDeadlineMs = 0.0;
};
