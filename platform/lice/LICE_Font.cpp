/*
 * Loads TrueType files, sizes faces from them and draws or measures one line of text. A face
 * shares the file's bytes, which stb_truetype reads in place, and a cached font holds one face
 * plus the glyphs rendered from it. Drawing decodes the UTF-8 text, places the glyphs with
 * kerning, then either reports the size or blends the cached coverage into the bitmap. Without an
 * attached face it returns 0.
 */
#include "platform/lice/LICE_Font.h"

#include "platform/lice/LICE_Draw.h"

#include <stb/stb_truetype.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string>

namespace
{
using FontFile = LICE_FontFile;

// Held through the whole read, so two threads asking for one path at once share a single read.
std::mutex gFileLock;
// Weak references keep no bytes alive: after the last face lets go, the next request reads the
// file again and replaces the entry.
std::map<std::string, std::weak_ptr<FontFile>> gFiles;
} // namespace

std::shared_ptr<LICE_FontFile> LICE_ReadFontFile(const char* path)
{
  std::lock_guard<std::mutex> lock(gFileLock);
  auto it = gFiles.find(path);
  if (it != gFiles.end())
    if (auto file = it->second.lock()) return file;
  FILE* f = std::fopen(path, "rb");
  if (!f) return nullptr;
  auto file = std::make_shared<FontFile>();
  unsigned char chunk[65536];
  size_t n;
  while ((n = std::fread(chunk, 1, sizeof(chunk), f)) > 0)
  {
    file->bytes.insert(file->bytes.end(), chunk, chunk + n);
    if (file->bytes.size() > (size_t(64) << 20)) break; // no font file is that large
  }
  // fread returns 0 both at the end and on an error; ferror tells them apart.
  const bool failed = std::ferror(f) != 0 || file->bytes.size() > (size_t(64) << 20);
  std::fclose(f);
  if (failed || file->bytes.empty()) return nullptr;
  gFiles[path] = file;
  return file;
}

// Needs p < end, as the first byte is read unchecked. When a sequence is cut off by end or lacks a
// continuation byte, only its lead byte is consumed, so decoding resumes at the very next byte.
unsigned LICE_NextCodepoint(const unsigned char*& p, const unsigned char* end)
{
  const unsigned c = *p++;
  if (c < 0x80) return c;
  int extra = c >= 0xf0 && c < 0xf8 ? 3 : c >= 0xe0 ? 2 : c >= 0xc0 ? 1 : -1;
  if (extra < 0 || end - p < extra) return 0xfffd;
  // The mask keeps the lead byte's payload: 5, 4 or 3 bits for 1, 2 or 3 following bytes. E2 82 AC
  // gives 0x2, then 0x82, then 0x20AC.
  unsigned cp = c & (0x3fu >> extra);
  for (int i = 0; i < extra; ++i)
  {
    if ((p[i] & 0xc0) != 0x80) return 0xfffd;
    cp = (cp << 6) | (p[i] & 0x3fu);
  }
  p += extra;
  return cp;
}

class LICE_SystemFont
{
public:
  // info points into these bytes, so the face must hold them as long as it lives.
  std::shared_ptr<FontFile> file;
  stbtt_fontinfo info{};
  float scale = 0.0f;
  int ascentPx = 0;
  int lineHeight = 0;
  bool antialias = true;
};

