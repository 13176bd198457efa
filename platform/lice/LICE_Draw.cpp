/*
 * Draws blits, lines, circles, polygons and single pixels into a bitmap. A routine first rejects
 * empty or invisible input and limits the work to the bitmap; many then offer the operation to the
 * destination as a request, and open the pixels for the software loop only when it is declined.
 * Rotated blits, circles, arcs, polygons and bit masks have no request and go straight to the
 * pixels. Opacity becomes an integer weight of 0..256, and blending runs through CombineWeighted,
 * with a direct store as the shortcut where the result is the same.
 */
#include "platform/lice/LICE_Draw.h"

#include "platform/lice/LICE_Requests.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace
{
constexpr double kPi = 3.14159265358979323846;

// The pixels of a destination, taken only once its request was declined (a GPU-backed
// bitmap brings its memory side up to date inside PixelData).
struct Pixels
{
  LICE_pixel* data = nullptr;
  int w = 0;
  int h = 0;
  int stride = 0;

  // y must lie in 0..h-1. The factors are widened before the multiplication, so the offset of a
  // late row in a large bitmap does not overflow an int.
  LICE_pixel* Row(int y) const { return data + size_t(y) * size_t(stride); }
};

bool HasArea(LICE_IBitmap* bm)
{
  // Null is refused here too, so a routine may call the bitmap's methods once this has passed.
  return bm && bm->PixelWidth() > 0 && bm->PixelHeight() > 0;
}

bool Open(LICE_IBitmap* bm, Pixels& p)
{
  if (!HasArea(bm)) return false;
  p.w = bm->PixelWidth();
  p.h = bm->PixelHeight();
  p.data = bm->PixelData();
  p.stride = bm->RowStride();
  // A stride below the width would let one row run into the next, so such a bitmap counts as
  // having no usable pixels.
  return p.data && p.stride >= p.w;
}

// Opacity 0..1 as a weight 0..256 (NaN and negatives give 0).
int Weight(float alpha)
{
  // The negated comparison is what catches NaN, for which alpha <= 0 would be false.
  if (!(alpha > 0.0f)) return 0;
  if (alpha >= 1.0f) return 256;
  // Truncates: 0.5 gives 128, while 0.003 gives 0 and the callers then draw nothing.
  return int(alpha * 256.0f);
}

inline unsigned Mix(unsigned d, unsigned c, int w)
{
  // The weights add up to 256 and 128 rounds the shift. At w 256 the result is exactly c, at w 0
  // exactly d; d 100, c 200, w 128 gives 38528 >> 8 = 150.
  return (d * unsigned(256 - w) + c * unsigned(w) + 128u) >> 8;
}

// RGB <-> HSV in integers: hue 0..1535 (six sectors of 256), saturation and value 0..255.
void RgbToHsv(int r, int g, int b, int& h, int& s, int& v)
{
  const int mx = std::max(r, std::max(g, b));
  const int mn = std::min(r, std::min(g, b));
  v = mx;
  const int delta = mx - mn;
  // Black and greys have no hue. Leaving here also keeps the divisions by mx and delta below away
  // from zero.
  if (mx == 0 || delta == 0)
  {
    h = 0;
    s = 0;
    return;
  }
  s = delta * 255 / mx;
  // The largest channel picks the base (red 0, green 512, blue 1024) and the other two shift it by
  // up to 256 either way. For (255, 128, 0) delta is 255 and h is 32768 / 255 = 128.
  if (mx == r)
    h = (g - b) * 256 / delta; // -256..256
  else if (mx == g)
    h = 512 + (b - r) * 256 / delta;
  else
    h = 1024 + (r - g) * 256 / delta;
  // Reds that lean towards blue come out negative and wrap to the top: (255, 0, 128) gives -128,
  // hence 1408.
  if (h < 0) h += 1536;
}

void HsvToRgb(int h, int s, int v, unsigned& r, unsigned& g, unsigned& b)
{
  // Callers may pass a hue beyond one turn; the hue adjustment adds as much as 1530 before it
  // calls this.
  h %= 1536;
  if (h < 0) h += 1536;
  const int sector = h >> 8;
  const int f = h & 255;
  const int p = v * (255 - s) / 255;
  const int q = v * (255 * 256 - s * f) / (255 * 256);
  // Across a sector q falls from v to p while t rises from p to v. Hue 128 with s and v at 255 has
  // f 128 and t 127, giving (255, 127, 0): a round trip from (255, 128, 0) can lose one step.
  const int t = v * (255 * 256 - s * (256 - f)) / (255 * 256);
  int rr, gg, bb;
  switch (sector)
  {
  case 0: rr = v; gg = t; bb = p; break;
  case 1: rr = q; gg = v; bb = p; break;
  case 2: rr = p; gg = v; bb = t; break;
  case 3: rr = p; gg = q; bb = v; break;
  case 4: rr = t; gg = p; bb = v; break;
  default: rr = v; gg = p; bb = q; break;
  }
  r = unsigned(rr);
  g = unsigned(gg);
  b = unsigned(bb);
}

inline unsigned Combine1(unsigned d, unsigned s, int op)
{
  switch (op)
  {
  case LICE_BLIT_MODE_ADD: return std::min(255u, d + s);
  // The divisor runs from 256 down to 1, so s 255 cannot divide by zero. With s 128 the value
  // doubles: 60 becomes 120.
  case LICE_BLIT_MODE_DODGE: return std::min(255u, d * 256u / (256u - s));
  // Adding 1 makes 255 the neutral factor, since d * 256 >> 8 is d again.
  case LICE_BLIT_MODE_MUL: return (d * (s + 1u)) >> 8;
  case LICE_BLIT_MODE_OVERLAY:
    // The dark half multiplies and the bright half does the same on the inverted values. With s
    // 255, d 64 becomes 128; with s 0, d 192 becomes 255 - 126 = 129.
    return d < 128u ? (2u * d * (s + 1u)) >> 8 : 255u - ((2u * (255u - d) * (256u - s)) >> 8);
  // Copy lands here, and so does a mode number that has no case above.
  default: return s;
  }
}

// The one per-pixel rule of the kit (see LICE_Draw.h); w is the opacity weight 0..256.
inline LICE_pixel CombineWeighted(LICE_pixel d, LICE_pixel s, int w, int mode)
{
  const unsigned sa = LICE_GETA(s);
  // Adding the top bit stretches alpha 0..255 to 0..256, so an opaque source keeps the whole
  // weight: 255 counts as 256, 128 as 129, and 127 stays 127.
  if (mode & LICE_BLIT_USE_ALPHA) w = (w * int(sa + (sa >> 7))) >> 8;
  if (w <= 0) return d;
  const int op = mode & LICE_BLIT_MODE_MASK;
  const unsigned da = LICE_GETA(d), dr = LICE_GETR(d), dg = LICE_GETG(d), db = LICE_GETB(d);
  // When the source's alpha already went into w, the result moves towards opaque, and an opaque
  // destination stays at 255. Otherwise the source's alpha is blended like a colour channel.
  const unsigned outA = (mode & LICE_BLIT_USE_ALPHA) ? Mix(da, 255u, w) : Mix(da, sa, w);
  unsigned cr, cg, cb;
  if (op == LICE_BLIT_MODE_HSVADJ)
  {
    int h, sat, v;
    RgbToHsv(int(dr), int(dg), int(db), h, sat, v);
    // The source is read as three controls, not as a colour. Red turns the hue by 6 steps per unit
    // of a 1536 step circle; green and blue scale saturation and value, with 128 as factor 1. So
    // (0, 128, 128) changes nothing in HSV, and blue 64 halves the value.
    h += int(LICE_GETR(s)) * 6;
    sat = std::min(255, sat * int(LICE_GETG(s)) / 128);
    v = std::min(255, v * int(LICE_GETB(s)) / 128);
    HsvToRgb(h, sat, v, cr, cg, cb);
  }
  else
  {
    cr = Combine1(dr, LICE_GETR(s), op);
    cg = Combine1(dg, LICE_GETG(s), op);
    cb = Combine1(db, LICE_GETB(s), op);
  }
  return LICE_RGBA(Mix(dr, cr, w), Mix(dg, cg, w), Mix(db, cb, w), outA);
}

// True when the combine of a fully weighted source equals a plain store.
inline bool IsPlainStore(int w, int mode)
{
  // At weight 256 Mix returns the source exactly, alpha included, so the combine can be skipped.
  // The bilinear flag is not tested because it affects sampling, not combining.
  return w == 256 && (mode & LICE_BLIT_MODE_MASK) == LICE_BLIT_MODE_COPY &&
         !(mode & LICE_BLIT_USE_ALPHA);
}

inline void PutBlended(const Pixels& p, int x, int y, LICE_pixel colour, int w, int mode)
{
  // There is no bounds check here; callers must have established that (x, y) lies in the bitmap.
  LICE_pixel* px = p.Row(y) + x;
  *px = CombineWeighted(*px, colour, w, mode);
}

// Blends a colour into pixel (x, y) when inside, with a coverage 0..1 on top of alpha.
inline void PlotCoverage(const Pixels& p, int x, int y, LICE_pixel colour, float alpha,
                         double coverage, int mode)
{
  // The negated test on coverage also drops NaN.
  if (x < 0 || y < 0 || x >= p.w || y >= p.h || !(coverage > 0.0)) return;
  if (coverage > 1.0) coverage = 1.0;
  // Coverage and alpha are multiplied before the conversion to a weight, so there is one
  // truncation instead of two: 0.5 times 0.5 gives weight 64.
  PutBlended(p, x, y, colour, Weight(float(alpha * coverage)), mode);
}

// Floor and ceiling of a / b for b > 0.
inline int64_t FloorDiv(int64_t a, int64_t b)
{
  int64_t q = a / b;
  // C++ division truncates towards zero: -7 / 2 is -3 with a remainder, and the step down gives
  // the floor, -4.
  if ((a % b) != 0 && a < 0) --q;
  return q;
}
inline int64_t CeilDiv(int64_t a, int64_t b)
{
  // Negating before and after turns the floor into a ceiling: for 7 / 2 the floor of -3.5 is -4,
  // hence 4.
  return -FloorDiv(-a, b);
}

// Clips a rectangle to 0..w x 0..h in 64-bit arithmetic; false when nothing is left.
bool ClipRect(int64_t& x, int64_t& y, int64_t& w, int64_t& h, int bw, int bh)
{
  // The near edges come first because the far tests need the moved origin. A rectangle at x -3
  // with w 10 becomes x 0, w 7.
  if (x < 0) { w += x; x = 0; }
  if (y < 0) { h += y; y = 0; }
  if (x + w > bw) w = bw - x;
  if (y + h > bh) h = bh - y;
  // A width or height that was negative from the start, or went negative because the rectangle
  // lies past an edge, ends up here as false.
  return w > 0 && h > 0;
}

// The destination columns i0..i1 and rows j0..j1 (exclusive ends, relative to dstx and
// dsty) of a dstw x dsth rectangle that lie in the bitmap; false when none do.
bool DestinationSpan(LICE_IBitmap* dest, int dstx, int dsty, int dstw, int dsth, int64_t& i0, int64_t& j0,
                     int64_t& i1, int64_t& j1)
{
  i0 = std::max<int64_t>(0, -int64_t(dstx));
  j0 = std::max<int64_t>(0, -int64_t(dsty));
  // With dstx -5, dstw 20 and a bitmap 10 wide, i0 is 5 and i1 is min(20, 15) = 15, so columns
  // 5..14 land on pixels 0..9.
  i1 = std::min<int64_t>(dstw, int64_t(dest->PixelWidth()) - dstx);
  j1 = std::min<int64_t>(dsth, int64_t(dest->PixelHeight()) - dsty);
  return i0 < i1 && j0 < j1;
}

// The sampling of scaled and rotated blits. Pixels are read only from the domain
// [x0, x1] x [y0, y1] (inclusive), which lies inside the source bitmap.
struct Sampler
{
  Pixels src;
  int x0, y0, x1, y1;
  bool bilinear;

  LICE_pixel At(int x, int y) const
  {
    // Clamping repeats the border pixels, so bilinear neighbours one step outside the domain do
    // not bring in pixels from beyond the source rectangle.
    x = std::min(std::max(x, x0), x1);
    y = std::min(std::max(y, y0), y1);
    return src.Row(y)[x];
  }

  // (fx, fy) in area coordinates; the caller knows the point lies in the domain.
  LICE_pixel Sample(double fx, double fy) const
  {
    if (!bilinear) return At(int(std::floor(fx)), int(std::floor(fy)));
    // Pixel centres lie at .5, so the shift makes fx 2.5 read pixel 2 alone (tx 0) and fx 3.0 mix
    // pixels 2 and 3 equally (tx 128).
    const double cx = fx - 0.5, cy = fy - 0.5;
    const double flx = std::floor(cx), fly = std::floor(cy);
    const int ix = int(flx), iy = int(fly);
    const unsigned tx = unsigned((cx - flx) * 256.0), ty = unsigned((cy - fly) * 256.0);
    const LICE_pixel p00 = At(ix, iy), p10 = At(ix + 1, iy), p01 = At(ix, iy + 1),
                     p11 = At(ix + 1, iy + 1);
    // The four weights add up to 65536, so the weighted sum of one channel fits 32 bits and the
    // shift by 16 below brings it back to 0..255.
    const unsigned w00 = (256 - tx) * (256 - ty), w10 = tx * (256 - ty), w01 = (256 - tx) * ty,
                   w11 = tx * ty;
    auto channel = [&](int shift) {
      const unsigned v = ((p00 >> shift) & 0xffu) * w00 + ((p10 >> shift) & 0xffu) * w10 +
                         ((p01 >> shift) & 0xffu) * w01 + ((p11 >> shift) & 0xffu) * w11;
      return (v + 32768u) >> 16;
    };
    return (channel(24) << 24) | (channel(16) << 16) | (channel(8) << 8) | channel(0);
  }
};

// The sampling domain of a source rectangle: its pixels that lie in the bitmap.
bool SourceDomain(const Pixels& src, double sx, double sy, double sw, double sh, int& x0, int& y0,
                  int& x1, int& y1)
{
  const double fx0 = std::max(0.0, std::floor(sx));
  const double fy0 = std::max(0.0, std::floor(sy));
  // The ceiling counts pixels the rectangle touches only partly: sx 1.5 with sw 2 gives columns
  // 1..3.
  const double fx1 = std::min(double(src.w) - 1.0, std::ceil(sx + sw) - 1.0);
  const double fy1 = std::min(double(src.h) - 1.0, std::ceil(sy + sh) - 1.0);
  // Must come before the casts: once the ends are in order, both lie between 0 and the bitmap's
  // last pixel and fit an int.
  if (!(fx0 <= fx1) || !(fy0 <= fy1)) return false;
  x0 = int(fx0);
  y0 = int(fy0);
  x1 = int(fx1);
  y1 = int(fy1);
  return true;
}

void FillSpan(const Pixels& p, int y, int xa, int xb, LICE_pixel colour, int w, int mode)
{
  if (y < 0 || y >= p.h) return;
  // Both ends are inclusive. If the clipping leaves xa above xb, the loops below do not run.
  xa = std::max(xa, 0);
  xb = std::min(xb, p.w - 1);
  LICE_pixel* row = p.Row(y);
  if (IsPlainStore(w, mode))
  {
    for (int x = xa; x <= xb; ++x) row[x] = colour;
    return;
  }
  for (int x = xa; x <= xb; ++x) row[x] = CombineWeighted(row[x], colour, w, mode);
}

// The angle of (dx, dy) measured from up, clockwise on screen, in 0..2 pi.
double ScreenAngle(double dx, double dy)
{
  // Screen y grows downwards, so -dy points up, and the swapped arguments measure from there: up
  // gives 0, right pi / 2, down pi.
  double a = std::atan2(dx, -dy);
  if (a < 0.0) a += 2.0 * kPi;
  return a;
}

bool AngleInArc(double a, double minAngle, double maxAngle)
{
  if (maxAngle - minAngle >= 2.0 * kPi) return true;
  // Measuring from the start of the arc lets it cross the zero direction. For an arc from 5 to 7
  // and a = 0.5, the difference -4.5 wraps to about 1.78, which is within the span of 2.
  double rel = std::fmod(a - minAngle, 2.0 * kPi);
  if (rel < 0.0) rel += 2.0 * kPi;
  return rel <= maxAngle - minAngle;
}

// Outline of a circle (or arc) one pixel wide; see LICE_Draw.h.
void CircleOutline(LICE_IBitmap* bitmap, double cx, double cy, double r, bool arc, double minAngle,
                   double maxAngle, LICE_pixel colour, float alpha, int mode, bool antialias)
{
  if (!HasArea(bitmap) || !(r >= 0.0) || !std::isfinite(cx) || !std::isfinite(cy) ||
      !std::isfinite(r))
    return;
  // The angles may come in either order; the arc covers the range between them.
  if (arc && !(minAngle <= maxAngle)) std::swap(minAngle, maxAngle);
  if (arc && !std::isfinite(minAngle + maxAngle)) return;
  const int bw = bitmap->PixelWidth(), bh = bitmap->PixelHeight();
  // The extra pixel leaves room for the soft edge, which reaches just under 1 beyond r. Clipping
  // is done in doubles so that a huge circle does not overflow the int casts of the loops.
  const double xa = std::max(0.0, std::floor(cx - r - 1.0));
  const double xb = std::min(double(bw - 1), std::ceil(cx + r + 1.0));
  const double ya = std::max(0.0, std::floor(cy - r - 1.0));
  const double yb = std::min(double(bh - 1), std::ceil(cy + r + 1.0));
  if (xa > xb || ya > yb) return;
  if (Weight(alpha) <= 0) return;
  Pixels p;
  if (!Open(bitmap, p)) return;
  for (int y = int(ya); y <= int(yb); ++y)
    for (int x = int(xa); x <= int(xb); ++x)
    {
      const double dx = x - cx, dy = y - cy;
      // The distance from the ideal line, inside or outside. With r 5 and a pixel 5.25 from the
      // centre it is 0.25, which gives an antialiased coverage of 0.75.
      const double dist = std::abs(std::sqrt(dx * dx + dy * dy) - r);
      if (dist >= (antialias ? 1.0 : 0.5)) continue;
      if (arc && !AngleInArc(ScreenAngle(dx, dy), minAngle, maxAngle)) continue;
      PlotCoverage(p, x, y, colour, alpha, antialias ? 1.0 - dist : 1.0, mode);
    }
}
} // namespace

