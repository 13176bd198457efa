/*
 * Draws the shapes of a vector context with OpenGL. CreateGraphRenderer gives the context a table
 * of hooks; the fill, stroke and triangle hooks only record calls, paths, vertices and uniform
 * records in growing arrays, and the flush hook uploads the vertices in one piece, draws the calls
 * in order and empties the arrays. Records refer to each other by offset, since the arrays move
 * when they grow. Images live in a slot table under ids of their own. Texture, stencil and blend
 * changes pass through a cache that the flush first brings into line with OpenGL.
 */
#include "graphs/renderer/GraphRenderer.h"

#include "graphs/renderer/GraphRendererShaders.h"
#include "platform/window/GlCapabilities.h"

#include <GL/glew.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <vector>

namespace
{
enum CallType
{
  CallStencilFill = 1,
  CallConvexFill = 2,
  CallStroke = 3,
  CallTriangles = 4
};

// Ties the id that callers hold to the OpenGL name. Slots are reused but ids count upward, so an
// id kept after its image was freed finds nothing instead of a newer image.
struct RendererTexture
{
  int id = 0; // 0: a free slot
  GLuint tex = 0;
  int width = 0, height = 0;
  int type = 0;
  int flags = 0;
};

// One draw, described by positions in the shared arrays. The triangle range means the bounding
// quad for a stencil fill and the whole mesh for plain triangles; convex fills and strokes draw
// from their paths alone.
struct RendererCall
{
  int type = 0;
  int image = 0;
  int pathOffset = 0, pathCount = 0;
  int triangleOffset = 0, triangleCount = 0;
  int uniformOffset = 0; // bytes
  GLenum blend[4] = {GL_ONE, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA};
  int colorMapImage = 0;
};

struct RendererPath
{
  int fillOffset = 0, fillCount = 0;
  int strokeOffset = 0, strokeCount = 0; // the fringe of a fill, the strip of a stroke
};

// 11 vec4, uploaded as the array "frag"; the type fields are floats in GLSL, so floats here.
struct FragUniforms
{
  float scissorMat[12];
  float paintMat[12];
  VectorColour innerCol;
  VectorColour outerCol;
  float scissorExt[2];
  float scissorScale[2];
  float extent[2];
  float radius;
  float feather;
  float strokeMult;
  float strokeThr;
  float texType;
  float type;
};
static_assert(sizeof(FragUniforms) == 11 * 4 * sizeof(float), "the shader reads 11 vec4");
// The second record of a call starts 180 bytes after its first. The distance must stay a multiple
// of 4 to keep the floats aligned, and below 176 the records would overlap.
constexpr int kFragSize = 180; // records lie this far apart: 176 bytes rounded past 4

// Indexes Renderer::loc; the order must match the list of names in SetupRendererProgram.
enum UniformLoc
{
  LocViewSize,
  LocTex,
  LocFrag,
  LocColormapTex,
  LocUseColormap,
  LocCount
};

// The state of one renderer, passed to the hooks as their user pointer and deleted in
// DestroyRenderer.
struct Renderer
{
  GLuint program = 0, fragShader = 0, vertShader = 0;
  GLint loc[LocCount] = {};
  std::vector<RendererTexture> textures;
  int textureId = 0;
  float view[2] = {0, 0};
  GLuint vertBuf = 0;
  int fragSize = 0;
  int flags = 0;
  bool redTextures = false;   // GL_RED exists (else alpha images are luminance)
  bool floatTextures = false; // 32-bit float red textures exist

  std::vector<RendererCall> calls;
  std::vector<RendererPath> paths;
  std::vector<VectorVertex> verts;
  std::vector<unsigned char> uniforms;

