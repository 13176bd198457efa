// The request hook through which a bitmap can carry out a drawing operation itself
// (a GPU-backed bitmap draws it with OpenGL into its framebuffer).
//
// Protocol, the same in every routine of LICE_Draw.h that has a request:
//   1. The routine validates and clips its arguments first (nothing is requested for an
//      operation that draws nothing; coordinates in a request are already clipped to the
//      destination, except lines, whose end points are passed as given once the segment
//      is known to touch the bitmap).
//   2. It asks dest->HandleRequest(LICE_RequestSupported, (void*)(intptr_t)id).
//   3. When that answers non-zero it sends dest->HandleRequest(id, &record).
//   4. A non-zero answer means the operation is done. 0 means the routine draws it in
//      software through dest->PixelData() and dest->RowStride() (a GPU-backed bitmap
//      then brings its memory image up to date inside PixelData()).
// Pixel words and colours in records are whatever the caller passed: the kit's own
// bitmaps use 0xAARRGGBB; a GPU-backed bitmap documents its own order.
//
// Which routine sends which request:
//   ClearBitmap                              -> LICE_RequestClear
//   DrawLine                                 -> LICE_RequestLine
//   FillRectangle                            -> LICE_RequestFillRect
//   BlitBitmap, BlitBitmapRegion, CopyBitmap -> LICE_RequestBlit
//   StretchBlitBitmap                        -> LICE_RequestScaledBlit
//   ReadBitmapPixel                          -> LICE_RequestGetPixel
//   WriteBitmapPixel                         -> LICE_RequestPutPixel
//   DrawFilledTriangle                       -> LICE_RequestFillTriangle
// A GPU-backed destination may ask the blit's source for LICE_RequestTextureId itself;
// the kit never asks it.
// Rotated blits, arcs, circles, polygons, masks and text are always drawn in software.
// The ids Curve, Glyph, DashedLine, Clip, WindowBlit and Forget are part of the protocol
// for GPU-backed bitmaps and their users; no routine of this kit sends them.
#pragma once

#include "platform/lice/LICE_Bitmap.h"

enum : int
{
  LICE_RequestSupported = 0, // data: the id asked about, as (void*)(intptr_t)id
  LICE_RequestClear = 1,     // data: LICE_pixel* colour
  LICE_RequestLine = 2,      // data: LICE_LineRequest*
  LICE_RequestFillRect = 3,  // data: LICE_FillRectRequest*
  LICE_RequestCurve = 4,     // data: opaque; not sent by this kit
  LICE_RequestGlyph = 5,     // data: opaque; not sent by this kit
  LICE_RequestBlit = 6,      // data: LICE_BlitRequest*
  LICE_RequestScaledBlit = 7, // data: LICE_ScaledBlitRequest*
  LICE_RequestTextureId = 8, // data: null; answer: the bitmap's texture name or 0
  LICE_RequestDashedLine = 9, // data: LICE_DashedLineRequest*; not sent by this kit
  LICE_RequestGetPixel = 10, // data: LICE_GetPixelRequest* (the answer goes into result)
  LICE_RequestPutPixel = 11, // data: LICE_PutPixelRequest*
  LICE_RequestClip = 12,     // data: LICE_ClipRequest* or null (no clip); not sent by this kit
  LICE_RequestWindowBlit = 13, // data: LICE_WindowBlitRequest*; not sent by this kit
  LICE_RequestForget = 14,   // data: null; the bitmap may drop its other copy
  LICE_RequestFillTriangle = 15, // data: LICE_FillTriangleRequest*
  LICE_RequestCount = 16
};

struct LICE_LineRequest
{
  float x1, y1, x2, y2;
  LICE_pixel colour;
  float alpha;
  int mode;
  bool antialias;
};

struct LICE_FillRectRequest
{
  int x, y, w, h;
  LICE_pixel colour;
  float alpha;
  int mode;
};

struct LICE_BlitRequest
{
  LICE_IBitmap* source;
  int dstx, dsty, srcx, srcy, w, h;
  float alpha;
  int mode;
};

struct LICE_ScaledBlitRequest
{
  LICE_IBitmap* source;
  int dstx, dsty, dstw, dsth;
  float srcx, srcy, srcw, srch;
  float alpha;
  int mode;
};

struct LICE_DashedLineRequest
{
  float x1, y1, x2, y2;
  int on, off;
  LICE_pixel colour;
  float alpha;
  int mode;
  bool antialias;
};

struct LICE_GetPixelRequest
{
  int x, y;
  LICE_pixel result;
};

struct LICE_PutPixelRequest
{
  int x, y;
  LICE_pixel colour;
  float alpha;
  int mode;
};

struct LICE_ClipRequest
{
  int x, y, w, h;
};

struct LICE_WindowBlitRequest
{
  int w, h;
};

// The triangle's shading: only the overall alpha is carried (the kit fills flat).
struct LICE_TriangleShading
{
  double alpha; // opacity times the colour's alpha when the mode uses source alpha
};

struct LICE_FillTriangleRequest
{
  const LICE_TriangleShading* shading;
  double red, green, blue; // 0..1
  float x[3], y[3];
};

// Steps 2 and 3 of the protocol: true when the bitmap carried the operation out.
inline bool LICE_TryRequest(LICE_IBitmap* dest, int requestId, void* data)
{
  if (!dest) return false;
  if (!dest->HandleRequest(LICE_RequestSupported, reinterpret_cast<void*>(intptr_t(requestId))))
    return false;
  return dest->HandleRequest(requestId, data) != 0;
}
