// Shared value types of the spectral library.
#pragma once

#include "platform/base/WDL_TypedBuf.h"

#include <vector>

// One complex spectrum value. A spectrum is a WDL_TypedBuf<ComplexBin> in natural bin
// order, scaled 1/N by the forward transform.
struct ComplexBin
{
  double re;
  double im;
};

// One sample buffer per channel, owned by the list.
typedef std::vector<WDL_TypedBuf<double>> ChannelBuffers;
// Buffers owned elsewhere; the receiver may change them in place.
typedef std::vector<WDL_TypedBuf<double>*> ChannelBufferRefs;
// Spectra owned by the engine's channels; changes are resynthesised.
typedef std::vector<WDL_TypedBuf<ComplexBin>*> SpectrumRefs;
// Copies of spectra (the side-chain's); changes to them are dropped.
typedef std::vector<WDL_TypedBuf<ComplexBin>> SpectrumCopies;