LICE_pixel CombinePixel(LICE_pixel dest, LICE_pixel src, float alpha, int mode)
{
  // Applies the drawing routines' rule to a single value; an alpha that becomes weight 0 returns
  // dest unchanged.
  return CombineWeighted(dest, src, Weight(alpha), mode);
}

void ClearBitmap(LICE_IBitmap* bitmap, LICE_pixel colour)
{
  if (!HasArea(bitmap)) return;
  // The hook gets the address of a copy, so it cannot alter the colour the software fill uses
  // after a refusal.
  LICE_pixel c = colour;
  if (LICE_TryRequest(bitmap, LICE_RequestClear, &c)) return;
  Pixels p;
  if (!Open(bitmap, p)) return;
  // Goes row by row to fill the visible width only, leaving any padding up to the stride alone.
  for (int y = 0; y < p.h; ++y) std::fill(p.Row(y), p.Row(y) + p.w, colour);
}

void BlitBitmap(LICE_IBitmap* dest, LICE_IBitmap* src, int dstx, int dsty, int srcx, int srcy,
                int w, int h, float alpha, int mode)
{
  if (!HasArea(dest) || !HasArea(src) || w <= 0 || h <= 0) return;
  const int wt = Weight(alpha);
  if (wt <= 0) return;
  int64_t dx = dstx, dy = dsty, sx = srcx, sy = srcy, cw = w, ch = h;
  // Source edges, then destination edges; each cut moves the other rectangle along.
  int64_t ox = sx, oy = sy;
  // The distance the origin moves is passed on to the destination: srcx -2 with dstx 10 becomes sx
  // 0 and dx 12, and cw is 2 smaller.
  if (!ClipRect(sx, sy, cw, ch, src->PixelWidth(), src->PixelHeight())) return;
  dx += sx - ox;
  dy += sy - oy;
  ox = dx;
  oy = dy;
  // This second cut only shrinks the area, so the source rectangle stays inside its bitmap once it
  // has been moved along.
  if (!ClipRect(dx, dy, cw, ch, dest->PixelWidth(), dest->PixelHeight())) return;
  sx += dx - ox;
  sy += dy - oy;

  // The request carries the clipped rectangle; its coordinates now lie inside both bitmaps, so the
  // casts to int lose nothing.
  LICE_BlitRequest req{src, int(dx), int(dy), int(sx), int(sy), int(cw), int(ch), alpha, mode};
  if (LICE_TryRequest(dest, LICE_RequestBlit, &req)) return;

  Pixels s, d;
  if (!Open(src, s) || !Open(dest, d)) return;
  const bool plain = IsPlainStore(wt, mode);
  std::vector<LICE_pixel> scratch;
  for (int64_t i = 0; i < ch; ++i)
  {
    // Rows of an overlapping self-blit run away from the rectangle they write into.
    const int64_t row = (src == dest && dy > sy) ? ch - 1 - i : i;
    const LICE_pixel* in = s.Row(int(sy + row)) + sx;
    LICE_pixel* out = d.Row(int(dy + row)) + dx;
    if (plain)
    {
      // memmove rather than memcpy, because a sideways blit within one bitmap overlaps inside the
      // row.
      std::memmove(out, in, size_t(cw) * sizeof(LICE_pixel));
      continue;
    }
    if (src == dest)
    {
      // Blending within one bitmap reads from a copy of the row. When dx is sx + 1 on the same
      // row, writing out[x] would otherwise change in[x + 1] before it is read.
      scratch.assign(in, in + cw);
      in = scratch.data();
    }
    for (int64_t x = 0; x < cw; ++x) out[x] = CombineWeighted(out[x], in[x], wt, mode);
  }
}

