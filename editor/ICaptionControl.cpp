/*
 * Builds its text from the bound parameter inside DrawControl, then leaves the painting to
 * ITextControl. Clicks only open the prompt and never change the value themselves, apart from the
 * base's Alt reset.
 */
#include "editor/ICaptionControl.h"

#include "framework/IParam.h"

ICaptionControl::ICaptionControl(IPlugBase* plug, IRECT rect, int paramIdx, const IText* style, bool showLabel)
  : ITextControl(plug, rect, paramIdx, style, ""), mShowLabel(showLabel)
{
}

ICaptionControl::~ICaptionControl() = default;

void ICaptionControl::HandleMouseDown(int x, int y, const MouseModifiers& mods)
{
  IControl::HandleMouseDown(x, y, mods);
  // The base opened the prompt for a right-click (or command-click) already.
  if (!mods.R) AskForValue();
}

bool ICaptionControl::HandleDoubleClick(int x, int y, const MouseModifiers& mods)
{
  (void)x;
  (void)y;
  (void)mods;
  // The base's double click is not called, since it would reset the value.
  AskForValue();
  return true;
}

bool ICaptionControl::DrawControl(IGraphics* graphics)
{
  // Without a parameter the text already in mStr is drawn.
  if (IParam* param = BoundParam())
  {
    char value[IParam::kTextSize];
    param->FormatValue(false, value, true, param->Value());
    // Written straight into mStr without MarkChanged, so painting does not mark the control again.
    mStr.Set(value, IParam::kTextSize);
    if (mShowLabel)
    {
      mStr.Append(" ");
      mStr.Append(param->LabelText());
    }
  }
  return ITextControl::DrawControl(graphics);
}

LICE_GLBitmap* ICaptionControl::RenderGL(bool draw)
{
  (void)draw;
  return nullptr;
}
