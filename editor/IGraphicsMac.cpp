#include "editor/IGraphicsMac.h"

#include "editor/IControl.h"
#include "editor/IGraphicsCocoa_vVorandel_vst.h"
#include "editor/LICE_GLBitmap.h"
#include "platform/os/Bundle.h"
#include "platform/os/Paths.h"
#include "platform/os/Spawn.h"
#include "platform/window/GlCapabilities.h"
#include "platform/window/GlxView.h"

#include <cstdio>
#include <cstring>

IGraphicsMac::IGraphicsMac(IPlugBase* plug, int width, int height, int fps)
  : IGraphics(plug, width, height, fps), mViewThread(pthread_self())
{
}

IGraphicsMac::~IGraphicsMac() { CloseView(); }

void IGraphicsMac::FinishTextEntry()
{
  if (IGraphicsCocoa_vVorandel_vst* view = mView) view->endUserInput();
}

void IGraphicsMac::ChangeSize(int width, int height)
{
  if (width == Width() && height == Height()) return;
  IGraphicsCocoa_vVorandel_vst* view = mView;
  if (view) view->setIsResizing(true);
  IGraphics::ChangeSize(width, height);
  if (view)
  {
    view->setFrameSize(width, height);
    view->setIsResizing(false);
  }
}

int IGraphicsMac::ShowAlert(const char* text, const char* caption, int type)
{
  // No desktop dialog is at hand inside a host: the message goes to the host's log and no
  // button counts as chosen, so a caller never proceeds on an answer nobody gave.
  (void) type;
  std::fprintf(stderr, "%s: %s\n", caption ? caption : "", text ? text : "");
  return 0;
}

IPopupMenu* IGraphicsMac::RunPopupMenu(IPopupMenu* menu, IRECT* rect)
{
  (void) menu;
  (void) rect;
  ResetMouseState();
  // This view has no native pop-up menus yet: nothing is chosen.
  return nullptr;
}

void IGraphicsMac::OpenTextEntry(IControl* control, IText* text, IRECT* rect, const char* initialText, IParam* param)
{
  IGraphicsCocoa_vVorandel_vst* view = mView;
  if (!view || !rect) return;
  // The view rectangle is one pixel larger in both directions than the IRECT.
  view->createTextEntry(control, param, text, initialText, rect->L, rect->T, rect->R - rect->L + 1,
                        rect->B - rect->T + 1);
}

void IGraphicsMac::HostExecutablePath(WDL_String* out)
{
  // The bundle's executable: the shared object this code was loaded from.
  BundleExecutablePath(out);
}

void IGraphicsMac::BundleFolderPath(WDL_String* out)
{
  WDL_String folder;
  if (BundleContainerFolder(&folder)) out->Set(folder.Get());
}

void IGraphicsMac::DesktopFolderPath(WDL_String* out)
{
  WDL_String home;
  if (!HomeFolder(&home)) return;
  home.Append("/Desktop");
  out->Set(home.Get());
}

void IGraphicsMac::AppDataFolderPath(WDL_String* out, bool system)
{
  if (system)
  {
    out->Set("/usr/local/share");
    return;
  }
  WDL_String home;
  if (!HomeFolder(&home)) return;
  home.Append("/.local/share");
  out->Set(home.Get());
}

void IGraphicsMac::MusicFolderPath(WDL_String* out)
{
  WDL_String home;
  if (!HomeFolder(&home)) return;
  home.Append("/Music");
  out->Set(home.Get());
}

void IGraphicsMac::AskForFile(WDL_String* file, int action, WDL_String* folder, const char* extensions)
{
  (void) action;
  (void) extensions;
  if (!file) return;
  if (!mView)
  {
    file->Set("");
    return;
  }
  if (folder && folder->GetLength() == 0) folder->Set("~/Desktop");
  // There is no file panel on this desktop layer: the request ends as a cancelled one.
  file->Set("");
}

bool IGraphicsMac::AskForColor(int*, int*, int*, const char*) { return false; }

bool IGraphicsMac::OpenLink(const char* url)
{
  if (!url || !*url) return true;  // nothing to open
  if (std::strstr(url, "http")) return OpenUrlWithDesktop(url);
  return OpenFileWithDesktop(url);
}

bool IGraphicsMac::ClipboardText(WDL_String* out)
{
  // Reading another program's selection needs an event round trip this layer does not do.
  if (out) out->Set("");
  return false;
}

bool IGraphicsMac::ScreenSize(int* width, int* height) { return DefaultScreenSize(width, height); }

bool IGraphicsMac::CheckOpenGLSupport()
{
  GlCapabilities caps;
  if (!QueryGlCapabilities(&caps)) return false;
  if (caps.glewLoaded) mGLLoaderDone = true;
  return caps.SufficientForEditor();
}

void* IGraphicsMac::OpenView(void* parentView)
{
  // Never beside a frame; the wrapper calls this without the plug-in mutex.
  WDL_MutexLock lock(&mMutex);
  if (mView) return mView;
  CloseView();
  unsigned long parent = static_cast<unsigned long>(reinterpret_cast<uintptr_t>(parentView));
  if (!parent) return nullptr;  // an X child window needs the host's window
  IGraphicsCocoa_vVorandel_vst* view = new IGraphicsCocoa_vVorandel_vst(this, parent);
  if (view->Failed())
  {
    delete view;
    return nullptr;
  }
  mView = view;
  mViewThread = pthread_self();
  // The view's context is current from its creation.
  if (CheckOpenGLSupport())
  {
    view->addToSuperview();
    RefreshTooltips();
    view->unbindContext();
    return view;
  }
  // No editor without OpenGL 2.0, framebuffer objects and rectangle textures.
  view->resetGL();
  view->killTimer();
  mView = nullptr;
  view->detach();
  delete view;
  return nullptr;
}

void IGraphicsMac::CloseView()
{
  // Never beside a frame; the wrapper calls this without the plug-in mutex.
  WDL_MutexLock lock(&mMutex);
  if (!mView) return;
  IGraphicsCocoa_vVorandel_vst* view = mView;
  FinishTextEntry();
  view->resetGL();
  view->killTimer();
  mView = nullptr;
  view->detach();
  delete view;  // the window, its context and our connection go with it
}

void IGraphicsMac::OnHostIdle()
{
  // Under the surface mutex, as open and close are: a close on another thread waits for
  // the frame in progress, and the idle after it finds no view. The plug-in mutex, which
  // the event handlers and the frame take, comes second.
  WDL_MutexLock lock(&mMutex);
  IGraphicsCocoa_vVorandel_vst* view = mView;
  if (!view || !pthread_equal(mViewThread, pthread_self())) return;
  if (!view->onIdle())
  {
    // The host destroyed its window under us: the same end as a close, without touching
    // the gone window.
    CloseView();
  }
}
