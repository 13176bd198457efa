/*
 * Paints the frame last given to SetExternalFrame; the control's value plays no part in the
 * choice.
 */
#include "editor/IBitmapControlExt.h"

IBitmapControlExt::IBitmapControlExt(IPlugBase* plug, int x, int y, int paramIdx, FramedBitmap bitmap,
                                     int blendMethod)
  : IBitmapControl(plug, x, y, paramIdx, bitmap, blendMethod)
{
}

IBitmapControlExt::~IBitmapControlExt() = default;

bool IBitmapControlExt::DrawControl(IGraphics* graphics)
{
  // Frames count from 1, so with N = 4 frame 4 is still drawn and 5 is refused.
  if (mExternalFrame > mBitmap.N || !graphics) return false;
  return graphics->PaintBitmapFrame(&mBitmap, &mRect, mExternalFrame, &mBlend);
}

LICE_GLBitmap* IBitmapControlExt::RenderGL(bool draw)
{
  (void)draw;
  return nullptr;
}
