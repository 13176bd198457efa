/*
 * Draws a knob as one frame of a bitmap strip. IBitmapControl's helpers supply both the rectangle
 * and the frame number, so the two classes agree on the strip's layout.
 */
#include "editor/IKnobMultiControl.h"

#include "editor/IBitmapControl.h"

IKnobMultiControl::IKnobMultiControl(IPlugBase* plug, int x, int y, int paramIdx, FramedBitmap bitmap, int direction,
                                     double gearing)
  : IKnobControl(plug, IBitmapControl::FrameRect(x, y, bitmap), paramIdx, direction, gearing), mBitmap(bitmap)
{
}

IKnobMultiControl::~IKnobMultiControl() = default;

bool IKnobMultiControl::DrawControl(IGraphics* graphics)
{
  if (!graphics) return false;
  return graphics->PaintBitmapFrame(&mBitmap, &mRect, IBitmapControl::FrameForValue(mBitmap, GetValue()), &mBlend);
}

LICE_GLBitmap* IKnobMultiControl::RenderGL(bool draw)
{
  (void)draw;
  // With no GPU image, CompositeGLOverlays passes over this control.
  return nullptr;
}
