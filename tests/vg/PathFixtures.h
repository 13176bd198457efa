// Test helper: a closed polygon as the current path of a vector context.
#pragma once

#include "platform/vg/VectorKit.h"

#include <utility>
#include <vector>

inline void MakeClosedPolygon(VectorContext* ctx, const std::vector<std::pair<float, float>>& pts)
{
  StartPath(ctx);
  for (size_t i = 0; i < pts.size(); ++i)
  {
    if (i == 0)
      BeginSubpathAt(ctx, pts[i].first, pts[i].second);
    else
      AddLineSegmentTo(ctx, pts[i].first, pts[i].second);
  }
  CloseSubpath(ctx);
}
