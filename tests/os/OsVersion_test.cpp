/*
 * Checks how kernel release texts become packed version codes, and that the running kernel yields
 * one.
 */
#include "platform/os/OsVersion.h"

#include <gtest/gtest.h>

TEST(OsVersion, ReleaseTextsBecomeVersionCodes)
{
  // Major takes two decimal digits, minor and patch one each, all capped: 5.15.133 gives 05, 9, 9.
  const struct
  {
    const char* release;
    int code;
  } cases[] = {{"6.1.0-18-amd64", 0x0610}, {"10.5.8", 0x1058}, {"5.15.133+", 0x0599}, {"4.19", 0x0490},
               {"3", 0x0300},          {"", 0},           {"v6.1", 0},            {"123.4.5", 0x9945}};
  for (const auto& c : cases) EXPECT_EQ(OsVersionCodeFromRelease(c.release), c.code) << c.release;
  EXPECT_EQ(OsVersionCodeFromRelease(nullptr), 0);
  EXPECT_GT(OsVersionCode(), 0);  // this machine's kernel
}
