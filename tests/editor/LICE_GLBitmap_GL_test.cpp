// GPU-backed bitmaps against a real OpenGL context (Mesa under Xvfb in CI); skips without a
// display.
#include <gtest/gtest.h>

#include "tests/editor/GlDriverKeepAlive.h"
#include "tests/editor/NoViewEvents.h"

#include "editor/LICE_GLBitmap.h"
#include "platform/lice/LICE_Draw.h"
#include "platform/lice/LICE_Requests.h"
#include "platform/window/GlCapabilities.h"
#include "platform/window/GlxView.h"
#include "platform/window/HostWindow.h"

#include <GL/glew.h>

#include <memory>

namespace
{
// Red-first word, as the bitmaps store and take colours.
constexpr uint32_t RedFirst(unsigned r, unsigned g, unsigned b, unsigned a)
{
  // On a little-endian machine byte 0 is red: RedFirst(10, 20, 30, 255) is 0xFF1E140A. LICE_RGBA
  // puts red in bits 16 to 23, so the two are not interchangeable. Values above 255 are not masked
  // and would spill into the next channel.
  return r | g << 8 | b << 16 | a << 24;
}

// The view is here only to supply a GL context. It stays current from SetUp to TearDown, so tests
// call GL directly without binding anything first.
class GLBitmapTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    if (!HostDisplayAvailable()) GTEST_SKIP() << "no X display";
    KeepGlDriverLoaded();
    ASSERT_TRUE(host.Create(64, 64, "gl bitmap test"));
    ASSERT_TRUE(view.Create(host.WindowId(), 64, 64, &events));
    GlCapabilities caps;
    // Needs a current context, so it comes after the view is created.
    ASSERT_TRUE(QueryGlCapabilities(&caps));
    ASSERT_TRUE(caps.SufficientForEditor());
    // Taken after the view is created, so GL objects of its own would not count against the
    // bitmaps.
    baseline = LICE_GLBitmap::LiveGLObjectCount();
    SetGLBlitBgra(1);
  }
  void TearDown() override
  {
    SetHiddenGlExtensionsForTesting(nullptr);
    // False when SetUp skipped or failed early; baseline then means nothing.
    if (view.IsCreated())
    {
      // The tests keep their bitmaps as locals, so these are already destroyed here, while the
      // context was still current.
      EXPECT_EQ(baseline, LICE_GLBitmap::LiveGLObjectCount());
    }
    view.RestoreHostContext();
  }

  HostWindow host;
  NoViewEvents events;
  // Declared after host and events, so it is destroyed before the window and the event receiver it
  // was given.
  GlxView view;
  int baseline = 0;
};
}

TEST_F(GLBitmapTest, EmptyBitmapOffersRequestsButDoesNone)
{
  LICE_GL_SysBitmap bm(0, 0);
  // The id is passed in the pointer argument. Ids 1 to 15 are offered even without an image; 0 and
  // 16 lie just outside the range.
  for (int id = 1; id <= 15; ++id) EXPECT_EQ(1, bm.HandleRequest(LICE_RequestSupported, (void*) (intptr_t) id)) << id;
  EXPECT_EQ(0, bm.HandleRequest(LICE_RequestSupported, (void*) (intptr_t) 0));
  EXPECT_EQ(0, bm.HandleRequest(LICE_RequestSupported, (void*) (intptr_t) 16));
  LICE_pixel red = RedFirst(255, 0, 0, 255);
  // 0 means the request was not carried out, here because a 0 x 0 bitmap has no framebuffer.
  // Forget below returns 1, as it needs none.
  EXPECT_EQ(0, bm.HandleRequest(LICE_RequestClear, &red));
  EXPECT_EQ(0, bm.HandleRequest(LICE_RequestTextureId, nullptr));
  EXPECT_EQ(1, bm.HandleRequest(LICE_RequestForget, nullptr));
  EXPECT_EQ(0u, bm.TextureName());
  EXPECT_EQ(baseline, LICE_GLBitmap::LiveGLObjectCount());
}

