/*
 * Pins how the typed buffer sizes, refuses and copies, and how the string limits what it takes in,
 * through their public calls. Each test builds its own objects, so the order of tests does not
 * matter. Sizes are given in elements, while the heap reports bytes.
 */
#include "platform/base/WDL_String.h"
#include "platform/base/WDL_TypedBuf.h"

#include <gtest/gtest.h>

#include <climits>
#include <vector>

TEST(TypedBuf, ResizeKeepsTheHeadAndGrowsInGranules)
{
  WDL_TypedBuf<double> buf;
  double* p = buf.Resize(3);
  ASSERT_NE(p, nullptr);
  p[0] = 1, p[1] = 2, p[2] = 3;
  EXPECT_EQ(buf.Heap().GetAllocated(), 4096);
  buf.Resize(2);
  EXPECT_EQ(buf.Heap().GetAllocated(), 4096) << "shrinking keeps the allocation";
  // 1000 doubles need 8000 bytes, which round up to two granules of 4096.
  buf.Resize(1000);
  EXPECT_EQ(buf.Get()[0], 1);
  EXPECT_EQ(buf.Get()[1], 2);
  EXPECT_EQ(buf.Heap().GetAllocated(), 8192);
  buf.Resize(0, true);
  EXPECT_EQ(buf.Heap().GetAllocated(), 0);
}

TEST(TypedBuf, SizesPastTheIntRangeAreRefusedAndLeaveTheBuffer)
{
  WDL_TypedBuf<double> buf;
  buf.Set(std::vector<double>{4, 5}.data(), 2);
  // INT_MAX / 8 + 1 doubles come to 2147483648 bytes, one more than an int holds.
  for (int n : {-1, INT_MAX / 8 + 1, INT_MAX})
  {
    EXPECT_EQ(buf.Resize(n), nullptr) << n;
    ASSERT_EQ(buf.GetSize(), 2) << n;
    EXPECT_EQ(buf.Get()[1], 5);
  }
  buf.Reserve(INT_MAX);
  EXPECT_EQ(buf.GetSize(), 2);
}

TEST(TypedBuf, CopiesAreDeep)
{
  std::vector<WDL_TypedBuf<double>> channels(2);
  channels[0].Set(std::vector<double>{1, 2}.data(), 2);
  std::vector<WDL_TypedBuf<double>> copy = channels;
  copy[0].Get()[0] = 9;
  EXPECT_EQ(channels[0].Get()[0], 1);
}

TEST(String, FormattedTextIsBounded)
{
  WDL_String s;
  s.SetFormatted(4, "%s", "abcdefgh");
  EXPECT_STREQ(s.Get(), "abcd");
  s.AppendFormatted(10, "%d", 12);
  EXPECT_STREQ(s.Get(), "abcd12");
  s.Set("xyz", 2);
  EXPECT_STREQ(s.Get(), "xy");
}
