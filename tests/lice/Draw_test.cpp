// Pixel tests of the imaging kit's drawing routines: exact words for every combine mode,
// clipping at every edge, the request hook.
#include "platform/lice/LICE_Draw.h"
#include "platform/lice/LICE_Requests.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <vector>

namespace
{
// The cases draw on bitmaps a few pixels wide and compare the result word by word with hand-worked
// values, pixel counts or a small reference loop. Guarded gives them a destination whose row
// padding is filled with a known word, so a test draws first and then checks both the visible
// pixels and the padding. The combine table is fed through a parametrised test that sends each row
// down four drawing paths. RecordingBitmap overrides the request hook, so the last tests can see
// what a bitmap is asked and sent before any software drawing happens. Each test builds its own
// bitmaps, so their order does not matter.
constexpr float kPi = 3.14159265358979f;

// A bitmap whose stride is wider than its width, so writes beyond a row's end show up
// as changed padding (the guard zone).
struct Guarded
{
  LICE_MemBitmap bm;
  // No test may draw this very word, because a stray write of it would look like untouched
  // padding.
  static constexpr LICE_pixel kGuard = 0x5a5a5a5au;

  // The 8 makes the stride a multiple of 8, so a width of 5 leaves three padding words per row and
  // a width of 4 leaves four. A width of 8 or 16 would leave none, and GuardsIntact would then
  // pass without checking anything.
  Guarded(int w, int h, LICE_pixel fill = 0) : bm(w, h, 8)
  {
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < bm.RowStride(); ++x) Row(y)[x] = x < w ? fill : kGuard;
  }
  LICE_pixel* Row(int y) { return bm.PixelData() + y * bm.RowStride(); }
  LICE_pixel At(int x, int y) { return Row(y)[x]; }
  // Rows lie one after another, so a write just left of row 1 lands in the padding of row 0 and is
  // found here too. Writes before the first row or after the last stride are outside what this can
  // see.
  bool GuardsIntact()
  {
    for (int y = 0; y < bm.PixelHeight(); ++y)
      for (int x = bm.PixelWidth(); x < bm.RowStride(); ++x)
        if (Row(y)[x] != kGuard) return false;
    return true;
  }
  // Counts only inside the visible width, so padding never adds to the total. Together with a few
  // At checks, an exact count also shows that no extra pixels were drawn.
  int Count(LICE_pixel v)
  {
    int n = 0;
    for (int y = 0; y < bm.PixelHeight(); ++y)
      for (int x = 0; x < bm.PixelWidth(); ++x) n += At(x, y) == v;
    return n;
  }
};

// A 2 x 2 source with four distinct corners, top row first.
void SetCorners(LICE_MemBitmap* bm, LICE_pixel tl, LICE_pixel tr, LICE_pixel bl, LICE_pixel br)
{
  // The lower row is reached through RowStride, because a 2-pixel row may be stored wider than 2
  // words. The bitmap must already be at least 2 x 2.
  bm->PixelData()[0] = tl;
  bm->PixelData()[1] = tr;
  bm->PixelData()[bm->RowStride()] = bl;
  bm->PixelData()[bm->RowStride() + 1] = br;
}

// One row of the combine table: the word already in the bitmap, the word drawn over it, and the
// exact word that must result. The name only labels the row for the reader.
struct CombineCase
{
  const char* name;
  int mode;
  float alpha;
  LICE_pixel dest, src, expected;
};

