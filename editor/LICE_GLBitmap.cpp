/*
 * Keeps a bitmap's pixels in two places, a memory image and an OpenGL framebuffer with a rectangle
 * texture, and copies between them when the other side is needed. mSyncState tells which one
 * counts: 1 the framebuffer, 2 the memory image, 0 neither, so that nothing is copied. Drawing
 * requests enter at HandleRequest, which pushes to the framebuffer and then calls the matching GL
 * method; PixelData and SystemContext pull the other way. Without a framebuffer the drawing
 * requests answer 0 and the memory image remains. The GL calls need a current context.
 */
#include "editor/LICE_GLBitmap.h"

#include "platform/lice/LICE_Draw.h"
#include "platform/lice/LICE_Requests.h"
#include "platform/window/GlCapabilities.h"

#include <GL/glew.h>

#include <algorithm>
#include <atomic>
#include <cmath>

namespace
{
// Chooses the byte order for uploading sources that have no texture of their own, in GLBlit and
// GLScaledBlit.
std::atomic<bool> sBlitBgra{false};
// Counts the framebuffers, textures and renderbuffers held by bitmaps; the short-lived texture of
// a scaled blit is not included.
std::atomic<int> sLiveNames{0};

// The resize scratch: process-wide, used only on the GUI thread that owns the contexts.
LICE_MemBitmap& ResizeScratch()
{
  // Built at first use and shared by all bitmaps, so its content means something only within one
  // resize.
  static LICE_MemBitmap scratch(0, 0, 4);
  return scratch;
}

void Ortho2D(int width, int height)
{
  // What gluOrtho2D(0, width, 0, height) sets up.
  glOrtho(0.0, double(width), 0.0, double(height), -1.0, 1.0);
}

void RectTextureParams(GLenum filter)
{
  glTexParameteri(GL_TEXTURE_RECTANGLE_ARB, GL_TEXTURE_MAG_FILTER, GLint(filter));
  glTexParameteri(GL_TEXTURE_RECTANGLE_ARB, GL_TEXTURE_MIN_FILTER, GLint(filter));
}

// One polygon over (x0, y0)..(x1, y1), its corners textured from (s0, t0)..(s1, t1) of the
// bound texture in the same order.
void TexturedPolygon(float s0, float t0, float s1, float t1, int x0, int y0, int x1, int y1)
{
  // A rectangle texture is addressed in texels, not in 0..1, so callers pass plain pixel positions
  // as texture coordinates.
  glBegin(GL_POLYGON);
  glTexCoord2f(s0, t0);
  glVertex2i(x0, y0);
  glTexCoord2f(s1, t0);
  glVertex2i(x1, y0);
  glTexCoord2f(s1, t1);
  glVertex2i(x1, y1);
  glTexCoord2f(s0, t1);
  glVertex2i(x0, y1);
  glEnd();
}

// Rows stride pixels apart on both sides of a pixel transfer; put back afterwards so the
// graph's renderer finds the defaults.
struct RowLength
{
  // The stride counts pixels, not bytes. The 0 set by the destructor is GL's default and means
  // that rows are as long as the transfer is wide.
  RowLength(GLenum which, int stride) : mWhich(which) { glPixelStorei(which, stride); }
  ~RowLength() { glPixelStorei(mWhich, 0); }
  GLenum mWhich;
};
}

void SetGLBlitBgra(int bgra) { sBlitBgra = bgra != 0; }

bool GLBlitBgra() { return sBlitBgra; }

int LICE_GLBitmap::LiveGLObjectCount() { return sLiveNames.load(); }

void SetGLColorAndBlend(LICE_pixel colour, int mode, float alpha)
{
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glEnable(GL_BLEND);
  // The colour's own alpha counts only with the flag. For 0x800000FF and alpha 0.5, the flag gives
  // 128 * 0.5 = 64; without it the result is 255 * 0.5, cut to 127. Red is the low byte, so this
  // colour is pure red.
  unsigned a = (mode & LICE_BLIT_USE_ALPHA) ? (colour >> 24) & 0xFF : 255;
  GLubyte outA = GLubyte(int(float(a) * alpha) & 0xFF);
  glColor4ub(GLubyte(colour & 0xFF), GLubyte((colour >> 8) & 0xFF), GLubyte((colour >> 16) & 0xFF), outA);
}

