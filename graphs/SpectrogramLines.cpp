/*
 * Keeps a rolling history of spectrogram lines and derives unwrapped phases from it. An incoming
 * pair of lines passes through Prepare into two scratch buffers, can be altered there by the
 * owner, and is stored by Append, so these calls belong together in that order. The ring queue
 * underneath reuses its slots instead of allocating. Switching an unwrap flag rebuilds the
 * unwrapped history from the raw phases, while the derivative functions work on list copies.
 */
#include "graphs/SpectrogramLines.h"

#include "dsp/DspArithmetic.h"
#include "dsp/DspAxes.h"
#include "dsp/DspResample.h"
#include "dsp/DspSpectral.h"

#include <algorithm>
#include <cmath>

// The factor count / size leaves size * factor just under count for many sizes, and the
// decimation's running sum then misses the last value (which stays a padding zero). A
// nudge far below one value per line keeps every group where it was and lands on count.
void DecimateLineToCount(WDL_TypedBuf<double>& line, int count)
{
  const int size = line.GetSize();
  if (size <= count) return;
  const double factor = double(count) / double(size) * (1.0 + 1e-9);
  DspUtils::DecimateWaveformInPlace(line, factor);
  if (line.GetSize() != count)
  {
    // A result that is one value short, say 511 for a count of 512, is filled up by repeating its
    // last value; one that is too long is cut by the Resize and the loop does nothing.
    const int had = line.GetSize();
    const double last = had > 0 ? line.Get()[had - 1] : 0.0;
    if (line.Resize(count))
      for (int j = had; j < count; j++) line.Get()[j] = last;
  }
}

namespace
{
double RaisedToAtLeast(double x, double reference)
{
  DspUtils::RaisePhaseAbove(x, reference);
  return x;
}
} // namespace

// ---- SpectrogramLineQueue ---------------------------------------------------------------

void SpectrogramLineQueue::PushBack(const double* values, int n)
{
  // A queue without slots takes this path too, before Slot could divide by a size of zero.
  if (size_t(mCount) == mSlots.size())
  {
    // Full: unroll the ring so that the new slot goes at the end.
    std::rotate(mSlots.begin(), mSlots.begin() + mHead, mSlots.end());
    mHead = 0;
    mSlots.emplace_back();
  }
  // Slot(mCount) is the first slot behind the newest line: with 4 slots, head 3 and 2 lines it is
  // (3 + 2) % 4 = 1. Whatever a dropped line left there is overwritten.
  WDL_TypedBuf<double>& slot = mSlots[size_t(Slot(mCount))];
  slot.Set(values, n);
  mCount++;
}

void SpectrogramLineQueue::PopFront()
{
  if (mCount == 0) return;
  mHead = Slot(1);
  mCount--;
  if (mCount == 0) mHead = 0;
}

void SpectrogramLineQueue::Clear()
{
  mHead = 0;
  mCount = 0;
}

void SpectrogramLineQueue::CopyFrom(const SpectrogramLineQueue& other)
{
  // Copying onto itself would empty the source before the loop reads it.
  if (&other == this) return;
  Clear();
  for (int i = 0; i < other.Size(); i++) PushBack(other[i]);
}

void SpectrogramLineQueue::ToList(SpectrogramLineList& out) const
{
  out.resize(size_t(mCount));
  for (int i = 0; i < mCount; i++) out[size_t(i)].Set((*this)[i].Get(), (*this)[i].GetSize());
}

void SpectrogramLineQueue::FromList(const SpectrogramLineList& lines)
{
  if (lines.empty()) return;
  Clear();
  for (const WDL_TypedBuf<double>& line : lines) PushBack(line);
}

// ---- SpectrogramLines -------------------------------------------------------------------

SpectrogramLines::SpectrogramLines(int height, int capacity) : mHeight(std::max(0, height)), mCapacity(capacity) {}

void SpectrogramLines::SetSizes(int height, int capacity)
{
  mHeight = std::max(0, height);
  mCapacity = capacity;
}