  // Cached state: redundant binds and stencil or blend changes are skipped.
  GLuint boundTexture = 0;
  GLuint stencilMask = 0;
  GLenum stencilFunc = 0;
  GLint stencilFuncRef = 0;
  GLuint stencilFuncMask = 0;
  GLenum blend[4] = {GL_INVALID_ENUM, GL_INVALID_ENUM, GL_INVALID_ENUM, GL_INVALID_ENUM};
};

// Source text appended to the fragment shader, empty unless the testing function sets it. It is
// shared by all renderers and read only while a program is built.
std::string gShaderFault;
std::atomic<bool> gShaderLogPrinted{false};

void CheckError(Renderer* r, const char* step)
{
  if (!(r->flags & GLErrorChecks)) return;
  const GLenum err = glGetError();
  if (err != GL_NO_ERROR) std::printf("Error %08x after %s\n", err, step);
}

// Growth: max(needed, minimum) + half the old capacity. False when memory runs out.
template <class T>
bool Reserve(std::vector<T>& v, size_t needed, size_t minimum, size_t unit = 1)
{
  if (needed * unit <= v.capacity()) return true;
  try
  {
    // unit is the number of elements per record, for the byte array that is counted in uniform
    // records. With 180 bytes each, the first record reserves 128 * 180 = 23040 bytes, and the
    // 129th grows that to (129 + 64) * 180 = 34740. Only the capacity changes, so the caller still
    // has to resize.
    v.reserve((std::max(needed, minimum) + v.capacity() / unit / 2) * unit);
  }
  catch (const std::bad_alloc&)
  {
    return false;
  }
  return true;
}

RendererTexture* FindTexture(Renderer* r, int id)
{
  // Free slots carry id 0, so without this test a request for 0 would return one of them.
  if (id <= 0) return nullptr;
  for (RendererTexture& t : r->textures)
    if (t.id == id) return &t;
  return nullptr;
}

RendererTexture* AllocTexture(Renderer* r)
{
  RendererTexture* slot = nullptr;
  for (RendererTexture& t : r->textures)
    if (t.id == 0)
    {
      slot = &t;
      break;
    }
  if (!slot)
  {
    // Growing moves the records: a pointer from FindTexture must not be held across a call of this
    // function.
    if (!Reserve(r->textures, r->textures.size() + 1, 4)) return nullptr;
    r->textures.emplace_back();
    slot = &r->textures.back();
  }
  *slot = RendererTexture();
  // Counting up before use makes 1 the first id and leaves 0 to mean no image.
  slot->id = ++r->textureId;
  return slot;
}

// Unit 0 only: the cache knows nothing of unit 1, where the colour map goes.
void BindTexture(Renderer* r, GLuint tex)
{
  if (r->boundTexture == tex) return;
  r->boundTexture = tex;
  glBindTexture(GL_TEXTURE_2D, tex);
}

void StencilMask(Renderer* r, GLuint mask)
{
  if (r->stencilMask == mask) return;
  r->stencilMask = mask;
  glStencilMask(mask);
}

void StencilFunc(Renderer* r, GLenum func, GLint ref, GLuint mask)
{
  if (r->stencilFunc == func && r->stencilFuncRef == ref && r->stencilFuncMask == mask) return;
  r->stencilFunc = func;
  r->stencilFuncRef = ref;
  r->stencilFuncMask = mask;
  glStencilFunc(func, ref, mask);
}

void BlendFuncSeparate(Renderer* r, const GLenum* blend)
{
  if (std::equal(blend, blend + 4, r->blend)) return;
  std::copy(blend, blend + 4, r->blend);
  glBlendFuncSeparate(blend[0], blend[1], blend[2], blend[3]);
}

GLenum ConvertBlendFactor(int factor)
{
  switch (factor)
  {
  case VectorBlendZero: return GL_ZERO;
  case VectorBlendOne: return GL_ONE;
  case VectorBlendSrcColour: return GL_SRC_COLOR;
  case VectorBlendOneMinusSrcColour: return GL_ONE_MINUS_SRC_COLOR;
  case VectorBlendDstColour: return GL_DST_COLOR;
  case VectorBlendOneMinusDstColour: return GL_ONE_MINUS_DST_COLOR;
  case VectorBlendSrcAlpha: return GL_SRC_ALPHA;
  case VectorBlendOneMinusSrcAlpha: return GL_ONE_MINUS_SRC_ALPHA;
  case VectorBlendDstAlpha: return GL_DST_ALPHA;
  case VectorBlendOneMinusDstAlpha: return GL_ONE_MINUS_DST_ALPHA;
  case VectorBlendSrcAlphaSaturate: return GL_SRC_ALPHA_SATURATE;
  default: return GL_INVALID_ENUM;
  }
}

void ConvertComposite(VectorCompositeState c, GLenum* out)
{
  out[0] = ConvertBlendFactor(c.srcRGB);
  out[1] = ConvertBlendFactor(c.dstRGB);
  out[2] = ConvertBlendFactor(c.srcAlpha);
  out[3] = ConvertBlendFactor(c.dstAlpha);
  // One unknown factor discards all four, so GL_INVALID_ENUM never reaches OpenGL. The replacement
  // is source-over for premultiplied colours: source + destination * (1 - source alpha).
  if (std::find(out, out + 4, GLenum(GL_INVALID_ENUM)) != out + 4)
  {
    out[0] = out[2] = GL_ONE;
    out[1] = out[3] = GL_ONE_MINUS_SRC_ALPHA;
  }
}

// ---- paint conversion ----------------------------------------------------------------------

bool Inverse(float* inv, const float* t)
{
  // t maps x' = t0 x + t2 y + t4 and y' = t1 x + t3 y + t5. Doubling with a shift of 10 in x, {2,
  // 0, 0, 2, 10, 0}, has determinant 4 and inverts to {0.5, 0, 0, 0.5, -5, 0}. A transform that
  // flattens the plane has no inverse and gives the identity, so inv is filled in either case.
  const double det = double(t[0]) * t[3] - double(t[2]) * t[1];
  if (det > -1e-6 && det < 1e-6)
  {
    const float identity[6] = {1, 0, 0, 1, 0, 0};
    std::copy(identity, identity + 6, inv);
    return false;
  }
  const double invdet = 1.0 / det;
  inv[0] = float(t[3] * invdet);
  inv[2] = float(-t[2] * invdet);
  inv[4] = float((double(t[2]) * t[5] - double(t[3]) * t[4]) * invdet);
  inv[1] = float(-t[1] * invdet);
  inv[3] = float(t[0] * invdet);
  inv[5] = float((double(t[1]) * t[4] - double(t[0]) * t[5]) * invdet);
  return true;
}

void ToMat3x4(float* m, const float* t)
{
  // Each of the three columns is padded to four floats because the uniform array consists of vec4;
  // the third column holds the shift.
  const float cols[12] = {t[0], t[1], 0, 0, t[2], t[3], 0, 0, t[4], t[5], 1, 0};
  std::copy(cols, cols + 12, m);
}

VectorColour Premultiplied(VectorColour c)
{
  // A full red at alpha 0.5 becomes 0.5 red at alpha 0.5.
  return {c.r * c.a, c.g * c.a, c.b * c.a, c.a};
}

void ConvertPaint(Renderer* r, FragUniforms* frag, const VectorPaint* paint, const VectorScissor* scissor,
                  float width, float fringe, float strokeThr)
{
  *frag = FragUniforms();
  frag->innerCol = Premultiplied(paint->innerColour);
  frag->outerCol = Premultiplied(paint->outerColour);
  // A negative extent stands for no scissor. The matrix then stays zero, which maps every position
  // to the origin, inside the extent of 1.
  if (scissor->extent[0] < -0.5f || scissor->extent[1] < -0.5f)
  {
    frag->scissorExt[0] = frag->scissorExt[1] = 1.0f;
    frag->scissorScale[0] = frag->scissorScale[1] = 1.0f;
  }
  else
  {
    float inv[6];
    Inverse(inv, scissor->xform);
    ToMat3x4(frag->scissorMat, inv);
    const float* x = scissor->xform;
    frag->scissorExt[0] = scissor->extent[0];
    frag->scissorExt[1] = scissor->extent[1];
    // The length of a row of the transform is its scale on that axis; divided by the fringe it
    // counts in fringe widths. Doubling x gives 2 for a fringe of 1 and 4 for a fringe of 0.5.
    frag->scissorScale[0] = std::sqrt(x[0] * x[0] + x[2] * x[2]) / fringe;
    frag->scissorScale[1] = std::sqrt(x[1] * x[1] + x[3] * x[3]) / fringe;
  }
  frag->extent[0] = paint->extent[0];
  frag->extent[1] = paint->extent[1];
  // Half the width plus half a fringe, in fringe widths: a stroke 3 wide with fringe 1 gives 2.
  // Fills pass the fringe as their width and get 1.
  frag->strokeMult = (width * 0.5f + fringe * 0.5f) / fringe;
  frag->strokeThr = strokeThr;

  float inv[6];
  if (paint->image != 0)
  {
    const RendererTexture* tex = FindTexture(r, paint->image);
    if (!tex) return; // no texture: type and paint matrix stay zero
    if (tex->flags & ImageFlipY)
    {
      // Paint-space y mirrored within the extent: x' = P(x, E - y).
      const float* p = paint->xform;
      // With an identity transform and an extent of 100, flipped is {1, 0, 0, -1, 0, 100}: y = 0
      // lands on 100 and y = 100 on 0.
      const float e = paint->extent[1];
      const float flipped[6] = {p[0], p[1], -p[2], -p[3], p[4] + p[2] * e, p[5] + p[3] * e};
      Inverse(inv, flipped);
    }
    else
    {
      Inverse(inv, paint->xform);
    }
    frag->type = 1.0f;
    // One-channel samples get 2, premultiplied RGBA 0 and other RGBA 1. The float flag is tested
    // as well, so a float image counts as one-channel whatever its type says.
    if (tex->flags & SingleFloatChannel || tex->type != ImageTypeRgba)
      frag->texType = 2.0f;
    else
      frag->texType = (tex->flags & ImagePremultiplied) ? 0.0f : 1.0f;
  }
  else
  {
    frag->type = 0.0f;
    frag->radius = paint->radius;
    frag->feather = paint->feather;
    Inverse(inv, paint->xform);
  }
  ToMat3x4(frag->paintMat, inv);
}

// offset is in bytes and comes from AllocFragUniforms. The pointer holds only until the uniform
// array grows again, so both records of a call are allocated together before either is filled.
FragUniforms* FragAt(Renderer* r, int offset)
{
  return reinterpret_cast<FragUniforms*>(r->uniforms.data() + offset);
}

// ---- recording -----------------------------------------------------------------------------

RendererCall* AllocCall(Renderer* r)
{
  if (!Reserve(r->calls, r->calls.size() + 1, 128)) return nullptr;
  r->calls.emplace_back();
  return &r->calls.back();
}

int AllocPaths(Renderer* r, int n)
{
  if (!Reserve(r->paths, r->paths.size() + size_t(n), 128)) return -1;
  const int at = int(r->paths.size());
  r->paths.resize(r->paths.size() + size_t(n));
  return at;
}

int AllocVerts(Renderer* r, int n)
{
  if (!Reserve(r->verts, r->verts.size() + size_t(n), 4096)) return -1;
  const int at = int(r->verts.size());
  r->verts.resize(r->verts.size() + size_t(n));
  return at;
}

// n records; returns the byte offset of the first.
int AllocFragUniforms(Renderer* r, int n)
{
  // fragSize is 0 until SetupRendererProgram has run, so nothing may be recorded before that.
  const size_t records = r->uniforms.size() / size_t(r->fragSize);
  if (!Reserve(r->uniforms, records + size_t(n), 128, size_t(r->fragSize))) return -1;
  const int at = int(r->uniforms.size());
  r->uniforms.resize(r->uniforms.size() + size_t(n) * size_t(r->fragSize));
  return at;
}

int CopyVerts(Renderer* r, const VectorVertex* v, int n, int at)
{
  // The room must have been allocated before. For n = 0 the index is not even formed, since at can
  // then lie one past the last vertex.
  if (n > 0) std::memcpy(&r->verts[size_t(at)], v, size_t(n) * sizeof(VectorVertex));
  return at + n;
}

// A new call with room for its paths, vertices and uniform records, its first vertex at
// triangleOffset; null, with nothing recorded, when memory runs out (the call is dropped;
// whatever was reserved stays unused until the arrays are emptied after the flush).
RendererCall* NewCall(Renderer* r, int type, const VectorPaint* paint, VectorCompositeState composite,
                      int pathCount, int vertexCount, int uniformCount)
{
  RendererCall* call = AllocCall(r);
  if (!call) return nullptr;
  const int pathOffset = AllocPaths(r, pathCount);
  // A failed step passes -1 down the chain, so testing the last offset covers all three.
  const int vertOffset = pathOffset < 0 ? -1 : AllocVerts(r, vertexCount);
  const int uniformOffset = vertOffset < 0 ? -1 : AllocFragUniforms(r, uniformCount);
  if (uniformOffset < 0)
  {
    r->calls.pop_back();
    return nullptr;
  }
  call = &r->calls.back();
  call->type = type;
  call->image = paint->image;
  ConvertComposite(composite, call->blend);
  call->pathOffset = pathOffset;
  call->pathCount = pathCount;
  call->triangleOffset = vertOffset;
  call->uniformOffset = uniformOffset;
  return call;
}

// The paths' vertices into the call's room: a fill's fan and fringe, or a stroke's strip
// (kept where a fill keeps its fringe). Returns the next free vertex.
int CopyPaths(Renderer* r, const RendererCall* call, const VectorPath* paths, bool fill)
{
  int at = call->triangleOffset;
  for (int i = 0; i < call->pathCount; ++i)
  {
    RendererPath& p = r->paths[size_t(call->pathOffset + i)];
    p = RendererPath();
    if (fill)
    {
      // Fan and fringe of a path lie side by side: from vertex 100, a fan of 10 and a fringe of 22
      // give fillOffset 100 and strokeOffset 110, and the next path starts at 132.
      p.fillOffset = at;
      p.fillCount = paths[i].fillCount;
      at = CopyVerts(r, paths[i].fill, paths[i].fillCount, at);
    }
    p.strokeOffset = at;
    p.strokeCount = fill ? paths[i].fringeCount : paths[i].strokeCount;
    at = CopyVerts(r, fill ? paths[i].fringe : paths[i].stroke, p.strokeCount, at);
  }
  return at;
}

// ---- hooks ---------------------------------------------------------------------------------

bool CompileShader(GLuint shader, const char* header, const char* option, const char* body, const char* extra)
{
  // The defines have to stand before the body to take effect in it. OpenGL copies the text in
  // glShaderSource, so a local string is enough.
  const std::string source = std::string(header) + option + body + extra;
  const char* text = source.c_str();
  glShaderSource(shader, 1, &text, nullptr);
  glCompileShader(shader);
  GLint status = 0;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &status);
  return status == GL_TRUE;
}

