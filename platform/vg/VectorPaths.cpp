// Paths, and the geometry of fills and strokes handed to the renderer.
//
// Winding: the renderer culls with counter-clockwise front faces after its y flip, so every
// triangle it draws with culling on must have a negative signed area in canvas numbers. Solid
// fills are re-wound to that orientation; fringe and stroke strips are emitted as (right, left)
// pairs along their direction of travel, which gives that orientation whatever the direction.
#include "platform/vg/VectorKitInternal.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr float kFillMiterLimit = 2.4f;

struct Vec
{
  float x, y;
};

Vec Sub(VectorPoint a, VectorPoint b) { return {a.x - b.x, a.y - b.y}; }
float Cross(Vec a, Vec b) { return a.x * b.y - a.y * b.x; }

Vec Normalised(Vec v, float* length)
{
  const float len = std::sqrt(v.x * v.x + v.y * v.y);
  if (length) *length = len;
  if (len > 1e-6f) return {v.x / len, v.y / len};
  return {0, 0};
}

Vec LeftNormal(Vec d) { return {-d.y, d.x}; }

bool Near(VectorPoint a, VectorPoint b, float tol)
{
  const float dx = a.x - b.x, dy = a.y - b.y;
  return dx * dx + dy * dy < tol * tol;
}

void AddPoint(VectorContext* ctx, float x, float y, bool startsSubpath)
{
  // A start that is dropped still opens its sub-path, so that the segments after it begin
  // there, at their first finite point, instead of extending the sub-path before.
  if (startsSubpath)
  {
    VectorSubpath sp;
    sp.first = int(ctx->points.size());
    ctx->subpaths.push_back(sp);
  }
  float tx, ty;
  VectorTransformPoint(ctx->State().xform, x, y, &tx, &ty);
  if (!std::isfinite(tx) || !std::isfinite(ty)) return;
  if (ctx->subpaths.empty()) return; // a segment with no sub-path to extend
  VectorSubpath& sp = ctx->subpaths.back();
  if (sp.closed) return;
  if (sp.count > 0 && Near(ctx->points.back(), {tx, ty}, ctx->distTol)) return;
  ctx->points.push_back({tx, ty});
  ++sp.count;
}

// The current path copied into the scratch: sub-paths whose last point meets the first are
// closed, and with solid set, wound to the renderer's orientation. Sub-paths with fewer than
// minPoints points are left out.
void PreparePaths(VectorContext* ctx, int minPoints, bool solid)
{
  ctx->work.clear();
  ctx->workPaths.clear();
  for (const VectorSubpath& sp : ctx->subpaths)
  {
    VectorSubpath w;
    w.first = int(ctx->work.size());
    w.closed = sp.closed;
    const VectorPoint* p = ctx->points.data() + sp.first;
    int n = sp.count;
    if (n >= 2 && Near(p[0], p[n - 1], ctx->distTol))
    {
      --n;
      w.closed = true;
    }
    if (n < minPoints) continue;
    ctx->work.insert(ctx->work.end(), p, p + n);
    w.count = n;
    if (solid)
    {
      float area2 = 0.0f;
      for (int i = 0; i < n; ++i)
      {
        const VectorPoint a = p[i], b = p[(i + 1) % n];
        area2 += a.x * b.y - b.x * a.y;
      }
      if (area2 > 0.0f) std::reverse(ctx->work.begin() + w.first, ctx->work.end());
    }
    ctx->workPaths.push_back(w);
  }
}

// A closed polygon that turns one way only and goes round once.
bool IsConvex(const VectorPoint* p, int n)
{
  if (n < 3) return false;
  int left = 0, right = 0;
  float turning = 0.0f;
  for (int i = 0; i < n; ++i)
  {
    const Vec d0 = Sub(p[i], p[(i + n - 1) % n]);
    const Vec d1 = Sub(p[(i + 1) % n], p[i]);
    const float c = Cross(d0, d1);
    const float dot = d0.x * d1.x + d0.y * d1.y;
    const float scale = std::sqrt((d0.x * d0.x + d0.y * d0.y) * (d1.x * d1.x + d1.y * d1.y));
    if (c > 1e-6f * scale) ++left;
    if (c < -1e-6f * scale) ++right;
    turning += std::atan2(c, dot);
  }
  return (left == 0 || right == 0) && std::fabs(std::fabs(turning) - 6.2831853f) < 1e-2f;
}

// Direction of the segment from p[i] to the next point (wrapping when closed).
Vec SegmentDirection(const VectorPoint* p, int n, int i, float* length)
{
  return Normalised(Sub(p[(i + 1) % n], p[i]), length);
}

