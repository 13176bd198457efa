// Text: faces from the process-wide font cache, glyphs rasterised once per size into the
// context's alpha atlas, and glyph quads built y-up for the canvas.
#include "platform/vg/VectorKitInternal.h"

#include "platform/lice/LICE_Font.h"

#include <stb/stb_truetype.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>

struct VectorFontFace
{
  std::shared_ptr<LICE_FontFile> file;
  stbtt_fontinfo info{};
  float ascent = 0.0f;  // font units over (ascent - descent): 1 is the whole height
  float descent = 0.0f; // negative
};

namespace
{
constexpr int kPad = 1; // empty texels around a glyph, so filtering never reaches a neighbour

// Faces are kept for the life of the process: a font file is read once, whichever context or
// editor asks for it again. Faces are read-only once made, so contexts on different threads
// share them; only the map is locked.
std::mutex gFaceLock;
std::map<std::string, std::unique_ptr<VectorFontFace>> gFaces;

const VectorFontFace* FaceFor(const char* path)
{
  std::lock_guard<std::mutex> lock(gFaceLock);
  auto it = gFaces.find(path);
  if (it != gFaces.end()) return it->second.get();
  std::shared_ptr<LICE_FontFile> file = LICE_ReadFontFile(path);
  if (!file) return nullptr;
  const int offset = stbtt_GetFontOffsetForIndex(file->bytes.data(), 0);
  if (offset < 0 || size_t(offset) >= file->bytes.size()) return nullptr;
  auto face = std::make_unique<VectorFontFace>();
  face->file = file;
  if (!stbtt_InitFont(&face->info, file->bytes.data(), offset)) return nullptr;
  int ascent = 0, descent = 0, lineGap = 0;
  stbtt_GetFontVMetrics(&face->info, &ascent, &descent, &lineGap);
  if (ascent - descent <= 0) return nullptr;
  face->ascent = float(ascent) / float(ascent - descent);
  face->descent = float(descent) / float(ascent - descent);
  const VectorFontFace* result = face.get();
  gFaces[path] = std::move(face);
  return result;
}

void MarkDirty(VectorAtlas& a, int x0, int y0, int x1, int y1)
{
  a.dirty[0] = std::min(a.dirty[0], x0);
  a.dirty[1] = std::min(a.dirty[1], y0);
  a.dirty[2] = std::max(a.dirty[2], x1);
  a.dirty[3] = std::max(a.dirty[3], y1);
}

// A place for a w x h block on the shelves, or false when the atlas is full.
bool Pack(VectorAtlas& a, int w, int h, int* x, int* y)
{
  if (w > VectorAtlas::kSize || h > VectorAtlas::kSize) return false;
  for (VectorAtlas::Shelf& s : a.shelves)
  {
    // A shelf takes blocks up to its height, and not much lower ones, which would waste it.
    if (h <= s.height && h * 4 >= s.height * 3 && s.x + w <= VectorAtlas::kSize)
    {
      *x = s.x;
      *y = s.y;
      s.x += w;
      return true;
    }
  }
  if (a.nextShelfY + h > VectorAtlas::kSize) return false;
  a.shelves.push_back({a.nextShelfY, h, w});
  *x = 0;
  *y = a.nextShelfY;
  a.nextShelfY += h;
  return true;
}

// The glyph at that size, rasterised into the atlas on first use; null when it does not fit.
const VectorGlyph* GlyphFor(VectorContext* ctx, const VectorFontFace* face, int glyph, int sizeTenths)
{
  VectorAtlas& a = ctx->atlas;
  const VectorGlyphKey key{face, glyph, sizeTenths};
  auto it = a.glyphs.find(key);
  if (it != a.glyphs.end()) return &it->second;
  if (a.full) return nullptr;

  const float scale = stbtt_ScaleForPixelHeight(&face->info, sizeTenths / 10.0f);
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  stbtt_GetGlyphBitmapBox(&face->info, glyph, scale, scale, &x0, &y0, &x1, &y1);
  VectorGlyph g;
  g.w = std::max(0, x1 - x0);
  g.h = std::max(0, y1 - y0);
  g.x0 = x0;
  g.y0 = y0;
  int px = 0, py = 0;
  if (!Pack(a, g.w + 2 * kPad, g.h + 2 * kPad, &px, &py))
  {
    a.full = true; // skipped this frame; the atlas starts again at the next
    return nullptr;
  }
  g.atlasX = px + kPad;
  g.atlasY = py + kPad;
  const int stride = VectorAtlas::kSize;
  for (int r = 0; r < g.h + 2 * kPad; ++r)
    std::memset(&a.pixels[size_t(py + r) * stride + px], 0, size_t(g.w + 2 * kPad));
  if (g.w > 0 && g.h > 0)
    stbtt_MakeGlyphBitmap(&face->info, &a.pixels[size_t(g.atlasY) * stride + g.atlasX], g.w, g.h, stride,
                          scale, scale, glyph);
  MarkDirty(a, px, py, px + g.w + 2 * kPad, py + g.h + 2 * kPad);
  return &a.glyphs.emplace(key, g).first->second;
}

// Calls f (glyph, pen x relative to the text's start) for every glyph of the UTF-8 text and
// returns the whole advance.
template <class F>
float ForEachGlyph(const VectorFontFace* face, float scale, const char* text, F f)
{
  const auto* p = reinterpret_cast<const unsigned char*>(text);
  const unsigned char* end = p + std::strlen(text);
  float pen = 0.0f;
  int previous = -1;
  while (p < end)
  {
    const int glyph = stbtt_FindGlyphIndex(&face->info, int(LICE_NextCodepoint(p, end)));
    if (previous >= 0) pen += stbtt_GetGlyphKernAdvance(&face->info, previous, glyph) * scale;
    f(glyph, pen);
    int advance = 0, lsb = 0;
    stbtt_GetGlyphHMetrics(&face->info, glyph, &advance, &lsb);
    pen += advance * scale;
    previous = glyph;
  }
  return pen;
}
} // namespace