TEST_F(GLBitmapTest, SizingCreatesTheFramebufferWithStencil)
{
  LICE_GL_SysBitmap bm(0, 0);
  // The return value says whether the size changed, not whether the call worked: the bitmap was
  // already 0 x 0.
  EXPECT_FALSE(bm.SetDimensions(0, 0));
  EXPECT_TRUE(bm.SetDimensions(456, 660));
  EXPECT_NE(0u, bm.TextureName());
  EXPECT_TRUE(bm.HasStencil());
  EXPECT_FALSE(bm.SetDimensions(456, 660));
  EXPECT_EQ(456, bm.PixelWidth());
  EXPECT_EQ(660, bm.PixelHeight());
}

TEST_F(GLBitmapTest, WithoutPackedDepthStencilItIsColourOnly)
{
  // Hidden before the bitmap is made, because a bitmap with a size creates its framebuffer in the
  // constructor.
  SetHiddenGlExtensionsForTesting("GL_EXT_packed_depth_stencil");
  LICE_GL_MemBitmap bm(8, 8);
  EXPECT_NE(0u, bm.TextureName());
  EXPECT_FALSE(bm.HasStencil());
  ClearBitmap(&bm, RedFirst(0, 255, 0, 255));
  EXPECT_EQ(RedFirst(0, 255, 0, 255), bm.PixelData()[9]);
}

TEST_F(GLBitmapTest, ClearIsRedFirstAndLeavesTheFramebufferBound)
{
  LICE_GL_SysBitmap bm(0, 0);
  bm.SetDimensions(40, 30);
  LICE_pixel colour = 0xFF0000FFu;  // byte 0 is red: opaque red
  ASSERT_EQ(1, bm.HandleRequest(LICE_RequestClear, &colour));
  GLint fb = 0, vp[4] = {};
  // Drawing code relies on this binding and on the viewport and matrix below after a clear.
  glGetIntegerv(GL_FRAMEBUFFER_BINDING_EXT, &fb);
  glGetIntegerv(GL_VIEWPORT, vp);
  EXPECT_NE(0, fb);
  EXPECT_EQ(0, vp[0]);
  EXPECT_EQ(40, vp[2]);
  EXPECT_EQ(30, vp[3]);
  GLdouble proj[16];
  glGetDoublev(GL_PROJECTION_MATRIX, proj);
  // 40 pixels span the 2 units of clip space, so one pixel is 2 / 40 = 0.05. The positive y scale
  // means rows are not flipped.
  EXPECT_NEAR(2.0 / 40.0, proj[0], 1e-6);  // the matrix is kept in float
  EXPECT_NEAR(2.0 / 30.0, proj[5], 1e-6);
  // The state is 1 once the GPU has drawn and 2 once PixelData has read the image back.
  EXPECT_EQ(1, bm.SyncState());
  LICE_pixel* px = bm.PixelData();
  EXPECT_EQ(2, bm.SyncState());
  EXPECT_EQ(0xFF0000FFu, px[0]);
  EXPECT_EQ(0xFF0000FFu, px[29 * bm.RowStride() + 39]);
}

