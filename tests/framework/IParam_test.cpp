/*
 * Checks how a parameter is defined, converted between plain and normalised values, and turned
 * into text. Nearly all tests first call one of the Define methods, since the range, step and
 * curve set there drive the later conversions and the number of decimals. Assigning changes the
 * stored value, which NormalizedValue and LabelText then read. FormatValue instead works on the
 * value passed to it, so the text tables can try many values on one parameter without changing it.
 */
#include "framework/IParam.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

namespace
{
std::string Display(const IParam& p, double v, bool normalized = false, bool texts = true)
{
  char buf[64];
  // The filler makes the text end only where FormatValue puts its terminator; zeroed memory would
  // hide a missing one.
  std::memset(buf, 'x', sizeof(buf));
  p.FormatValue(normalized, buf, texts, v);
  return buf;
}

// The plug-in's seven parameters as its constructor defines them.
void DefineDouble(IParam& p, const char* name, const char* label, double def, double lo, double hi)
{
  // The step of 0.1 is what gives these parameters one decimal in the text tests.
  p.DefineDouble(name, label, "", def, lo, hi, 0.1, 1.0);
  p.SetCurveExponent(1.0);
}
} // namespace

TEST(IParam, DefaultConstructed)
{
  IParam p;
  EXPECT_EQ(p.Type(), IParam::kTypeNone);
  EXPECT_EQ(p.Value(), 0.0);
  EXPECT_EQ(p.Minimum(), 0.0);
  EXPECT_EQ(p.Maximum(), 1.0);
  EXPECT_EQ(p.Step(), 1.0);
  EXPECT_EQ(p.Shape(), 1.0);
  EXPECT_EQ(p.DisplayPrecision(), 0);
  EXPECT_EQ(p.NormalizedValue(), 0.0);
  // Rounding 0.6 to no decimals would give "1", so the fraction is cut off here.
  EXPECT_EQ(Display(p, 0.6), "0");
  EXPECT_STREQ(p.NameText(), "");
  EXPECT_STREQ(p.LabelText(), "");
  EXPECT_FALSE(p.Flag1());
  EXPECT_TRUE(p.Flag2());
  EXPECT_FALSE(p.Flag3());
}

TEST(IParam, DisplayPrecisionFromStep)
{
  struct Case { double step; int precision; };
  // The precision is the number of decimals needed to write the step, so 0.25 needs 2 and 10 needs
  // none; 1e-7 would need 7 but is held at 6.
  const Case cases[] = {{0.1, 1}, {0.25, 2}, {0.01, 2}, {0.001, 3}, {1.0, 0}, {10.0, 0}, {1e-7, 6}, {0.5, 1}};
  for (const Case& c : cases)
  {
    IParam p;
    p.DefineDouble("x", "", "", 0, 0, 100, c.step, 1);
    EXPECT_EQ(p.DisplayPrecision(), c.precision) << "step " << c.step;
  }
}

TEST(IParam, DefinitionRules)
{
  IParam narrow;
  // A range narrower than one step is widened: the maximum of 0.05 becomes minimum plus step, 0.1.
  narrow.DefineDouble("n", "", "", 0, 0, 0.05, 0.1, 1);
  EXPECT_EQ(narrow.Maximum(), 0.1);
  EXPECT_EQ(narrow.Type(), IParam::kTypeDouble);

  IParam keepShape;
  // A curve exponent of 0 is ignored and the earlier one stays: the default 1 here, and the 2 set
  // below.
  keepShape.DefineDouble("s", "", "", 0, 0, 1, 0.1, 0);
  EXPECT_EQ(keepShape.Shape(), 1.0);
  keepShape.SetCurveExponent(2.0);
  keepShape.SetCurveExponent(0.0);
  EXPECT_EQ(keepShape.Shape(), 2.0);

  IParam mode;
  mode.DefineInt("Mode", 0, 0, 1, "", "");
  EXPECT_EQ(mode.Type(), IParam::kTypeInt);
  EXPECT_EQ(mode.Step(), 1.0);
  EXPECT_EQ(mode.DisplayPrecision(), 0);

  IParam e;
  // The arguments are the default and the number of entries, so four entries give values 0 to 3.
  e.DefineEnum("E", 2, 4, "", "");
  EXPECT_EQ(e.Type(), IParam::kTypeEnum);
  EXPECT_EQ(e.Maximum(), 3.0);
  EXPECT_EQ(e.Value(), 2.0);

  // Over-long texts are cut to the 31 characters the fields hold.
  IParam longName;
  longName.DefineDouble("abcdefghijklmnopqrstuvwxyz0123456789", "lab", "grp", 0, 0, 1, 0.1, 1);
  EXPECT_EQ(std::strlen(longName.NameText()), 31u);
  // The group must read back whole, so the 36-character name has not spilled into it.
  EXPECT_STREQ(longName.GroupText(), "grp");
}

