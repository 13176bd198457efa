// The graph renderer against a real OpenGL context (Mesa under Xvfb): frames drawn into a GPU
// bitmap with colour and stencil and read back with glReadPixels. Skips without a display.
#include <gtest/gtest.h>

#include "tests/editor/GlDriverKeepAlive.h"
#include "tests/editor/NoViewEvents.h"
#include "tests/vg/PathFixtures.h"

#include "editor/LICE_GLBitmap.h"
#include "graphs/renderer/GraphRenderer.h"
#include "platform/base/ViewCoordinates.h"
#include "platform/lice/LICE_Draw.h"
#include "platform/vg/VectorKit.h"
#include "platform/window/GlCapabilities.h"
#include "platform/window/GlxView.h"
#include "platform/window/HostWindow.h"

#include <GL/glew.h>

#include <functional>
#include <string>
#include <vector>

namespace
{
constexpr int kW = 64;
constexpr int kH = 48;
constexpr int kGraphFlags = EdgeAntialiasing | StrokeStencilPass | SkipConvexFringes; // the graph's 11
const std::string kFont = std::string(VORANDEL_SOURCE_DIR) + "/resources/font.ttf";

struct Rgba
{
  int r, g, b, a;
};

// The framebuffer read back. The compositor shows its first row at the control's top, so
// framebuffer row r is the control's editor row r; At takes canvas coordinates (y up), and
// canvas row [y, y + 1) is the editor row whose top edge is at canvas y + 1.
struct Pixels
{
  int w = 0, h = 0;
  std::vector<unsigned char> bytes;
  Rgba At(int x, int y) const
  {
    const int row = int(EditorYFromCanvasY(float(y + 1), float(h)));
    const unsigned char* p = &bytes[(size_t(row) * size_t(w) + size_t(x)) * 4];
    return {p[0], p[1], p[2], p[3]};
  }
  bool Lit(int x, int y) const { return At(x, y).r > 0; }
  int LitCount() const
  {
    int n = 0;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) n += Lit(x, y);
    return n;
  }
};

class RendererTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    if (!HostDisplayAvailable()) GTEST_SKIP() << "no X display";
    KeepGlDriverLoaded();
    ASSERT_TRUE(host.Create(kW, kH, "graph renderer test"));
    ASSERT_TRUE(view.Create(host.WindowId(), kW, kH, &events));
    GlCapabilities caps;
    ASSERT_TRUE(QueryGlCapabilities(&caps));
    ASSERT_TRUE(caps.SufficientForEditor());
    ASSERT_TRUE(bitmap.SetDimensions(kW, kH));
    ASSERT_TRUE(bitmap.HasStencil());
  }
  void TearDown() override
  {
    DestroyVectorContext(ctx);
    SetHiddenGlExtensionsForTesting(nullptr);
    SetGraphRendererShaderFaultForTesting(nullptr);
    view.RestoreHostContext();
  }

  void Make(int flags)
  {
    DestroyVectorContext(ctx);
    ctx = CreateGraphRenderer(flags);
    ASSERT_NE(nullptr, ctx);
  }

  // One frame on a black bitmap, as the graph draws it.
  Pixels Frame(const std::function<void()>& draw)
  {
    ClearBitmap(&bitmap, 0xff000000u);
    StartFrame(ctx, kW, kH, 1.0f);
    draw();
    FinishFrame(ctx);
    Pixels px;
    px.w = kW;
    px.h = kH;
    px.bytes.resize(size_t(kW) * kH * 4);
    glReadPixels(0, 0, kW, kH, GL_RGBA, GL_UNSIGNED_BYTE, px.bytes.data());
    return px;
  }

  void FillPolygon(const std::vector<std::pair<float, float>>& pts, VectorColour colour)
  {
    MakeClosedPolygon(ctx, pts);
    SetAreaColour(ctx, colour);
    FillCurrentPath(ctx);
  }

  HostWindow host;
  NoViewEvents events;
  GlxView view;
  LICE_GL_SysBitmap bitmap;
  VectorContext* ctx = nullptr;
};

const VectorColour kRed = {1, 0, 0, 1};
} // namespace

