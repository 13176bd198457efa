// The vector kit's core through its recording backend: state, path preparation, the geometry
// handed to the renderer (winding, fringes, joins, caps), images and text layout.
#include <gtest/gtest.h>

#include "platform/vg/VectorKit.h"
#include "platform/vg/VectorRecorder.h"
#include "tests/vg/PathFixtures.h"

#include <cmath>
#include <string>

namespace
{
const std::string kFont = std::string(VORANDEL_SOURCE_DIR) + "/resources/font.ttf";

float SignedArea2(const VectorVertex& a, const VectorVertex& b, const VectorVertex& c)
{
  return (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
}

// Every non-degenerate triangle of a strip, in the order OpenGL draws it, has a negative
// signed area in canvas numbers (front-facing after the renderer's y flip); returns the
// number of triangles that do not.
int BackFacingInStrip(const std::vector<VectorVertex>& v)
{
  int bad = 0;
  for (size_t k = 0; k + 2 < v.size(); ++k)
  {
    const float a = k % 2 == 0 ? SignedArea2(v[k], v[k + 1], v[k + 2]) : SignedArea2(v[k + 1], v[k], v[k + 2]);
    if (a > 1e-4f) ++bad;
  }
  return bad;
}

int BackFacingInFan(const std::vector<VectorVertex>& v)
{
  int bad = 0;
  for (size_t k = 1; k + 1 < v.size(); ++k)
    if (SignedArea2(v[0], v[k], v[k + 1]) > 1e-4f) ++bad;
  return bad;
}

class KitTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    ctx = recorder.CreateContext(true);
    ASSERT_NE(nullptr, ctx);
    StartFrame(ctx, 200, 100, 1.0f);
    recorder.ClearCalls();
  }
  void TearDown() override { DestroyVectorContext(ctx); }

  RecordedCall LastDraw() const
  {
    const auto draws = recorder.DrawCalls();
    return draws.empty() ? RecordedCall() : draws.back();
  }

  VectorRecorder recorder;
  VectorContext* ctx = nullptr;
};
} // namespace

TEST(VectorKitContext, AFailingRendererLeavesNoContextAndIsDestroyed)
{
  VectorRecorder recorder;
  recorder.failCreate = true;
  EXPECT_EQ(nullptr, recorder.CreateContext());
  EXPECT_EQ("create destroy", recorder.Kinds());

  VectorRecorder noTextures;
  noTextures.failTextures = true; // the atlas cannot be made
  EXPECT_EQ(nullptr, noTextures.CreateContext());
  EXPECT_EQ("create create-texture destroy", noTextures.Kinds());
}

TEST(VectorKitContext, AFrameIsViewportDrawingAtlasUploadFlush)
{
  VectorRecorder recorder;
  VectorContext* ctx = recorder.CreateContext();
  ASSERT_NE(nullptr, ctx);
  const RecordedCall& atlas = recorder.Calls()[1];
  EXPECT_EQ(RecordedCall::CreateTexture, atlas.kind);
  EXPECT_EQ(ImageTypeAlpha, atlas.type);
  EXPECT_EQ(512, atlas.width);
  EXPECT_EQ(512, atlas.height);
  recorder.ClearCalls();

  StartFrame(ctx, 320, 240, 1.0f);
  ASSERT_LE(0, LoadFontFile(ctx, "font", kFont.c_str()));
  SelectFontByName(ctx, "font");
  StartPath(ctx);
  AddRectangle(ctx, 1, 1, 5, 5);
  FillCurrentPath(ctx);
  DrawTextAt(ctx, 10, 10, "Hz");
  FinishFrame(ctx);
  // The glyphs reach the atlas texture before the renderer draws.
  EXPECT_EQ("viewport fill triangles update-texture flush", recorder.Kinds());
  EXPECT_EQ(320, recorder.Calls()[0].width);
  EXPECT_EQ(240, recorder.Calls()[0].height);

  // A second frame with the same glyphs uploads nothing.
  recorder.ClearCalls();
  StartFrame(ctx, 320, 240, 1.0f);
  SelectFontByName(ctx, "font");
  DrawTextAt(ctx, 10, 10, "Hz");
  FinishFrame(ctx);
  EXPECT_EQ("viewport triangles flush", recorder.Kinds());
  DestroyVectorContext(ctx);
  EXPECT_EQ("destroy", recorder.Kinds().substr(recorder.Kinds().size() - 7));
}