void SetGLLineSmoothing(bool on)
{
  if (on) glEnable(GL_LINE_SMOOTH);
  else glDisable(GL_LINE_SMOOTH);
}

LICE_GLBitmap::LICE_GLBitmap() {}

// A subclass's memory image is already destroyed here, so nothing in this destructor may use
// mMemory. DeleteFramebuffer touches just the GL names and does nothing for those that are 0, so a
// second call after the subclass's own does no harm.
LICE_GLBitmap::~LICE_GLBitmap() { DeleteFramebuffer(); }

void LICE_GLBitmap::AdoptMemoryImage(LICE_IBitmap* image, int width, int height)
{
  // The image stays the subclass's; this class keeps a pointer to it. An empty size makes no
  // framebuffer yet: SetDimensions creates it with the first real size.
  mMemory = image;
  if (width > 0 && height > 0) CreateFramebuffer(width, height);
}

LICE_pixel* LICE_GLBitmap::PixelData()
{
  // The pull also marks the memory image as the newer side, so what the caller writes through the
  // pointer is uploaded by the next push. After a later GL request the memory is stale again and
  // the pointer must be fetched anew.
  PullToMemory();
  return mMemory ? mMemory->PixelData() : nullptr;
}

int LICE_GLBitmap::PixelWidth() { return mMemory ? mMemory->PixelWidth() : 0; }

int LICE_GLBitmap::PixelHeight() { return mMemory ? mMemory->PixelHeight() : 0; }

int LICE_GLBitmap::RowStride() { return mMemory ? mMemory->RowStride() : 0; }

bool LICE_GLBitmap::WindowFramebufferComplete()
{
  // Binding 0 selects the window's own framebuffer, which stays bound after the check.
  glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
  return glCheckFramebufferStatusEXT(GL_FRAMEBUFFER_EXT) == GL_FRAMEBUFFER_COMPLETE_EXT;
}

bool LICE_GLBitmap::AllocateAttachments(int width, int height)
{
  // Colour: the rectangle texture (its content undefined until drawn).
  glEnable(GL_TEXTURE_RECTANGLE_ARB);
  // Works on the framebuffer that is bound, so the caller must bind this bitmap's first. On a
  // resize the same names get new storage, and the old content is lost.
  glBindTexture(GL_TEXTURE_RECTANGLE_ARB, mTexture);
  RectTextureParams(GL_NEAREST);
  glTexImage2D(GL_TEXTURE_RECTANGLE_ARB, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
  glFramebufferTexture2DEXT(GL_FRAMEBUFFER_EXT, GL_COLOR_ATTACHMENT0_EXT, GL_TEXTURE_RECTANGLE_ARB, mTexture, 0);
  glDisable(GL_TEXTURE_RECTANGLE_ARB);
  // Stencil (with depth, the packed form is what drivers accept), when there is one.
  if (mRenderbuffer)
  {
    glBindRenderbufferEXT(GL_RENDERBUFFER_EXT, mRenderbuffer);
    glRenderbufferStorageEXT(GL_RENDERBUFFER_EXT, GL_DEPTH24_STENCIL8_EXT, width, height);
    glBindRenderbufferEXT(GL_RENDERBUFFER_EXT, 0);
  }
  return true;
}

bool LICE_GLBitmap::CreateFramebuffer(int width, int height)
{
  // Starting from zero names keeps the old GL objects from leaking and the live count right.
  if (mFramebuffer) DeleteFramebuffer();
  GLuint fb = 0;
  glGenFramebuffersEXT(1, &fb);
  mFramebuffer = fb;
  if (fb)
  {
    sLiveNames++;
    glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, fb);
    GLuint tex = 0;
    glGenTextures(1, &tex);
    mTexture = tex;
    if (tex)
    {
      sLiveNames++;
      // Without packed depth and stencil no renderbuffer is made, and GLClear then leaves the
      // stencil out.
      if (GlContextHasExtension("GL_EXT_packed_depth_stencil"))
      {
        GLuint rb = 0;
        glGenRenderbuffersEXT(1, &rb);
        mRenderbuffer = rb;
        if (rb) sLiveNames++;
      }
      // The colour texture has to be attached before the check below, since a framebuffer without
      // any attachment is incomplete.
      AllocateAttachments(width, height);
      if (mRenderbuffer)
      {
        glFramebufferRenderbufferEXT(GL_FRAMEBUFFER_EXT, GL_DEPTH_ATTACHMENT_EXT, GL_RENDERBUFFER_EXT, mRenderbuffer);
        glFramebufferRenderbufferEXT(GL_FRAMEBUFFER_EXT, GL_STENCIL_ATTACHMENT_EXT, GL_RENDERBUFFER_EXT, mRenderbuffer);
        if (glCheckFramebufferStatusEXT(GL_FRAMEBUFFER_EXT) != GL_FRAMEBUFFER_COMPLETE_EXT)
        {
          // This driver cannot combine them: colour only.
          glFramebufferRenderbufferEXT(GL_FRAMEBUFFER_EXT, GL_DEPTH_ATTACHMENT_EXT, GL_RENDERBUFFER_EXT, 0);
          glFramebufferRenderbufferEXT(GL_FRAMEBUFFER_EXT, GL_STENCIL_ATTACHMENT_EXT, GL_RENDERBUFFER_EXT, 0);
          GLuint rb = mRenderbuffer;
          glDeleteRenderbuffersEXT(1, &rb);
          mRenderbuffer = 0;
          sLiveNames--;
        }
      }
    }
  }
  // The final check covers every path above. If the texture could not be made, the framebuffer is
  // incomplete and BindFramebuffer deletes it, so a false answer leaves no names behind.
  return BindFramebuffer();
}

