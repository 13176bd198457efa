// Deterministic stimuli shared by the plug-in tests: the same sample at the same index
// whatever the block size, the sample rate or the order in which a test asks.
#pragma once

#include <cmath>
#include <cstdint>

namespace testsignals
{
// Uniform in -0.5..0.5, a different sequence per channel.
inline double Noise(int64_t t, int ch)
{
  uint64_t h = uint64_t(t) * 0x9E3779B97F4A7C15ull + uint64_t(ch + 1) * 0xBF58476D1CE4E5B9ull;
  h ^= h >> 31;
  h *= 0x94D049BB133111EBull;
  h ^= h >> 29;
  return double(h >> 11) / double(1ull << 53) - 0.5;
}

inline double Tone(int64_t t, double rate, double hz, double amp, double phase = 0.0)
{
  return amp * std::sin(6.283185307179586 * hz * double(t) / rate + phase);
}
} // namespace testsignals
