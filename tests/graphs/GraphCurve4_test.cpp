// Curves hold their points where the graph places them; axes keep label positions fixed
// from the range they were set with.
#include "graphs/GraphControl10.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace
{
// Stands in wherever a colour argument is required but the test does not check the colour.
const int kBlack[4] = {0, 0, 0, 255};

// How many of the curve's points are not at their initial 0.
int CountWritten(const GraphCurve4& c)
{
  // Looks at x alone, so a point stored with x = 0 would go uncounted; tests that rely on this
  // count store or spread nonzero x.
  int n = 0;
  for (int i = 0; i < c.mXValues.GetSize(); ++i) n += c.mXValues.Get()[i] != 0.0;
  return n;
}
} // namespace

TEST(GraphCurve, EveryPositionOfTheFeedLandsOnItsOwnIndex)
{
  GraphCurve4 c(256);
  // The + 1 keeps every x nonzero, so a slot that was skipped still holds 0 and shows up, as does
  // a value that landed one index off through rounding of i / 255.0.
  for (int i = 0; i < 256; ++i) c.SetPointAt(i / 255.0, i + 1.0, -i - 1.0);
  for (int i = 0; i < 256; ++i)
  {
    EXPECT_EQ(c.mXValues.Get()[i], i + 1.0) << i;
    EXPECT_EQ(c.mYValues.Get()[i], -i - 1.0) << i;
  }
}

TEST(GraphCurve, PositionsOutsideThePointsStoreNothing)
{
  const struct
  {
    // Position along the curve, 0 to 1, scaled by the last index (255 here) and then truncated:
    // -0.5 / 255 becomes -0.5 and lands on 0, while 1 + 1 / 255 becomes 256, which has no point.
    double t;
    int index; // -1: nothing stored
  } cases[] = {
    {-0.5 / 255, 0},          // truncated toward zero
    {-1.0 / 255, -1},         // index -1
    {1.0 + 1.0 / 255, -1},    // one past the last
    {std::nan(""), -1},
    {1e300, -1},              // too large for an int
    {NoValueMarker, -1},
  };
  for (const auto& k : cases)
  {
    // A fresh curve for each case, so the count below covers this one store and also catches a
    // write to a wrong index.
    GraphCurve4 c(256);
    c.SetPointAt(k.t, 7.0, 8.0);
    EXPECT_EQ(CountWritten(c), k.index < 0 ? 0 : 1) << k.t;
    if (k.index >= 0)
    {
      EXPECT_EQ(c.mXValues.Get()[k.index], 7.0);
    }
  }
}

TEST(GraphCurve, PushKeepsTheNewestPointsOldestFirst)
{
  GraphCurve4 c(3);
  // Five pushes into three points: 1 and 2 drop off the front, leaving x 3, 4, 5 and y 30, 40, 50.
  for (int v = 1; v <= 5; ++v) c.PushValue(v, 10.0 * v);
  ASSERT_EQ(c.mXValues.GetSize(), 3);
  ASSERT_EQ(c.mYValues.GetSize(), 3);
  for (int i = 0; i < 3; ++i)
  {
    EXPECT_EQ(c.mXValues.Get()[i], 3.0 + i);
    EXPECT_EQ(c.mYValues.Get()[i], 30.0 + 10.0 * i);
  }

  GraphCurve4 smooth(3);
  smooth.mSmoothPushes = true;
  smooth.PushValue(1.0, 10.0); // the smoother's first value is taken at once
  smooth.PushValue(1.0, 20.0); // then 0.1 of the way: 11
  // Smoothing applies to the incoming value only; the point already stored moves one place left
  // unchanged.
  EXPECT_EQ(smooth.mYValues.Get()[1], 10.0);
  EXPECT_NEAR(smooth.mYValues.Get()[2], 11.0, 1e-12);
}

TEST(GraphCurve, SpreadsHandleOneValueAndRefuseOtherSizes)
{
  GraphCurve4 one(1);
  one.SpreadX(5.0, 9.0);
  EXPECT_EQ(one.mXValues.Get()[0], 5.0); // not 0 / 0
  // The pixel spread starts at 0, so it must overwrite the 5.0 left by the call above.
  one.SpreadXPixels(100.0);
  EXPECT_EQ(one.mXValues.Get()[0], 0.0);

  GraphCurve4 c(4);
  WDL_TypedBuf<double> three;
  // The values are never filled in, because only the size matters here.
  three.Resize(3);
  c.SetYValuesLinearX(three, 0.0, 1.0);
  EXPECT_EQ(c.mYValues.GetSize(), 4); // another size changes nothing
  // The x values must stay untouched too: a spread over 0 .. 1 would have left three of the four
  // nonzero.
  EXPECT_EQ(CountWritten(c), 0);

  WDL_TypedBuf<double> four;
  four.Resize(4);
  for (int i = 0; i < 4; ++i) four.Get()[i] = -i;
  // Four points have three gaps, so the step is (40 - 10) / 3 = 10 and both ends of the range are
  // hit exactly.
  c.SetYValuesLinearX(four, 10.0, 40.0);
  for (int i = 0; i < 4; ++i)
  {
    EXPECT_EQ(c.mYValues.Get()[i], -i);
    EXPECT_EQ(c.mXValues.Get()[i], 10.0 + 10.0 * i);
  }
  // Its own y as the values: y stays, x is spread anew.
  c.SetYValuesLinearX(c.mYValues, 0.0, 3.0);
  for (int i = 0; i < 4; ++i)
  {
    EXPECT_EQ(c.mYValues.Get()[i], -i);
    EXPECT_EQ(c.mXValues.Get()[i], double(i));
  }

  // Without points there is no last index to divide by; each call has to leave the curve empty.
  GraphCurve4 empty(0);
  empty.SpreadX(0.0, 1.0);
  empty.SpreadXPixels(10.0);
  empty.Clear();
  EXPECT_EQ(empty.mXValues.GetSize(), 0);
}

