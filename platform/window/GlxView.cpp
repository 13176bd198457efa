/*
 * Puts an OpenGL window inside a window owned by the host, on an X connection of its own, and
 * turns its X events into calls on a handler. Create builds the window and context, and Destroy
 * takes everything down in reverse dependency order. MakeCurrent remembers the GL context it
 * displaces and RestoreHostContext puts it back, so drawing belongs between the two. The host may
 * remove the window at any moment: X calls therefore run under error traps, and mWindowGone, once
 * set, keeps later calls off the window until Destroy. ProcessEvents collects events first and
 * passes them to Dispatch afterwards.
 */
#include "platform/window/GlxView.h"

#include "platform/window/GlxSetup.h"
#include "platform/window/XConnection.h"
#include "platform/window/XErrorTrap.h"

#include <GL/glew.h>
#include <GL/glx.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

#include <atomic>
#include <cstdlib>
#include <string>
#include <vector>

namespace
{
// Counts view windows and fallback windows. Each is added once the server has accepted it and
// taken off in Destroy.
std::atomic<int> sLiveWindows{0};

// Double-click limits: X reports no click count, so successive presses of one button close
// in time and place count up.
const unsigned long kDoubleClickMs = 400;
const int kDoubleClickSlopPx = 4;

GLXContext Ctx(void* p) { return static_cast<GLXContext>(p); }
XVisualInfo* Vi(void* p) { return static_cast<XVisualInfo*>(p); }
}

int GlxViewLiveWindowCount() { return sLiveWindows.load(); }

bool DefaultScreenSize(int* width, int* height)
{
  Display* d = OpenXDisplay();
  if (!d) return false;
  int screen = DefaultScreen(d);
  if (width) *width = DisplayWidth(d, screen);
  if (height) *height = DisplayHeight(d, screen);
  XCloseDisplay(d);
  return true;
}

// Opens a connection just for this question. On failure the outputs are left alone, and either
// pointer may be null.
bool ScreenPointerPosition(int* x, int* y)
{
  Display* d = OpenXDisplay();
  if (!d) return false;
  Window root = 0, child = 0;
  int rx = 0, ry = 0, wx = 0, wy = 0;
  unsigned mask = 0;
  const bool ok = XQueryPointer(d, DefaultRootWindow(d), &root, &child, &rx, &ry, &wx, &wy, &mask);
  XCloseDisplay(d);
  if (ok && x) *x = rx;
  if (ok && y) *y = ry;
  return ok;
}

GlxView::GlxView() {}

GlxView::~GlxView() { Destroy(); }

// Replaces any earlier view. On success this view's context is left current and the displaced one
// stays saved until RestoreHostContext. A failure at any step undoes the steps before it. The
// handler is only pointed to, so it must outlive the view or the next Destroy.
bool GlxView::Create(unsigned long parentWindow, int width, int height, GlxViewHandler* handler)
{
  Destroy();
  if (!parentWindow || width <= 0 || height <= 0) return false;
  Display* d = OpenXDisplay();
  if (!d) return false;
  mDisplay = d;
  // From here to the close every error of this connection is ours, whenever it arrives
  // (a driver may ask about our window in the middle of a frame).
  mLifetimeTrap = new XErrorTrap(d);
  mParent = parentWindow;
  mWidth = width;
  mHeight = height;
  mHandler = handler;

  bool ok = false;
  {
    // This inner trap judges the steps below one by one, and it ends with the block, before a
    // failed Create closes the connection.
    XErrorTrap trap(d);
    XWindowAttributes parentAttrs;
    bool parentOk = XGetWindowAttributes(d, parentWindow, &parentAttrs) != 0 && !trap.SyncHadError();
    XVisualInfo* vi =
        parentOk ? static_cast<XVisualInfo*>(ChooseGlxVisual(d, XScreenNumberOfScreen(parentAttrs.screen))) : nullptr;
    if (vi)
    {
      mVisualInfo = vi;
      // Kept for the text field, which is given these colour masks when it is opened.
      mVisualMasks[0] = vi->red_mask;
      mVisualMasks[1] = vi->green_mask;
      mVisualMasks[2] = vi->blue_mask;
      Window root = RootWindow(d, vi->screen);
      mColormap = XCreateColormap(d, root, vi->visual, AllocNone);
      XSetWindowAttributes swa = {};
      swa.colormap = mColormap;
      // Visual and depth may differ from the parent's. The window then needs its own colormap and
      // border pixel, because the inherited defaults would make the server refuse it with
      // BadMatch.
      swa.border_pixel = 0;
      swa.background_pixmap = None;  // the view paints every pixel itself
      swa.event_mask = ExposureMask | StructureNotifyMask | ButtonPressMask | ButtonReleaseMask | PointerMotionMask |
                       KeyPressMask | KeyReleaseMask | FocusChangeMask;
      mWindow = XCreateWindow(d, parentWindow, 0, 0, unsigned(width), unsigned(height), 0, vi->depth, InputOutput,
                              vi->visual, CWColormap | CWBorderPixel | CWBackPixmap | CWEventMask, &swa);
      // XCreateWindow returns an id without waiting for the server, so a nonzero id does not show
      // that the window exists. Only the sync does.
      if (trap.SyncHadError()) mWindow = 0;  // the server refused it: there is none
      if (mWindow)
      {
        // Counted before the context is tried, because Destroy lowers the count for any window it
        // finds, including one whose context failed.
        sLiveWindows++;
        if (void* ctx = CreateGlxContext(d, vi, trap))
        {
          mContext = ctx;
          ok = MakeCurrent();
        }
      }
    }
  }
  if (!ok)
  {
    // MakeCurrent may have saved the host's context before it failed. When nothing was saved this
    // does nothing.
    RestoreHostContext();
    Destroy();
  }
  return ok;
}

