// The vector kit's context, shared by its source files (not a public header).
#pragma once

#include "platform/vg/VectorKit.h"

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

struct VectorFontFace; // a TrueType face of the process-wide font cache (VectorText.cpp)

struct VectorDrawState
{
  VectorCompositeState composite;
  VectorPaint fill;
  VectorPaint stroke;
  float strokeWidth = 1.0f;
  float miterLimit = 10.0f;
  int lineJoin = LineJoinMiter;
  float xform[6] = {1, 0, 0, 1, 0, 0};
  float fontSize = 16.0f;
  float fontBlur = 0.0f;
  int textAlign = TextAlignLeft | TextAlignBaseline;
  int font = -1;         // index into the context's fonts, -1 none
  int colorMapImage = 0; // the fill's colour map, 0 none
};

// One sub-path as built: canvas points (transformed when added).
struct VectorSubpath
{
  int first = 0;
  int count = 0;
  bool closed = false;
};

struct VectorPoint
{
  float x, y;
};

// The glyph atlas: one alpha image, filled shelf by shelf; when a glyph does not fit it is
// skipped and the whole atlas is emptied at the start of the next frame.
struct VectorGlyphKey
{
  const VectorFontFace* face;
  int glyph;
  int sizeTenths;
  bool operator==(const VectorGlyphKey& o) const
  {
    return face == o.face && glyph == o.glyph && sizeTenths == o.sizeTenths;
  }
};

struct VectorGlyphKeyHash
{
  size_t operator()(const VectorGlyphKey& k) const
  {
    return std::hash<const void*>()(k.face) ^ (size_t(k.glyph) * 0x9e3779b1u) ^ (size_t(k.sizeTenths) << 40);
  }
};

struct VectorGlyph
{
  int atlasX = 0, atlasY = 0; // top-left texel of the coverage
  int w = 0, h = 0;
  int x0 = 0, y0 = 0;         // bitmap box relative to pen and baseline, y down (stb_truetype's)
};

struct VectorAtlas
{
  static constexpr int kSize = 512;
  int image = 0;
  std::vector<unsigned char> pixels; // kSize x kSize, row 0 first
  struct Shelf
  {
    int y, height, x;
  };
  std::vector<Shelf> shelves;
  int nextShelfY = 0;
  bool full = false;
  int dirty[4] = {kSize, kSize, 0, 0}; // x0, y0, x1, y1; empty when x0 >= x1
  std::unordered_map<VectorGlyphKey, VectorGlyph, VectorGlyphKeyHash> glyphs;
};

struct VectorFont
{
  std::string name;
  const VectorFontFace* face = nullptr;
};

struct VectorContext
{
  static constexpr int kMaxStates = 32;

  VectorRendererHooks hooks;
  VectorDrawState states[kMaxStates];
  int stateCount = 0;

  // The current path.
  std::vector<VectorPoint> points;
  std::vector<VectorSubpath> subpaths;

  // Scratch of one fill or stroke: points prepared for geometry, paths and vertices handed
  // to the renderer. Kept between calls so that frames stop allocating.
  std::vector<VectorPoint> work;
  std::vector<VectorSubpath> workPaths;
  std::vector<VectorPath> paths;
  std::vector<VectorVertex> verts;
  std::vector<int> pathOffsets; // per path: fill, count, fringe, count, stroke, count

  float distTol = 0.01f;
  float fringeWidth = 1.0f;

  std::vector<VectorFont> fonts;
  VectorAtlas atlas;

  VectorDrawState& State() { return states[stateCount - 1]; }
};

// Transform helpers ([a b c d e f]).
void VectorTransformPoint(const float* t, float x, float y, float* outX, float* outY);
// r := t applied after r (points go through r first, then t).
void VectorTransformMultiply(float* r, const float* t);

// Text parts of the context: atlas creation at context creation, its reset at frame start,
// its upload before the flush.
bool VectorAtlasCreate(VectorContext* ctx);
void VectorAtlasStartFrame(VectorContext* ctx);
void VectorAtlasUpload(VectorContext* ctx);

// Hands six vertices of two triangles to the renderer with the state's fill paint, its image
// replaced by image when image >= 0.
void VectorDrawTriangles(VectorContext* ctx, const VectorVertex* verts, int count, int image);
