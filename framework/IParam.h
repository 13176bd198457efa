// One plug-in parameter: a plain value in its own unit and range, its normalised form
// (0..1, what hosts and controls use), its step and display precision, its texts and an
// optional list of texts shown for particular integer values.
#pragma once

#include "platform/base/WDL_TypedBuf.h"

#include <atomic>

class IParam
{
public:
  enum EParamType
  {
    kTypeNone = 0,
    kTypeBool = 1,
    kTypeInt = 2,
    kTypeEnum = 3,
    kTypeDouble = 4
  };

  static constexpr int kTextSize = 32; // 31 characters and the terminator
  static constexpr int kMaxDisplayPrecision = 6;

  // A text shown in place of one integer value.
  struct DisplayText
  {
    int mValue;
    char mText[kTextSize];
  };

  IParam();
  ~IParam();
  IParam(const IParam&) = delete;
  IParam& operator=(const IParam&) = delete;

  // Definition (set-up, under the creation mutex).
  void DefineDouble(const char* name, const char* label, const char* group, double defaultValue,
                    double minimum, double maximum, double step, double shape);
  void DefineInt(const char* name, int defaultValue, int minimum, int maximum, const char* label,
                 const char* group);
  void DefineBool(const char* name, bool defaultValue, const char* label, const char* group);
  void DefineEnum(const char* name, int defaultValue, int count, const char* label,
                  const char* group);
  void AddDisplayText(int value, const char* text);
  void SetCurveExponent(double shape);

  // Values. The normalised conversions limit the plain value to the range first.
  double NormalizedValue() const;
  double Normalize(double plain) const;
  // Sets the plain value from a normalised one (rounded to the step for every type but
  // double, limited to the maximum only) and returns it.
  double AssignNormalized(double normalized);
  // The plain value for a normalised one, without rounding, limiting or storing.
  double FromNormalized(double normalized) const;
  // Stores the plain value unchanged; callers limit it to the range.
  void SetPlainValue(double plain) { mValue.store(plain, std::memory_order_relaxed); }
  // The plain value read as decibels, as an amplitude factor.
  double ValueAsGain() const;
  void Bounds(double* minimum, double* maximum) const;

  int Type() const { return mType; }
  // The plain value; safe to read from any thread (the meter reads "Gain" while painting).
  double Value() const { return mValue.load(std::memory_order_relaxed); }
  double DefaultValue() const { return mDefault; }
  double Minimum() const { return mMin; }
  double Maximum() const { return mMax; }
  double Step() const { return mStep; }
  double Shape() const { return mShape; }
  int DisplayPrecision() const { return mDisplayPrecision; }
  bool NegateDisplay() const { return mNegateDisplay; }
  void SetNegateDisplay(bool negate) { mNegateDisplay = negate; }

  // The three flags no operation reads; the editor builder sets the third on "Graph".
  bool Flag1() const { return mFlag1; }
  bool Flag2() const { return mFlag2; }
  bool Flag3() const { return mFlag3; }
  void SetFlag1(bool on) { mFlag1 = on; }
  void SetFlag2(bool on) { mFlag2 = on; }
  void SetFlag3(bool on) { mFlag3 = on; }

  // Texts.
  const char* NameText() const { return mName; }
  const char* GroupText() const { return mGroup; }
  // "" when the current value has a non-empty display text, else the unit label.
  const char* LabelText() const;
  const char* DisplayTextFor(int value) const;
  int DisplayTextCount() const { return mDisplayTexts.GetSize(); }
  // index below DisplayTextCount(); "" (and *valueOut untouched) otherwise.
  const char* DisplayTextByIndex(int index, int* valueOut) const;
  bool ValueForDisplayText(const char* text, int* valueOut) const;
  // The display text of v (plain, or normalised with normalizedInput) into out, which
  // holds at least kTextSize bytes. Never depends on the process locale.
  void FormatValue(bool normalizedInput, char* out, bool useDisplayTexts, double v) const;

private:
  int mType = kTypeNone;
  std::atomic<double> mValue{0.0};
  double mMin = 0.0;
  double mMax = 1.0;
  double mStep = 1.0;
  double mShape = 1.0;
  double mDefault = 0.0;
  int mDisplayPrecision = 0;
  char mName[kTextSize] = {};
  char mLabel[kTextSize] = {};
  char mGroup[kTextSize] = {};
  bool mNegateDisplay = false;
  bool mFlag1 = false;
  bool mFlag2 = true;
  bool mFlag3 = false;
  WDL_TypedBuf<DisplayText> mDisplayTexts{4096};
};