// Words are 0xAARRGGBB. In "copy half" alpha moves like any other channel: ff towards 00 and 00
// towards ff both give 80. With source alpha, 80 over an opaque pixel keeps ff, and over an empty
// one gives 80 rather than 40. In "dodge", 40 under 80 doubles to 80, 80 under c0 saturates at ff,
// and 00 stays 00 even under ff. For the hsv rows 80 is neutral in the lower two bytes: hue 40 is
// a quarter turn, red to 7fff00, and a last byte of 40 halves the value.
const CombineCase kCombineCases[] = {
  {"copy plain", LICE_BLIT_MODE_COPY, 1.0f, 0xff102030u, 0x80405060u, 0x80405060u},
  {"copy half, no source alpha", LICE_BLIT_MODE_COPY, 0.5f, 0xff000000u, 0x00ffffffu, 0x80808080u},
  {"copy with source alpha 128", LICE_BLIT_MODE_COPY | LICE_BLIT_USE_ALPHA, 1.0f, 0xff000000u,
   0x80ff0000u, 0xff800000u},
  {"copy with transparent source", LICE_BLIT_MODE_COPY | LICE_BLIT_USE_ALPHA, 1.0f, 0xff123456u,
   0x00ffffffu, 0xff123456u},
  {"copy onto transparent", LICE_BLIT_MODE_COPY | LICE_BLIT_USE_ALPHA, 1.0f, 0x00000000u,
   0x80ffffffu, 0x80808080u},
  {"opacity 0", LICE_BLIT_MODE_COPY, 0.0f, 0xff102030u, 0xffffffffu, 0xff102030u},
  {"add", LICE_BLIT_MODE_ADD | LICE_BLIT_USE_ALPHA, 1.0f, 0xff102030u, 0xff203040u, 0xff305070u},
  {"add saturates", LICE_BLIT_MODE_ADD | LICE_BLIT_USE_ALPHA, 1.0f, 0xfff0f0f0u, 0xff202020u,
   0xffffffffu},
  {"add at half", LICE_BLIT_MODE_ADD, 0.5f, 0xff000000u, 0xff808080u, 0xff404040u},
  {"dodge", LICE_BLIT_MODE_DODGE | LICE_BLIT_USE_ALPHA, 1.0f, 0xff408000u, 0xff80c0ffu, 0xff80ff00u},
  {"multiply", LICE_BLIT_MODE_MUL | LICE_BLIT_USE_ALPHA, 1.0f, 0xff808080u, 0xff80ff00u, 0xff408000u},
  {"overlay", LICE_BLIT_MODE_OVERLAY | LICE_BLIT_USE_ALPHA, 1.0f, 0xff40c080u, 0xff8080ffu,
   0xff40c0ffu},
  {"hsv adjust turns the hue", LICE_BLIT_MODE_HSVADJ | LICE_BLIT_USE_ALPHA, 1.0f, 0xffff0000u,
   0xff408080u, 0xff7fff00u},
  {"hsv adjust halves the value", LICE_BLIT_MODE_HSVADJ | LICE_BLIT_USE_ALPHA, 1.0f, 0xffff0000u,
   0xff008040u, 0xff7f0000u},
  {"unknown mode combines as copy", 9, 1.0f, 0xff000000u, 0xff010203u, 0xff010203u},
};

class CombineModes : public ::testing::TestWithParam<CombineCase>
{
};

// Every routine combines pixels by the same rule: the bare rule, a 1 x 1 blit and a
// 1 x 1 fill give the same word.
TEST_P(CombineModes, SameWordFromRuleBlitAndFill)
{
  // The bare rule is checked first, so a failure there points at the arithmetic, while a failure
  // only further down points at the routine that applies it.
  const CombineCase& c = GetParam();
  EXPECT_EQ(CombinePixel(c.dest, c.src, c.alpha, c.mode), c.expected);

  LICE_MemBitmap dst(1, 1), src(1, 1);
  dst.PixelData()[0] = c.dest;
  src.PixelData()[0] = c.src;
  BlitBitmap(&dst, &src, 0, 0, 0, 0, 1, 1, c.alpha, c.mode);
  EXPECT_EQ(dst.PixelData()[0], c.expected);

  // The blit has already changed this pixel, so the starting word must be put back before each
  // further path; otherwise the fill would combine with the blit's result.
  dst.PixelData()[0] = c.dest;
  FillRectangle(&dst, 0, 0, 1, 1, c.src, c.alpha, c.mode);
  EXPECT_EQ(dst.PixelData()[0], c.expected);

  dst.PixelData()[0] = c.dest;
  WriteBitmapPixel(&dst, 0, 0, c.src, c.alpha, c.mode);
  EXPECT_EQ(dst.PixelData()[0], c.expected);
}

// Makes one test per table row, so a new combine case needs only a new row.
INSTANTIATE_TEST_SUITE_P(Kit, CombineModes, ::testing::ValuesIn(kCombineCases));

TEST(MemBitmap, StrideRoundsUpAndSizesAreGuarded)
{
  LICE_MemBitmap bm(5, 3, 4);
  EXPECT_EQ(bm.PixelWidth(), 5);
  EXPECT_EQ(bm.RowStride(), 8);
  EXPECT_EQ(bm.PixelData()[0], 0u);
  // Asking for the size it already has reports false, meaning nothing changed. The negative width
  // in the next call is a real change, to an empty bitmap with a null pixel pointer.
  EXPECT_FALSE(bm.SetDimensions(5, 3));
  EXPECT_TRUE(bm.SetDimensions(-4, 2));
  EXPECT_EQ(bm.PixelWidth(), 0);
  EXPECT_EQ(bm.PixelData(), nullptr);
  EXPECT_TRUE(bm.SetDimensions(INT_MAX, INT_MAX)); // cannot be held: stays empty
  EXPECT_EQ(bm.PixelData(), nullptr);
  EXPECT_EQ(bm.PixelWidth(), 0);
  // Every routine accepts an empty bitmap.
  FillRectangle(&bm, 0, 0, 10, 10, 0xffffffffu, 1.0f, 0);
  DrawLine(&bm, 0, 0, 10, 10, 0xffffffffu, 1.0f, 0, true);
  EXPECT_EQ(ReadBitmapPixel(&bm, 0, 0), 0u);
}

