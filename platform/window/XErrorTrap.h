// Traps the X errors of a display connection of ours.
//
// Xlib's default error handler ends the process, and the process is the host: a request that
// fails on our connection (the host destroyed its window under us, a GLX call the server
// refuses, a driver asking about a window that just went) must never reach it. While at least
// one trap exists our handler is installed process-wide; it counts the errors of every
// connection that has a trap and hands errors of other connections (the host's) to the
// handler that was installed before. No lock is held between the calls of a trap, so a trap
// may span code that takes other locks (a whole frame of painting).
#pragma once

typedef struct _XDisplay Display;

class XErrorTrap
{
public:
  explicit XErrorTrap(Display* display);
  ~XErrorTrap();
  XErrorTrap(const XErrorTrap&) = delete;
  XErrorTrap& operator=(const XErrorTrap&) = delete;

  // Waits until the server has answered every request sent so far, then tells whether any
  // request of this connection failed since the trap was set (or since Clear).
  bool SyncHadError();
  // Without a round trip: whether an error has been reported so far.
  bool HadError() const;
  int LastErrorCode() const;
  void Clear();
  // Closes the connection while its errors are still trapped (closing syncs).
  void CloseDisplay();

private:
  Display* mDisplay;
  long mBaseline = 0;
  bool mClosed = false;
};
