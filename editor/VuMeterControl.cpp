/*
 * Passes a parameter's value on to the bitmap meter and, when informing is on, reports it to the
 * host from the timer tick. A value arrives either as a direct push or as a level measured from
 * sample buffers. The measured level and the decay both store into the parameter first and then go
 * through the same hold-guarded method, so the parameter moves on even while the hold keeps the
 * meter from being updated.
 */
#include "editor/VuMeterControl.h"

#include "framework/IParam.h"
#include "framework/IPlugBase.h"

#include <algorithm>
#include <cmath>

namespace
{
// Root mean square of the first n samples of a buffer (0 for none).
double Rms(const WDL_TypedBuf<double>& buffer, int n)
{
  // Clamping before the division makes the divisor match the samples really read.
  if (n > buffer.GetSize()) n = buffer.GetSize();
  if (n <= 0) return 0.0;
  const double* x = buffer.Get();
  double sum = 0.0;
  for (int i = 0; i < n; ++i) sum += x[i] * x[i];
  return std::sqrt(sum / double(n));
}
} // namespace

VuMeterControl::VuMeterControl(IPlugBase* plug, int x, int y, int paramIdx, FramedBitmap bitmap, int blendMethod,
                               bool decay, bool informHost)
  : IBitmapControl(plug, x, y, paramIdx, bitmap, blendMethod), mDecay(decay), mInformHost(informHost)
{
}

VuMeterControl::~VuMeterControl() = default;

void VuMeterControl::ApplyPlugValue(double normalized)
{
  if (mHold.load()) return;
  IControl::ApplyPlugValue(normalized);
}

void VuMeterControl::Tick()
{
  IParam* param = BoundParam();
  if (!param) return;
  if (mInformHost.load())
  {
    // Changed or not: a host recording automation gets a point on every report.
    const double normalized = param->NormalizedValue();
    mPlug->BeginParamEdit(mParamIdx);
    if (IGraphics* graphics = Graphics()) graphics->ApplyParamValue(mParamIdx, true, normalized);
    mPlug->ReportParamChange(mParamIdx, normalized);
    mPlug->EndParamEdit(mParamIdx);
  }
  if (mDecay)
  {
    // The report above carries the value from before this step. From -59.5 one tick gives -60.7,
    // which becomes -60 with the smoother restarted there.
    double v = param->Value() - kDecayDbPerTick;
    if (v < kFloorDb)
    {
      mLevelSmoother.ResetTo(kFloorDb);
      v = kFloorDb;
    }
    param->SetPlainValue(std::clamp(v, param->Minimum(), param->Maximum()));
    ApplyPlugValue(param->NormalizedValue());
  }
}

void VuMeterControl::ShowSignalLevel(const WDL_TypedBuf<double>* channels, int channelCount, int sampleCount,
                                     int paramIdx)
{
  if (!channels || channelCount < 1 || !mPlug) return;
  IParam* param = mPlug->GetParam(paramIdx);
  if (!param) return;
  double level = Rms(channels[0], sampleCount);
  // Averages the two RMS values, not their powers: 0.5 and 0.1 give 0.3, about -10.5 dB.
  if (channelCount >= 2) level = (level + Rms(channels[1], sampleCount)) * 0.5;
  double db = level > 0.0 ? 20.0 * std::log10(std::fabs(level)) : kFloorDb;
  if (!(db >= kFloorDb)) db = kFloorDb;
  mLevelSmoother.SetTarget(db);
  mLevelSmoother.Step();
  param->SetPlainValue(std::clamp(mLevelSmoother.CurrentValue(), param->Minimum(), param->Maximum()));
  ApplyPlugValue(param->NormalizedValue());
}
