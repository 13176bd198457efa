// The editor's drawing records and primitives: colours, rectangles, blends and text styles,
// and the operations controls paint with, all drawing into the surface's draw bitmap through
// the imaging kit. Bitmap blits are clipped to the clip rectangle; shapes and text are not.
// Runs on the editor's thread, inside painting (the surface mutex held).
#include "editor/IGraphics.h"

#include "platform/lice/LICE_Draw.h"
#include "platform/lice/LICE_Font.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

// ---- colours -------------------------------------------------------------------------------

const IColor StockTransparent(0, 0, 0, 0);
// The arguments run alpha, red, green, blue, so StockRed is alpha 255, red 255, and only
// StockTransparent has an alpha of 0.
const IColor StockBlack(255, 0, 0, 0);
const IColor StockGray(255, 127, 127, 127);
const IColor StockWhite(255, 255, 255, 255);
const IColor StockRed(255, 255, 0, 0);
const IColor StockGreen(255, 0, 255, 0);
const IColor StockBlue(255, 0, 0, 255);
const IColor StockYellow(255, 255, 255, 0);
const IColor StockOrange(255, 255, 127, 0);
const IColor StockTextColor(255, 0, 0, 0);
const IColor StockEntryBackground(255, 255, 255, 255);
const IColor StockEntryForeground(255, 0, 0, 0);

// ---- records -------------------------------------------------------------------------------

IRECT IRECT::Intersect(const IRECT& o) const
{
  // Disjoint rectangles need this early return: spans 0..10 and 20..30 would otherwise give L = 20
  // and R = 10, an inverted rectangle. Callers here test the result with Empty() before blitting.
  if (!Intersects(o)) return IRECT();
  return IRECT(std::max(L, o.L), std::max(T, o.T), std::min(R, o.R), std::min(B, o.B));
}

IRECT IRECT::Union(const IRECT& o) const
{
  // An empty operand adds nothing. Without these two checks, an empty rectangle sitting at the
  // origin would stretch the union to the top-left corner.
  if (Empty()) return o;
  if (o.Empty()) return *this;
  return IRECT(std::min(L, o.L), std::min(T, o.T), std::max(R, o.R), std::max(B, o.B));
}

int IChannelBlend::KitMode(int method)
{
  switch (method)
  {
  // The one mode without LICE_BLIT_USE_ALPHA: the source replaces the destination whatever its
  // alpha. Plain alpha blending has no case of its own and, like an unknown method, falls to the
  // default.
  case kBlendClobber: return LICE_BLIT_MODE_COPY;
  case kBlendAdd: return LICE_BLIT_MODE_ADD | LICE_BLIT_USE_ALPHA;
  case kBlendDodge: return LICE_BLIT_MODE_DODGE | LICE_BLIT_USE_ALPHA;
  case kBlendMultiply: return LICE_BLIT_MODE_MUL | LICE_BLIT_USE_ALPHA;
  case kBlendOverlay: return LICE_BLIT_MODE_OVERLAY | LICE_BLIT_USE_ALPHA;
  case kBlendHsvAdjust: return LICE_BLIT_MODE_HSVADJ | LICE_BLIT_USE_ALPHA;
  default: return LICE_BLIT_MODE_COPY | LICE_BLIT_USE_ALPHA;
  }
}

IText::IText(int sz, const IColor& c, const char* font, int st, int al, int orient, int q)
  : size(sz), colour(c), style(st), align(al), orientation(orient), quality(q)
{
  // A null font skips the call, because SetFontName(nullptr) would blank the name.
  if (font) SetFontName(font);
}

void IText::SetFontName(const char* name)
{
  // A longer name is cut to fit and still terminated. FontCache compares this stored name, so two
  // long names that are cut to the same text share a font.
  std::snprintf(fontName, sizeof(fontName), "%s", name ? name : "");
}

namespace
{
// The kit's mode word and opacity for a drawing call.
struct KitBlend
{
  int mode;
  float weight;
};

// No blend is copy with source alpha at 1.0.
KitBlend KitBlendOf(const IChannelBlend* blend)
{
  return {IChannelBlend::KitMode(blend ? blend->method : IChannelBlend::kBlendAlpha),
          blend ? blend->weight : 1.0f};
}
} // namespace

// ---- drawing -------------------------------------------------------------------------------