TEST_F(KitTest, ColourMapIsPartOfTheStateAndResetEachFrame)
{
  auto fillRect = [&] {
    StartPath(ctx);
    AddRectangle(ctx, 0, 0, 10, 10);
    FillCurrentPath(ctx);
    return LastDraw().colorMapImage;
  };
  EXPECT_EQ(0, fillRect());
  PushDrawState(ctx);
  SetFillColorMap(ctx, 7);
  EXPECT_EQ(7, fillRect());
  PushDrawState(ctx);
  EXPECT_EQ(7, fillRect());
  PopDrawState(ctx);
  PopDrawState(ctx);
  EXPECT_EQ(0, fillRect());

  SetFillColorMap(ctx, 5);
  StartFrame(ctx, 200, 100, 1.0f);
  EXPECT_EQ(0, fillRect());
  SetFillColorMap(ctx, 5);
  ResetDrawingState(ctx);
  EXPECT_EQ(0, fillRect());
}

TEST_F(KitTest, StateStackHoldsThirtyTwoAndNeverPopsTheLast)
{
  SetLineWidth(ctx, 1.0f);
  for (int i = 2; i <= 40; ++i)
  {
    PushDrawState(ctx);
    SetLineWidth(ctx, float(i)); // pushes beyond 32 are ignored: width 32 is overwritten
  }
  auto strokeWidth = [&] {
    StartPath(ctx);
    BeginSubpathAt(ctx, 0, 0);
    AddLineSegmentTo(ctx, 10, 0);
    StrokeCurrentPath(ctx);
    return LastDraw().strokeWidth;
  };
  EXPECT_EQ(40.0f, strokeWidth());
  PopDrawState(ctx);
  EXPECT_EQ(31.0f, strokeWidth());
  for (int i = 0; i < 50; ++i) PopDrawState(ctx);
  EXPECT_EQ(1.0f, strokeWidth());
}

TEST_F(KitTest, PathPointsDropNonFiniteAndNearDuplicates)
{
  StartPath(ctx);
  BeginSubpathAt(ctx, 0, 0);
  AddLineSegmentTo(ctx, 0, 0);        // the graph's line starts with a segment to itself
  AddLineSegmentTo(ctx, 10, 0.005f);  // within 0.01 of nothing: kept
  AddLineSegmentTo(ctx, 10.005f, 0);  // within 0.01 of the previous one: dropped
  AddLineSegmentTo(ctx, NAN, 5);
  AddLineSegmentTo(ctx, 20, INFINITY);
  AddLineSegmentTo(ctx, 20, 10);
  StrokeCurrentPath(ctx);
  const RecordedCall s = LastDraw();
  ASSERT_EQ(1u, s.paths.size());
  EXPECT_FALSE(s.paths[0].closed);
  // Three points: two caps of two sections each and one join.
  EXPECT_EQ(4u + 2u + 4u, s.paths[0].stroke.size());

  // A sub-path whose start is dropped begins at its first finite point: its segments do not
  // join the triangle before it.
  MakeClosedPolygon(ctx, {{0, 0}, {10, 0}, {10, 10}});
  BeginSubpathAt(ctx, INFINITY, 0);
  AddLineSegmentTo(ctx, 50, 50);
  AddLineSegmentTo(ctx, 60, 50);
  AddLineSegmentTo(ctx, 60, 60);
  FillCurrentPath(ctx);
  const RecordedCall f = LastDraw();
  ASSERT_EQ(2u, f.paths.size());
  EXPECT_EQ(3u, f.paths[0].fill.size());
  ASSERT_EQ(3u, f.paths[1].fill.size());
  for (const VectorVertex& v : f.paths[1].fill) EXPECT_GE(v.x, 50.0f);

  // A lone point and a path of only dropped points draw nothing.
  recorder.ClearCalls();
  StartPath(ctx);
  BeginSubpathAt(ctx, 5, 5);
  AddLineSegmentTo(ctx, NAN, NAN);
  StrokeCurrentPath(ctx);
  FillCurrentPath(ctx);
  EXPECT_EQ("", recorder.Kinds());
}