TEST_F(RendererTest, ConvexQuadCoversExactlyItsPixels)
{
  Make(kGraphFlags);
  for (bool clockwise : {false, true})
  {
    const Pixels px = Frame([&] {
      if (clockwise)
        FillPolygon({{10, 10}, {10, 20}, {20, 20}, {20, 10}}, kRed);
      else
        FillPolygon({{10, 10}, {20, 10}, {20, 20}, {10, 20}}, kRed);
    });
    int wrong = 0;
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x)
      {
        const bool inside = x >= 10 && x < 20 && y >= 10 && y < 20;
        const Rgba c = px.At(x, y);
        wrong += inside ? !(c.r == 255 && c.g == 0 && c.b == 0) : !(c.r == 0 && c.g == 0 && c.b == 0);
      }
    EXPECT_EQ(0, wrong) << (clockwise ? "clockwise" : "counter-clockwise");
  }
}

TEST_F(RendererTest, BowtieTakesTheStencilPathWithFringesOutside)
{
  Make(kGraphFlags);
  const Pixels px = Frame([&] { FillPolygon({{10, 10}, {40, 40}, {40, 10}, {10, 40}}, kRed); });
  // Both lobes (left and right of the crossing at (25, 25)) are filled: non-zero rule.
  EXPECT_EQ(255, px.At(13, 25).r);
  EXPECT_EQ(255, px.At(36, 25).r);
  // Above and below the crossing lies outside.
  EXPECT_EQ(0, px.At(25, 14).r);
  EXPECT_EQ(0, px.At(25, 35).r);
  // The vertical edges at x = 10 and 40 are antialiased outward: the pixel just outside an
  // edge is partly covered, the one beyond the fringe not at all.
  const int outsideLeft = px.At(9, 25).r, outsideRight = px.At(40, 25).r;
  EXPECT_GT(outsideLeft, 0);
  EXPECT_LT(outsideLeft, 255);
  EXPECT_GT(outsideRight, 0);
  EXPECT_LT(outsideRight, 255);
  EXPECT_EQ(0, px.At(7, 25).r);
  EXPECT_EQ(0, px.At(42, 25).r);
  // A diagonal edge of a lobe gets a fringe too.
  int partial = 0;
  for (int x = 0; x < kW; ++x)
    for (int y = 0; y < kH; ++y) partial += px.At(x, y).r > 0 && px.At(x, y).r < 255;
  EXPECT_GT(partial, 60);
}

TEST_F(RendererTest, TwoPixelStrokeAtYOneCoversTheTwoBottomRows)
{
  Make(kGraphFlags);
  const Pixels px = Frame([&] {
    SetLineWidth(ctx, 2.0f);
    SetLineColour(ctx, kRed);
    StartPath(ctx);
    BeginSubpathAt(ctx, -10, 1);
    AddLineSegmentTo(ctx, kW + 10, 1);
    StrokeCurrentPath(ctx);
  });
  int wrong = 0;
  for (int x = 0; x < kW; ++x)
  {
    wrong += px.At(x, 0).r != 255;
    wrong += px.At(x, 1).r != 255;
    wrong += px.At(x, 2).r != 0;
  }
  EXPECT_EQ(0, wrong);
}

TEST_F(RendererTest, MiterAtRightAnglesAndBevelAtASharpOne)
{
  Make(kGraphFlags);
  auto corner = [&](float x2, float y2, int join) {
    return Frame([&] {
      SetLineWidth(ctx, 6.0f);
      SetLineJoinStyle(ctx, join);
      SetLineColour(ctx, kRed);
      StartPath(ctx);
      BeginSubpathAt(ctx, 5, 20);
      AddLineSegmentTo(ctx, 30, 20);
      AddLineSegmentTo(ctx, x2, y2);
      StrokeCurrentPath(ctx);
    });
  };
  // Right turn down from (30, 20): the outer corner square up to (33, 23) is filled by the
  // miter, and cut off by a bevel.
  const Pixels miter = corner(30, 0, LineJoinMiter);
  EXPECT_EQ(255, miter.At(32, 22).r);
  const Pixels bevel = corner(30, 0, LineJoinBevel);
  EXPECT_EQ(0, bevel.At(32, 22).r);
  EXPECT_EQ(255, bevel.At(30, 21).r);
  // Folding back at a sharp angle the miter would reach far past the corner: bevelled.
  const Pixels sharp = corner(5, 24, LineJoinMiter);
  EXPECT_EQ(255, sharp.At(29, 21).r);
  EXPECT_EQ(0, sharp.At(32, 21).r);
  EXPECT_EQ(0, sharp.At(40, 21).r);
  // Overlapping parts of one translucent stroke are covered once (stencil pass).
  const Pixels once = Frame([&] {
    SetLineWidth(ctx, 6.0f);
    SetLineColour(ctx, {1, 0, 0, 0.5f});
    StartPath(ctx);
    BeginSubpathAt(ctx, 5, 20);
    AddLineSegmentTo(ctx, 30, 20);
    AddLineSegmentTo(ctx, 8, 22);
    StrokeCurrentPath(ctx);
  });
  EXPECT_NEAR(128, once.At(15, 21).r, 2);
}