TEST(GraphCurve, UnequalBuffersAreCutToTheShorter)
{
  GraphCurve4 c(4);
  WDL_TypedBuf<double> xs, ys;
  xs.Resize(5);
  ys.Resize(2);
  // Both buffers end up at 2, not at the curve's own 4: unlike SetYValuesLinearX, this call may
  // change the number of points.
  c.SetValues(xs, ys);
  EXPECT_EQ(c.mXValues.GetSize(), 2);
  EXPECT_EQ(c.mYValues.GetSize(), 2);
}

TEST(GraphCurve, DescriptionsAreCutTo255Characters)
{
  GraphCurve4 c(1);
  EXPECT_EQ(c.Description(), nullptr);
  const std::string longText(300, 'x');
  const int colour[4] = {1, 2, 3, 4};
  c.SetDescription(longText.c_str(), colour);
  EXPECT_EQ(std::string(c.Description()), std::string(255, 'x'));
  EXPECT_EQ(c.mDescriptionColour, (GraphColour{1, 2, 3, 4}));
  // A shorter text after a long one must replace it whole, with no tail of x characters left
  // behind.
  c.SetDescription("signal", kBlack);
  EXPECT_STREQ(c.Description(), "signal");
}

TEST(GraphAxisLabels, PositionsComeFromTheRangeGiven)
{
  const struct
  {
    const char* value;
    // The label's text is read as a number and placed at (value - min) / (max - min): -100 over
    // -120 .. 0 gives 20 / 120, and -130 gives -10 / 120.
    double min, max, position;
  } cases[] = {
    {"-100.0", -120.0, 0.0, 1.0 / 6.0},
    {"1000.0", 0.0, 22050.0, 1000.0 / 22050.0}, // 0.0453515
    {"20000.0", 0.0, 10000.0, 2.0},             // outside the range: not clamped
    {"-130.0", -120.0, 0.0, -1.0 / 12.0},
  };
  for (const auto& k : cases)
  {
    GraphAxis axis;
    const AxisLabelText pair[] = {{k.value, "label"}};
    GraphControl10::FillAxisLabels(&axis, pair, 1, kBlack, kBlack, k.min, k.max, nullptr, nullptr);
    ASSERT_EQ(axis.labels.size(), 1u) << k.value;
    EXPECT_NEAR(axis.labels[0].position, k.position, 1e-15) << k.value;
  }
  GraphAxis axis;
  const AxisLabelText pair[] = {{"1000.0", "1KHz"}};
  GraphControl10::FillAxisLabels(&axis, pair, 1, kBlack, kBlack, 0.0, 22050.0, nullptr, nullptr);
  EXPECT_NEAR(axis.labels[0].position, 0.0453515, 1e-7);
}

TEST(GraphAxisLabels, ColoursFlagsAndDegenerateRanges)
{
  const int line[4] = {48, 48, 48, 255}, text[4] = {170, 170, 170, 255}, shadow[4] = {1, 2, 3, 4};
  const AxisLabelText pairs[] = {{"-120.0", ""}, {"-60.0", "60dB"}, {"0.0", "0dB"}};

  GraphAxis plain;
  // The last two arguments are the shadow and second line colours; null switches each one off, and
  // a colour switches it on, as the decorated axis below shows.
  GraphControl10::FillAxisLabels(&plain, pairs, 3, line, text, -120.0, 0.0, nullptr, nullptr);
  EXPECT_EQ(plain.lineColour, (GraphColour{48, 48, 48, 255}));
  EXPECT_EQ(plain.labelColour, (GraphColour{170, 170, 170, 255}));
  EXPECT_FALSE(plain.labelShadow);
  EXPECT_FALSE(plain.secondLine);
  ASSERT_EQ(plain.labels.size(), 3u);
  EXPECT_EQ(plain.labels[0].text, ""); // kept: its grid line is still drawn
  EXPECT_EQ(plain.labels[2].position, 1.0);

  GraphAxis decorated;
  GraphControl10::FillAxisLabels(&decorated, pairs, 3, line, text, -120.0, 0.0, shadow, line);
  EXPECT_TRUE(decorated.labelShadow);
  EXPECT_EQ(decorated.shadowColour, (GraphColour{1, 2, 3, 4}));
  EXPECT_TRUE(decorated.secondLine);

  // A range of zero width or a NaN end gives no usable position, so the labels are dropped instead
  // of being stored at infinity or NaN.
  for (double max : {-120.0, std::nan("")})
  {
    GraphAxis flat;
    GraphControl10::FillAxisLabels(&flat, pairs, 3, line, text, -120.0, max, nullptr, nullptr);
    EXPECT_TRUE(flat.labels.empty()) << max;
  }
  GraphAxis none;
  // The count decides, not the array: pairs still holds three labels.
  GraphControl10::FillAxisLabels(&none, pairs, 0, line, text, -120.0, 0.0, nullptr, nullptr);
  EXPECT_TRUE(none.labels.empty());
}
