// The history handling both spectrogram stores share: a queue of lines that reuses the
// storage of the lines it drops, the three histories (magnitudes, phases, unwrapped phases)
// with their capacity and unwrap flags, the preparation of an incoming line (warp,
// decimation to exactly `height` values) and the phase unwrapping and derivative maths.
//
// A line is a WDL_TypedBuf<double> of `height` values, index = frequency bin, bin 0 lowest;
// index 0 of a history is its oldest line. Once a history has held as many lines as it will
// keep, appending and dropping allocate nothing (the dropped line's buffer takes the next
// line, the scratch copies keep their size), so a store fed at a steady rate is quiet on the
// allocator. No lock: the owner serialises every call.
#pragma once

#include "platform/base/WDL_TypedBuf.h"

#include <vector>

typedef std::vector<WDL_TypedBuf<double>> SpectrogramLineList;

// Decimates a line of more than count values to exactly count (waveform decimation by the
// real factor count / size); shorter lines stay as they are.
void DecimateLineToCount(WDL_TypedBuf<double>& line, int count);

class SpectrogramLineQueue
{
public:
  int Size() const { return mCount; }
  bool Empty() const { return mCount == 0; }
  // 0 = oldest. The index must be in range.
  const WDL_TypedBuf<double>& operator[](int i) const { return mSlots[size_t(Slot(i))]; }
  WDL_TypedBuf<double>& operator[](int i) { return mSlots[size_t(Slot(i))]; }
  const WDL_TypedBuf<double>& Front() const { return (*this)[0]; }
  const WDL_TypedBuf<double>& Back() const { return (*this)[mCount - 1]; }

  // Appends a copy of n values.
  void PushBack(const double* values, int n);
  void PushBack(const WDL_TypedBuf<double>& line) { PushBack(line.Get(), line.GetSize()); }
  void PopFront();
  // Empties the queue; the line storage stays for reuse.
  void Clear();
  void CopyFrom(const SpectrogramLineQueue& other);
  void ToList(SpectrogramLineList& out) const;
  // Replaced by the lines, in order; nothing at all when the list is empty.
  void FromList(const SpectrogramLineList& lines);

private:
  int Slot(int i) const { return int((size_t(mHead) + size_t(i)) % mSlots.size()); }

  std::vector<WDL_TypedBuf<double>> mSlots;
  int mHead = 0;
  int mCount = 0;
};

class SpectrogramLines
{
public:
  // height below 0 counts as 0; capacity 0 or less: no limit.
  SpectrogramLines(int height, int capacity);

  int Height() const { return mHeight; }
  int Capacity() const { return mCapacity; }
  void SetSizes(int height, int capacity);
  int NumLines() const { return mMagnitudes.Size(); }

  // Copies of the inputs, warped when asked (factor k) and decimated to exactly Height()
  // values each; false (outputs untouched) when either input is shorter than Height().
  bool Prepare(const WDL_TypedBuf<double>& magnitudes, const WDL_TypedBuf<double>& phases, bool warp, double warpFactor);
  // The prepared magnitudes, for the owner's own conversion before Append.
  WDL_TypedBuf<double>& PreparedMagnitudes() { return mMagCopy; }
  // Appends the prepared line; the unwrapped history gets one too when withUnwrapped (after
  // the unwrapping the flags ask for). Then every history beyond the capacity drops its
  // oldest line.
  void Append(bool withUnwrapped);

  // Line index of magnitudes and phases (not the unwrapped copy); false when out of range.
  bool GetLine(int index, WDL_TypedBuf<double>& magnitudes, WDL_TypedBuf<double>& phases) const;

  // When the value changes: the unwrapped history is recomputed from the phases with the
  // new flag and the other one.
  void SetUnwrapAcrossLines(bool on);
  void SetUnwrapAlongBins(bool on);
  bool UnwrapAcrossLines() const { return mUnwrapAcrossLines; }
  bool UnwrapAlongBins() const { return mUnwrapAlongBins; }

  void Reset();
  void CopyPhasesToUnwrapped() { mUnwrappedPhases.CopyFrom(mPhases); }

  double MaxUnwrappedPhase(const SpectrogramLineList& lines) const;
  void PhaseDerivatives(SpectrogramLineList& lines) const;
  // line[j] raised by 2pi steps to at least the newest unwrapped line's bin j (itself
  // raised to at least 0); nothing when there is no unwrapped line.
  void UnwrapAgainstPreviousLine(WDL_TypedBuf<double>& line) const;
  void ComputeUnwrappedHistory(SpectrogramLineList& lines, bool acrossLines, bool alongBins) const;

  // Per line, |x[j] - x[j - 1]| with x[-1] = 0.
  static void DerivativeAlongBins(const SpectrogramLineList& lines, SpectrogramLineList& out);
  // Per bin, |line k[j] - line k-1[j]|, line 0 giving 0; each output line as long as the
  // first input line.
  static void DerivativeAcrossLines(const SpectrogramLineList& lines, SpectrogramLineList& out);

  const SpectrogramLineQueue& Magnitudes() const { return mMagnitudes; }
  const SpectrogramLineQueue& Phases() const { return mPhases; }
  const SpectrogramLineQueue& UnwrappedPhases() const { return mUnwrappedPhases; }

private:
  void RecomputeUnwrapped(bool acrossLines, bool alongBins);
  void DropBeyondCapacity(SpectrogramLineQueue& history) const;

  int mHeight;
  int mCapacity;
  bool mUnwrapAcrossLines = false;
  bool mUnwrapAlongBins = false;
  SpectrogramLineQueue mMagnitudes;
  SpectrogramLineQueue mPhases;
  SpectrogramLineQueue mUnwrappedPhases;
  WDL_TypedBuf<double> mMagCopy;
  WDL_TypedBuf<double> mPhaseCopy;
};