bool VectorAtlasCreate(VectorContext* ctx)
{
  VectorAtlas& a = ctx->atlas;
  a.pixels.assign(size_t(VectorAtlas::kSize) * VectorAtlas::kSize, 0);
  a.image = ctx->hooks.OnCreateTexture(ctx->hooks.userPtr, ImageTypeAlpha, VectorAtlas::kSize,
                                       VectorAtlas::kSize, 0, a.pixels.data());
  return a.image != 0;
}

void VectorAtlasStartFrame(VectorContext* ctx)
{
  VectorAtlas& a = ctx->atlas;
  if (!a.full) return;
  a.glyphs.clear();
  a.shelves.clear();
  a.nextShelfY = 0;
  a.full = false;
}

void VectorAtlasUpload(VectorContext* ctx)
{
  VectorAtlas& a = ctx->atlas;
  if (a.dirty[0] >= a.dirty[2] || a.dirty[1] >= a.dirty[3]) return;
  ctx->hooks.OnUpdateTexture(ctx->hooks.userPtr, a.image, a.dirty[0], a.dirty[1], a.dirty[2] - a.dirty[0],
                             a.dirty[3] - a.dirty[1], a.pixels.data());
  a.dirty[0] = a.dirty[1] = VectorAtlas::kSize;
  a.dirty[2] = a.dirty[3] = 0;
}

int LoadFontFile(VectorContext* ctx, const char* name, const char* path)
{
  if (!name || !path) return -1;
  for (size_t i = 0; i < ctx->fonts.size(); ++i)
    if (ctx->fonts[i].name == name) return int(i);
  const VectorFontFace* face = FaceFor(path);
  if (!face) return -1;
  ctx->fonts.push_back({name, face});
  return int(ctx->fonts.size()) - 1;
}

void SelectFontByName(VectorContext* ctx, const char* name)
{
  ctx->State().font = -1;
  if (!name) return;
  for (size_t i = 0; i < ctx->fonts.size(); ++i)
    if (ctx->fonts[i].name == name) ctx->State().font = int(i);
}

void SetTextSize(VectorContext* ctx, float size)
{
  ctx->State().fontSize = size;
}

void SetTextBlur(VectorContext* ctx, float blur)
{
  ctx->State().fontBlur = blur;
}

void SetTextAnchor(VectorContext* ctx, int align)
{
  ctx->State().textAlign = align;
}

float DrawTextAt(VectorContext* ctx, float x, float y, const char* text)
{
  VectorDrawState& s = ctx->State();
  if (!text || !*text || s.font < 0 || s.font >= int(ctx->fonts.size())) return x;
  const int sizeTenths = int(std::lround(s.fontSize * 10.0f));
  if (sizeTenths <= 0) return x;
  const VectorFontFace* face = ctx->fonts[size_t(s.font)].face;
  const float size = sizeTenths / 10.0f;
  const float scale = stbtt_ScaleForPixelHeight(&face->info, size);

  const float width = ForEachGlyph(face, scale, text, [](int, float) {});
  const int a = s.textAlign;
  float startX = x;
  if (a & TextAlignLeft)
    startX = x;
  else if (a & TextAlignRight)
    startX = x - width;
  else if (a & TextAlignCentre)
    startX = x - width * 0.5f;
  // y-up: the baseline lies below a top anchor and above a bottom one (descent < 0).
  const float ascent = face->ascent * size, descent = face->descent * size;
  float baseline = y;
  if (a & TextAlignTop)
    baseline = y - ascent;
  else if (a & TextAlignMiddle)
    baseline = y - (ascent + descent) * 0.5f;
  else if (a & TextAlignBaseline)
    baseline = y;
  else if (a & TextAlignBottom)
    baseline = y - descent;

  std::vector<VectorVertex>& v = ctx->verts;
  v.clear();
  const float inv = 1.0f / VectorAtlas::kSize;
  const float by = std::floor(baseline + 0.5f);
  const float* t = s.xform;
  ForEachGlyph(face, scale, text, [&](int glyph, float pen) {
    const VectorGlyph* g = GlyphFor(ctx, face, glyph, sizeTenths);
    if (!g || g->w == 0 || g->h == 0) return;
    // Whole pixels keep the glyph's texels on the canvas's pixels: sharp text.
    const float gx = std::floor(startX + pen + 0.5f) + g->x0;
    const float bottom = by - float(g->y0 + g->h), top = by - float(g->y0);
    const float s0 = g->atlasX * inv, s1 = (g->atlasX + g->w) * inv;
    const float t0 = g->atlasY * inv, t1 = (g->atlasY + g->h) * inv; // t0: the glyph's top row
    float px[4], py[4];
    VectorTransformPoint(t, gx, bottom, &px[0], &py[0]);
    VectorTransformPoint(t, gx + g->w, bottom, &px[1], &py[1]);
    VectorTransformPoint(t, gx + g->w, top, &px[2], &py[2]);
    VectorTransformPoint(t, gx, top, &px[3], &py[3]);
    const VectorVertex q[6] = {{px[0], py[0], s0, t1}, {px[2], py[2], s1, t0}, {px[1], py[1], s1, t1},
                               {px[0], py[0], s0, t1}, {px[3], py[3], s0, t0}, {px[2], py[2], s1, t0}};
    v.insert(v.end(), q, q + 6);
  });
  if (!v.empty()) VectorDrawTriangles(ctx, v.data(), int(v.size()), ctx->atlas.image);
  return startX + width;
}
