#include "framework/IParam.h"

#include "dsp/DspUtils.h"

#include <charconv>
#include <climits>
#include <cmath>
#include <cstring>

namespace
{
// Copies at most 31 characters and always terminates; null reads as "".
void CopyText(char (&dst)[IParam::kTextSize], const char* src)
{
  size_t n = src ? std::strlen(src) : 0;
  if (n > size_t(IParam::kTextSize - 1)) n = size_t(IParam::kTextSize - 1);
  if (n) std::memcpy(dst, src, n);
  dst[n] = '\0';
}

// (int) truncation toward zero, defined for every double: NaN gives 0, values beyond the
// int range stop at its ends.
int TruncateToInt(double v)
{
  if (std::isnan(v)) return 0;
  if (v >= double(INT_MAX)) return INT_MAX;
  if (v <= double(INT_MIN)) return INT_MIN;
  return int(v);
}

// Writes text of length n (not terminated) into out as at most kTextSize - 1 characters.
void FinishText(char* out, const char* text, size_t n)
{
  if (n > size_t(IParam::kTextSize - 1)) n = size_t(IParam::kTextSize - 1);
  std::memcpy(out, text, n);
  out[n] = '\0';
}
} // namespace

IParam::IParam() = default;

IParam::~IParam() = default;

void IParam::DefineDouble(const char* name, const char* label, const char* group, double defaultValue,
                          double minimum, double maximum, double step, double shape)
{
  if (mType == kTypeNone) mType = kTypeDouble;
  CopyText(mName, name);
  CopyText(mLabel, label);
  CopyText(mGroup, group);

  mValue.store(defaultValue, std::memory_order_relaxed);
  mMin = minimum;
  mMax = maximum > minimum + step ? maximum : minimum + step;
  mStep = step;
  mDefault = defaultValue;

  // Decimals of the step, counted by scaling until it is whole: exact compares, so 0.1
  // gives 1 and 0.25 gives 2.
  int p = 0;
  double s = step;
  while (s != std::floor(s) && p < kMaxDisplayPrecision)
  {
    ++p;
    s *= 10.0;
  }
  mDisplayPrecision = p;

  if (shape != 0.0) mShape = shape;
}

void IParam::DefineInt(const char* name, int defaultValue, int minimum, int maximum, const char* label,
                       const char* group)
{
  if (mType == kTypeNone) mType = kTypeInt;
  DefineDouble(name, label, group, double(defaultValue), double(minimum), double(maximum), 1.0, 1.0);
}

void IParam::DefineBool(const char* name, bool defaultValue, const char* label, const char* group)
{
  if (mType == kTypeNone) mType = kTypeBool;
  DefineInt(name, defaultValue ? 1 : 0, 0, 1, label, group);
  AddDisplayText(0, "off");
  AddDisplayText(1, "on");
}

void IParam::DefineEnum(const char* name, int defaultValue, int count, const char* label, const char* group)
{
  if (mType == kTypeNone) mType = kTypeEnum;
  DefineInt(name, defaultValue, 0, count - 1, label, group);
}

void IParam::AddDisplayText(int value, const char* text)
{
  DisplayText entry;
  std::memset(&entry, 0, sizeof(entry));
  entry.mValue = value;
  CopyText(entry.mText, text);
  mDisplayTexts.Add(entry);
}

void IParam::SetCurveExponent(double shape)
{
  if (shape != 0.0) mShape = shape;
}

double IParam::NormalizedValue() const
{
  return Normalize(Value());
}

double IParam::Normalize(double plain) const
{
  // Only a parameter defined with step 0 can have an empty range; it reads as 0.
  if (!(mMax > mMin)) return 0.0;
  double c = plain < mMin ? mMin : (plain > mMax ? mMax : plain);
  double x = (c - mMin) / (mMax - mMin);
  return mShape == 1.0 ? x : std::pow(x, 1.0 / mShape);
}

double IParam::FromNormalized(double normalized) const
{
  double n = mShape == 1.0 ? normalized : std::pow(normalized, mShape);
  return mMin + (mMax - mMin) * n;
}

double IParam::AssignNormalized(double normalized)
{
  double x = FromNormalized(normalized);
  if (mType != kTypeDouble) x = std::floor(x / mStep + 0.5) * mStep;
  if (x > mMax) x = mMax;
  mValue.store(x, std::memory_order_relaxed);
  return x;
}

double IParam::ValueAsGain() const
{
  return DspUtils::DecibelsToAmplitude(Value());
}

void IParam::Bounds(double* minimum, double* maximum) const
{
  if (minimum) *minimum = mMin;
  if (maximum) *maximum = mMax;
}

const char* IParam::LabelText() const
{
  if (DisplayTextCount() > 0)
  {
    const char* text = DisplayTextFor(TruncateToInt(Value()));
    if (text[0] != '\0') return "";
  }
  return mLabel;
}

const char* IParam::DisplayTextFor(int value) const
{
  int n = DisplayTextCount();
  const DisplayText* texts = mDisplayTexts.Get();
  for (int i = 0; i < n; ++i)
  {
    if (texts[i].mValue == value) return texts[i].mText;
  }
  return "";
}

const char* IParam::DisplayTextByIndex(int index, int* valueOut) const
{
  // Callers pass an index below the count; anything else reads as an empty entry.
  if (index < 0 || index >= DisplayTextCount()) return "";
  const DisplayText& entry = mDisplayTexts.Get()[index];
  if (valueOut) *valueOut = entry.mValue;
  return entry.mText;
}

bool IParam::ValueForDisplayText(const char* text, int* valueOut) const
{
  if (!text) return false;
  int n = DisplayTextCount();
  const DisplayText* texts = mDisplayTexts.Get();
  for (int i = 0; i < n; ++i)
  {
    if (std::strcmp(texts[i].mText, text) == 0)
    {
      if (valueOut) *valueOut = texts[i].mValue;
      return true;
    }
  }
  return false;
}

void IParam::FormatValue(bool normalizedInput, char* out, bool useDisplayTexts, double v) const
{
  if (!out) return;
  if (normalizedInput) v = FromNormalized(v);

  if (useDisplayTexts && DisplayTextCount() > 0)
  {
    const char* text = DisplayTextFor(TruncateToInt(v));
    if (text[0] != '\0')
    {
      FinishText(out, text, std::strlen(text));
      return;
    }
  }

  if (mNegateDisplay) v = -v;

  // std::to_chars prints as printf does in the C locale (exact decimal of the double,
  // ties to even), so a host's locale never turns "-120.0" into "-120,0". Room for the
  // widest double in fixed notation; the text is then cut to the field size.
  char buf[400];
  std::to_chars_result r;
  if (mDisplayPrecision > 0)
    r = std::to_chars(buf, buf + sizeof(buf), v, std::chars_format::fixed, mDisplayPrecision);
  else
    r = std::to_chars(buf, buf + sizeof(buf), TruncateToInt(v));
  if (r.ec != std::errc())
  {
    out[0] = '\0';
    return;
  }
  FinishText(out, buf, size_t(r.ptr - buf));
}
