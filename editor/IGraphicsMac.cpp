#include "editor/IGraphicsMac.h"

#include "editor/IControl.h"
#include "editor/IGraphicsCocoa_vVorandel_vst.h"
#include "editor/LICE_GLBitmap.h"
#include "framework/IPlugBase.h"
#include "framework/TextTimeUtils.h"
#include "platform/os/Bundle.h"
#include "platform/os/OsVersion.h"
#include "platform/os/Paths.h"
#include "platform/os/Spawn.h"
#include "platform/window/AlertWindow.h"
#include "platform/window/Clipboard.h"
#include "platform/window/GlCapabilities.h"
#include "platform/window/GlxView.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace
{
// A leading "~" as the home folder (the dialog program does not expand it).
std::string ExpandHome(const char* path)
{
  WDL_String home;
  if (path && path[0] == '~' && (path[1] == '/' || path[1] == '\0') && HomeFolder(&home))
    return std::string(home.Get()) + (path + 1);
  return path ? path : "";
}

// Ends the file dialog's wait when the host closes the editor.
class CloseStop : public SpawnStop
{
public:
  explicit CloseStop(IGraphicsMac* g) : mGraphics(g) {}
  bool ShouldStop() override { return mGraphics->CloseRequested(); }

private:
  IGraphicsMac* mGraphics;
};
}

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
  AlertWindowSpec spec;
  spec.caption = caption ? caption : "";
  spec.text = text ? text : "";
  // Default button first, then the alternate, then the other.
  switch (type)
  {
    case 4: spec.buttons = {"Yes", "No"}; break;
    case 3: spec.buttons = {"Yes", "No", "Cancel"}; break;
    case 1: spec.buttons = {"OK", "Cancel"}; break;
    default: spec.buttons = {"OK"}; break;
  }
  WDL_String font;
  ResourceFilePath(&font, "font.ttf");
  spec.fontPath = font.Get();
  int chosen = -1;
  {
    WDL_MutexLock lock(&mMutex);  // a close waits for the alert (and ends it)
    IGraphicsCocoa_vVorandel_vst* view = mView.load();
    chosen = view ? view->runAlert(spec) : RunAlertWindow(nullptr, spec, 0, nullptr);
  }
  static const int kResults[] = {1, 7, 2};
  return chosen >= 0 && chosen < 3 ? kResults[chosen] : 0;
}

IPopupMenu* IGraphicsMac::RunPopupMenu(IPopupMenu* menu, IRECT* rect)
{
  ResetMouseState();
  WDL_MutexLock lock(&mMutex);  // a close waits for the menu (and ends it)
  IGraphicsCocoa_vVorandel_vst* view = mView.load();
  if (!view || !menu || !rect) return nullptr;
  // The view rectangle: origin at the bottom left, one pixel larger both ways.
  return view->createIPopupMenu(menu, rect->L, Height() - rect->B - 1, rect->R - rect->L + 1, rect->B - rect->T + 1);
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
  if (!file) return;
  if (!mView)
  {
    file->Set("");
    return;
  }
  const std::string initialName = file->Get();
  WDL_String start;
  if (folder && folder->GetLength() > 0) start.Set(folder->Get());
  else
  {
    start.Set("~/Desktop");
    if (folder) folder->Set("~/Desktop");
  }
  file->Set("");

  // Every argument is one argv entry, and each one starts with "--": neither a file name nor
  // an extension can be read as an option or reach a shell.
  std::vector<std::string> args = {"--file-selection", "--title=" + std::string(action == 1 ? "Save" : "Open")};
  if (action == 1)
  {
    args.push_back("--save");
    args.push_back("--confirm-overwrite");
  }
  std::string where = ExpandHome(start.Get());
  if (!where.empty() && where.back() != '/') where.push_back('/');
  args.push_back("--filename=" + where + initialName);
  std::string patterns;
  for (const char* p = extensions ? extensions : ""; *p;)
  {
    const char* end = std::strchr(p, ' ');
    const size_t n = end ? size_t(end - p) : std::strlen(p);
    if (n > 0) patterns += (patterns.empty() ? "" : " ") + std::string("*.") + std::string(p, n);
    p += n;
    while (*p == ' ') ++p;
  }
  if (!patterns.empty()) args.push_back("--file-filter=" + patterns);
  std::vector<const char*> argv;
  for (const std::string& a : args) argv.push_back(a.c_str());

  std::string answer;
  bool ok = false;
  {
    WDL_MutexLock lock(&mMutex);  // a close waits for the dialog (and ends it)
    IGraphicsCocoa_vVorandel_vst::ModalScope modal(mView.load());
    CloseStop stop(this);
    ok = RunForOutput("zenity", argv.data(), int(argv.size()), &answer, &stop);
  }
  while (!answer.empty() && (answer.back() == '\n' || answer.back() == '\r')) answer.pop_back();
  if (!ok || answer.empty() || answer[0] != '/') return;  // cancelled, or no dialog program
  file->Set(answer.c_str());
  if (folder)
  {
    folder->Set(answer.c_str());
    folder->SetLength(int(answer.rfind('/')) + 1);  // its folder, with the "/"
  }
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
  std::string text;
  const bool ok = ReadClipboardText(&text);
  if (out) out->Set(ok ? text.c_str() : "");
  return ok;
}

void IGraphicsMac::ConcealCursor()
{
  if (mCursorHidden) return;
  int x = -1, y = -1;
  if (IGraphicsCocoa_vVorandel_vst* view = mView.load())
  {
    view->glxView().QueryPointer(&x, &y, nullptr);
    if (view->glxView().HideCursor()) mCursorHidden = true;
  }
  else
    ScreenPointerPosition(&x, &y);
  // Root coordinates already count from the top of the screen.
  mSavedCursorX = x;
  mSavedCursorY = y;
}

void IGraphicsMac::RevealCursor()
{
  if (!mCursorHidden) return;
  if (IGraphicsCocoa_vVorandel_vst* view = mView.load())
  {
    view->glxView().WarpPointer(mSavedCursorX, mSavedCursorY);
    view->glxView().ShowCursor();
  }
  mCursorHidden = false;
}

int IGraphicsMac::GetUserOSVersion()
{
  const int code = OsVersionCode();
  TraceEvent("GetUserOSVersion", __LINE__, "%x", code);
  return code;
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
  mCloseRequested.store(false);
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
  // First the word, then the wait: a menu or an alert holding the surface ends on it.
  mCloseRequested.store(true);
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
