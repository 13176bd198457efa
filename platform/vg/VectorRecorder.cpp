/*
 * Implements a vector renderer as static hooks that log their arguments in mCalls and keep texture
 * pixels in mTextures. CreateContext hands the hooks and the recorder's own address to the kit;
 * each hook turns that pointer back into the recorder through From, and those that log do so
 * through Add. The draw hooks deep-copy paths and vertices, so a log entry holds its own geometry
 * after the hook returns. Texture hooks also change the in-memory images, which Texture and the
 * size query then read.
 */
#include "platform/vg/VectorRecorder.h"

#include <cstring>

namespace
{
const char* KindName(RecordedCall::Kind kind)
{
  // Indexed by the enum value, so the order must match RecordedCall::Kind entry for entry; a new
  // kind needs its name at the same position.
  static const char* const names[] = {"create", "create-texture", "delete-texture", "update-texture",
                                      "viewport", "cancel", "flush", "fill", "stroke", "triangles",
                                      "destroy"};
  return names[kind];
}

std::vector<RecordedPath> CopyPaths(const VectorPath* paths, int count)
{
  // A negative count gives an empty result instead of wrapping to a huge size_t.
  std::vector<RecordedPath> out(size_t(count > 0 ? count : 0));
  for (int i = 0; i < count; ++i)
  {
    const VectorPath& p = paths[i];
    RecordedPath& r = out[size_t(i)];
    r.closed = p.closed;
    r.convex = p.convex;
    // A null array leaves the vector empty, whatever count comes with it.
    if (p.fill) r.fill.assign(p.fill, p.fill + p.fillCount);
    if (p.fringe) r.fringe.assign(p.fringe, p.fringe + p.fringeCount);
    if (p.stroke) r.stroke.assign(p.stroke, p.stroke + p.strokeCount);
  }
  return out;
}

void SetDrawArguments(RecordedCall& c, const VectorPaint* paint, VectorCompositeState composite,
                      const VectorScissor* scissor)
{
  c.paint = *paint;
  c.composite = composite;
  c.scissor = *scissor;
}
} // namespace

VectorContext* VectorRecorder::CreateContext(bool edgeAntiAlias)
{
  VectorRendererHooks hooks;
  // Every hook gets this address back as its user argument, so the recorder must stay where it is
  // while the context lives.
  hooks.userPtr = this;
  hooks.edgeAntiAlias = edgeAntiAlias ? 1 : 0;
  hooks.OnCreate = HookCreate;
  hooks.OnCreateTexture = HookCreateTexture;
  hooks.OnDeleteTexture = HookDeleteTexture;
  hooks.OnUpdateTexture = HookUpdateTexture;
  hooks.OnQueryTextureSize = HookQueryTextureSize;
  hooks.OnViewport = HookViewport;
  hooks.OnCancel = HookCancel;
  hooks.OnFlush = HookFlush;
  hooks.OnFill = HookFill;
  hooks.OnStroke = HookStroke;
  hooks.OnTriangles = HookTriangles;
  hooks.OnDestroy = HookDestroy;
  return CreateVectorContext(&hooks);
}

std::vector<RecordedCall> VectorRecorder::DrawCalls() const
{
  // The result holds copies, so it stays usable after ClearCalls or further recording.
  std::vector<RecordedCall> out;
  for (const RecordedCall& c : mCalls)
    if (c.kind == RecordedCall::Fill || c.kind == RecordedCall::Stroke || c.kind == RecordedCall::Triangles)
      out.push_back(c);
  return out;
}

std::string VectorRecorder::Kinds() const
{
  std::string out;
  for (const RecordedCall& c : mCalls)
  {
    // The separator goes before each name but the first, so the string has no trailing space to
    // upset an exact comparison.
    if (!out.empty()) out += ' ';
    out += KindName(c.kind);
  }
  return out;
}

const RecordedTexture* VectorRecorder::Texture(int image) const
{
  auto it = mTextures.find(image);
  // Map nodes do not move, so the pointer survives the creation of other images and ends when this
  // one is deleted or the map is cleared.
  return it == mTextures.end() ? nullptr : &it->second;
}

RecordedCall& VectorRecorder::Add(RecordedCall::Kind kind)
{
  mCalls.emplace_back();
  mCalls.back().kind = kind;
  // The reference points into mCalls and the next Add may reallocate it, so a hook finishes its
  // entry before anything else is recorded.
  return mCalls.back();
}

int VectorRecorder::HookCreate(void* user)
{
  VectorRecorder* r = From(user);
  r->Add(RecordedCall::Create).result = r->failCreate ? 0 : 1;
  return r->failCreate ? 0 : 1;
}

