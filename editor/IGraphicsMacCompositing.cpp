// The OpenGL steps of a frame: the draw bitmap's changed area goes into the composite
// texture and the texture into the window; the controls' own GPU images are drawn over it.
// Runs inside the view's drawRect (its context current, the surface mutex held).
#include "editor/IControl.h"
#include "editor/IGraphicsMac.h"
#include "editor/LICE_GLBitmap.h"
#include "platform/base/ViewCoordinates.h"
#include "platform/lice/LICE_Draw.h"

#include <GL/glew.h>

#include <algorithm>

namespace
{
LICE_GL_SysBitmap* Composite(LICE_IBitmap* bm) { return static_cast<LICE_GL_SysBitmap*>(bm); }

// State the graph's renderer may leave behind that would change or hide a textured quad.
void PlainFixedFunction()
{
  glUseProgram(0);
  glDisable(GL_CULL_FACE);
  glDisable(GL_STENCIL_TEST);
  glDisable(GL_SCISSOR_TEST);
  glDisable(GL_DEPTH_TEST);
  for (int i = 0; i < 4; ++i) glDisable(GLenum(GL_CLIP_PLANE0 + i));
  glColor4f(1.0f, 1.0f, 1.0f, 1.0f);  // textures are modulated by the current colour
}
}

void IGraphicsMac::EnsureGLLoader()
{
  if (mGLLoaderDone || !View()) return;
  glewExperimental = GL_TRUE;
  glewInit();
  while (glGetError() != GL_NO_ERROR) {}
  mGLLoaderDone = true;
}

bool IGraphicsMac::CompositeToWindow(IRECT* area, bool update)
{
  // Only inside the view's frame: without the view there is no context to draw with.
  if (!View() || !mDrawBitmap) return true;
  EnsureGLLoader();
  if (!mGLComposite) mGLComposite = new LICE_GL_SysBitmap(0, 0);
  LICE_GL_SysBitmap* composite = Composite(mGLComposite);
  int w = mDrawBitmap->PixelWidth(), h = mDrawBitmap->PixelHeight();
  bool sizeChanged = composite->SetDimensions(w, h);
  if (update)
  {
    if (!area) return true;
    if (sizeChanged) CopyBitmap(composite, mDrawBitmap);
    else
    {
      LICE_Rect src = {area->L, area->T, area->R - area->L, area->B - area->T};
      BlitBitmapRegion(composite, mDrawBitmap, area->L, area->T, &src, 1.0f, LICE_BLIT_MODE_COPY);
    }
    glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
    DrawTexturedRect(composite->TextureName(), area, TexturedRectMode::kWindowSizedTexture);
    return true;
  }
  if (sizeChanged)
  {
    CopyBitmap(composite, mDrawBitmap);
    return true;
  }
  glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
  IRECT whole(0, 0, w, h);
  DrawTexturedRect(composite->TextureName(), &whole, TexturedRectMode::kWindowSizedTexture);
  return true;
}

bool IGraphicsMac::CompositeGLOverlays(IRECT*, bool draw)
{
  bool any = false;
  if (!View()) return false;
  for (int i = 0; i < NControls(); ++i)  // the count is read again on every step
  {
    IControl* c = GetControl(i);
    if (!c) continue;
    LICE_GLBitmap* image = c->RenderGL(draw);
    if (!image) continue;
    glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
    IRECT r = c->GetRECT();
    DrawTexturedRect(image->TextureName(), &r, TexturedRectMode::kRectSizedTexture);
    any = true;
  }
  return any;
}

void IGraphicsMac::DrawTexturedRect(unsigned texture, IRECT* rect, TexturedRectMode mode)
{
  const bool rectSized = mode == TexturedRectMode::kRectSizedTexture;
  if (!rect || (!rectSized && mode != TexturedRectMode::kWindowSizedTexture)) return;
  const int w = Width(), h = Height();
  glMatrixMode(GL_PROJECTION);
  glPushMatrix();
  glLoadIdentity();
  glOrtho(0.0, double(w), double(h), 0.0, -1.0, 1.0);  // y runs down, as in the editor
  glMatrixMode(GL_MODELVIEW);
  glPushMatrix();
  glLoadIdentity();
  glViewport(0, 0, w, h);
  PlainFixedFunction();
  // The composite is the window's base layer and is shown as it is; GPU images blend over it.
  if (!rectSized) glDisable(GL_BLEND);
  else
  {
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glEnable(GL_BLEND);
  }
  glEnable(GL_TEXTURE_RECTANGLE_ARB);
  glBindTexture(GL_TEXTURE_RECTANGLE_ARB, texture);
  const int L = rect->L, T = rect->T, R = rect->R, B = rect->B;
  const int s0 = rectSized ? 0 : L, t0 = rectSized ? 0 : T;
  const int s1 = rectSized ? R - L : R, t1 = rectSized ? B - T : B;
  glBegin(GL_QUADS);
  glTexCoord2i(s0, t0);
  glVertex2i(L, T);
  glTexCoord2i(s1, t0);
  glVertex2i(R, T);
  glTexCoord2i(s1, t1);
  glVertex2i(R, B);
  glTexCoord2i(s0, t1);
  glVertex2i(L, B);
  glEnd();
  glDisable(GL_TEXTURE_RECTANGLE_ARB);
  glMatrixMode(GL_PROJECTION);
  glPopMatrix();
  glMatrixMode(GL_MODELVIEW);
  glPopMatrix();
}

void IGraphicsMac::CompositeGLBitmap(LICE_GLBitmap* bitmap, IRECT* rect, TexturedRectMode mode)
{
  if (!bitmap) return;
  glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
  DrawTexturedRect(bitmap->TextureName(), rect, mode);
}

void IGraphicsMac::DrawPixelsToWindow(LICE_IBitmap* bitmap, IRECT* rect)
{
  if (!bitmap || !rect || rect->B <= rect->T) return;
  const int bw = bitmap->PixelWidth(), bh = bitmap->PixelHeight();
  const LICE_pixel* px = bitmap->PixelData();
  // Only columns the bitmap has: a row is read from its own pixels, never the next row's.
  const int L = std::max(rect->L, 0), R = std::min(rect->R, bw);
  if (!px || L >= R || bitmap->RowStride() < bw) return;
  glViewport(0, 0, bw, bh);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glOrtho(0.0, double(bw), 0.0, double(bh), -1.0, 1.0);
  for (int y = rect->T; y < rect->B; ++y)
  {
    if (y < 0 || y >= bh) continue;
    glRasterPos2i(L, WindowRowFromEditorRow(y, bh));
    glDrawPixels(R - L, 1, GL_BGRA, GL_UNSIGNED_BYTE, px + size_t(y) * size_t(bitmap->RowStride()) + size_t(L));
  }
}