bool IGraphics::PaintBitmap(FramedBitmap* bitmap, IRECT* dest, int srcX, int srcY, IChannelBlend* blend)
{
  // A missing piece counts as nothing to draw and still returns true, as it does in the other
  // bitmap calls.
  if (!bitmap || !bitmap->bitmap || !dest || !mDrawBitmap) return true;
  const IRECT r = dest->Intersect(mClipRect);
  if (r.Empty()) return true;
  const KitBlend kit = KitBlendOf(blend);
  // The source origin moves by as much as clipping cut from the left and top, so the visible part
  // stays in place. With dest L = 10, clip L = 25 and srcX = 0, drawing starts at x = 25 and reads
  // from source column 15.
  BlitBitmap(mDrawBitmap, bitmap->bitmap, r.L, r.T, srcX + r.L - dest->L, srcY + r.T - dest->T, r.W(),
             r.H(), kit.weight, kit.mode);
  return true;
}

bool IGraphics::PaintBitmapFrame(FramedBitmap* bitmap, IRECT* dest, int frame, IChannelBlend* blend)
{
  // Checked here as well as in PaintBitmap, since the frame count is read before that call.
  if (!bitmap) return true;
  int srcX = 0, srcY = 0;
  // Frames count from 1. Frame 1, anything below it, and a bitmap with a single frame all use
  // offset 0.
  if (bitmap->N >= 2 && frame >= 2)
  {
    // The offset is scaled from the whole strip and rounded once, so strips that do not divide
    // evenly do not drift. With W = 100 and N = 3, frame 3 starts at int(66.67 + 0.5) = 67, where
    // a fixed step of 33 would give 66.
    if (bitmap->horizontal)
      srcX = int(double(frame - 1) * bitmap->W / bitmap->N + 0.5);
    else
      srcY = int(double(frame - 1) * bitmap->H / bitmap->N + 0.5);
  }
  return PaintBitmap(bitmap, dest, srcX, srcY, blend);
}

bool IGraphics::PaintRotatedBitmap(FramedBitmap* bitmap, int centreX, int centreY, double angle,
                                   int yOffset, IChannelBlend* blend)
{
  if (!bitmap || !bitmap->bitmap || !mDrawBitmap) return true;
  const int W = bitmap->W, H = bitmap->H;
  const KitBlend kit = KitBlendOf(blend);
  // The angle reaches the kit unconverted, so it is in radians here, while PaintRotatedMask takes
  // degrees. The centre becomes a top-left corner by integer halves: centreX = 100 and W = 65 give
  // 100 - 32 = 68.
  RotateBlitBitmap(mDrawBitmap, bitmap->bitmap, centreX - W / 2, centreY - H / 2, W, H, 0, 0, float(W),
                   float(H), float(angle), false, kit.weight, kit.mode | LICE_BLIT_FILTER_BILINEAR, 0.0f,
                   float(yOffset));
  return true;
}

bool IGraphics::PaintRotatedMask(FramedBitmap* base, FramedBitmap* mask, FramedBitmap* top, int x, int y,
                                 double angle, IChannelBlend* blend)
{
  if (!base || !base->bitmap || !mDrawBitmap) return true;
  // Made on the first call and reused by later ones. Its contents last only for one call, since
  // each call starts by copying the base over it.
  if (!mScratchBitmap) mScratchBitmap = new LICE_MemBitmap(0, 0, 4);
  const int W = base->W, H = base->H;
  CopyBitmap(mScratchBitmap, base->bitmap);
  // Keeps the low 24 bits of each pixel and clears the top byte, so the base's colours stay while
  // its alpha starts from zero. The additive mask pass then builds the alpha that the final blit
  // uses.
  MaskRectangleBits(mScratchBitmap, 0, 0, W, H, 0x00ffffffu, 0);
  // Degrees to radians: 90 becomes about 1.5708.
  const double radians = angle * 3.14159265358979323846 / 180.0;
  // An odd width shifts the rotation by half a pixel sideways: W = 65 gives -0.5, W = 64 gives 0.
  const float xOffset = (W % 2) ? -0.5f : 0.0f;
  // The mask and top layers are composed at full weight in the scratch bitmap. The caller's blend
  // is applied once, in the last blit; using it here too would weaken the layers twice.
  if (mask && mask->bitmap)
    RotateBlitBitmap(mScratchBitmap, mask->bitmap, 0, 0, W, H, 0, 0, float(W), float(H), float(radians),
                     true, 1.0f, LICE_BLIT_MODE_ADD | LICE_BLIT_USE_ALPHA | LICE_BLIT_FILTER_BILINEAR,
                     xOffset, 0.0f);
  if (top && top->bitmap)
    RotateBlitBitmap(mScratchBitmap, top->bitmap, 0, 0, W, H, 0, 0, float(W), float(H), float(radians),
                     true, 1.0f, LICE_BLIT_MODE_COPY | LICE_BLIT_USE_ALPHA | LICE_BLIT_FILTER_BILINEAR,
                     xOffset, 0.0f);
  // Only this last step is clipped. The layers are always built at full size, so the rotation does
  // not depend on which part is being repainted.
  const IRECT r = IRECT(x, y, x + W, y + H).Intersect(mClipRect);
  if (r.Empty()) return true;
  const KitBlend kit = KitBlendOf(blend);
  BlitBitmap(mDrawBitmap, mScratchBitmap, r.L, r.T, r.L - x, r.T - y, r.W(), r.H(), kit.weight, kit.mode);
  return true;
}