bool LICE_GLBitmap::BindFramebuffer()
{
  // Binds for drawing with one unit per pixel, the origin at row 0 of the image. Viewport and
  // projection come from the memory image's size, so that image must be sized first. The matrix
  // mode is left at projection.
  if (!mFramebuffer) return false;
  glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, mFramebuffer);
  if (glCheckFramebufferStatusEXT(GL_FRAMEBUFFER_EXT) == GL_FRAMEBUFFER_COMPLETE_EXT)
  {
    glViewport(0, 0, PixelWidth(), PixelHeight());
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    Ortho2D(PixelWidth(), PixelHeight());
    return true;
  }
  // An incomplete framebuffer is given up for good: later calls stop at the first test, until
  // SetDimensions or a new creation makes another.
  DeleteFramebuffer();
  return false;
}

void LICE_GLBitmap::DeleteFramebuffer()
{
  if (mFramebuffer)
  {
    // Each name is zeroed as it is deleted and taken off the count once, which makes repeated
    // calls harmless.
    GLuint fb = mFramebuffer;
    // Never leave a deleted framebuffer bound: later drawing would go nowhere.
    glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
    glDeleteFramebuffersEXT(1, &fb);
    mFramebuffer = 0;
    sLiveNames--;
  }
  if (mTexture)
  {
    GLuint tex = mTexture;
    glDeleteTextures(1, &tex);
    mTexture = 0;
    sLiveNames--;
  }
  if (mRenderbuffer)
  {
    GLuint rb = mRenderbuffer;
    glDeleteRenderbuffersEXT(1, &rb);
    mRenderbuffer = 0;
    sLiveNames--;
  }
}

void LICE_GLBitmap::PullToMemory()
{
  // Reads back only when the framebuffer is the newer side; in state 0 or 2 the memory image is
  // left as it is.
  if (mSyncState == 1 && mMemory && BindFramebuffer())
  {
    glFinish();
    // Rows in memory lie RowStride pixels apart, which may be more than the width. Without this
    // the rows would be packed together and the image would shear.
    RowLength pack(GL_PACK_ROW_LENGTH, RowStride());
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glReadPixels(0, 0, PixelWidth(), PixelHeight(), GL_RGBA, GL_UNSIGNED_BYTE, mMemory->PixelData());
  }
  // Set in every case, because the caller is about to read or write the memory image.
  mSyncState = 2;
}