void GlxView::Show()
{
  if (!mDisplay || mWindowGone) return;
  XErrorTrap trap(mDisplay);
  XMapWindow(mDisplay, mWindow);
  if (trap.SyncHadError()) mWindowGone = true;
}

// Asks the server whether the window still exists. It can only set mWindowGone, never clear it,
// and costs a round trip, so it is called where a failure leaves the question open.
void GlxView::CheckWindowAlive()
{
  if (!mDisplay || !mWindow || mWindowGone) return;
  XErrorTrap trap(mDisplay);
  XWindowAttributes attrs;
  if (!XGetWindowAttributes(mDisplay, mWindow, &attrs) || trap.SyncHadError()) mWindowGone = true;
}

bool GlxView::MakeCurrent()
{
  if (!mDisplay || !mContext) return false;
  GLXContext current = glXGetCurrentContext();
  // Saved only the first time, so repeated calls before RestoreHostContext keep the context that
  // was current originally.
  if (current != Ctx(mContext) && !mSaved)
  {
    mSaved = true;
    mSavedContext = current;
    mSavedDisplay = glXGetCurrentDisplay();
    mSavedDraw = glXGetCurrentDrawable();
    mSavedRead = glXGetCurrentReadDrawable();
  }
  if (mWindowGone) return false;
  // The drawable is compared as well, since the context may be current on the fallback window.
  if (current == Ctx(mContext) && glXGetCurrentDrawable() == mWindow) return true;
  XErrorTrap trap(mDisplay);
  bool ok = glXMakeCurrent(mDisplay, mWindow, Ctx(mContext)) && !trap.SyncHadError();
  if (!ok)
  {
    // After a refusal the window is treated as lost and nothing is left current, so stray GL calls
    // cannot land in another context.
    mWindowGone = true;
    glXMakeCurrent(mDisplay, None, nullptr);
  }
  return ok;
}

// Makes the context current so that GL objects can be freed even after the host has removed the
// window. It tries the real window first, then a 1x1 window of its own. False means that no
// context is current and GL calls have no effect.
bool GlxView::MakeCurrentForRelease()
{
  if (!mDisplay) return false;
  if (!mSaved)
  {
    mSaved = true;
    mSavedContext = glXGetCurrentContext();
    mSavedDisplay = glXGetCurrentDisplay();
    mSavedDraw = glXGetCurrentDrawable();
    mSavedRead = glXGetCurrentReadDrawable();
  }
  CheckWindowAlive();
  if (mContext && !mWindowGone && MakeCurrent()) return true;
  XErrorTrap trap(mDisplay);
  if (mContext && !mFallbackWindow)
  {
    XVisualInfo* vi = Vi(mVisualInfo);
    XSetWindowAttributes swa = {};
    swa.colormap = mColormap;
    swa.border_pixel = 0;
    swa.override_redirect = True;
    // Uses the same visual and depth as the context, since GLX does not bind a context to a
    // drawable that does not match. The window is never mapped, and it is kept for later calls
    // until Destroy.
    mFallbackWindow = XCreateWindow(mDisplay, RootWindow(mDisplay, vi->screen), 0, 0, 1, 1, 0, vi->depth,
                                    InputOutput, vi->visual, CWColormap | CWBorderPixel | CWOverrideRedirect, &swa);
    if (trap.SyncHadError()) mFallbackWindow = 0;
    else sLiveWindows++;
  }
  if (mContext && mFallbackWindow && glXMakeCurrent(mDisplay, mFallbackWindow, Ctx(mContext)) && !trap.SyncHadError())
    return true;
  // Nothing current at all (the host's context is saved and comes back with
  // RestoreHostContext): GL calls now do nothing anywhere.
  glXMakeCurrent(mDisplay, None, nullptr);
  return false;
}