FramedBitmap IGraphics::ScaledBitmapCopy(FramedBitmap* source, int w, int h)
{
  if (!source) return FramedBitmap();
  auto* copy = new LICE_MemBitmap(w, h, 4);
  if (source->bitmap)
    StretchBlitBitmap(copy, source->bitmap, 0, 0, w, h, 0, 0, float(source->W), float(source->H), 1.0f,
                      LICE_BLIT_MODE_COPY | LICE_BLIT_FILTER_BILINEAR);
  // The cache takes ownership, and the returned FramedBitmap only points at the copy. The pointer
  // dies when BitmapCache::Remove or Empty deletes the entry, so callers must not delete it
  // themselves.
  BitmapCache::Add(copy, -1);
  return FramedBitmap(copy, copy->PixelWidth(), copy->PixelHeight(), source->N, false);
}

FramedBitmap IGraphics::CroppedBitmapCopy(FramedBitmap* source, IRECT* r)
{
  if (!source || !r) return FramedBitmap();
  auto* copy = new LICE_MemBitmap(r->W(), r->H(), 4);
  // The rectangle is in source pixels. Copy mode without source alpha carries the alpha values
  // over unchanged instead of blending them into the new bitmap.
  if (source->bitmap)
    BlitBitmap(copy, source->bitmap, 0, 0, r->L, r->T, r->W(), r->H(), 1.0f, LICE_BLIT_MODE_COPY);
  BitmapCache::Add(copy, -1);
  return FramedBitmap(copy, copy->PixelWidth(), copy->PixelHeight(), source->N, false);
}

LICE_pixel* IGraphics::DrawBitmapPixels()
{
  // Points into the live bitmap, not at a copy. Rows must be stepped by RowStride(), as PutPixel
  // does, because a row can be longer than the visible width.
  return mDrawBitmap ? mDrawBitmap->PixelData() : nullptr;
}

bool IGraphics::PaintLine(const IColor* colour, float x1, float y1, float x2, float y2,
                          IChannelBlend* blend, bool antiAlias)
{
  if (!colour) return true;
  const KitBlend kit = KitBlendOf(blend);
  // Coordinates are cut to whole pixels even for an antialiased line: 10.9 becomes 10.
  // PaintRadialLine ends up here too, so its end points move in whole pixels.
  DrawLine(mDrawBitmap, int(x1), int(y1), int(x2), int(y2), colour->Packed(), kit.weight, kit.mode,
           antiAlias);
  return true;
}

bool IGraphics::PaintArc(const IColor* colour, float cx, float cy, float r, float minAngle, float maxAngle,
                         IChannelBlend* blend, bool antiAlias)
{
  if (!colour) return true;
  const KitBlend kit = KitBlendOf(blend);
  DrawArc(mDrawBitmap, cx, cy, r, minAngle, maxAngle, colour->Packed(), kit.weight, kit.mode, antiAlias);
  return true;
}

bool IGraphics::PaintCircle(const IColor* colour, float cx, float cy, float r, IChannelBlend* blend,
                            bool antiAlias)
{
  if (!colour) return true;
  const KitBlend kit = KitBlendOf(blend);
  DrawCircle(mDrawBitmap, cx, cy, r, colour->Packed(), kit.weight, kit.mode, antiAlias);
  return true;
}

