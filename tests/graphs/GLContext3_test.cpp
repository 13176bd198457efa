// The offscreen context under Xvfb: a hidden 1 x 1 window whose context is usable and made
// current on demand; refused, with its window gone, when the context reports OpenGL 1.5 or
// lacks framebuffer objects (Mesa's overrides, read once per process: each runs in a child).
#include "graphs/GLContext3.h"

#include "platform/window/HiddenGLView.h"
#include "platform/window/HostWindow.h"
#include "platform/window/XConnection.h"
#include "tests/editor/GlDriverKeepAlive.h"

#include <gtest/gtest.h>

#include <GL/glew.h>
#include <X11/Xlib.h>

// Like Xlib itself, after gtest: Xlib's macros clash with gtest's names.
#include "tests/window/IgnoreXErrors.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace
{
// What the server says of a window: whether it exists, is mapped, and its size.
struct ServerWindow
{
  bool exists = false;
  bool mapped = false;
  int width = 0, height = 0;
};

// The server's own connection opener: a busy server refuses a connection for a moment.
ServerWindow AskServer(unsigned long window)
{
  ServerWindow w;
  Display* d = OpenXDisplay();
  if (!d) return w;
  XSync(d, False);
  auto quiet = XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
  XWindowAttributes attrs;
  if (window && XGetWindowAttributes(d, window, &attrs))
  {
    w.exists = true;
    w.mapped = attrs.map_state != IsUnmapped;
    w.width = attrs.width;
    w.height = attrs.height;
  }
  XSync(d, False);
  XSetErrorHandler(quiet);
  XCloseDisplay(d);
  return w;
}

// Top-level windows whose name starts with prefix.
int WindowsNamed(const std::string& prefix)
{
  Display* d = OpenXDisplay();
  if (!d) return -1;
  Window root, parent, *children = nullptr;
  unsigned n = 0;
  int found = 0;
  if (IgnoreXErrors trap(d); XQueryTree(d, DefaultRootWindow(d), &root, &parent, &children, &n))
  {
    for (unsigned i = 0; i < n; i++)
    {
      char* name = nullptr;
      if (XFetchName(d, children[i], &name) && name)
      {
        if (std::strncmp(name, prefix.c_str(), prefix.size()) == 0) found++;
        XFree(name);
      }
    }
    XFree(children);
  }
  XCloseDisplay(d);
  return found;
}
} // namespace

TEST(GLContext3Test, HiddenContextIsUsable)
{
  if (!HostDisplayAvailable()) GTEST_SKIP() << "no X display";
  KeepGlDriverLoaded();
  const int before = GLViewLiveWindowCount();
  unsigned long window = 0;
  {
    GLContext3 context("vorandel-offscreen-test", nullptr);
    ASSERT_TRUE(context.IsValid());
    EXPECT_EQ(GLViewLiveWindowCount(), before + 1);
    window = GLViewWindowId(context.View());
    const ServerWindow w = AskServer(window);
    EXPECT_TRUE(w.exists);
    EXPECT_FALSE(w.mapped);
    EXPECT_EQ(w.width, 1);
    EXPECT_EQ(w.height, 1);
    EXPECT_EQ(WindowsNamed("vorandel-offscreen-test-"), 1);

    ASSERT_TRUE(context.MakeCurrent());
    int major = 0;
    ASSERT_EQ(std::sscanf(reinterpret_cast<const char*>(glGetString(GL_VERSION)), "%d", &major), 1);
    EXPECT_GE(major, 2);
    // Drawing into a framebuffer object works there.
    GLuint fbo = 0, texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 4, 4, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glGenFramebuffersEXT(1, &fbo);
    glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, fbo);
    glFramebufferTexture2DEXT(GL_FRAMEBUFFER_EXT, GL_COLOR_ATTACHMENT0_EXT, GL_TEXTURE_2D, texture, 0);
    EXPECT_EQ(glCheckFramebufferStatusEXT(GL_FRAMEBUFFER_EXT), GLenum(GL_FRAMEBUFFER_COMPLETE_EXT));
    glViewport(0, 0, 4, 4);
    glClearColor(0.0f, 1.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    unsigned char px[4] = {0, 0, 0, 0};
    glReadPixels(1, 1, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, px);
    EXPECT_EQ(px[1], 255);
    EXPECT_EQ(px[0], 0);
    glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
    glDeleteFramebuffersEXT(1, &fbo);
    glDeleteTextures(1, &texture);

    testing::internal::CaptureStderr();
    GLContext3::CheckGLError();
    glEnable(GLenum(0x7fff));
    GLContext3::CheckGLError();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "GLError: invalid enumerant\n");
    context.Release();
  }
  EXPECT_EQ(GLViewLiveWindowCount(), before);
  EXPECT_FALSE(AskServer(window).exists);
}

// The child's half: the override is set, so the context must be refused.
TEST(GLContext3RefusalChild, ContextIsRefused)
{
  if (!std::getenv("VORANDEL_GLCONTEXT_CHILD")) GTEST_SKIP() << "runs only as the child of the refusal test";
  KeepGlDriverLoaded();
  GLContext3 context("vorandel-refused-test", nullptr);
  EXPECT_FALSE(context.IsValid());
  EXPECT_FALSE(context.MakeCurrent());
  context.Release();
  EXPECT_EQ(GLViewLiveWindowCount(), 0);
  EXPECT_EQ(WindowsNamed("vorandel-refused-test-"), 0);
}

TEST(GLContext3Test, OldOrIncapableContextsAreRefused)
{
  if (!HostDisplayAvailable()) GTEST_SKIP() << "no X display";
  struct Case
  {
    const char* variable;
    const char* value;
  } cases[] = {
    {"MESA_GL_VERSION_OVERRIDE", "1.5"},
    {"MESA_EXTENSION_OVERRIDE", "-GL_EXT_framebuffer_object"},
  };
  char exe[4096];
  const ssize_t n = readlink("/proc/self/exe", exe, sizeof(exe) - 1);
  ASSERT_GT(n, 0);
  exe[n] = '\0';
  for (const Case& c : cases)
  {
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0)
    {
      setenv(c.variable, c.value, 1);
      setenv("VORANDEL_GLCONTEXT_CHILD", "1", 1);
      execl(exe, exe, "--gtest_filter=GLContext3RefusalChild.*", static_cast<char*>(nullptr));
      _exit(127);
    }
    int status = 0;
    ASSERT_EQ(pid, waitpid(pid, &status, 0));
    ASSERT_TRUE(WIFEXITED(status)) << c.variable;
    EXPECT_EQ(WEXITSTATUS(status), 0) << c.variable << "=" << c.value;
  }
}
