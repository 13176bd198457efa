/*
 * Counts X errors per connection in one table that the traps share under sMutex. A trap's
 * constructor registers its connection and notes the current count; the handler raises the count,
 * and the queries compare it with the noted one. The destructor syncs, gives up its share of the
 * entry and, once the table is empty, ends the installation.
 */
#include "platform/window/XErrorTrap.h"

#include <X11/Xlib.h>

#include <mutex>
#include <vector>

namespace
{
struct TrappedDisplay
{
  Display* display;
  int traps;
  // Only grows while the entry exists, so nested traps measure separately: one set after 3 errors
  // reports from the fourth on.
  long errors;
  int lastError;
};

// Never held while Xlib is called, except XSetErrorHandler (which only swaps a pointer).
std::mutex sMutex;
std::vector<TrappedDisplay> sDisplays;
XErrorHandler sPrevious = nullptr;
bool sInstalled = false;

int Handler(Display* display, XErrorEvent* event);

TrappedDisplay* Find(Display* d)
{
  for (TrappedDisplay& t : sDisplays)
    if (t.display == d) return &t;
  return nullptr;
}

int Handler(Display* display, XErrorEvent* event)
{
  XErrorHandler previous = nullptr;
  {
    std::lock_guard<std::mutex> lock(sMutex);
    if (TrappedDisplay* t = Find(display))
    {
      t->errors++;
      t->lastError = event->error_code;
      return 0;
    }
    // Copied under the lock but called after its release, so the previous handler may run code
    // that uses traps itself.
    previous = sPrevious;
  }
  // Not one of ours: what the host would have had without us.
  if (previous && previous != &Handler) return previous(display, event);
  return 0;
}
}

XErrorTrap::XErrorTrap(Display* display) : mDisplay(display)
{
  std::lock_guard<std::mutex> lock(sMutex);
  TrappedDisplay* t = Find(display);
  if (!t)
  {
    sDisplays.push_back({display, 0, 0, 0});
    t = &sDisplays.back();
  }
  t->traps++;
  mBaseline = t->errors;
  if (!sInstalled)
  {
    sPrevious = XSetErrorHandler(&Handler);
    sInstalled = true;
  }
}

XErrorTrap::~XErrorTrap()
{
  // Errors of requests still in flight must arrive while we are installed.
  if (!mClosed && mDisplay) XSync(mDisplay, False);
  std::lock_guard<std::mutex> lock(sMutex);
  for (size_t i = 0; i < sDisplays.size(); ++i)
  {
    if (sDisplays[i].display != mDisplay) continue;
    // The entry goes with its last trap, so nested traps on one connection may end in any order.
    if (--sDisplays[i].traps == 0) sDisplays.erase(sDisplays.begin() + long(i));
    break;
  }
  if (sDisplays.empty() && sInstalled)
  {
    XErrorHandler current = XSetErrorHandler(sPrevious);
    // Somebody else replaced our handler meanwhile: keep theirs.
    if (current != &Handler) XSetErrorHandler(current);
    sInstalled = false;
    sPrevious = nullptr;
  }
}

bool XErrorTrap::SyncHadError()
{
  if (!mClosed && mDisplay) XSync(mDisplay, False);
  return HadError();
}

bool XErrorTrap::HadError() const
{
  std::lock_guard<std::mutex> lock(sMutex);
  for (const TrappedDisplay& t : sDisplays)
    if (t.display == mDisplay) return t.errors > mBaseline;
  return false;
}

int XErrorTrap::LastErrorCode() const
{
  std::lock_guard<std::mutex> lock(sMutex);
  // Not measured against the baseline: the code may stem from before this trap or before Clear.
  for (const TrappedDisplay& t : sDisplays)
    if (t.display == mDisplay) return t.lastError;
  return 0;
}

void XErrorTrap::Clear()
{
  std::lock_guard<std::mutex> lock(sMutex);
  for (const TrappedDisplay& t : sDisplays)
    if (t.display == mDisplay) mBaseline = t.errors;
}

void XErrorTrap::CloseDisplay()
{
  if (mClosed || !mDisplay) return;
  XCloseDisplay(mDisplay);
  // From here on mDisplay serves only as a lookup key; the flag keeps XSync off the closed
  // connection.
  mClosed = true;
}
