// One axis of the graph: its labels (a position along the axis' range, 0 at its start and 1
// at its end, not clamped, and a text) with the colours and placement the drawing uses.
// The graph builds axes through GraphControl10::FillAxisLabels, which fixes every label's
// position from the range in force at that moment; later changes of the range do not move
// them, so callers set the scale first and the axis after it.
//
// Plain data: no lock, nothing drawn here.
#pragma once

#include "graphs/GraphCurve4.h"

#include <string>
#include <vector>

struct GraphAxisLabel
{
  double position = 0.0;
  std::string text;
};

// What the axis setters take for each label: a value read as atof reads it ("-120.0",
// "1000.0") and the label's text; an empty text hides the label but keeps its grid line.
struct AxisLabelText
{
  const char* value;
  const char* label;
};

struct GraphAxis
{
  std::vector<GraphAxisLabel> labels; // in the order given
  GraphColour lineColour = {0, 0, 0, 0};
  GraphColour labelColour = {0, 0, 0, 0};
  double offset = 0.0; // vertical: pixels added to every grid line's and label's height
  double x = 0.0;      // vertical: the label column; labels stand 2.8 px right of it
  double y = 0.0;      // horizontal: the label row, a fraction of the graph's height
  bool labelShadow = false;
  GraphColour shadowColour = {0, 0, 0, 0}; // labels drawn first in it, 1 px left and down
  bool secondLine = false;
  GraphColour secondLineColour = {0, 0, 0, 0}; // lines drawn again 1 px across
  double fontScale = 0.0; // times the label size 14
  bool logarithmic = false;     // horizontal: positions pass through the graph's log x map
  bool rightAligned = false;    // vertical: interior labels end at the column + 2.8
  bool followsRightEdge = false; // vertical: the column moves with the graph's right edge
};