// Logs go out once per process: the graph retries every frame, and a driver that refuses
// the program once refuses it every time.
void PrintLogOnce(const char* what, const char* kind, const char* log)
{
  // exchange tests and sets in one step, so of two threads failing together only one prints.
  if (gShaderLogPrinted.exchange(true)) return;
  if (kind)
    std::printf("Shader %s/%s error:\n%s\n", what, kind, log);
  else
    std::printf("Program %s error:\n%s\n", what, log);
}

bool BuildProgram(Renderer* r)
{
  static const char* const header = "#define NANOVG_GL2 1\n#define UNIFORMARRAY_SIZE 11\n\n";
  const char* option = (r->flags & EdgeAntialiasing) ? "#define EDGE_AA 1\n" : "";
  r->program = glCreateProgram();
  r->vertShader = glCreateShader(GL_VERTEX_SHADER);
  r->fragShader = glCreateShader(GL_FRAGMENT_SHADER);
  // One byte more than the 512 offered to OpenGL, so the terminating zero fits even behind a full
  // log.
  char log[513];
  GLsizei length = 0;
  // On failure the names stay in the renderer, where DestroyRenderer finds and deletes them.
  if (!CompileShader(r->vertShader, header, option, graph_renderer::kVertexBody, ""))
  {
    glGetShaderInfoLog(r->vertShader, 512, &length, log);
    log[std::min<GLsizei>(length, 512)] = 0;
    PrintLogOnce("shader", "vert", log);
    return false;
  }
  if (!CompileShader(r->fragShader, header, option, graph_renderer::kFragmentBody, gShaderFault.c_str()))
  {
    glGetShaderInfoLog(r->fragShader, 512, &length, log);
    log[std::min<GLsizei>(length, 512)] = 0;
    PrintLogOnce("shader", "frag", log);
    return false;
  }
  glAttachShader(r->program, r->vertShader);
  glAttachShader(r->program, r->fragShader);
  // Attribute positions only take effect at the next link, so they are bound before it.
  // SubmitRendererCalls counts on 0 for the position and 1 for the texture coordinate.
  glBindAttribLocation(r->program, 0, "vertex");
  glBindAttribLocation(r->program, 1, "tcoord");
  glLinkProgram(r->program);
  GLint status = 0;
  glGetProgramiv(r->program, GL_LINK_STATUS, &status);
  if (status != GL_TRUE)
  {
    glGetProgramInfoLog(r->program, 512, &length, log);
    log[std::min<GLsizei>(length, 512)] = 0;
    PrintLogOnce("shader", nullptr, log);
    return false;
  }
  return true;
}