TEST_F(KitTest, FillsAreWoundFrontFacingAndCheckedForConvexity)
{
  struct Case
  {
    const char* name;
    std::vector<std::pair<float, float>> pts;
    bool convex;
  };
  const Case cases[] = {
      {"square counter-clockwise", {{10, 10}, {20, 10}, {20, 20}, {10, 20}}, true},
      {"square clockwise", {{10, 10}, {10, 20}, {20, 20}, {20, 10}}, true},
      {"triangle", {{0, 0}, {30, 5}, {5, 30}}, true},
      {"bowtie", {{10, 10}, {30, 30}, {30, 10}, {10, 30}}, false},
      {"concave arrow", {{0, 0}, {20, 10}, {0, 20}, {5, 10}}, false},
      // The graph's fill quad between points on both sides of the fill origin crosses itself.
      {"fill quad across its base", {{10, 40}, {13, 5}, {13, 20}, {10, 20}}, false},
      {"pentagram", {{50, 90}, {74, 17}, {12, 62}, {88, 62}, {26, 17}}, false},
  };
  for (const Case& c : cases)
  {
    MakeClosedPolygon(ctx, c.pts);
    FillCurrentPath(ctx);
    const RecordedCall f = LastDraw();
    ASSERT_EQ(RecordedCall::Fill, f.kind) << c.name;
    ASSERT_EQ(1u, f.paths.size()) << c.name;
    EXPECT_EQ(c.convex, f.paths[0].convex) << c.name;
    EXPECT_EQ(c.pts.size(), f.paths[0].fill.size()) << c.name;
    // Where a path folds (reflex corners) its fringe folds too, and the folded triangles are
    // meant to be culled; a convex path's fan and fringe all face front.
    if (c.convex)
    {
      EXPECT_EQ(0, BackFacingInFan(f.paths[0].fill)) << c.name;
      EXPECT_EQ(0, BackFacingInStrip(f.paths[0].fringe)) << c.name;
    }
    for (const VectorVertex& v : f.paths[0].fill)
    {
      EXPECT_EQ(0.5f, v.u) << c.name;
      EXPECT_EQ(1.0f, v.v) << c.name;
    }
  }

  // Two sub-paths are never convex; the bounds cover both.
  MakeClosedPolygon(ctx, {{0, 0}, {10, 0}, {10, 10}});
  BeginSubpathAt(ctx, 50, 50);
  AddLineSegmentTo(ctx, 60, 50);
  AddLineSegmentTo(ctx, 60, 70);
  FillCurrentPath(ctx);
  const RecordedCall f = LastDraw();
  ASSERT_EQ(2u, f.paths.size());
  EXPECT_FALSE(f.paths[0].convex);
  EXPECT_EQ(0.0f, f.bounds[0]);
  EXPECT_EQ(0.0f, f.bounds[1]);
  EXPECT_EQ(60.0f, f.bounds[2]);
  EXPECT_EQ(70.0f, f.bounds[3]);
}