// Join geometry at a point between incoming direction d0 and outgoing d1.
struct Join
{
  Vec n0, n1;  // left normals of the two segments
  Vec dm;      // miter offset per unit of half-width (left side)
  float dmr2;  // squared length of the averaged normal (before scaling)
  float cross; // > 0: the path turns left
};

Join MakeJoin(Vec d0, Vec d1)
{
  Join j;
  j.n0 = LeftNormal(d0);
  j.n1 = LeftNormal(d1);
  Vec dm = {(j.n0.x + j.n1.x) * 0.5f, (j.n0.y + j.n1.y) * 0.5f};
  j.dmr2 = dm.x * dm.x + dm.y * dm.y;
  if (j.dmr2 > 1e-6f)
  {
    dm.x /= j.dmr2;
    dm.y /= j.dmr2;
  }
  j.dm = dm;
  j.cross = Cross(d0, d1);
  return j;
}

void Emit(std::vector<VectorVertex>& v, float x, float y, float u, float vv)
{
  v.push_back({x, y, u, vv});
}

// A (right, left) pair of a strip at point p, offsets r and l from it.
void EmitPair(std::vector<VectorVertex>& v, VectorPoint p, Vec r, Vec l, float ur, float ul, float vv)
{
  Emit(v, p.x + r.x, p.y + r.y, ur, vv);
  Emit(v, p.x + l.x, p.y + l.y, ul, vv);
}

Vec Scale(Vec a, float s) { return {a.x * s, a.y * s}; }

// The pairs of a stroke at one join (hw: half-width of the strip).
void EmitStrokeJoin(std::vector<VectorVertex>& v, VectorPoint p, const Join& j, float hw, float len0,
                    float len1, int lineJoin, float miterLimit, int* bevels)
{
  const bool turnsLeft = j.cross > 0.0f;
  const bool straight = std::fabs(j.cross) < 1e-6f && j.n0.x * j.n1.x + j.n0.y * j.n1.y > 0.0f;
  const bool miterTooLong = j.dmr2 * miterLimit * miterLimit < 1.0f;
  const bool bevel = !straight && (lineJoin == LineJoinBevel || miterTooLong);
  // The inner corner meets at the miter point unless that lies beyond either segment.
  const float innerReach = j.dmr2 > 1e-6f ? hw / std::sqrt(j.dmr2) : 1e30f;
  const bool innerMeets = innerReach <= std::min(len0, len1);

  // Offsets of the outer and inner side, one or two each, left-side sign.
  const float outerSign = turnsLeft ? -1.0f : 1.0f; // outer side is the right when turning left
  Vec outer[2], inner[2];
  int nOuter, nInner;
  if (bevel)
  {
    outer[0] = Scale(j.n0, hw * outerSign);
    outer[1] = Scale(j.n1, hw * outerSign);
    nOuter = 2;
    ++*bevels;
  }
  else
  {
    outer[0] = Scale(j.dm, hw * outerSign);
    nOuter = 1;
  }
  if (innerMeets || straight)
  {
    inner[0] = Scale(j.dm, -hw * outerSign);
    nInner = 1;
  }
  else
  {
    inner[0] = Scale(j.n0, -hw * outerSign);
    inner[1] = Scale(j.n1, -hw * outerSign);
    nInner = 2;
  }
  const int pairs = std::max(nOuter, nInner);
  for (int k = 0; k < pairs; ++k)
  {
    const Vec o = outer[std::min(k, nOuter - 1)];
    const Vec in = inner[std::min(k, nInner - 1)];
    const Vec left = turnsLeft ? in : o;
    const Vec right = turnsLeft ? o : in;
    EmitPair(v, p, right, left, 0.0f, 1.0f, 1.0f);
  }
}

// A butt cap: with antialiasing, a section half a fringe outside the end at v 0 and one half a
// fringe inside at v 1, so that coverage is one half exactly at the end point.
void EmitCap(std::vector<VectorVertex>& v, VectorPoint p, Vec d, float hw, float aa, bool start)
{
  const Vec n = LeftNormal(d);
  const Vec r = Scale(n, -hw), l = Scale(n, hw);
  if (aa <= 0.0f)
  {
    EmitPair(v, p, r, l, 0.0f, 1.0f, 1.0f);
    return;
  }
  const float s = start ? -1.0f : 1.0f; // outward along d
  const VectorPoint out = {p.x + d.x * aa * 0.5f * s, p.y + d.y * aa * 0.5f * s};
  const VectorPoint in = {p.x - d.x * aa * 0.5f * s, p.y - d.y * aa * 0.5f * s};
  if (start)
  {
    EmitPair(v, out, r, l, 0.0f, 1.0f, 0.0f);
    EmitPair(v, in, r, l, 0.0f, 1.0f, 1.0f);
  }
  else
  {
    EmitPair(v, in, r, l, 0.0f, 1.0f, 1.0f);
    EmitPair(v, out, r, l, 0.0f, 1.0f, 0.0f);
  }
}

