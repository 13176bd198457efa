// One frame of the plug-in's graph (456 x 200: three 256-point curves, the first filled under
// its line, the grid lines of both axes, about 30 labels, the legend and the separator) drawn
// with the vector kit, through the OpenGL renderer into a GPU bitmap (glFinish included, so
// under Mesa's llvmpipe it is the whole cost of a frame), and through the recording backend
// (the core's geometry and text layout alone). The editor draws 25 frames a second: the goal
// is a GL frame well under 40 ms.
#include "editor/LICE_GLBitmap.h"
#include "graphs/renderer/GraphRenderer.h"
#include "platform/base/ViewCoordinates.h"
#include "platform/lice/LICE_Draw.h"
#include "platform/vg/VectorKit.h"
#include "platform/vg/VectorRecorder.h"
#include "platform/window/GlCapabilities.h"
#include "platform/window/GlxView.h"
#include "platform/window/HostWindow.h"
#include "tests/editor/NoViewEvents.h"

#include <GL/glew.h>
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <string>

namespace
{
constexpr int kW = 456;
constexpr int kH = 200;
constexpr int kPoints = 256;
const std::string kFont = std::string(VORANDEL_SOURCE_DIR) + "/resources/font.ttf";

double CurveY(int curve, int i, int frame)
{
  return kH * (0.45 + 0.3 * std::sin(i * 0.07 + curve * 1.3 + frame * 0.1) + 0.05 * std::sin(i * 0.9));
}

void Label(VectorContext* ctx, const char* text, int align, float x, float y)
{
  PushDrawState(ctx);
  SetTextSize(ctx, 14.0f);
  SelectFontByName(ctx, "font");
  SetTextBlur(ctx, 0.0f);
  SetTextAnchor(ctx, align);
  SetAreaColour(ctx, ColourFromBytes(200, 200, 200, 255));
  DrawTextAt(ctx, x, y, text);
  PopDrawState(ctx);
}

void Line(VectorContext* ctx, float x0, float y0, float x1, float y1)
{
  StartPath(ctx);
  BeginSubpathAt(ctx, x0, y0);
  AddLineSegmentTo(ctx, x1, y1);
  StrokeCurrentPath(ctx);
}

// The graph's frame, in its order: grid lines, curves (fill then line), labels, legend,
// separator.
void DrawGraphFrame(VectorContext* ctx, int frame)
{
  StartFrame(ctx, kW, kH, 1.0f);
  static const char* const freqs[] = {"", "50Hz", "100Hz", "200Hz", "500Hz", "1KHz", "2KHz", "5KHz", "10KHz", "20KHz", ""};
  static const char* const dbs[] = {"", "-100dB", "-80dB", "-60dB", "-40dB", "-20dB", "0dB"};
  PushDrawState(ctx);
  SetLineWidth(ctx, 1.0f);
  SetLineColour(ctx, ColourFromBytes(48, 48, 48, 255));
  for (int i = 1; i < 10; ++i) Line(ctx, kW * i / 10.0f, 0, kW * i / 10.0f, kH);
  for (int i = 1; i < 6; ++i) Line(ctx, 0, kH * i / 6.0f, kW, kH * i / 6.0f);
  PopDrawState(ctx);

  PushDrawState(ctx);
  for (int c = 0; c < 3; ++c)
  {
    PushDrawState(ctx);
    SetLineWidth(ctx, c == 0 ? 1.0f : 2.0f);
    SetLineColour(ctx, ColourFromBytes(64, 64 + 60 * c, 255, 255));
    SetAreaColour(ctx, ColourFromBytes(64, 64, 255, 80));
    if (c == 0)
    {
      // Fill under the curve: quadrilaterals at least 2 pixels wide, one pixel into the next.
      double px = -1, py = 0;
      for (int i = 0; i < kPoints; ++i)
      {
        const double x = kW * i / double(kPoints - 1), y = CurveY(c, i, frame);
        if (px < 0) { px = x; py = y; continue; }
        if (i != kPoints - 1 && x - px < 2) continue;
        StartPath(ctx);
        BeginSubpathAt(ctx, float(px), float(py));
        AddLineSegmentTo(ctx, float(x + 1), float(y));
        AddLineSegmentTo(ctx, float(x + 1), 0);
        AddLineSegmentTo(ctx, float(px), 0);
        CloseSubpath(ctx);
        FillCurrentPath(ctx);
        px = x;
        py = y;
      }
    }
    StartPath(ctx);
    for (int i = 0; i < kPoints; ++i)
    {
      const float x = kW * i / float(kPoints - 1), y = float(CurveY(c, i, frame));
      if (i == 0) BeginSubpathAt(ctx, x, y);
      AddLineSegmentTo(ctx, x, y);
    }
    StrokeCurrentPath(ctx);
    PopDrawState(ctx);
  }
  PopDrawState(ctx);

  for (int i = 0; i < 11; ++i)
    Label(ctx, freqs[i], i == 0 ? 1 | 32 : i == 10 ? 4 | 32 : 2 | 32, kW * i / 10.0f, 2.8f);
  for (int i = 0; i < 7; ++i) Label(ctx, dbs[i], 1 | 16 | 32, 6.8f, kH * i / 6.0f);
  for (int i = 0; i < 12; ++i) Label(ctx, "-30dB", 1 | 16, 100.0f + 20 * i, 100.0f); // the rest of ~30
  static const char* const legend[] = {"signal", "sc signal", "result"};
  for (int k = 0; k < 3; ++k)
  {
    PushDrawState(ctx);
    SetLineWidth(ctx, 2.0f);
    SetLineColour(ctx, ColourFromBytes(64, 64 + 60 * k, 255, 255));
    const float y = CanvasYFromEditorY(k * 12.0f + 14.0f, float(kH)); // down from the top
    Line(ctx, 40, y, 60, y);
    Label(ctx, legend[k], 1 | 16, 65, y + 2);
    PopDrawState(ctx);
  }
  PushDrawState(ctx);
  SetLineWidth(ctx, 2.0f);
  SetLineColour(ctx, ColourFromBytes(24, 24, 24, 255));
  Line(ctx, 0, 1, kW, 1);
  PopDrawState(ctx);
  FinishFrame(ctx);
}

void BM_GraphFrameOpenGL(benchmark::State& state)
{
  if (!HostDisplayAvailable())
  {
    state.SkipWithError("no X display");
    return;
  }
  HostWindow host;
  NoViewEvents events;
  GlxView view;
  GlCapabilities caps;
  if (!host.Create(kW, kH, "graph bench") || !view.Create(host.WindowId(), kW, kH, &events) ||
      !QueryGlCapabilities(&caps) || !caps.SufficientForEditor())
  {
    state.SkipWithError("no OpenGL context for the editor");
    return;
  }
  {
    LICE_GL_SysBitmap bitmap(kW, kH);
    VectorContext* ctx = CreateGraphRenderer(EdgeAntialiasing | StrokeStencilPass | SkipConvexFringes);
    if (!ctx)
    {
      state.SkipWithError("renderer not made");
      return;
    }
    LoadFontFile(ctx, "font", kFont.c_str());
    int frame = 0;
    for (auto _ : state)
    {
      ClearBitmap(&bitmap, 0xff000000u);
      DrawGraphFrame(ctx, frame++);
      glFinish();
    }
    state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    std::string renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    state.SetLabel(renderer);
    DestroyVectorContext(ctx);
  }
  view.RestoreHostContext();
}
BENCHMARK(BM_GraphFrameOpenGL)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_GraphFrameCore(benchmark::State& state)
{
  VectorRecorder recorder;
  VectorContext* ctx = recorder.CreateContext(true);
  LoadFontFile(ctx, "font", kFont.c_str());
  int frame = 0;
  for (auto _ : state)
  {
    recorder.ClearCalls();
    DrawGraphFrame(ctx, frame++);
  }
  DestroyVectorContext(ctx);
}
BENCHMARK(BM_GraphFrameCore)->Unit(benchmark::kMicrosecond);
} // namespace

BENCHMARK_MAIN();