void BlitBitmapRegion(LICE_IBitmap* dest, LICE_IBitmap* src, int dstx, int dsty,
                      const LICE_Rect* srcRect, float alpha, int mode)
{
  // Tested here because the branch without a rectangle asks the source for its size, before
  // BlitBitmap does its own checks.
  if (!src) return;
  if (srcRect)
    BlitBitmap(dest, src, dstx, dsty, srcRect->x, srcRect->y, srcRect->w, srcRect->h, alpha, mode);
  else
    BlitBitmap(dest, src, dstx, dsty, 0, 0, src->PixelWidth(), src->PixelHeight(), alpha, mode);
}

void CopyBitmap(LICE_IBitmap* dest, LICE_IBitmap* src)
{
  if (!dest || !src || dest == src) return;
  // An empty source still passes its size on, and the blit then returns at once. Otherwise the
  // blit is a plain store, so alpha is copied as well.
  dest->SetDimensions(src->PixelWidth(), src->PixelHeight());
  BlitBitmap(dest, src, 0, 0, 0, 0, src->PixelWidth(), src->PixelHeight(), 1.0f,
             LICE_BLIT_MODE_COPY);
}

void StretchBlitBitmap(LICE_IBitmap* dest, LICE_IBitmap* src, int dstx, int dsty, int dstw,
                       int dsth, float srcx, float srcy, float srcw, float srch, float alpha,
                       int mode)
{
  if (!HasArea(dest) || !HasArea(src) || dstw <= 0 || dsth <= 0) return;
  // One test on the sum stands for four: an infinite or NaN term leaves the sum not finite.
  if (!(srcw > 0.0f) || !(srch > 0.0f) || !std::isfinite(srcx + srcy + srcw + srch)) return;
  const int wt = Weight(alpha);
  if (wt <= 0) return;
  int64_t i0, j0, i1, j1;
  if (!DestinationSpan(dest, dstx, dsty, dstw, dsth, i0, j0, i1, j1)) return;
  // Source pixels per destination pixel: 50 source columns drawn over 100 give 0.5.
  const double scaleX = double(srcw) / dstw, scaleY = double(srch) / dsth;
  {
    // The source rectangle must meet the source bitmap at all.
    Pixels probe;
    // Only the size is filled in, so the test can run ahead of the request without asking the
    // source for its pixels.
    probe.w = src->PixelWidth();
    probe.h = src->PixelHeight();
    int a, b, c, e;
    if (!SourceDomain(probe, srcx, srcy, srcw, srch, a, b, c, e)) return;
  }

  // Only the visible part is offered, with the source origin moved to match: 5 hidden columns at a
  // scale of 0.5 move it by 2.5.
  LICE_ScaledBlitRequest req{src,
                             int(dstx + i0),
                             int(dsty + j0),
                             int(i1 - i0),
                             int(j1 - j0),
                             float(srcx + i0 * scaleX),
                             float(srcy + j0 * scaleY),
                             float((i1 - i0) * scaleX),
                             float((j1 - j0) * scaleY),
                             alpha,
                             mode};
  if (LICE_TryRequest(dest, LICE_RequestScaledBlit, &req)) return;

  Sampler smp;
  Pixels d;
  if (!Open(src, smp.src) || !Open(dest, d)) return;
  // The domain comes from the whole source rectangle, not the visible part, so clipping at the
  // destination does not change how the edges are sampled.
  if (!SourceDomain(smp.src, srcx, srcy, srcw, srch, smp.x0, smp.y0, smp.x1, smp.y1)) return;
  smp.bilinear = (mode & LICE_BLIT_FILTER_BILINEAR) != 0;
  const bool plain = IsPlainStore(wt, mode);
  for (int64_t j = j0; j < j1; ++j)
  {
    LICE_pixel* out = d.Row(int(dsty + j));
    const double fy = srcy + (double(j) + 0.5) * scaleY;
    for (int64_t i = i0; i < i1; ++i)
    {
      // The half samples at the centre of the destination pixel: at a scale of 0.5, column 0 reads
      // srcx + 0.25. Counting from the unclipped left edge keeps the picture in place when part of
      // it is hidden.
      const double fx = srcx + (double(i) + 0.5) * scaleX;
      const LICE_pixel v = smp.Sample(fx, fy);
      LICE_pixel& o = out[dstx + i];
      o = plain ? v : CombineWeighted(o, v, wt, mode);
    }
  }
}