LICE_SystemFont* CreateSystemFont(const LICE_FontDescription& desc, const char* fontFilePath)
{
  if (!fontFilePath || !*fontFilePath || desc.height <= 0) return nullptr;
  std::shared_ptr<FontFile> file = LICE_ReadFontFile(fontFilePath);
  if (!file) return nullptr;
  const int offset = stbtt_GetFontOffsetForIndex(file->bytes.data(), 0);
  if (offset < 0 || size_t(offset) >= file->bytes.size()) return nullptr;
  auto* font = new LICE_SystemFont;
  font->file = file;
  if (!stbtt_InitFont(&font->info, file->bytes.data(), offset))
  {
    delete font;
    return nullptr;
  }
  int ascent = 0, descent = 0, lineGap = 0;
  stbtt_GetFontVMetrics(&font->info, &ascent, &descent, &lineGap);
  if (ascent - descent <= 0)
  {
    delete font;
    return nullptr;
  }
  // With ascent 1600, descent -400, line gap 200 and height 20 the scale is 0.01: the ascent is 16
  // pixels and the line height 22, as the gap comes on top of the requested height.
  font->scale = stbtt_ScaleForPixelHeight(&font->info, float(desc.height));
  font->ascentPx = int(std::floor(ascent * font->scale + 0.5f));
  font->lineHeight = int(std::floor((ascent - descent + lineGap) * font->scale + 0.5f));
  font->antialias = desc.quality != 3;
  return font;
}

void DestroySystemFont(LICE_SystemFont* font)
{
  delete font;
}

LICE_CachedFont::LICE_CachedFont() = default;

LICE_CachedFont::~LICE_CachedFont()
{
  Release();
}

void LICE_CachedFont::Release()
{
  std::lock_guard<std::mutex> lock(mGlyphLock);
  if (mOwnsFont) DestroySystemFont(mFont);
  mFont = nullptr;
  mOwnsFont = false;
  // Glyphs are keyed by code point alone, so those of the old face must not survive it.
  mGlyphs.clear();
}

void LICE_CachedFont::AttachSystemFont(LICE_SystemFont* font, int flags)
{
  // Release locks mGlyphLock itself and the mutex is not recursive, so it has to run before the
  // lock is taken here.
  Release();
  {
    std::lock_guard<std::mutex> lock(mGlyphLock);
    mFont = font;
    mOwnsFont = font && (flags & LICE_FONT_FLAG_OWNS_SYSTEM_FONT);
  }
  if (font && (flags & LICE_FONT_FLAG_PRERENDER))
  {
    std::lock_guard<std::mutex> lock(mGlyphLock);
    for (unsigned c = 32; c < 127; ++c) GlyphFor(c);
  }
}

int LICE_CachedFont::LineHeight()
{
  return mFont ? mFont->lineHeight : 0;
}

// Called with mGlyphLock held.
const LICE_CachedFont::Glyph& LICE_CachedFont::GlyphFor(unsigned codepoint)
{
  auto it = mGlyphs.find(codepoint);
  if (it != mGlyphs.end()) return it->second;
  Glyph g;
  const int index = stbtt_FindGlyphIndex(&mFont->info, int(codepoint));
  int advance = 0, lsb = 0;
  stbtt_GetGlyphHMetrics(&mFont->info, index, &advance, &lsb);
  g.advance = advance * mFont->scale;
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  stbtt_GetGlyphBitmapBox(&mFont->info, index, mFont->scale, mFont->scale, &x0, &y0, &x1, &y1);
  // A space has an empty box and keeps empty coverage, yet its advance still moves the pen. A box
  // 4096 or more pixels wide or high is treated the same way.
  if (x1 > x0 && y1 > y0 && x1 - x0 < 4096 && y1 - y0 < 4096)
  {
    g.x0 = x0;
    g.y0 = y0;
    g.w = x1 - x0;
    g.h = y1 - y0;
    g.coverage.assign(size_t(g.w) * size_t(g.h), 0);
    stbtt_MakeGlyphBitmap(&mFont->info, g.coverage.data(), g.w, g.h, g.w, mFont->scale, mFont->scale,
                          index);
    if (!mFont->antialias)
      for (unsigned char& c : g.coverage) c = c >= 128 ? 255 : 0;
  }
  // unordered_map keeps references to its elements valid as it grows; DrawText relies on this
  // while it collects glyph pointers.
  return mGlyphs.emplace(codepoint, std::move(g)).first->second;
}

