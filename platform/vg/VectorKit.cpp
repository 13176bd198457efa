/*
 * Keeps the drawing state of a canvas and turns drawing and image calls into calls of the
 * renderer's hooks. Setters and transforms change the top entry of a state stack, and a draw reads
 * that entry when it is made, so the order of calls matters. StartFrame must come before a frame's
 * drawing, because it cuts the stack back to one reset entry; FinishFrame ends the frame. Images
 * belong to the renderer and are known here only by number, 0 meaning that none was created.
 */
#include "platform/vg/VectorKitInternal.h"

#include <cmath>

void VectorTransformPoint(const float* t, float x, float y, float* outX, float* outY)
{
  *outX = x * t[0] + y * t[2] + t[4];
  *outY = x * t[1] + y * t[3] + t[5];
}

// Changes r in place so that a point goes through the old r first and then through t.
void VectorTransformMultiply(float* r, const float* t)
{
  // These three wait in locals because the lines for r[1], r[3] and r[5] still need the old r[0],
  // r[2] and r[4].
  const float t0 = r[0] * t[0] + r[1] * t[2];
  const float t2 = r[2] * t[0] + r[3] * t[2];
  const float t4 = r[4] * t[0] + r[5] * t[2] + t[4];
  r[1] = r[0] * t[1] + r[1] * t[3];
  r[3] = r[2] * t[1] + r[3] * t[3];
  r[5] = r[4] * t[1] + r[5] * t[3] + t[5];
  r[0] = t0;
  r[2] = t2;
  r[4] = t4;
}

namespace
{
VectorPaint SolidPaint(VectorColour colour)
{
  VectorPaint p;
  p.innerColour = colour;
  p.outerColour = colour;
  return p;
}

// A transform t applied before the state's: the new local coordinates of the state.
void PremultiplyState(VectorContext* ctx, const float* t)
{
  // Works on a copy, since the product is written over its first operand. With the state at a
  // shift of 10 in x, scaling by 2 sends local x = 1 to 2 and then to 12.
  float r[6] = {t[0], t[1], t[2], t[3], t[4], t[5]};
  VectorTransformMultiply(r, ctx->State().xform);
  for (int i = 0; i < 6; ++i) ctx->State().xform[i] = r[i];
}
} // namespace

VectorContext* CreateVectorContext(const VectorRendererHooks* hooks)
{
  if (!hooks) return nullptr;
  auto* ctx = new VectorContext;
  ctx->hooks = *hooks;
  ctx->stateCount = 1;
  ResetDrawingState(ctx);
  // The renderer is set up before the atlas. If either step fails, DestroyVectorContext still
  // calls OnDestroy, so that hook has to cope with an OnCreate that did not succeed.
  if (!ctx->hooks.OnCreate || !ctx->hooks.OnCreate(ctx->hooks.userPtr) || !VectorAtlasCreate(ctx))
  {
    DestroyVectorContext(ctx);
    return nullptr;
  }
  return ctx;
}

void DestroyVectorContext(VectorContext* ctx)
{
  if (!ctx) return;
  // The renderer frees every texture it still holds, the atlas among them.
  if (ctx->hooks.OnDestroy) ctx->hooks.OnDestroy(ctx->hooks.userPtr);
  delete ctx;
}

const VectorRendererHooks* VectorContextHooks(VectorContext* ctx)
{
  // The pointer leads into the context itself and is valid only until the context is destroyed.
  return ctx ? &ctx->hooks : nullptr;
}

void StartFrame(VectorContext* ctx, int width, int height, float devicePixelRatio)
{
  ctx->stateCount = 1;
  ResetDrawingState(ctx);
  // A ratio of zero or less counts as 1 for the tolerances. A ratio of 2 gives a fringe of 0.5 and
  // a distance tolerance of 0.005, so both keep their size in device pixels.
  const float ratio = devicePixelRatio > 0.0f ? devicePixelRatio : 1.0f;
  ctx->distTol = 0.01f / ratio;
  ctx->fringeWidth = 1.0f / ratio;
  VectorAtlasStartFrame(ctx);
  ctx->hooks.OnViewport(ctx->hooks.userPtr, width, height, devicePixelRatio);
}

