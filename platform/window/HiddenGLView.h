// A small window kit for an OpenGL context of its own outside the editor's view: a window
// with a GLX context (legacy, so a compatibility profile) on its own X connection, built up
// by a sequence of set-up calls and realised at once. The offscreen context of the graphs
// makes a hidden 1 x 1 one, tied to the editor's window as its transient parent.
//
// Every call runs on the thread that allocated the view; the context is made current on
// that thread. X errors of the view's connection are trapped; none reaches the host.
#pragma once

struct GLView;

// One event for the handler. The hidden views never map their window, so the kit hands
// over none; the type is here for the handler's signature.
struct GLViewEvent
{
  int type = 0;
};
typedef void (*GLViewEventHandler)(GLView* view, const GLViewEvent* event);

enum : int
{
  GLViewContextOpenGL = 1
};

// world and flags are reserved (null, 0). Null when memory runs out.
GLView* AllocateGLView(void* world, int flags);
void SetViewWindowClass(GLView* view, const char* windowClass);
void SetViewSize(GLView* view, int width, int height);
void SetViewMinimumSize(GLView* view, int width, int height);
void SetViewContextType(GLView* view, int type);
void SetViewEventHandler(GLView* view, GLViewEventHandler handler);
// An X window id (0: none); a hint for window managers only.
void SetViewTransientParent(GLView* view, unsigned long parent);
// Opens the connection, creates the window (unmapped) and its context and makes the context
// current. 0 on success; otherwise nothing of it is left but the set-up.
int RealizeViewWindow(GLView* view, const char* title);
void HideViewWindow(GLView* view);
// 0 on success.
int MakeViewContextCurrent(GLView* view);
// With flush, presents the back buffer; the context stays current.
void ReleaseViewContext(GLView* view, bool flush);
// Releases context, window and connection, then the view. Null is allowed.
void DestroyGLView(GLView* view);

// The X window of a realised view, 0 otherwise (tests look for it on the server).
unsigned long GLViewWindowId(const GLView* view);
// Process-wide count of realised views not yet destroyed.
int GLViewLiveWindowCount();
