// A nested event loop on one X connection, for what must answer before the caller goes on
// (a pop-up menu, an alert): it runs on the host's GUI thread inside an editor call, reads the
// connection's events, hands those of its own windows to its client and keeps every other event
// (the editor view's) to put back, in order, when it ends, so the view still sees them.
//
// It never calls the host nor the editor's idle: the caller makes sure nothing re-enters the
// editor while it runs (see IGraphicsMac::RunModal). Everything here runs on the host's GUI
// thread.
#pragma once

typedef struct _XDisplay Display;
union _XEvent;

class ModalLoopClient
{
public:
  virtual ~ModalLoopClient() {}
  // Whether the window is one of the client's own.
  virtual bool OwnsWindow(unsigned long window) const = 0;
  // An event of one of the client's windows. True ends the loop.
  virtual bool HandleOwnEvent(_XEvent* event) = 0;
  // Any other event of the connection, seen before it is kept for its owner. True ends the
  // loop (the event is kept all the same).
  virtual bool SeeForeignEvent(_XEvent* event) { (void)event; return false; }
};

// Whoever opened the modal window: asked between events (at least every pollMs), true ends the
// loop, for instance because the host is closing the editor.
class ModalLoopGuard
{
public:
  virtual ~ModalLoopGuard() {}
  virtual bool ShouldEndModal() = 0;
};

// Runs until the client or the guard (may be null) ends it. Returns true when HandleOwnEvent
// ended it; false when the guard, a foreign event or a broken connection did.
bool RunModalLoop(Display* display, ModalLoopClient* client, ModalLoopGuard* guard, int pollMs = 20);
