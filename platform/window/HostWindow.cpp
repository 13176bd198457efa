/*
 * Opens a top-level window on its own X connection, reports the child windows placed in it, reads
 * window pixels back and writes pixels to a PNG file. Create returns only once the window is
 * mapped; after that Pump has to be called to drain events and notice a close request.
 * DestroyWindowOnly drops the window but keeps the connection, while Destroy ends both and may be
 * repeated. Pixels are 0xAARRGGBB words, both as Capture fills them and as WritePngRgba takes
 * them.
 */
#include "platform/window/HostWindow.h"

#include "platform/window/VisualChannels.h"
#include "platform/window/XConnection.h"
#include "platform/window/XErrorTrap.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdio>
#include <dlfcn.h>
#include <cstdlib>
#include <cstring>

namespace
{
// Tests run side by side on one X server, and their windows overlap: a window read back while
// another covers it would show the other. Redirected windows are drawn into a pixmap of their
// own, so what is read back is theirs. libXcomposite is looked up at run time (the tests
// and the command-line host need it, the plug-in does not); without it windows stay as they are.
void RedirectOffscreen(Display* d, Window w)
{
  typedef int (*QueryExtension)(Display*, int*, int*);
  typedef int (*QueryVersion)(Display*, int*, int*);
  typedef void (*RedirectWindow)(Display*, Window, int);
  // Static, so the lookup happens once per process and a failed one is remembered too.
  static void* lib = dlopen("libXcomposite.so.1", RTLD_NOW | RTLD_LOCAL);
  if (!lib) return;
  auto queryExtension = reinterpret_cast<QueryExtension>(dlsym(lib, "XCompositeQueryExtension"));
  auto queryVersion = reinterpret_cast<QueryVersion>(dlsym(lib, "XCompositeQueryVersion"));
  auto redirect = reinterpret_cast<RedirectWindow>(dlsym(lib, "XCompositeRedirectWindow"));
  if (!queryExtension || !queryVersion || !redirect) return;
  int event = 0, error = 0, major = 0, minor = 2;
  // The Composite protocol wants the version negotiated before its other requests, so both queries
  // come ahead of the redirect.
  if (!queryExtension(d, &event, &error) || !queryVersion(d, &major, &minor)) return;
  XErrorTrap trap(d);
  redirect(d, w, 0 /* CompositeRedirectAutomatic */);
  trap.SyncHadError();
}
}

bool HostDisplayAvailable()
{
  const char* name = std::getenv("DISPLAY");
  if (!name || !*name) return false;
  // A set DISPLAY does not prove that a server answers, so a connection is tried and closed again.
  Display* d = OpenXDisplay();
  if (!d) return false;
  XCloseDisplay(d);
  return true;
}

HostWindow::HostWindow() {}

HostWindow::~HostWindow() { Destroy(); }

bool HostWindow::Create(int width, int height, const char* title, int x, int y)
{
  Destroy();
  mDisplay = OpenXDisplay();
  if (!mDisplay) return false;
  int screen = DefaultScreen(mDisplay);
  XSetWindowAttributes swa = {};
  swa.background_pixel = BlackPixel(mDisplay, screen);
  // StructureNotifyMask is what delivers the MapNotify awaited below; without it the loop would
  // never end.
  swa.event_mask = StructureNotifyMask | ExposureMask;
  mWindow = XCreateWindow(mDisplay, RootWindow(mDisplay, screen), x, y, unsigned(width), unsigned(height), 0,
                          CopyFromParent, InputOutput, CopyFromParent, CWBackPixel | CWEventMask, &swa);
  if (title) XStoreName(mDisplay, mWindow, title);
  // With this protocol set, a window manager asks for closing by a ClientMessage, which Pump
  // recognises by the atom, instead of cutting the connection.
  Atom del = XInternAtom(mDisplay, "WM_DELETE_WINDOW", False);
  XSetWMProtocols(mDisplay, mWindow, &del, 1);
  mDeleteAtom = del;
  RedirectOffscreen(mDisplay, mWindow);
  XMapWindow(mDisplay, mWindow);
  // Wait until the server has mapped it, so the editor's child becomes viewable at once.
  for (;;)
  {
    XEvent ev;
    XNextEvent(mDisplay, &ev);
    if (ev.type == MapNotify && ev.xmap.window == mWindow) break;
  }
  mClosed = false;
  return true;
}

