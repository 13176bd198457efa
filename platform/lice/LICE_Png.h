// PNG files through libpng: palette, grey, transparency (tRNS) and 16-bit images are
// expanded into 32-bit 0xAARRGGBB pixels; an image without alpha comes out opaque.
#pragma once

#include "platform/lice/LICE_Bitmap.h"

// Reads a PNG file. With reuse the pixels go into that bitmap (resized) and it is
// returned; otherwise a new LICE_MemBitmap is returned, which the caller owns. Null for a
// missing, unreadable, truncated or corrupt file and for images over 16384 pixels on a
// side or 64 M pixels in all (a reused bitmap is then left as it was).
LICE_IBitmap* LoadPngFile(const char* path, LICE_IBitmap* reuse = nullptr);

// Writes the bitmap as an 8-bit RGBA PNG (or RGB without alpha); false on any failure.
bool WritePngFile(const char* path, LICE_IBitmap* bitmap, bool withAlpha = true);
