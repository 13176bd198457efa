// An OpenGL context that can be made current outside the editor's own view, for drawing
// into framebuffer objects: a hidden 1 x 1 window of the window kit (HiddenGLView.h), tied
// to the editor's window, kept only when its context offers OpenGL 2 or later with
// "GL_EXT_framebuffer_object". The plug-in makes none.
//
// The window and context are made, and left current, on the constructing thread;
// MakeCurrent makes the context current on the calling thread. Not for the audio thread.
#pragma once

class IGraphics;
struct GLView;

class GLContext3
{
public:
  // name: the start of the window's class and title; graphics (may be null) parents it.
  GLContext3(const char* name, IGraphics* graphics);
  virtual ~GLContext3();
  GLContext3(const GLContext3&) = delete;
  GLContext3& operator=(const GLContext3&) = delete;

  bool IsValid() const { return mView != nullptr; }
  bool MakeCurrent();
  // Presents the view's buffer; the context stays current.
  void Release();
  // "GLError: %s\n" on stderr when the current context has an error pending.
  static void CheckGLError();

  // The hidden window (tests look for it); null when invalid.
  const GLView* View() const { return mView; }

private:
  GLView* mView = nullptr;
  IGraphics* mGraphics;
};
