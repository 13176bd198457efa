/*
 * Holds an OpenGL context on a window that is never mapped, over an X connection of its own. The
 * setters only record values in the GLView; RealizeViewWindow reads them when it builds the
 * window, so later changes do not reach a window already made. A non-null display marks a view as
 * realised. Unrealize is the one way back, used both when realising fails and when the view is
 * destroyed.
 */
#include "platform/window/HiddenGLView.h"

#include "platform/window/GlxSetup.h"
#include "platform/window/XConnection.h"
#include "platform/window/XErrorTrap.h"

#include <GL/glx.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <atomic>
#include <new>
#include <string>

namespace
{
// Raised once the server has accepted a window and lowered in Unrealize; atomic because views may
// belong to different threads.
std::atomic<int> sLiveWindows{0};
}

struct GLView
{
  std::string windowClass;
  int width = 1, height = 1;
  int minWidth = 1, minHeight = 1;
  int contextType = 0;
  GLViewEventHandler handler = nullptr;
  unsigned long parent = 0;

  Display* display = nullptr;
  XErrorTrap* trap = nullptr; // for the life of the connection
  Window window = 0;
  Colormap colormap = 0;
  GLXContext context = nullptr;
};

namespace
{
// Undoes whatever RealizeViewWindow made; the set-up stays.
void Unrealize(GLView* v)
{
  // With no connection there is nothing to undo, so destroying a view that was never realised, or
  // whose realising failed, is harmless.
  if (!v->display) return;
  Display* d = v->display;
  if (v->context)
  {
    // GLX puts off destroying a context that is still current, so ours is let go first. Any other
    // current context stays as it is.
    if (glXGetCurrentContext() == v->context) glXMakeCurrent(d, None, nullptr);
    glXDestroyContext(d, v->context);
    v->context = nullptr;
  }
  if (v->window)
  {
    XDestroyWindow(d, v->window);
    v->window = 0;
    sLiveWindows--;
  }
  if (v->colormap)
  {
    XFreeColormap(d, v->colormap);
    v->colormap = 0;
  }
  // Brings in the errors of the requests above while the trap still catches them. The connection
  // is closed through the trap, so the trap is deleted last.
  v->trap->SyncHadError();
  v->trap->CloseDisplay();
  delete v->trap;
  v->trap = nullptr;
  v->display = nullptr;
}

// X rejects a window of zero width or height, and a negative size would turn huge as unsigned: 0
// and -5 both become 1.
int Positive(int x) { return x > 0 ? x : 1; }
} // namespace

GLView* AllocateGLView(void*, int) { return new (std::nothrow) GLView(); }

void SetViewWindowClass(GLView* v, const char* windowClass)
{
  if (v) v->windowClass = windowClass ? windowClass : "";
}

void SetViewSize(GLView* v, int width, int height)
{
  if (!v) return;
  v->width = Positive(width);
  v->height = Positive(height);
}

void SetViewMinimumSize(GLView* v, int width, int height)
{
  if (!v) return;
  v->minWidth = Positive(width);
  v->minHeight = Positive(height);
}

void SetViewContextType(GLView* v, int type)
{
  if (v) v->contextType = type;
}

void SetViewEventHandler(GLView* v, GLViewEventHandler handler)
{
  if (v) v->handler = handler;
}

void SetViewTransientParent(GLView* v, unsigned long parent)
{
  if (v) v->parent = parent;
}

int RealizeViewWindow(GLView* v, const char* title)
{
  if (!v || v->display || v->contextType != GLViewContextOpenGL) return 1;
  Display* d = OpenXDisplay();
  if (!d) return 1;
  v->display = d;
  v->trap = new XErrorTrap(d);
  XErrorTrap& trap = *v->trap;

  const int screen = DefaultScreen(d);
  XVisualInfo* vi = static_cast<XVisualInfo*>(ChooseGlxVisual(d, screen));
  bool ok = false;
  if (vi)
  {
    const Window root = RootWindow(d, vi->screen);
    v->colormap = XCreateColormap(d, root, vi->visual, AllocNone);
    XSetWindowAttributes swa = {};
    swa.colormap = v->colormap;
    // Colormap and border are given explicitly because the visual may differ from the root's, and
    // inheriting them would then be a BadMatch.
    swa.border_pixel = 0;
    swa.override_redirect = True; // never managed, never shown
    v->window = XCreateWindow(d, root, 0, 0, unsigned(v->width), unsigned(v->height), 0, vi->depth, InputOutput,
                              vi->visual, CWColormap | CWBorderPixel | CWOverrideRedirect, &swa);
    // XCreateWindow returns an id before the server has judged the request. Zeroing a refused id
    // keeps Unrealize from destroying it and from lowering a count that was never raised.
    if (trap.SyncHadError()) v->window = 0;
    if (v->window)
    {
      sLiveWindows++;
      XStoreName(d, v->window, title ? title : "");
      XClassHint hint;
      std::string name = v->windowClass;
      hint.res_name = &name[0];
      hint.res_class = &name[0];
      XSetClassHint(d, v->window, &hint);
      XSizeHints size = {};
      size.flags = PMinSize;
      size.min_width = v->minWidth;
      size.min_height = v->minHeight;
      XSetWMNormalHints(d, v->window, &size);
      if (v->parent) XSetTransientForHint(d, v->window, v->parent);
      trap.SyncHadError(); // a parent that is gone spoils no more than the hint
      trap.Clear();
      v->context = static_cast<GLXContext>(CreateGlxContext(d, vi, trap));
      ok = v->context && glXMakeCurrent(d, v->window, v->context) && !trap.SyncHadError();
    }
    XFree(vi);
  }
  if (!ok)
  {
    Unrealize(v);
    return 1;
  }
  return 0;
}

void HideViewWindow(GLView* v)
{
  if (!v || !v->display) return;
  XUnmapWindow(v->display, v->window);
  v->trap->SyncHadError();
}

int MakeViewContextCurrent(GLView* v)
{
  if (!v || !v->context) return 1;
  // The sync turns an error that arrives late into a failure of this call.
  return glXMakeCurrent(v->display, v->window, v->context) && !v->trap->SyncHadError() ? 0 : 1;
}

void ReleaseViewContext(GLView* v, bool flush)
{
  if (!v || !v->context || !flush) return;
  if (glXGetCurrentContext() != v->context) return;
  glXSwapBuffers(v->display, v->window);
  v->trap->SyncHadError();
}

void DestroyGLView(GLView* v)
{
  if (!v) return;
  Unrealize(v);
  delete v;
}

unsigned long GLViewWindowId(const GLView* v) { return v ? v->window : 0; }

int GLViewLiveWindowCount() { return sLiveWindows.load(); }
