// The imaging kit's drawing routines.
//
// Common rules:
// - Every routine accepts null bitmaps and sizes that leave nothing (it then does
//   nothing) and clips to the destination's edges before it touches a pixel.
// - Coordinates are pixel indices: pixel (x, y) is the y-th row's x-th word. Shapes
//   (lines, arcs, circles, polygons) treat pixel (x, y) as the point (x, y); scaled and
//   rotated blits treat it as the unit square from (x, y).
// - alpha is the opacity 0..1, mode the mode word of LICE_Bitmap.h.
//
// How one pixel is combined (s: source or colour, d: destination, per 8-bit channel):
//   weight w (0..256) := int(alpha * 256) limited to 0..256, and with LICE_BLIT_USE_ALPHA
//       multiplied by the source alpha: w := (w * (A + (A >> 7))) >> 8 (A = 255 -> 256).
//   combined value c per colour channel, by the mode's low byte:
//       copy      c = s
//       add       c = min(255, d + s)
//       dodge     c = min(255, d * 256 / (256 - s))
//       multiply  c = (d * (s + 1)) >> 8
//       overlay   c = d < 128 ? (2 * d * (s + 1)) >> 8 : 255 - ((2 * (255 - d) * (256 - s)) >> 8)
//       hsv adjust: s's red turns the destination's hue (256 = a full turn), its green
//                 scales the saturation and its blue the value (128 = unchanged; results
//                 limited to 0..255); any other mode combines as copy
//   result channel = (d * (256 - w) + c * w + 128) >> 8
//   alpha channel: with LICE_BLIT_USE_ALPHA it moves towards opaque, (dA * (256 - w) +
//       255 * w + 128) >> 8 (drawing over an opaque bitmap keeps it opaque); without the
//       flag it combines like a copied channel with c = the source alpha.
// So copy at opacity 1.0 without the flag stores the source word unchanged.
#pragma once

#include "platform/lice/LICE_Bitmap.h"

struct LICE_Rect
{
  int x, y, w, h;
};

// Every pixel := colour, unblended.
void ClearBitmap(LICE_IBitmap* bitmap, LICE_pixel colour);

// Copies w x h pixels from (srcx, srcy) of src to (dstx, dsty) of dest; both rectangles
// are clipped to their bitmaps together. src may be dest (overlap is handled).
void BlitBitmap(LICE_IBitmap* dest, LICE_IBitmap* src, int dstx, int dsty, int srcx,
                     int srcy, int w, int h, float alpha, int mode);
// The same with the source rectangle as a record (null: the whole source).
void BlitBitmapRegion(LICE_IBitmap* dest, LICE_IBitmap* src, int dstx, int dsty,
                           const LICE_Rect* srcRect, float alpha, int mode);
// dest := a copy of src (dest is resized to src's size first).
void CopyBitmap(LICE_IBitmap* dest, LICE_IBitmap* src);

// Scales the source rectangle (floats, in source pixels) into dstw x dsth pixels at
// (dstx, dsty). Destination pixel i samples the source at srcx + (i + 0.5) * srcw / dstw
// (and likewise in y): nearest takes the pixel that point falls in; bilinear
// (LICE_BLIT_FILTER_BILINEAR) interpolates the four pixels around it, taking pixels
// beyond the source rectangle's edge from the edge.
void StretchBlitBitmap(LICE_IBitmap* dest, LICE_IBitmap* src, int dstx, int dsty,
                            int dstw, int dsth, float srcx, float srcy, float srcw, float srch,
                            float alpha, int mode);

// Draws the source rectangle rotated by angle (radians, clockwise on screen) into the
// destination rectangle. Scaled and rotated blits work in area coordinates: pixel i
// covers i..i+1, its centre is i + 0.5. The rotation centre is (x + w / 2 + rotxcent,
// y + h / 2 + rotycent) in each rectangle (the offsets are destination pixels, scaled
// into the source). Only destination pixels inside the destination rectangle are drawn;
// a pixel whose source point lies outside the source bitmap (or, with clipToSource,
// outside the source rectangle) is left alone. Nearest takes the pixel the point falls
// in; bilinear interpolates as the stretch blit does.
void RotateBlitBitmap(LICE_IBitmap* dest, LICE_IBitmap* src, int dstx, int dsty, int dstw,
                      int dsth, float srcx, float srcy, float srcw, float srch, float angle,
                      bool clipToSource, float alpha, int mode, float rotxcent, float rotycent);

// Every pixel of the rectangle := (pixel & andMask) | orBits.
void MaskRectangleBits(LICE_IBitmap* bitmap, int x, int y, int w, int h, LICE_pixel andMask,
                            LICE_pixel orBits);

// Fills w x h pixels from (x, y).
void FillRectangle(LICE_IBitmap* bitmap, int x, int y, int w, int h, LICE_pixel colour,
                        float alpha, int mode);

// A line from (x1, y1) to (x2, y2), both end points drawn. Without antialiasing one pixel
// per step along the longer axis, the other coordinate rounded (halves up); with it, the
// two pixels across the line share the step by their distance.
void DrawLine(LICE_IBitmap* bitmap, int x1, int y1, int x2, int y2, LICE_pixel colour,
                   float alpha, int mode, bool antialias);

// Angles in radians, 0 pointing up, growing clockwise (the editor's convention for
// knobs); an arc runs from minAngle to maxAngle. Outlines are one pixel wide: a pixel is
// on a circle of radius r when its distance d from the centre is within 0.5 of r; with
// antialiasing it is drawn with coverage 1 - |d - r| (when positive).
void DrawArc(LICE_IBitmap* bitmap, float cx, float cy, float r, float minAngle,
                  float maxAngle, LICE_pixel colour, float alpha, int mode, bool antialias);
void DrawCircle(LICE_IBitmap* bitmap, float cx, float cy, float r, LICE_pixel colour,
                     float alpha, int mode, bool antialias);
// A pixel is inside when d <= r; with antialiasing its coverage is r + 0.5 - d limited to 0..1.
void DrawFilledCircle(LICE_IBitmap* bitmap, float cx, float cy, float r, LICE_pixel colour,
                           float alpha, int mode, bool antialias);
// Four edges and four quarter arcs of radius cornerRadius (limited to half the shorter side).
void DrawRoundedRectangle(LICE_IBitmap* bitmap, float x, float y, float w, float h,
                               int cornerRadius, LICE_pixel colour, float alpha, int mode,
                               bool antialias);

// Filled convex shapes: a pixel is filled when the point (x, y) lies inside the shape or
// on its edge. A concave polygon is filled between its outermost edges per row.
void DrawFilledTriangle(LICE_IBitmap* bitmap, int x1, int y1, int x2, int y2, int x3, int y3,
                             LICE_pixel colour, float alpha, int mode);
void DrawFilledConvexPolygon(LICE_IBitmap* bitmap, const int* x, const int* y, int count,
                                  LICE_pixel colour, float alpha, int mode);

// 0 outside the bitmap.
LICE_pixel ReadBitmapPixel(LICE_IBitmap* bitmap, int x, int y);
// Nothing outside the bitmap.
void WriteBitmapPixel(LICE_IBitmap* bitmap, int x, int y, LICE_pixel colour, float alpha,
                           int mode);
// Combines one pixel word with another by the rules above (what every routine does).
LICE_pixel CombinePixel(LICE_pixel dest, LICE_pixel src, float alpha, int mode);