TEST_F(KitTest, ConvexFringeRunsFromTheEdgeOutwardByOneFringe)
{
  StartPath(ctx);
  AddRectangle(ctx, 10, 10, 10, 10);
  FillCurrentPath(ctx);
  const RecordedCall f = LastDraw();
  ASSERT_EQ(1u, f.paths.size());
  EXPECT_EQ(1.0f, f.fringe);
  const auto& fringe = f.paths[0].fringe;
  ASSERT_EQ(2u * 5u, fringe.size()); // a pair per corner and the first again
  for (size_t i = 0; i < fringe.size(); i += 2)
  {
    const VectorVertex edge = fringe[i], out = fringe[i + 1];
    EXPECT_EQ(0.5f, edge.u);
    EXPECT_EQ(0.0f, out.u);
    EXPECT_EQ(1.0f, out.v);
    // At a square's corner the miter reaches one fringe out on both axes.
    EXPECT_NEAR(1.0f, std::fabs(out.x - edge.x), 1e-5f);
    EXPECT_NEAR(1.0f, std::fabs(out.y - edge.y), 1e-5f);
    EXPECT_TRUE(out.x < 10 || out.x > 20);
    EXPECT_TRUE(out.y < 10 || out.y > 20);
  }

  // Without edge antialiasing there is no fringe at all.
  VectorRecorder plain;
  VectorContext* sharp = plain.CreateContext(false);
  StartFrame(sharp, 100, 100, 1.0f);
  StartPath(sharp);
  AddRectangle(sharp, 10, 10, 10, 10);
  FillCurrentPath(sharp);
  EXPECT_TRUE(plain.DrawCalls().back().paths[0].fringe.empty());
  DestroyVectorContext(sharp);
}

TEST_F(KitTest, StrokeStripsFaceFrontInEveryDirection)
{
  const float dirs[][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}, {0.6f, 0.8f}, {-0.8f, 0.6f}};
  for (const auto& d : dirs)
    for (int join : {LineJoinMiter, LineJoinBevel})
    {
      StartPath(ctx);
      SetLineJoinStyle(ctx, join);
      SetLineWidth(ctx, 3.0f);
      BeginSubpathAt(ctx, 50, 50);
      AddLineSegmentTo(ctx, 50 + 20 * d[0], 50 + 20 * d[1]);
      AddLineSegmentTo(ctx, 50 + 20 * d[0] - 15 * d[1], 50 + 20 * d[1] + 15 * d[0]); // left turn
      AddLineSegmentTo(ctx, 50 + 40 * d[0], 50 + 40 * d[1]);                         // sharp right
      StrokeCurrentPath(ctx);
      const RecordedCall s = LastDraw();
      ASSERT_EQ(RecordedCall::Stroke, s.kind);
      EXPECT_EQ(0, BackFacingInStrip(s.paths[0].stroke)) << d[0] << "," << d[1] << " join " << join;
    }

  // A closed outline (the overview strip's: back to its first point) joins all round.
  SetLineJoinStyle(ctx, LineJoinMiter);
  MakeClosedPolygon(ctx, {{10, 10}, {60, 10}, {60, 30}, {10, 30}, {10, 10}});
  StrokeCurrentPath(ctx);
  const RecordedCall s = LastDraw();
  EXPECT_TRUE(s.paths[0].closed);
  EXPECT_EQ(2u * 5u, s.paths[0].stroke.size());
  EXPECT_EQ(0, BackFacingInStrip(s.paths[0].stroke));
}