void HostWindow::DestroyWindowOnly()
{
  if (!mDisplay || !mWindow) return;
  XDestroyWindow(mDisplay, mWindow);
  // The server has carried out the destruction, child windows included, by the time this returns.
  // The zeroed id then keeps Destroy from destroying the window twice.
  XSync(mDisplay, False);
  mWindow = 0;
}

void HostWindow::Destroy()
{
  if (!mDisplay) return;
  if (mWindow) XDestroyWindow(mDisplay, mWindow);
  XCloseDisplay(mDisplay);
  mDisplay = nullptr;
  mWindow = 0;
}

bool HostWindow::Pump()
{
  if (!mDisplay) return false;
  // XPending does not block, so the loop ends with the queue empty. A close request stays noted in
  // mClosed until the next Create.
  while (XPending(mDisplay))
  {
    XEvent ev;
    XNextEvent(mDisplay, &ev);
    if (ev.type == ClientMessage && (unsigned long) ev.xclient.data.l[0] == mDeleteAtom) mClosed = true;
  }
  return !mClosed;
}

// Asks the server, so direct children made over other connections count as well; grandchildren do
// not.
int HostWindow::ChildCount()
{
  if (!mDisplay || !mWindow) return 0;
  Window root = 0, parent = 0, *children = nullptr;
  unsigned n = 0;
  XErrorTrap trap(mDisplay);
  if (!XQueryTree(mDisplay, mWindow, &root, &parent, &children, &n)) return 0;
  if (children) XFree(children);
  return int(n);
}

unsigned long HostWindow::FirstChild()
{
  if (!mDisplay || !mWindow) return 0;
  Window root = 0, parent = 0, *children = nullptr;
  unsigned n = 0;
  XErrorTrap trap(mDisplay);
  if (!XQueryTree(mDisplay, mWindow, &root, &parent, &children, &n)) return 0;
  // XQueryTree lists children from bottom to top, so this is the lowest in the stacking order.
  unsigned long first = n > 0 ? children[0] : 0;
  if (children) XFree(children);
  return first;
}

bool HostWindow::Capture(unsigned long window, int x, int y, int w, int h, std::vector<uint32_t>* pixels)
{
  if (!mDisplay || !window || w <= 0 || h <= 0) return false;
  // Settles earlier requests before the trap is set, so that an error of theirs is not taken for a
  // failed read.
  XSync(mDisplay, False);
  XErrorTrap trap(mDisplay);
  // X answers with an error when the window is not viewable or the rectangle reaches outside it;
  // the caller's pixels are then left unchanged.
  XImage* img = XGetImage(mDisplay, window, x, y, unsigned(w), unsigned(h), AllPlanes, ZPixmap);
  if (trap.SyncHadError() || !img)
  {
    if (img) XDestroyImage(img);
    return false;
  }
  pixels->resize(size_t(w) * size_t(h));
  for (int row = 0; row < h; ++row)
    for (int col = 0; col < w; ++col)
    {
      // Channels are picked out by the image's own masks, and alpha is forced to 0xFF whatever the
      // spare bits hold.
      unsigned long px = XGetPixel(img, col, row);
      (*pixels)[size_t(row) * size_t(w) + size_t(col)] =
          0xFF000000u | VisualChannelValue(px, img->red_mask) << 16 | VisualChannelValue(px, img->green_mask) << 8 |
          VisualChannelValue(px, img->blue_mask);
    }
  XDestroyImage(img);
  return true;
}