// Ends the borrowing begun by MakeCurrent or MakeCurrentForRelease. Without a saved state it does
// nothing, so it may be called after a failed attempt too.
void GlxView::RestoreHostContext()
{
  if (!mSaved) return;
  mSaved = false;
  if (mDisplay)
  {
    XErrorTrap trap(mDisplay);
    if (mSavedContext && mSavedDisplay)
      glXMakeContextCurrent(static_cast<Display*>(mSavedDisplay), mSavedDraw, mSavedRead, Ctx(mSavedContext));
    else
      glXMakeCurrent(mDisplay, None, nullptr);
  }
  else if (mSavedContext && mSavedDisplay)
  {
    glXMakeContextCurrent(static_cast<Display*>(mSavedDisplay), mSavedDraw, mSavedRead, Ctx(mSavedContext));
  }
  mSavedContext = nullptr;
  mSavedDisplay = nullptr;
}

void GlxView::SwapBuffers()
{
  // Swaps only while this view's context is current. Otherwise the back buffer may not hold a
  // finished frame of ours.
  if (!mDisplay || mWindowGone || glXGetCurrentContext() != Ctx(mContext)) return;
  XErrorTrap trap(mDisplay);
  glXSwapBuffers(mDisplay, mWindow);
  if (trap.SyncHadError()) mWindowGone = true;
}

// Takes the view apart; calling it again is harmless, since mDisplay is null by then. The text
// field and context go before the window, and the connection goes last because every other release
// needs it.
void GlxView::Destroy()
{
  if (!mDisplay) return;
  Display* d = mDisplay;
  XErrorTrap& trap = *mLifetimeTrap;
  // A DestroyNotify still queued tells us the host took our window with its own.
  while (XPending(d))
  {
    XEvent ev;
    XNextEvent(d, &ev);
    if (ev.type == DestroyNotify && ev.xdestroywindow.window == mWindow) mWindowGone = true;
  }
  // Catches a removal whose notice has not reached the queue, so that the window is not destroyed
  // twice.
  CheckWindowAlive();
  if (mTextField)
  {
    delete mTextField;
    mTextField = nullptr;
  }
  if (mContext)
  {
    // A context that is still current is only marked for deletion by glXDestroyContext, so it is
    // released first.
    if (glXGetCurrentContext() == Ctx(mContext)) glXMakeCurrent(d, None, nullptr);
    glXDestroyContext(d, Ctx(mContext));
    mContext = nullptr;
  }
  // Put back the host's context, but never onto our display, which closes below.
  if (mSaved)
  {
    mSaved = false;
    if (mSavedContext && mSavedDisplay && mSavedContext != glXGetCurrentContext())
      glXMakeContextCurrent(static_cast<Display*>(mSavedDisplay), mSavedDraw, mSavedRead, Ctx(mSavedContext));
    mSavedContext = nullptr;
    mSavedDisplay = nullptr;
  }
  if (mWindow)
  {
    if (!mWindowGone) XDestroyWindow(d, mWindow);
    // The count falls even when the host destroyed the window, because it was raised when the
    // window was made.
    sLiveWindows--;
    mWindow = 0;
  }
  if (mBlankCursor)
  {
    XFreeCursor(d, mBlankCursor);
    mBlankCursor = 0;
  }
  if (mFallbackWindow)
  {
    XDestroyWindow(d, mFallbackWindow);
    sLiveWindows--;
    mFallbackWindow = 0;
  }
  if (mColormap)
  {
    XFreeColormap(d, mColormap);
    mColormap = 0;
  }
  if (mVisualInfo)
  {
    XFree(mVisualInfo);
    mVisualInfo = nullptr;
  }
  trap.SyncHadError();
  // Closing syncs once more; any late error of ours must still land in the trap.
  trap.CloseDisplay();
  delete mLifetimeTrap;
  mLifetimeTrap = nullptr;
  mDisplay = nullptr;
  mParent = 0;
  // Reset so that the same object can be used by another Create.
  mWindowGone = false;
  mHandler = nullptr;
  // With the count at 0, the first press in a later window counts as 1 even if it falls close to
  // the last press in this one.
  mClickCount = 0;
}