void FinishFrame(VectorContext* ctx)
{
  // The atlas goes first, so that its changes from this frame are handed over before OnFlush runs.
  VectorAtlasUpload(ctx);
  ctx->hooks.OnFlush(ctx->hooks.userPtr);
}

void PushDrawState(VectorContext* ctx)
{
  // At the limit the call does nothing, while a later pop still removes an entry; pushes and pops
  // pair up only as long as nesting stays within kMaxStates.
  if (ctx->stateCount >= VectorContext::kMaxStates) return;
  ctx->states[ctx->stateCount] = ctx->states[ctx->stateCount - 1];
  ++ctx->stateCount;
}

void PopDrawState(VectorContext* ctx)
{
  // The bottom entry is never popped, so there is a current state even after surplus pops.
  if (ctx->stateCount <= 1) return;
  --ctx->stateCount;
}

void ResetDrawingState(VectorContext* ctx)
{
  VectorDrawState& s = ctx->State();
  // Whatever is not set below falls back to the defaults of VectorDrawState.
  s = VectorDrawState();
  s.fill = SolidPaint({1, 1, 1, 1});
  s.stroke = SolidPaint({0, 0, 0, 1});
  s.colorMapImage = 0;
}

void SetLineWidth(VectorContext* ctx, float width)
{
  ctx->State().strokeWidth = width;
}

void SetLineJoinStyle(VectorContext* ctx, int join)
{
  // Any value other than bevel is taken as miter.
  ctx->State().lineJoin = join == LineJoinBevel ? LineJoinBevel : LineJoinMiter;
}

void SetLineColour(VectorContext* ctx, VectorColour colour)
{
  ctx->State().stroke = SolidPaint(colour);
}

void SetAreaColour(VectorContext* ctx, VectorColour colour)
{
  ctx->State().fill = SolidPaint(colour);
}

void SetAreaPaint(VectorContext* ctx, VectorPaint paint)
{
  // The paint is tied to the transform in force now; later transform calls do not move it. Set the
  // transform before the paint.
  VectorTransformMultiply(paint.xform, ctx->State().xform);
  ctx->State().fill = paint;
}

void SetCompositeMode(VectorContext* ctx, int op)
{
  VectorCompositeState c; // source over
  // With all four factors at one, source and destination add up: 0.5 over 0.25 gives 0.75. Any
  // other op falls back to the default.
  if (op == CompositeLighter)
  {
    c.srcRGB = c.dstRGB = c.srcAlpha = c.dstAlpha = VectorBlendOne;
  }
  ctx->State().composite = c;
}

void SetFillColorMap(VectorContext* ctx, int image)
{
  ctx->State().colorMapImage = image;
}

VectorColour ColourFromBytes(unsigned char r, unsigned char g, unsigned char b, unsigned char a)
{
  return {r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f};
}

void ResetTransform(VectorContext* ctx)
{
  const float identity[6] = {1, 0, 0, 1, 0, 0};
  for (int i = 0; i < 6; ++i) ctx->State().xform[i] = identity[i];
}

void TranslateTransform(VectorContext* ctx, float x, float y)
{
  const float t[6] = {1, 0, 0, 1, x, y};
  PremultiplyState(ctx, t);
}

void ScaleTransform(VectorContext* ctx, float sx, float sy)
{
  const float t[6] = {sx, 0, 0, sy, 0, 0};
  PremultiplyState(ctx, t);
}

void VectorDrawTriangles(VectorContext* ctx, const VectorVertex* verts, int count, int image)
{
  // The vertices go to the renderer as they are, so callers apply the state's transform
  // beforehand, as DrawTexturedQuad does. The fill is copied, so the image override lasts for this
  // call only.
  VectorDrawState& s = ctx->State();
  VectorPaint paint = s.fill;
  // A negative image keeps the one in the fill paint; 0 counts as an override too.
  if (image >= 0) paint.image = image;
  const VectorScissor scissor;
  ctx->hooks.OnTriangles(ctx->hooks.userPtr, &paint, s.composite, &scissor, verts, count);
}

