// A graph set up with the plug-in's look (three curves of 256 points on a 456 x 200
// canvas, dB axis on the left, frequency axis along the bottom for 44.1 kHz, legend and
// separator), and a recording vector context with the bundle's font to draw it into.
#pragma once

#include "graphs/GraphControl10.h"
#include "platform/vg/VectorRecorder.h"
#include "tests/editor/SurfaceFixtures.h"

#include <cmath>
#include <string>
#include <vector>

namespace graphtest
{
constexpr int kW = 456, kH = 200;

inline WDL_TypedBuf<double> Flat(int n, double v)
{
  WDL_TypedBuf<double> b;
  b.Resize(n);
  for (int i = 0; i < n; ++i) b.Get()[i] = v;
  return b;
}

// The spectrum graph with the plug-in's colours, scales and axes.
inline void SetUpLikeThePlugin(GraphControl10& g)
{
  static const AxisLabelText kHz[] = {{"20.0", ""},       {"50.0", "50Hz"},   {"100.0", "100Hz"}, {"200.0", "200Hz"},
                                      {"500.0", "500Hz"}, {"1000.0", "1KHz"}, {"2000.0", "2KHz"}, {"5000.0", "5KHz"},
                                      {"10000.0", "10KHz"}, {"20000.0", ""}};
  static const AxisLabelText kDb[] = {{"-120.0", ""},   {"-100.0", "100dB"}, {"-80.0", "80dB"}, {"-60.0", "60dB"},
                                      {"-40.0", "40dB"}, {"-20.0", "20dB"},  {"0.0", "0dB"}};
  const int line[4] = {48, 48, 48, 255}, text[4] = {170, 170, 170, 255}, sep[4] = {24, 24, 24, 255};
  g.SetClearColor(0, 0, 0, 255);
  g.SetSeparator(sep, 2.0);
  g.SetYScaleFactor(1.0);
  g.SetXScale(false, 44100.0 / 2048, 1024 * (44100.0 / 2048));
  g.RemoveHorizontalAxis();
  g.SetHorizontalAxis(kHz, 10, true, line, text, 0.0, 1.0, nullptr, nullptr);
  const char* names[3] = {"signal", "sc signal", "result"};
  const int colours[3][3] = {{64, 64, 255}, {200, 200, 255}, {255, 200, 64}};
  const double widths[3] = {2.0, 1.0, 2.0};
  for (int c = 0; c < 3; ++c)
  {
    g.SetCurveDescription(c, names[c], text);
    g.SetCurveColor(c, colours[c][0], colours[c][1], colours[c][2]);
    g.SetCurveAlpha(c, 1.0);
    g.SetCurveLineWidth(c, widths[c]);
    g.SetCurveFill(c, c == 0, 0.0);
    if (c < 2) g.SetCurveFillAlpha(c, 0.2);
    g.SetCurveYScale(c, false, -120.0, 0.0);
  }
  g.SetVerticalAxis(kDb, 7, line, text, nullptr, 0.0, 4.0, 1.0, false, nullptr, true);
}

struct RecordedGraph
{
  EditorTestPlug plug;
  GraphControl10 graph{&plug, nullptr, IRECT(0, 0, kW, kH), 6, 3, 256, ""};
  VectorRecorder recorder;
  VectorContext* vg = recorder.CreateContext(true);

  RecordedGraph()
  {
    SetUpLikeThePlugin(graph);
    LoadFontFile(vg, "font", VORANDEL_SOURCE_DIR "/resources/font.ttf");
  }
  ~RecordedGraph() { DestroyVectorContext(vg); }

  void Feed(int curve, double db)
  {
    graph.SetCurveSpectrumPeaks(curve, Flat(1024, db), 2048, 44100.0, 0.25, -200.0);
  }
  // One frame as RenderGL draws it after the clear; only the drawing calls are kept.
  std::vector<RecordedCall> Frame()
  {
    recorder.ClearCalls();
    graph.ReadFrame();
    graph.DrawFrame(vg);
    return recorder.DrawCalls();
  }
};

// The paint's colour as bytes.
inline std::string Bytes(const VectorColour& c)
{
  auto b = [](float v) { return std::to_string(int(std::lround(v * 255.0f))); };
  return "(" + b(c.r) + "," + b(c.g) + "," + b(c.b) + "," + b(c.a) + ")";
}

// "stroke (48,48,48,255) x13 | fill ..." : each run of calls of one kind and colour.
inline std::string Runs(const std::vector<RecordedCall>& calls)
{
  static const char* kinds[] = {"create", "create-texture", "delete-texture", "update-texture", "viewport", "cancel",
                                "flush",  "fill",           "stroke",         "triangles",      "destroy"};
  std::string out, last;
  int n = 0;
  auto flush = [&] {
    if (n == 0) return;
    if (!out.empty()) out += " | ";
    out += last + (n > 1 ? " x" + std::to_string(n) : "");
  };
  for (const RecordedCall& c : calls)
  {
    const std::string key = std::string(kinds[c.kind]) + " " + Bytes(c.paint.innerColour);
    if (key != last)
    {
      flush();
      last = key;
      n = 0;
    }
    ++n;
  }
  flush();
  return out;
}

// The middle of a recorded stroke along one axis (0: x, 1: y).
inline double StrokeCentre(const RecordedCall& c, int axis)
{
  double lo = 1e300, hi = -1e300;
  for (const RecordedPath& p : c.paths)
    for (const VectorVertex& v : p.stroke)
    {
      const double at = axis == 0 ? v.x : v.y;
      lo = std::min(lo, at);
      hi = std::max(hi, at);
    }
  return (lo + hi) / 2.0;
}
} // namespace graphtest
