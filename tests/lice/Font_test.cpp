// Text through LICE_CachedFont with the font shipped in resources/ (DejaVu Sans).
#include "platform/lice/LICE_Font.h"
#include "platform/lice/LICE_Draw.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

namespace
{
const std::string kFontPath = std::string(VORANDEL_SOURCE_DIR) + "/resources/font.ttf";

struct Ink
{
  // The box is inclusive on all four sides and starts inside out, so the first inked pixel sets
  // every edge. With no ink, right stays -1 and left stays 1 << 30, so check count before trusting
  // the edges.
  int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1, count = 0;
};

// Compares whole 32-bit words, so a pixel that differs from the background only in its alpha byte
// also counts as ink. Rows are stepped by RowStride(), which may be larger than the width.
Ink InkOf(LICE_MemBitmap& bm, LICE_pixel background)
{
  Ink ink;
  for (int y = 0; y < bm.PixelHeight(); ++y)
    for (int x = 0; x < bm.PixelWidth(); ++x)
      if (bm.PixelData()[y * bm.RowStride() + x] != background)
      {
        ink.left = std::min(ink.left, x);
        ink.right = std::max(ink.right, x);
        ink.top = std::min(ink.top, y);
        ink.bottom = std::max(ink.bottom, y);
        ++ink.count;
      }
  return ink;
}

// Returns null when the font file can't be opened at this height, so callers assert on the result
// first. The caller owns the returned font; the system font is handed over with the ownership flag
// and is not deleted here.
LICE_CachedFont* MakeFont(int height, int quality = 0)
{
  LICE_FontDescription d;
  d.height = height;
  d.quality = quality;
  LICE_SystemFont* sys = CreateSystemFont(d, kFontPath.c_str());
  if (!sys) return nullptr;
  auto* font = new LICE_CachedFont;
  font->AttachSystemFont(sys, LICE_FONT_FLAG_OWNS_SYSTEM_FONT | LICE_FONT_FLAG_PRERENDER);
  return font;
}

TEST(Font, MissingFileOrBadHeightMakesNoFont)
{
  LICE_FontDescription d;
  EXPECT_EQ(CreateSystemFont(d, "/nonexistent/font.ttf"), nullptr);
  EXPECT_EQ(CreateSystemFont(d, nullptr), nullptr);
  d.height = 0;
  EXPECT_EQ(CreateSystemFont(d, kFontPath.c_str()), nullptr);
  // A file that is not a font.
  const std::string notFont = std::string(VORANDEL_SOURCE_DIR) + "/CMakeLists.txt";
  // Back to a usable height, so that the null below can only come from the file's contents.
  d.height = 12;
  EXPECT_EQ(CreateSystemFont(d, notFont.c_str()), nullptr);
}

TEST(Font, MeasuresWidthAndLineHeight)
{
  std::unique_ptr<LICE_CachedFont> font(MakeFont(14));
  ASSERT_NE(font, nullptr);
  EXPECT_EQ(font->LineHeight(), 14); // DejaVu's line gap is 0: ascent + descent = the size
  LICE_TextRect r{0, 0, 0, 0};
  // With LICE_DT_CALCRECT no bitmap is needed: the call returns the text height and grows the
  // rectangle from its top left corner.
  EXPECT_EQ(font->DrawText(nullptr, "SMOOTH", -1, &r, LICE_DT_CALCRECT), 14);
  EXPECT_GT(r.right, 40);
  EXPECT_LT(r.right, 80);
  EXPECT_EQ(r.bottom, 14);
  // An empty rectangle away from the origin shows that measuring keeps the corner: the width is
  // right - 10, and the bottom is 5 + 14 = 19.
  LICE_TextRect longer{10, 5, 10, 5};
  font->DrawText(nullptr, "SMOOTHER", -1, &longer, LICE_DT_CALCRECT);
  EXPECT_GT(longer.right - 10, r.right);
  EXPECT_EQ(longer.bottom, 19);
}

TEST(Font, DrawsInsideItsRectangleByAlignment)
{
  std::unique_ptr<LICE_CachedFont> font(MakeFont(13));
  ASSERT_NE(font, nullptr);
  font->SetTextColor(0xffffffffu);
  LICE_TextRect m{0, 0, 0, 0};
  font->DrawText(nullptr, "GAIN", -1, &m, LICE_DT_CALCRECT);
  const int w = m.right;

  struct Align
  {
    int flags, wantLeft; // left edge of the laid-out text in (20, 10, 120, 30)
  };
  // The rectangle is 100 pixels wide. A text of w = 40 would start at 20 when left aligned, at 20
  // + 60 / 2 = 50 when centred and at 120 - 40 = 80 when right aligned.
  const Align aligns[] = {{0, 20}, {LICE_DT_CENTER, 20 + (100 - w) / 2}, {LICE_DT_RIGHT, 120 - w}};
  for (const Align& a : aligns)
  {
    LICE_MemBitmap bm(140, 40);
    LICE_TextRect r{20, 10, 120, 30};
    font->DrawText(&bm, "GAIN", -1, &r, a.flags | LICE_DT_NOCLIP);
    const Ink ink = InkOf(bm, 0);
    ASSERT_GT(ink.count, 20);
    // The laid-out text covers the columns wantLeft to wantLeft + w - 1, so both checks leave one
    // pixel of slack for glyph edges.
    EXPECT_GE(ink.left, a.wantLeft - 1) << a.flags;
    EXPECT_LE(ink.right, a.wantLeft + w) << a.flags;
    EXPECT_GE(ink.top, 10);
    EXPECT_LE(ink.bottom, 10 + 13);
  }
}

TEST(Font, ClipsToTheRectangleUnlessToldNotTo)
{
  std::unique_ptr<LICE_CachedFont> font(MakeFont(20));
  ASSERT_NE(font, nullptr);
  font->SetTextColor(0xff00ff00u);
  LICE_MemBitmap bm(60, 30);
  LICE_TextRect r{5, 5, 25, 12}; // narrower and lower than the text
  font->DrawText(&bm, "WWWW", -1, &r, 0);
  Ink ink = InkOf(bm, 0);
  ASSERT_GT(ink.count, 0);
  // The right and bottom of a rectangle are exclusive: 25 and 12 make column 24 and row 11 the
  // last that may hold ink.
  EXPECT_GE(ink.left, 5);
  EXPECT_LE(ink.right, 24);
  EXPECT_LE(ink.bottom, 11);

  // Unclipped text running off the bitmap's edges stays inside the rows.
  LICE_MemBitmap small(8, 8, 16);
  // The bitmap is 8 pixels wide with rows 16 words apart. The 8 spare words of each row get a
  // marker value, so a write past the visible width changes a marker.
  for (int y = 0; y < 8; ++y)
    for (int x = 8; x < 16; ++x) small.PixelData()[y * 16 + x] = 0x5a5a5a5au;
  // The rectangle is empty, so without clipping it serves only as a starting point, above and to
  // the left of the bitmap. The text then crosses the left and top edges, and four wide letters at
  // height 20 also pass the right one.
  LICE_TextRect off{-5, -6, -5, -6};
  font->DrawText(&small, "WWWW", -1, &off, LICE_DT_NOCLIP);
  for (int y = 0; y < 8; ++y)
    for (int x = 8; x < 16; ++x) EXPECT_EQ(small.PixelData()[y * 16 + x], 0x5a5a5a5au);
}

TEST(Font, ColourAlphaOnlyWhenAsked)
{
  std::unique_ptr<LICE_CachedFont> font(MakeFont(20, 3)); // quality 3: no antialiasing
  ASSERT_NE(font, nullptr);
  // The colour has alpha 0. The plain draw must ignore that and write opaque white, 0xffffffff,
  // while the draw with LICE_DT_USE_COLOR_ALPHA must leave the background as it was.
  font->SetTextColor(0x00ffffffu);
  LICE_MemBitmap bm(40, 30);
  ClearBitmap(&bm, 0xff000000u);
  LICE_TextRect r{0, 0, 40, 30};
  font->DrawText(&bm, "I", -1, &r, 0);
  Ink solid = InkOf(bm, 0xff000000u);
  ASSERT_GT(solid.count, 0);
  // Without antialiasing every inked pixel is the full colour.
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 40; ++x)
    {
      const LICE_pixel p = bm.PixelData()[y * bm.RowStride() + x];
      EXPECT_TRUE(p == 0xff000000u || p == 0xffffffffu) << std::hex << p;
    }
  LICE_MemBitmap faded(40, 30);
  ClearBitmap(&faded, 0xff000000u);
  font->DrawText(&faded, "I", -1, &r, LICE_DT_USE_COLOR_ALPHA); // alpha 0: nothing
  EXPECT_EQ(InkOf(faded, 0xff000000u).count, 0);
}
} // namespace