bool SpectrogramLines::Prepare(const WDL_TypedBuf<double>& magnitudes, const WDL_TypedBuf<double>& phases, bool warp,
                               double warpFactor)
{
  if (magnitudes.GetSize() < mHeight || phases.GetSize() < mHeight) return false;
  mMagCopy.Set(magnitudes.Get(), magnitudes.GetSize());
  mPhaseCopy.Set(phases.Get(), phases.GetSize());
  if (warp)
  {
    // The warp runs before the decimation, so it works on every input bin and not on bins already
    // merged.
    DspUtils::WarpExponential(mMagCopy, warpFactor);
    DspUtils::WarpExponential(mPhaseCopy, warpFactor);
  }
  DecimateLineToCount(mMagCopy, mHeight);
  DecimateLineToCount(mPhaseCopy, mHeight);
  return true;
}

void SpectrogramLines::Append(bool withUnwrapped)
{
  // The raw phases are stored before the unwrapping changes the scratch line in place; mPhases
  // thus stays the source for every later rebuild.
  mMagnitudes.PushBack(mMagCopy);
  mPhases.PushBack(mPhaseCopy);
  if (withUnwrapped)
  {
    // The new line is pushed only after this step, so the newest unwrapped line is still the
    // previous one.
    if (mUnwrapAcrossLines) UnwrapAgainstPreviousLine(mPhaseCopy);
    if (mUnwrapAlongBins) DspUtils::MakePhasesMonotonic(mPhaseCopy);
    mUnwrappedPhases.PushBack(mPhaseCopy);
  }
  DropBeyondCapacity(mMagnitudes);
  DropBeyondCapacity(mPhases);
  DropBeyondCapacity(mUnwrappedPhases);
}

void SpectrogramLines::DropBeyondCapacity(SpectrogramLineQueue& history) const
{
  if (mCapacity > 0 && history.Size() > mCapacity) history.PopFront();
}

bool SpectrogramLines::GetLine(int index, WDL_TypedBuf<double>& magnitudes, WDL_TypedBuf<double>& phases) const
{
  if (index < 0 || index >= mMagnitudes.Size() || index >= mPhases.Size()) return false;
  magnitudes.Set(mMagnitudes[index].Get(), mMagnitudes[index].GetSize());
  phases.Set(mPhases[index].Get(), mPhases[index].GetSize());
  return true;
}

void SpectrogramLines::SetUnwrapAcrossLines(bool on)
{
  if (on != mUnwrapAcrossLines) RecomputeUnwrapped(on, mUnwrapAlongBins);
  mUnwrapAcrossLines = on;
}

void SpectrogramLines::SetUnwrapAlongBins(bool on)
{
  if (on != mUnwrapAlongBins) RecomputeUnwrapped(mUnwrapAcrossLines, on);
  mUnwrapAlongBins = on;
}

void SpectrogramLines::RecomputeUnwrapped(bool acrossLines, bool alongBins)
{
  // Unwrapping only raises values, so a flag that is switched off can't be undone on the unwrapped
  // lines; the rebuild starts from the raw phases.
  mUnwrappedPhases.CopyFrom(mPhases);
  SpectrogramLineList lines;
  ComputeUnwrappedHistory(lines, acrossLines, alongBins);
  mUnwrappedPhases.FromList(lines);
}

void SpectrogramLines::Reset()
{
  mMagnitudes.Clear();
  mPhases.Clear();
  mUnwrappedPhases.Clear();
}

void SpectrogramLines::UnwrapAgainstPreviousLine(WDL_TypedBuf<double>& line) const
{
  if (mUnwrappedPhases.Empty()) return;
  const WDL_TypedBuf<double>& previous = mUnwrappedPhases.Back();
  const int n = std::min(line.GetSize(), previous.GetSize());
  for (int j = 0; j < n; j++)
  {
    // With a previous value of 7.0, a new 1.0 becomes 1.0 + 2pi = 7.28, while a new 7.5 stays.
    const double r = RaisedToAtLeast(previous.Get()[j], 0.0);
    DspUtils::RaisePhaseAbove(line.Get()[j], r);
  }
}

