/*
 * Finds out what the current OpenGL context can do and whether that is enough for the editor.
 * QueryGlCapabilities reads the version, starts GLEW and then combines the extension list with the
 * entry points GLEW found. Extension questions go through GlContextHasExtension, which first
 * consults a mutex-guarded list of names to be treated as absent.
 */
#include "platform/window/GlCapabilities.h"

#include <GL/glew.h>

#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>

namespace
{
std::mutex sMaskMutex;
std::string sHiddenExtensions;

bool Hidden(const char* name)
{
  std::lock_guard<std::mutex> lock(sMaskMutex);
  return !sHiddenExtensions.empty() && ExtensionListHas(sHiddenExtensions.c_str(), name);
}
}

bool GlCapabilities::SufficientForEditor() const
{
  // packedDepthStencil is not asked for, so a context without it still passes. The minor version
  // plays no part.
  return hasVersionText && major >= 2 && glewLoaded && framebufferObjects && rectangleTextures;
}

bool ParseGlVersion(const char* text, int* major, int* minor)
{
  if (!text) return false;
  int a = 0, b = 0;
  // Both numbers must be read before the outputs are touched: "2.1 Mesa" gives 2 and 1, while a
  // text that starts with a word fails and leaves them as they were.
  if (std::sscanf(text, "%d.%d", &a, &b) != 2) return false;
  *major = a;
  *minor = b;
  return true;
}

bool ExtensionListHas(const char* list, const char* name)
{
  if (!list || !name || !*name) return false;
  size_t n = std::strlen(name);
  const char* p = list;
  while ((p = std::strstr(p, name)) != nullptr)
  {
    // A hit counts only between spaces or the ends of the list. Searching for GL_EXT_texture finds
    // the start of GL_EXT_texture_rectangle, but the next character is an underscore, so the
    // search goes on.
    bool startOk = p == list || p[-1] == ' ';
    bool endOk = p[n] == ' ' || p[n] == '\0';
    if (startOk && endOk) return true;
    p += n;
  }
  return false;
}

void SetHiddenGlExtensionsForTesting(const char* names)
{
  std::lock_guard<std::mutex> lock(sMaskMutex);
  sHiddenExtensions = names ? names : "";
}

bool GlContextHasExtension(const char* name)
{
  if (Hidden(name)) return false;
  const char* list = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
  return ExtensionListHas(list, name);
}

bool QueryGlCapabilities(GlCapabilities* caps)
{
  *caps = GlCapabilities();
  const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
  // Without a version text there is no usable context, and the GL calls below need one. The caps
  // stay at their defaults.
  if (!version) return false;
  caps->hasVersionText = ParseGlVersion(version, &caps->major, &caps->minor);

  // A compatibility context lists its extensions, so glewExperimental is not needed for the
  // flags; it makes GLEW fetch every entry point the driver offers, which does no harm.
  glewExperimental = GL_TRUE;
  caps->glewLoaded = glewInit() == GLEW_OK;
  // glewInit may leave GL_INVALID_ENUM behind on some drivers; nobody should see it.
  while (glGetError() != GL_NO_ERROR) {}

  // Being listed is not enough: the functions must have been resolved too. The pointers are filled
  // in by glewInit, hence the test of glewLoaded.
  caps->framebufferObjects = GlContextHasExtension("GL_EXT_framebuffer_object") && caps->glewLoaded &&
                             glGenFramebuffersEXT && glBindFramebufferEXT && glFramebufferTexture2DEXT &&
                             glCheckFramebufferStatusEXT && glDeleteFramebuffersEXT;
  caps->rectangleTextures = GlContextHasExtension("GL_ARB_texture_rectangle") ||
                            GlContextHasExtension("GL_EXT_texture_rectangle") ||
                            GlContextHasExtension("GL_NV_texture_rectangle");
  caps->packedDepthStencil = GlContextHasExtension("GL_EXT_packed_depth_stencil") && caps->glewLoaded &&
                             glGenRenderbuffersEXT && glRenderbufferStorageEXT && glFramebufferRenderbufferEXT;
  return true;
}