void RotateBlitBitmap(LICE_IBitmap* dest, LICE_IBitmap* src, int dstx, int dsty, int dstw,
                      int dsth, float srcx, float srcy, float srcw, float srch, float angle,
                      bool clipToSource, float alpha, int mode, float rotxcent, float rotycent)
{
  if (!HasArea(dest) || !HasArea(src) || dstw <= 0 || dsth <= 0) return;
  if (!(srcw > 0.0f) || !(srch > 0.0f)) return;
  if (!std::isfinite(srcx + srcy + srcw + srch + angle + rotxcent + rotycent)) return;
  const int wt = Weight(alpha);
  if (wt <= 0) return;
  int64_t i0, j0, i1, j1;
  if (!DestinationSpan(dest, dstx, dsty, dstw, dsth, i0, j0, i1, j1)) return;

  Sampler smp;
  Pixels d;
  if (!Open(src, smp.src) || !Open(dest, d)) return;
  // Where source points may fall: the source rectangle or the whole source bitmap.
  double lx = 0.0, ly = 0.0, hx = smp.src.w, hy = smp.src.h;
  if (clipToSource)
  {
    // The limits keep the fractional edges of the rectangle, while the sampling domain is in whole
    // pixels; both are needed to stop neighbouring picture parts from showing.
    lx = std::max(lx, double(srcx));
    ly = std::max(ly, double(srcy));
    hx = std::min(hx, double(srcx) + srcw);
    hy = std::min(hy, double(srcy) + srch);
    if (!SourceDomain(smp.src, srcx, srcy, srcw, srch, smp.x0, smp.y0, smp.x1, smp.y1)) return;
  }
  else
  {
    // Without clipping, the corners a rotation uncovers may show whatever lies around the source
    // rectangle in its bitmap.
    smp.x0 = smp.y0 = 0;
    smp.x1 = smp.src.w - 1;
    smp.y1 = smp.src.h - 1;
  }
  if (!(lx < hx) || !(ly < hy)) return;
  smp.bilinear = (mode & LICE_BLIT_FILTER_BILINEAR) != 0;

  const double scaleX = double(srcw) / dstw, scaleY = double(srch) / dsth;
  const double cxd = dstx + dstw * 0.5 + rotxcent, cyd = dsty + dsth * 0.5 + rotycent;
  // The pivot offset is given in destination pixels, so it is scaled for the source. The two
  // pivots then mark the same spot of the picture, which stays put while the rest turns.
  const double cxs = srcx + srcw * 0.5 + rotxcent * scaleX;
  const double cys = srcy + srch * 0.5 + rotycent * scaleY;
  const double ca = std::cos(double(angle)), sa = std::sin(double(angle));
  for (int64_t j = j0; j < j1; ++j)
  {
    LICE_pixel* out = d.Row(int(dsty + j));
    const double ddy = double(dsty + j) + 0.5 - cyd;
    for (int64_t i = i0; i < i1; ++i)
    {
      const double ddx = double(dstx + i) + 0.5 - cxd;
      // The inverse rotation brings the destination point back into the source.
      const double fx = cxs + (ddx * ca + ddy * sa) * scaleX;
      // At a quarter turn ca is 0 and sa is 1: the destination point one pixel right of the pivot
      // reads scaleY above the source pivot, so a positive angle turns the picture clockwise on
      // screen.
      const double fy = cys + (-ddx * sa + ddy * ca) * scaleY;
      // Points outside leave the destination as it was. The upper limits are exclusive, since a
      // point at exactly the bitmap's width belongs to no pixel.
      if (!(fx >= lx && fx < hx && fy >= ly && fy < hy)) continue;
      LICE_pixel& o = out[dstx + i];
      o = CombineWeighted(o, smp.Sample(fx, fy), wt, mode);
    }
  }
}

