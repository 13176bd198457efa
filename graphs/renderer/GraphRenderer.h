// The OpenGL 2 renderer behind the vector kit's hooks, with colour maps: a convex fill whose
// state carries a colour-map image looks its paint's raw red value (each texel of an image, the
// colour of a solid) up in that one-row texture, which the spectrogram views use to colour
// float images on the graphics processor.
//
// A frame is recorded into growable arrays (which keep their capacity) and drawn in one flush
// with one vertex upload. The canvas is y-up: the vertex shader maps y to 1 - 2y / height, so
// canvas y = 0 lands in the framebuffer's last row, which the compositor shows at the bottom.
// After the flush every state the renderer touched is back where the fixed-function compositor
// expects it (program 0, buffers 0, texture unit 0 active with nothing bound, unpack alignment 4,
// attribute arrays, culling, stencil and scissor off).
//
// Every call needs the OpenGL context current and glewInit done; one thread.
#pragma once

#include "platform/vg/VectorKit.h"

// Creation flags.
enum : int
{
  EdgeAntialiasing = 1,  // "#define EDGE_AA 1": fills and strokes get antialiasing fringes
  StrokeStencilPass = 2, // strokes go through the stencil, so overlaps are covered once
  GLErrorChecks = 4,     // prints "Error %08x after <step>" for OpenGL errors after each step
  SkipConvexFringes = 8  // convex fills draw their exact polygon and no fringe
};

// The renderer's own image flag: the OpenGL texture is not deleted with the image.
enum : int
{
  ImageNoDelete = 1 << 16
};

// A vector context drawing through a new renderer; null when its shaders do not build (the
// log is printed once per process) or the font atlas cannot be made.
VectorContext* CreateGraphRenderer(int flags);
// Destroys a context made by CreateGraphRenderer (DestroyVectorContext does the same).
void DeleteGraphRenderer(VectorContext* ctx);
// The OpenGL texture name of an image, 0 when no image has that id.
unsigned GLTextureOfImage(VectorContext* ctx, int image);
// A new RGBA image wrapping an existing 2D texture; releasing the image deletes the texture
// unless imageFlags holds ImageNoDelete. 0 on failure.
int ImageFromGLTexture(VectorContext* ctx, unsigned texture, int width, int height, int imageFlags);

// Tests only: text appended to the fragment shader's source, so that its compile fails and
// the failure path can be driven; null or "" clears it. Setting it lets the next failure log
// be printed again.
void SetGraphRendererShaderFaultForTesting(const char* extraSource);
