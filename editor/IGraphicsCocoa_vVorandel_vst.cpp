#include "editor/IGraphicsCocoa_vVorandel_vst.h"

#include "editor/IControl.h"
#include "editor/IGraphicsMac.h"
#include "editor/IGraphicsNSMenu_vVorandel_vst.h"
#include "editor/IPopupMenu.h"
#include "framework/IParam.h"
#include "framework/IPlugBase.h"
#include "platform/base/ViewCoordinates.h"

#include <cstdlib>
#include <cstring>

namespace
{
MouseModifiers ToMods(const ViewModifiers& m)
{
  return MouseModifiers(m.left, m.right, m.shift, m.control, m.option, m.command);
}

unsigned Rgb(const IColor& c)
{
  return unsigned(c.R & 0xFF) << 16 | unsigned(c.G & 0xFF) << 8 | unsigned(c.B & 0xFF);
}
}

bool CocoaFormatter_vVorandel_vst::IsPartialStringValid(const char* text) const
{
  if (!text) return true;
  if (mHasSet)
    for (const char* p = text; *p; ++p)
      if (!std::strchr(mChars.c_str(), *p)) return false;
  if (mMaxLength > 0 && int(std::strlen(text)) > mMaxLength) return false;
  if (mMaxValue > 0 && std::atoi(text) > mMaxValue) return false;
  return true;
}

IGraphicsCocoa_vVorandel_vst::IGraphicsCocoa_vVorandel_vst(IGraphicsMac* graphics, unsigned long parentWindow)
  : mGraphics(graphics)
{
  if (!mGlx.Create(parentWindow, graphics->Width(), graphics->Height(), this)) return;
  // The first frame shows the whole window (a view gets its first reshape when it is placed).
  mJustReshaped = true;
  mTimer.Start(1000.0 / double(graphics->FPS() > 0 ? graphics->FPS() : 25), RepeatingDeadline::NowMs());
}

IGraphicsCocoa_vVorandel_vst::~IGraphicsCocoa_vVorandel_vst()
{
  mTimer.Stop();
  mGlx.Destroy();
}

void IGraphicsCocoa_vVorandel_vst::resetGL()
{
  // Even when our context cannot be made current the GL objects are dropped (no context is
  // current then, so nothing is deleted anywhere): names kept past the context's end would
  // meet another context's objects at the next open.
  mGlx.MakeCurrentForRelease();
  if (mGraphics)
  {
    // Surface first, then the plug-in: the controls' ReleaseGL takes no lock of its own and
    // must not overlap the audio thread's feeds into them.
    WDL_MutexLock surface(&mGraphics->GetMutex());
    IPlugBase* plug = mGraphics->GetPlug();
    WDL_MutexLock plugin(plug ? &plug->GetMutex() : nullptr);
    mGraphics->ReleaseGLResources();
  }
  mGlx.RestoreHostContext();
}

bool IGraphicsCocoa_vVorandel_vst::onIdle()
{
  // A host may idle the editor from inside a call the modal window led to: nothing re-enters.
  if (mModalDepth > 0) return true;
  if (!mGlx.ProcessEvents()) return false;
  if (mTimer.Due(RepeatingDeadline::NowMs())) onTimer();
  return !mGlx.WindowGone();
}

void IGraphicsCocoa_vVorandel_vst::onTimer()
{
  if (!mGraphics || !mTimer.IsRunning()) return;
  IRECT area;
  mGraphics->CollectDirtyArea(&area);
  // With nothing dirty this is the 1 x 1 rectangle at the top-left pixel: every tick draws.
  const int h = mGraphics->Height();
  drawRect(area.L, WindowRowFromEditorRow(area.B, h), area.R - area.L + 1, area.B - area.T + 1);
}

