/*
 * Carries one click through three states: asking while the modal dialog is up, chosen once it
 * returns, and idle after CheckDirty has reported the choice.
 */
#include "editor/IFileSelectorControl.h"

IFileSelectorControl::IFileSelectorControl(IPlugBase* plug, IRECT rect, int paramIdx, FramedBitmap bitmap, int action,
                                           const char* folder, const char* extensions)
  : IControl(plug, rect, paramIdx), mBitmap(bitmap), mFolder(folder ? folder : ""), mFile(""),
    mExtensions(extensions ? extensions : ""), mAction(action)
{
}

IFileSelectorControl::~IFileSelectorControl() = default;

void IFileSelectorControl::HandleMouseDown(int x, int y, const MouseModifiers& mods)
{
  IControl::HandleMouseDown(x, y, mods);
  IGraphics* graphics = Graphics();
  if (!mPlug || !graphics) return;
  mState = kAsking;
  MarkChanged(false);
  // Modal: the chosen path lands in the file, its folder in the folder.
  graphics->AskForFile(&mFile, mAction, &mFolder, mExtensions.Get());
  // Any value above 0 falls back to 0: 0 gives 1.0 and stays, 1 gives 2.0 and becomes 0, and 0.5
  // gives 1.5 and becomes 0 too.
  const double next = GetValue() + 1.0;
  SetValue(next > 1.0 ? 0.0 : next);
  mState = kChosen;
  MarkChanged(true);
}

bool IFileSelectorControl::DrawControl(IGraphics* graphics)
{
  if (!graphics) return false;
  if (mState == kAsking) graphics->PaintBitmap(&mBitmap, &mRect, 0, 0, nullptr);
  return true;
}

LICE_GLBitmap* IFileSelectorControl::RenderGL(bool draw)
{
  (void)draw;
  return nullptr;
}

bool IFileSelectorControl::CheckDirty()
{
  // A control still dirty answers here and keeps kChosen, so the extra report comes on the first
  // call that finds it clean.
  if (IsDirty()) return true;
  if (mState != kChosen) return false;
  mState = kIdle;
  return true;
}
