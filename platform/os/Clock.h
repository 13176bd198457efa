// Monotonic millisecond clock for timers (never jumps with the calendar).
#pragma once

#include <cstdint>

int64_t MonotonicClockMs();