// A 3 x 3 source of distinct words blitted onto a 4 x 4 destination at each corner and
// edge, with source rectangles partly outside the source too: the result matches a
// per-pixel reference and no write escapes the rows.
TEST(Blit, ClipsAtEveryEdge)
{
  LICE_MemBitmap src(3, 3);
  // Each word carries its own position: the pixel at x = 2, y = 1 is 0xff000102. A copy that is
  // off by one row or column therefore shows in the value itself.
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 3; ++x) src.PixelData()[y * src.RowStride() + x] = 0xff000000u | (y << 8) | x;

  struct Place
  {
    int dx, dy, sx, sy, w, h;
  };
  // Worked examples: {-2, 1, -1, 0, 5, 2} loses columns on both sides, so only destination columns
  // 0 and 1 are written, from source columns 1 and 2. {1, 1, -2, -2, 6, 6} writes just pixel (3,
  // 3), from source (0, 0). {4, 0, ...} and {0, -3, ...} lie wholly outside. The last rectangle
  // ends at INT_MIN + INT_MAX = -1, so it draws nothing, but it strains the clipping arithmetic.
  const Place places[] = {{-1, -1, 0, 0, 3, 3}, {2, 2, 0, 0, 3, 3},  {-1, 2, 0, 0, 3, 3},
                          {2, -1, 0, 0, 3, 3},  {-2, 1, -1, 0, 5, 2}, {1, 1, -2, -2, 6, 6},
                          {0, 0, 2, 2, 9, 9},   {4, 0, 0, 0, 3, 3},  {0, -3, 0, 0, 3, 3},
                          {INT_MIN, INT_MIN, 0, 0, INT_MAX, INT_MAX}};
  for (const Place& p : places)
  {
    Guarded dst(4, 4, 0xffeeeeeeu);
    BlitBitmap(&dst.bm, &src, p.dx, p.dy, p.sx, p.sy, p.w, p.h, 1.0f, LICE_BLIT_MODE_COPY);
    EXPECT_TRUE(dst.GuardsIntact());
    for (int y = 0; y < 4; ++y)
      for (int x = 0; x < 4; ++x)
      {
        // Needs 64 bits: for the INT_MIN place, x - p.dx is already 2147483648 at x = 0, one more
        // than an int holds.
        const int64_t ox = int64_t(x) - p.dx, oy = int64_t(y) - p.dy; // offset in the rectangle
        const int64_t sx = p.sx + ox, sy = p.sy + oy;
        // A pixel changes only if it lies in the destination rectangle and its source point is
        // also in the 3 x 3 source. Source coordinates outside are skipped, not clamped to the
        // edge.
        const bool inside = ox >= 0 && oy >= 0 && ox < p.w && oy < p.h && sx >= 0 && sy >= 0 &&
                            sx < 3 && sy < 3;
        const LICE_pixel want = inside ? src.PixelData()[sy * src.RowStride() + sx] : 0xffeeeeeeu;
        EXPECT_EQ(dst.At(x, y), want) << "place " << p.dx << "," << p.dy << " pixel " << x << "," << y;
      }
  }
}

TEST(Blit, OverlappingSelfBlitCopiesTheOriginal)
{
  LICE_MemBitmap bm(4, 1);
  for (int x = 0; x < 4; ++x) bm.PixelData()[x] = 0xff000000u | x;
  // Source and destination overlap by two pixels. A plain left-to-right copy would spread pixel 0
  // along the row and leave 0xff000000 at the end, where the original pixel 2 is expected.
  BlitBitmap(&bm, &bm, 1, 0, 0, 0, 3, 1, 1.0f, LICE_BLIT_MODE_COPY);
  EXPECT_EQ(bm.PixelData()[1], 0xff000000u);
  EXPECT_EQ(bm.PixelData()[3], 0xff000002u);

  LICE_MemBitmap col(1, 4);
  for (int y = 0; y < 4; ++y) col.PixelData()[y * col.RowStride()] = 0xff000000u | y;
  // The last row must become 3 + 2 = 5. Working downwards in place would give row 2 the value 3
  // first and then 3 + 3 = 6 here. Alpha is ff in both operands and saturates, so it stays ff.
  BlitBitmap(&col, &col, 0, 1, 0, 0, 1, 3, 1.0f, LICE_BLIT_MODE_ADD);
  // Each row adds the original row above it, not one already changed.
  EXPECT_EQ(col.PixelData()[3 * col.RowStride()], 0xff000005u);
}