void IGraphicsCocoa_vVorandel_vst::drawRect(int x, int y, int w, int h)
{
  if (mIsResizing || !mGraphics) return;
  IGraphicsMac* g = mGraphics;
  WDL_MutexLock lock(&g->GetMutex());
  if (!mGlx.MakeCurrent())
  {
    mGlx.RestoreHostContext();  // the window is gone; the host's context comes back all the same
    return;
  }
  g->CompositeToWindow(nullptr, false);
  g->CompositeGLOverlays(nullptr, false);
  const int height = g->Height();
  IRECT area(x, EditorEdgeFromWindowEdge(y + h, height), x + w, EditorEdgeFromWindowEdge(y, height));
  g->PaintArea(&area);
  mGlx.SwapBuffers();
  if (mJustReshaped)
  {
    g->CompositeToWindow(nullptr, false);
    g->CompositeGLOverlays(nullptr, false);
    mGlx.SwapBuffers();
    mJustReshaped = false;
  }
  mGlx.RestoreHostContext();
}

void IGraphicsCocoa_vVorandel_vst::setFrameSize(int width, int height)
{
  if (mGraphics)
  {
    WDL_MutexLock lock(&mGraphics->GetMutex());
    mGlx.SetFrameSize(width, height);
  }
  else
    mGlx.SetFrameSize(width, height);
  reshape();
}

void IGraphicsCocoa_vVorandel_vst::createTextEntry(IControl* control, IParam* param, IText* text,
                                                   const char* initialText, int x, int y, int w, int h)
{
  if (!control || mGlx.HasTextField() || !text) return;
  // The bundle's font, drawn by our imaging kit: the field looks the same on every machine.
  WDL_String fontFile;
  mGraphics->FontFileForText(text, &fontFile);
  TextFieldStyle style;
  style.fontName = text->fontName;
  style.fontFile = fontFile.Get();
  style.pixelSize = int(double(text->size) * 0.9);
  style.alignment = text->align == IText::kAlignNear ? 0 : text->align == IText::kAlignFar ? 2 : 1;
  style.foregroundRgb = Rgb(text->entryForeground);
  style.backgroundRgb = Rgb(text->entryBackground);
  const TextFieldFilter* filter = nullptr;
  if (param)
  {
    mFormatter = CocoaFormatter_vVorandel_vst();
    int type = param->Type();
    if (type == IParam::kTypeDouble) mFormatter.setAcceptableCharacterSet("0123456789.-+");
    else if (type == IParam::kTypeBool || type == IParam::kTypeInt || type == IParam::kTypeEnum)
      mFormatter.setAcceptableCharacterSet("0123456789-+");
    mFormatter.setMaximumLength(control->TextEntryLength());
    filter = &mFormatter;
  }
  if (!mGlx.OpenTextField(x, y, w, h, style, initialText, filter)) return;
  mEdParam = param;
  mEdControl = control;
  mGraphics->TextEntryOpened(control);
}

bool IGraphicsCocoa_vVorandel_vst::ShouldEndModal()
{
  return !mGraphics || mGraphics->CloseRequested() || mGlx.WindowGone();
}

IPopupMenu* IGraphicsCocoa_vVorandel_vst::createIPopupMenu(IPopupMenu* menu, int x, int y, int w, int h)
{
  (void)w;
  (void)h;
  if (!menu || !mGraphics || ShouldEndModal()) return nullptr;
  IGraphicsMenuRcvr_vVorandel_vst receiver;
  IGraphicsNSMenu_vVorandel_vst nsMenu;
  nsMenu.initWithIPopupMenuAndReciever(menu, &receiver);
  // 4 pixels below the rectangle's bottom-left corner, turned to the window's top-left origin.
  int rootX = 0, rootY = 0;
  if (!mGlx.ViewToScreen(x, mGraphics->Height() - (y - 4), &rootX, &rootY)) return nullptr;
  MenuWindowStyle style;
  WDL_String font;
  mGraphics->ResourceFilePath(&font, "font.ttf");
  style.fontPath = font.Get();
  MenuWindowChoice choice;
  {
    ModalScope modal(this);
    choice = RunMenuWindow(mGlx.XDisplay(), nsMenu, rootX, rootY, style, mGlx.WindowId(), this);
  }
  if (choice.level) receiver.OnMenuSelection(NSMenuItemRef{choice.level, choice.index});
  const NSMenuItemRef& item = receiver.MenuItem();
  const IGraphicsNSMenu_vVorandel_vst* owner = dynamic_cast<const IGraphicsNSMenu_vVorandel_vst*>(item.menu);
  if (!owner || item.index < 0 || !owner->AssociatedIPopupMenu()) return nullptr;
  IPopupMenu* chosen = owner->AssociatedIPopupMenu();
  chosen->SetChosenItemIdx(item.index);
  return chosen;
}

