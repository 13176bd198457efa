// Traps the X errors of one display connection of ours while it is in scope.
//
// Xlib's default error handler ends the process, and the process is the host: a request that
// fails on our connection (the host destroyed its window under us, a GLX call the server
// refuses) must never reach it. The handler is process-wide in Xlib, so the trap installs ours
// for its lifetime and puts the previous one back; errors of other connections (the host's)
// are handed on to the handler that was there before.
#pragma once

typedef struct _XDisplay Display;

class XErrorTrap
{
public:
  explicit XErrorTrap(Display* display);
  ~XErrorTrap();
  XErrorTrap(const XErrorTrap&) = delete;
  XErrorTrap& operator=(const XErrorTrap&) = delete;

  // Waits until the server has answered every request sent so far, then tells whether any of
  // them (since the trap was set or since the last Clear) failed.
  bool SyncHadError();
  // Without a round trip: whether an error has been reported so far.
  bool HadError() const;
  int LastErrorCode() const;
  void Clear();
  // Closes the connection while the trap still catches its errors (closing syncs).
  void CloseDisplay();

private:
  Display* mDisplay;
  XErrorTrap* mOuter;     // nested traps on the same thread
  void* mPrevHandler;     // XErrorHandler, kept opaque so this header needs no X include
  int mErrorCount = 0;
  int mLastError = 0;

  friend struct XErrorTrapAccess;
};