bool LICE_GLBitmap::PushToFramebuffer()
{
  // A lost framebuffer is reported as failure, so a request never draws into whatever
  // framebuffer happens to be bound.
  if (!BindFramebuffer()) return false;
  if (mSyncState == 2 && mMemory && mMemory->PixelData())
  {
    // glDrawPixels goes through blending and texturing like other drawing; both are off so that
    // the memory pixels replace the framebuffer's unchanged.
    glDisable(GL_BLEND);
    glDisable(GL_TEXTURE_RECTANGLE_ARB);
    // Sets the raster position in window pixels directly, independent of the matrices.
    glWindowPos2i(0, 0);
    RowLength unpack(GL_UNPACK_ROW_LENGTH, RowStride());
    // The own memory image is red-first: always RGBA.
    glDrawPixels(PixelWidth(), PixelHeight(), GL_RGBA, GL_UNSIGNED_BYTE, mMemory->PixelData());
  }
  // The caller is about to draw, so the framebuffer counts as newer from here, also after a
  // forget, when nothing was uploaded.
  mSyncState = 1;
  return true;
}

bool LICE_GLBitmap::SetDimensions(int width, int height)
{
  if (!mMemory) return false;
  int oldW = PixelWidth(), oldH = PixelHeight();
  if (width == oldW && height == oldH) return false;
  // The first real size of an empty bitmap: there is no content to keep. The memory image is sized
  // before the framebuffer because the bind takes its viewport from it.
  if (oldW == 0 && oldH == 0 && width > 0 && height > 0)
  {
    mMemory->SetDimensions(width, height);
    CreateFramebuffer(width, height);
    return true;
  }
  if (mFramebuffer && mTexture && (width <= 0 || height <= 0))
  {
    // No framebuffer can have an empty size: keep the image in memory only.
    PullToMemory();
    DeleteFramebuffer();
  }
  else if (mFramebuffer && mTexture)
  {
    // Remembered because the pull below overwrites the state with 2.
    int oldState = mSyncState;
    // The content must be in memory before AllocateAttachments replaces the texture's storage.
    PullToMemory();
    glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, mFramebuffer);
    AllocateAttachments(width, height);
    // The memory image still has the old size; BindFramebuffer sets the viewport from it,
    // which the resize below corrects at the next bind.
    if (BindFramebuffer())
    {
      LICE_MemBitmap& scratch = ResizeScratch();
      scratch.SetDimensions(width, height);
      BlitBitmap(&scratch, mMemory, 0, 0, 0, 0, oldW, oldH, 1.0f, LICE_BLIT_MODE_COPY);
      mMemory->SetDimensions(0, 0);
      CopyBitmap(mMemory, &scratch);
      // The new texture's content is undefined, so state 2 makes the next push upload the saved
      // image. An image that was forgotten before the resize stays forgotten.
      mSyncState = oldState == 0 ? 0 : 2;
      return true;
    }
  }
  // Reached with no framebuffer, with an empty new size, or when the resized framebuffer could not
  // be bound: the memory image alone takes the new size.
  return mMemory->SetDimensions(width, height);
}

intptr_t LICE_GLBitmap::HandleRequest(int requestId, void* data)
{
  switch (requestId)
  {
    case LICE_RequestSupported:
    {
      // Here the data argument is itself the request number being asked about, not a pointer to
      // follow.
      intptr_t id = reinterpret_cast<intptr_t>(data);
      return id >= 1 && id <= 15 ? 1 : 0;
    }
    case LICE_RequestForget:
      // For a caller that will overwrite the whole image: the next push uploads nothing and the
      // next pull reads nothing, which saves a transfer.
      mSyncState = 0;
      return 1;
    case LICE_RequestTextureId:
      // The push brings the texture up to date and leaves this bitmap's framebuffer bound, so a
      // caller drawing elsewhere must bind its own again. An answer of 0 means there is no texture
      // to use.
      return PushToFramebuffer() ? intptr_t(mTexture) : 0;
    case LICE_RequestCurve:
      if (data) PushToFramebuffer();
      return 0;
    case LICE_RequestGlyph:
      // The kit draws glyphs in software; the push keeps the sides in step. Texturing is
      // left off: it would texture later pixel uploads.
      if (data) PushToFramebuffer();
      return 0;
    case LICE_RequestClip:
      // Null data is valid here and lifts the clip, so it is not tested as in the other requests.
      if (!PushToFramebuffer()) return 0;
      return SetClipRect(data);
    case LICE_RequestWindowBlit:
      if (!data || !PushToFramebuffer()) return 0;
      return GLWindowBlit(data);
    default: break;
  }
  if (requestId < 1 || requestId > 15) return 0;
  // The remaining requests all read a structure through data and draw into the bound framebuffer,
  // so both conditions are checked once for all of them.
  if (!data || !PushToFramebuffer()) return 0;
  switch (requestId)
  {
    case LICE_RequestClear: return GLClear(data);
    case LICE_RequestLine: return GLLine(data);
    case LICE_RequestFillRect: return GLFillRect(data);
    case LICE_RequestBlit: return GLBlit(data);
    case LICE_RequestScaledBlit: return GLScaledBlit(data);
    case LICE_RequestDashedLine: return GLDashedLine(data);
    case LICE_RequestGetPixel: return GLReadPixel(data);
    case LICE_RequestPutPixel: return GLWritePixel(data);
    case LICE_RequestFillTriangle: return GLFillTriangle(data);
    default: return 0;
  }
}

