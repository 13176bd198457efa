// The graph's frames in a real OpenGL context (Mesa under Xvfb): RenderGL draws into the
// graph's own GPU bitmap, draws again only when something changed, rebuilds everything after
// ReleaseGL, and leaves alone whatever is bound when it has no size. Skips without a display.
#include <gtest/gtest.h>

#include "GraphFixtures.h"
#include "tests/editor/GlDriverKeepAlive.h"
#include "tests/editor/NoViewEvents.h"

#include "editor/LICE_GLBitmap.h"
#include "platform/lice/LICE_Bitmap.h"
#include "platform/lice/LICE_Draw.h"
#include "platform/window/GlxView.h"
#include "platform/window/HostWindow.h"

#include <GL/glew.h>

#include <vector>

using namespace graphtest;

namespace
{
struct Rgba
{
  int r, g, b, a;
};

class GraphGL : public ::testing::Test
{
protected:
  void SetUp() override
  {
    if (!HostDisplayAvailable()) GTEST_SKIP() << "no X display";
    KeepGlDriverLoaded();
    ASSERT_TRUE(host.Create(kW, kH, "graph frames test"));
    ASSERT_TRUE(view.Create(host.WindowId(), kW, kH, &events));
    // As the editor's surface does before its first frame.
    glewExperimental = GL_TRUE;
    ASSERT_EQ(glewInit(), GLenum(GLEW_OK));
    while (glGetError() != GL_NO_ERROR) {}
    SetUpLikeThePlugin(graph);
  }
  void TearDown() override
  {
    graph.ReleaseGL(); // with the context current, as the editor's close does
    view.RestoreHostContext();
  }
  // Editor row y (down from the top) of the bitmap RenderGL returned: its framebuffer's first
  // row is the one the compositor shows at the top.
  Rgba At(LICE_GLBitmap* bitmap, int x, int y)
  {
    bitmap->BindFramebuffer();
    unsigned char p[4] = {};
    glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p);
    return {p[0], p[1], p[2], p[3]};
  }
  int LitIn(LICE_GLBitmap* bitmap, int x0, int y0, int x1, int y1)
  {
    int n = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) n += At(bitmap, x, y).r > 0;
    return n;
  }

  EditorTestPlug plug;
  GraphControl10 graph{&plug, nullptr, IRECT(0, 0, kW, kH), 6, 3, 256,
                       VORANDEL_SOURCE_DIR "/resources/font.ttf"};
  HostWindow host;
  NoViewEvents events;
  GlxView view;
};
} // namespace

TEST_F(GraphGL, FramesAreDrawnOnlyWhenSomethingChanged)
{
  EXPECT_EQ(graph.RenderGL(false), nullptr); // no frame yet
  LICE_GLBitmap* bitmap = graph.RenderGL(true);
  ASSERT_NE(bitmap, nullptr);
  ASSERT_NE(graph.Context(), nullptr);
  EXPECT_FALSE(graph.RedrawPending());
  const Rgba legend = At(bitmap, 50, 13);
  EXPECT_EQ(legend.r, 64);
  EXPECT_EQ(legend.b, 255);
  const Rgba separator = At(bitmap, 100, 199);
  EXPECT_EQ(separator.r, 24);
  EXPECT_EQ(separator.a, 255);
  EXPECT_GT(LitIn(bitmap, 0, 0, 40, 12), 10); // "0dB": the font was registered
  EXPECT_EQ(graph.RenderGL(false), bitmap);

  // Nothing changed: the same bitmap, no frame read.
  graph.MarkDrawn();
  EXPECT_EQ(graph.RenderGL(true), bitmap);

  // A feed asks for a frame, and the frame shows it.
  graph.SetCurveSpectrumPeaks(1, Flat(1024, -60.0), 2048, 44100.0, 0.25, -200.0);
  EXPECT_TRUE(graph.RedrawPending());
  EXPECT_EQ(graph.RenderGL(true), bitmap);
  EXPECT_FALSE(graph.RedrawPending());
  EXPECT_GT(At(bitmap, 300, 99).b, 90);
}

TEST_F(GraphGL, AfterReleaseGLTheNextFrameRebuildsEverything)
{
  ASSERT_NE(graph.RenderGL(true), nullptr);
  graph.ReleaseGL();
  EXPECT_EQ(graph.Context(), nullptr);
  EXPECT_EQ(graph.RenderGL(false), nullptr);
  EXPECT_TRUE(graph.RedrawPending());
  EXPECT_TRUE(graph.IsDirty());
  LICE_GLBitmap* again = graph.RenderGL(true);
  ASSERT_NE(again, nullptr);
  EXPECT_NE(graph.Context(), nullptr);
  EXPECT_EQ(At(again, 50, 13).b, 255);
  EXPECT_GT(LitIn(again, 0, 0, 40, 12), 10); // the font registered again
}

TEST_F(GraphGL, AGraphWithoutASizeLeavesTheBoundFramebufferAlone)
{
  LICE_GL_SysBitmap target(16, 16);
  ClearBitmap(&target, 0xff0000ffu); // red, bound
  GraphControl10 empty(&plug, nullptr, IRECT(0, 0, 0, 0), 6, 1, 8, "");
  empty.RenderGL(true);
  target.BindFramebuffer();
  unsigned char p[4] = {};
  glReadPixels(8, 8, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p);
  EXPECT_EQ(p[0], 255);
  EXPECT_EQ(p[1], 0);
  EXPECT_EQ(p[2], 0);
  empty.ReleaseGL();
}

TEST_F(GraphGL, ImagesBehindAndOverTheCurvesAndANewSizeOnce)
{
  // Behind: red above green, first row at the top. Over: one blue square, clear elsewhere.
  LICE_MemBitmap background(kW, kH), overlay(kW, kH);
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x)
    {
      background.PixelData()[y * background.RowStride() + x] =
        y < kH / 2 ? LICE_RGBA(255, 0, 0, 255) : LICE_RGBA(0, 255, 0, 255);
      overlay.PixelData()[y * overlay.RowStride() + x] =
        (x >= 200 && x < 210 && y >= 140 && y < 150) ? LICE_RGBA(0, 0, 255, 255) : LICE_RGBA(0, 0, 0, 0);
    }
  graph.SetBackgroundImage(&background);
  graph.SetOverlayImage(&overlay);
  LICE_GLBitmap* bitmap = graph.RenderGL(true);
  ASSERT_NE(bitmap, nullptr);
  const Rgba top = At(bitmap, 230, 50), bottom = At(bitmap, 230, 150), over = At(bitmap, 205, 145);
  EXPECT_EQ(top.r, 255);
  EXPECT_EQ(top.g, 0);
  EXPECT_EQ(bottom.g, 255);
  EXPECT_EQ(bottom.r, 0);
  EXPECT_EQ(over.b, 255);
  EXPECT_EQ(over.g, 0);

  // Resized: the next frame draws into a bitmap of the new size (multiples of 4).
  graph.SetBackgroundImage(nullptr);
  graph.SetOverlayImage(nullptr);
  graph.Resize(402, 101);
  bitmap = graph.RenderGL(true);
  ASSERT_NE(bitmap, nullptr);
  EXPECT_EQ(bitmap->PixelWidth(), 400);
  EXPECT_EQ(bitmap->PixelHeight(), 100);
  EXPECT_EQ(At(bitmap, 50, 13).b, 255); // the legend 14 px below the new top edge
}
