/*
 * Keeps a periodic tick by comparing the caller's times with a stored deadline.
 */
#include "platform/window/RepeatingDeadline.h"

#include "platform/os/Clock.h"

double RepeatingDeadline::NowMs()
{
  return double(MonotonicClockMs());
}

void RepeatingDeadline::Start(double intervalMs, double nowMs)
{
  mIntervalMs = intervalMs > 0.0 ? intervalMs : 40.0;
  mDeadlineMs = nowMs;
  mRunning = true;
}

void RepeatingDeadline::Stop() { mRunning = false; }

bool RepeatingDeadline::Due(double nowMs)
{
  if (!mRunning || nowMs < mDeadlineMs) return false;
  mDeadlineMs += mIntervalMs;
  // Interval 40, deadline 100: asked at 110 the next is 140, at 200 it is 240.
  if (mDeadlineMs <= nowMs) mDeadlineMs = nowMs + mIntervalMs;
  return true;
}
