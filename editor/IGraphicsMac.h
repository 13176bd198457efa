// The Linux drawing surface. It keeps the name the editor's code knows it by (the desktop
// surface behind IGraphics), but its view is our X11/GLX view (IGraphicsCocoa_vVorandel_vst
// over platform/window): a child window of the host's window with its own OpenGL context,
// opened only when that context offers OpenGL 2.0 with framebuffer objects and rectangle
// textures. It composites the draw bitmap through one texture (the OpenGL steps of a frame)
// and draws the controls' own GPU images over it.
//
// Threads: a host should open, idle and close the editor on its GUI thread, the one that
// opened it; calls from other threads are safe all the same. OpenView and CloseView come
// from effEditOpen/effEditClose without the plug-in mutex (making a window and a context
// takes longer than an audio block may wait) and run under the surface mutex; the OpenGL
// objects are released with the plug-in mutex held as well, because the controls'
// ReleaseGL takes no lock of its own. OnHostIdle comes without the plug-in mutex and runs
// under the surface mutex too, so a close from another thread waits for a frame in
// progress; idles from a thread other than the opener are ignored (the view's window,
// context and events are that thread's). The lock order stays surface first, then
// plug-in. The view pointer is atomic so that IsViewOpen and NativeView may be asked from
// anywhere.
#pragma once

#include "editor/IGraphics.h"

#include <atomic>
#include <pthread.h>

class IGraphicsCocoa_vVorandel_vst;
class LICE_GLBitmap;

// How big the texture DrawTexturedRect draws from is (the values are the mode words).
enum class TexturedRectMode : int
{
  kWindowSizedTexture = 0, // the composite: the whole window's pixels
  kRectSizedTexture = 1    // a control's own image, the size of its rectangle
};

class IGraphicsMac : public IGraphics
{
public:
  IGraphicsMac(IPlugBase* plug, int width, int height, int fps = 0);
  ~IGraphicsMac() override;

  // The bundle identifier (reverse DNS); the factory sets it once. On Linux the bundle is
  // found from the loaded shared object, so it only names the bundle.
  void SetBundleID(const char* id) { mBundleID.Set(id); }
  const char* GetBundleID() const { return mBundleID.Get(); }

  void FinishTextEntry() override;
  void ChangeSize(int width, int height) override;
  bool IsViewOpen() override { return mView.load() != nullptr; }
  const char* BackendName() override { return "Cocoa GUI"; }  // the name callers know
  // Our own modal window over the editor (or alone, without a view).
  int ShowAlert(const char* text, const char* caption, int type) override;
  // Resets the mouse state first (a drag must not go on after the menu), then shows the menu
  // below rect and returns when it closes; null without a view or when nothing was chosen.
  IPopupMenu* RunPopupMenu(IPopupMenu* menu, IRECT* rect) override;
  void OpenTextEntry(IControl* control, IText* text, IRECT* rect, const char* initialText, IParam* param) override;
  void HostExecutablePath(WDL_String* out) override;
  void BundleFolderPath(WDL_String* out) override;
  void DesktopFolderPath(WDL_String* out) override;
  void AppDataFolderPath(WDL_String* out, bool system) override;
  void MusicFolderPath(WDL_String* out) override;
  // The desktop's file dialog (zenity, started without a shell, every argument one argv
  // entry); without it the request ends as cancelled. action 1 saves, anything else opens.
  void AskForFile(WDL_String* file, int action, WDL_String* folder, const char* extensions) override;
  bool AskForColor(int* r, int* g, int* b, const char* prompt) override;
  // A web address (any text containing "http") goes to the desktop's browser, anything else
  // is a file path opened with the desktop's default application when the file exists.
  bool OpenLink(const char* url) override;
  // parentView: the host's X window id. Returns the view, or null when the window cannot be
  // made or its OpenGL is not enough (then nothing is left behind).
  void* OpenView(void* parentView) override;
  // Host-window mode (a child window over a macOS host window) has no meaning on X11:
  // OpenInHostWindow and CloseHostWindow keep the surface's "does nothing".
  void CloseView() override;
  void* NativeView() override { return mView.load(); }
  // The X CLIPBOARD selection as UTF-8 text, waited for at most half a second.
  bool ClipboardText(WDL_String* out) override;
  // A blank cursor over the view; the position is kept and given back on reveal.
  void ConcealCursor() override;
  void RevealCursor() override;
  void RefreshTooltips() override {}
  bool PresentFrame(IRECT*, PresentScope) override { return true; }
  bool ScreenSize(int* width, int* height) override;

  void EnsureGLLoader() override;
  bool CompositeToWindow(IRECT* area, bool update) override;
  bool CompositeGLOverlays(IRECT* ignored, bool draw) override;

  // The redraw timer and the view's events run from here (effEditIdle, effIdle), on the
  // thread that opened the view.
  void OnHostIdle() override;

  // The current context (the view's) offers what the editor needs.
  bool CheckOpenGLSupport();
  // The kernel's release as a version code (see platform/os/OsVersion.h), traced and returned.
  int GetUserOSVersion();

  // Set by CloseView from whichever thread closes, before it waits for the surface: a menu or
  // an alert open on the editor's thread sees it and ends, so the close can go on.
  bool CloseRequested() const { return mCloseRequested.load(); }
  bool CursorHidden() const { return mCursorHidden; }

  // Draws a rectangle of a texture into the bound framebuffer under a projection whose y
  // runs down, as the editor's coordinates do. A window-sized texture is drawn opaque with
  // texture coordinates equal to positions; a rectangle-sized one blends over what is there.
  // A mode outside the two draws nothing.
  void DrawTexturedRect(unsigned texture, IRECT* rect, TexturedRectMode mode);
  void CompositeGLBitmap(LICE_GLBitmap* bitmap, IRECT* rect, TexturedRectMode mode);
  void DrawPixelsToWindow(LICE_IBitmap* bitmap, IRECT* rect);

  IGraphicsCocoa_vVorandel_vst* View() const { return mView.load(); }

private:
  std::atomic<IGraphicsCocoa_vVorandel_vst*> mView{nullptr};
  WDL_String mBundleID;
  // The thread that opened the view (read and written under the surface mutex): idle calls
  // from any other thread are ignored.
  pthread_t mViewThread;
  std::atomic<bool> mCloseRequested{false};
};