intptr_t LICE_GLBitmap::GLClear(void* data)
{
  LICE_pixel c = *static_cast<LICE_pixel*>(data);
  glClearColor(float(c & 0xFF) / 255.0f, float((c >> 8) & 0xFF) / 255.0f, float((c >> 16) & 0xFF) / 255.0f,
               float((c >> 24) & 0xFF) / 255.0f);
  GLbitfield bits = GL_COLOR_BUFFER_BIT;
  if (mRenderbuffer)
  {
    // A new frame for the graph's stencil fills starts from a clean stencil.
    glClearStencil(0);
    bits |= GL_STENCIL_BUFFER_BIT;
  }
  glClear(bits);
  return 1;
}

intptr_t LICE_GLBitmap::GLLine(void* data)
{
  const LICE_LineRequest* r = static_cast<const LICE_LineRequest*>(data);
  SetGLColorAndBlend(r->colour, r->mode, r->alpha);
  SetGLLineSmoothing(r->antialias);
  glBegin(GL_LINES);
  glVertex2f(r->x1, r->y1);
  glVertex2f(r->x2, r->y2);
  glEnd();
  return 1;
}

intptr_t LICE_GLBitmap::GLFillRect(void* data)
{
  const LICE_FillRectRequest* r = static_cast<const LICE_FillRectRequest*>(data);
  SetGLColorAndBlend(r->colour, r->mode, r->alpha);
  glBegin(GL_POLYGON);
  glVertex2i(r->x, r->y);
  // The far edges are exclusive: x = 10 and w = 5 cover the pixel columns 10 to 14.
  glVertex2i(r->x + r->w, r->y);
  glVertex2i(r->x + r->w, r->y + r->h);
  glVertex2i(r->x, r->y + r->h);
  glEnd();
  return 1;
}

intptr_t LICE_GLBitmap::GLBlit(void* data)
{
  const LICE_BlitRequest* r = static_cast<const LICE_BlitRequest*>(data);
  LICE_IBitmap* src = r->source;
  if (!src) return 0;
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glEnable(GL_BLEND);
  // A source with a texture answers its name after uploading any newer memory pixels; 0 leads to
  // the pixel path below.
  GLuint srcTex = GLuint(src->HandleRequest(LICE_RequestTextureId, nullptr));
  if (srcTex)
  {
    // The source's push bound its own framebuffer.
    if (!BindFramebuffer()) return 0;
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);  // the texture is modulated by the current colour
    glEnable(GL_TEXTURE_RECTANGLE_ARB);
    glBindTexture(GL_TEXTURE_RECTANGLE_ARB, srcTex);
    TexturedPolygon(float(r->srcx), float(r->srcy), float(r->srcx + r->w), float(r->srcy + r->h), r->dstx, r->dsty,
                    r->dstx + r->w, r->dsty + r->h);
    glDisable(GL_TEXTURE_RECTANGLE_ARB);
    return 1;
  }
  const LICE_pixel* px = src->PixelData();
  // A source without pixels counts as handled, with nothing drawn.
  if (!px) return 1;
  GLenum format = GLBlitBgra() ? GL_BGRA : GL_RGBA;
  int stride = src->RowStride();
  glDisable(GL_TEXTURE_RECTANGLE_ARB);
  // Whole rows that follow each other without a break can go in one transfer. Otherwise the rows
  // are sent one by one, since the unpack row length is at its default here.
  if (r->srcx == 0 && r->srcy == 0 && r->w == stride)
  {
    glWindowPos2i(r->dstx, r->dsty);
    glDrawPixels(r->w, r->h, format, GL_UNSIGNED_BYTE, px);
  }
  else
  {
    for (int i = 0; i < r->h; ++i)
    {
      glWindowPos2i(r->dstx, r->dsty + i);
      // For stride 100, srcx 5 and srcy 2, the row i = 1 starts at pixel 3 * 100 + 5 = 305.
      glDrawPixels(r->w, 1, format, GL_UNSIGNED_BYTE, px + size_t(r->srcy + i) * size_t(stride) + size_t(r->srcx));
    }
  }
  return 1;
}