TEST(Blit, CopyBitmapResizesAndBlitRegionTakesARectangle)
{
  LICE_MemBitmap src(3, 2), dst(0, 0);
  // Only the bottom right pixel is set, so the check at that spot proves both the new size and the
  // row stepping of the copy.
  src.PixelData()[src.RowStride() + 2] = 0xff010203u;
  CopyBitmap(&dst, &src);
  EXPECT_EQ(dst.PixelWidth(), 3);
  EXPECT_EQ(dst.PixelHeight(), 2);
  EXPECT_EQ(dst.PixelData()[dst.RowStride() + 2], 0xff010203u);

  LICE_MemBitmap out(2, 2);
  // Names the single source pixel (2, 1), which the call below places at (1, 0).
  const LICE_Rect r{2, 1, 1, 1};
  BlitBitmapRegion(&out, &src, 1, 0, &r, 1.0f, 0);
  EXPECT_EQ(out.PixelData()[1], 0xff010203u);
}

TEST(StretchBlit, NearestDuplicatesAndBilinearInterpolates)
{
  LICE_MemBitmap src(2, 2);
  const LICE_pixel a = 0xff000001u, b = 0xff000002u, c = 0xff000003u, d = 0xff000004u;
  SetCorners(&src, a, b, c, d);
  Guarded up(4, 4);
  // Doubling the size without a filter makes each source pixel a 2 x 2 block.
  StretchBlitBitmap(&up.bm, &src, 0, 0, 4, 4, 0, 0, 2, 2, 1.0f, LICE_BLIT_MODE_COPY);
  const LICE_pixel want[4][4] = {{a, a, b, b}, {a, a, b, b}, {c, c, d, d}, {c, c, d, d}};
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) EXPECT_EQ(up.At(x, y), want[y][x]);
  EXPECT_TRUE(up.GuardsIntact());

  LICE_MemBitmap ramp(2, 1), wide(4, 1);
  ramp.PixelData()[0] = 0xff000000u;
  ramp.PixelData()[1] = 0xffffffffu;
  // Pixel centres map to (x + 0.5) / 2 - 0.5, that is -0.25, 0.25, 0.75 and 1.25. The outer two
  // are held at the end pixels, and the inner two give 0.25 * 255 = 64 (40) and 0.75 * 255 = 191
  // (bf).
  StretchBlitBitmap(&wide, &ramp, 0, 0, 4, 1, 0, 0, 2, 1, 1.0f,
                    LICE_BLIT_MODE_COPY | LICE_BLIT_FILTER_BILINEAR);
  EXPECT_EQ(wide.PixelData()[0], 0xff000000u);
  EXPECT_EQ(wide.PixelData()[1], 0xff404040u);
  EXPECT_EQ(wide.PixelData()[2], 0xffbfbfbfu);
  EXPECT_EQ(wide.PixelData()[3], 0xffffffffu);
}

TEST(StretchBlit, ClippedResultIsTheSameCutOfTheWhole)
{
  LICE_MemBitmap src(3, 3);
  for (int i = 0; i < 3 * src.RowStride(); ++i) src.PixelData()[i] = 0xff000000u | (i * 37);
  LICE_MemBitmap whole(7, 5);
  StretchBlitBitmap(&whole, &src, 0, 0, 7, 5, 0.5f, 0, 2.5f, 3, 1.0f, LICE_BLIT_FILTER_BILINEAR);
  Guarded cut(4, 3);
  // The same 7 x 5 stretch moved by (-2, -1), so cut pixel (0, 0) must equal whole pixel (2, 1).
  // This holds only if clipping advances the source position by the skipped steps instead of
  // rescaling the visible part.
  StretchBlitBitmap(&cut.bm, &src, -2, -1, 7, 5, 0.5f, 0, 2.5f, 3, 1.0f, LICE_BLIT_FILTER_BILINEAR);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 4; ++x)
      EXPECT_EQ(cut.At(x, y), whole.PixelData()[(y + 1) * whole.RowStride() + x + 2]);
  EXPECT_TRUE(cut.GuardsIntact());
}

