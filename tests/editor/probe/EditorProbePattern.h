// The editor probe's background: every pixel differs from its neighbours in some channel, so
// a shifted, flipped or swapped image cannot pass for it.
#pragma once

#include <cstdint>

const int kEditorProbeWidth = 456;
const int kEditorProbeHeight = 660;

inline uint32_t EditorProbePattern(int x, int y)
{
  return 0xFF000000u | uint32_t((x * 7 + y) & 255) << 16 | uint32_t((y * 3) & 255) << 8 | uint32_t((x ^ y) & 255);
}
