// One-pole smoother of one value: next = (1 - c) * target + c * current, settled once a
// step moves less than 10^-precision, and then exactly on the target. Owned and used by
// one thread; no lock, no allocation.
#pragma once

class ParamSmoother
{
public:
  ParamSmoother(); // coefficient 0.9, precision 10, no value yet
  ParamSmoother(int precision, double start, double coefficient);
  virtual ~ParamSmoother() = default;

  void ResetTo(double value);
  // No value; the first step lands on the target. Coefficient and precision stay.
  void Clear();
  void SetCoefficient(double c) { mCoefficient = c; }
  // Until the first step the current value follows the target at once.
  void SetTarget(double value);
  void Step();
  double CurrentValue() const { return mCurrent; }
  bool HasSettled() const { return mSettled; }

private:
  bool mHasValue;
  double mCoefficient;
  double mCurrent;
  double mTarget;
  bool mSettled;
  int mPrecision;
  bool mFirstTarget;
};
