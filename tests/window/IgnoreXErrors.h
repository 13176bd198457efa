// Test helper: while one of these lives, X errors on its connection are ignored instead of
// ending the process. Tests that read the server's window tree meet windows of other tests
// that are destroyed in between; asking such a window for its name or attributes is a
// BadWindow, which counts as the window being gone.
#pragma once

#include <X11/Xlib.h>

class IgnoreXErrors
{
public:
  explicit IgnoreXErrors(Display* display) : mDisplay(display)
  {
    XSync(mDisplay, False);
    mPrevious = XSetErrorHandler(&Ignore);
  }
  ~IgnoreXErrors()
  {
    XSync(mDisplay, False);
    XSetErrorHandler(mPrevious);
  }
  IgnoreXErrors(const IgnoreXErrors&) = delete;
  IgnoreXErrors& operator=(const IgnoreXErrors&) = delete;

private:
  static int Ignore(Display*, XErrorEvent*) { return 0; }
  Display* mDisplay;
  int (*mPrevious)(Display*, XErrorEvent*) = nullptr;
};