int SetupRendererProgram(void* user)
{
  auto* r = static_cast<Renderer*>(user);
  // Reads an error left over from earlier code, so that it is not reported against a step of the
  // setup.
  CheckError(r, "init");
  if (!BuildProgram(r)) return 0;
  CheckError(r, "uniform locations");
  static const char* const names[LocCount] = {"viewSize", "tex", "frag", "colormapTex", "useColormap"};
  // A uniform that the linker removed gives -1, and OpenGL ignores values set at that location.
  for (int i = 0; i < LocCount; ++i) r->loc[i] = glGetUniformLocation(r->program, names[i]);
  // Float images need float and one-channel textures; alpha images fall back to luminance.
  r->redTextures = GlContextHasExtension("GL_ARB_texture_rg");
  r->floatTextures = r->redTextures && GlContextHasExtension("GL_ARB_texture_float");
  glGenBuffers(1, &r->vertBuf);
  r->fragSize = kFragSize;
  CheckError(r, "create done");
  glFinish();
  return 1;
}

void SetUnpack(int alignment, int rowLength, int skipPixels, int skipRows)
{
  glPixelStorei(GL_UNPACK_ALIGNMENT, alignment);
  glPixelStorei(GL_UNPACK_ROW_LENGTH, rowLength);
  glPixelStorei(GL_UNPACK_SKIP_PIXELS, skipPixels);
  glPixelStorei(GL_UNPACK_SKIP_ROWS, skipRows);
}

