// A plain top-level X window standing in for a host's editor window: the command-line host and
// the tests hand its id to the plug-in as the parent of the editor, pump it, and read back
// what is shown in it.
#pragma once

#include <cstdint>
#include <vector>

typedef struct _XDisplay Display;

class HostWindow
{
public:
  HostWindow();
  ~HostWindow();
  HostWindow(const HostWindow&) = delete;
  HostWindow& operator=(const HostWindow&) = delete;

  // Opens a connection and a mapped window of the given size at (x, y) of the screen. False
  // without a display.
  bool Create(int width, int height, const char* title, int x = 0, int y = 0);
  void Destroy();
  // Destroys only the window (as a host that closes its window before telling the plug-in).
  void DestroyWindowOnly();

  unsigned long WindowId() const { return mWindow; }
  Display* XDisplay() const { return mDisplay; }

  // Handles pending events; false once the user closed the window.
  bool Pump();

  // Children of the window (the editor's view, when open).
  int ChildCount();
  unsigned long FirstChild();

  // Reads back w x h pixels at (x, y) of a window (ours or a child), as 0xFFRRGGBB words, first
  // row first. False when the window cannot be read.
  bool Capture(unsigned long window, int x, int y, int w, int h, std::vector<uint32_t>* pixels);

private:
  Display* mDisplay = nullptr;
  unsigned long mWindow = 0;
  unsigned long mDeleteAtom = 0;
  bool mClosed = false;
};

// True when an X display can be opened (tests skip without one).
bool HostDisplayAvailable();

// Writes 0xAARRGGBB pixels as an 8-bit RGBA PNG (stored, uncompressed deflate): enough for
// screenshots without an imaging library. False when the file cannot be written.
bool WritePngRgba(const char* path, const uint32_t* pixels, int w, int h);