TEST_F(RendererTest, TextIsUprightAboveABottomAnchorAndAlignedByItsAdvance)
{
  Make(kGraphFlags);
  ASSERT_LE(0, LoadFontFile(ctx, "font", kFont.c_str()));
  float end = 0;
  auto lit = [&](int align, const char* text) {
    return Frame([&] {
      SelectFontByName(ctx, "font");
      SetTextSize(ctx, 20.0f);
      SetTextAnchor(ctx, align);
      SetAreaColour(ctx, {1, 1, 1, 1});
      end = DrawTextAt(ctx, 32, 10, text);
    });
  };
  struct Box
  {
    int x0 = 1000, y0 = 1000, x1 = -1, y1 = -1;
  };
  auto boxOf = [](const Pixels& px) {
    Box b;
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x)
        if (px.Lit(x, y))
        {
          b.x0 = std::min(b.x0, x);
          b.y0 = std::min(b.y0, y);
          b.x1 = std::max(b.x1, x);
          b.y1 = std::max(b.y1, y);
        }
    return b;
  };

  const Pixels t = lit(TextAlignLeft | TextAlignBottom, "T");
  const Box tb = boxOf(t);
  ASSERT_GE(tb.x1, 0) << "nothing drawn";
  EXPECT_GE(tb.y0, 10); // wholly above the anchor on screen
  // Upright: the T's bar is its widest row and lies at the top.
  int widestRow = -1, widest = 0;
  for (int y = tb.y0; y <= tb.y1; ++y)
  {
    int n = 0;
    for (int x = tb.x0; x <= tb.x1; ++x) n += t.At(x, y).r > 128;
    if (n > widest) widest = n, widestRow = y;
  }
  EXPECT_GE(widestRow, tb.y1 - 2);

  const Box left = boxOf(lit(TextAlignLeft | TextAlignBottom, "00"));
  const float advance = end - 32;
  const Box centre = boxOf(lit(TextAlignCentre | TextAlignBottom, "00"));
  EXPECT_FLOAT_EQ(32 + advance / 2, end);
  const Box right = boxOf(lit(TextAlignRight | TextAlignBottom, "00"));
  EXPECT_FLOAT_EQ(32.0f, end);
  EXPECT_NEAR(advance / 2, left.x0 - centre.x0, 1.0);
  EXPECT_NEAR(advance / 2, centre.x0 - right.x0, 1.0);
  EXPECT_GE(left.x0, 32);
  EXPECT_LE(right.x1, 32);
}

TEST_F(RendererTest, AtlasFillsAndResetsUnderThousandsOfSizes)
{
  Make(kGraphFlags);
  ASSERT_LE(0, LoadFontFile(ctx, "font", kFont.c_str()));
  for (int frame = 0; frame < 6; ++frame)
    Frame([&] {
      SelectFontByName(ctx, "font");
      for (int i = 0; i < 500; ++i)
      {
        SetTextSize(ctx, 6.0f + (frame * 500 + i) * 0.05f);
        DrawTextAt(ctx, 2, 2, "8");
      }
    });
  // Drawing goes on normally afterwards.
  const Pixels px = Frame([&] {
    SelectFontByName(ctx, "font");
    SetTextSize(ctx, 30.0f);
    SetAreaColour(ctx, {1, 1, 1, 1});
    DrawTextAt(ctx, 10, 10, "8");
  });
  EXPECT_GT(px.LitCount(), 30);
}