intptr_t LICE_GLBitmap::GLScaledBlit(void* data)
{
  const LICE_ScaledBlitRequest* r = static_cast<const LICE_ScaledBlitRequest*>(data);
  LICE_IBitmap* src = r->source;
  if (!src) return 0;
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glEnable(GL_BLEND);
  glEnable(GL_TEXTURE_RECTANGLE_ARB);
  GLuint srcTex = GLuint(src->HandleRequest(LICE_RequestTextureId, nullptr));
  GLuint temp = 0;
  float s0, t0, s1, t1;
  if (srcTex)
  {
    // Asking for the texture bound the source's framebuffer, so this bitmap's must be bound again
    // before drawing.
    if (!BindFramebuffer())
    {
      glDisable(GL_TEXTURE_RECTANGLE_ARB);
      return 0;
    }
    // The source's push may have switched texturing off for its upload.
    glEnable(GL_TEXTURE_RECTANGLE_ARB);
    glBindTexture(GL_TEXTURE_RECTANGLE_ARB, srcTex);
    // For a texture source the corners are cut to whole texels: srcx 2.7 starts at 2.
    s0 = float(int(r->srcx));
    t0 = float(int(r->srcy));
    s1 = float(int(r->srcx + r->srcw));
    t1 = float(int(r->srcy + r->srch));
  }
  else
  {
    // Only the source rectangle's pixels that lie in the source are uploaded: the kit's
    // rectangle may reach past the bitmap, and the rectangle texture's edge clamping then
    // repeats the edge pixels there, as the kit's own sampling does.
    const LICE_pixel* px = src->PixelData();
    const int sw = src->PixelWidth(), sh = src->PixelHeight(), stride = src->RowStride();
    const double fx0 = std::floor(double(r->srcx)), fy0 = std::floor(double(r->srcy));
    // Clamped as double before the conversion, so a far-off rectangle cannot overflow int. With a
    // source 64 wide, srcx -3.5 and srcw 10, the floor is -4 and x0 becomes 0, while the end 6.5
    // rounds up to x1 = 7: columns 0 to 6 are uploaded.
    const int x0 = int(std::min<double>(sw, std::max(0.0, fx0)));
    const int y0 = int(std::min<double>(sh, std::max(0.0, fy0)));
    const int x1 = int(std::min<double>(sw, std::max(0.0, std::ceil(double(r->srcx) + r->srcw))));
    const int y1 = int(std::min<double>(sh, std::max(0.0, std::ceil(double(r->srcy) + r->srch))));
    if (!px || x0 >= x1 || y0 >= y1 || stride < sw)
    {
      glDisable(GL_TEXTURE_RECTANGLE_ARB);
      return 0;
    }
    const int w = x1 - x0, h = y1 - y0;
    // The kit's own pixels are 0xAARRGGBB: upload them as the blit does, BGRA when set.
    GLenum format = GLBlitBgra() ? GL_BGRA : GL_RGBA;
    glGenTextures(1, &temp);
    glBindTexture(GL_TEXTURE_RECTANGLE_ARB, temp);
    const LICE_pixel* first = px + size_t(y0) * size_t(stride) + size_t(x0);
    if (x0 == 0 && w == stride)
    {
      glTexImage2D(GL_TEXTURE_RECTANGLE_ARB, 0, GL_RGBA, w, h, 0, format, GL_UNSIGNED_BYTE, first);
    }
    else
    {
      // Null data reserves the storage; the rows then follow singly because the source's stride
      // differs from the width uploaded.
      glTexImage2D(GL_TEXTURE_RECTANGLE_ARB, 0, GL_RGBA, w, h, 0, format, GL_UNSIGNED_BYTE, nullptr);
      for (int i = 0; i < h; ++i)
        glTexSubImage2D(GL_TEXTURE_RECTANGLE_ARB, 0, 0, i, w, 1, format, GL_UNSIGNED_BYTE,
                        first + size_t(i) * size_t(stride));
    }
    // Coordinates are relative to the uploaded part and keep their fraction. In the example above
    // s0 is -3.5 and s1 is 6.5, so the part left of 0 repeats the edge column.
    s0 = float(r->srcx - x0);
    t0 = float(r->srcy - y0);
    s1 = s0 + r->srcw;
    t1 = t0 + r->srch;
  }
  // The filter belongs to the bound texture, so for a texture source it stays set on the source
  // after this blit.
  RectTextureParams(GL_LINEAR);
  glColor4f(1.0f, 1.0f, 1.0f, 1.0f);  // the texture is modulated by the current colour
  TexturedPolygon(s0, t0, s1, t1, r->dstx, r->dsty, r->dstx + r->dstw, r->dsty + r->dsth);
  // Only the texture made here is deleted; a source's own texture belongs to the source.
  if (temp) glDeleteTextures(1, &temp);
  glDisable(GL_TEXTURE_RECTANGLE_ARB);
  return 1;
}