TEST(StretchBlit, ZeroSizesDrawNothing)
{
  LICE_MemBitmap src(2, 2), dst(2, 2);
  ClearBitmap(&src, 0xffffffffu);
  StretchBlitBitmap(&dst, &src, 0, 0, 0, 2, 0, 0, 2, 2, 1.0f, 0);
  StretchBlitBitmap(&dst, &src, 0, 0, 2, 2, 0, 0, 0, 2, 1.0f, 0);
  // NaN needs its own case: every ordered comparison with it is false, so a test such as "width <=
  // 0" would let it through.
  StretchBlitBitmap(&dst, &src, 0, 0, 2, 2, 0, 0, NAN, 2, 1.0f, 0);
  StretchBlitBitmap(&dst, &src, 0, 0, 2, 2, 5, 5, 2, 2, 1.0f, 0); // source rectangle outside
  EXPECT_EQ(ReadBitmapPixel(&dst, 0, 0), 0u);
  EXPECT_EQ(ReadBitmapPixel(&dst, 1, 1), 0u);
}

TEST(RotateBlit, QuarterAndHalfTurns)
{
  LICE_MemBitmap src(2, 2);
  const LICE_pixel a = 0xff00000au, b = 0xff00000bu, c = 0xff00000cu, d = 0xff00000du;
  SetCorners(&src, a, b, c, d);
  struct Turn
  {
    float angle;
    LICE_pixel tl, tr, bl, br;
  };
  // Positive angles turn clockwise on screen: after a quarter turn the top left pixel a is at the
  // top right and c has moved up to the top left. Corners are listed in the order of SetCorners.
  const Turn turns[] = {{0.0f, a, b, c, d}, {kPi / 2, c, a, d, b}, {kPi, d, c, b, a}, {-kPi / 2, b, d, a, c}};
  for (const Turn& t : turns)
  {
    LICE_MemBitmap dst(2, 2);
    RotateBlitBitmap(&dst, &src, 0, 0, 2, 2, 0, 0, 2, 2, t.angle, false, 1.0f, 0, 0, 0);
    EXPECT_EQ(ReadBitmapPixel(&dst, 0, 0), t.tl) << t.angle;
    EXPECT_EQ(ReadBitmapPixel(&dst, 1, 0), t.tr) << t.angle;
    EXPECT_EQ(ReadBitmapPixel(&dst, 0, 1), t.bl) << t.angle;
    EXPECT_EQ(ReadBitmapPixel(&dst, 1, 1), t.br) << t.angle;
  }
}

TEST(RotateBlit, PointsOutsideTheSourceLeaveTheDestination)
{
  LICE_MemBitmap src(4, 4), dst(4, 4);
  ClearBitmap(&src, 0xffffffffu);
  ClearBitmap(&dst, 0xff000000u);
  // A 45-degree turn leaves the destination's corners without a source point...
  RotateBlitBitmap(&dst, &src, 0, 0, 4, 4, 0, 0, 4, 4, kPi / 4, false, 1.0f, 0, 0, 0);
  // The corner's centre lies 1.5 from the middle on both axes, a distance of 2.12, and the turn
  // brings it onto an axis, past the source's half width of 2. Pixel (1, 1) is only 0.71 away and
  // is still covered.
  EXPECT_EQ(ReadBitmapPixel(&dst, 0, 0), 0xff000000u);
  EXPECT_EQ(ReadBitmapPixel(&dst, 1, 1), 0xffffffffu);
  // ... and clipping to a source rectangle of the top row leaves the rest alone.
  ClearBitmap(&dst, 0xff000000u);
  RotateBlitBitmap(&dst, &src, 0, 0, 4, 4, 0, 0, 4, 1, 0.0f, true, 1.0f, 0, 0, 0);
  EXPECT_EQ(ReadBitmapPixel(&dst, 2, 0), 0xffffffffu);
  ClearBitmap(&dst, 0xff000000u);
  RotateBlitBitmap(&dst, &src, -100, -100, 4, 4, 0, 0, 4, 4, 0.3f, false, 1.0f, 0, 0, 0);
  EXPECT_EQ(ReadBitmapPixel(&dst, 0, 0), 0xff000000u);
}

