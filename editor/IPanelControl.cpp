/*
 * Paints one colour over the surface's current clip rectangle; the control's own rectangle does
 * not limit the fill.
 */
#include "editor/IPanelControl.h"

IPanelControl::IPanelControl(IPlugBase* plug, IRECT rect, const IColor* colour)
  : IControl(plug, rect, -1, IChannelBlend(IChannelBlend::kBlendAlpha, 1.0f)), mColor(colour ? *colour : StockBlack)
{
}

IPanelControl::~IPanelControl() = default;

bool IPanelControl::DrawControl(IGraphics* graphics)
{
  if (!graphics) return false;
  IRECT area = graphics->ClipRect();
  // The paint call's result is not passed on.
  graphics->PaintFilledRect(&mColor, &area, &mBlend);
  return true;
}

LICE_GLBitmap* IPanelControl::RenderGL(bool draw)
{
  (void)draw;
  return nullptr;
}