void MaskRectangleBits(LICE_IBitmap* bitmap, int x, int y, int w, int h, LICE_pixel andMask,
                       LICE_pixel orBits)
{
  if (!HasArea(bitmap)) return;
  int64_t cx = x, cy = y, cw = w, ch = h;
  if (!ClipRect(cx, cy, cw, ch, bitmap->PixelWidth(), bitmap->PixelHeight())) return;
  Pixels p;
  if (!Open(bitmap, p)) return;
  for (int64_t j = 0; j < ch; ++j)
  {
    LICE_pixel* row = p.Row(int(cy + j)) + cx;
    // Bits set in andMask survive, then orBits are added. With 0x00ffffff and 0xff000000 the
    // colours stay and the alpha becomes 255.
    for (int64_t i = 0; i < cw; ++i) row[i] = (row[i] & andMask) | orBits;
  }
}

void FillRectangle(LICE_IBitmap* bitmap, int x, int y, int w, int h, LICE_pixel colour, float alpha,
                   int mode)
{
  if (!HasArea(bitmap)) return;
  const int wt = Weight(alpha);
  if (wt <= 0) return;
  int64_t cx = x, cy = y, cw = w, ch = h;
  if (!ClipRect(cx, cy, cw, ch, bitmap->PixelWidth(), bitmap->PixelHeight())) return;
  LICE_FillRectRequest req{int(cx), int(cy), int(cw), int(ch), colour, alpha, mode};
  if (LICE_TryRequest(bitmap, LICE_RequestFillRect, &req)) return;
  Pixels p;
  if (!Open(bitmap, p)) return;
  // FillSpan takes an inclusive end, hence the - 1.
  for (int64_t j = 0; j < ch; ++j) FillSpan(p, int(cy + j), int(cx), int(cx + cw - 1), colour, wt, mode);
}