// OpenGL formats of an image: internal, data format, data type.
void TextureFormats(const Renderer* r, int type, int flags, GLint* internal, GLenum* format, GLenum* dataType)
{
  // Creation and update both take their formats from here, so an update hands over pixels in the
  // form the texture was made with.
  if (flags & SingleFloatChannel)
  {
    *internal = GL_R32F;
    *format = GL_RED;
    *dataType = GL_FLOAT;
  }
  else if (type == ImageTypeRgba)
  {
    *internal = GL_RGBA;
    *format = GL_RGBA;
    *dataType = GL_UNSIGNED_BYTE;
  }
  else
  {
    *format = r->redTextures ? GL_RED : GL_LUMINANCE;
    *internal = GLint(*format);
    *dataType = GL_UNSIGNED_BYTE;
  }
}

int MakeRendererTexture(void* user, int type, int w, int h, int imageFlags, const void* data)
{
  auto* r = static_cast<Renderer*>(user);
  if (w <= 0 || h <= 0) return 0;
  if ((imageFlags & SingleFloatChannel) && !r->floatTextures) return 0; // refused, not drawn wrong
  RendererTexture* tex = AllocTexture(r);
  if (!tex) return 0;
  glGenTextures(1, &tex->tex);
  tex->width = w;
  tex->height = h;
  tex->type = type;
  tex->flags = imageFlags;
  BindTexture(r, tex->tex);

  SetUnpack((imageFlags & SingleFloatChannel) ? 4 : 1, w, 0, 0);
  // This has to be set before the upload: OpenGL then builds the smaller levels whenever level 0
  // is written, by a later update too.
  if (imageFlags & ImageGenerateMipmaps) glTexParameteri(GL_TEXTURE_2D, GL_GENERATE_MIPMAP, GL_TRUE);
  GLint internal;
  GLenum format, dataType;
  TextureFormats(r, type, imageFlags, &internal, &format, &dataType);
  glTexImage2D(GL_TEXTURE_2D, 0, internal, w, h, 0, format, dataType, data);

  const bool nearest = (imageFlags & NearestSampling) != 0;
  // OpenGL's default minifying filter reads mipmaps, and a texture without them would count as
  // incomplete. The filter is therefore set in every case, and to a mipmap kind only when the
  // levels exist.
  GLint minFilter = nearest ? GL_NEAREST : GL_LINEAR;
  if (imageFlags & ImageGenerateMipmaps) minFilter = nearest ? GL_NEAREST_MIPMAP_NEAREST : GL_LINEAR_MIPMAP_LINEAR;
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, minFilter);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, nearest ? GL_NEAREST : GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, (imageFlags & ImageRepeatX) ? GL_REPEAT : GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, (imageFlags & ImageRepeatY) ? GL_REPEAT : GL_CLAMP_TO_EDGE);

  // Back to the OpenGL defaults: these settings apply to every later upload in the context,
  // whoever makes it.
  SetUnpack(4, 0, 0, 0);
  CheckError(r, "create tex");
  BindTexture(r, 0);
  return tex->id;
}

int FreeRendererTexture(void* user, int image)
{
  auto* r = static_cast<Renderer*>(user);
  RendererTexture* tex = FindTexture(r, image);
  if (!tex) return 0;
  // With ImageNoDelete the OpenGL texture belongs to someone else; only the slot is given up.
  if (tex->tex != 0 && !(tex->flags & ImageNoDelete)) glDeleteTextures(1, &tex->tex);
  // A deleted name is unbound, and OpenGL may hand it out again: the cache must not match it.
  if (r->boundTexture == tex->tex) r->boundTexture = 0;
  *tex = RendererTexture();
  return 1;
}

int RefreshRendererTexture(void* user, int image, int x, int y, int w, int h, const void* data)
{
  auto* r = static_cast<Renderer*>(user);
  RendererTexture* tex = FindTexture(r, image);
  if (!tex) return 0;
  BindTexture(r, tex->tex);
  // data is the whole image even when only a part is updated. With a width of 256, x = 16, y = 2
  // and one byte per pixel, reading starts 2 * 256 + 16 = 528 bytes in.
  SetUnpack(1, tex->width, x, y);
  GLint internal;
  GLenum format, dataType;
  TextureFormats(r, tex->type, tex->flags, &internal, &format, &dataType);
  glTexSubImage2D(GL_TEXTURE_2D, 0, x, y, w, h, format, dataType, data);
  SetUnpack(4, 0, 0, 0);
  BindTexture(r, 0);
  return 1;
}

int QueryRendererTexture(void* user, int image, int* w, int* h)
{
  const RendererTexture* tex = FindTexture(static_cast<Renderer*>(user), image);
  if (!tex) return 0;
  *w = tex->width;
  *h = tex->height;
  return 1;
}

void SetRendererViewport(void* user, int width, int height, float)
{
  auto* r = static_cast<Renderer*>(user);
  r->view[0] = float(width);
  r->view[1] = float(height);
}

// Serves as the cancel hook and as the end of each flush. Clearing keeps the capacity, so a later
// frame of the same size need not allocate.
void CancelRendererCalls(void* user)
{
  auto* r = static_cast<Renderer*>(user);
  r->verts.clear();
  r->paths.clear();
  r->calls.clear();
  r->uniforms.clear();
}

