/*
 * Reads CLOCK_MONOTONIC and joins seconds and nanoseconds into whole milliseconds, dropping the
 * fraction.
 */
#include "platform/os/Clock.h"

#include <ctime>

int64_t MonotonicClockMs()
{
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return int64_t(ts.tv_sec) * 1000 + int64_t(ts.tv_nsec) / 1000000;
}