void DrawLine(LICE_IBitmap* bitmap, int x1, int y1, int x2, int y2, LICE_pixel colour, float alpha,
              int mode, bool antialias)
{
  if (!HasArea(bitmap) || Weight(alpha) <= 0) return;
  const int bw = bitmap->PixelWidth(), bh = bitmap->PixelHeight();
  // A segment wholly beyond one edge touches nothing (antialiasing reaches one pixel out).
  const int m = antialias ? 1 : 0;
  if ((x1 < -m && x2 < -m) || (y1 < -m && y2 < -m) || (x1 >= bw + m && x2 >= bw + m) ||
      (y1 >= bh + m && y2 >= bh + m))
    return;
  // The endpoints go out unclipped, unlike the rectangle of a fill, so the hook sees the line's
  // true slope and has to clip it itself.
  LICE_LineRequest req{float(x1), float(y1), float(x2), float(y2), colour, alpha, mode, antialias};
  if (LICE_TryRequest(bitmap, LICE_RequestLine, &req)) return;
  Pixels p;
  if (!Open(bitmap, p)) return;
  const int wt = Weight(alpha);

  // Widened first, because the difference of two ints can need 33 bits.
  const int64_t adx = std::abs(int64_t(x2) - x1), ady = std::abs(int64_t(y2) - y1);
  const bool xMajor = adx >= ady;
  // Walk the longer axis from the end with the smaller coordinate, only over the part
  // that lies in the bitmap.
  int64_t a1 = xMajor ? x1 : y1, b1 = xMajor ? y1 : x1, a2 = xMajor ? x2 : y2, b2 = xMajor ? y2 : x2;
  if (a1 > a2)
  {
    // Ordering the ends makes a line cover the same pixels whichever way round it is given.
    std::swap(a1, a2);
    std::swap(b1, b2);
  }
  const int64_t da = a2 - a1, db = b2 - b1;
  const int64_t majorSize = xMajor ? p.w : p.h;
  // Only the range of the walk is cut, not the endpoints, so a line that leaves the bitmap keeps
  // the slope and rounding of the whole segment.
  const int64_t aStart = std::max<int64_t>(a1, 0), aEnd = std::min<int64_t>(a2, majorSize - 1);
  for (int64_t a = aStart; a <= aEnd; ++a)
  {
    // The longer axis has length 0 only when both ends coincide. The case must be split off
    // because the steps below divide by da.
    if (da == 0)
    {
      // A single point.
      const int px = int(xMajor ? a : b1), py = int(xMajor ? b1 : a);
      if (px >= 0 && py >= 0 && px < p.w && py < p.h) PutBlended(p, px, py, colour, wt, mode);
      continue;
    }
    if (!antialias)
    {
      // 128-bit: the product of two 32-bit spans does not fit 64 bits with its factor 2.
      const __int128 num = __int128(2) * (a - a1) * db + da, den = __int128(2) * da;
      __int128 q = num / den;
      // Turns the truncated quotient into a floor, so that falling lines round in the same
      // direction as rising ones.
      if (num % den != 0 && num < 0) --q;
      const int64_t b = b1 + int64_t(q);
      const int64_t px = xMajor ? a : b, py = xMajor ? b : a;
      if (px >= 0 && py >= 0 && px < p.w && py < p.h) PutBlended(p, int(px), int(py), colour, wt, mode);
      continue;
    }
    const double f = double(b1) + double(a - a1) * double(db) / double(da);
    const double fl = std::floor(f);
    // The colour is shared between the two pixels next to the line: f 3.25 gives pixel 3 a
    // coverage of 0.75 and pixel 4 the remaining 0.25.
    const double frac = f - fl;
    const int b = int(fl);
    const int aa = int(a);
    if (xMajor)
    {
      PlotCoverage(p, aa, b, colour, alpha, 1.0 - frac, mode);
      PlotCoverage(p, aa, b + 1, colour, alpha, frac, mode);
    }
    else
    {
      PlotCoverage(p, b, aa, colour, alpha, 1.0 - frac, mode);
      PlotCoverage(p, b + 1, aa, colour, alpha, frac, mode);
    }
  }
}