TEST(Lines, RoundedStepsBothDirectionsAndClipping)
{
  // The exact heights are 0, 0.5, 1, 1.5 and 2, with halves going to the larger y. Drawing from
  // the other end must pick the same pixels, so the tie rule cannot depend on direction.
  const int want[5] = {0, 1, 1, 2, 2}; // y for x = 0..4 on (0,0)-(4,2)
  for (int dir = 0; dir < 2; ++dir)
  {
    Guarded g(5, 3);
    if (dir == 0)
      DrawLine(&g.bm, 0, 0, 4, 2, 0xffffffffu, 1.0f, 0, false);
    else
      DrawLine(&g.bm, 4, 2, 0, 0, 0xffffffffu, 1.0f, 0, false);
    EXPECT_EQ(g.Count(0xffffffffu), 5);
    for (int x = 0; x < 5; ++x) EXPECT_EQ(g.At(x, want[x]), 0xffffffffu) << x;
  }
  Guarded g(4, 4);
  DrawLine(&g.bm, -10, 1, 10, 1, 0xffffffffu, 1.0f, 0, false);
  // The two ends are 2147483647 apart, the largest difference an int holds, so the line has to be
  // clipped rather than walked step by step.
  DrawLine(&g.bm, 2, INT_MIN / 2, 2, INT_MAX / 2, 0xff00ff00u, 1.0f, 0, false);
  DrawLine(&g.bm, -5, -5, -1, 10, 0xffff0000u, 1.0f, 0, true); // wholly left: nothing
  // The first line covers the four pixels of row 1, then the green one overwrites the pixel at (2,
  // 1), which leaves three white.
  EXPECT_EQ(g.Count(0xffffffffu), 3);
  EXPECT_EQ(g.Count(0xff00ff00u), 4);
  EXPECT_EQ(g.Count(0xffff0000u), 0);
  EXPECT_TRUE(g.GuardsIntact());

  // An antialiased line between pixel centres shares each step between two rows.
  LICE_MemBitmap aa(3, 2);
  // At x = 1 the line is at y = 0.5, so both rows get half coverage. On an empty bitmap that is 80
  // in every channel, alpha included.
  DrawLine(&aa, 0, 0, 2, 1, 0xffffffffu, 1.0f, 0, true);
  EXPECT_EQ(ReadBitmapPixel(&aa, 0, 0), 0xffffffffu);
  EXPECT_EQ(ReadBitmapPixel(&aa, 1, 0), 0x80808080u);
  EXPECT_EQ(ReadBitmapPixel(&aa, 1, 1), 0x80808080u);
  EXPECT_EQ(ReadBitmapPixel(&aa, 2, 1), 0xffffffffu);
}

TEST(Shapes, FilledShapesCoverTheirPoints)
{
  Guarded tri(5, 5);
  DrawFilledTriangle(&tri.bm, 0, 0, 4, 0, 0, 4, 0xffffffffu, 1.0f, 0);
  // Edges count as covered: the rows hold 5 + 4 + 3 + 2 + 1 = 15 pixels, including the slanted
  // edge x = 4 - y.
  EXPECT_EQ(tri.Count(0xffffffffu), 15);
  for (int y = 0; y < 5; ++y) EXPECT_EQ(tri.At(4 - y, y), 0xffffffffu);

  Guarded quad(5, 5);
  const int xs[4] = {1, 3, 3, 1}, ys[4] = {1, 1, 3, 3};
  DrawFilledConvexPolygon(&quad.bm, xs, ys, 4, 0xffffffffu, 1.0f, 0);
  // Corner coordinates are inclusive, so 1 to 3 spans three pixels each way, 9 in all.
  EXPECT_EQ(quad.Count(0xffffffffu), 9);
  EXPECT_EQ(quad.At(0, 0), 0u);

  Guarded disc(5, 5);
  DrawFilledCircle(&disc.bm, 2, 2, 1, 0xffffffffu, 1.0f, 0, false);
  // Radius 1 covers the centre and its four direct neighbours.
  EXPECT_EQ(disc.Count(0xffffffffu), 5);

  // Shapes reaching past every edge stay inside the rows.
  Guarded big(4, 4);
  const int bx[3] = {-50, 60, -50}, by[3] = {-50, 2, 60};
  DrawFilledConvexPolygon(&big.bm, bx, by, 3, 0xffffffffu, 1.0f, 0);
  DrawFilledCircle(&big.bm, 0, 0, 1e6f, 0xff00ff00u, 1.0f, 0, true);
  DrawFilledTriangle(&big.bm, -3, -3, -1, -3, -2, -1, 0xffff0000u, 1.0f, 0);
  // The huge circle, drawn second, covers all 16 pixels. They stay green because the last triangle
  // lies entirely above and to the left of the bitmap.
  EXPECT_EQ(big.Count(0xff00ff00u), 16);
  EXPECT_TRUE(big.GuardsIntact());
}

