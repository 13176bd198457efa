// Something drawn inside the graph's frame by its owner (no class of ours implements it):
// DrawBefore runs before the curves, DrawAfter after the legend, both on the editor's
// thread with the graph's vector context inside its frame, without the plug-in mutex.
// The graph does not own its drawers.
#pragma once

#include "platform/vg/VectorKit.h"

class GraphCustomDrawer
{
public:
  virtual ~GraphCustomDrawer() = default;
  virtual void DrawBefore(VectorContext* vg, int width, int height) = 0;
  virtual void DrawAfter(VectorContext* vg, int width, int height) = 0;
};
