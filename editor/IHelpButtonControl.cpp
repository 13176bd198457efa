/*
 * Keeps a bounded copy of a document path and hands it to the graphics surface on a click.
 */
#include "editor/IHelpButtonControl.h"

#include <cstdio>

IHelpButtonControl::IHelpButtonControl(IPlugBase* plug, int x, int y, FramedBitmap bitmap, const char* documentPath)
  : IBitmapControl(plug, x, y, -1, bitmap, IChannelBlend::kBlendAlpha)
{
  // snprintf returns the full length needed: 1023 fits, 1024 sets mPathCut.
  const int n = std::snprintf(mPath, sizeof(mPath), "%s", documentPath ? documentPath : "");
  mPathCut = n >= int(sizeof(mPath));
}

IHelpButtonControl::~IHelpButtonControl() = default;

void IHelpButtonControl::HandleMouseDown(int x, int y, const MouseModifiers& mods)
{
  if (CanOpen())
    if (IGraphics* graphics = Graphics()) graphics->OpenLink(mPath);
  IControl::HandleMouseDown(x, y, mods);
}