// The 11 vectors of a record, and the call's texture on unit 0 through the cache.
void SetUniforms(Renderer* r, int offset, int image)
{
  glUniform4fv(r->loc[LocFrag], 11, reinterpret_cast<const GLfloat*>(r->uniforms.data() + offset));
  if (image != 0)
  {
    const RendererTexture* tex = FindTexture(r, image);
    // An image freed between recording and flushing is no longer found; the call is then drawn
    // with no texture bound.
    BindTexture(r, tex ? tex->tex : 0);
    CheckError(r, "tex paint tex");
  }
  else
  {
    BindTexture(r, 0);
  }
}

void DrawFans(Renderer* r, const RendererCall& call)
{
  for (int i = call.pathOffset; i < call.pathOffset + call.pathCount; ++i)
    glDrawArrays(GL_TRIANGLE_FAN, r->paths[size_t(i)].fillOffset, r->paths[size_t(i)].fillCount);
}

void DrawStrips(Renderer* r, const RendererCall& call)
{
  for (int i = call.pathOffset; i < call.pathOffset + call.pathCount; ++i)
    if (r->paths[size_t(i)].strokeCount > 0)
      glDrawArrays(GL_TRIANGLE_STRIP, r->paths[size_t(i)].strokeOffset, r->paths[size_t(i)].strokeCount);
}

void DrawStencilFill(Renderer* r, const RendererCall& call)
{
  glEnable(GL_STENCIL_TEST);
  StencilMask(r, 0xff);
  StencilFunc(r, GL_ALWAYS, 0, 0xff);
  // The first pass only counts in the stencil buffer. It uses the call's first uniform record,
  // which holds no paint.
  glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
  SetUniforms(r, call.uniformOffset, 0);
  // Non-zero rule: front faces count up, back faces down.
  glStencilOpSeparate(GL_FRONT, GL_KEEP, GL_KEEP, GL_INCR_WRAP);
  glStencilOpSeparate(GL_BACK, GL_KEEP, GL_KEEP, GL_DECR_WRAP);
  // Both facings have to be counted, so culling is off for this pass. Inside a hole wound the
  // other way the counts are +1 - 1 = 0, and it stays empty.
  glDisable(GL_CULL_FACE);
  DrawFans(r, call);
  glEnable(GL_CULL_FACE);
  CheckError(r, "fill simple");
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  SetUniforms(r, call.uniformOffset + r->fragSize, call.image);
  if (r->flags & EdgeAntialiasing)
  {
    // Fringes only where the fill is not.
    StencilFunc(r, GL_EQUAL, 0x00, 0xff);
    glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
    DrawStrips(r, call);
  }
  // The quad paints where the count is not zero. GL_ZERO for all three outcomes also wipes the
  // stencil under the quad, whether or not a pixel passes, so the next fill starts from zero
  // there.
  StencilFunc(r, GL_NOTEQUAL, 0x00, 0xff);
  glStencilOp(GL_ZERO, GL_ZERO, GL_ZERO);
  glDrawArrays(GL_TRIANGLE_STRIP, call.triangleOffset, call.triangleCount);
  glDisable(GL_STENCIL_TEST);
  CheckError(r, "fill fill");
}

// Returns whether the colour map was bound on unit 1.
bool DrawConvexFill(Renderer* r, const RendererCall& call)
{
  SetUniforms(r, call.uniformOffset, call.image);
  bool mapped = false;
  if (call.colorMapImage >= 1)
  {
    // A map that is no longer in the table leaves the fill unmapped instead of failing the call.
    if (const RendererTexture* map = FindTexture(r, call.colorMapImage))
    {
      // Straight to unit 1, past the cache, which tracks unit 0 alone.
      glActiveTexture(GL_TEXTURE1);
      glBindTexture(GL_TEXTURE_2D, map->tex);
      glActiveTexture(GL_TEXTURE0);
      glUniform1i(r->loc[LocColormapTex], 1);
      glUniform1f(r->loc[LocUseColormap], 1.0f);
      mapped = true;
    }
  }
  CheckError(r, "convex fill");
  DrawFans(r, call);
  // Comparing both bits at once asks for antialiasing set and SkipConvexFringes not set.
  if ((r->flags & (EdgeAntialiasing | SkipConvexFringes)) == EdgeAntialiasing) DrawStrips(r, call);
  // Uniform values stay in the program between draws; without this reset the following calls would
  // be coloured through the map as well.
  glUniform1f(r->loc[LocUseColormap], 0.0f);
  return mapped;
}

void DrawStroke(Renderer* r, const RendererCall& call)
{
  // Draws the same strips three times with the stencil, or once without it. A stroke that crosses
  // itself then blends once per pixel, which shows when it is translucent.
  if (r->flags & StrokeStencilPass)
  {
    glEnable(GL_STENCIL_TEST);
    StencilMask(r, 0xff);
    // The solid middle, each pixel once.
    StencilFunc(r, GL_EQUAL, 0x0, 0xff);
    // The increment makes a drawn pixel fail the test for 0, so overlapping triangles and the edge
    // pass below leave it alone.
    glStencilOp(GL_KEEP, GL_KEEP, GL_INCR);
    SetUniforms(r, call.uniformOffset + r->fragSize, call.image);
    CheckError(r, "stroke fill 0");
    DrawStrips(r, call);
    // The antialiased edge where the middle did not go.
    SetUniforms(r, call.uniformOffset, call.image);
    StencilFunc(r, GL_EQUAL, 0x0, 0xff);
    glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
    DrawStrips(r, call);
    // The stencil cleared again.
    glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    StencilFunc(r, GL_ALWAYS, 0x0, 0xff);
    glStencilOp(GL_ZERO, GL_ZERO, GL_ZERO);
    CheckError(r, "stroke fill 1");
    DrawStrips(r, call);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glDisable(GL_STENCIL_TEST);
  }
  else
  {
    SetUniforms(r, call.uniformOffset, call.image);
    CheckError(r, "stroke fill");
    DrawStrips(r, call);
  }
}

