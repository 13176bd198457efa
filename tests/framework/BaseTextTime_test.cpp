// Text and time utilities beside the plug-in base.
#include "framework/TextTimeUtils.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>

namespace
{
// Runs with TZ set to the given POSIX zone, restored afterwards.
class ZoneGuard
{
public:
  explicit ZoneGuard(const char* zone)
  {
    const char* old = std::getenv("TZ");
    mHad = old != nullptr;
    if (old) mOld = old;
    setenv("TZ", zone, 1);
    tzset();
  }
  ~ZoneGuard()
  {
    if (mHad)
      setenv("TZ", mOld.c_str(), 1);
    else
      unsetenv("TZ");
    tzset();
  }

private:
  bool mHad = false;
  std::string mOld;
};

time_t Utc(int year, int month, int day, int hour, int minute)
{
  tm t{};
  t.tm_year = year - 1900;
  t.tm_mon = month - 1;
  t.tm_mday = day;
  t.tm_hour = hour;
  t.tm_min = minute;
  return timegm(&t);
}
} // namespace

TEST(TextTimeUtils, LocalTimestampOffsets)
{
  struct
  {
    const char* zone;
    time_t t;
    const char* expected;
  } cases[] = {
    // Five and a half hours behind UTC.
    {"XST5:30", Utc(2024, 6, 15, 12, 0), "20240615 06:30 -0530"},
    // 23:30 on 31 December, one hour behind UTC: UTC is already in the next year.
    {"XST1", Utc(2024, 1, 1, 0, 30), "20231231 23:30 -0100"},
    // The other side: 00:30 on 1 January, two hours ahead of UTC.
    {"XST-2", Utc(2023, 12, 31, 22, 30), "20240101 00:30 +0200"},
    // Across a day within the year.
    {"XST-9", Utc(2024, 3, 10, 20, 15), "20240311 05:15 +0900"},
    {"UTC0", Utc(2024, 3, 10, 20, 15), "20240310 20:15 +0000"},
  };
  for (const auto& c : cases)
  {
    ZoneGuard zone(c.zone);
    EXPECT_STREQ(LocalTimestampAt(c.t), c.expected) << c.zone;
  }
  ZoneGuard zone("UTC0");
  EXPECT_EQ(std::strlen(LocalTimestamp()), std::strlen("20240310 20:15 +0000"));
}

TEST(TextTimeUtils, CompactDateTimeTag)
{
  WDL_String out;
  CompactDateTimeTag("Dec 17 2023", "12:34:56", &out);
  EXPECT_STREQ(out.Get(), "[Dec17 12:34]");
  CompactDateTimeTag("Dec  7 2023", "12:34:56", &out);
  EXPECT_STREQ(out.Get(), "[Dec 7 12:34]");
  EXPECT_STREQ(TextWithDateTimeTag("Dec 17 2023", "12:34:56", "build"), "build [Dec17 12:34]");
}

TEST(TextTimeUtils, SmallRoutines)
{
  for (int c = 0; c < 256; ++c)
    EXPECT_EQ(IsBlankChar(char(c)), c == 9 || c == 10 || c == 13 || c == 32) << c;
  EXPECT_FALSE(TraceEvent("Test", __LINE__, "%d:%f", 1, 2.0));
  EXPECT_STREQ(VstOpcodeName(0), "");
  EXPECT_STREQ(VstOpcodeName(-5), "");

  // With 0 seconds the mark has passed as soon as the processor clock moved at all.
  int mark = 0;
  StartClock(&mark);
  const int start = mark;
  volatile double sink = 0;
  while (!ClockElapsed(&mark, 0.0))
    for (int i = 0; i < 1000; ++i) sink = sink + i;
  EXPECT_NE(mark, start);
  EXPECT_FALSE(ClockElapsed(&mark, 3600.0));
}

TEST(TextTimeUtils, WallClockIsCalendarTime)
{
  const int64_t before = int64_t(time(nullptr)) * 1000;
  const int64_t ms = WallClockMs();
  const int64_t after = (int64_t(time(nullptr)) + 1) * 1000;
  EXPECT_GE(ms, before);
  EXPECT_LT(ms, after);
}