TEST(IParam, NormalisedConversions)
{
  IParam thr, gain, dryWet, mode;
  DefineDouble(thr, "Threshold", "dB", -120, -120, 0);
  DefineDouble(gain, "Gain", "dB", 0, -12, 12);
  DefineDouble(dryWet, "DryWet", "%", 100, 0, 100);
  mode.DefineInt("Mode", 0, 0, 1, "", "");

  EXPECT_EQ(thr.NormalizedValue(), 0.0);
  // Stores the value and returns it in plain form: -120 + 0.5 * 120 = -60.
  EXPECT_EQ(thr.AssignNormalized(0.5), -60.0);
  EXPECT_EQ(thr.Value(), -60.0);

  // Doubles are not rounded to their step.
  double g = gain.AssignNormalized(0.52);
  // The expected value repeats the arithmetic because the comparison is exact; rounding to the
  // step of 0.1 would give 0.5, which appears only in the text.
  EXPECT_EQ(g, -12.0 + 24.0 * 0.52);
  EXPECT_GT(g, 0.48);
  EXPECT_EQ(Display(gain, gain.Value()), "0.5");

  // Whole-number parameters round to the nearest value when assigned, unlike their text, which
  // cuts the fraction off.
  EXPECT_EQ(mode.AssignNormalized(0.7), 1.0);
  EXPECT_EQ(mode.AssignNormalized(0.49), 0.0);
  mode.AssignNormalized(1.0);
  EXPECT_EQ(Display(mode, mode.Value()), "1");

  // Limited at the top only.
  EXPECT_EQ(dryWet.AssignNormalized(1.3), 100.0);
  // The pure conversion has no upper limit; only the assignment above holds the value at 100.
  EXPECT_EQ(dryWet.FromNormalized(1.3), 130.0);

  // A plain value is stored without a limit, so 500 stays, while normalising limits the result to
  // 0 to 1 at both ends.
  dryWet.SetPlainValue(500);
  EXPECT_EQ(dryWet.Value(), 500.0);
  EXPECT_EQ(dryWet.NormalizedValue(), 1.0);
  EXPECT_EQ(dryWet.Normalize(-5), 0.0);
  EXPECT_EQ(dryWet.Normalize(25), 0.25);

  IParam curved;
  curved.DefineDouble("c", "", "", 0, 0, 100, 0.1, 2.0);
  // The exponent applies to the normalised value: 0.5 squared is 0.25, times 100 is 25, and the
  // way back takes the root.
  EXPECT_DOUBLE_EQ(curved.AssignNormalized(0.5), 25.0);
  EXPECT_DOUBLE_EQ(curved.NormalizedValue(), 0.5);

  IParam db;
  db.DefineDouble("d", "dB", "", 0, -60, 60, 0.1, 1);
  db.SetPlainValue(-6.0);
  // Decibels to amplitude: 10 to the power of -6 / 20 is about 0.501.
  EXPECT_NEAR(db.ValueAsGain(), 0.501187, 1e-6);
  double lo = 0, hi = 0;
  db.Bounds(&lo, &hi);
  EXPECT_EQ(lo, -60.0);
  EXPECT_EQ(hi, 60.0);
}

