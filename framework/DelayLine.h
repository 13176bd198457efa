// Pass-through delay of the plug-in base (used when a plug-in passes audio through with
// a latency). Sized by SetLength, outside the audio thread.
#pragma once

#include "platform/base/WDL_TypedBuf.h"

#include <cstdint>

class DelayLine
{
public:
  DelayLine(int nInputs, int nChannels);

  // length := frames; the buffer is resized to frames x channels doubles and zeroed.
  // Allocates: call it outside processing.
  void SetLength(int frames);
  // Each frame reads one past the write position before writing there, so a length of
  // L >= 2 delays by L - 1 frames, a length of 1 by one frame; 0 passes the input
  // through. Channels beyond the inputs take input 0, and silence without inputs.
  void Process(double** inputs, double** outputs, int nFrames);

  int64_t Length() const { return mLength; }

private:
  WDL_TypedBuf<double> mBuffer;
  int64_t mWritePos = 0;
  int mInputs = 0;
  int mChannels = 0;
  int64_t mLength = 0;
};
