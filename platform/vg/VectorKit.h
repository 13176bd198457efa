// The small vector kit the graph and the spectrogram views draw with: paths of straight
// segments and rectangles, filled or stroked with a solid colour or an image, and text from a
// TrueType face through a glyph atlas. The core here does geometry and text layout only; each
// frame's drawing goes to a renderer through the hooks record below (the program's OpenGL 2
// renderer in graphs/renderer, or the recording backend in VectorRecorder.h for tests).
//
// Coordinates are canvas pixels with y pointing up on screen: y = 0 is the bottom edge, as in
// the graph. Glyph quads are built y-up (the atlas origin is its bottom left), so text drawn at
// (x, y) is upright and the vertical alignments keep their on-screen meaning.
//
// What the kit leaves out, because nothing draws it: curves, arcs and rounded shapes,
// gradients, scissoring (the scissor handed to the renderer is always neutral), round joins and
// caps (butt caps only), holes, global alpha (always 1), text blur (kept in the state, glyphs
// are drawn sharp) and pixel ratios other than 1.
//
// Threads and ownership: a context and everything made through it belong to one thread, the
// one with the renderer's OpenGL context current. Images are owned by the context's renderer
// and released with ReleaseImage or with the context. Font files are read once per path and
// kept for the life of the process, shared by every context (that cache is locked).
#pragma once

#include <cstddef>

struct VectorContext;

struct VectorColour
{
  float r = 0.0f, g = 0.0f, b = 0.0f, a = 0.0f; // 0..1, not premultiplied
};

// A solid colour or an image pattern. xform maps paint space to canvas space
// ([a b c d e f]: x' = a x + c y + e, y' = b x + d y + f); extent is the image's size in
// paint space; radius and feather are the renderer's gradient terms (solid: 0 and 1).
struct VectorPaint
{
  float xform[6] = {1, 0, 0, 1, 0, 0};
  float extent[2] = {0, 0};
  float radius = 0.0f;
  float feather = 1.0f;
  VectorColour innerColour;
  VectorColour outerColour;
  int image = 0; // 0: none
};

// Always neutral here (extent -1): the kit has no scissor.
struct VectorScissor
{
  float xform[6] = {0, 0, 0, 0, 0, 0};
  float extent[2] = {-1.0f, -1.0f};
};

enum VectorBlendFactor : int
{
  VectorBlendZero = 1 << 0,
  VectorBlendOne = 1 << 1,
  VectorBlendSrcColour = 1 << 2,
  VectorBlendOneMinusSrcColour = 1 << 3,
  VectorBlendDstColour = 1 << 4,
  VectorBlendOneMinusDstColour = 1 << 5,
  VectorBlendSrcAlpha = 1 << 6,
  VectorBlendOneMinusSrcAlpha = 1 << 7,
  VectorBlendDstAlpha = 1 << 8,
  VectorBlendOneMinusDstAlpha = 1 << 9,
  VectorBlendSrcAlphaSaturate = 1 << 10
};

// Blend factors for colour and alpha, premultiplied colour in mind (VectorBlendFactor values).
struct VectorCompositeState
{
  int srcRGB = VectorBlendOne;
  int dstRGB = VectorBlendOneMinusSrcAlpha;
  int srcAlpha = VectorBlendOne;
  int dstAlpha = VectorBlendOneMinusSrcAlpha;
};

// Composite operations of SetCompositeMode.
enum : int
{
  CompositeSourceOver = 0, // the default
  CompositeLighter = 8     // additive: source and destination factors one
};

// Line joins of SetLineJoinStyle.
enum : int
{
  LineJoinBevel = 3,
  LineJoinMiter = 4 // the default; falls back to a bevel beyond the miter limit of 10
};

// Text alignment bits of SetTextAnchor. With several bits of one direction set, left wins
// over right over centre, and top over middle over baseline over bottom.
enum : int
{
  TextAlignLeft = 1, // the default with TextAlignBaseline
  TextAlignCentre = 2,
  TextAlignRight = 4,
  TextAlignTop = 8,
  TextAlignMiddle = 16,
  TextAlignBottom = 32,
  TextAlignBaseline = 64
};

// Image flags, passed through to the renderer.
enum : int
{
  ImageGenerateMipmaps = 1,
  ImageRepeatX = 2,
  ImageRepeatY = 4,
  ImageFlipY = 8,
  ImagePremultiplied = 16,
  NearestSampling = 32,
  SingleFloatChannel = 64 // one 32-bit float per pixel
};

// Image types of VectorRendererHooks::OnCreateTexture.
enum : int
{
  ImageTypeAlpha = 1, // one byte per pixel
  ImageTypeRgba = 2   // four bytes per pixel (floats: one float, with SingleFloatChannel)
};