int LICE_CachedFont::DrawText(LICE_IBitmap* bitmap, const char* text, int len, LICE_TextRect* rect,
                              int flags)
{
  if (!mFont || !text || !rect) return 0;
  const size_t n = len < 0 ? std::strlen(text) : size_t(len);
  const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
  const unsigned char* end = p + n;

  std::lock_guard<std::mutex> lock(mGlyphLock);
  // Lay the line out once: pen positions in pixels, kerning between glyph pairs.
  struct Placed
  {
    const Glyph* glyph;
    float pen;
  };
  std::vector<Placed> line;
  line.reserve(n);
  float pen = 0.0f;
  int prevIndex = -1;
  while (p < end)
  {
    const unsigned cp = LICE_NextCodepoint(p, end);
    // prevIndex stays as it was, so the glyphs either side of a skipped break are kerned as
    // neighbours.
    if (cp == '\n' || cp == '\r') continue; // one line only
    const int index = stbtt_FindGlyphIndex(&mFont->info, int(cp));
    if (prevIndex >= 0) pen += stbtt_GetGlyphKernAdvance(&mFont->info, prevIndex, index) * mFont->scale;
    const Glyph& g = GlyphFor(cp);
    line.push_back({&g, pen});
    pen += g.advance;
    prevIndex = index;
  }
  const int width = int(std::floor(pen + 0.5f));
  const int height = mFont->lineHeight;
  // Measuring finishes before the bitmap is looked at, so it may be null here.
  if (flags & LICE_DT_CALCRECT)
  {
    rect->right = rect->left + width;
    rect->bottom = rect->top + height;
    return height;
  }
  if (!bitmap || bitmap->PixelWidth() <= 0 || bitmap->PixelHeight() <= 0) return height;

  int originX = rect->left;
  // Right wins when both flags are set. Centring a width of 31 between 0 and 100 starts at 34.
  if (flags & LICE_DT_RIGHT)
    originX = rect->right - width;
  else if (flags & LICE_DT_CENTER)
    originX = rect->left + (rect->right - rect->left - width) / 2;
  const int baseline = rect->top + mFont->ascentPx;

  // Clip: the bitmap always, the rectangle unless told not to.
  int clipL = 0, clipT = 0, clipR = bitmap->PixelWidth(), clipB = bitmap->PixelHeight();
  if (!(flags & LICE_DT_NOCLIP))
  {
    clipL = std::max(clipL, rect->left);
    clipT = std::max(clipT, rect->top);
    clipR = std::min(clipR, rect->right);
    clipB = std::min(clipB, rect->bottom);
  }
  if (clipL >= clipR || clipT >= clipB) return height;
  LICE_pixel* px = bitmap->PixelData();
  const int stride = bitmap->RowStride();
  if (!px || stride < bitmap->PixelWidth()) return height;

  // The blend multiplies by the colour's alpha, so without the flag it is forced to 255 and
  // coverage alone decides the opacity.
  const LICE_pixel colour = (flags & LICE_DT_USE_COLOR_ALPHA) ? mColour : (mColour | 0xff000000u);
  for (const Placed& pl : line)
  {
    const Glyph& g = *pl.glyph;
    if (g.coverage.empty()) continue;
    // Coverage is cached for whole-pixel positions, so the pen is rounded per glyph: origin 10,
    // pen 7.6 and x0 1 give 19.
    const int gx = originX + int(std::floor(pl.pen + 0.5f)) + g.x0;
    const int gy = baseline + g.y0;
    const int xa = std::max(gx, clipL), xb = std::min(gx + g.w, clipR);
    const int ya = std::max(gy, clipT), yb = std::min(gy + g.h, clipB);
    for (int y = ya; y < yb; ++y)
    {
      // Rows and columns are counted from the glyph's unclipped corner, so a glyph cut at the left
      // or top still shows its right part.
      const unsigned char* cov = g.coverage.data() + size_t(y - gy) * size_t(g.w);
      LICE_pixel* row = px + size_t(y) * size_t(stride);
      for (int x = xa; x < xb; ++x)
      {
        const unsigned c = cov[x - gx];
        if (c == 0) continue;
        row[x] = CombinePixel(row[x], colour, float(c) / 255.0f,
                              LICE_BLIT_MODE_COPY | LICE_BLIT_USE_ALPHA);
      }
    }
  }
  return height;
}