TEST_F(RendererTest, ColourMapTurnsFloatsIntoTheMapsColours)
{
  Make(kGraphFlags);
  const float values[4] = {0.1f, 0.35f, 0.6f, 0.9f};
  const int image = CreateImageFromPixels(ctx, 4, 1, NearestSampling, values);
  ASSERT_NE(0, image);
  const unsigned char map[16] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};
  const int colourMap = CreateImageFromPixels(ctx, 4, 1, NearestSampling, map);
  ASSERT_NE(0, colourMap);

  auto draw = [&](float alpha, int paintImage) {
    return Frame([&] {
      PushDrawState(ctx);
      SetFillColorMap(ctx, colourMap);
      StartPath(ctx);
      AddRectangle(ctx, 0, 0, 40, 10);
      SetAreaPaint(ctx, MakeImagePaint(ctx, 0, 0, 40, 10, 0, paintImage, alpha));
      FillCurrentPath(ctx);
      PopDrawState(ctx);
      // After the pop, the colour map itself as a plain image: unit 0 must really hold it,
      // although the mapped fill had it bound on unit 1.
      StartPath(ctx);
      AddRectangle(ctx, 0, 20, 40, 10);
      SetAreaPaint(ctx, MakeImagePaint(ctx, 0, 20, 40, 10, 0, colourMap, 1));
      FillCurrentPath(ctx);
    });
  };
  const Pixels px = draw(1.0f, image);
  const Rgba expect[4] = {{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}, {255, 255, 255, 255}};
  for (int band = 0; band < 4; ++band)
  {
    const Rgba c = px.At(band * 10 + 5, 5), plain = px.At(band * 10 + 5, 25);
    EXPECT_EQ(expect[band].r, c.r) << band;
    EXPECT_EQ(expect[band].g, c.g) << band;
    EXPECT_EQ(expect[band].b, c.b) << band;
    EXPECT_EQ(expect[band].r, plain.r) << band;
    EXPECT_EQ(expect[band].g, plain.g) << band;
    EXPECT_EQ(expect[band].b, plain.b) << band;
  }
  // At half opacity the raw value still picks the colour, which then takes the alpha: white
  // at half, not the colour half-way down the map.
  const Pixels half = draw(0.5f, image);
  EXPECT_NEAR(128, half.At(35, 5).r, 1);
  EXPECT_NEAR(128, half.At(35, 5).g, 1);
  EXPECT_NEAR(128, half.At(35, 5).b, 1);

  GLint useColormap = -1;
  GLint program = 0;
  for (GLuint name = 1; name < 64 && !program; ++name)
    if (glIsProgram(name) && glGetUniformLocation(name, "useColormap") >= 0) program = GLint(name);
  ASSERT_NE(0, program);
  GLfloat value = -1;
  glGetUniformfv(GLuint(program), glGetUniformLocation(GLuint(program), "useColormap"), &value);
  (void) useColormap;
  EXPECT_EQ(0.0f, value);

  // An update keeps the float format.
  const float newer[4] = {0.9f, 0.6f, 0.35f, 0.1f};
  EXPECT_EQ(1, ReplaceImagePixels(ctx, image, newer));
  glBindTexture(GL_TEXTURE_2D, GLTextureOfImage(ctx, image));
  GLint format = 0;
  glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_INTERNAL_FORMAT, &format);
  glBindTexture(GL_TEXTURE_2D, 0);
  EXPECT_EQ(GL_R32F, format);
  const Pixels swapped = draw(1.0f, image);
  EXPECT_EQ(255, swapped.At(35, 5).r);
  EXPECT_EQ(0, swapped.At(35, 5).g);
}

