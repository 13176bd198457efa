/*
 * Eases a value toward a target, one Step at a time, and jumps straight to the target when no
 * value is held yet.
 */
#include "dsp/ParamSmoother.h"

#include <cmath>

ParamSmoother::ParamSmoother()
  : mHasValue(false), mCoefficient(0.9), mCurrent(0.0), mTarget(0.0), mSettled(false), mPrecision(10),
    mFirstTarget(true)
{
}

ParamSmoother::ParamSmoother(int precision, double start, double coefficient)
  : mHasValue(true), mCoefficient(coefficient), mCurrent(start), mTarget(start), mSettled(false),
    mPrecision(precision), mFirstTarget(true)
{
}

void ParamSmoother::ResetTo(double value)
{
  mCurrent = mTarget = value;
  mHasValue = true;
  mSettled = false;
  mFirstTarget = true;
}

void ParamSmoother::Clear()
{
  mCurrent = mTarget = 0.0;
  mHasValue = false;
  mSettled = false;
  mFirstTarget = true;
}

void ParamSmoother::SetTarget(double value)
{
  mTarget = value;
  if (mFirstTarget) mCurrent = value;
}

void ParamSmoother::Step()
{
  const double previous = mCurrent;
  // With c = 0.9, a value of 0 and target 1, successive steps give 0.1, then 0.19.
  const double next = mHasValue ? (1.0 - mCoefficient) * mTarget + mCoefficient * previous : mTarget;
  mCurrent = next;
  mHasValue = true;
  // A step covers (1 - c) of the distance, so at c = 0.9 and precision 10 the final snap is about
  // 1e-9 at most.
  mSettled = std::fabs(next - previous) < std::pow(10.0, -mPrecision);
  if (mSettled) mCurrent = mTarget;
  mFirstTarget = false;
}