intptr_t LICE_GLBitmap::GLDashedLine(void* data)
{
  const LICE_DashedLineRequest* r = static_cast<const LICE_DashedLineRequest*>(data);
  SetGLColorAndBlend(r->colour, r->mode, r->alpha);
  SetGLLineSmoothing(r->antialias);
  glEnable(GL_LINE_STIPPLE);
  // The pattern alternates single bits and the factor stretches each one, so gaps and dashes come
  // out equally long: on 4 and off 2 give a factor of 3, three pixels blank and three drawn.
  glLineStipple((r->on + r->off) / 2, 0xAAAA);
  glBegin(GL_LINES);
  glVertex2f(r->x1, r->y1);
  glVertex2f(r->x2, r->y2);
  glEnd();
  glLineStipple(1, 0xFFFF);
  glDisable(GL_LINE_STIPPLE);
  return 1;
}

intptr_t LICE_GLBitmap::GLReadPixel(void* data)
{
  LICE_GetPixelRequest* r = static_cast<LICE_GetPixelRequest*>(data);
  r->result = 0;
  // The bytes arrive red first, which on a little-endian machine puts red in the low byte, the
  // order SetGLColorAndBlend takes.
  glReadPixels(r->x, r->y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, &r->result);
  return 1;
}

intptr_t LICE_GLBitmap::GLWritePixel(void* data)
{
  const LICE_PutPixelRequest* r = static_cast<const LICE_PutPixelRequest*>(data);
  // The pixel is blended like other shapes, so a partial alpha mixes with what is there.
  SetGLColorAndBlend(r->colour, r->mode, r->alpha);
  glBegin(GL_POINTS);
  glVertex2i(r->x, r->y);
  glEnd();
  return 1;
}

intptr_t LICE_GLBitmap::SetClipRect(void* data)
{
  if (!data)
  {
    // The four planes stay enabled until this call, so a clip must be lifted by a request with
    // null data.
    for (int i = 0; i < 4; ++i) glDisable(GLenum(GL_CLIP_PLANE0 + i));
    return 1;
  }
  const LICE_ClipRequest* r = static_cast<const LICE_ClipRequest*>(data);
  const double X = r->x, Y = r->y, W = r->w, H = r->h;
  // A plane keeps the points where a * x + b * y + c * z + d is at least 0. With X = 10 and W = 20
  // the first two keep x - 10 >= 0 and 30 - x >= 0, so x from 10 to 30.
  const double planes[4][4] = {{1, 0, 0, -X}, {-1, 0, 0, X + W}, {0, 1, 0, -Y}, {0, -1, 0, Y + H}};
  for (int i = 0; i < 4; ++i)
  {
    glClipPlane(GLenum(GL_CLIP_PLANE0 + i), planes[i]);
    glEnable(GLenum(GL_CLIP_PLANE0 + i));
  }
  return 1;
}

