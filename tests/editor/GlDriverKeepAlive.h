// Test helper: keeps one connection with a GL context open for the life of the test process.
// Mesa unloads its driver when the last connection using it closes; whatever the driver keeps
// in its own caches then shows up as leaks of an unknown module under LeakSanitizer. With the
// driver loaded until exit those caches stay reachable, and real leaks of ours still show.
#pragma once

#include <GL/glew.h>
#include <GL/glx.h>
#include <X11/Xlib.h>

#include "platform/window/XConnection.h"

struct GlDriverHold
{
  Display* display = nullptr;
  GLXContext context = nullptr;
};

inline void KeepGlDriverLoaded()
{
  static GlDriverHold hold;  // reachable until exit, never closed
  if (hold.display) return;
  hold.display = OpenXDisplay();
  if (!hold.display) return;
  int attrs[] = {GLX_RGBA, GLX_DOUBLEBUFFER, None};
  if (XVisualInfo* vi = glXChooseVisual(hold.display, DefaultScreen(hold.display), attrs))
  {
    hold.context = glXCreateContext(hold.display, vi, nullptr, True);
    XFree(vi);
  }
}
