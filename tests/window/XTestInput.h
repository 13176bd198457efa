// Real input for tests under X: the pointer moved and buttons and keys pressed through the
// XTest extension on a connection of the test's own, as a person would, and the top-level
// windows the plug-in puts on screen found by their name.
#pragma once

#include "platform/window/XConnection.h"
#include "tests/window/IgnoreXErrors.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <chrono>
#include <cstring>
#include <string>
#include <thread>

// Place and size of a window that is a direct child of the root, so x and y are screen pixels that
// can go straight to XTestInput::MoveTo.
struct ScreenBox
{
  int x = 0, y = 0, w = 0, h = 0;
  unsigned long window = 0;
  int CentreX() const { return x + w / 2; }
};

class XTestInput
{
public:
  XTestInput() : mDisplay(OpenXDisplay()) {}
  ~XTestInput()
  {
    if (mDisplay) XCloseDisplay(mDisplay);
  }
  XTestInput(const XTestInput&) = delete;
  XTestInput& operator=(const XTestInput&) = delete;

  // Check this before any other call: the constructor may leave mDisplay null, and the other
  // methods use it unchecked. The four numbers the query returns are not needed.
  bool Ok() const
  {
    int a, b, c, d;
    return mDisplay && XTestQueryExtension(mDisplay, &a, &b, &c, &d);
  }
  Display* XDisplay() const { return mDisplay; }

  // Screen -1 means the one the pointer is on. CurrentTime is 0, which XTest takes as a delay of
  // no milliseconds.
  void MoveTo(int x, int y)
  {
    XTestFakeMotionEvent(mDisplay, -1, x, y, CurrentTime);
    Settle();
  }
  // A pressed button stays down until the matching call with false, so a drag is Button, MoveTo,
  // Button.
  void Button(int button, bool down)
  {
    XTestFakeButtonEvent(mDisplay, unsigned(button), down ? True : False, CurrentTime);
    Settle();
  }
  void Click(int x, int y, int button = 1)
  {
    MoveTo(x, y);
    Button(button, true);
    Button(button, false);
  }
  void Key(KeySym sym)
  {
    const KeyCode code = XKeysymToKeycode(mDisplay, sym);
    XTestFakeKeyEvent(mDisplay, code, True, CurrentTime);
    XTestFakeKeyEvent(mDisplay, code, False, CurrentTime);
    Settle();
  }
  void PointerAt(int* x, int* y)
  {
    Window root, child;
    int wx, wy;
    unsigned mask;
    XQueryPointer(mDisplay, DefaultRootWindow(mDisplay), &root, &child, x, y, &wx, &wy, &mask);
  }

  // The first viewable top-level window with that name, waited for up to timeoutMs.
  bool WaitForWindow(const char* name, int timeoutMs, ScreenBox* out)
  {
    // The loop tests the clock after looking, so even a timeout of 0 looks once.
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    do
    {
      if (FindWindow(name, out)) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    } while (std::chrono::steady_clock::now() < end);
    return false;
  }
  // Waits until no viewable top-level window has that name.
  bool WaitForNoWindow(const char* name, int timeoutMs)
  {
    ScreenBox box;
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    do
    {
      if (!FindWindow(name, &box)) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    } while (std::chrono::steady_clock::now() < end);
    return false;
  }
  int CountWindows(const char* name)
  {
    int n = 0;
    // Returning false keeps the scan going, so every match is counted.
    ForEachNamed(name, [&](const ScreenBox&) {
      ++n;
      return false;
    });
    return n;
  }
  bool FindWindow(const char* name, ScreenBox* out)
  {
    return ForEachNamed(name, [&](const ScreenBox& b) {
      *out = b;
      return true;
    });
  }

private:
  // Calls f for each viewable child of the root with that name until f returns true, and tells
  // whether it did.
  template <class F>
  bool ForEachNamed(const char* name, F f)
  {
    Window root = DefaultRootWindow(mDisplay), parent = 0, *children = nullptr;
    unsigned n = 0;
    // Other programs can destroy a window between the tree query and the calls on it, and Xlib's
    // default handler would end the process on that error.
    IgnoreXErrors trap(mDisplay);
    if (!XQueryTree(mDisplay, root, &root, &parent, &children, &n)) return false;
    bool stop = false;
    // Topmost first.
    for (unsigned i = n; i-- > 0 && !stop;)
    {
      XWindowAttributes a;
      if (!XGetWindowAttributes(mDisplay, children[i], &a) || a.map_state != IsViewable) continue;
      char* title = nullptr;
      if (!XFetchName(mDisplay, children[i], &title) || !title) continue;
      const bool match = std::strcmp(title, name) == 0;
      XFree(title);
      if (!match) continue;
      ScreenBox b;
      b.x = a.x;
      b.y = a.y;
      b.w = a.width;
      b.h = a.height;
      b.window = children[i];
      stop = f(b);
    }
    if (children) XFree(children);
    return stop;
  }

  void Settle()
  {
    // XSync shows that the server has taken the input, not that the window's owner has handled it;
    // the pause gives the owner time for that.
    XSync(mDisplay, False);
    std::this_thread::sleep_for(std::chrono::milliseconds(40));
  }

  Display* mDisplay;
};
