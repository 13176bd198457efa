// Something that takes the graph's input events (no class of ours implements it). Every
// position is local to the graph: x and y measured from its top-left corner, y down. Calls
// come on the editor's thread, without the plug-in mutex. The graph does not own them.
#pragma once

#include "editor/IGraphics.h"

class GraphCustomControl
{
public:
  virtual ~GraphCustomControl() = default;
  virtual void HandleMouseDown(int x, int y, const MouseModifiers& mods) { (void)x, (void)y, (void)mods; }
  virtual void HandleMouseUp(int x, int y, const MouseModifiers& mods) { (void)x, (void)y, (void)mods; }
  virtual void HandleMouseDrag(int x, int y, int dx, int dy, const MouseModifiers& mods)
  {
    (void)x, (void)y, (void)dx, (void)dy, (void)mods;
  }
  virtual bool HandleDoubleClick(int x, int y, const MouseModifiers& mods)
  {
    (void)x, (void)y, (void)mods;
    return false;
  }
  virtual void HandleMouseWheel(int x, int y, const MouseModifiers& mods, double delta)
  {
    (void)x, (void)y, (void)mods, (void)delta;
  }
  virtual bool HandleKey(int x, int y, EditorKey key, const MouseModifiers& mods)
  {
    (void)x, (void)y, (void)key, (void)mods;
    return false;
  }
  virtual void HandleMouseOver(int x, int y, const MouseModifiers& mods) { (void)x, (void)y, (void)mods; }
  virtual void HandleMouseOut() {}
  virtual void Tick() {}
};
