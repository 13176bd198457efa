// The restart fade: first half of the first block after a rearm, Hann of the block length.
#include "dsp/SecureRestarter.h"
#include "dsp/WindowShapes.h"

#include <gtest/gtest.h>

namespace
{
WDL_TypedBuf<double> Ones(int n)
{
  WDL_TypedBuf<double> b;
  WindowShapes::Constant(n, b, 1.0);
  return b;
}
} // namespace

TEST(SecureRestarterTest, FadesTheFirstHalfOfTheFirstBlock)
{
  SecureRestarter r;
  ChannelBuffers channels = {Ones(512), Ones(512), Ones(300), Ones(600)};
  r.FadeInChannels(channels);
  WDL_TypedBuf<double> hann;
  WindowShapes::Hann(512, hann);
  for (int c = 0; c < 2; c++)
  {
    EXPECT_EQ(channels[size_t(c)][0], 0.0);
    for (int i = 0; i < 256; i++) ASSERT_EQ(channels[size_t(c)][i], hann[i]) << i;
    for (int i = 256; i < 512; i++) ASSERT_EQ(channels[size_t(c)][i], 1.0) << i;
  }
  EXPECT_NEAR(channels[0][255], 0.99999, 1e-5);
  // Channels of another length than channel 0 pass unchanged.
  for (int c = 2; c < 4; c++)
    for (int i = 0; i < channels[size_t(c)].GetSize(); i++) ASSERT_EQ(channels[size_t(c)][i], 1.0);

  // The next block is not faded until a rearm; then the window follows the new length.
  ChannelBuffers next = {Ones(64)};
  r.FadeInChannels(next);
  EXPECT_EQ(next[0][0], 1.0);
  r.Rearm();
  r.FadeInChannels(next);
  WindowShapes::Hann(64, hann);
  EXPECT_EQ(next[0][0], 0.0);
  EXPECT_EQ(next[0][10], hann[10]);
  EXPECT_EQ(next[0][32], 1.0);
}

TEST(SecureRestarterTest, EmptyListsAndTinyBlocks)
{
  SecureRestarter r;
  ChannelBuffers none;
  r.FadeInChannels(none); // neither fades nor disarms
  ChannelBuffers one = {Ones(8)};
  r.FadeInChannels(one);
  EXPECT_EQ(one[0][0], 0.0);

  // A block of zero samples disarms; a one-sample block is never faded.
  r.Rearm();
  ChannelBuffers empty = {WDL_TypedBuf<double>()};
  r.FadeInChannels(empty);
  ChannelBuffers later = {Ones(8)};
  r.FadeInChannels(later);
  EXPECT_EQ(later[0][0], 1.0);
  r.Rearm();
  ChannelBuffers single = {Ones(1)};
  r.FadeInChannels(single);
  EXPECT_EQ(single[0][0], 1.0);
}

TEST(SecureRestarterTest, PairForms)
{
  SecureRestarter r;
  WDL_TypedBuf<double> left = Ones(16), right = Ones(16);
  r.FadeInPair(left.Get(), nullptr, 16);
  EXPECT_EQ(left[0], 0.0);
  EXPECT_EQ(left[8], 1.0);
  r.FadeInPair(nullptr, right.Get(), 16); // disarmed by the first call
  EXPECT_EQ(right[0], 1.0);

  r.Rearm();
  WDL_TypedBuf<double> shortRight = Ones(4);
  left = Ones(16);
  r.FadeInPair(left, shortRight); // a shorter right channel is not read past its end
  EXPECT_EQ(left[0], 0.0);
  EXPECT_EQ(shortRight[0], 1.0);
  r.Rearm();
  left = Ones(16);
  right = Ones(16);
  r.FadeInPair(left, right);
  EXPECT_EQ(right[0], 0.0);
  EXPECT_EQ(right[7], left[7]);
}
