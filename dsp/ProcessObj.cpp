/*
 * Supplies the default hooks of one engine channel: most do nothing, while OnFrame and
 * OnFrameToWindow push into two decimated histories that the getters copy out. Setup stores the
 * settings and ends in Restart, which zeroes both histories. SetTracking decides how much later
 * pushes keep.
 */
#include "dsp/ProcessObj.h"

ProcessObj::ProcessObj(int bufferSize_) : bufferSize(bufferSize_) {}

ProcessObj::~ProcessObj() {}

void ProcessObj::Setup(int bufferSize_, int overlapping_, int oversampling_, double sampleRate_)
{
  // Each setting is judged alone: Setup(0, 4, 2, 44100.7) keeps the old bufferSize but stores 4, 2
  // and 44100.
  if (bufferSize_ > 0) bufferSize = bufferSize_;
  if (overlapping_ > 0) overlapping = overlapping_;
  if (oversampling_ > 0) oversampling = oversampling_;
  // A rate beyond the int range (or infinite) is no rate: converting it would be undefined.
  if (sampleRate_ > 0 && sampleRate_ < 2147483648.0) sampleRate = int(sampleRate_);
  // Virtual and last, so a subclass's Restart already sees the new settings.
  Restart();
}

void ProcessObj::Restart()
{
  inputTracker.Clear();
  outputTracker.Clear();
}

void ProcessObj::OnHostInput(WDL_TypedBuf<double>*, WDL_TypedBuf<double>*) {}

void ProcessObj::OnFrame(WDL_TypedBuf<double>* frame, WDL_TypedBuf<double>*)
{
  if (frame) inputTracker.Push(*frame);
}

void ProcessObj::OnWindowedFrame(WDL_TypedBuf<double>*, WDL_TypedBuf<double>*) {}

void ProcessObj::OnSpectrum(WDL_TypedBuf<ComplexBin>*, WDL_TypedBuf<ComplexBin>*) {}

void ProcessObj::OnInverseFrame(WDL_TypedBuf<double>*, WDL_TypedBuf<double>*) {}

void ProcessObj::OnFrameToWindow(WDL_TypedBuf<double>* outputFrame, WDL_TypedBuf<double>*)
{
  if (outputFrame) outputTracker.Push(*outputFrame);
}

void ProcessObj::OnWindowedOutput(WDL_TypedBuf<double>*, WDL_TypedBuf<double>*) {}

void ProcessObj::OnHopOutput(WDL_TypedBuf<double>*) {}

void ProcessObj::SetTracking(int maxPoints, double decimation, bool trackInput_, bool trackOutput_)
{
  trackInput = trackInput_;
  trackOutput = trackOutput_;
  // A cleared flag leaves its tracker's earlier limits in force, so a history once configured goes
  // on recording.
  if (trackInput) inputTracker.Configure(maxPoints, decimation);
  if (trackOutput) outputTracker.Configure(maxPoints, decimation);
}

void ProcessObj::GetTrackedInput(WDL_TypedBuf<double>* out) { inputTracker.Snapshot(out); }

void ProcessObj::GetTrackedOutput(WDL_TypedBuf<double>* out) { outputTracker.Snapshot(out); }