int VectorRecorder::HookCreateTexture(void* user, int type, int w, int h, int flags, const void* data)
{
  VectorRecorder* r = From(user);
  RecordedCall& c = r->Add(RecordedCall::CreateTexture);
  c.type = type;
  c.imageFlags = flags;
  c.width = w;
  c.height = h;
  // The refused request is already logged with its size; image and result keep their 0 and no id
  // is used up.
  if (r->failTextures || w <= 0 || h <= 0) return 0;
  RecordedTexture t;
  t.type = type;
  t.width = w;
  t.height = h;
  t.imageFlags = flags;
  const size_t n = size_t(w) * size_t(h);
  if (flags & SingleFloatChannel)
  {
    // Zeroed first, so an image created without data reads as zeros.
    t.floats.assign(n, 0.0f);
    if (data) std::memcpy(t.floats.data(), data, n * sizeof(float));
  }
  else
  {
    // A 2 x 3 RGBA image takes 24 bytes, an alpha image of that size 6.
    t.bytes.assign(n * (type == ImageTypeRgba ? 4 : 1), 0);
    if (data) std::memcpy(t.bytes.data(), data, t.bytes.size());
  }
  const int id = r->mNextImage++;
  r->mTextures[id] = std::move(t);
  c.image = c.result = id;
  return id;
}

int VectorRecorder::HookDeleteTexture(void* user, int image)
{
  VectorRecorder* r = From(user);
  RecordedCall& c = r->Add(RecordedCall::DeleteTexture);
  c.image = image;
  // erase returns how many entries it removed, so an unknown or already deleted id answers 0.
  c.result = r->mTextures.erase(image) ? 1 : 0;
  return c.result;
}

int VectorRecorder::HookUpdateTexture(void* user, int image, int x, int y, int w, int h, const void* data)
{
  VectorRecorder* r = From(user);
  RecordedCall& c = r->Add(RecordedCall::UpdateTexture);
  c.image = image;
  c.x = x;
  c.y = y;
  c.width = w;
  c.height = h;
  auto it = r->mTextures.find(image);
  if (it == r->mTextures.end() || !data) return c.result = 0;
  RecordedTexture& t = it->second;
  // A rectangle reaching past the image is refused whole, not clipped; the attempt stays in the
  // log with result 0.
  if (x < 0 || y < 0 || w < 0 || h < 0 || x + w > t.width || y + h > t.height) return c.result = 0;
  // data holds the whole image; rows of the rectangle are copied from it.
  const bool floats = (t.imageFlags & SingleFloatChannel) != 0;
  const size_t bpp = floats ? sizeof(float) : (t.type == ImageTypeRgba ? 4 : 1);
  auto* dst = floats ? reinterpret_cast<unsigned char*>(t.floats.data()) : t.bytes.data();
  const auto* src = static_cast<const unsigned char*>(data);
  for (int row = y; row < y + h; ++row)
  {
    // One offset serves both buffers because they share the full image's layout. In an RGBA image
    // 4 wide, row 1 and x 2 give (1 * 4 + 2) * 4 = 24.
    const size_t at = (size_t(row) * size_t(t.width) + size_t(x)) * bpp;
    std::memcpy(dst + at, src + at, size_t(w) * bpp);
  }
  return c.result = 1;
}

int VectorRecorder::HookQueryTextureSize(void* user, int image, int* w, int* h)
{
  // The query adds no entry to mCalls, so Kinds shows no trace of it. For an unknown id w and h
  // are left untouched.
  const RecordedTexture* t = From(user)->Texture(image);
  if (!t) return 0;
  *w = t->width;
  *h = t->height;
  return 1;
}

void VectorRecorder::HookViewport(void* user, int w, int h, float)
{
  RecordedCall& c = From(user)->Add(RecordedCall::Viewport);
  c.width = w;
  c.height = h;
}

void VectorRecorder::HookCancel(void* user)
{
  From(user)->Add(RecordedCall::Cancel);
}

void VectorRecorder::HookFlush(void* user)
{
  From(user)->Add(RecordedCall::Flush);
}

void VectorRecorder::HookFill(void* user, const VectorPaint* paint, VectorCompositeState composite,
                              const VectorScissor* scissor, float fringe, const float* bounds,
                              const VectorPath* paths, int pathCount, int colorMapImage)
{
  RecordedCall& c = From(user)->Add(RecordedCall::Fill);
  SetDrawArguments(c, paint, composite, scissor);
  c.fringe = fringe;
  // Copied by value, since bounds is only a pointer to the caller's four floats.
  for (int i = 0; i < 4; ++i) c.bounds[i] = bounds[i];
  c.paths = CopyPaths(paths, pathCount);
  c.colorMapImage = colorMapImage;
}

void VectorRecorder::HookStroke(void* user, const VectorPaint* paint, VectorCompositeState composite,
                                const VectorScissor* scissor, float fringe, float strokeWidth,
                                const VectorPath* paths, int pathCount)
{
  RecordedCall& c = From(user)->Add(RecordedCall::Stroke);
  SetDrawArguments(c, paint, composite, scissor);
  c.fringe = fringe;
  c.strokeWidth = strokeWidth;
  c.paths = CopyPaths(paths, pathCount);
}

void VectorRecorder::HookTriangles(void* user, const VectorPaint* paint, VectorCompositeState composite,
                                   const VectorScissor* scissor, const VectorVertex* vertices, int count)
{
  RecordedCall& c = From(user)->Add(RecordedCall::Triangles);
  SetDrawArguments(c, paint, composite, scissor);
  c.vertices.assign(vertices, vertices + count);
}

void VectorRecorder::HookDestroy(void* user)
{
  VectorRecorder* r = From(user);
  r->Add(RecordedCall::Destroy);
  // mNextImage is not reset, so images of a later context on this recorder get fresh ids.
  r->mTextures.clear(); // the renderer's images go with it
}