TEST_F(GLBitmapTest, OddWidthsReadBackAndUploadWithoutShearing)
{
  LICE_GL_MemBitmap bm(13, 7);
  // The row length is rounded up: 13 pixels take 16, while the width of 20 used further down stays
  // 20.
  ASSERT_EQ(16, bm.RowStride());
  ClearBitmap(&bm, RedFirst(0, 0, 0, 255));
  // A software write into the memory side, then a GPU fill: the upload keeps the rows apart.
  LICE_pixel* px = bm.PixelData();
  // A blue diagonal from 0, 0 to 6, 6. Uploaded as if rows were 13 long, it would slip by 3 pixels
  // on each row.
  for (int y = 0; y < 7; ++y) px[y * 16 + y] = RedFirst(0, 0, 255, 255);
  FillRectangle(&bm, 10, 0, 3, 7, RedFirst(255, 255, 255, 255), 1.0f, LICE_BLIT_MODE_COPY);
  // PixelData is called again because the call itself does the read-back; the memory is out of
  // date until then.
  px = bm.PixelData();
  for (int y = 0; y < 7; ++y)
  {
    for (int x = 0; x < 13; ++x)
    {
      uint32_t want = x >= 10 ? RedFirst(255, 255, 255, 255) : x == y ? RedFirst(0, 0, 255, 255) : RedFirst(0, 0, 0, 255);
      ASSERT_EQ(want, px[y * 16 + x]) << x << "," << y;
    }
  }
}

TEST_F(GLBitmapTest, ResizeKeepsTheTopLeft)
{
  LICE_GL_SysBitmap bm(0, 0);
  bm.SetDimensions(10, 10);
  ClearBitmap(&bm, RedFirst(0, 0, 0, 255));
  // Covers columns 2 to 5 and rows 3 to 6; the checks below take its two opposite corners.
  FillRectangle(&bm, 2, 3, 4, 4, RedFirst(255, 0, 0, 255), 1.0f, LICE_BLIT_MODE_COPY);
  ASSERT_TRUE(bm.SetDimensions(20, 16));
  EXPECT_EQ(2, bm.SyncState());
  LICE_pixel* px = bm.PixelData();
  // Read after the resize, since the row length follows the width.
  int s = bm.RowStride();
  EXPECT_EQ(RedFirst(255, 0, 0, 255), px[3 * s + 2]);
  EXPECT_EQ(RedFirst(255, 0, 0, 255), px[6 * s + 5]);
  EXPECT_EQ(RedFirst(0, 0, 0, 255), px[0]);
  // And it still draws at the new size.
  FillRectangle(&bm, 15, 12, 5, 4, RedFirst(0, 255, 0, 255), 1.0f, LICE_BLIT_MODE_COPY);
  px = bm.PixelData();
  EXPECT_EQ(RedFirst(0, 255, 0, 255), px[15 * s + 19]);
  EXPECT_EQ(RedFirst(255, 0, 0, 255), px[3 * s + 2]);
  // Shrinking cuts off the right and bottom; pixel 2, 3 lies in both sizes and must survive.
  ASSERT_TRUE(bm.SetDimensions(4, 4));
  EXPECT_EQ(RedFirst(255, 0, 0, 255), bm.PixelData()[3 * bm.RowStride() + 2]);
}

TEST_F(GLBitmapTest, ForgetTransfersNothing)
{
  LICE_GL_MemBitmap bm(8, 8);
  ClearBitmap(&bm, RedFirst(0, 0, 255, 255));
  LICE_pixel* px = bm.PixelData();
  px[0] = 0x12345678u;  // the memory side now differs from the framebuffer
  ClearBitmap(&bm, RedFirst(255, 0, 0, 255));  // uploads, then clears on the GPU
  // Drops the red clear that exists only on the GPU and makes the memory side count as current.
  EXPECT_EQ(1, bm.HandleRequest(LICE_RequestForget, nullptr));
  px = bm.PixelData();
  EXPECT_EQ(0x12345678u, px[0]);  // no read-back happened
  // Still the blue of the first read-back; a transfer would have turned it red.
  EXPECT_EQ(RedFirst(0, 0, 255, 255), px[1]);
}

