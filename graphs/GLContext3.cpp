#include "graphs/GLContext3.h"

#include "editor/IGraphicsCocoa_vVorandel_vst.h"
#include "editor/IGraphicsMac.h"
#include "platform/window/HiddenGLView.h"

#include <GL/glew.h>

#include <chrono>
#include <cstdio>
#include <random>

namespace
{
void IgnoreEvent(GLView*, const GLViewEvent*) {}

// The X window of the editor's view, 0 when the surface has none open.
unsigned long EditorWindow(IGraphics* graphics)
{
  IGraphicsMac* mac = dynamic_cast<IGraphicsMac*>(graphics);
  if (!mac || !mac->NativeView() || !mac->View()) return 0;
  return mac->View()->glxView().WindowId();
}

// OpenGL 2 or later with framebuffer objects. The extension string is null in a core
// profile, which then counts as lacking it.
bool Usable()
{
  if (glewInit() != GLEW_OK) return false;
  glGetError();
  const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
  int major = 0, minor = 0;
  if (!version || std::sscanf(version, "%d.%d", &major, &minor) != 2 || major <= 1) return false;
  const GLubyte* extensions = glGetString(GL_EXTENSIONS);
  return extensions && gluCheckExtension(reinterpret_cast<const GLubyte*>("GL_EXT_framebuffer_object"), extensions);
}
} // namespace

GLContext3::GLContext3(const char* name, IGraphics* graphics) : mGraphics(graphics)
{
  // A generator of our own: the process-wide one belongs to the host.
  std::minstd_rand local(unsigned(std::chrono::steady_clock::now().time_since_epoch().count()));
  const long tag = long(local());
  if (!name) name = "";
  char windowClass[256], title[256];
  std::snprintf(windowClass, sizeof(windowClass), "%s-c-%ld", name, tag);
  std::snprintf(title, sizeof(title), "%s-%ld", name, tag);
  const unsigned long parent = EditorWindow(mGraphics);

  GLView* v = AllocateGLView(nullptr, 0);
  if (!v) return;
  SetViewWindowClass(v, windowClass);
  SetViewSize(v, 1, 1);
  SetViewMinimumSize(v, 1, 1);
  SetViewContextType(v, GLViewContextOpenGL);
  SetViewEventHandler(v, IgnoreEvent);
  SetViewTransientParent(v, parent);
  if (RealizeViewWindow(v, title) == 0)
  {
    HideViewWindow(v);
    if (Usable())
    {
      mView = v;
      return;
    }
  }
  DestroyGLView(v);
}

GLContext3::~GLContext3()
{
  if (mView) DestroyGLView(mView);
}

bool GLContext3::MakeCurrent()
{
  if (!mView) return false;
  MakeViewContextCurrent(mView);
  return true;
}

void GLContext3::Release()
{
  if (mView) ReleaseViewContext(mView, true);
}

void GLContext3::CheckGLError()
{
  const GLenum e = glGetError();
  if (e == GL_NO_ERROR) return;
  const char* text = reinterpret_cast<const char*>(gluErrorString(e));
  std::fprintf(stderr, "GLError: %s\n", text ? text : "unknown error");
}
