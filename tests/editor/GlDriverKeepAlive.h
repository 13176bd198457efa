// Test helper: keeps one connection with a GL context open for the life of the test process.
// Mesa unloads its driver when the last connection using it closes; whatever the driver keeps
// in its own caches then shows up as leaks of an unknown module under LeakSanitizer. With the
// driver loaded until exit those caches stay reachable, and real leaks of ours still show.
#pragma once

#include <GL/glew.h>
#include <GL/glx.h>
#include <X11/Xlib.h>

#include "platform/window/XConnection.h"

inline void KeepGlDriverLoaded()
{
  static Display* display = nullptr;
  static GLXContext context = nullptr;
  if (display) return;
  display = OpenXDisplay();
  if (!display) return;
  int attrs[] = {GLX_RGBA, GLX_DOUBLEBUFFER, None};
  if (XVisualInfo* vi = glXChooseVisual(display, DefaultScreen(display), attrs))
  {
    context = glXCreateContext(display, vi, nullptr, True);
    XFree(vi);
  }
}
