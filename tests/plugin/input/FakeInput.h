// Test helper: real input through the X server (the XTest extension) at positions of a
// window, as a user's pointer and keyboard give it: the server routes the events to the
// window under the pointer or with the focus, with its own time stamps.
#pragma once

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

class FakeInput
{
public:
  // Events are made on the given connection, at positions of the given window.
  FakeInput(Display* display, unsigned long window) : mDisplay(display), mWindow(window) {}

  bool Available() const
  {
    int eventBase, errorBase, major, minor;
    return mDisplay && XTestQueryExtension(mDisplay, &eventBase, &errorBase, &major, &minor);
  }
  void MoveTo(int x, int y)
  {
    int rx = 0, ry = 0;
    Window child = 0;
    XTranslateCoordinates(mDisplay, mWindow, DefaultRootWindow(mDisplay), x, y, &rx, &ry, &child);
    XTestFakeMotionEvent(mDisplay, -1, rx, ry, CurrentTime);
    XFlush(mDisplay);
  }
  // Button 1 left, 3 right, 4 and 5 the wheel up and down.
  void Press(unsigned button = 1) { Button(button, true); }
  void Release(unsigned button = 1) { Button(button, false); }
  void Click(unsigned button = 1)
  {
    Press(button);
    Release(button);
  }
  void Key(KeySym sym, bool down)
  {
    XTestFakeKeyEvent(mDisplay, XKeysymToKeycode(mDisplay, sym), down ? True : False, CurrentTime);
    XFlush(mDisplay);
  }
  void Type(KeySym sym)
  {
    Key(sym, true);
    Key(sym, false);
  }

private:
  void Button(unsigned button, bool down)
  {
    XTestFakeButtonEvent(mDisplay, button, down ? True : False, CurrentTime);
    XFlush(mDisplay);
  }

  Display* mDisplay;
  unsigned long mWindow;
};