TEST_F(GLBitmapTest, BlitsFromKitBitmapsUploadAsBgra)
{
  LICE_MemBitmap src(6, 4);
  ClearBitmap(&src, LICE_RGBA(10, 20, 30, 255));
  // One odd pixel at column 3, row 2 shows whether positions survive, not only colours.
  src.PixelData()[src.RowStride() * 2 + 3] = LICE_RGBA(200, 100, 50, 255);
  LICE_GL_SysBitmap bm(0, 0);
  bm.SetDimensions(8, 8);
  ClearBitmap(&bm, RedFirst(0, 0, 0, 255));
  CopyBitmap(&bm, &src);  // whole rows from column 0: one upload
  // The copy also takes over the source's size: 8 x 8 became 6 wide.
  ASSERT_EQ(6, bm.PixelWidth());
  LICE_pixel* px = bm.PixelData();
  // Without the swap between the two orders, red and blue would change places and this would read
  // 30, 20, 10.
  EXPECT_EQ(RedFirst(10, 20, 30, 255), px[0]);
  EXPECT_EQ(RedFirst(200, 100, 50, 255), px[bm.RowStride() * 2 + 3]);

  // A region: row by row.
  LICE_Rect r = {3, 2, 2, 2};
  ClearBitmap(&bm, RedFirst(0, 0, 0, 255));
  BlitBitmapRegion(&bm, &src, 0, 0, &r, 1.0f, LICE_BLIT_MODE_COPY);
  px = bm.PixelData();
  // The region starts at column 3, row 2, so the odd pixel lands at 0, 0. It is 2 pixels wide, so
  // px[2] keeps the cleared black.
  EXPECT_EQ(RedFirst(200, 100, 50, 255), px[0]);
  EXPECT_EQ(RedFirst(10, 20, 30, 255), px[1]);
  EXPECT_EQ(RedFirst(0, 0, 0, 255), px[2]);
}

TEST_F(GLBitmapTest, ScaledBlitReadsOnlyThePixelsOfAMemorySource)
{
  // A 4 x 4 source stretched from a rectangle twice its height: below its last row there is
  // nothing to upload, and the rows beyond repeat the edge's pixels, as the kit's own
  // sampling does.
  LICE_MemBitmap src(4, 4);
  ClearBitmap(&src, LICE_RGBA(10, 20, 30, 255));
  FillRectangle(&src, 0, 3, 4, 1, LICE_RGBA(1, 2, 3, 255), 1.0f, LICE_BLIT_MODE_COPY);
  LICE_GL_MemBitmap bm(8, 8);
  ClearBitmap(&bm, RedFirst(0, 0, 0, 255));
  // Each target row takes one source row. Row 3 is the last that exists, so rows 4 to 7 repeat it.
  StretchBlitBitmap(&bm, &src, 0, 0, 8, 8, 0.0f, 0.0f, 4.0f, 8.0f, 1.0f, LICE_BLIT_MODE_COPY);
  LICE_pixel* px = bm.PixelData();  // read back red-first
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; x += 7)
      EXPECT_EQ(y < 3 ? RedFirst(10, 20, 30, 255) : RedFirst(1, 2, 3, 255), px[bm.RowStride() * y + x]) << x << "," << y;

  // Starting left of and above the source: the first column and row repeat.
  ClearBitmap(&bm, RedFirst(0, 0, 0, 255));
  src.PixelData()[0] = LICE_RGBA(200, 0, 0, 255);
  // One source pixel per target pixel, shifted by 2: target 2, 2 reads source 0, 0, target 3, 3
  // reads 1, 1, and target 7, 7 would read 5, 5 and is held at the last pixel 3, 3.
  StretchBlitBitmap(&bm, &src, 0, 0, 8, 8, -2.0f, -2.0f, 8.0f, 8.0f, 1.0f, LICE_BLIT_MODE_COPY);
  px = bm.PixelData();
  EXPECT_EQ(RedFirst(200, 0, 0, 255), px[0]);
  EXPECT_EQ(RedFirst(200, 0, 0, 255), px[bm.RowStride() * 2 + 2]);
  EXPECT_EQ(RedFirst(10, 20, 30, 255), px[bm.RowStride() * 3 + 3]);
  EXPECT_EQ(RedFirst(1, 2, 3, 255), px[bm.RowStride() * 7 + 7]);
}