bool IGraphics::PaintRoundedRect(const IColor* colour, IRECT* rect, IChannelBlend* blend, int cornerRadius,
                                 bool antiAlias)
{
  if (!colour || !rect) return true;
  const KitBlend kit = KitBlendOf(blend);
  DrawRoundedRectangle(mDrawBitmap, float(rect->L), float(rect->T), float(rect->W()), float(rect->H()),
                       cornerRadius, colour->Packed(), kit.weight, kit.mode, antiAlias);
  return true;
}

bool IGraphics::PaintFilledRoundedRect(const IColor* colour, IRECT* rect, IChannelBlend* blend,
                                       int cornerRadius, bool antiAlias)
{
  if (!colour || !rect) return true;
  const KitBlend kit = KitBlendOf(blend);
  const LICE_pixel c = colour->Packed();
  const int cr = cornerRadius, w = rect->W(), h = rect->H(), L = rect->L, T = rect->T, R = rect->R,
            B = rect->B;
  // The body is three rectangles: a full-height middle and two side strips that stop short of the
  // corners. For a 100 x 50 rectangle at the origin with radius 10, the middle is 80 x 50 at x =
  // 10 and the strips are 10 x 30 at x = 0 and x = 90. The radius must not exceed half the shorter
  // side, or these sizes go negative.
  FillRectangle(mDrawBitmap, L + cr, T, w - 2 * cr, h, c, kit.weight, kit.mode);
  FillRectangle(mDrawBitmap, L, T + cr, cr, h - 2 * cr, c, kit.weight, kit.mode);
  FillRectangle(mDrawBitmap, R - cr, T + cr, cr, h - 2 * cr, c, kit.weight, kit.mode);
  auto corner = [&](int x, int y) {
    DrawFilledCircle(mDrawBitmap, float(x), float(y), float(cr), c, kit.weight, kit.mode, antiAlias);
  };
  // Circles of the corner radius round off the four corners. The extra 1 on the right and bottom
  // is there because R and B lie one past the last filled pixel: in the 100 x 50 example the
  // bottom-right centre is (89, 39).
  corner(L + cr, T + cr);
  corner(R - cr - 1, B - cr - 1);
  corner(R - cr - 1, T + cr);
  corner(L + cr, B - cr - 1);
  return true;
}

bool IGraphics::PaintFilledRect(const IColor* colour, IRECT* rect, IChannelBlend* blend)
{
  if (!colour || !rect) return true;
  const KitBlend kit = KitBlendOf(blend);
  FillRectangle(mDrawBitmap, rect->L, rect->T, rect->W(), rect->H(), colour->Packed(), kit.weight, kit.mode);
  return true;
}

bool IGraphics::PaintFilledCircle(const IColor* colour, int cx, int cy, float r, IChannelBlend* blend,
                                  bool antiAlias)
{
  if (!colour) return true;
  const KitBlend kit = KitBlendOf(blend);
  DrawFilledCircle(mDrawBitmap, float(cx), float(cy), r, colour->Packed(), kit.weight, kit.mode, antiAlias);
  return true;
}

bool IGraphics::PaintFilledTriangle(const IColor* colour, int x1, int y1, int x2, int y2, int x3, int y3,
                                    IChannelBlend* blend)
{
  if (!colour) return true;
  const KitBlend kit = KitBlendOf(blend);
  DrawFilledTriangle(mDrawBitmap, x1, y1, x2, y2, x3, y3, colour->Packed(), kit.weight, kit.mode);
  return true;
}

bool IGraphics::PaintFilledPolygon(const IColor* colour, const int* x, const int* y, int count,
                                   IChannelBlend* blend)
{
  if (!colour) return true;
  const KitBlend kit = KitBlendOf(blend);
  DrawFilledConvexPolygon(mDrawBitmap, x, y, count, colour->Packed(), kit.weight, kit.mode);
  return true;
}

bool IGraphics::PaintPoint(const IColor* colour, float x, float y, IChannelBlend* blend)
{
  if (!colour) return true;
  const KitBlend kit = KitBlendOf(blend);
  // Rounds to the nearest pixel for positive coordinates, so 10.6 lands on 11, where PaintLine
  // would cut it to 10.
  WriteBitmapPixel(mDrawBitmap, int(x + 0.5f), int(y + 0.5f), colour->Packed(), kit.weight, kit.mode);
  return true;
}

