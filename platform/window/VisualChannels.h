// One colour channel of an X visual, given its mask (red_mask, green_mask or blue_mask):
// between the channel's pixel bits and an 8-bit value, in either direction.
#pragma once

#include <cstdint>

// The position of the mask's lowest bit (0 for an empty mask).
inline int VisualMaskShift(unsigned long mask)
{
  int s = 0;
  if (!mask) return 0;
  while (!(mask & 1)) { mask >>= 1; ++s; }
  return s;
}

// An 8-bit value as the channel's bits of a pixel, rounded.
inline unsigned long VisualChannelBits(unsigned v8, unsigned long mask)
{
  if (!mask) return 0;
  const int s = VisualMaskShift(mask);
  const unsigned long maxv = mask >> s;
  return ((unsigned long) (v8 * maxv + 127) / 255) << s;
}

// The channel of a pixel as an 8-bit value, rounded.
inline uint32_t VisualChannelValue(unsigned long px, unsigned long mask)
{
  if (!mask) return 0;
  const int s = VisualMaskShift(mask);
  const unsigned long maxv = mask >> s;
  return uint32_t((((px & mask) >> s) * 255 + maxv / 2) / maxv);
}
