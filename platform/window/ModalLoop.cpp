#include "platform/window/ModalLoop.h"

#include <X11/Xlib.h>

#include <poll.h>
#include <vector>

bool RunModalLoop(Display* d, ModalLoopClient* client, ModalLoopGuard* guard, int pollMs)
{
  if (!d || !client) return false;
  std::vector<XEvent> kept;
  bool chosen = false;
  bool ended = false;
  while (!ended)
  {
    if (guard && guard->ShouldEndModal()) break;
    if (!XPending(d))
    {
      pollfd pfd = {ConnectionNumber(d), POLLIN, 0};
      const int r = poll(&pfd, 1, pollMs);
      if (r < 0) continue;  // a signal: look again
      if (r > 0 && (pfd.revents & (POLLERR | POLLHUP | POLLNVAL))) break;
      // XPending reads what arrived (and notices a broken connection).
      if (r == 0 || !XPending(d)) continue;
    }
    XEvent ev;
    XNextEvent(d, &ev);
    if (client->OwnsWindow(ev.xany.window))
    {
      if (client->HandleOwnEvent(&ev))
      {
        chosen = true;
        ended = true;
      }
      continue;
    }
    kept.push_back(ev);
    if (client->SeeForeignEvent(&ev)) ended = true;
  }
  // XPutBackEvent puts an event in front of the queue: the last kept goes back first.
  for (size_t i = kept.size(); i-- > 0;) XPutBackEvent(d, &kept[i]);
  return chosen;
}
