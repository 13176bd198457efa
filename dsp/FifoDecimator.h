// Keeps a decimated history of the blocks pushed into it: each block is shortened by a
// fixed factor (as a waveform or as peak magnitudes) and the newest maxSize values are
// kept, oldest first. The engine's channel hooks push on the audio thread; once the kept
// values and the block scratch have reached their working size, a push allocates nothing.
#pragma once

#include "platform/base/WDL_TypedBuf.h"

class FifoDecimator
{
public:
  // values := maxSize zeros.
  FifoDecimator(long maxSize, double factor, bool isSamples);
  // maxSize 0, factor 1: keeps nothing until configured.
  explicit FifoDecimator(bool isSamples);
  virtual ~FifoDecimator();

  // Every kept value := 0; the count stays.
  void Clear();
  // Store the settings; the kept values are trimmed by the next push.
  void Configure(long maxSize, double factor);
  void Configure(long maxSize, double factor, bool isSamples);
  // Decimates the block, appends it and drops the oldest values beyond maxSize. An
  // empty block changes nothing.
  void Push(const WDL_TypedBuf<double>& block);
  // out := a copy of the kept values.
  void Snapshot(WDL_TypedBuf<double>* out) const;

private:
  long maxSize;
  double factor;
  bool isSamples; // true: a waveform; false: magnitudes
  WDL_TypedBuf<double> values;
  WDL_TypedBuf<double> decimated; // the current block after decimation
};
