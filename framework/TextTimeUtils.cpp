/*
 * Formats local time and date tags, reads wall and processor clocks, and lower-cases or parses
 * text. LocalTimestampAt and TextWithDateTimeTag return static buffers, so a result lasts only
 * until the next call. StartClock sets the mark that ClockElapsed later tests and moves.
 */
#include "framework/TextTimeUtils.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <locale.h>

bool TraceEvent(const char* function, int line, const char* format, ...)
{
  (void)function;
  (void)line;
  (void)format;
  return false;
}

int64_t WallClockMs()
{
  timespec ts;
  clock_gettime(CLOCK_REALTIME, &ts);
  return int64_t(ts.tv_sec) * 1000 + int64_t(ts.tv_nsec) / 1000000;
}

void LowerCaseCopy(char* out, const char* in)
{
  if (!out) return;
  if (!in) in = "";
  size_t i = 0;
  // The cast matters: tolower is undefined for negative values other than EOF, which a signed char
  // above 127 would give.
  for (; in[i]; ++i) out[i] = char(std::tolower(static_cast<unsigned char>(in[i])));
  out[i] = '\0';
}

const char* LocalTimestampAt(time_t t)
{
  static char text[64];
  tm local{};
  tm utc{};
  localtime_r(&t, &local);
  gmtime_r(&t, &utc);

  char head[32];
  if (!std::strftime(head, sizeof head, "%Y%m%d %H:%M ", &local)) head[0] = '\0';

  int offset = (local.tm_hour * 60 + local.tm_min) - (utc.tm_hour * 60 + utc.tm_min);
  // The clock difference alone misses a date change. Local 01:30 against UTC 23:30 the day before
  // gives 90 - 1410 = -1320; d = 1 adds 1440, leaving 120, or +0200.
  if (local.tm_yday != utc.tm_yday)
  {
    const int d = local.tm_yday - utc.tm_yday;
    if (d > 1)
      offset -= 1440; // local is 31 December, UTC already 1 January
    else if (d < -1)
      offset += 1440;
    else
      offset += d * 1440;
  }
  // Split the magnitude and print the sign separately: -210 becomes -0330.
  const int a = offset < 0 ? -offset : offset;
  std::snprintf(text, sizeof text, "%s%c%02d%02d", head, offset < 0 ? '-' : '+', a / 60, a % 60);
  return text;
}

const char* LocalTimestamp()
{
  return LocalTimestampAt(time(nullptr));
}

const char* VstOpcodeName(int opcode)
{
  (void)opcode;
  return "";
}

void StartClock(int* mark)
{
  if (mark) *mark = int(uint32_t(std::clock()));
}

bool ClockElapsed(int* mark, double seconds)
{
  if (!mark) return false;
  const uint32_t now = uint32_t(std::clock());
  // Unsigned difference: the 32-bit reading wraps after about 71 minutes of CPU time.
  const int elapsed = int(now - uint32_t(*mark));
  // Until the limit is passed the mark stays put, so repeated polls measure from the same start.
  if (double(elapsed) > seconds * 1000000.0)
  {
    *mark = int(now);
    return true;
  }
  return false;
}

bool IsBlankChar(char c)
{
  return c == 9 || c == 10 || c == 13 || c == 32;
}

void CompactDateTimeTag(const char* dateText, const char* timeText, WDL_String* out)
{
  if (!out) return;
  out->Set("[");
  out->Append(dateText ? dateText : "", 6);     // "[" + six characters of the date
  std::string s(out->Get());
  if (s.size() > 4) s.erase(4, 1);              // the blank after the month
  s += " ";
  s += timeText ? timeText : "";
  // "Mar 07 2024" and "14:05:09" have become "[Mar07 14:05:09"; twelve characters keep "[Mar07
  // 14:05" before the closing bracket.
  if (s.size() > 12) s.resize(12);              // five characters of the time
  s += "]";
  out->Set(s.c_str());
}

const char* TextWithDateTimeTag(const char* dateText, const char* timeText, const char* text)
{
  static WDL_String result; // freed at process exit
  WDL_String tag;
  CompactDateTimeTag(dateText, timeText, &tag);
  result.Set(text ? text : "");
  result.Append(" ");
  result.Append(tag.Get());
  return result.Get();
}

namespace
{
struct CLocale
{
  // A separate locale object, passed straight to strtod_l, leaves the process locale untouched.
  locale_t handle = newlocale(LC_ALL_MASK, "C", locale_t(0));
  ~CLocale()
  {
    if (handle) freelocale(handle); // the module may be unloaded and loaded again
    handle = locale_t(0);
  }
};
} // namespace

bool ParseCLocaleNumber(const char* text, double* out)
{
  static const CLocale cLocale; // made once, thread-safely
  // A failed newlocale is not retried: the static keeps its null handle, and later calls return
  // false too.
  if (!text || !cLocale.handle) return false;
  *out = strtod_l(text, nullptr, cLocale.handle);
  return true;
}