int IGraphicsCocoa_vVorandel_vst::runAlert(const AlertWindowSpec& spec)
{
  if (ShouldEndModal()) return -1;
  ModalScope modal(this);
  return RunAlertWindow(mGlx.XDisplay(), spec, mGlx.ParentWindowId(), this);
}

void IGraphicsCocoa_vVorandel_vst::closeTextEntry(const char* text)
{
  IControl* control = mEdControl;
  IParam* param = mEdParam;
  // Closed first: applying the value may open another prompt.
  std::string copy = text ? text : "";
  mGlx.CloseTextField();
  mEdControl = nullptr;
  mEdParam = nullptr;
  if (mGraphics && control) mGraphics->TextEntryEnded(control, param, text ? copy.c_str() : nullptr);
}

void IGraphicsCocoa_vVorandel_vst::endUserInput()
{
  closeTextEntry(nullptr);
}

void IGraphicsCocoa_vVorandel_vst::ViewTextEntryEnded(const char* text)
{
  closeTextEntry(text ? text : "");
}

void IGraphicsCocoa_vVorandel_vst::ViewMouseDown(int x, int y, const ViewModifiers& mods, bool rightButton,
                                                 int clickCount)
{
  if (!mGraphics) return;
  mPrevX = x;
  mPrevY = y;
  mDropRelease[rightButton ? 1 : 0] = false;  // a new press: the old release is not coming
  const unsigned modalRuns = mModalRuns;
  // A right double click is a plain mouse-down.
  if (rightButton || clickCount < 2) mGraphics->DispatchMouseDown(x, y, ToMods(mods));
  else mGraphics->DispatchDoubleClick(x, y, ToMods(mods));
  if (modalRuns == mModalRuns || !mGraphics) return;
  // A menu or an alert ran inside the press and took its release: the press ends here, where
  // it began, so every begin of an edit meets its end. A release still to come is dropped.
  mDropRelease[rightButton ? 1 : 0] = mGlx.ButtonHeld(rightButton);
  mGraphics->DispatchMouseUp(x, y, ToMods(mods));
}

void IGraphicsCocoa_vVorandel_vst::ViewMouseUp(int x, int y, const ViewModifiers& mods, bool rightButton)
{
  if (!mGraphics) return;
  if (mDropRelease[rightButton ? 1 : 0])
  {
    mDropRelease[rightButton ? 1 : 0] = false;
    return;
  }
  mPrevX = x;
  mPrevY = y;
  mGraphics->DispatchMouseUp(x, y, ToMods(mods));
}

void IGraphicsCocoa_vVorandel_vst::ViewMouseDragged(int x, int y, const ViewModifiers& mods, bool)
{
  if (!mGraphics) return;
  mPrevX = x;
  mPrevY = y;
  if (!mGlx.HasTextField()) mGraphics->DispatchMouseDrag(x, y, ToMods(mods));
}

void IGraphicsCocoa_vVorandel_vst::ViewMouseMoved(int x, int y, const ViewModifiers& mods)
{
  if (!mGraphics) return;
  mPrevX = x;
  mPrevY = y;
  mGraphics->DispatchMouseOver(x, y, ToMods(mods));
}

void IGraphicsCocoa_vVorandel_vst::ViewScrollWheel(int x, int y, const ViewModifiers& mods, float delta)
{
  if (!mGraphics) return;
  if (mGlx.HasTextField()) endUserInput();
  mPrevX = x;
  mPrevY = y;
  mGraphics->DispatchMouseWheel(x, y, ToMods(mods), delta);
}

bool IGraphicsCocoa_vVorandel_vst::ViewKeyDown(int key, const ViewModifiers& mods)
{
  if (!mGraphics) return false;
  return mGraphics->DispatchKey(mPrevX, mPrevY, key, ToMods(mods));
}

void IGraphicsCocoa_vVorandel_vst::ViewFlagsChanged(const ViewModifiers& mods)
{
  if (!mGraphics) return;
  mGraphics->DispatchKey(mPrevX, mPrevY, kEditorKeyModifiersOnly, ToMods(mods));
}