namespace
{
// Table-driven CRC-32, with the table built on the first call. The final inversion is left to the
// caller: empty input returns 0xFFFFFFFF, which Chunk's XOR would turn into 0.
uint32_t Crc(const unsigned char* p, size_t n, uint32_t crc = 0xFFFFFFFFu)
{
  static uint32_t table[256];
  static bool made = false;
  if (!made)
  {
    for (uint32_t i = 0; i < 256; ++i)
    {
      uint32_t c = i;
      for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      table[i] = c;
    }
    made = true;
  }
  for (size_t i = 0; i < n; ++i) crc = table[(crc ^ p[i]) & 0xFF] ^ (crc >> 8);
  return crc;
}

// Most significant byte first, as PNG and the Adler-32 trailer need it: 640 gives 00 00 02 80.
void Be32(std::vector<unsigned char>* out, uint32_t v)
{
  out->push_back(static_cast<unsigned char>(v >> 24));
  out->push_back(static_cast<unsigned char>(v >> 16));
  out->push_back(static_cast<unsigned char>(v >> 8));
  out->push_back(static_cast<unsigned char>(v));
}

// The length counts the data alone, whereas the CRC covers the four type letters and the data.
void Chunk(std::vector<unsigned char>* file, const char* type, const std::vector<unsigned char>& data)
{
  Be32(file, uint32_t(data.size()));
  std::vector<unsigned char> body(type, type + 4);
  body.insert(body.end(), data.begin(), data.end());
  file->insert(file->end(), body.begin(), body.end());
  Be32(file, Crc(body.data(), body.size()) ^ 0xFFFFFFFFu);
}
}

bool WritePngRgba(const char* path, const uint32_t* pixels, int w, int h)
{
  if (!path || !pixels || w <= 0 || h <= 0) return false;
  std::vector<unsigned char> raw;
  // Each row is a filter byte and four bytes per pixel: a 2 x 2 image takes 18 bytes.
  raw.reserve(size_t(h) * (size_t(w) * 4 + 1));
  for (int y = 0; y < h; ++y)
  {
    raw.push_back(0);  // filter: none
    for (int x = 0; x < w; ++x)
    {
      uint32_t p = pixels[size_t(y) * size_t(w) + size_t(x)];
      // Reorders 0xAARRGGBB into the R, G, B, A byte order of PNG.
      raw.push_back(static_cast<unsigned char>(p >> 16));
      raw.push_back(static_cast<unsigned char>(p >> 8));
      raw.push_back(static_cast<unsigned char>(p));
      raw.push_back(static_cast<unsigned char>(p >> 24));
    }
  }
  // zlib stream of stored blocks (at most 65535 bytes each) and its Adler-32.
  std::vector<unsigned char> z = {0x78, 0x01};
  size_t pos = 0;
  do
  {
    // A 100 x 200 image has 80200 raw bytes: a first block of 65535 with last = 0, then one of
    // 14665 with last = 1.
    size_t n = raw.size() - pos < 65535 ? raw.size() - pos : 65535;
    bool last = pos + n == raw.size();
    z.push_back(last ? 1 : 0);
    z.push_back(static_cast<unsigned char>(n));
    z.push_back(static_cast<unsigned char>(n >> 8));
    // Deflate wants the length repeated as its complement, low byte first: 14665 (0x3949) is
    // written 49 39 B6 C6.
    z.push_back(static_cast<unsigned char>(~n));
    z.push_back(static_cast<unsigned char>(~n >> 8));
    z.insert(z.end(), raw.begin() + long(pos), raw.begin() + long(pos + n));
    pos += n;
  } while (pos < raw.size());
  uint32_t a = 1, b = 0;
  for (unsigned char c : raw)
  {
    // The checksum runs over the raw bytes, not the block headers. Bytes 0 and 1 give a = 2 and b
    // = 3, stored as 00 03 00 02. Reducing at each step keeps the sums from overflowing.
    a = (a + c) % 65521;
    b = (b + a) % 65521;
  }
  Be32(&z, (b << 16) | a);

  std::vector<unsigned char> file = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  std::vector<unsigned char> ihdr;
  Be32(&ihdr, uint32_t(w));
  Be32(&ihdr, uint32_t(h));
  ihdr.insert(ihdr.end(), {8, 6, 0, 0, 0});  // 8-bit RGBA, deflate, no filter, no interlace
  Chunk(&file, "IHDR", ihdr);
  Chunk(&file, "IDAT", z);
  Chunk(&file, "IEND", {});
  FILE* f = std::fopen(path, "wb");
  if (!f) return false;
  bool ok = std::fwrite(file.data(), 1, file.size(), f) == file.size();
  // fclose stands first so the file is closed even after a short write; it also reports errors in
  // flushing buffered data.
  ok = std::fclose(f) == 0 && ok;
  return ok;
}