void GlxView::SetFrameSize(int width, int height)
{
  // X does not accept a window of size zero, so such sizes are ignored and the last good one
  // stays.
  if (width <= 0 || height <= 0) return;
  mWidth = width;
  mHeight = height;
  if (!mDisplay || mWindowGone) return;
  XErrorTrap trap(mDisplay);
  XResizeWindow(mDisplay, mWindow, unsigned(width), unsigned(height));
  if (trap.SyncHadError()) mWindowGone = true;
}

bool GlxView::ViewToScreen(int x, int y, int* rootX, int* rootY)
{
  if (!mDisplay || mWindowGone) return false;
  XErrorTrap trap(mDisplay);
  Window child = 0;
  const Window root = DefaultRootWindow(mDisplay);
  if (!XTranslateCoordinates(mDisplay, mWindow, root, x, y, rootX, rootY, &child) || trap.SyncHadError())
  {
    // The translation can also fail for a window that still exists, so the server is asked before
    // the window is given up.
    CheckWindowAlive();
    return false;
  }
  return true;
}

// Positions are relative to the root window. Null pointers are skipped, and nothing is written
// unless the query succeeded.
bool GlxView::QueryPointer(int* rootX, int* rootY, unsigned* buttonMask)
{
  if (!mDisplay || mWindowGone) return false;
  XErrorTrap trap(mDisplay);
  Window root = 0, child = 0;
  int rx = 0, ry = 0, wx = 0, wy = 0;
  unsigned mask = 0;
  const bool ok = XQueryPointer(mDisplay, mWindow, &root, &child, &rx, &ry, &wx, &wy, &mask) && !trap.SyncHadError();
  if (!ok) return false;
  if (rootX) *rootX = rx;
  if (rootY) *rootY = ry;
  if (buttonMask) *buttonMask = mask;
  return true;
}

// Asks the server for the state at this moment, so the answer does not depend on events still
// waiting in the queue. A failed query reads as not held.
bool GlxView::ButtonHeld(bool rightButton)
{
  unsigned mask = 0;
  if (!QueryPointer(nullptr, nullptr, &mask)) return false;
  return (mask & (rightButton ? Button3Mask : Button1Mask)) != 0;
}

void GlxView::WarpPointer(int rootX, int rootY)
{
  if (!mDisplay) return;
  XErrorTrap trap(mDisplay);
  // With no source window the move is unconditional, and with the root as destination the
  // coordinates are absolute. The view's window is not involved, so mWindowGone need not be
  // tested.
  XWarpPointer(mDisplay, None, DefaultRootWindow(mDisplay), 0, 0, 0, 0, rootX, rootY);
  trap.SyncHadError();
}

bool GlxView::HideCursor()
{
  if (!mDisplay || mWindowGone) return false;
  XErrorTrap trap(mDisplay);
  // The invisible cursor is made once and reused until Destroy. It is one pixel whose mask bit is
  // 0, so nothing is drawn.
  if (!mBlankCursor)
  {
    static const char kNoBits[1] = {0};
    Pixmap empty = XCreateBitmapFromData(mDisplay, mWindow, kNoBits, 1, 1);
    XColor black = {};
    if (empty) mBlankCursor = XCreatePixmapCursor(mDisplay, empty, empty, &black, &black, 0, 0);
    // The pixmap can go at once, because the server keeps what the cursor needs.
    if (empty) XFreePixmap(mDisplay, empty);
  }
  if (mBlankCursor) XDefineCursor(mDisplay, mWindow, mBlankCursor);
  if (trap.SyncHadError())
  {
    CheckWindowAlive();
    return false;
  }
  return mBlankCursor != 0;
}

void GlxView::ShowCursor()
{
  if (!mDisplay || mWindowGone) return;
  XErrorTrap trap(mDisplay);
  // Without a cursor of its own, the window shows its parent's again.
  XUndefineCursor(mDisplay, mWindow);
  trap.SyncHadError();
}

