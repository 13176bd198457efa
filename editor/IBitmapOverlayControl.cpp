/*
 * Ties the hit area to the on/off state by rewriting mTargetRect, which IControl::HitTest reads,
 * on each paint.
 */
#include "editor/IBitmapOverlayControl.h"

IBitmapOverlayControl::IBitmapOverlayControl(IPlugBase* plug, int x, int y, int paramIdx, FramedBitmap bitmap,
                                             IRECT overlayTarget, int blendMethod)
  : ISwitchControl(plug, x, y, paramIdx, bitmap, blendMethod), mOverlayTarget(overlayTarget)
{
}

IBitmapOverlayControl::~IBitmapOverlayControl() = default;

bool IBitmapOverlayControl::DrawControl(IGraphics* graphics)
{
  // The hit area follows the value only once the control is painted, so a change of value must
  // lead to a repaint.
  if (GetValue() < 0.5)
  {
    mTargetRect = mOverlayTarget;
    return true;
  }
  mTargetRect = mRect;
  return IBitmapControl::DrawControl(graphics);
}

LICE_GLBitmap* IBitmapOverlayControl::RenderGL(bool draw)
{
  (void)draw;
  return nullptr;
}