void DrawTexturedQuad(VectorContext* ctx, const double corners[8], int image)
{
  // Corners 0 to 3 take the texture points (0,0), (1,0), (1,1) and (0,1), in that order.
  const float* t = ctx->State().xform;
  float px[4], py[4];
  for (int i = 0; i < 4; ++i)
    VectorTransformPoint(t, float(corners[2 * i]), float(corners[2 * i + 1]), &px[i], &py[i]);
  // (P0, P2, P1) and (P0, P3, P2): negative signed area for corners given counter-clockwise
  // in the y-up canvas, so both face the renderer's culling the right way.
  const VectorVertex v[6] = {{px[0], py[0], 0, 0}, {px[2], py[2], 1, 1}, {px[1], py[1], 1, 0},
                             {px[0], py[0], 0, 0}, {px[3], py[3], 0, 1}, {px[2], py[2], 1, 1}};
  VectorDrawTriangles(ctx, v, 6, image);
}

// ---- images ----------------------------------------------------------------------------------

namespace
{
int CreateImage(VectorContext* ctx, int width, int height, int flags, const void* data)
{
  if (width <= 0 || height <= 0) return 0;
  return ctx->hooks.OnCreateTexture(ctx->hooks.userPtr, ImageTypeRgba, width, height, flags, data);
}

int ReplaceImage(VectorContext* ctx, int image, const void* data)
{
  int w = 0, h = 0;
  // The size comes from the renderer, and the whole image is replaced: data must hold w times h
  // pixels. An unknown image ends here with 0.
  if (!QueryImageSize(ctx, image, &w, &h)) return 0;
  return ctx->hooks.OnUpdateTexture(ctx->hooks.userPtr, image, 0, 0, w, h, data);
}
} // namespace

int CreateImageFromPixels(VectorContext* ctx, int width, int height, int imageFlags,
                          const unsigned char* rgba)
{
  // The flag marks float data, which does not fit a byte buffer, so the combination is refused.
  if (imageFlags & SingleFloatChannel) return 0;
  return CreateImage(ctx, width, height, imageFlags, rgba);
}

int CreateImageFromPixels(VectorContext* ctx, int width, int height, int imageFlags,
                          const float* values)
{
  // The flag is added here, so callers of the float overload need not pass it.
  return CreateImage(ctx, width, height, imageFlags | SingleFloatChannel, values);
}

int ReplaceImagePixels(VectorContext* ctx, int image, const unsigned char* rgba)
{
  return ReplaceImage(ctx, image, rgba);
}

int ReplaceImagePixels(VectorContext* ctx, int image, const float* values)
{
  // Only the pointer is passed on, not its element type, so the caller must use the overload that
  // matches how the image was created.
  return ReplaceImage(ctx, image, values);
}

int QueryImageSize(VectorContext* ctx, int image, int* width, int* height)
{
  int w = 0, h = 0;
  const int ok = ctx->hooks.OnQueryTextureSize(ctx->hooks.userPtr, image, &w, &h);
  // A failed query reports 0 by 0, whatever the hook may have written; either output pointer may
  // be null.
  if (!ok) w = h = 0;
  if (width) *width = w;
  if (height) *height = h;
  return ok ? 1 : 0;
}

int ReleaseImage(VectorContext* ctx, int image)
{
  return ctx->hooks.OnDeleteTexture(ctx->hooks.userPtr, image) ? 1 : 0;
}

VectorPaint MakeImagePaint(VectorContext*, float ox, float oy, float ex, float ey, float angle,
                           int image, float alpha)
{
  VectorPaint p;
  const float cs = std::cos(angle), sn = std::sin(angle);
  // Rotates about the image's origin and then moves it to (ox, oy). At a quarter turn cs is 0 and
  // sn is 1, so local (1, 0) lands on (ox, oy + 1). The state's transform is not included yet;
  // SetAreaPaint adds it.
  const float xform[6] = {cs, sn, -sn, cs, ox, oy};
  for (int i = 0; i < 6; ++i) p.xform[i] = xform[i];
  p.extent[0] = ex;
  p.extent[1] = ey;
  p.image = image;
  p.innerColour = p.outerColour = {1, 1, 1, alpha};
  return p;
}