void SubmitRendererCalls(void* user)
{
  auto* r = static_cast<Renderer*>(user);
  if (!r->calls.empty())
  {
    glUseProgram(r->program);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glFrontFace(GL_CCW);
    glEnable(GL_BLEND);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_SCISSOR_TEST);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glStencilMask(0xffffffff);
    glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
    glStencilFunc(GL_ALWAYS, 0, 0xffffffff);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, 0);
    // The cache has to repeat what was just set directly. Other code may have changed OpenGL since
    // the last flush, and a stale entry would make a needed change look redundant.
    r->boundTexture = 0;
    r->stencilMask = 0xffffffff;
    r->stencilFunc = GL_ALWAYS;
    r->stencilFuncRef = 0;
    r->stencilFuncMask = 0xffffffff;
    // No converted factor has this value, so the first call of a flush sets its blend function in
    // any case.
    std::fill(r->blend, r->blend + 4, GLenum(GL_INVALID_ENUM));

    glBindBuffer(GL_ARRAY_BUFFER, r->vertBuf);
    // The array goes up as a whole, so the vertex offsets recorded in calls and paths serve
    // unchanged as first vertices in glDrawArrays.
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(r->verts.size() * sizeof(VectorVertex)), r->verts.data(),
                 GL_STREAM_DRAW);
    glEnableVertexAttribArray(0);
    glEnableVertexAttribArray(1);
    // Two floats of position come first in a vertex, and the texture coordinate follows at byte 8.
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(VectorVertex), nullptr);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(VectorVertex),
                          reinterpret_cast<const void*>(2 * sizeof(float)));
    glUniform1i(r->loc[LocTex], 0);
    glUniform2fv(r->loc[LocViewSize], 1, r->view);

    bool colourMapBound = false;
    for (const RendererCall& call : r->calls)
    {
      BlendFuncSeparate(r, call.blend);
      switch (call.type)
      {
      case CallStencilFill: DrawStencilFill(r, call); break;
      // The |= runs DrawConvexFill each time; a short-circuiting || would stop drawing convex
      // fills once the flag was set.
      case CallConvexFill: colourMapBound |= DrawConvexFill(r, call); break;
      case CallStroke: DrawStroke(r, call); break;
      case CallTriangles:
        SetUniforms(r, call.uniformOffset, call.image);
        CheckError(r, "triangles fill");
        glDrawArrays(GL_TRIANGLES, call.triangleOffset, call.triangleCount);
        break;
      }
    }

    glDisableVertexAttribArray(0);
    glDisableVertexAttribArray(1);
    glDisable(GL_CULL_FACE);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glUseProgram(0);
    // Unit 1 is outside the cache, so it is emptied by hand. Unit 0 must be active again
    // afterwards, because the BindTexture below works on whichever unit is active.
    if (colourMapBound)
    {
      glActiveTexture(GL_TEXTURE1);
      glBindTexture(GL_TEXTURE_2D, 0);
      glActiveTexture(GL_TEXTURE0);
    }
    BindTexture(r, 0);
  }
  // Outside the condition on purpose of memory: a call dropped by NewCall can leave paths or
  // vertices behind even when no call was recorded.
  CancelRendererCalls(r);
}

void QueueRendererFill(void* user, const VectorPaint* paint, VectorCompositeState composite,
                       const VectorScissor* scissor, float fringe, const float* bounds, const VectorPath* paths,
                       int npaths, int colorMapImage)
{
  auto* r = static_cast<Renderer*>(user);
  // One convex path needs no stencil and no bounding quad.
  const bool convex = npaths == 1 && paths[0].convex;
  // The quad's 4 vertices come on top of the paths' own: two paths of 10 + 22 and 4 + 10 need 4 +
  // 32 + 14 = 50.
  int total = convex ? 0 : 4;
  for (int i = 0; i < npaths; ++i) total += paths[i].fillCount + paths[i].fringeCount;
  RendererCall* call = NewCall(r, convex ? CallConvexFill : CallStencilFill, paint, composite, npaths, total,
                               convex ? 1 : 2);
  if (!call) return;
  call->colorMapImage = colorMapImage;
  const int at = CopyPaths(r, call, paths, true);
  if (convex)
  {
    call->triangleCount = 0;
    // Passing the fringe as the width makes strokeMult 1.
    ConvertPaint(r, FragAt(r, call->uniformOffset), paint, scissor, fringe, fringe, -1.0f);
    return;
  }
  // CopyPaths needed triangleOffset as the start of the call's room; from here on it points at the
  // quad behind the paths.
  call->triangleOffset = at;
  call->triangleCount = 4;
  // The corners follow triangle strip order. All four carry the same texture coordinate, so it
  // stays constant across the quad and no edge fades.
  const VectorVertex quad[4] = {{bounds[2], bounds[3], 0.5f, 1.0f},
                                {bounds[2], bounds[1], 0.5f, 1.0f},
                                {bounds[0], bounds[3], 0.5f, 1.0f},
                                {bounds[0], bounds[1], 0.5f, 1.0f}};
  CopyVerts(r, quad, 4, at);
  FragUniforms* stencil = FragAt(r, call->uniformOffset);
  *stencil = FragUniforms();
  // The counting pass writes no colour, so this record needs no paint or scissor.
  stencil->strokeThr = -1.0f;
  stencil->type = 2.0f;
  ConvertPaint(r, FragAt(r, call->uniformOffset + r->fragSize), paint, scissor, fringe, fringe, -1.0f);
}