// Fringe pairs of a fill's edge at each point, going out by `width` along the miter (a bevel
// at sharp corners). side 1: the strip from the edge (u 0.5) outward to the left (u 0);
// side -1: from the right (u 0) in to the edge (u 0.5).
void EmitFringeSide(std::vector<VectorVertex>& v, const VectorPoint* p, int n, float width, float side)
{
  const size_t start = v.size();
  for (int i = 0; i < n; ++i)
  {
    const Vec d0 = SegmentDirection(p, n, (i + n - 1) % n, nullptr);
    const Vec d1 = SegmentDirection(p, n, i, nullptr);
    const Join j = MakeJoin(d0, d1);
    const bool bevel = j.dmr2 * kFillMiterLimit * kFillMiterLimit < 1.0f;
    const Vec zero = {0, 0};
    const Vec offs[2] = {bevel ? j.n0 : j.dm, j.n1};
    for (int k = 0; k < (bevel ? 2 : 1); ++k)
    {
      const Vec o = Scale(offs[k], width * side);
      if (side > 0)
        EmitPair(v, p[i], zero, o, 0.5f, 0.0f, 1.0f);
      else
        EmitPair(v, p[i], o, zero, 0.0f, 0.5f, 1.0f);
    }
  }
  // Back to the first pair: the strip goes all the way round.
  const VectorVertex a = v[start], b = v[start + 1];
  v.push_back(a);
  v.push_back(b);
}

// The vertex array has stopped growing: the paths' pointers into it are set from their offsets.
void FixPathPointers(VectorContext* ctx)
{
  const std::vector<int>& offsets = ctx->pathOffsets;
  for (size_t i = 0; i < ctx->paths.size(); ++i)
  {
    VectorPath& path = ctx->paths[i];
    const int* o = offsets.data() + 6 * i;
    path.fill = o[1] ? ctx->verts.data() + o[0] : nullptr;
    path.fillCount = o[1];
    path.fringe = o[3] ? ctx->verts.data() + o[2] : nullptr;
    path.fringeCount = o[3];
    path.stroke = o[5] ? ctx->verts.data() + o[4] : nullptr;
    path.strokeCount = o[5];
  }
}
} // namespace

void StartPath(VectorContext* ctx)
{
  ctx->points.clear();
  ctx->subpaths.clear();
}

void BeginSubpathAt(VectorContext* ctx, float x, float y)
{
  AddPoint(ctx, x, y, true);
}

void AddLineSegmentTo(VectorContext* ctx, float x, float y)
{
  AddPoint(ctx, x, y, false);
}

void CloseSubpath(VectorContext* ctx)
{
  if (!ctx->subpaths.empty()) ctx->subpaths.back().closed = true;
}

void AddRectangle(VectorContext* ctx, float x, float y, float w, float h)
{
  BeginSubpathAt(ctx, x, y);
  AddLineSegmentTo(ctx, x, y + h);
  AddLineSegmentTo(ctx, x + w, y + h);
  AddLineSegmentTo(ctx, x + w, y);
  CloseSubpath(ctx);
}

void FillCurrentPath(VectorContext* ctx)
{
  PreparePaths(ctx, 3, true);
  if (ctx->workPaths.empty()) return;
  const bool aa = ctx->hooks.edgeAntiAlias != 0;
  const float fringe = ctx->fringeWidth;
  const bool convex = ctx->workPaths.size() == 1 &&
                      IsConvex(ctx->work.data() + ctx->workPaths[0].first, ctx->workPaths[0].count);

  ctx->verts.clear();
  ctx->paths.clear();
  std::vector<int>& offsets = ctx->pathOffsets;
  offsets.clear();
  float bounds[4] = {1e30f, 1e30f, -1e30f, -1e30f};
  for (const VectorSubpath& w : ctx->workPaths)
  {
    const VectorPoint* p = ctx->work.data() + w.first;
    const int n = w.count;
    VectorPath path;
    path.first = w.first;
    path.count = n;
    path.closed = true;
    path.convex = convex;

    const int fillStart = int(ctx->verts.size());
    for (int i = 0; i < n; ++i)
    {
      Emit(ctx->verts, p[i].x, p[i].y, 0.5f, 1.0f);
      bounds[0] = std::min(bounds[0], p[i].x);
      bounds[1] = std::min(bounds[1], p[i].y);
      bounds[2] = std::max(bounds[2], p[i].x);
      bounds[3] = std::max(bounds[3], p[i].y);
    }
    const int fillCount = int(ctx->verts.size()) - fillStart;

    const int fringeStart = int(ctx->verts.size());
    if (aa)
    {
      EmitFringeSide(ctx->verts, p, n, fringe, 1.0f);
      // A stencil fill may wind either way in places (a path crossing itself): its fringe goes
      // out on both sides, and the stencil keeps only the part outside the filled area.
      if (!convex)
      {
        const VectorVertex last = ctx->verts.back();
        ctx->verts.push_back(last); // two joining vertices keep the strip's parity
        const size_t joinAt = ctx->verts.size();
        ctx->verts.push_back(last);
        EmitFringeSide(ctx->verts, p, n, fringe, -1.0f);
        ctx->verts[joinAt] = ctx->verts[joinAt + 1];
      }
    }
    const int fringeCount = int(ctx->verts.size()) - fringeStart;
    const int o[6] = {fillStart, fillCount, fringeStart, fringeCount, 0, 0};
    offsets.insert(offsets.end(), o, o + 6);
    ctx->paths.push_back(path);
  }
  FixPathPointers(ctx);

  VectorDrawState& s = ctx->State();
  const VectorScissor scissor;
  ctx->hooks.OnFill(ctx->hooks.userPtr, &s.fill, s.composite, &scissor, fringe, bounds,
                    ctx->paths.data(), int(ctx->paths.size()), s.colorMapImage);
}