TEST(Shapes, CircleAndArcOutlines)
{
  Guarded circle(5, 5);
  DrawCircle(&circle.bm, 2, 2, 2, 0xffffffffu, 1.0f, 0, false);
  // Three pixels on each of the four sides, with the corners of the 5 x 5 square left empty.
  EXPECT_EQ(circle.Count(0xffffffffu), 12);
  EXPECT_EQ(circle.At(2, 2), 0u);

  // Angle 0 points up and angles grow clockwise: the quarter from up to right.
  Guarded arc(5, 5);
  DrawArc(&arc.bm, 2, 2, 2, 0.0f, kPi / 2, 0xffffffffu, 1.0f, 0, false);
  // Both ends of the arc are drawn, (2, 0) and (4, 2), with two pixels between them.
  EXPECT_EQ(arc.Count(0xffffffffu), 4);
  EXPECT_EQ(arc.At(2, 0), 0xffffffffu);
  EXPECT_EQ(arc.At(3, 0), 0xffffffffu);
  EXPECT_EQ(arc.At(4, 1), 0xffffffffu);
  EXPECT_EQ(arc.At(4, 2), 0xffffffffu);

  Guarded edge(4, 4);
  // Most of both outlines falls outside this bitmap. Only the padding is checked, not the colours.
  DrawCircle(&edge.bm, 0, 0, 3, 0xffffffffu, 1.0f, 0, true);
  DrawRoundedRectangle(&edge.bm, -1, -1, 6, 6, 2, 0xffffffffu, 1.0f, 0, true);
  EXPECT_TRUE(edge.GuardsIntact());
}

TEST(Shapes, RoundedRectangleWithoutCornersIsAnOutline)
{
  Guarded g(5, 4);
  DrawRoundedRectangle(&g.bm, 0, 0, 5, 4, 0, 0xffffffffu, 1.0f, 0, false);
  // Width and height are pixel counts: two full rows of 5 plus two side pixels in each of the 2
  // rows between, 14 in all.
  EXPECT_EQ(g.Count(0xffffffffu), 14);
  EXPECT_EQ(g.At(1, 1), 0u);
}

TEST(Pixels, AccessIsBoundsChecked)
{
  Guarded g(3, 2);
  // The pairs step just past the left, right, top and bottom edges, then to the int limits, where
  // y * stride + x would overflow if it were worked out before the check.
  const int xs[] = {-1, 3, 0, 0, INT_MIN, INT_MAX};
  const int ys[] = {0, 0, -1, 2, INT_MIN, INT_MAX};
  for (int i = 0; i < 6; ++i)
  {
    WriteBitmapPixel(&g.bm, xs[i], ys[i], 0xffffffffu, 1.0f, 0);
    EXPECT_EQ(ReadBitmapPixel(&g.bm, xs[i], ys[i]), 0u);
  }
  // All 3 x 2 pixels are still 0, so none of the rejected writes ended up on another pixel.
  EXPECT_EQ(g.Count(0), 6);
  EXPECT_TRUE(g.GuardsIntact());
  WriteBitmapPixel(&g.bm, 2, 1, 0xff123456u, 1.0f, 0);
  EXPECT_EQ(ReadBitmapPixel(&g.bm, 2, 1), 0xff123456u);
}

TEST(Pixels, MaskAndClear)
{
  Guarded g(3, 3);
  ClearBitmap(&g.bm, 0xff112233u);
  // The 5 x 5 rectangle is cut to the 2 x 2 pixels that exist. Each becomes (pixel & 0x00ffffff) |
  // 0x01000000, so ff112233 turns into 01112233 with its colour kept.
  MaskRectangleBits(&g.bm, 1, 1, 5, 5, 0x00ffffffu, 0x01000000u);
  EXPECT_EQ(g.At(0, 0), 0xff112233u);
  EXPECT_EQ(g.At(1, 1), 0x01112233u);
  EXPECT_EQ(g.At(2, 2), 0x01112233u);
  EXPECT_TRUE(g.GuardsIntact());
}

// A bitmap that takes some requests over and records what it was sent.
class RecordingBitmap : public LICE_MemBitmap
{
public:
  RecordingBitmap(int w, int h, std::vector<int> handled) : LICE_MemBitmap(w, h), mHandled(handled) {}

  // Answers two kinds of call. For the support question, data is not a pointer to a record but the
  // request id itself, and the answer comes from mHandled. For any other id, data points to that
  // request's own struct, so the casts must match the id. Structs are copied because the tests
  // read them after the drawing call has returned.
  intptr_t HandleRequest(int id, void* data) override
  {
    if (id == LICE_RequestSupported)
    {
      asked.push_back(int(reinterpret_cast<intptr_t>(data)));
      for (int h : mHandled)
        if (h == int(reinterpret_cast<intptr_t>(data))) return 1;
      return 0;
    }
    sent.push_back(id);
    if (id == LICE_RequestBlit) lastBlit = *static_cast<LICE_BlitRequest*>(data);
    if (id == LICE_RequestFillRect) lastFill = *static_cast<LICE_FillRectRequest*>(data);
    if (id == LICE_RequestGetPixel) static_cast<LICE_GetPixelRequest*>(data)->result = 0x12345678u;
    return 1;
  }

