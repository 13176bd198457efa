// Small process-wide text and time routines beside the framework: the trace hook, the
// calendar clock, the lower-case copy of host identification and the local timestamp.
#pragma once

#include "platform/base/WDL_String.h"

#include <cstdint>
#include <ctime>

// The framework's entry points call it with their own name, a line and a format with
// arguments. It writes nothing and returns false; it keeps no state (any thread).
bool TraceEvent(const char* function, int line, const char* format, ...)
  __attribute__((format(printf, 3, 4)));

// Calendar time in milliseconds: seconds * 1000 + nanoseconds / 1000000.
int64_t WallClockMs();

// out := in with every character lower-cased by the C library; out must hold the text.
void LowerCaseCopy(char* out, const char* in);

// The current local time as "YYYYmmdd HH:MM +hhmm" (offset from UTC), in one
// process-wide buffer that the next call overwrites. Not for concurrent use.
const char* LocalTimestamp();
// The same for a given time (the clock reading LocalTimestamp uses).
const char* LocalTimestampAt(time_t t);

// The name of a dispatcher opcode for the trace: "" for every opcode.
const char* VstOpcodeName(int opcode);

// Processor-time clock marks (clock(), one million ticks per second), cut to 32 bits.
void StartClock(int* mark);
// True when more than seconds have passed since mark; the mark then moves to now.
bool ClockElapsed(int* mark, double seconds);

// Tab, newline, carriage return and blank.
bool IsBlankChar(char c);

// "[Mmmdd hh:mm]" from a date "Mmm dd yyyy" and a time "hh:mm:ss" (as the compiler's
// __DATE__ and __TIME__ give them). The date needs six characters, the time five.
void CompactDateTimeTag(const char* dateText, const char* timeText, WDL_String* out);
// text, a blank and the tag, in one process-wide text that the next call overwrites.
const char* TextWithDateTimeTag(const char* dateText, const char* timeText, const char* text);

// A decimal number as the C library's strtod reads it (leading blanks, sign, the longest
// prefix that is a number; no number reads as 0, "inf" and "nan" as themselves), but always
// in the C locale, whatever locale the host set: "0.5" is a half in a German host too.
// False, with out unchanged, when text is null or the C locale cannot be made. Any thread.
bool ParseCLocaleNumber(const char* text, double* out);
