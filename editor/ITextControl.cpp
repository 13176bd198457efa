/*
 * Stores a string and a text style and paints them through the surface when the control is drawn.
 * The public constructor goes through the protected one with parameter index -1.
 */
#include "editor/ITextControl.h"

#include <cstring>

ITextControl::ITextControl(IPlugBase* plug, IRECT rect, const IText* style, const char* text)
  : ITextControl(plug, rect, -1, style, text)
{
}

ITextControl::ITextControl(IPlugBase* plug, IRECT rect, int paramIdx, const IText* style, const char* text)
  : IControl(plug, rect, paramIdx, IChannelBlend(IChannelBlend::kBlendAlpha, 1.0f))
{
  if (style) mText = *style;
  mStr.Set(text ? text : "");
}

ITextControl::~ITextControl() = default;

bool ITextControl::DrawControl(IGraphics* graphics)
{
  // Tested before the surface, so an empty text counts as drawn even without one.
  if (mStr.GetLength() == 0) return true;
  if (!graphics) return false;
  return graphics->PaintText(&mText, mStr.Get(), &mRect, false);
}

LICE_GLBitmap* ITextControl::RenderGL(bool draw)
{
  (void)draw;
  return nullptr;
}

void ITextControl::ReplaceText(const char* text)
{
  if (!text) text = "";
  // Equal text returns early, which spares a redraw when a caller repeats the same string.
  if (std::strcmp(mStr.Get(), text) == 0) return;
  MarkChanged(false);
  mStr.Set(text);
}
