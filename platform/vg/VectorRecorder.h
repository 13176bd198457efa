// A renderer for the vector kit that draws nothing and records every hook call with copies of
// what it was handed (paints, paths with their vertices, triangles, texture uploads), so that
// drawing code is tested as a sequence of calls without OpenGL. Images are kept in memory with
// their pixels; ids count from 1 and a freed id is never reused.
//
// The recorder outlives the contexts made on it (destroying a context records the destroy and
// frees nothing of the recorder). One thread, like the kit.
#pragma once

#include "platform/vg/VectorKit.h"

#include <map>
#include <string>
#include <vector>

struct RecordedPath
{
  bool closed = false;
  bool convex = false;
  std::vector<VectorVertex> fill;
  std::vector<VectorVertex> fringe;
  std::vector<VectorVertex> stroke;
};

struct RecordedCall
{
  enum Kind
  {
    Create,
    CreateTexture,
    DeleteTexture,
    UpdateTexture,
    Viewport,
    Cancel,
    Flush,
    Fill,
    Stroke,
    Triangles,
    Destroy
  };
  Kind kind = Create;

  // Fill, Stroke, Triangles.
  VectorPaint paint;
  VectorCompositeState composite;
  VectorScissor scissor;
  float fringe = 0.0f;
  float strokeWidth = 0.0f;          // Stroke
  float bounds[4] = {0, 0, 0, 0};    // Fill
  int colorMapImage = 0;             // Fill
  std::vector<RecordedPath> paths;   // Fill, Stroke
  std::vector<VectorVertex> vertices; // Triangles

  // Texture calls: the image (the new id for CreateTexture, 0 when refused) and its
  // type, flags and rectangle; Viewport: width and height.
  int image = 0;
  int type = 0;
  int imageFlags = 0;
  int x = 0, y = 0, width = 0, height = 0;
  int result = 0; // what the hook answered (texture calls)
};

struct RecordedTexture
{
  int type = 0;
  int width = 0;
  int height = 0;
  int imageFlags = 0;
  std::vector<unsigned char> bytes; // alpha and RGBA images
  std::vector<float> floats;        // SingleFloatChannel images
};

class VectorRecorder
{
public:
  VectorRecorder() = default;
  VectorRecorder(const VectorRecorder&) = delete;
  VectorRecorder& operator=(const VectorRecorder&) = delete;

  // A context drawing into this recorder; null when failCreate is set.
  VectorContext* CreateContext(bool edgeAntiAlias = true);

  const std::vector<RecordedCall>& Calls() const { return mCalls; }
  // Only the fills, strokes and triangles, in order.
  std::vector<RecordedCall> DrawCalls() const;
  // The kinds of the recorded calls, space separated ("viewport fill stroke flush").
  std::string Kinds() const;
  // Forgets the recorded calls; the images stay.
  void ClearCalls() { mCalls.clear(); }

  // The live image with that id, or null.
  const RecordedTexture* Texture(int image) const;
  int LiveTextureCount() const { return int(mTextures.size()); }

  // Makes OnCreate fail, as a renderer whose shaders do not build.
  bool failCreate = false;
  // Makes OnCreateTexture refuse (answer 0).
  bool failTextures = false;

private:
  static VectorRecorder* From(void* user) { return static_cast<VectorRecorder*>(user); }
  static int HookCreate(void* user);
  static int HookCreateTexture(void* user, int type, int w, int h, int flags, const void* data);
  static int HookDeleteTexture(void* user, int image);
  static int HookUpdateTexture(void* user, int image, int x, int y, int w, int h, const void* data);
  static int HookQueryTextureSize(void* user, int image, int* w, int* h);
  static void HookViewport(void* user, int w, int h, float ratio);
  static void HookCancel(void* user);
  static void HookFlush(void* user);
  static void HookFill(void* user, const VectorPaint* paint, VectorCompositeState composite,
                       const VectorScissor* scissor, float fringe, const float* bounds,
                       const VectorPath* paths, int pathCount, int colorMapImage);
  static void HookStroke(void* user, const VectorPaint* paint, VectorCompositeState composite,
                         const VectorScissor* scissor, float fringe, float strokeWidth,
                         const VectorPath* paths, int pathCount);
  static void HookTriangles(void* user, const VectorPaint* paint, VectorCompositeState composite,
                            const VectorScissor* scissor, const VectorVertex* vertices, int count);
  static void HookDestroy(void* user);

  RecordedCall& Add(RecordedCall::Kind kind);

  std::vector<RecordedCall> mCalls;
  std::map<int, RecordedTexture> mTextures;
  int mNextImage = 1;
};