TEST_F(GLBitmapTest, BlitFromAGpuSourceStaysOnTheGpu)
{
  LICE_GL_MemBitmap src(4, 4);
  ClearBitmap(&src, RedFirst(0, 255, 0, 255));
  LICE_GL_MemBitmap dst(8, 8);
  ClearBitmap(&dst, RedFirst(0, 0, 0, 255));
  // The 4 x 4 source lands on columns and rows 2 to 5, so 6, 6 below is the first diagonal pixel
  // past it.
  BlitBitmap(&dst, &src, 2, 2, 0, 0, 4, 4, 1.0f, LICE_BLIT_MODE_COPY);
  EXPECT_EQ(1, src.SyncState());  // never read back
  LICE_pixel* px = dst.PixelData();
  EXPECT_EQ(RedFirst(0, 255, 0, 255), px[2 * 8 + 2]);
  EXPECT_EQ(RedFirst(0, 255, 0, 255), px[5 * 8 + 5]);
  EXPECT_EQ(RedFirst(0, 0, 0, 255), px[6 * 8 + 6]);
}

TEST_F(GLBitmapTest, LostFramebufferReportsFailureInsteadOfDrawingElsewhere)
{
  LICE_GL_MemBitmap other(8, 8);
  ClearBitmap(&other, RedFirst(0, 0, 255, 255));
  LICE_GL_MemBitmap bm(8, 8);
  ClearBitmap(&bm, RedFirst(0, 255, 0, 255));
  bm.DeleteFramebuffer();  // lost while the framebuffer held the image
  // Another bitmap is bound on purpose: a clear sent without the right framebuffer would land here
  // and show in its pixels.
  ASSERT_TRUE(other.BindFramebuffer());
  LICE_pixel red = RedFirst(255, 0, 0, 255);
  EXPECT_EQ(0, bm.HandleRequest(LICE_RequestClear, &red));
  EXPECT_EQ(0, bm.HandleRequest(LICE_RequestTextureId, nullptr));
  EXPECT_EQ(0u, bm.TextureName());
  EXPECT_EQ(RedFirst(0, 0, 255, 255), other.PixelData()[0]);  // untouched
  // The kit then draws in software into the memory image.
  ClearBitmap(&bm, red);
  EXPECT_EQ(red, bm.PixelData()[0]);
}

TEST_F(GLBitmapTest, ColourAndBlendAlpha)
{
  GLfloat c[4];
  SetGLColorAndBlend(RedFirst(10, 20, 30, 7), 0, 1.0f);
  glGetFloatv(GL_CURRENT_COLOR, c);
  EXPECT_FLOAT_EQ(1.0f, c[3]);  // the colour's own alpha is ignored without the flag
  EXPECT_NEAR(10.0f / 255.0f, c[0], 1e-6);
  // The colour's alpha times the given alpha: 200 * 0.5 = 100, out of 255.
  SetGLColorAndBlend(RedFirst(10, 20, 30, 200), LICE_BLIT_USE_ALPHA, 0.5f);
  glGetFloatv(GL_CURRENT_COLOR, c);
  EXPECT_NEAR(100.0f / 255.0f, c[3], 1e-6);
  EXPECT_TRUE(glIsEnabled(GL_BLEND));
}