// Allows one field at a time: a second call fails while the first is open. If the server objected
// to anything during construction, the field is deleted again and the view is left without one.
bool GlxView::OpenTextField(int x, int y, int w, int h, const TextFieldStyle& style, const char* text,
                            const TextFieldFilter* filter)
{
  if (!mDisplay || mWindowGone || mTextField) return false;
  XErrorTrap trap(mDisplay);
  mTextField = new TextField(mDisplay, mWindow, x, y, w, h, style, text, filter, mVisualMasks);
  if (trap.SyncHadError())
  {
    delete mTextField;
    mTextField = nullptr;
    return false;
  }
  return true;
}

void GlxView::CloseTextField()
{
  if (!mTextField) return;
  XErrorTrap trap(mDisplay);
  delete mTextField;
  mTextField = nullptr;
  // The view takes the keys again.
  if (!mWindowGone) XSetInputFocus(mDisplay, mWindow, RevertToParent, CurrentTime);
}

bool GlxView::ProcessEvents()
{
  if (!mDisplay) return false;
  // The events are read under the trap and handed out after it: the handlers reach the
  // plug-in (and its mutex), and no other lock may be taken while the trap's is held.
  std::vector<XEvent> events;
  {
    XErrorTrap trap(mDisplay);
    while (XPending(mDisplay))
    {
      XEvent ev;
      XNextEvent(mDisplay, &ev);
      // Only the latest position of a run of motion events matters; a press or a release
      // in between ends the run, so the order of events is kept.
      while (ev.type == MotionNotify && XPending(mDisplay))
      {
        // Peeking leaves an event of another kind in place. Motions 1, 2 and 3, a release and
        // motion 4 are handed on as 3, the release and 4.
        XEvent next;
        XPeekEvent(mDisplay, &next);
        if (next.type != MotionNotify || next.xmotion.window != ev.xmotion.window) break;
        XNextEvent(mDisplay, &ev);
      }
      events.push_back(ev);
    }
    if (trap.SyncHadError()) CheckWindowAlive();
  }
  for (XEvent& ev : events)
  {
    // Tested before each event, because a handler may have destroyed the view or an earlier event
    // may have shown that the window is gone.
    if (mWindowGone || !mDisplay) break;
    Dispatch(&ev);
  }
  return !mWindowGone;
}

// Hands on a key the view has no use for. The copy names the parent as its window, and propagation
// is on, so an ancestor can receive it if the parent does not select keys.
void GlxView::ForwardKeyToParent(XEvent* event)
{
  if (!mDisplay || !mParent) return;
  XErrorTrap trap(mDisplay);
  XEvent copy = *event;
  copy.xkey.window = mParent;
  XSendEvent(mDisplay, mParent, True, KeyPressMask | KeyReleaseMask, &copy);
}

// Reports the end of an edit to the handler as applied or cancelled. It does not delete the field;
// CloseTextField does. With no field open it does nothing, so Dispatch can call it on every click.
void GlxView::EndTextField(TextFieldAction action)
{
  if (!mTextField || !mHandler || action == kTextFieldNone) return;
  // The text is applied only while the view stands: keys lost because the host took its
  // window away are the view's removal, which drops the edit.
  if (action == kTextFieldCommit) CheckWindowAlive();
  if (action == kTextFieldCommit && !mWindowGone)
  {
    // The text is copied first, because the handler may close the field while it is still using
    // the string.
    const std::string text = mTextField->Text();
    mHandler->ViewTextEntryEnded(text.c_str());
  }
  else
    mHandler->ViewTextEntryCancelled();
}

