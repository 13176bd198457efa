/*
 * Checks the capability code on plain values, with no GL context or display: version strings are
 * parsed, extension lists searched, and a hand-filled GlCapabilities judged for the editor.
 */
#include "platform/window/GlCapabilities.h"

#include <gtest/gtest.h>

TEST(GlCapabilities, VersionText)
{
  int major = 0, minor = 0;
  EXPECT_TRUE(ParseGlVersion("4.5 (Compatibility Profile) Mesa 22.3.6", &major, &minor));
  EXPECT_EQ(4, major);
  EXPECT_EQ(5, minor);
  EXPECT_TRUE(ParseGlVersion("2.1 Mesa", &major, &minor));
  EXPECT_EQ(2, major);
  EXPECT_FALSE(ParseGlVersion("OpenGL ES 3.2", &major, &minor));
  EXPECT_FALSE(ParseGlVersion(nullptr, &major, &minor));
}

TEST(GlCapabilities, ExtensionsMatchWholeNames)
{
  // The longer _blit name comes before the plain one, so a search that gives up after its first
  // partial hit would miss the real entry further on.
  const char* list = "GL_ARB_texture_rectangle GL_EXT_framebuffer_object_blit GL_EXT_framebuffer_object";
  EXPECT_TRUE(ExtensionListHas(list, "GL_EXT_framebuffer_object"));
  EXPECT_TRUE(ExtensionListHas(list, "GL_ARB_texture_rectangle"));
  EXPECT_FALSE(ExtensionListHas("GL_EXT_framebuffer_object_blit", "GL_EXT_framebuffer_object"));
  EXPECT_FALSE(ExtensionListHas("XGL_EXT_framebuffer_object", "GL_EXT_framebuffer_object"));
  EXPECT_FALSE(ExtensionListHas(list, ""));
}

TEST(GlCapabilities, EditorNeedsAllOfIt)
{
  GlCapabilities c;
  c.hasVersionText = true;
  c.major = 2;
  c.glewLoaded = true;
  c.framebufferObjects = true;
  c.rectangleTextures = true;
  EXPECT_TRUE(c.SufficientForEditor());
  // Each variant is a copy of the passing set with one field changed, so a refusal can only come
  // from that field.
  GlCapabilities old = c;
  old.major = 1;
  EXPECT_FALSE(old.SufficientForEditor());
  GlCapabilities noFbo = c;
  noFbo.framebufferObjects = false;
  EXPECT_FALSE(noFbo.SufficientForEditor());
  GlCapabilities noGlew = c;
  noGlew.glewLoaded = false;
  EXPECT_FALSE(noGlew.SufficientForEditor());
  // Stencil is welcome but not required.
  EXPECT_FALSE(c.packedDepthStencil);
}
