/*
 * Fetches the clipboard's text by asking the selection's owner to write it into a property of a
 * small window made for this one call. ReadClipboardText opens the connection, sets one deadline
 * and tries UTF-8, then Latin-1, through Convert. Convert sends the request, waits with WaitFor
 * and collects the bytes with TakeProperty. The result is handed over only if no X error turned up
 * along the way.
 */
#include "platform/window/Clipboard.h"

#include "platform/window/XConnection.h"
#include "platform/window/XErrorTrap.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <chrono>
#include <poll.h>

namespace
{
typedef std::chrono::steady_clock Clock;

// Waits for an event of the type on window until the deadline.
bool WaitFor(Display* d, Window w, int type, Clock::time_point deadline, XEvent* out)
{
  for (;;)
  {
    // The queue is looked at before the clock, so an event that has already been read is still
    // found after the deadline has passed.
    if (XCheckTypedWindowEvent(d, w, type, out)) return true;
    const long ms = long(std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count());
    if (ms <= 0) return false;
    pollfd pfd = {ConnectionNumber(d), POLLIN, 0};
    // Sleeps at most 50 ms at a time, then looks at the queue again. A broken connection ends the
    // wait at once instead of using up the time left.
    if (poll(&pfd, 1, int(ms < 50 ? ms : 50)) > 0 && (pfd.revents & (POLLERR | POLLHUP | POLLNVAL))) return false;
    XPending(d);  // reads what arrived
  }
}

// Reads and deletes the property; appends its bytes. type receives its type.
bool TakeProperty(Display* d, Window w, Atom property, Atom* type, std::string* out, size_t maxBytes)
{
  long offset = 0;
  for (;;)
  {
    Atom actual = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    // Offset and length count units of four bytes, so one pass brings up to 65536 * 4 = 262144
    // bytes, and longer 8-bit data takes further passes.
    if (XGetWindowProperty(d, w, property, offset, 65536, False, AnyPropertyType, &actual, &format, &count, &after,
                           &data) != Success)
      return false;
    *type = actual;
    if (data)
    {
      const size_t bytes = size_t(count) * size_t(format == 32 ? sizeof(long) : size_t(format / 8));
      // Only 8-bit data is taken as text. Other formats add nothing to out, though the caller
      // still learns their type, which is how an INCR announcement is recognised.
      if (format == 8 && out->size() < maxBytes)
        out->append(reinterpret_cast<char*>(data), bytes < maxBytes - out->size() ? bytes : maxBytes - out->size());
      XFree(data);
      offset += long(bytes / 4);
    }
    if (after == 0 || actual == None || out->size() >= maxBytes) break;
  }
  XDeleteProperty(d, w, property);
  return true;
}

bool Convert(Display* d, Window w, Atom selection, Atom target, Atom property, Clock::time_point deadline,
             std::string* out, size_t maxBytes)
{
  XConvertSelection(d, selection, target, property, w, CurrentTime);
  XFlush(d);
  XEvent ev;
  // An owner that cannot deliver the requested target answers with property None, which fails here
  // without waiting for the deadline.
  if (!WaitFor(d, w, SelectionNotify, deadline, &ev) || ev.xselection.property == None) return false;
  Atom type = None;
  std::string text;
  if (!TakeProperty(d, w, property, &type, &text, maxBytes)) return false;
  const Atom incr = XInternAtom(d, "INCR", False);
  if (type == incr)
  {
    // Large texts come in pieces, each announced by a new value of the property; a piece of
    // length 0 ends them.
    text.clear();
    for (;;)
    {
      XEvent pe;
      do
      {
        if (!WaitFor(d, w, PropertyNotify, deadline, &pe)) return false;
      } while (pe.xproperty.atom != property || pe.xproperty.state != PropertyNewValue);
      std::string piece;
      if (!TakeProperty(d, w, property, &type, &piece, maxBytes)) return false;
      if (piece.empty()) break;
      if (text.size() < maxBytes) text.append(piece, 0, maxBytes - text.size());
    }
  }
  if (target == XA_STRING)
  {
    // Latin-1 to UTF-8: every byte above 127 becomes two.
    std::string utf8;
    for (unsigned char c : text)
    {
      if (c < 0x80) utf8.push_back(char(c));
      else
      {
        // The top two bits go into the first byte and the low six into the second: 0xE9 becomes
        // 0xC3 0xA9.
        utf8.push_back(char(0xC0 | (c >> 6)));
        utf8.push_back(char(0x80 | (c & 0x3F)));
      }
    }
    text.swap(utf8);
  }
  *out = text;
  return true;
}
}

bool ReadClipboardText(std::string* out, int timeoutMs, size_t maxBytes)
{
  if (!out) return false;
  out->clear();
  Display* d = OpenXDisplay();
  if (!d) return false;
  bool ok = false;
  {
    XErrorTrap trap(d);
    const int screen = DefaultScreen(d);
    XSetWindowAttributes swa = {};
    // Property changes are reported only to a client that selects them, and Convert waits for such
    // events.
    swa.event_mask = PropertyChangeMask;
    Window w = XCreateWindow(d, RootWindow(d, screen), 0, 0, 1, 1, 0, CopyFromParent, InputOnly, CopyFromParent,
                             CWEventMask, &swa);
    const Atom clipboard = XInternAtom(d, "CLIPBOARD", False);
    const Atom property = XInternAtom(d, "VORANDEL_CLIPBOARD", False);
    // Both attempts share this deadline, so the Latin-1 try gets only the time the UTF-8 try left
    // over. A negative timeout counts as 0.
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeoutMs > 0 ? timeoutMs : 0);
    if (w && XGetSelectionOwner(d, clipboard) != None)
    {
      ok = Convert(d, w, clipboard, XInternAtom(d, "UTF8_STRING", False), property, deadline, out, maxBytes);
      if (!ok) ok = Convert(d, w, clipboard, XA_STRING, property, deadline, out, maxBytes);
    }
    if (w) XDestroyWindow(d, w);
    // Errors can arrive late, so the connection is synced before the text is accepted. An error
    // here discards text that was already read.
    if (trap.SyncHadError()) ok = false;
    trap.CloseDisplay();
  }
  if (!ok) out->clear();
  return ok;
}