TEST_F(RendererTest, ColourMapAlsoTakesASolidFillsRed)
{
  Make(kGraphFlags);
  const unsigned char map[16] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};
  const int colourMap = CreateImageFromPixels(ctx, 4, 1, NearestSampling, map);
  ASSERT_NE(0, colourMap);
  // Red 0.6 falls in the third entry (blue); at half alpha the same entry, at half strength.
  const Pixels px = Frame([&] {
    SetFillColorMap(ctx, colourMap);
    FillPolygon({{0, 0}, {20, 0}, {20, 10}, {0, 10}}, {0.6f, 0, 0, 1});
    FillPolygon({{0, 20}, {20, 20}, {20, 30}, {0, 30}}, {0.6f, 0, 0, 0.5f});
  });
  const Rgba opaque = px.At(10, 5), half = px.At(10, 25);
  EXPECT_EQ(0, opaque.r);
  EXPECT_EQ(0, opaque.g);
  EXPECT_EQ(255, opaque.b);
  EXPECT_EQ(0, half.r);
  EXPECT_NEAR(128, half.b, 1);
}

TEST_F(RendererTest, ColourMapZeroOrUnknownDrawsAsWithout)
{
  Make(EdgeAntialiasing); // with convex fringes, where every pixel of the edge counts
  auto tri = [&](int map) {
    return Frame([&] {
      SetFillColorMap(ctx, map);
      FillPolygon({{5, 5}, {50, 12}, {20, 40}}, {0.2f, 0.6f, 1.0f, 0.8f});
    });
  };
  const Pixels plain = tri(0);
  EXPECT_EQ(plain.bytes, tri(4242).bytes);
  int partial = 0;
  for (size_t i = 0; i < plain.bytes.size(); i += 4) partial += plain.bytes[i + 2] > 0 && plain.bytes[i + 2] < 204;
  EXPECT_GT(partial, 20); // the fringes are there
}

TEST_F(RendererTest, ImagesDeletedOnceAndUnknownSizesZero)
{
  Make(kGraphFlags);
  const unsigned char white[4] = {255, 255, 255, 255};
  const int image = CreateImageFromPixels(ctx, 1, 1, NearestSampling, white);
  ASSERT_NE(0, image);
  EXPECT_NE(0u, GLTextureOfImage(ctx, image));
  EXPECT_EQ(1, ReleaseImage(ctx, image));
  EXPECT_EQ(0, ReleaseImage(ctx, image));
  int w = -1, h = -1;
  EXPECT_EQ(0, QueryImageSize(ctx, image, &w, &h));
  EXPECT_EQ(0, w);
  EXPECT_EQ(0, h);
  EXPECT_EQ(0u, GLTextureOfImage(ctx, image));
  // The freed slot is taken again under a new id.
  const int next = CreateImageFromPixels(ctx, 2, 3, 0, std::vector<unsigned char>(24, 9).data());
  EXPECT_GT(next, image);
  EXPECT_EQ(1, QueryImageSize(ctx, next, &w, &h));
  EXPECT_EQ(2, w);
  EXPECT_EQ(3, h);

  // The graph's point: a textured quad of a 1 x 1 white image shows the fill colour.
  const Pixels px = Frame([&] {
    const int point = CreateImageFromPixels(ctx, 1, 1, NearestSampling, white);
    SetAreaColour(ctx, {0, 1, 0, 1});
    const double corners[8] = {30, 30, 34, 30, 34, 34, 30, 34};
    DrawTexturedQuad(ctx, corners, point);
  });
  EXPECT_EQ(255, px.At(31, 31).g);
  EXPECT_EQ(255, px.At(33, 33).g);
  EXPECT_EQ(0, px.At(35, 31).g);
}