TEST_F(KitTest, MiterAtRightAnglesBevelBeyondTheLimit)
{
  SetLineWidth(ctx, 2.0f);
  auto join = [&](float x2, float y2) {
    StartPath(ctx);
    BeginSubpathAt(ctx, 0, 50);
    AddLineSegmentTo(ctx, 50, 50);
    AddLineSegmentTo(ctx, x2, y2);
    StrokeCurrentPath(ctx);
    return LastDraw().paths[0];
  };
  // 90 degrees to the left: one pair at the corner, outer vertex on the miter (half-width
  // 1.5 with the fringe) at (51.5, 48.5), inner at (48.5, 51.5).
  RecordedPath right = join(50, 100);
  ASSERT_EQ(4u + 2u + 4u, right.stroke.size());
  EXPECT_NEAR(51.5f, right.stroke[4].x, 1e-4f);
  EXPECT_NEAR(48.5f, right.stroke[4].y, 1e-4f);
  EXPECT_NEAR(48.5f, right.stroke[5].x, 1e-4f);
  EXPECT_NEAR(51.5f, right.stroke[5].y, 1e-4f);
  // Folding back at a few degrees exceeds the miter limit of 10: a bevel of two pairs.
  RecordedPath sharp = join(0, 52);
  EXPECT_EQ(4u + 4u + 4u, sharp.stroke.size());
  // Bevel joins bevel at any real turn, and not on a straight line.
  SetLineJoinStyle(ctx, LineJoinBevel);
  EXPECT_EQ(4u + 4u + 4u, join(50, 100).stroke.size());
  EXPECT_EQ(4u + 2u + 4u, join(100, 50).stroke.size());
}

TEST_F(KitTest, StrokeCrossSectionAndCaps)
{
  SetLineWidth(ctx, 2.0f);
  StartPath(ctx);
  BeginSubpathAt(ctx, 10, 1);
  AddLineSegmentTo(ctx, 110, 1);
  StrokeCurrentPath(ctx);
  const RecordedCall s = LastDraw();
  EXPECT_EQ(2.0f, s.strokeWidth);
  const auto& v = s.paths[0].stroke;
  ASSERT_EQ(8u, v.size());
  // Half-width w/2 + fringe/2 across, u 0 on the right, 1 on the left of the direction.
  EXPECT_FLOAT_EQ(-0.5f, v[0].y);
  EXPECT_FLOAT_EQ(2.5f, v[1].y);
  EXPECT_EQ(0.0f, v[0].u);
  EXPECT_EQ(1.0f, v[1].u);
  // Butt caps: v 0 half a fringe beyond the end, v 1 half a fringe inside.
  EXPECT_FLOAT_EQ(9.5f, v[0].x);
  EXPECT_EQ(0.0f, v[0].v);
  EXPECT_FLOAT_EQ(10.5f, v[2].x);
  EXPECT_EQ(1.0f, v[2].v);
  EXPECT_FLOAT_EQ(110.5f, v[7].x);
  EXPECT_EQ(0.0f, v[7].v);

  // Thinner than the fringe: a fringe wide, alpha by the square of the ratio; none drawn at 0.
  SetLineWidth(ctx, 0.5f);
  SetLineColour(ctx, ColourFromBytes(255, 255, 255, 255));
  StrokeCurrentPath(ctx);
  EXPECT_EQ(1.0f, LastDraw().strokeWidth);
  EXPECT_FLOAT_EQ(0.25f, LastDraw().paint.innerColour.a);
  const size_t before = recorder.Calls().size();
  SetLineWidth(ctx, 0.0f);
  StrokeCurrentPath(ctx);
  SetLineWidth(ctx, -1.0f);
  StrokeCurrentPath(ctx);
  EXPECT_EQ(before, recorder.Calls().size());
}

