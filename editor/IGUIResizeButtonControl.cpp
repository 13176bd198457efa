/*
 * Turns a click into a resize request to the plug-in, through a static helper that touches no
 * button and so can outlive the one that called it.
 */
#include "editor/IGUIResizeButtonControl.h"

#include "framework/IPlugBase.h"

IGUIResizeButtonControl::IGUIResizeButtonControl(IPlugBase* plug, int x, int y, int paramIdx, FramedBitmap bitmap,
                                                 int width, int height, int blendMethod)
  : IButtonControl(plug, x, y, paramIdx, bitmap, blendMethod), mWidth(width), mHeight(height)
{
}

IGUIResizeButtonControl::~IGUIResizeButtonControl() = default;

bool IGUIResizeButtonControl::ResizeEditorOf(IPlugBase* plug, int width, int height)
{
  if (!plug) return false;
  IEditorSurface* editor = plug->GetGUI();
  // Compared before ResizeEditor, which may replace the old size. An 800x600 editor asked for
  // 800x600 gives false, yet both plug-in calls below still run.
  const bool changes = editor && (editor->Width() != width || editor->Height() != height);
  plug->BeforeEditorResize();
  plug->ResizeEditor(width, height);
  return changes;
}

void IGUIResizeButtonControl::HandleMouseDown(int x, int y, const MouseModifiers& mods)
{
  IControl::HandleMouseDown(x, y, mods);
  // Copied out first: the resize deletes this button.
  IPlugBase* plug = mPlug;
  ResizeEditorOf(plug, mWidth, mHeight);
}
