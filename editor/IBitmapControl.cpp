/*
 * Maps a control's value to one frame of a vertically stacked strip and paints it in a rectangle
 * one frame high, sized once at construction.
 */
#include "editor/IBitmapControl.h"

IRECT IBitmapControl::FrameRect(int x, int y, const FramedBitmap& bitmap)
{
  // A count below 1 is taken as one frame, which keeps the division below defined.
  const int frames = bitmap.N > 0 ? bitmap.N : 1;
  return IRECT(x, y, x + bitmap.W, y + bitmap.H / frames);
}

IBitmapControl::IBitmapControl(IPlugBase* plug, int x, int y, int paramIdx, FramedBitmap bitmap,
                               int blendMethod)
  : IControl(plug, FrameRect(x, y, bitmap), paramIdx, IChannelBlend(blendMethod, 1.0f)), mBitmap(bitmap)
{
}

IBitmapControl::~IBitmapControl() = default;

int IBitmapControl::FrameForValue(const FramedBitmap& bitmap, double value)
{
  if (bitmap.N < 2) return 1;
  // The 0.5 rounds to the nearest frame: with N = 5, value 0.5 gives b = 2.5 and frame 3, value 1
  // gives 4.5 and frame 5.
  const double b = double(bitmap.N - 1) * value + 0.5;
  // The comparison also keeps NaN and huge values out of the int conversion.
  if (!(b >= 0.0)) return 1;
  if (b >= double(bitmap.N)) return bitmap.N;
  const int frame = int(b) + 1;
  return frame < bitmap.N ? frame : bitmap.N;
}

bool IBitmapControl::DrawControl(IGraphics* graphics)
{
  if (!graphics) return false;
  return graphics->PaintBitmapFrame(&mBitmap, &mRect, FrameForValue(mBitmap, GetValue()), &mBlend);
}

LICE_GLBitmap* IBitmapControl::RenderGL(bool draw)
{
  (void)draw;
  return nullptr;
}
