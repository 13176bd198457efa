// What one frame of the graph draws, copied out of the graph under the plug-in mutex and
// drawn from afterwards without it: the canvas size, the graph-wide settings the drawing
// reads, a copy of every curve (points and style) and of both axes.
//
// Owned by the graph and touched only on the editor's thread. The copies keep their
// buffers between frames, so a steady frame allocates nothing; the axes' label texts are
// copied again only when an axis changed.
#pragma once

#include "graphs/GraphAxis.h"
#include "graphs/GraphCurve4.h"

#include <array>
#include <memory>
#include <vector>

struct GraphFrame
{
  int width = 0;
  int height = 0;
  std::array<float, 4> clearColour = {0.0f, 0.0f, 0.0f, 1.0f};
  double boundsY0 = 0.0, boundsY1 = 1.0;
  bool xLogarithmic = false;
  double minX = 0.0, maxX = 1.0;
  bool separator = false;
  double separatorWidth = 1.0;
  GraphColour separatorColour = {0, 0, 0, 0};
  bool centredPoints = false;
  bool recreatePointImage = false;
  std::vector<std::unique_ptr<GraphCurve4>> curves;
  bool hasHAxis = false;
  bool hasVAxis = false;
  GraphAxis hAxis;
  GraphAxis vAxis;
  unsigned axesVersion = 0; // the graph's axis version these copies were taken at
};
