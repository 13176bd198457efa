// The editor's window on Linux: a child window of the host's window with its own colormap and
// an OpenGL (GLX) context, what an OpenGL view inside the host's view is elsewhere. It opens its
// own connection to the X server (the host's is not ours to use), traps every X error of that
// connection, and pumps its events only when asked (on the host's idle calls): no thread.
//
// Everything here runs on the host's GUI thread.
#pragma once

#include "platform/window/TextField.h"
#include "platform/window/ViewInput.h"

typedef struct _XDisplay Display;
union _XEvent;

// Receives the translated events. Positions are editor pixels (see ViewInput.h).
class GlxViewHandler
{
public:
  virtual ~GlxViewHandler() {}
  virtual void ViewMouseDown(int x, int y, const ViewModifiers& mods, bool rightButton, int clickCount) = 0;
  virtual void ViewMouseUp(int x, int y, const ViewModifiers& mods, bool rightButton) = 0;
  virtual void ViewMouseDragged(int x, int y, const ViewModifiers& mods, bool rightButton) = 0;
  virtual void ViewMouseMoved(int x, int y, const ViewModifiers& mods) = 0;
  // Lines: +1 per wheel step up, -1 down.
  virtual void ViewScrollWheel(int x, int y, const ViewModifiers& mods, float delta) = 0;
  // routing kViewKeyPassOn: nothing to offer, the key goes on to the host. Returns whether a
  // control took the key; when not, it goes on to the host's window as well.
  virtual bool ViewKeyDown(int key, const ViewModifiers& mods) = 0;
  virtual void ViewFlagsChanged(const ViewModifiers& mods) = 0;
  // The text field's editing ended: Return, or the field lost the keyboard focus (a click
  // elsewhere in the view, which is dispatched after this, or another window taking the
  // keys). The text is to be applied; the handler closes the field.
  virtual void ViewTextEntryEnded(const char* text) = 0;
  // Escape in the text field, or the field's keys lost to the host destroying its window:
  // the handler closes the field without applying anything.
  virtual void ViewTextEntryCancelled() = 0;
  virtual void ViewReshaped() {}
};

class GlxView
{
public:
  GlxView();
  ~GlxView();  // Destroy
  GlxView(const GlxView&) = delete;
  GlxView& operator=(const GlxView&) = delete;

  // Creates the child window (not yet shown) and the context, and leaves the context current
  // (the host's current context is saved; RestoreHostContext puts it back). On failure
  // nothing is left behind and the host's context is current again.
  bool Create(unsigned long parentWindow, int width, int height, GlxViewHandler* handler);
  // Maps the window inside the host's window.
  void Show();
  // Releases the context, the window, the colormap and the connection. When the host has
  // already destroyed its window (and ours with it) the gone window is not touched.
  void Destroy();
  bool IsCreated() const { return mDisplay != nullptr; }

  unsigned long WindowId() const { return mWindow; }
  unsigned long ParentWindowId() const { return mParent; }
  Display* XDisplay() const { return mDisplay; }
  int Width() const { return mWidth; }
  int Height() const { return mHeight; }

  // Makes our context current on our window, saving the host's current context first.
  // False when the window is gone (nothing is then current of ours).
  bool MakeCurrent();
  // Makes our context current for releasing GL objects: on our window, or, when that is
  // gone, on a hidden window of our own, so the gone window is never touched. False: no
  // context at all is current then (GL calls do nothing), never the host's.
  bool MakeCurrentForRelease();
  // Puts back whatever context the host had current before MakeCurrent.
  void RestoreHostContext();
  void SwapBuffers();

  // The host destroyed its window (DestroyNotify seen, or a request on our window failed).
  bool WindowGone() const { return mWindowGone; }

  // Dispatches every pending event to the handler. Returns false once the window is gone.
  bool ProcessEvents();

  void SetFrameSize(int width, int height);

  // The view's pixel (x, y) in screen (root) coordinates; false when the window is gone.
  bool ViewToScreen(int x, int y, int* rootX, int* rootY);
  // The pointer on the screen and X's button mask bits; false when the window is gone.
  bool QueryPointer(int* rootX, int* rootY, unsigned* buttonMask);
  bool ButtonHeld(bool rightButton);
  void WarpPointer(int rootX, int rootY);
  // A blank cursor over the view (and over whatever a press in it drags across): the cursor
  // hidden. False when it cannot be set. ShowCursor puts the default cursor back.
  bool HideCursor();
  void ShowCursor();

  // The value field: a child window over the view at (x, y, w, h) in view pixels.
  bool OpenTextField(int x, int y, int w, int h, const TextFieldStyle& style, const char* text,
                     const TextFieldFilter* filter);
  void CloseTextField();
  bool HasTextField() const { return mTextField != nullptr; }
  TextField* OpenField() const { return mTextField; }

  // Tests drive the translation without a server round trip.
  void DispatchEventForTesting(_XEvent* event) { Dispatch(event); }

private:
  void Dispatch(_XEvent* event);
  // Hands the field's end to the handler: commit (unless the window is gone) or cancel.
  void EndTextField(TextFieldAction action);
  void CheckWindowAlive();
  void ForwardKeyToParent(_XEvent* event);

  Display* mDisplay = nullptr;
  class XErrorTrap* mLifetimeTrap = nullptr;
  unsigned long mParent = 0;
  unsigned long mWindow = 0;
  unsigned long mFallbackWindow = 0;   // hidden, for releasing GL objects after the host's window went
  unsigned long mColormap = 0;
  unsigned long mBlankCursor = 0;
  void* mVisualInfo = nullptr;         // XVisualInfo*
  void* mContext = nullptr;            // GLXContext
  unsigned long mVisualMasks[3] = {0, 0, 0};
  int mWidth = 0, mHeight = 0;
  bool mWindowGone = false;
  GlxViewHandler* mHandler = nullptr;
  TextField* mTextField = nullptr;

  // The host's context saved by MakeCurrent.
  bool mSaved = false;
  void* mSavedDisplay = nullptr;
  void* mSavedContext = nullptr;
  unsigned long mSavedDraw = 0, mSavedRead = 0;

  // Click counting (X has no click count of its own).
  unsigned long mLastPressTime = 0;
  int mLastPressButton = 0, mLastPressX = 0, mLastPressY = 0, mClickCount = 0;
};

// The default screen's size in pixels; false without a display.
bool DefaultScreenSize(int* width, int* height);
// Where the pointer is on the default screen; false without a display.
bool ScreenPointerPosition(int* x, int* y);

// Process-wide count of GlxView windows alive (created and not yet destroyed); tests check it
// after opening and closing editors.
int GlxViewLiveWindowCount();