TEST(IParam, FormatValueTable)
{
  IParam thr, prec2, negated, intP;
  DefineDouble(thr, "Threshold", "dB", -120, -120, 0);
  prec2.DefineDouble("p", "", "", 0, -100, 100, 0.01, 1);
  negated.DefineDouble("neg", "", "", 0, -10, 10, 0.1, 1);
  // Negation affects only the text, so 3.0 reads "-3.0" and zero gains a sign as "-0.0".
  negated.SetNegateDisplay(true);
  // Whole numbers are cut toward zero in the text, so -7.9 gives "-7" where rounding would give
  // "-8".
  intP.DefineInt("i", 0, -10, 10, "", "");

  struct Case { const IParam* p; double v; bool normalized; const char* text; };
  const Case cases[] = {
      {&thr, -120.0, false, "-120.0"},
      {&thr, 0.0, true, "-120.0"},
      {&thr, 1.0, true, "0.0"},
      {&thr, 0.5, true, "-60.0"},
      {&thr, 3.25, false, "3.2"},     // exact binary tie: to even
      {&thr, 3.75, false, "3.8"},
      {&thr, 0.05, false, "0.1"},     // 0.05 is a little above the tie
      {&thr, -0.04, false, "-0.0"},
      {&prec2, 0.125, false, "0.12"},
      {&prec2, 0.375, false, "0.38"},
      {&negated, 3.0, false, "-3.0"},
      {&negated, 0.0, false, "-0.0"},
      {&negated, -2.5, false, "2.5"},
      {&intP, -0.7, false, "0"},
      {&intP, 7.9, false, "7"},
      {&intP, -7.9, false, "-7"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Display(*c.p, c.v, c.normalized), c.text) << c.p->NameText() << " " << c.v;
}

TEST(IParam, FormatValueNeverOverrunsTheField)
{
  IParam thr;
  DefineDouble(thr, "Threshold", "dB", -120, -120, 0);
  char buf[64];
  std::memset(buf, 'x', sizeof(buf));
  // Scaled to the range of 120 this would take over 300 digits, far more than the field holds.
  thr.FormatValue(true, buf, true, 1e300); // a host's normalised value far out of range
  // Strictly less, because the terminator needs a place within kTextSize too.
  EXPECT_LT(std::strlen(buf), size_t(IParam::kTextSize));
  for (size_t i = IParam::kTextSize; i < sizeof(buf); ++i) EXPECT_EQ(buf[i], 'x');

  IParam intP;
  intP.DefineInt("i", 0, 0, 1, "", "");
  // Not-a-number gives 0, and the value below is held at the largest 32-bit int, since converting
  // either directly to int is undefined.
  EXPECT_EQ(Display(intP, std::nan(""), false), "0");
  EXPECT_EQ(Display(intP, 1e12, false), "2147483647");
}

TEST(IParam, DisplayTexts)
{
  IParam b;
  // Defining a bool also adds its two texts, "off" for 0 and "on" for 1.
  b.DefineBool("Bypass", true, "", "");
  EXPECT_EQ(b.Type(), IParam::kTypeBool);
  EXPECT_EQ(b.Value(), 1.0);
  EXPECT_EQ(b.DisplayTextCount(), 2);
  EXPECT_EQ(Display(b, 1.0, false, true), "on");
  EXPECT_EQ(Display(b, 1.0, false, false), "1");
  EXPECT_EQ(Display(b, 0.0, true, true), "off");
  EXPECT_STREQ(b.LabelText(), "");

  int v = 42;
  EXPECT_TRUE(b.ValueForDisplayText("off", &v));
  EXPECT_EQ(v, 0);
  // Reset so that the failed lookup is seen to leave v alone; the match is case-sensitive.
  v = 42;
  EXPECT_FALSE(b.ValueForDisplayText("Off", &v));
  EXPECT_EQ(v, 42);
  EXPECT_STREQ(b.DisplayTextFor(1), "on");
  // An unknown value gives an empty string, not null, so the result can be used as text directly.
  EXPECT_STREQ(b.DisplayTextFor(2), "");
  int idxValue = -1;
  EXPECT_STREQ(b.DisplayTextByIndex(1, &idxValue), "on");
  EXPECT_EQ(idxValue, 1);
  // The value pointer is optional, and an index past the end leaves it unwritten.
  EXPECT_STREQ(b.DisplayTextByIndex(0, nullptr), "off");
  idxValue = -1;
  EXPECT_STREQ(b.DisplayTextByIndex(2, &idxValue), "");
  EXPECT_EQ(idxValue, -1);

  // The lookup uses the value before negation; an empty entry falls through to the number.
  IParam n;
  n.DefineInt("n", 0, -5, 5, "st", "");
  n.SetNegateDisplay(true);
  n.AddDisplayText(2, "two");
  n.AddDisplayText(3, "");
  // The entry for 2 is found although the number would be shown as -2.
  EXPECT_EQ(Display(n, 2.0), "two");
  EXPECT_EQ(Display(n, 3.0), "-3");
  EXPECT_EQ(Display(n, 2.0, false, false), "-2");
  n.SetPlainValue(2.0);
  // The label is dropped while the stored value shows a text, as "two" takes no unit. Value 3 has
  // an empty text and 4 has none, so both show a number and keep "st".
  EXPECT_STREQ(n.LabelText(), "");
  n.SetPlainValue(3.0);
  EXPECT_STREQ(n.LabelText(), "st");
  n.SetPlainValue(4.0);
  EXPECT_STREQ(n.LabelText(), "st");
}