void SpectrogramLines::ComputeUnwrappedHistory(SpectrogramLineList& lines, bool acrossLines, bool alongBins) const
{
  if (mUnwrappedPhases.Empty()) return;
  mUnwrappedPhases.ToList(lines);
  if (acrossLines && mHeight > 0)
  {
    for (int j = 0; j < mHeight; j++)
    {
      if (j >= lines[0].GetSize()) break;
      double r = RaisedToAtLeast(lines[0].Get()[j], 0.0);
      for (WDL_TypedBuf<double>& line : lines)
      {
        if (j >= line.GetSize()) continue;
        DspUtils::RaisePhaseAbove(line.Get()[j], r);
        // The raised value is carried on, not the raw one: 3.0, 1.0, 0.5 in one bin become 3.0,
        // 7.28, 13.07. A line too short for the bin leaves r as it was.
        r = line.Get()[j];
      }
    }
  }
  if (alongBins)
    for (WDL_TypedBuf<double>& line : lines) DspUtils::MakePhasesMonotonic(line);
}

// Looks only where the growth ends: in the newest line, in the last bin of each line, or with both
// flags in the one corner where the two meet. The lines must already be unwrapped as the flags
// say; with no flag set the result is 0.
double SpectrogramLines::MaxUnwrappedPhase(const SpectrogramLineList& lines) const
{
  if (mUnwrapAcrossLines && mUnwrapAlongBins)
  {
    if (lines.empty() || lines.back().GetSize() == 0) return 0.0;
    return lines.back().Get()[lines.back().GetSize() - 1];
  }
  if (mUnwrapAcrossLines)
  {
    double m = 0.0;
    if (!lines.empty())
      for (int j = 0; j < lines.back().GetSize(); j++) m = std::max(m, lines.back().Get()[j]);
    return m;
  }
  if (mUnwrapAlongBins)
  {
    double m = 0.0;
    for (const WDL_TypedBuf<double>& line : lines)
      if (line.GetSize() > 0) m = std::max(m, line.Get()[line.GetSize() - 1]);
    return m;
  }
  return 0.0;
}

void SpectrogramLines::DerivativeAlongBins(const SpectrogramLineList& lines, SpectrogramLineList& out)
{
  out.resize(lines.size());
  for (size_t k = 0; k < lines.size(); k++)
  {
    const int n = lines[k].GetSize();
    out[k].Resize(n);
    double before = 0.0;
    // The size test in the condition passes over a line whose output could not be sized.
    for (int j = 0; j < n && out[k].GetSize() == n; j++)
    {
      const double x = lines[k].Get()[j];
      out[k].Get()[j] = std::fabs(x - before);
      before = x;
    }
  }
}

void SpectrogramLines::DerivativeAcrossLines(const SpectrogramLineList& lines, SpectrogramLineList& out)
{
  out.resize(lines.size());
  if (lines.empty()) return;
  const int n = lines[0].GetSize();
  for (size_t k = 0; k < lines.size(); k++)
  {
    if (!out[k].Resize(n) && n > 0) continue;
    for (int j = 0; j < n; j++)
    {
      double d = 0.0;
      if (k > 0 && j < lines[k].GetSize() && j < lines[k - 1].GetSize())
        d = std::fabs(lines[k].Get()[j] - lines[k - 1].Get()[j]);
      out[k].Get()[j] = d;
    }
  }
}

void SpectrogramLines::PhaseDerivatives(SpectrogramLineList& lines) const
{
  // Each unwrapping is paired with the derivative in the other direction. Both results are
  // computed before lines is overwritten, because both read it; without a flag the lines stay
  // unchanged.
  SpectrogramLineList a, b;
  if (mUnwrapAcrossLines) DerivativeAlongBins(lines, a);
  if (mUnwrapAlongBins) DerivativeAcrossLines(lines, b);
  if (mUnwrapAcrossLines && mUnwrapAlongBins)
  {
    for (size_t k = 0; k < lines.size(); k++) DspUtils::AddBuffers(a[k], b[k], lines[k]);
  }
  else if (mUnwrapAcrossLines)
    lines.swap(a);
  else if (mUnwrapAlongBins)
    lines.swap(b);
}