// One vertex of the geometry handed to the renderer: canvas position and texture (u, v).
struct VectorVertex
{
  float x, y, u, v;
};

// One sub-path as the renderer gets it. Solid fills are wound so that every fan triangle has
// a negative signed area in canvas numbers (front-facing after the renderer's y flip).
struct VectorPath
{
  int first = 0; // internal: index of the first point
  int count = 0; // internal: number of points
  bool closed = false;
  int bevelCount = 0;
  const VectorVertex* fill = nullptr; // triangle fan; u 0.5, v 1
  int fillCount = 0;
  // Triangle strip of the antialiasing fringe (u 0.5 at the edge, u 0 one fringe width out);
  // fills only, empty without edge antialiasing.
  const VectorVertex* fringe = nullptr;
  int fringeCount = 0;
  const VectorVertex* stroke = nullptr; // triangle strip; u 0..1 across, v 1 (0 at cap ends)
  int strokeCount = 0;
  bool convex = false;
};

// The renderer behind a context. Every hook gets userPtr first. The core calls OnCreate from
// CreateVectorContext (0 fails the creation, and the core then calls OnDestroy), OnViewport
// from StartFrame, OnFlush from FinishFrame, OnDestroy from DestroyVectorContext.
struct VectorRendererHooks
{
  void* userPtr = nullptr;
  int edgeAntiAlias = 0;
  int (*OnCreate)(void* userPtr) = nullptr;
  // data is null (texture left undefined), bytes, or floats with SingleFloatChannel.
  // Returns the new image id (>= 1), 0 on failure.
  int (*OnCreateTexture)(void* userPtr, int type, int width, int height, int imageFlags,
                         const void* data) = nullptr;
  int (*OnDeleteTexture)(void* userPtr, int image) = nullptr;
  // data holds the whole image; the rectangle (x, y, w, h) of it is uploaded.
  int (*OnUpdateTexture)(void* userPtr, int image, int x, int y, int w, int h,
                         const void* data) = nullptr;
  int (*OnQueryTextureSize)(void* userPtr, int image, int* width, int* height) = nullptr;
  void (*OnViewport)(void* userPtr, int width, int height, float devicePixelRatio) = nullptr;
  void (*OnCancel)(void* userPtr) = nullptr;
  void (*OnFlush)(void* userPtr) = nullptr;
  // bounds: x0, y0, x1, y1 of every point. colorMapImage: the state's colour map (0 none).
  void (*OnFill)(void* userPtr, const VectorPaint* paint, VectorCompositeState composite,
                 const VectorScissor* scissor, float fringe, const float* bounds,
                 const VectorPath* paths, int pathCount, int colorMapImage) = nullptr;
  void (*OnStroke)(void* userPtr, const VectorPaint* paint, VectorCompositeState composite,
                   const VectorScissor* scissor, float fringe, float strokeWidth,
                   const VectorPath* paths, int pathCount) = nullptr;
  void (*OnTriangles)(void* userPtr, const VectorPaint* paint, VectorCompositeState composite,
                      const VectorScissor* scissor, const VectorVertex* vertices,
                      int vertexCount) = nullptr;
  void (*OnDestroy)(void* userPtr) = nullptr;
};

// ---- context and frames -------------------------------------------------------------------
// Copies the hooks, calls OnCreate and makes the 512 x 512 alpha font atlas. Null when either
// fails (the renderer is then already destroyed through OnDestroy).
VectorContext* CreateVectorContext(const VectorRendererHooks* hooks);
// Destroys the renderer (OnDestroy) with every image still made through it. Null is allowed.
void DestroyVectorContext(VectorContext* ctx);
// The hooks the context was made with (renderers reach their own record through userPtr).
const VectorRendererHooks* VectorContextHooks(VectorContext* ctx);

// Starts a frame of width x height canvas pixels: the state stack is emptied to one reset
// state, the renderer's viewport set, and a full glyph atlas emptied.
void StartFrame(VectorContext* ctx, int width, int height, float devicePixelRatio);
// Uploads the glyphs added this frame, then has the renderer draw the frame.
void FinishFrame(VectorContext* ctx);

// ---- drawing state (a stack of 32) --------------------------------------------------------
// Push beyond 32 states and pop of the last one are ignored.
void PushDrawState(VectorContext* ctx);
void PopDrawState(VectorContext* ctx);
// The current state to its defaults: white fill, black 1-pixel line, miter joins, source-over,
// identity transform, no font, size 16, left | baseline, no colour map.
void ResetDrawingState(VectorContext* ctx);