TEST_F(GLBitmapTest, SubBitmapClipsItsParentsRequests)
{
  LICE_GL_MemBitmap parent(20, 20);
  ClearBitmap(&parent, RedFirst(0, 0, 0, 255));
  // Covers columns 5 to 8 and rows 6 to 8 of the parent. It has no pixels of its own, hence the
  // parent's row length.
  LICE_GL_SubBitmap sub(&parent, 5, 6, 4, 3);
  EXPECT_EQ(4, sub.PixelWidth());
  EXPECT_EQ(parent.RowStride(), sub.RowStride());
  EXPECT_EQ(1, sub.HandleRequest(LICE_RequestSupported, (void*) (intptr_t) LICE_RequestFillRect));
  // The request is in the sub-bitmap's own coordinates and far larger than it, so only clipping
  // keeps the rest of the parent black.
  LICE_FillRectRequest fill = {0, 0, 20, 20, RedFirst(255, 255, 255, 255), 1.0f, 0};
  EXPECT_EQ(1, sub.HandleRequest(LICE_RequestFillRect, &fill));
  // Clip planes left on would cut off whatever is drawn next in this context.
  EXPECT_FALSE(glIsEnabled(GL_CLIP_PLANE0));
  LICE_pixel* px = parent.PixelData();
  EXPECT_EQ(RedFirst(255, 255, 255, 255), px[6 * 20 + 5]);
  EXPECT_EQ(RedFirst(255, 255, 255, 255), px[8 * 20 + 8]);
  EXPECT_EQ(RedFirst(0, 0, 0, 255), px[5 * 20 + 5]);
  EXPECT_EQ(RedFirst(0, 0, 0, 255), px[6 * 20 + 10]);
  EXPECT_EQ(px + 6 * 20 + 5, sub.PixelData());
  // Without a parent there is nothing to pass requests to and no memory to point into.
  LICE_GL_SubBitmap orphan(nullptr, 0, 0, 2, 2);
  EXPECT_EQ(0, orphan.HandleRequest(LICE_RequestSupported, (void*) (intptr_t) 1));
  EXPECT_EQ(nullptr, orphan.PixelData());
}

TEST_F(GLBitmapTest, StencilOfTheFramebufferWorksForFills)
{
  LICE_GL_SysBitmap bm(0, 0);
  bm.SetDimensions(16, 16);
  ASSERT_TRUE(bm.HasStencil());
  LICE_pixel black = RedFirst(0, 0, 0, 255);
  ASSERT_EQ(1, bm.HandleRequest(LICE_RequestClear, &black));  // clears the stencil as well
  GLint bits = 0;
  // Asks about the bound framebuffer, which is the bitmap's because the clear left it bound.
  glGetIntegerv(GL_STENCIL_BITS, &bits);
  EXPECT_GE(bits, 8);
  // Mark a 4 x 4 square in the stencil only, then fill everything where it is marked.
  glEnable(GL_STENCIL_TEST);
  // Colour writes are off, so the first square leaves its mark in the stencil alone.
  glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
  glStencilFunc(GL_ALWAYS, 1, 0xFF);
  glStencilOp(GL_KEEP, GL_KEEP, GL_REPLACE);
  glBegin(GL_QUADS);
  // Vertices are in pixels because the clear also set the matrix. The square covers columns and
  // rows 4 to 7.
  glVertex2i(4, 4);
  glVertex2i(8, 4);
  glVertex2i(8, 8);
  glVertex2i(4, 8);
  glEnd();
  // Colour writes must be back on before the second square, or the fill would change nothing.
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  glStencilFunc(GL_EQUAL, 1, 0xFF);
  glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
  glDisable(GL_BLEND);
  glColor4ub(255, 255, 255, 255);
  glBegin(GL_QUADS);
  glVertex2i(0, 0);
  glVertex2i(16, 0);
  glVertex2i(16, 16);
  glVertex2i(0, 16);
  glEnd();
  glDisable(GL_STENCIL_TEST);
  // The bitmap is not told about the raw GL drawing. It reads back because the clear had already
  // put it in state 1 and no PixelData call came in between.
  LICE_pixel* px = bm.PixelData();
  EXPECT_EQ(RedFirst(255, 255, 255, 255), px[5 * bm.RowStride() + 5]);
  EXPECT_EQ(black, px[2 * bm.RowStride() + 2]);
  EXPECT_EQ(black, px[10 * bm.RowStride() + 10]);
}