// Sends an event to the text field or to the view, according to its window. Events for other
// windows are dropped.
void GlxView::Dispatch(XEvent* ev)
{
  if (mTextField && ev->xany.window == mTextField->Window())
  {
    // The trap covers only the field's own X work. It is released before EndTextField calls the
    // handler, for the same reason as in ProcessEvents.
    TextFieldAction action;
    {
      XErrorTrap trap(mDisplay);
      action = mTextField->HandleEvent(ev);
    }
    EndTextField(action);
    return;
  }
  if (ev->xany.window != mWindow) return;

  switch (ev->type)
  {
    case DestroyNotify:
      mWindowGone = true;
      return;
    case ConfigureNotify:
      if (mHandler) mHandler->ViewReshaped();
      return;
    case ButtonPress:
    {
      const XButtonEvent& b = ev->xbutton;
      if (!mHandler) return;
      // A click elsewhere in the view takes the focus from the field: editing ends with the
      // text applied, as when the field loses the focus any other way, and the click then
      // goes on to the controls. The wheel drops the field (its handler does).
      if (b.button == Button1 || b.button == Button3) EndTextField(kTextFieldCommit);
      int x, y;
      ViewPointToEditor(b.x, b.y, &x, &y);
      if (b.button == Button4 || b.button == Button5)
      {
        // X reports wheel steps as presses of buttons 4 and 5: up gives 1.0 and down gives -1.0.
        // They return here and so never count as clicks.
        mHandler->ViewScrollWheel(x, y, ViewModifiersForLeftEvent(b.state), b.button == Button4 ? 1.0f : -1.0f);
        return;
      }
      if (b.button != Button1 && b.button != Button3) return;
      if (!mWindowGone)
      {
        XErrorTrap trap(mDisplay);
        XSetInputFocus(mDisplay, mWindow, RevertToParent, CurrentTime);
      }
      // Each press is compared with the one before it, not with the first. Presses at 1000, 1300
      // and 1650 ms in one place count 1, 2 and 3, though the last comes 650 ms after the first.
      bool again = int(b.button) == mLastPressButton && b.time - mLastPressTime <= kDoubleClickMs &&
                   std::abs(b.x - mLastPressX) <= kDoubleClickSlopPx && std::abs(b.y - mLastPressY) <= kDoubleClickSlopPx;
      mClickCount = again ? mClickCount + 1 : 1;
      mLastPressButton = int(b.button);
      mLastPressTime = b.time;
      mLastPressX = b.x;
      mLastPressY = b.y;
      bool right = b.button == Button3;
      mHandler->ViewMouseDown(x, y, right ? ViewModifiersForRightEvent(b.state) : ViewModifiersForLeftEvent(b.state),
                              right, mClickCount);
      return;
    }
    case ButtonRelease:
    {
      const XButtonEvent& b = ev->xbutton;
      if (!mHandler || (b.button != Button1 && b.button != Button3)) return;
      int x, y;
      ViewPointToEditor(b.x, b.y, &x, &y);
      bool right = b.button == Button3;
      mHandler->ViewMouseUp(x, y, right ? ViewModifiersForRightEvent(b.state) : ViewModifiersForLeftEvent(b.state),
                            right);
      return;
    }
    case MotionNotify:
    {
      const XMotionEvent& m = ev->xmotion;
      if (!mHandler) return;
      int x, y;
      ViewPointToEditor(m.x, m.y, &x, &y);
      // When both buttons are held, the drag is reported as the left one's.
      if (m.state & Button1Mask) mHandler->ViewMouseDragged(x, y, ViewModifiersForLeftEvent(m.state), false);
      else if (m.state & Button3Mask) mHandler->ViewMouseDragged(x, y, ViewModifiersForRightEvent(m.state), true);
      else mHandler->ViewMouseMoved(x, y, ViewModifiersForLeftEvent(m.state));
      return;
    }
    case KeyPress:
    case KeyRelease:
    {
      if (!mHandler) return;
      bool pressed = ev->type == KeyPress;
      XKeyEvent plain = ev->xkey;
      // Without this, Ctrl+A would be looked up as the control character 1 instead of the letter.
      // The real modifiers are still taken from the untouched event below.
      plain.state &= ShiftMask | LockMask;  // the characters ignoring modifiers
      char buf[8];
      KeySym sym = 0;
      int n = XLookupString(&plain, buf, sizeof(buf), &sym, nullptr);
      unsigned after = 0;
      KeySym baseSym = XLookupKeysym(&ev->xkey, 0);
      // The state in a key event is the one before the key acted, so pressing Shift does not show
      // Shift yet. The state after it is worked out here, and the modifier key goes no further.
      if (ViewStateAfterModifierKey(baseSym, pressed, ev->xkey.state, &after))
      {
        mHandler->ViewFlagsChanged(ViewModifiersForLeftEvent(after));
        return;
      }
      // Only presses are passed on. The release of an ordinary key ends here.
      if (!pressed) return;
      int key = 0;
      switch (ViewKeyNumberFor(sym, buf, n, &key))
      {
        case kViewKeyDrop: return;
        case kViewKeyPassOn: ForwardKeyToParent(ev); return;
        case kViewKeyDispatch:
          // The handler has the first say, and a key it declines goes to the host's window.
          if (!mHandler->ViewKeyDown(key, ViewModifiersForLeftEvent(ev->xkey.state))) ForwardKeyToParent(ev);
          return;
      }
      return;
    }
    default: return;
  }
}