TEST_F(KitTest, PaintsFollowTheTransformAndTheCompositeMode)
{
  // The spectrogram view's background: translated and scaled along x.
  const int image = CreateImageFromPixels(ctx, 4, 2, 0, std::vector<float>(8, 0.5f).data());
  ASSERT_NE(0, image);
  PushDrawState(ctx);
  SetFillColorMap(ctx, 3);
  VectorPaint p = MakeImagePaint(ctx, 0, 10, 100, 50, 0, image, 0.5f);
  ResetTransform(ctx);
  TranslateTransform(ctx, 25, 0);
  ScaleTransform(ctx, 0.5f, 1);
  StartPath(ctx);
  AddRectangle(ctx, 0, 10, 100, 50);
  SetAreaPaint(ctx, p);
  FillCurrentPath(ctx);
  ResetTransform(ctx);
  PopDrawState(ctx);
  const RecordedCall f = LastDraw();
  EXPECT_EQ(3, f.colorMapImage);
  EXPECT_EQ(image, f.paint.image);
  EXPECT_FLOAT_EQ(25.0f, f.bounds[0]);
  EXPECT_FLOAT_EQ(75.0f, f.bounds[2]);
  // Paint corner (0, 10) lands at (25, 10), its x axis halved.
  EXPECT_FLOAT_EQ(0.5f, f.paint.xform[0]);
  EXPECT_FLOAT_EQ(25.0f, f.paint.xform[4]);
  EXPECT_FLOAT_EQ(10.0f, f.paint.xform[5]);
  EXPECT_FLOAT_EQ(0.5f, f.paint.innerColour.a);
  EXPECT_EQ(VectorBlendOne, f.composite.srcRGB);
  EXPECT_EQ(VectorBlendOneMinusSrcAlpha, f.composite.dstRGB);

  SetCompositeMode(ctx, CompositeLighter);
  StartPath(ctx);
  AddRectangle(ctx, 0, 0, 1, 1);
  FillCurrentPath(ctx);
  const VectorCompositeState c = LastDraw().composite;
  EXPECT_EQ(VectorBlendOne, c.srcRGB);
  EXPECT_EQ(VectorBlendOne, c.dstRGB);
  EXPECT_EQ(VectorBlendOne, c.srcAlpha);
  EXPECT_EQ(VectorBlendOne, c.dstAlpha);
}

TEST_F(KitTest, TexturedQuadIsTwoFrontFacingTriangles)
{
  SetAreaColour(ctx, ColourFromBytes(10, 20, 30, 255));
  TranslateTransform(ctx, 100, 0);
  const double corners[8] = {0, 0, 4, 0, 4, 4, 0, 4};
  DrawTexturedQuad(ctx, corners, 9);
  RecordedCall t = LastDraw();
  ASSERT_EQ(RecordedCall::Triangles, t.kind);
  ASSERT_EQ(6u, t.vertices.size());
  const float expect[6][4] = {{100, 0, 0, 0}, {104, 4, 1, 1}, {104, 0, 1, 0},
                              {100, 0, 0, 0}, {100, 4, 0, 1}, {104, 4, 1, 1}};
  for (int i = 0; i < 6; ++i)
  {
    EXPECT_EQ(expect[i][0], t.vertices[i].x) << i;
    EXPECT_EQ(expect[i][1], t.vertices[i].y) << i;
    EXPECT_EQ(expect[i][2], t.vertices[i].u) << i;
    EXPECT_EQ(expect[i][3], t.vertices[i].v) << i;
  }
  EXPECT_GT(0.0f, SignedArea2(t.vertices[0], t.vertices[1], t.vertices[2]));
  EXPECT_GT(0.0f, SignedArea2(t.vertices[3], t.vertices[4], t.vertices[5]));
  EXPECT_EQ(9, t.paint.image);
  EXPECT_FLOAT_EQ(20 / 255.0f, t.paint.innerColour.g);

  // A negative image keeps the fill paint's own.
  SetAreaPaint(ctx, MakeImagePaint(ctx, 0, 0, 1, 1, 0, 4, 1));
  DrawTexturedQuad(ctx, corners, -1);
  EXPECT_EQ(4, LastDraw().paint.image);
}