TEST_F(RendererTest, StateIsBackForTheCompositorAfterTheFlush)
{
  Make(kGraphFlags);
  ASSERT_LE(0, LoadFontFile(ctx, "font", kFont.c_str()));
  const int colourMap = CreateImageFromPixels(ctx, 2, 1, NearestSampling, std::vector<unsigned char>(8, 255).data());
  const int image = CreateImageFromPixels(ctx, 2, 2, 0, std::vector<float>(4, 0.5f).data());
  Frame([&] {
    SetFillColorMap(ctx, colourMap);
    StartPath(ctx);
    AddRectangle(ctx, 0, 0, 10, 10);
    SetAreaPaint(ctx, MakeImagePaint(ctx, 0, 0, 10, 10, 0, image, 1));
    FillCurrentPath(ctx);
    FillPolygon({{10, 10}, {40, 40}, {40, 10}, {10, 40}}, kRed);
    SetLineWidth(ctx, 3);
    StrokeCurrentPath(ctx);
    SelectFontByName(ctx, "font");
    DrawTextAt(ctx, 5, 5, "Hz");
  });
  auto integer = [](GLenum what) {
    GLint v = -1;
    glGetIntegerv(what, &v);
    return v;
  };
  EXPECT_EQ(0, integer(GL_CURRENT_PROGRAM));
  EXPECT_EQ(0, integer(GL_ARRAY_BUFFER_BINDING));
  EXPECT_EQ(0, integer(GL_PIXEL_UNPACK_BUFFER_BINDING));
  EXPECT_EQ(GL_TEXTURE0, integer(GL_ACTIVE_TEXTURE));
  EXPECT_EQ(0, integer(GL_TEXTURE_BINDING_2D));
  EXPECT_EQ(4, integer(GL_UNPACK_ALIGNMENT));
  EXPECT_EQ(0, integer(GL_UNPACK_ROW_LENGTH));
  EXPECT_FALSE(glIsEnabled(GL_CULL_FACE));
  EXPECT_FALSE(glIsEnabled(GL_STENCIL_TEST));
  EXPECT_FALSE(glIsEnabled(GL_SCISSOR_TEST));
  for (GLuint attr = 0; attr < 2; ++attr)
  {
    GLint on = -1;
    glGetVertexAttribiv(attr, GL_VERTEX_ATTRIB_ARRAY_ENABLED, &on);
    EXPECT_EQ(0, on) << attr;
  }
  glActiveTexture(GL_TEXTURE1);
  EXPECT_EQ(0, integer(GL_TEXTURE_BINDING_2D));
  glActiveTexture(GL_TEXTURE0);
}

TEST_F(RendererTest, GLErrorsArePrintedWithTheStep)
{
  Make(kGraphFlags | GLErrorChecks);
  testing::internal::CaptureStdout();
  Frame([&] {
    FillPolygon({{10, 10}, {20, 10}, {20, 20}, {10, 20}}, kRed);
    glEnable(0xdead); // GL_INVALID_ENUM before the flush draws the fill
  });
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_NE(std::string::npos, out.find("Error 00000500 after convex fill\n")) << out;
  // Without the flag nothing is read or printed.
  Make(kGraphFlags);
  testing::internal::CaptureStdout();
  Frame([&] {
    FillPolygon({{10, 10}, {20, 10}, {20, 20}, {10, 20}}, kRed);
    glEnable(0xdead);
  });
  EXPECT_EQ("", testing::internal::GetCapturedStdout());
  while (glGetError() != GL_NO_ERROR) {}
}

TEST_F(RendererTest, AShaderThatDoesNotBuildLeavesNoContextAndLogsOnce)
{
  SetGraphRendererShaderFaultForTesting("this is not GLSL");
  testing::internal::CaptureStdout();
  EXPECT_EQ(nullptr, CreateGraphRenderer(kGraphFlags));
  EXPECT_EQ(nullptr, CreateGraphRenderer(kGraphFlags)); // the graph's next frame tries again
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(0u, out.find("Shader shader/frag error:\n")) << out;
  EXPECT_EQ(std::string::npos, out.find("Shader", 1)) << out;
  SetGraphRendererShaderFaultForTesting(nullptr);
  Make(kGraphFlags);
}

TEST_F(RendererTest, WithoutRedTexturesAlphaFallsBackAndFloatsAreRefused)
{
  SetHiddenGlExtensionsForTesting("GL_ARB_texture_rg");
  Make(kGraphFlags);
  EXPECT_EQ(0, CreateImageFromPixels(ctx, 2, 1, 0, std::vector<float>(2, 0.5f).data()));
  ASSERT_LE(0, LoadFontFile(ctx, "font", kFont.c_str()));
  const Pixels px = Frame([&] {
    SelectFontByName(ctx, "font");
    SetTextSize(ctx, 30.0f);
    SetAreaColour(ctx, {1, 1, 1, 1});
    DrawTextAt(ctx, 10, 10, "8");
  });
  EXPECT_GT(px.LitCount(), 30); // the atlas works as luminance
  EXPECT_LT(px.LitCount(), 600);
}
