// GLSL 1.10 bodies of the graph renderer's program (no #version line: the renderer puts its
// "#define" header in front of each).
#pragma once

namespace graph_renderer
{
// Canvas pixels to clip space with the canvas's y up: y = 0 maps to the top of the
// framebuffer, which is its last row, which the compositor shows at the bottom.
inline const char* const kVertexBody = R"(
uniform vec2 viewSize;
attribute vec2 vertex;
attribute vec2 tcoord;
varying vec2 ftcoord;
varying vec2 fpos;
void main(void)
{
  ftcoord = tcoord;
  fpos = vertex;
  gl_Position = vec4(2.0 * vertex.x / viewSize.x - 1.0, 1.0 - 2.0 * vertex.y / viewSize.y, 0.0, 1.0);
}
)";

// Paint types: 0 solid (the gradient terms of a solid are flat), 1 image, 2 stencil, 3 textured
// triangles. Texture types: 0 premultiplied RGBA, 1 straight RGBA, 2 one channel (alpha bytes
// or floats). A colour-mapped fill looks up its raw red (an image's texel, a solid's colour
// before its alpha), then takes alpha and coverage: a red already scaled by them would pick
// the wrong colour wherever they are below 1.
inline const char* const kFragmentBody = R"(
uniform vec4 frag[UNIFORMARRAY_SIZE];
uniform sampler2D tex;
uniform sampler2D colormapTex;
uniform float useColormap;
varying vec2 ftcoord;
varying vec2 fpos;
#define scissorMat mat3(frag[0].xyz, frag[1].xyz, frag[2].xyz)
#define paintMat mat3(frag[3].xyz, frag[4].xyz, frag[5].xyz)
#define innerCol frag[6]
#define outerCol frag[7]
#define scissorExt frag[8].xy
#define scissorScale frag[8].zw
#define extent frag[9].xy
#define radius frag[9].z
#define feather frag[9].w
#define strokeMult frag[10].x
#define strokeThr frag[10].y
#define texType int(frag[10].z)
#define type int(frag[10].w)

float sdroundrect(vec2 pt, vec2 ext, float rad)
{
  vec2 ext2 = ext - vec2(rad, rad);
  vec2 d = abs(pt) - ext2;
  return min(max(d.x, d.y), 0.0) + length(max(d, 0.0)) - rad;
}

float scissorMask(vec2 p)
{
  vec2 sc = abs((scissorMat * vec3(p, 1.0)).xy) - scissorExt;
  sc = vec2(0.5, 0.5) - sc * scissorScale;
  return clamp(sc.x, 0.0, 1.0) * clamp(sc.y, 0.0, 1.0);
}

#ifdef EDGE_AA
// u runs 0..1 across a strip: full inside, falling to 0 over one fringe at each side; v
// falls to 0 at a cap's end.
float strokeMask()
{
  return min(1.0, (1.0 - abs(ftcoord.x * 2.0 - 1.0)) * strokeMult) * min(1.0, ftcoord.y);
}
#endif

// The premultiplied colour that the value v (0..1) stands for in the colour map.
vec4 colourMapped(float v)
{
  vec4 c = texture2D(colormapTex, vec2(v, 0.0));
  return vec4(c.rgb * c.a, c.a);
}

vec4 paintTexel(vec4 c)
{
  if (texType == 1) c = vec4(c.xyz * c.w, c.w);
  if (texType == 2) c = vec4(c.x);
  return c;
}

void main(void)
{
  vec4 result;
  float scissor = scissorMask(fpos);
#ifdef EDGE_AA
  float strokeAlpha = strokeMask();
  if (strokeAlpha < strokeThr) discard;
#else
  float strokeAlpha = 1.0;
#endif
  if (type == 0) {
    vec2 pt = (paintMat * vec3(fpos, 1.0)).xy;
    float d = clamp((sdroundrect(pt, extent, radius) + feather * 0.5) / feather, 0.0, 1.0);
    vec4 color = mix(innerCol, outerCol, d);
    if (useColormap > 0.5) color = colourMapped(color.a > 0.0 ? color.r / color.a : 0.0) * color.a;
    result = color * strokeAlpha * scissor;
  } else if (type == 1) {
    vec2 pt = (paintMat * vec3(fpos, 1.0)).xy / extent;
    vec4 raw = texture2D(tex, pt);
    vec4 color = useColormap > 0.5 ? colourMapped(raw.x) : paintTexel(raw);
    result = color * innerCol * strokeAlpha * scissor;
  } else if (type == 2) {
    result = vec4(1.0, 1.0, 1.0, 1.0);
  } else {
    result = paintTexel(texture2D(tex, ftcoord)) * scissor * innerCol;
  }
  gl_FragColor = result;
}
)";
} // namespace graph_renderer