void StrokeCurrentPath(VectorContext* ctx)
{
  VectorDrawState& s = ctx->State();
  float width = s.strokeWidth;
  if (!(width > 0.0f)) return;
  PreparePaths(ctx, 2, false);
  if (ctx->workPaths.empty()) return;
  const bool aa = ctx->hooks.edgeAntiAlias != 0;
  const float fringe = ctx->fringeWidth;
  VectorPaint paint = s.stroke;
  if (width < fringe)
  {
    // Thinner than a pixel: drawn a pixel wide, fainter by the square of the ratio.
    const float a = width / fringe;
    paint.innerColour.a *= a * a;
    paint.outerColour.a *= a * a;
    width = fringe;
  }
  const float hw = width * 0.5f + (aa ? fringe * 0.5f : 0.0f);
  const float aaw = aa ? fringe : 0.0f;

  ctx->verts.clear();
  ctx->paths.clear();
  std::vector<int>& offsets = ctx->pathOffsets;
  offsets.clear();
  for (const VectorSubpath& w : ctx->workPaths)
  {
    const VectorPoint* p = ctx->work.data() + w.first;
    const int n = w.count;
    const bool closed = w.closed && n >= 3;
    VectorPath path;
    path.first = w.first;
    path.count = n;
    path.closed = closed;

    const int start = int(ctx->verts.size());
    if (closed)
    {
      for (int i = 0; i < n; ++i)
      {
        float len0, len1;
        const Vec d0 = SegmentDirection(p, n, (i + n - 1) % n, &len0);
        const Vec d1 = SegmentDirection(p, n, i, &len1);
        EmitStrokeJoin(ctx->verts, p[i], MakeJoin(d0, d1), hw, len0, len1, s.lineJoin, s.miterLimit,
                       &path.bevelCount);
      }
      const VectorVertex a = ctx->verts[start], b = ctx->verts[start + 1];
      ctx->verts.push_back(a);
      ctx->verts.push_back(b);
    }
    else
    {
      // Open: the segments run from p[0] to p[n - 1] without wrapping.
      float len;
      const Vec first = Normalised(Sub(p[1], p[0]), &len);
      EmitCap(ctx->verts, p[0], first, hw, aaw, true);
      for (int i = 1; i < n - 1; ++i)
      {
        float len0, len1;
        const Vec d0 = Normalised(Sub(p[i], p[i - 1]), &len0);
        const Vec d1 = Normalised(Sub(p[i + 1], p[i]), &len1);
        EmitStrokeJoin(ctx->verts, p[i], MakeJoin(d0, d1), hw, len0, len1, s.lineJoin, s.miterLimit,
                       &path.bevelCount);
      }
      const Vec last = Normalised(Sub(p[n - 1], p[n - 2]), &len);
      EmitCap(ctx->verts, p[n - 1], last, hw, aaw, false);
    }
    const int o[6] = {0, 0, 0, 0, start, int(ctx->verts.size()) - start};
    offsets.insert(offsets.end(), o, o + 6);
    ctx->paths.push_back(path);
  }
  FixPathPointers(ctx);

  const VectorScissor scissor;
  ctx->hooks.OnStroke(ctx->hooks.userPtr, &paint, s.composite, &scissor, fringe, width,
                      ctx->paths.data(), int(ctx->paths.size()));
}
