// The graph's half of the editor builder: the graph itself, bound to its parameter, and
// the frequency axis that follows the sample rate. The constant label tables live here.
#include "graphs/GUIHelper9.h"

#include "dsp/DspUtils.h"
#include "framework/IParam.h"
#include "framework/IPlugBase.h"
#include "graphs/GraphControl10.h"

#include <algorithm>
#include <cmath>

const AxisLabelText FrequencyAxisLabels[kFrequencyAxisLabelCount] = {
  {"20.0", ""},        {"50.0", "50Hz"},    {"100.0", "100Hz"},   {"200.0", "200Hz"}, {"500.0", "500Hz"},
  {"1000.0", "1KHz"},  {"2000.0", "2KHz"},  {"5000.0", "5KHz"},   {"10000.0", "10KHz"}, {"20000.0", ""}};

const AxisLabelText DecibelAxisLabels[kDecibelAxisLabelCount] = {
  {"-120.0", ""}, {"-100.0", "100dB"}, {"-80.0", "80dB"}, {"-60.0", "60dB"},
  {"-40.0", "40dB"}, {"-20.0", "20dB"},  {"0.0", "0dB"}};

namespace
{
const int kFrequencyLineColour[4] = {48, 48, 48, 255};
const int kFrequencyLabelColour[4] = {170, 170, 170, 255};
// The frequency axis' labels are laid out for a top of 22050 Hz; every octave above it
// drops the lowest label.
constexpr double kAxisTopHz = 22050.0;
} // namespace

GraphControl10* GUIHelper9::CreateGraph(IPlugBase* plug, IGraphics* graphics, int paramIdx, const char* name, int id,
                                        const char* file, int frames, int x, int y, int curveCount, int pointCount,
                                        int shadowId, const char* shadowFile, FramedBitmap* outBitmap,
                                        bool useAsBackground)
{
  (void)shadowId;
  (void)shadowFile;
  if (plug && paramIdx >= 0 && paramIdx < plug->NParams())
  {
    IParam* p = plug->GetParam(paramIdx);
    p->DefineInt(name, 0, 0, 1, "", "");
    p->SetFlag3(true); // marks the graph's parameter; nothing reads it
  }
  FramedBitmap gb = graphics->FetchBitmap(id, file, frames);
  if (outBitmap) *outBitmap = gb;
  return MakeGraphControl(plug, graphics, paramIdx, x, y, gb.W, gb.H, curveCount, pointCount,
                          useAsBackground ? gb.bitmap : nullptr);
}

GraphControl10* GUIHelper9::MakeGraphControl(IPlugBase* plug, IGraphics* graphics, int paramIdx, int x, int y, int w,
                                             int h, int curveCount, int pointCount, LICE_IBitmap* background)
{
  WDL_String fontPath;
  graphics->ResourceFilePath(&fontPath, "font.ttf");
  GraphControl10* graph = new GraphControl10(plug, graphics, IRECT(x, y, x + w, y + h), paramIdx, curveCount,
                                             pointCount, fontPath.Get());
  if (background) graph->SetBackgroundImage(background);
  mWidgetList.Add(graph);
  return graph;
}

void GUIHelper9::UpdateFrequencyAxis(GraphControl10* graph, int bufferSize, bool alreadyWarped, double sampleRate)
{
  // The plug-in resets with whatever rate the host gave, NaN included: such a rate keeps
  // the axis it has, and so does a frame size without bins.
  if (!graph || bufferSize <= 0 || !(std::isfinite(sampleRate) && sampleRate > 0.0)) return;
  AxisLabelText labels[kFrequencyAxisLabelCount];
  std::copy(FrequencyAxisLabels, FrequencyAxisLabels + kFrequencyAxisLabelCount, labels);
  const int n = DspUtils::ScaleSizeForRate(bufferSize, sampleRate);
  double hzPerBin = 0.0, maxHz = 0.0;
  DspUtils::BinSpacing(&hzPerBin, &maxHz, n, sampleRate);
  // Clamped to the table: a rate of megahertz would blank a label beyond its end.
  const double octaves = std::round(std::max(0.0, std::log2(maxHz / kAxisTopHz)));
  const int d = int(std::min(octaves, double(kFrequencyAxisLabelCount - 1)));
  labels[d].label = "";
  graph->SetXScale(!alreadyWarped, hzPerBin, maxHz);
  graph->RemoveHorizontalAxis();
  graph->SetHorizontalAxis(labels + d, kFrequencyAxisLabelCount - d, true, kFrequencyLineColour,
                           kFrequencyLabelColour, 0.0, 1.0, nullptr, nullptr);
}
