// Input dispatch: the view's mouse, wheel and key events, already in editor coordinates,
// go to the control under the pointer, with mouse capture for drags and the begin/end-edit
// notifications around them. Runs on the editor's thread and takes no surface lock; a
// control that changes its parameter takes the plug-in mutex itself.
//
// Edit gestures reach the host balanced: every begin-edit a press (or a double click) sends
// is ended exactly once, by the release wherever it happens, by the next press when the
// release never came, or by the text field the press opened.
#include "editor/IGraphics.h"

#include "editor/IControl.h"
#include "framework/IPlugBase.h"

void IGraphics::ResetMouseState()
{
  mCapture = -1;
  mLastMouseX = -1;
  mLastMouseY = -1;
}

void IGraphics::SetMouseListener(IControl* control)
{
  mMouseListener = control;
}

int IGraphics::ControlIndexAt(int x, int y, bool mouseOver)
{
  if (mCapture >= 0 && mCapture < mControls.GetSize()) return mCapture;
  for (int i = mControls.GetSize() - 1; i >= 0; --i)
  {
    IControl* c = mControls.Get(i);
    if (c->IsHidden() || c->IsMouseTransparent()) continue;
    if (c->IsGrayed() && !(mouseOver && c->MouseOverWhenGrayed())) continue;
    if (c->HitTest(x, y)) return i;
  }
  return -1;
}

void IGraphics::BeginEditGesture(IControl* c)
{
  EndEditGesture(); // a press whose release never arrived
  if (c->ParamIdx() < 0 || !mPlug) return;
  mPlug->BeginParamEdit(c->ParamIdx());
  mEditParam = c->ParamIdx();
}

void IGraphics::EndEditGesture()
{
  const int param = mEditParam;
  mEditParam = -1;
  if (param >= 0 && mPlug) mPlug->EndParamEdit(param);
}

void IGraphics::CaptureForGesture(int idx, int x, int y)
{
  mCapture = idx;
  mLastMouseX = x;
  mLastMouseY = y;
  BeginEditGesture(mControls.Get(idx));
}

void IGraphics::DispatchMouseDown(int x, int y, const MouseModifiers& mods)
{
  if (mMouseListener) mMouseListener->HandleMouseDown(x, y, mods);
  ResetMouseState();
  const int idx = ControlIndexAt(x, y, false);
  if (idx < 0) return;
  CaptureForGesture(idx, x, y);
  mControls.Get(idx)->HandleMouseDown(x, y, mods);
}

void IGraphics::DispatchMouseUp(int x, int y, const MouseModifiers& mods)
{
  if (mMouseListener) mMouseListener->HandleMouseUp(x, y, mods);
  const int idx = ControlIndexAt(x, y, false);
  ResetMouseState();
  if (idx >= 0) mControls.Get(idx)->HandleMouseUp(x, y, mods);
  // Only the gesture a press began is ended: a release without its press sends nothing.
  EndEditGesture();
}

void IGraphics::DispatchMouseDrag(int x, int y, const MouseModifiers& mods)
{
  if (mCapture < 0 || mCapture >= mControls.GetSize()) return;
  if (x == mLastMouseX && y == mLastMouseY) return;
  const int dx = x - mLastMouseX, dy = y - mLastMouseY;
  mLastMouseX = x;
  mLastMouseY = y;
  mControls.Get(mCapture)->HandleMouseDrag(x, y, dx, dy, mods);
}

bool IGraphics::DispatchDoubleClick(int x, int y, const MouseModifiers& mods)
{
  if (mMouseListener) mMouseListener->HandleDoubleClick(x, y, mods);
  ResetMouseState();
  const int idx = ControlIndexAt(x, y, false);
  if (idx < 0) return false;
  IControl* c = mControls.Get(idx);
  // Captured with a gesture of its own, as a press is: the reset a double click makes is
  // framed by a begin-edit here and the end-edit of the release that follows.
  CaptureForGesture(idx, x, y);
  if (c->DoubleClickAsSingle())
  {
    c->HandleMouseDown(x, y, mods);
    return true;
  }
  c->HandleDoubleClick(x, y, mods);
  return false;
}

void IGraphics::DispatchMouseWheel(int x, int y, const MouseModifiers& mods, float delta)
{
  if (mMouseListener) mMouseListener->HandleMouseWheel(x, y, mods, delta);
  const int idx = ControlIndexAt(x, y, false);
  if (idx >= 0) mControls.Get(idx)->HandleMouseWheel(x, y, mods, delta);
}

bool IGraphics::DispatchMouseOver(int x, int y, const MouseModifiers& mods)
{
  if (!mHandleMouseOver) return false;
  if (mMouseListener) mMouseListener->HandleMouseOver(x, y, mods);
  const int idx = ControlIndexAt(x, y, true);
  if (idx >= 0)
  {
    mLastMouseX = x;
    mLastMouseY = y;
    mControls.Get(idx)->HandleMouseOver(x, y, mods);
    if (mMouseOver >= 0 && mMouseOver != idx && mMouseOver < mControls.GetSize())
      mControls.Get(mMouseOver)->HandleMouseOut();
    mMouseOver = idx;
  }
  return mHandleMouseOver;
}

void IGraphics::DispatchMouseOut()
{
  if (mMouseListener) mMouseListener->HandleMouseOut();
  for (int i = 0; i < mControls.GetSize(); ++i) mControls.Get(i)->HandleMouseOut();
  mMouseOver = -1;
}

bool IGraphics::DispatchKey(int x, int y, int key, const MouseModifiers& mods)
{
  const int idx = ControlIndexAt(x, y, false);
  if (idx > 0 && mControls.Get(idx)->HandleKey(x, y, key, mods)) return true;
  return mKeyFallback ? mKeyFallback->HandleKey(x, y, key, mods) : false;
}

void IGraphics::DispatchDrop(const char* path)
{
  if (mDropTarget) mDropTarget->HandleDrop(path);
}

int IGraphics::ParamUnderMouse(int x, int y)
{
  const int idx = ControlIndexAt(x, y, false);
  mLastClickedParam = idx > 0 ? mControls.Get(idx)->ParamIdx() : -1;
  return mLastClickedParam;
}

int IGraphics::TakeLastClickedParam()
{
  const int p = mLastClickedParam;
  mLastClickedParam = -1;
  return p;
}

void IGraphics::TextEntryOpened(IControl* control)
{
  if (!control || mEditParam < 0 || control->ParamIdx() != mEditParam) return;
  mEntryEditParam = mEditParam; // the release leaves it open
  mEditParam = -1;
}

void IGraphics::TextEntryEnded(IControl* control, IParam* param, const char* text)
{
  int gesture = mEntryEditParam;
  mEntryEditParam = -1;
  if (text && control)
  {
    if (gesture < 0 && param && control->ParamIdx() >= 0 && mPlug)
    {
      gesture = control->ParamIdx();
      mPlug->BeginParamEdit(gesture);
    }
    if (param) ApplyTypedValue(control, param, text);
    else control->ApplyEnteredText(text);
  }
  if (gesture >= 0 && mPlug) mPlug->EndParamEdit(gesture);
}