void DrawArc(LICE_IBitmap* bitmap, float cx, float cy, float r, float minAngle, float maxAngle,
             LICE_pixel colour, float alpha, int mode, bool antialias)
{
  CircleOutline(bitmap, cx, cy, r, true, minAngle, maxAngle, colour, alpha, mode, antialias);
}

void DrawCircle(LICE_IBitmap* bitmap, float cx, float cy, float r, LICE_pixel colour, float alpha,
                int mode, bool antialias)
{
  // The angles are ignored because arc is false.
  CircleOutline(bitmap, cx, cy, r, false, 0.0, 0.0, colour, alpha, mode, antialias);
}

void DrawFilledCircle(LICE_IBitmap* bitmap, float cx, float cy, float r, LICE_pixel colour,
                      float alpha, int mode, bool antialias)
{
  if (!HasArea(bitmap) || !(r >= 0.0f) || !std::isfinite(cx + cy + r) || Weight(alpha) <= 0) return;
  const int bw = bitmap->PixelWidth(), bh = bitmap->PixelHeight();
  const double xa = std::max(0.0, std::floor(double(cx) - r - 1.0));
  const double xb = std::min(double(bw - 1), std::ceil(double(cx) + r + 1.0));
  const double ya = std::max(0.0, std::floor(double(cy) - r - 1.0));
  const double yb = std::min(double(bh - 1), std::ceil(double(cy) + r + 1.0));
  if (xa > xb || ya > yb) return;
  Pixels p;
  if (!Open(bitmap, p)) return;
  const int wt = Weight(alpha);
  for (int y = int(ya); y <= int(yb); ++y)
    for (int x = int(xa); x <= int(xb); ++x)
    {
      const double dx = x - double(cx), dy = y - double(cy);
      const double dist = std::sqrt(dx * dx + dy * dy);
      if (!antialias)
      {
        if (dist <= r) PutBlended(p, x, y, colour, wt, mode);
        continue;
      }
      // The half puts coverage 0.5 on the radius itself: with r 5, a distance of 4.5 gives 1, 5
      // gives 0.5 and 5.5 gives 0. Values above 1 further inside are capped by PlotCoverage.
      PlotCoverage(p, x, y, colour, alpha, double(r) + 0.5 - dist, mode);
    }
}

void DrawRoundedRectangle(LICE_IBitmap* bitmap, float x, float y, float w, float h, int cornerRadius,
                          LICE_pixel colour, float alpha, int mode, bool antialias)
{
  if (!HasArea(bitmap) || !(w >= 1.0f) || !(h >= 1.0f) || !std::isfinite(x + y + w + h)) return;
  const int L = int(std::floor(x)), T = int(std::floor(y));
  // R and B are the last column and row inside the rectangle: x 10 with w 5 gives L 10 and R 14.
  const int R = L + int(w) - 1, B = T + int(h) - 1;
  int c = std::max(0, cornerRadius);
  // Keeps opposite corners from overlapping: an 11 by 11 rectangle has R - L = 10, so the radius
  // is at most 5.
  c = std::min(c, std::min(R - L, B - T) / 2);
  DrawLine(bitmap, L + c, T, R - c, T, colour, alpha, mode, false);
  DrawLine(bitmap, L + c, B, R - c, B, colour, alpha, mode, false);
  if (B - T > 2 * c)
  {
    DrawLine(bitmap, L, T + c + 1, L, B - c - 1, colour, alpha, mode, false);
    DrawLine(bitmap, R, T + c + 1, R, B - c - 1, colour, alpha, mode, false);
  }
  if (c <= 0) return;
  const float q = float(kPi / 2.0);
  // Angles run clockwise from up and q is a quarter turn, so 3q to 4q goes from left to up: the
  // top left corner. The other three follow clockwise.
  DrawArc(bitmap, float(L + c), float(T + c), float(c), 3.0f * q, 4.0f * q, colour, alpha, mode, antialias);
  DrawArc(bitmap, float(R - c), float(T + c), float(c), 0.0f, q, colour, alpha, mode, antialias);
  DrawArc(bitmap, float(R - c), float(B - c), float(c), q, 2.0f * q, colour, alpha, mode, antialias);
  DrawArc(bitmap, float(L + c), float(B - c), float(c), 2.0f * q, 3.0f * q, colour, alpha, mode, antialias);
}

