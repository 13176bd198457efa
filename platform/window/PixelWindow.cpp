/*
 * Puts software-drawn bitmaps on screen through a bare X window. Create makes the window and its
 * graphics context, Show maps it, Present converts and copies pixels, and Destroy releases both.
 * The display pointer is borrowed, and being non-null marks that there is something to release, so
 * the connection must outlive the window.
 */
#include "platform/window/PixelWindow.h"

#include "platform/lice/LICE_Bitmap.h"
#include "platform/window/VisualChannels.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdlib>
#include <ctime>

PixelWindow::~PixelWindow() { Destroy(); }

// Any earlier window is destroyed first, so an object can be reused. After a failure the display
// stays null and Destroy has nothing to do.
bool PixelWindow::Create(Display* d, int x, int y, int w, int h, bool overrideRedirect, long eventMask,
                         const char* title)
{
  Destroy();
  if (!d || w <= 0 || h <= 0) return false;
  const int screen = DefaultScreen(d);
  XSetWindowAttributes swa = {};
  swa.override_redirect = overrideRedirect ? True : False;
  swa.background_pixel = WhitePixel(d, screen);
  swa.border_pixel = BlackPixel(d, screen);
  swa.event_mask = eventMask;
  // Asks the server to keep what lies beneath, which can spare other windows a repaint when a
  // pop-up closes.
  swa.save_under = overrideRedirect ? True : False;
  mWindow = XCreateWindow(d, RootWindow(d, screen), x, y, unsigned(w), unsigned(h), 0, CopyFromParent, InputOutput,
                          CopyFromParent, CWOverrideRedirect | CWBackPixel | CWBorderPixel | CWEventMask | CWSaveUnder,
                          &swa);
  if (!mWindow) return false;
  mDisplay = d;
  mX = x;
  mY = y;
  mW = w;
  mH = h;
  if (title) XStoreName(d, mWindow, title);
  mGc = XCreateGC(d, mWindow, 0, nullptr);
  return true;
}

void PixelWindow::Show()
{
  if (!mWindow) return;
  XMapRaised(mDisplay, mWindow);
  // Grabs need a viewable window; an override-redirect window is mapped at once, one left to
  // a window manager may take a moment.
  for (int i = 0; i < 100; ++i)
  {
    XWindowAttributes a;
    if (!XGetWindowAttributes(mDisplay, mWindow, &a) || a.map_state == IsViewable) break;
    timespec ts = {0, 5 * 1000 * 1000};
    nanosleep(&ts, nullptr);
  }
}

void PixelWindow::Destroy()
{
  if (!mDisplay) return;
  if (mGc) XFreeGC(mDisplay, static_cast<GC>(mGc));
  mGc = nullptr;
  if (mWindow) XDestroyWindow(mDisplay, mWindow);
  mWindow = 0;
  XFlush(mDisplay);
  mDisplay = nullptr;
}

void PixelWindow::Present(LICE_IBitmap* bitmap)
{
  if (!mWindow || !bitmap || !bitmap->PixelData()) return;
  const int screen = DefaultScreen(mDisplay);
  Visual* visual = DefaultVisual(mDisplay, screen);
  const int depth = DefaultDepth(mDisplay, screen);
  // Copies only the area that bitmap and window share, so neither is overrun when their sizes
  // differ.
  const int w = bitmap->PixelWidth() < mW ? bitmap->PixelWidth() : mW;
  const int h = bitmap->PixelHeight() < mH ? bitmap->PixelHeight() : mH;
  if (w <= 0 || h <= 0) return;
  XImage* image = XCreateImage(mDisplay, visual, unsigned(depth), ZPixmap, 0, nullptr, unsigned(w), unsigned(h), 32, 0);
  if (!image) return;
  // Allocated after the image because Xlib works out the padded row length, and with malloc
  // because XDestroyImage releases it with free.
  image->data = static_cast<char*>(std::malloc(size_t(image->bytes_per_line) * size_t(h)));
  if (!image->data)
  {
    XDestroyImage(image);
    return;
  }
  const LICE_pixel* px = bitmap->PixelData();
  const int stride = bitmap->RowStride();
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
    {
      const LICE_pixel p = px[y * stride + x];
      // Each 8-bit channel is moved to where the visual keeps it: 0xFF2F6FCC splits into 0x2F,
      // 0x6F and 0xCC.
      const unsigned long v = VisualChannelBits((p >> 16) & 0xFF, visual->red_mask) |
                              VisualChannelBits((p >> 8) & 0xFF, visual->green_mask) |
                              VisualChannelBits(p & 0xFF, visual->blue_mask);
      XPutPixel(image, x, y, v);
    }
  XPutImage(mDisplay, mWindow, static_cast<GC>(mGc), image, 0, 0, 0, 0, unsigned(w), unsigned(h));
  XDestroyImage(image);  // frees the pixels too
  XFlush(mDisplay);
}
