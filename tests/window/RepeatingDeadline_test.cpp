#include "platform/window/RepeatingDeadline.h"

#include <gtest/gtest.h>

TEST(RepeatingDeadline, FirstTickAtOnceThenEveryInterval)
{
  RepeatingDeadline t;
  EXPECT_FALSE(t.Due(0.0));  // not started
  t.Start(40.0, 1000.0);
  EXPECT_TRUE(t.Due(1000.0));
  EXPECT_FALSE(t.Due(1000.0));
  EXPECT_FALSE(t.Due(1039.9));
  EXPECT_TRUE(t.Due(1040.0));
  // Idle calls late by a few ms keep the 25 per second on average.
  EXPECT_TRUE(t.Due(1085.0));
  EXPECT_TRUE(t.Due(1120.0));
  EXPECT_FALSE(t.Due(1150.0));
  t.Stop();
  EXPECT_FALSE(t.Due(5000.0));
}

TEST(RepeatingDeadline, StallRestartsInsteadOfBursting)
{
  RepeatingDeadline t;
  t.Start(40.0, 0.0);
  EXPECT_TRUE(t.Due(0.0));
  EXPECT_TRUE(t.Due(1000.0));   // the host stopped idling for a second
  EXPECT_FALSE(t.Due(1001.0));  // no burst of missed ticks
  EXPECT_TRUE(t.Due(1040.0));
}

TEST(RepeatingDeadline, MonotonicClockAdvances)
{
  double a = RepeatingDeadline::NowMs();
  double b = RepeatingDeadline::NowMs();
  EXPECT_LE(a, b);
}
