#include "dsp/FifoDecimator.h"

#include "dsp/DspArithmetic.h"
#include "dsp/DspConversions.h"
#include "dsp/DspResample.h"
#include "dsp/DspUtils.h"

#include <climits>

namespace
{
// Counts handed to the buffers: negative sizes keep nothing, huge ones are capped.
int ClampCount(long n)
{
  if (n <= 0) return 0;
  if (n > DspUtils::kMaxElements) return DspUtils::kMaxElements;
  return int(n);
}
} // namespace

FifoDecimator::FifoDecimator(long maxSize_, double factor_, bool isSamples_)
  : maxSize(maxSize_), factor(factor_), isSamples(isSamples_)
{
  DspUtils::ResizeAndFill(values, ClampCount(maxSize_), 0.0);
}

FifoDecimator::FifoDecimator(bool isSamples_) : maxSize(0), factor(1.0), isSamples(isSamples_) {}

FifoDecimator::~FifoDecimator() {}

void FifoDecimator::Clear() { DspUtils::ZeroFill(values); }

void FifoDecimator::Configure(long maxSize_, double factor_)
{
  maxSize = maxSize_;
  factor = factor_;
}

void FifoDecimator::Configure(long maxSize_, double factor_, bool isSamples_)
{
  Configure(maxSize_, factor_);
  isSamples = isSamples_;
}

void FifoDecimator::Push(const WDL_TypedBuf<double>& block)
{
  // The decimations leave their output as it was for an empty input: pushing the
  // previous block's values again would be wrong.
  if (block.GetSize() == 0) return;
  if (isSamples) DspUtils::DecimateWaveform(decimated, block, factor);
  else DspUtils::DecimatePeaks(decimated, block, factor);
  DspUtils::Append(values, decimated);
  const int keep = ClampCount(maxSize);
  if (values.GetSize() > keep) DspUtils::DropFront(values, values.GetSize() - keep);
}

void FifoDecimator::Snapshot(WDL_TypedBuf<double>* out) const
{
  if (out) out->Set(values.Get(), values.GetSize());
}