bool IGraphics::PutPixel(const IColor* colour, int x, int y)
{
  if (!colour || !mDrawBitmap) return true;
  // The write below goes straight to memory, so the bounds must be checked here; a pixel outside
  // the bitmap is dropped.
  if (x < 0 || y < 0 || x >= mDrawBitmap->PixelWidth() || y >= mDrawBitmap->PixelHeight()) return true;
  LICE_pixel* px = mDrawBitmap->PixelData();
  if (px) px[size_t(x) + size_t(y) * size_t(mDrawBitmap->RowStride())] = colour->Packed();
  return true;
}

IColor IGraphics::ReadPixel(int x, int y)
{
  return IColor::FromPacked(ReadBitmapPixel(mDrawBitmap, x, y));
}

bool IGraphics::PaintVerticalLine(const IColor* colour, int x, int yLo, int yHi)
{
  if (!colour) return true;
  // Copy mode at full weight: the line replaces what is under it, whatever the colour's alpha.
  DrawLine(mDrawBitmap, x, yLo, x, yHi, colour->Packed(), 1.0f, LICE_BLIT_MODE_COPY, false);
  return true;
}

bool IGraphics::PaintHorizontalLine(const IColor* colour, int y, int xLo, int xHi)
{
  if (!colour) return true;
  DrawLine(mDrawBitmap, xLo, y, xHi, y, colour->Packed(), 1.0f, LICE_BLIT_MODE_COPY, false);
  return true;
}

bool IGraphics::PaintRectOutline(const IColor* colour, IRECT* rect)
{
  if (!colour || !rect) return true;
  // The lines lie on R and B themselves, while PaintFilledRect with the same rectangle stops one
  // pixel before them. The corners are drawn twice, which does not show because these lines
  // replace pixels instead of blending.
  PaintHorizontalLine(colour, rect->T, rect->L, rect->R);
  PaintHorizontalLine(colour, rect->B, rect->L, rect->R);
  PaintVerticalLine(colour, rect->L, rect->T, rect->B);
  PaintVerticalLine(colour, rect->R, rect->T, rect->B);
  return true;
}

bool IGraphics::PaintVerticalLineAt(const IColor* colour, IRECT* rect, float x)
{
  if (!rect) return true;
  // A fraction of the width, held to 0..1: with L = 100 and a width of 200, 0.25 draws at x = 150.
  const float f = std::min(1.0f, std::max(0.0f, x));
  return PaintVerticalLine(colour, rect->L + int(float(rect->W()) * f), rect->T, rect->B);
}

bool IGraphics::PaintHorizontalLineAt(const IColor* colour, IRECT* rect, float y)
{
  if (!rect) return true;
  const float f = std::min(1.0f, std::max(0.0f, y));
  // The fraction is measured upwards from the bottom edge: with T = 0 and B = 100, 0.25 draws at y
  // = 75.
  return PaintHorizontalLine(colour, rect->B - int(float(rect->H()) * f), rect->L, rect->R);
}

bool IGraphics::PaintRadialLine(const IColor* colour, float cx, float cy, float angle, float rMin, float rMax,
                                IChannelBlend* blend, bool antiAlias)
{
  // Angle 0 points straight up and grows clockwise, in radians, since y runs downwards: a quarter
  // turn gives the point (cx + r, cy).
  const float s = std::sin(angle), c = std::cos(angle);
  return PaintLine(colour, cx + s * rMin, cy - c * rMin, cx + s * rMax, cy - c * rMax, blend, antiAlias);
}

bool IGraphics::TextExtent(IText* text, const char* str, IRECT* rect)
{
  // An empty or null string leaves the rectangle as it was and returns true, so callers cannot
  // read a zero width from it.
  return PaintText(text, str, rect, true);
}

