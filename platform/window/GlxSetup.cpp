/*
 * Picks a GLX visual by trying attribute lists from the most to the least demanding, and makes a
 * context on it. The caller passes the visual from the first step to the second, along with the
 * error trap that shows whether the server accepted the context.
 */
#include "platform/window/GlxSetup.h"

#include "platform/window/XErrorTrap.h"

#include <GL/glx.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

void* ChooseGlxVisual(Display* d, int screen)
{
  int withStencil[] = {GLX_RGBA, GLX_DOUBLEBUFFER, GLX_RED_SIZE, 8, GLX_GREEN_SIZE, 8, GLX_BLUE_SIZE, 8,
                       GLX_ALPHA_SIZE, 8, GLX_DEPTH_SIZE, 24, GLX_STENCIL_SIZE, 8, None};
  int noStencil[] = {GLX_RGBA, GLX_DOUBLEBUFFER, GLX_RED_SIZE, 8, GLX_GREEN_SIZE, 8, GLX_BLUE_SIZE, 8,
                     GLX_ALPHA_SIZE, 8, GLX_DEPTH_SIZE, 24, None};
  int noAlpha[] = {GLX_RGBA, GLX_DOUBLEBUFFER, GLX_RED_SIZE, 8, GLX_GREEN_SIZE, 8, GLX_BLUE_SIZE, 8,
                   GLX_DEPTH_SIZE, 16, None};
  int* tries[] = {withStencil, noStencil, noAlpha};
  // The order is the preference: a stencil buffer is given up first, then alpha together with the
  // deeper depth buffer. The sizes are minimums, so the visual found may have more.
  for (int* attrs : tries)
    if (XVisualInfo* vi = glXChooseVisual(d, screen, attrs)) return vi;
  return nullptr;
}

void* CreateGlxContext(Display* d, void* visualInfo, XErrorTrap& trap)
{
  XVisualInfo* vi = static_cast<XVisualInfo*>(visualInfo);
  if (!vi) return nullptr;
  GLXContext ctx = glXCreateContext(d, vi, nullptr, True);
  // A refusal by the server arrives as an X error, possibly after a handle was returned, so the
  // handle alone proves nothing until the trap has synced.
  if (!ctx || trap.SyncHadError())
  {
    // The first failure must be forgotten, or the check below would blame it on the second
    // attempt.
    trap.Clear();
    ctx = glXCreateContext(d, vi, nullptr, False); // an indirect context, then
  }
  if (ctx && trap.SyncHadError())
  {
    glXDestroyContext(d, ctx);
    ctx = nullptr;
  }
  trap.Clear();
  return ctx;
}