TEST_F(KitTest, ImagesAreRefusedOrReleasedOnce)
{
  const unsigned char rgba[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  EXPECT_EQ(0, CreateImageFromPixels(ctx, 2, 1, SingleFloatChannel, rgba));
  EXPECT_EQ(0, CreateImageFromPixels(ctx, 0, 1, 0, rgba));
  const int bytes = CreateImageFromPixels(ctx, 2, 1, NearestSampling, rgba);
  ASSERT_NE(0, bytes);
  EXPECT_EQ(NearestSampling, recorder.Texture(bytes)->imageFlags);

  const float values[3] = {0.25f, 0.5f, 1.0f};
  const int floats = CreateImageFromPixels(ctx, 1, 3, 0, values);
  ASSERT_NE(0, floats);
  EXPECT_EQ(SingleFloatChannel, recorder.Texture(floats)->imageFlags);
  const float newer[3] = {1, 2, 3};
  EXPECT_EQ(1, ReplaceImagePixels(ctx, floats, newer));
  EXPECT_EQ(3.0f, recorder.Texture(floats)->floats[2]);

  int w = -1, h = -1;
  EXPECT_EQ(1, QueryImageSize(ctx, floats, &w, &h));
  EXPECT_EQ(1, w);
  EXPECT_EQ(3, h);
  EXPECT_EQ(1, ReleaseImage(ctx, floats));
  EXPECT_EQ(0, ReleaseImage(ctx, floats));
  EXPECT_EQ(0, QueryImageSize(ctx, floats, &w, &h));
  EXPECT_EQ(0, w);
  EXPECT_EQ(0, h);
  EXPECT_EQ(0, ReplaceImagePixels(ctx, floats, newer));
  EXPECT_EQ(0, ReleaseImage(ctx, 12345));
}

namespace
{
struct GlyphBox
{
  float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
};

GlyphBox BoxOf(const RecordedCall& t)
{
  GlyphBox b;
  for (const VectorVertex& v : t.vertices)
  {
    b.x0 = std::min(b.x0, v.x);
    b.y0 = std::min(b.y0, v.y);
    b.x1 = std::max(b.x1, v.x);
    b.y1 = std::max(b.y1, v.y);
  }
  return b;
}
} // namespace

TEST_F(KitTest, TextIsLaidOutYUpAndAligned)
{
  ASSERT_EQ(0, LoadFontFile(ctx, "font", kFont.c_str()));
  EXPECT_EQ(0, LoadFontFile(ctx, "font", "/nonexistent.ttf")); // the name keeps its font
  EXPECT_EQ(-1, LoadFontFile(ctx, "other", "/nonexistent.ttf"));
  EXPECT_EQ(-1, LoadFontFile(ctx, "not a font", (std::string(VORANDEL_SOURCE_DIR) + "/resources/dummy.txt").c_str()));
  SelectFontByName(ctx, "font");
  SetTextSize(ctx, 14.0f);

  // Left and baseline: the advance as returned; quads upright (texture top at the top).
  const float advance = DrawTextAt(ctx, 50, 50, "0dB") - 50;
  EXPECT_GT(advance, 14.0f);
  EXPECT_LT(advance, 40.0f);
  const RecordedCall left = LastDraw();
  ASSERT_EQ(3u * 6u, left.vertices.size());
  EXPECT_GT(0.0f, SignedArea2(left.vertices[0], left.vertices[1], left.vertices[2]));
  for (size_t i = 0; i < left.vertices.size(); i += 6)
  {
    const VectorVertex bottomLeft = left.vertices[i], topLeft = left.vertices[i + 4];
    EXPECT_GT(topLeft.y, bottomLeft.y);
    EXPECT_LT(topLeft.v, bottomLeft.v);
  }

  struct Case
  {
    int align;
    float expectX0;    // where the text's advance box starts
    float returnedEnd; // DrawTextAt's result
  };
  const Case cases[] = {
      {TextAlignLeft | TextAlignBottom, 100, 100 + advance},
      {TextAlignCentre | TextAlignBottom, 100 - advance / 2, 100 + advance / 2},
      {TextAlignRight | TextAlignBottom, 100 - advance, 100},
      {TextAlignRight | TextAlignLeft | TextAlignCentre | TextAlignBottom, 100, 100 + advance},
      {TextAlignRight | TextAlignCentre | TextAlignBottom, 100 - advance, 100},
  };
  for (const Case& c : cases)
  {
    SetTextAnchor(ctx, c.align);
    EXPECT_FLOAT_EQ(c.returnedEnd, DrawTextAt(ctx, 100, 20, "0dB")) << c.align;
    const GlyphBox b = BoxOf(LastDraw());
    // Bottom-aligned at y 20: wholly above it on screen (y-up).
    EXPECT_GE(b.y0, 20.0f - 1.0f) << c.align;
    EXPECT_GT(b.y1, 28.0f) << c.align;
    EXPECT_NEAR(c.expectX0, b.x0, 2.0f) << c.align;
    EXPECT_NEAR(c.expectX0 + advance, b.x1, 2.0f) << c.align;
  }

  // Vertical precedence top > middle > baseline > bottom; the glyph box moves down in that order.
  auto boxTop = [&](int align) {
    SetTextAnchor(ctx, TextAlignLeft | align);
    DrawTextAt(ctx, 10, 50, "0");
    return BoxOf(LastDraw());
  };
  const GlyphBox top = boxTop(TextAlignTop | TextAlignMiddle | TextAlignBottom | TextAlignBaseline);
  const GlyphBox middle = boxTop(TextAlignMiddle | TextAlignBottom | TextAlignBaseline);
  const GlyphBox baseline = boxTop(TextAlignBaseline | TextAlignBottom);
  const GlyphBox bottom = boxTop(TextAlignBottom);
  EXPECT_LE(top.y1, 50.0f + 1.0f);
  EXPECT_NEAR(50.0f, (middle.y0 + middle.y1) / 2, 3.0f);
  EXPECT_NEAR(50.0f, baseline.y0, 1.0f); // "0" sits on the baseline
  EXPECT_GT(bottom.y0, 50.0f);
  EXPECT_LT(top.y1, middle.y1);
  EXPECT_LT(middle.y1, baseline.y1);
  EXPECT_LT(baseline.y1, bottom.y1);

  // No font or no text: nothing drawn, x returned.
  const size_t before = recorder.Calls().size();
  SelectFontByName(ctx, "missing");
  EXPECT_EQ(5.0f, DrawTextAt(ctx, 5, 5, "x"));
  SelectFontByName(ctx, "font");
  EXPECT_EQ(5.0f, DrawTextAt(ctx, 5, 5, ""));
  EXPECT_EQ(before, recorder.Calls().size());
}

TEST_F(KitTest, FullAtlasSkipsGlyphsAndStartsAgainNextFrame)
{
  ASSERT_LE(0, LoadFontFile(ctx, "font", kFont.c_str()));
  SelectFontByName(ctx, "font");
  size_t drawnFirst = 0, drawnLast = 0;
  for (int i = 0; i < 3000; ++i)
  {
    SetTextSize(ctx, 8.0f + i * 0.1f); // every size is a new glyph
    recorder.ClearCalls();
    DrawTextAt(ctx, 0, 0, "W");
    const size_t drawn = recorder.DrawCalls().size();
    if (i == 0) drawnFirst = drawn;
    drawnLast = drawn;
  }
  EXPECT_EQ(1u, drawnFirst);
  EXPECT_EQ(0u, drawnLast); // full: skipped
  FinishFrame(ctx);
  StartFrame(ctx, 200, 100, 1.0f);
  SelectFontByName(ctx, "font");
  SetTextSize(ctx, 300.0f);
  recorder.ClearCalls();
  DrawTextAt(ctx, 0, 0, "W");
  EXPECT_EQ(1u, recorder.DrawCalls().size());
  FinishFrame(ctx);
  // The new glyph's texels went up; the atlas stays within 512 x 512.
  const RecordedCall& up = recorder.Calls()[recorder.Calls().size() - 2];
  ASSERT_EQ(RecordedCall::UpdateTexture, up.kind);
  EXPECT_LE(up.x + up.width, 512);
  EXPECT_LE(up.y + up.height, 512);
  EXPECT_GT(up.height, 150);
}