bool IGraphics::PaintText(IText* text, const char* str, IRECT* rect, bool measure)
{
  if (!str || !*str) return true;
  if (!text || !rect) return false;
  // The font kept in the text record wins over any lookup. After a change of size, style,
  // orientation or name, cachedFont must be cleared, or the old font is still used.
  LICE_CachedFont* font = text->cachedFont ? static_cast<LICE_CachedFont*>(text->cachedFont) : FontForText(text);
  if (!font) return false;
  // Set on every call because one cached font serves all texts with the same key, and the last
  // user may have left another colour.
  font->SetTextColor(text->colour.Packed());
  int flags = LICE_DT_NOCLIP;
  if (text->align == IText::kAlignCenter) flags |= LICE_DT_CENTER;
  if (text->align == IText::kAlignFar) flags |= LICE_DT_RIGHT;
  if (text->colour.A != 255) flags |= LICE_DT_USE_COLOR_ALPHA;
  if (measure)
  {
    // Measuring starts from a zero rectangle with no bitmap, so right and bottom come back as the
    // text's width and height.
    LICE_TextRect m{0, 0, 0, 0};
    font->DrawText(nullptr, str, -1, &m, flags | LICE_DT_CALCRECT);
    const int width = m.right, height = m.bottom;
    // Each alignment keeps its own anchor: near keeps L, centre the midpoint, far R; T stays in
    // all of them. Centred text 41 wide in 100..200 becomes L = 150 - 20 = 130 and R = 171.
    switch (text->align)
    {
    case IText::kAlignNear: rect->R = rect->L + width; break;
    case IText::kAlignCenter:
      rect->L = int(double(rect->L + rect->R) * 0.5) - width / 2;
      rect->R = rect->L + width;
      break;
    case IText::kAlignFar: rect->L = rect->R - width; break;
    default: break;
    }
    rect->B = rect->T + height;
    return true;
  }
  LICE_TextRect r{rect->L, rect->T, rect->R, rect->B};
  font->DrawText(mDrawBitmap, str, -1, &r, flags);
  return true;
}

void IGraphics::FontFileForText(const IText* text, WDL_String* out)
{
  if (!out) return;
  // The string must arrive empty, as both callers pass it: the plain font is looked up only while
  // the length is still 0. That same test makes it the fallback when no bold path was filled in.
  if (text && text->style == IText::kStyleBold) ResourceFilePath(out, "font-bold.ttf");
  if (out->GetLength() == 0) ResourceFilePath(out, "font.ttf");
}

LICE_CachedFont* IGraphics::FontForText(IText* text)
{
  if (!text) return nullptr;
  // Quality is not compared, so the first font made for a key also serves later texts that ask for
  // another quality.
  if (LICE_CachedFont* cached = FontCache::Find(text))
  {
    // A borrowed pointer: the cache owns the font, so it is valid only until FontCache::Empty.
    text->cachedFont = cached;
    return cached;
  }
  // Every face name maps to the bundle's own font, so text looks the same on every machine.
  WDL_String fontPath;
  FontFileForText(text, &fontPath);

  LICE_FontDescription desc;
  desc.height = std::max(text->size, 2);
  desc.width = 0;
  // The description takes tenths of a degree: an orientation of 90 becomes 900.
  desc.escapement = desc.orientation = text->orientation * 10;
  desc.weight = text->style == IText::kStyleBold ? 700 : 400;
  desc.italic = text->style == IText::kStyleItalic;
  desc.quality = text->quality == 0 ? 0 : (text->quality == 2 || text->quality == 3) ? 4 : 3;
  std::snprintf(desc.faceName, sizeof(desc.faceName), "%s", text->fontName);

  LICE_SystemFont* sys = CreateSystemFont(desc, fontPath.Get());
  // A failure is not remembered, so the next paint with this text tries again.
  if (!sys) return nullptr;
  auto* font = new LICE_CachedFont;
  // The owning flag hands the system font to the cached font, so deleting the cached font is the
  // only cleanup needed.
  font->AttachSystemFont(sys, LICE_FONT_FLAG_PRERENDER | LICE_FONT_FLAG_OWNS_SYSTEM_FONT);
  const int lineHeight = font->LineHeight();
  // The height is corrected once, in proportion to the measured line: asked for 20 and measured at
  // 24, it becomes int(20 * 20 / 24 + 0.5) = 17. The second result is not measured again.
  if (lineHeight > 0 && lineHeight != desc.height)
  {
    // Once more at the height that gives the asked line height, whatever that one measures.
    desc.height = int(double(desc.height) * desc.height / lineHeight + 0.5);
    // A very small request can round to 0 (asked 2, measured 9), and then no font is returned.
    sys = desc.height > 0 ? CreateSystemFont(desc, fontPath.Get()) : nullptr;
    if (!sys)
    {
      delete font;
      return nullptr;
    }
    font->AttachSystemFont(sys, LICE_FONT_FLAG_PRERENDER | LICE_FONT_FLAG_OWNS_SYSTEM_FONT);
  }
  // Added only once it is complete, so a failed attempt never enters the cache. The key is the
  // text's own size, not the corrected height, so the next lookup with the same text finds it.
  FontCache::Add(text, font);
  text->cachedFont = font;
  return font;
}
