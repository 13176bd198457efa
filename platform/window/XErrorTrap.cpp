#include "platform/window/XErrorTrap.h"

#include <X11/Xlib.h>

#include <mutex>

// The innermost trap of the thread that holds sTrapMutex. Xlib's handler slot is global, so
// only one thread traps at a time; nested traps of that thread chain through mOuter.
namespace
{
std::recursive_mutex sTrapMutex;
XErrorTrap* sInnermost = nullptr;
}

struct XErrorTrapAccess
{
  static int Handler(Display* display, XErrorEvent* event)
  {
    for (XErrorTrap* t = sInnermost; t; t = t->mOuter)
    {
      if (t->mDisplay == display)
      {
        t->mErrorCount++;
        t->mLastError = event->error_code;
        return 0;
      }
    }
    // Not one of ours: the handler that was installed before the outermost trap decides.
    XErrorTrap* outermost = sInnermost;
    while (outermost && outermost->mOuter) outermost = outermost->mOuter;
    XErrorHandler prev = outermost ? reinterpret_cast<XErrorHandler>(outermost->mPrevHandler) : nullptr;
    if (prev && prev != &XErrorTrapAccess::Handler) return prev(display, event);
    return 0;
  }
};

XErrorTrap::XErrorTrap(Display* display) : mDisplay(display), mOuter(nullptr), mPrevHandler(nullptr)
{
  sTrapMutex.lock();
  mOuter = sInnermost;
  sInnermost = this;
  if (!mOuter)
    mPrevHandler = reinterpret_cast<void*>(XSetErrorHandler(&XErrorTrapAccess::Handler));
}

XErrorTrap::~XErrorTrap()
{
  // Errors of requests still in flight must arrive while we are installed.
  if (mDisplay) XSync(mDisplay, False);
  sInnermost = mOuter;
  if (!mOuter)
  {
    XErrorHandler prev = reinterpret_cast<XErrorHandler>(mPrevHandler);
    XErrorHandler current = XSetErrorHandler(prev);
    // Somebody else replaced the handler meanwhile: keep theirs.
    if (current != &XErrorTrapAccess::Handler) XSetErrorHandler(current);
  }
  sTrapMutex.unlock();
}

bool XErrorTrap::SyncHadError()
{
  if (mDisplay) XSync(mDisplay, False);
  return mErrorCount > 0;
}

bool XErrorTrap::HadError() const { return mErrorCount > 0; }

int XErrorTrap::LastErrorCode() const { return mLastError; }

void XErrorTrap::Clear()
{
  mErrorCount = 0;
  mLastError = 0;
}

void XErrorTrap::CloseDisplay()
{
  if (!mDisplay) return;
  XCloseDisplay(mDisplay);
  mDisplay = nullptr;
}