void QueueRendererStroke(void* user, const VectorPaint* paint, VectorCompositeState composite,
                         const VectorScissor* scissor, float fringe, float strokeWidth, const VectorPath* paths,
                         int npaths)
{
  auto* r = static_cast<Renderer*>(user);
  int total = 0;
  for (int i = 0; i < npaths; ++i) total += paths[i].strokeCount;
  const bool stencil = (r->flags & StrokeStencilPass) != 0;
  RendererCall* call = NewCall(r, CallStroke, paint, composite, npaths, total, stencil ? 2 : 1);
  if (!call) return;
  CopyPaths(r, call, paths, false);
  ConvertPaint(r, FragAt(r, call->uniformOffset), paint, scissor, strokeWidth, fringe, -1.0f);
  // The second record differs only in its threshold, 1 - 0.5 / 255 = 0.998, half an 8-bit step
  // below full coverage. DrawStroke uses it first, for the solid middle, and the record with -1
  // for the edge.
  if (stencil)
    ConvertPaint(r, FragAt(r, call->uniformOffset + r->fragSize), paint, scissor, strokeWidth, fringe,
                 1.0f - 0.5f / 255.0f);
}

void QueueRendererTriangles(void* user, const VectorPaint* paint, VectorCompositeState composite,
                            const VectorScissor* scissor, const VectorVertex* verts, int nverts)
{
  auto* r = static_cast<Renderer*>(user);
  RendererCall* call = NewCall(r, CallTriangles, paint, composite, 0, nverts, 1);
  if (!call) return;
  call->triangleCount = nverts;
  CopyVerts(r, verts, nverts, call->triangleOffset);
  FragUniforms* frag = FragAt(r, call->uniformOffset);
  ConvertPaint(r, frag, paint, scissor, 1.0f, 1.0f, -1.0f);
  // Written after ConvertPaint, which sets the type to 0 or 1 according to the paint.
  frag->type = 3.0f;
}

void DestroyRenderer(void* user)
{
  auto* r = static_cast<Renderer*>(user);
  // Names that the setup never reached are still 0, so a half-built renderer can be destroyed too.
  // The OpenGL context must be current here.
  if (r->program) glDeleteProgram(r->program);
  if (r->vertShader) glDeleteShader(r->vertShader);
  if (r->fragShader) glDeleteShader(r->fragShader);
  if (r->vertBuf) glDeleteBuffers(1, &r->vertBuf);
  for (RendererTexture& t : r->textures)
    if (t.tex != 0 && !(t.flags & ImageNoDelete)) glDeleteTextures(1, &t.tex);
  delete r;
}

Renderer* RendererOf(VectorContext* ctx)
{
  // The pointer is cast without a check, so ctx must come from CreateGraphRenderer.
  const VectorRendererHooks* hooks = VectorContextHooks(ctx);
  return hooks ? static_cast<Renderer*>(hooks->userPtr) : nullptr;
}
} // namespace

VectorContext* CreateGraphRenderer(int flags)
{
  Renderer* r = new (std::nothrow) Renderer;
  if (!r) return nullptr;
  // Set before the context is created, since SetupRendererProgram reads the flags for the error
  // checks and the shader's edge option.
  r->flags = flags;
  VectorRendererHooks hooks;
  hooks.userPtr = r;
  hooks.edgeAntiAlias = flags & EdgeAntialiasing;
  hooks.OnCreate = SetupRendererProgram;
  hooks.OnCreateTexture = MakeRendererTexture;
  hooks.OnDeleteTexture = FreeRendererTexture;
  hooks.OnUpdateTexture = RefreshRendererTexture;
  hooks.OnQueryTextureSize = QueryRendererTexture;
  hooks.OnViewport = SetRendererViewport;
  hooks.OnCancel = CancelRendererCalls;
  hooks.OnFlush = SubmitRendererCalls;
  hooks.OnFill = QueueRendererFill;
  hooks.OnStroke = QueueRendererStroke;
  hooks.OnTriangles = QueueRendererTriangles;
  hooks.OnDestroy = DestroyRenderer;
  // The renderer now belongs to the context: nothing here keeps or deletes it, and the OnDestroy
  // hook frees it.
  return CreateVectorContext(&hooks);
}

void DeleteGraphRenderer(VectorContext* ctx)
{
  DestroyVectorContext(ctx);
}

unsigned GLTextureOfImage(VectorContext* ctx, int image)
{
  Renderer* r = RendererOf(ctx);
  const RendererTexture* tex = r ? FindTexture(r, image) : nullptr;
  return tex ? tex->tex : 0;
}

int ImageFromGLTexture(VectorContext* ctx, unsigned texture, int width, int height, int imageFlags)
{
  Renderer* r = RendererOf(ctx);
  if (!r || texture == 0) return 0;
  RendererTexture* tex = AllocTexture(r);
  if (!tex) return 0;
  // Only a slot is filled and OpenGL is not asked, so format and size are taken on the caller's
  // word. Unless imageFlags contains ImageNoDelete, the texture is deleted together with the image
  // or the renderer.
  tex->type = ImageTypeRgba;
  tex->tex = texture;
  tex->flags = imageFlags;
  tex->width = width;
  tex->height = height;
  return tex->id;
}

void SetGraphRendererShaderFaultForTesting(const char* extraSource)
{
  gShaderFault = extraSource ? extraSource : "";
  // Lets the next failing build print its log again.
  gShaderLogPrinted.store(false);
}