  // Questions and real requests are logged apart, so a test can tell "was asked and declined" from
  // "was sent".
  std::vector<int> asked, sent;
  LICE_BlitRequest lastBlit{};
  LICE_FillRectRequest lastFill{};

private:
  std::vector<int> mHandled;
};

TEST(RequestHook, HandledRequestsGetClippedArgumentsAndSkipSoftware)
{
  RecordingBitmap gpu(4, 4, {LICE_RequestBlit, LICE_RequestFillRect, LICE_RequestGetPixel, LICE_RequestClear});
  LICE_MemBitmap src(3, 3);
  ClearBitmap(&src, 0xffffffffu);
  BlitBitmap(&gpu, &src, -1, 2, 0, 0, 3, 3, 0.5f, LICE_BLIT_USE_ALPHA);
  // Stops the test if no request or more than one arrived, since lastBlit would then not describe
  // this blit.
  ASSERT_EQ(gpu.sent.size(), 1u);
  EXPECT_EQ(gpu.lastBlit.source, &src);
  // Starting at x = -1 cuts one column, so the target moves to 0, the source to 1 and the width to
  // 2. Starting at y = 2 leaves room for 2 of the 3 rows. Opacity and mode pass through unchanged.
  EXPECT_EQ(gpu.lastBlit.dstx, 0);
  EXPECT_EQ(gpu.lastBlit.dsty, 2);
  EXPECT_EQ(gpu.lastBlit.srcx, 1);
  EXPECT_EQ(gpu.lastBlit.srcy, 0);
  EXPECT_EQ(gpu.lastBlit.w, 2);
  EXPECT_EQ(gpu.lastBlit.h, 2);
  EXPECT_EQ(gpu.lastBlit.alpha, 0.5f);
  EXPECT_EQ(gpu.lastBlit.mode, LICE_BLIT_USE_ALPHA);

  FillRectangle(&gpu, 3, -2, 10, 4, 0xff00ff00u, 1.0f, 0);
  // Columns 3 to 12 keep only column 3, and rows -2 to 1 keep rows 0 and 1.
  EXPECT_EQ(gpu.lastFill.x, 3);
  EXPECT_EQ(gpu.lastFill.y, 0);
  EXPECT_EQ(gpu.lastFill.w, 1);
  EXPECT_EQ(gpu.lastFill.h, 2);
  // The hook supplies this value, not the pixel memory. That is why the loop below looks at
  // PixelData directly: reading through the routine would return the same word for every pixel.
  EXPECT_EQ(ReadBitmapPixel(&gpu, 1, 1), 0x12345678u);
  ClearBitmap(&gpu, 0xff0000ffu);
  // Nothing was drawn in software.
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) EXPECT_EQ(gpu.PixelData()[y * gpu.RowStride() + x], 0u);

  // Operations that draw nothing ask nothing.
  const size_t before = gpu.asked.size();
  BlitBitmap(&gpu, &src, 10, 10, 0, 0, 3, 3, 1.0f, 0);
  FillRectangle(&gpu, 0, 0, 0, 5, 0xffffffffu, 1.0f, 0);
  ReadBitmapPixel(&gpu, -1, 0);
  // An unchanged count shows that clipping comes before the support question, for reads as well as
  // for drawing.
  EXPECT_EQ(gpu.asked.size(), before);
}

TEST(RequestHook, DeclinedRequestsAreDrawnInSoftware)
{
  RecordingBitmap soft(2, 2, {});
  FillRectangle(&soft, 0, 0, 2, 2, 0xff00ff00u, 1.0f, 0);
  DrawLine(&soft, 0, 0, 1, 0, 0xffff0000u, 1.0f, 0, false);
  // All three points lie on row 1, so this flat triangle still covers both pixels of that row, as
  // edges are inclusive.
  DrawFilledTriangle(&soft, 0, 1, 1, 1, 0, 1, 0xff0000ffu, 1.0f, 0);
  EXPECT_TRUE(soft.sent.empty());
  // Must come before the reads below, because ReadBitmapPixel asks the hook too and would add an
  // entry. The extra parentheses keep the macro from splitting the list at its commas.
  EXPECT_EQ((std::vector<int>{LICE_RequestFillRect, LICE_RequestLine, LICE_RequestFillTriangle}), soft.asked);
  EXPECT_EQ(ReadBitmapPixel(&soft, 1, 0), 0xffff0000u);
  EXPECT_EQ(ReadBitmapPixel(&soft, 1, 1), 0xff0000ffu);
}
} // namespace
