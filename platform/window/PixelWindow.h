// A plain X window that shows an imaging-kit bitmap drawn in software: the pop-up menu's
// levels and the alert are drawn with the kit (and the bundle's font) and put on screen
// through this. It uses the screen's default visual and lives on a connection of the caller's.
//
// Everything here runs on the host's GUI thread.
#pragma once

class LICE_IBitmap;
typedef struct _XDisplay Display;

class PixelWindow
{
public:
  PixelWindow() = default;
  ~PixelWindow();  // Destroy
  PixelWindow(const PixelWindow&) = delete;
  PixelWindow& operator=(const PixelWindow&) = delete;

  // A top-level window at (x, y) of the screen (root coordinates), not yet mapped. An
  // override-redirect one is placed exactly there and never decorated (a pop-up menu);
  // another is left to the window manager (an alert). eventMask: what the window selects.
  bool Create(Display* display, int x, int y, int w, int h, bool overrideRedirect, long eventMask,
              const char* title);
  // Maps it and waits (briefly) until the server shows it, so it can take grabs.
  void Show();
  void Destroy();

  unsigned long Window() const { return mWindow; }
  int X() const { return mX; }
  int Y() const { return mY; }
  int W() const { return mW; }
  int H() const { return mH; }
  bool Contains(int rootX, int rootY) const
  {
    return mWindow && rootX >= mX && rootX < mX + mW && rootY >= mY && rootY < mY + mH;
  }

  // Puts the bitmap's pixels (0xAARRGGBB, alpha ignored) at the window's top left.
  void Present(LICE_IBitmap* bitmap);

private:
  Display* mDisplay = nullptr;
  unsigned long mWindow = 0;
  void* mGc = nullptr; // GC
  int mX = 0, mY = 0, mW = 0, mH = 0;
};