void DrawFilledConvexPolygon(LICE_IBitmap* bitmap, const int* xs, const int* ys, int count,
                             LICE_pixel colour, float alpha, int mode)
{
  if (!HasArea(bitmap) || !xs || !ys || count < 3) return;
  const int wt = Weight(alpha);
  if (wt <= 0) return;
  int64_t minY = ys[0], maxY = ys[0];
  for (int i = 1; i < count; ++i)
  {
    minY = std::min<int64_t>(minY, ys[i]);
    maxY = std::max<int64_t>(maxY, ys[i]);
  }
  const int bh = bitmap->PixelHeight();
  const int64_t yStart = std::max<int64_t>(minY, 0), yEnd = std::min<int64_t>(maxY, bh - 1);
  if (yStart > yEnd) return;
  Pixels p;
  if (!Open(bitmap, p)) return;
  for (int64_t y = yStart; y <= yEnd; ++y)
  {
    bool any = false;
    int64_t lo = 0, hi = 0;
    for (int i = 0; i < count; ++i)
    {
      // The modulo joins the last corner to the first, so the caller need not repeat the starting
      // point.
      int64_t xa = xs[i], ya = ys[i], xb = xs[(i + 1) % count], yb = ys[(i + 1) % count];
      // Both end rows count, so a row through a corner sees the two edges that meet there.
      if (y < std::min(ya, yb) || y > std::max(ya, yb)) continue;
      int64_t l, h;
      if (ya == yb)
      {
        // A horizontal edge covers its whole length on this row; it also has no den to divide by.
        l = std::min(xa, xb);
        h = std::max(xa, xb);
      }
      else
      {
        if (ya > yb)
        {
          // Ordering the ends by y makes den positive, as FloorDiv and CeilDiv require.
          std::swap(xa, xb);
          std::swap(ya, yb);
        }
        // x on the edge at row y is num / den exactly.
        const int64_t den = yb - ya;
        const int64_t num = xa * den + (y - ya) * (xb - xa);
        // A crossing at x 3.5 gives l 4 and h 3: as the left edge it starts the span at 4, as the
        // right edge it ends it at 3, so the span holds only whole positions inside the shape.
        l = CeilDiv(num, den);
        h = FloorDiv(num, den);
      }
      if (!any)
      {
        lo = l;
        hi = h;
        any = true;
      }
      else
      {
        // The row becomes one span from the leftmost to the rightmost crossing. That is right only
        // for convex shapes; a notch would be filled over.
        lo = std::min(lo, l);
        hi = std::max(hi, h);
      }
    }
    // lo exceeds hi where the shape slips between two pixel columns: crossings at 3.2 and 3.6 give
    // 4 and 3.
    if (!any || lo > hi || hi < 0 || lo >= p.w) continue;
    FillSpan(p, int(y), int(std::max<int64_t>(lo, 0)), int(std::min<int64_t>(hi, p.w - 1)), colour, wt, mode);
  }
}

void DrawFilledTriangle(LICE_IBitmap* bitmap, int x1, int y1, int x2, int y2, int x3, int y3,
                        LICE_pixel colour, float alpha, int mode)
{
  if (!HasArea(bitmap) || Weight(alpha) <= 0) return;
  const int bw = bitmap->PixelWidth(), bh = bitmap->PixelHeight();
  if (std::max(x1, std::max(x2, x3)) < 0 || std::max(y1, std::max(y2, y3)) < 0 ||
      std::min(x1, std::min(x2, x3)) >= bw || std::min(y1, std::min(y2, y3)) >= bh)
    return;
  // With the alpha flag, the colour's own alpha goes into the shading: alpha 0.5 and a colour
  // alpha of 128 give about 0.25. The request points at this local, so it is valid only during the
  // call.
  LICE_TriangleShading shade{double(alpha) *
                             ((mode & LICE_BLIT_USE_ALPHA) ? LICE_GETA(colour) / 255.0 : 1.0)};
  LICE_FillTriangleRequest req{&shade,
                               LICE_GETR(colour) / 255.0,
                               LICE_GETG(colour) / 255.0,
                               LICE_GETB(colour) / 255.0,
                               {float(x1), float(x2), float(x3)},
                               {float(y1), float(y2), float(y3)}};
  if (LICE_TryRequest(bitmap, LICE_RequestFillTriangle, &req)) return;
  const int xs[3] = {x1, x2, x3}, ys[3] = {y1, y2, y3};
  DrawFilledConvexPolygon(bitmap, xs, ys, 3, colour, alpha, mode);
}

LICE_pixel ReadBitmapPixel(LICE_IBitmap* bitmap, int x, int y)
{
  // Outside the bitmap the answer is 0, which a caller cannot tell from a pixel that holds 0.
  if (!HasArea(bitmap) || x < 0 || y < 0 || x >= bitmap->PixelWidth() || y >= bitmap->PixelHeight())
    return 0;
  LICE_GetPixelRequest req{x, y, 0};
  if (LICE_TryRequest(bitmap, LICE_RequestGetPixel, &req)) return req.result;
  Pixels p;
  if (!Open(bitmap, p)) return 0;
  return p.Row(y)[x];
}

void WriteBitmapPixel(LICE_IBitmap* bitmap, int x, int y, LICE_pixel colour, float alpha, int mode)
{
  // Writes outside the bitmap are dropped without a request, and this is the bounds check
  // PutBlended relies on.
  if (!HasArea(bitmap) || x < 0 || y < 0 || x >= bitmap->PixelWidth() || y >= bitmap->PixelHeight())
    return;
  const int wt = Weight(alpha);
  if (wt <= 0) return;
  LICE_PutPixelRequest req{x, y, colour, alpha, mode};
  if (LICE_TryRequest(bitmap, LICE_RequestPutPixel, &req)) return;
  Pixels p;
  if (!Open(bitmap, p)) return;
  PutBlended(p, x, y, colour, wt, mode);
}