intptr_t LICE_GLBitmap::GLWindowBlit(void* data)
{
  const LICE_WindowBlitRequest* r = static_cast<const LICE_WindowBlitRequest*>(data);
  glFinish();
  // From here drawing goes to the window, which stays bound; the next push binds the bitmap's
  // framebuffer again.
  glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
  glEnable(GL_TEXTURE_RECTANGLE_ARB);
  glBindTexture(GL_TEXTURE_RECTANGLE_ARB, mTexture);
  // A scaled blit from this bitmap may have left linear filtering on the texture; nearest copies
  // the pixels one to one.
  RectTextureParams(GL_NEAREST);
  // Flipped vertically: the window's first row is the image's last.
  TexturedPolygon(0.0f, float(r->h), float(r->w), 0.0f, 0, 0, r->w, r->h);
  glDisable(GL_TEXTURE_RECTANGLE_ARB);
  return 1;
}

intptr_t LICE_GLBitmap::GLFillTriangle(void* data)
{
  const LICE_FillTriangleRequest* r = static_cast<const LICE_FillTriangleRequest*>(data);
  // Without shading data the triangle is opaque.
  double alpha = r->shading ? r->shading->alpha : 1.0;
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glEnable(GL_BLEND);
  glColor4f(float(r->red), float(r->green), float(r->blue), float(alpha));
  glBegin(GL_TRIANGLES);
  // Corners are cut to whole pixels: 12.9 becomes 12.
  for (int i = 0; i < 3; ++i) glVertex2i(int(r->x[i]), int(r->y[i]));
  glEnd();
  return 1;
}

LICE_GL_SysBitmap::LICE_GL_SysBitmap(int width, int height) : mImage(width, height)
{
  // Done in the body because the base is constructed before mImage, so the base's constructor
  // could not yet use it.
  AdoptMemoryImage(&mImage, width, height);
}

LICE_GL_SysBitmap::~LICE_GL_SysBitmap()
{
  // The framebuffer goes first while the memory image still answers for the size.
  DeleteFramebuffer();
}

void* LICE_GL_SysBitmap::SystemContext()
{
  // The caller may draw into the image through this context; the pull gives it the current pixels
  // and marks memory as newer, so the next push uploads the result.
  PullToMemory();
  return mImage.SystemContext();
}

LICE_GL_MemBitmap::LICE_GL_MemBitmap(int width, int height) : mImage(width, height, 4)
{
  AdoptMemoryImage(&mImage, width, height);
}

// Runs while mImage still exists, before the base's destructor.
LICE_GL_MemBitmap::~LICE_GL_MemBitmap() { DeleteFramebuffer(); }

// A window onto the parent's pixels with none of its own: reads and requests go through the
// parent, so the parent must outlive it.
LICE_GL_SubBitmap::LICE_GL_SubBitmap(LICE_IBitmap* parent, int x, int y, int width, int height)
  : mParent(parent), mX(x), mY(y), mWidth(width), mHeight(height)
{
}

LICE_pixel* LICE_GL_SubBitmap::PixelData()
{
  if (!mParent) return nullptr;
  LICE_pixel* p = mParent->PixelData();
  // Offset (3, 2) in a parent with stride 100 starts at pixel 2 * 100 + 3 = 203. Rows below are
  // the parent's stride apart, not this width.
  return p ? p + mX + size_t(mY) * size_t(mParent->RowStride()) : nullptr;
}

bool LICE_GL_SubBitmap::SetDimensions(int width, int height)
{
  // Changes only the size of the window; the parent's pixels and size are untouched.
  if (width == mWidth && height == mHeight) return false;
  mWidth = width;
  mHeight = height;
  return true;
}

intptr_t LICE_GL_SubBitmap::HandleRequest(int requestId, void* data)
{
  if (!mParent) return 0;
  // A question about support draws nothing and needs no clip.
  if (requestId == LICE_RequestSupported) return mParent->HandleRequest(requestId, data);
  LICE_ClipRequest clip = {mX, mY, mWidth, mHeight};
  // The clip, in the parent's coordinates, keeps the drawing inside this window. A parent that
  // cannot set it, for example one without a framebuffer, ends the request here with 0.
  if (!mParent->HandleRequest(LICE_RequestClip, &clip)) return 0;
  intptr_t answer = mParent->HandleRequest(requestId, data);
  // Lifted again, or later drawing on the parent would stay confined to this window.
  mParent->HandleRequest(LICE_RequestClip, nullptr);
  return answer;
}
