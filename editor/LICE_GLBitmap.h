// Imaging-kit bitmaps whose image lives both in an OpenGL framebuffer object (colour: a
// rectangle texture; a packed depth-stencil renderbuffer where the driver has one, for the
// graph's stencil fills) and in a memory image. Requests the kit offers are carried out with
// OpenGL where possible; exactly one side is authoritative at a time and the whole image is
// copied across only when the other side is needed.
//
// Pixel words of these bitmaps are red-first (red | green << 8 | blue << 16 | alpha << 24),
// as OpenGL lays out RGBA bytes; pixels blitted in from the kit's own bitmaps (0xAARRGGBB) are
// uploaded as BGRA once SetGLBlitBgra(1) was called.
//
// Every operation needs the owning OpenGL context current, on the editor's GUI thread.
#pragma once

#include "platform/lice/LICE_Bitmap.h"

class LICE_GLBitmap : public LICE_IBitmap
{
public:
  ~LICE_GLBitmap() override;

  LICE_pixel* PixelData() override;
  int PixelWidth() override;
  int PixelHeight() override;
  int RowStride() override;
  bool RowsBottomUp() override { return false; }
  bool SetDimensions(int width, int height) override;
  void* SystemContext() override = 0;
  intptr_t HandleRequest(int requestId, void* data) override;

  // The texture's name, without synchronising (0 without a framebuffer).
  unsigned TextureName() const { return mTexture; }
  // Binds window framebuffer 0 and tells whether it is complete.
  static bool WindowFramebufferComplete();
  // Whether the framebuffer carries a stencil buffer (false where the driver has no packed
  // depth-stencil, or it made the framebuffer incomplete).
  bool HasStencil() const { return mRenderbuffer != 0; }
  int SyncState() const { return mSyncState; }

  // OpenGL names held by all GPU-backed bitmaps of the process (framebuffers, textures,
  // renderbuffers): tests check that closing the editor brings it back.
  static int LiveGLObjectCount();

  // The framebuffer bound, with viewport and projection set to the bitmap.
  bool BindFramebuffer();
  bool CreateFramebuffer(int width, int height);
  void DeleteFramebuffer();
  void PullToMemory();
  bool PushToFramebuffer();

protected:
  LICE_GLBitmap();
  void AdoptMemoryImage(LICE_IBitmap* image, int width, int height);

private:
  bool AllocateAttachments(int width, int height);

  intptr_t GLClear(void* data);
  intptr_t GLLine(void* data);
  intptr_t GLFillRect(void* data);
  intptr_t GLBlit(void* data);
  intptr_t GLScaledBlit(void* data);
  intptr_t GLDashedLine(void* data);
  intptr_t GLReadPixel(void* data);
  intptr_t GLWritePixel(void* data);
  intptr_t SetClipRect(void* data);
  intptr_t GLWindowBlit(void* data);
  intptr_t GLFillTriangle(void* data);

  unsigned mFramebuffer = 0;
  unsigned mTexture = 0;
  int mSyncState = 0;          // 0 neither side known, 1 framebuffer holds the image, 2 memory does
  LICE_IBitmap* mMemory = nullptr;  // not owned: the subclass embeds it
  unsigned mRenderbuffer = 0;  // depth-stencil attachment, or 0 (colour only)
};

class LICE_GL_SysBitmap : public LICE_GLBitmap
{
public:
  // A positive size creates the framebuffer at once (a context must be current); 0 x 0
  // makes no OpenGL call until SetDimensions gives it a size.
  LICE_GL_SysBitmap(int width = 0, int height = 0);
  ~LICE_GL_SysBitmap() override;
  // The memory side's system context, after a read-back (red-first pixels).
  void* SystemContext() override;

private:
  LICE_SysBitmap mImage;
};

class LICE_GL_MemBitmap : public LICE_GLBitmap
{
public:
  LICE_GL_MemBitmap(int width = 0, int height = 0);
  ~LICE_GL_MemBitmap() override;
  void* SystemContext() override { return nullptr; }

private:
  LICE_MemBitmap mImage;
};

// A view of a rectangle of another bitmap; the parent's accelerated operations are clipped to
// it. Requests reach the parent with their coordinates unchanged (parent coordinates).
class LICE_GL_SubBitmap : public LICE_IBitmap
{
public:
  LICE_GL_SubBitmap(LICE_IBitmap* parent, int x, int y, int width, int height);

  LICE_pixel* PixelData() override;
  int PixelWidth() override { return mWidth; }
  int PixelHeight() override { return mHeight; }
  int RowStride() override { return mParent ? mParent->RowStride() : 0; }
  bool RowsBottomUp() override { return false; }
  bool SetDimensions(int width, int height) override;
  void* SystemContext() override { return mParent ? mParent->SystemContext() : nullptr; }
  intptr_t HandleRequest(int requestId, void* data) override;

private:
  LICE_IBitmap* mParent;
  int mX, mY, mWidth, mHeight;
};

// Process-wide: blits from the kit's bitmaps upload as BGRA (non-zero) or RGBA.
void SetGLBlitBgra(int bgra);
bool GLBlitBgra();

// The colour and blending every OpenGL drawing of these bitmaps uses: source over
// destination, alpha = int(a * alpha) & 0xff where a is the colour's byte 3 with the
// source-alpha mode bit, else 255.
void SetGLColorAndBlend(LICE_pixel colour, int mode, float alpha);
void SetGLLineSmoothing(bool on);
