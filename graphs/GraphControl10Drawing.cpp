// How the graph turns its frame record into pixels. The vector kit it draws with is not
// in the tree yet: until it is, the graph shows nothing and the editor shows what lies
// under it.
#include "graphs/GraphControl10.h"

LICE_GLBitmap* GraphControl10::RenderGL(bool draw)
{
  (void)draw;
  return nullptr;
}

void GraphControl10::ReleaseGL()
{
  SetDirty(true);
  mRedrawPending.store(true);
}
