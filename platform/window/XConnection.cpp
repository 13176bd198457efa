/*
 * Tries up to five times to connect, sleeping 10 ms after each failure.
 */
#include "platform/window/XConnection.h"

#include <X11/Xlib.h>

#include <unistd.h>

Display* OpenXDisplay()
{
  for (int attempt = 0; attempt < 5; ++attempt)
  {
    if (Display* d = XOpenDisplay(nullptr)) return d;
    usleep(10000);
  }
  return nullptr;
}