void SetLineWidth(VectorContext* ctx, float width);
void SetLineJoinStyle(VectorContext* ctx, int join); // LineJoinBevel or LineJoinMiter
void SetLineColour(VectorContext* ctx, VectorColour colour);
void SetAreaColour(VectorContext* ctx, VectorColour colour);
// The paint passes through the current transform, as paths do.
void SetAreaPaint(VectorContext* ctx, VectorPaint paint);
void SetCompositeMode(VectorContext* ctx, int op); // CompositeSourceOver or CompositeLighter
// The colour map of the following fills: an image id, 0 for none. Part of the saved state.
void SetFillColorMap(VectorContext* ctx, int image);

VectorColour ColourFromBytes(unsigned char r, unsigned char g, unsigned char b, unsigned char a);

// Transforms apply to the points and paints given afterwards, in local-coordinate order: after
// TranslateTransform (tx, ty) and ScaleTransform (sx, sy), point p lands at (sx px + tx, ...).
void ResetTransform(VectorContext* ctx);
void TranslateTransform(VectorContext* ctx, float x, float y);
void ScaleTransform(VectorContext* ctx, float sx, float sy);

// ---- paths ---------------------------------------------------------------------------------
// Points that are not finite are dropped, and so is a point within 0.01 px of the previous
// one (a dropped start still begins a new sub-path, at the first finite point after it); a
// sub-path whose last point meets its first is closed.
void StartPath(VectorContext* ctx);
void BeginSubpathAt(VectorContext* ctx, float x, float y);
void AddLineSegmentTo(VectorContext* ctx, float x, float y);
void CloseSubpath(VectorContext* ctx);
// Corner (x, y), width and height may be negative.
void AddRectangle(VectorContext* ctx, float x, float y, float w, float h);
// Fills with the fill paint and the state's colour map (non-zero rule across sub-paths).
void FillCurrentPath(VectorContext* ctx);
void StrokeCurrentPath(VectorContext* ctx);
// Two triangles (P0, P2, P1), (P0, P3, P2) with texture coordinates P0 (0, 0), P1 (1, 0),
// P2 (1, 1), P3 (0, 1), painted with the fill paint whose image is replaced by image when
// image >= 0. corners: x0, y0, x1, y1, x2, y2, x3, y3, before the transform.
void DrawTexturedQuad(VectorContext* ctx, const double corners[8], int image);

// ---- images --------------------------------------------------------------------------------
// Four bytes per pixel, R, G, B, A, rows from the first (y = 0 of the image). Returns the
// image id, 0 when it cannot be made (also for SingleFloatChannel: use the float form).
int CreateImageFromPixels(VectorContext* ctx, int width, int height, int imageFlags,
                          const unsigned char* rgba);
// One float per pixel; SingleFloatChannel is added to the flags.
int CreateImageFromPixels(VectorContext* ctx, int width, int height, int imageFlags,
                          const float* values);
// Replaces every pixel of the image; the pixels are of the kind it was made with. 1 / 0.
int ReplaceImagePixels(VectorContext* ctx, int image, const unsigned char* rgba);
int ReplaceImagePixels(VectorContext* ctx, int image, const float* values);
// 1 with the size, else 0 with both sizes 0.
int QueryImageSize(VectorContext* ctx, int image, int* width, int* height);
// 1, or 0 when no image has that id (a second release of the same id).
int ReleaseImage(VectorContext* ctx, int image);
// The image laid over the rectangle of corner (ox, oy) and extent (ex, ey), rotated by angle
// (radians) about the corner: its first row lies along y = oy, its last along y = oy + ey, so a
// negative ey shows the first row at the top of the y-up canvas. Colour white at alpha.
VectorPaint MakeImagePaint(VectorContext* ctx, float ox, float oy, float ex, float ey,
                           float angle, int image, float alpha);

// ---- text ----------------------------------------------------------------------------------
// Registers the TrueType file under name. Returns the font's handle (>= 0), -1 when the file
// cannot be read or is no font. A name registered before keeps its first font.
int LoadFontFile(VectorContext* ctx, const char* name, const char* path);
// Makes the named font current; an unknown name leaves no font (text then draws nothing).
void SelectFontByName(VectorContext* ctx, const char* name);
void SetTextSize(VectorContext* ctx, float size); // pixel height of ascent - descent
void SetTextBlur(VectorContext* ctx, float blur);
void SetTextAnchor(VectorContext* ctx, int align); // TextAlign bits, horizontal | vertical
// Draws UTF-8 text with the fill colour, anchored at (x, y) by the alignment. Returns the x
// where the drawn text ends: x + advance when left-aligned, x + advance / 2 centred, x right-
// aligned; x when nothing can be drawn (no font, empty text).
float DrawTextAt(VectorContext* ctx, float x, float y, const char* text);
