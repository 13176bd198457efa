/*
 * Shows a modal message box and reports which button was picked. RunAlertWindow uses the caller's
 * X connection or opens one for the call, and RunSession then builds the session, opens its window
 * and runs the modal loop on it. The session's constructor must come first, because it wraps the
 * text and fixes the height that Open, the button boxes and the drawing all use. During the loop
 * events reach HandleOwnEvent, which repaints from the stored layout or records a choice, and a
 * true answer ends the alert.
 */
#include "platform/window/AlertWindow.h"

#include "platform/lice/LICE_Draw.h"
#include "platform/window/KitText.h"
#include "platform/window/PixelWindow.h"
#include "platform/window/XConnection.h"
#include "platform/window/XErrorTrap.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

#include <memory>

namespace
{
const int kWidthPx = 380;
const int kMarginPx = 18;
const int kButtonW = 88;
const int kButtonH = 26;
const int kButtonGapPx = 10;
const int kCaptionPx = 15;
const int kTextPx = 13;

const LICE_pixel kBackground = 0xFFECECECu;
const LICE_pixel kInk = 0xFF1A1A1Au;
const LICE_pixel kButtonFace = 0xFFFAFAFAu;
const LICE_pixel kButtonEdge = 0xFF8A8A8Au;
const LICE_pixel kDefaultFace = 0xFF2F6FCCu;
const LICE_pixel kDefaultInk = 0xFFFFFFFFu;

// Greedy wrapping at spaces; a word wider than the line stands alone on its line.
std::vector<std::string> Wrap(LICE_CachedFont* font, const std::string& text, int maxW)
{
  std::vector<std::string> lines;
  std::string line, word;
  // Moves the finished word onto the current line, or starts a new line with it when the two
  // together are wider than maxW. An empty word is ignored, so a run of spaces counts as one.
  auto flushWord = [&]() {
    if (word.empty()) return;
    std::string candidate = line.empty() ? word : line + " " + word;
    if (!line.empty() && KitTextWidth(font, candidate) > maxW)
    {
      lines.push_back(line);
      line = word;
    }
    else
      line = candidate;
    word.clear();
  };
  for (char c : text)
  {
    if (c == '\n')
    {
      flushWord();
      // Pushed even when empty, so blank lines survive: "a b\n\nc" gives "a b", "" and "c". A
      // newline at the very end adds no extra line, since only a non-empty rest is pushed after
      // the loop.
      lines.push_back(line);
      line.clear();
    }
    else if (c == ' ')
      flushWord();
    else
      word.push_back(c);
  }
  flushWord();
  if (!line.empty()) lines.push_back(line);
  return lines;
}

// One alert from layout to answer. It keeps its own copy of the spec, and mBoxes[i],
// mSpec.buttons[i] and the index returned by Chosen all speak of the same button.
class AlertSession : public ModalLoopClient
{
public:
  AlertSession(Display* d, const AlertWindowSpec& spec) : mDisplay(d), mSpec(spec)
  {
    mCaptionFont = MakeKitFont(spec.fontPath, kCaptionPx);
    mTextFont = MakeKitFont(spec.fontPath, kTextPx);
    mLines = Wrap(mTextFont.get(), spec.text, kWidthPx - 2 * kMarginPx);
    const int captionH = mCaptionFont ? mCaptionFont->LineHeight() : kCaptionPx + 3;
    mLineH = mTextFont ? mTextFont->LineHeight() : kTextPx + 3;
    mTextTop = kMarginPx + captionH + 8;
    // Without a font, two lines of text give a caption of 18 and a text top of 18 + 18 + 8 = 44,
    // so the height is 44 + 2 * 16 + 20 + 26 + 18 = 140. The button row then starts at 96, which
    // is 20 below the text.
    mH = mTextTop + int(mLines.size()) * mLineH + 20 + kButtonH + kMarginPx;
    LayOutAlertButtons(spec, kWidthPx, mH, &mBoxes);
  }

  // Creates, labels and shows the window, then paints it once. False means there is no window, and
  // the loop must not be run.
  bool Open(unsigned long transientFor)
  {
    // Over the window it belongs to, else in the upper middle of the screen.
    const int screen = DefaultScreen(mDisplay);
    int x = (DisplayWidth(mDisplay, screen) - kWidthPx) / 2;
    int y = (DisplayHeight(mDisplay, screen) - mH) / 3;
    XWindowAttributes owner;
    Window child = 0;
    int ox = 0, oy = 0;
    if (transientFor && XGetWindowAttributes(mDisplay, transientFor, &owner) &&
        XTranslateCoordinates(mDisplay, transientFor, RootWindow(mDisplay, screen), 0, 0, &ox, &oy, &child))
    {
      // Centred across the owner and a third of the spare height down. An owner at 100, 1000 wide,
      // gives x = 100 + (1000 - 380) / 2 = 410. An alert wider than its owner sticks out equally
      // on both sides.
      x = ox + (owner.width - kWidthPx) / 2;
      y = oy + (owner.height - mH) / 3;
    }
    const long mask = ExposureMask | ButtonPressMask | ButtonReleaseMask | KeyPressMask | StructureNotifyMask;
    if (!mWindow.Create(mDisplay, x, y, kWidthPx, mH, false, mask, mSpec.caption.c_str())) return false;
    Window w = mWindow.Window();
    Atom del = XInternAtom(mDisplay, "WM_DELETE_WINDOW", False);
    // With this protocol set, the window manager's close button arrives as a ClientMessage instead
    // of the connection being cut, which matters when the connection is the caller's.
    XSetWMProtocols(mDisplay, w, &del, 1);
    mDeleteAtom = del;
    Atom type = XInternAtom(mDisplay, "_NET_WM_WINDOW_TYPE", False);
    Atom dialog = XInternAtom(mDisplay, "_NET_WM_WINDOW_TYPE_DIALOG", False);
    // Format 32 data is passed to Xlib as an array of longs, which is why the address of an Atom
    // fits here.
    XChangeProperty(mDisplay, w, type, XA_ATOM, 32, PropModeReplace, reinterpret_cast<unsigned char*>(&dialog), 1);
    if (transientFor) XSetTransientForHint(mDisplay, w, transientFor);
    XSizeHints* hints = XAllocSizeHints();
    if (hints)
    {
      hints->flags = PPosition | PMinSize | PMaxSize;
      hints->x = x;
      hints->y = y;
      // Equal minimum and maximum sizes ask the window manager to keep the size fixed, as the
      // layout is computed only once.
      hints->min_width = hints->max_width = kWidthPx;
      hints->min_height = hints->max_height = mH;
      XSetWMNormalHints(mDisplay, w, hints);
      XFree(hints);
    }
    mWindow.Show();
    XSetInputFocus(mDisplay, w, RevertToParent, CurrentTime);
    Redraw();
    return true;
  }

  int Chosen() const { return mChosen; }

  bool OwnsWindow(unsigned long window) const override { return window == mWindow.Window(); }

  // True ends the modal loop and false keeps it going. The paths that end it without a choice
  // leave mChosen at -1.
  bool HandleOwnEvent(XEvent* ev) override
  {
    switch (ev->type)
    {
      case Expose:
        // Expose events come in a series whose count falls to 0, so one repaint at the last of
        // them is enough.
        if (ev->xexpose.count == 0) Redraw();
        return false;
      case ButtonPress:
        mPressed = ButtonAt(ev->xbutton.x, ev->xbutton.y);
        return false;
      case ButtonRelease:
      {
        const int b = ButtonAt(ev->xbutton.x, ev->xbutton.y);
        // A click counts only when press and release fall on the same button. The test for b < 0
        // is needed because a press and a release both outside the buttons would compare equal at
        // -1.
        if (b < 0 || b != mPressed) return false;
        mChosen = b;
        return true;
      }
      case KeyPress:
      {
        const KeySym sym = XLookupKeysym(&ev->xkey, 0);
        if (sym == XK_Escape) return true;
        if ((sym == XK_Return || sym == XK_KP_Enter) && !mSpec.buttons.empty())
        {
          mChosen = 0;
          return true;
        }
        return false;
      }
      case ClientMessage: return Atom(ev->xclient.data.l[0]) == mDeleteAtom;  // closed: nothing chosen
      case DestroyNotify: return true;
      default: return false;
    }
  }

private:
  int ButtonAt(int x, int y) const
  {
    // Right and bottom edges are exclusive: a button at x = 274, 88 wide, takes 274 to 361.
    for (size_t i = 0; i < mBoxes.size(); ++i)
      if (x >= mBoxes[i].x && x < mBoxes[i].x + mBoxes[i].w && y >= mBoxes[i].y && y < mBoxes[i].y + mBoxes[i].h)
        return int(i);
    return -1;
  }

  void Text(LICE_CachedFont* font, const std::string& s, int x, int y, int w, int flags, LICE_pixel ink)
  {
    if (!font || s.empty()) return;
    font->SetTextColor(ink);
    LICE_TextRect r = {x, y, x + w, y + font->LineHeight()};
    font->DrawText(&mBitmap, s.c_str(), -1, &r, flags);
  }

  void Redraw()
  {
    if (!mBitmap.SetDimensions(kWidthPx, mH)) return;
    ClearBitmap(&mBitmap, kBackground);
    Text(mCaptionFont.get(), mSpec.caption, kMarginPx, kMarginPx, kWidthPx - 2 * kMarginPx, 0, kInk);
    for (size_t i = 0; i < mLines.size(); ++i)
      Text(mTextFont.get(), mLines[i], kMarginPx, mTextTop + int(i) * mLineH, kWidthPx - 2 * kMarginPx, 0, kInk);
    for (size_t i = 0; i < mBoxes.size(); ++i)
    {
      const AlertWindowButtonBox& b = mBoxes[i];
      const bool isDefault = i == 0;
      // The whole box is filled with the edge colour and the face is laid over it one pixel
      // smaller on each side, which leaves a one-pixel border. The order matters.
      FillRectangle(&mBitmap, b.x, b.y, b.w, b.h, kButtonEdge, 1.0f, LICE_BLIT_MODE_COPY);
      FillRectangle(&mBitmap, b.x + 1, b.y + 1, b.w - 2, b.h - 2, isDefault ? kDefaultFace : kButtonFace, 1.0f,
                    LICE_BLIT_MODE_COPY);
      const int lineH = mTextFont ? mTextFont->LineHeight() : kTextPx;
      Text(mTextFont.get(), mSpec.buttons[i], b.x, b.y + (b.h - lineH) / 2, b.w, LICE_DT_CENTER,
           isDefault ? kDefaultInk : kInk);
    }
    mWindow.Present(&mBitmap);
  }

  Display* mDisplay;
  AlertWindowSpec mSpec;
  std::unique_ptr<LICE_CachedFont> mCaptionFont, mTextFont;
  std::vector<std::string> mLines;
  std::vector<AlertWindowButtonBox> mBoxes;
  PixelWindow mWindow;
  LICE_MemBitmap mBitmap;
  unsigned long mDeleteAtom = 0;
  int mLineH = 0, mTextTop = 0, mH = 0;
  int mPressed = -1;
  int mChosen = -1;
};
}

void LayOutAlertButtons(const AlertWindowSpec& spec, int windowW, int windowH, std::vector<AlertWindowButtonBox>* out)
{
  out->clear();
  // Works leftwards from the right margin. In a window 380 wide, three buttons get x = 274, 176
  // and 78, a step of 88 + 10 each.
  int right = windowW - kMarginPx;
  const int y = windowH - kMarginPx - kButtonH;
  for (size_t i = 0; i < spec.buttons.size(); ++i)
  {
    out->push_back({right - kButtonW, y, kButtonW, kButtonH});
    right -= kButtonW + kButtonGapPx;
  }
}

namespace
{
int RunSession(Display* d, const AlertWindowSpec& spec, unsigned long transientFor, ModalLoopGuard* guard)
{
  AlertSession session(d, spec);
  // A window that could not be opened and a loop that failed give the same -1 as a dismissed
  // alert.
  if (!session.Open(transientFor) || !RunModalLoop(d, &session, guard)) return -1;
  return session.Chosen();
}
}

int RunAlertWindow(Display* display, const AlertWindowSpec& spec, unsigned long transientFor, ModalLoopGuard* guard)
{
  if (display) return RunSession(display, spec, transientFor, guard);
  Display* d = OpenXDisplay();
  if (!d) return -1;
  // A connection of our own: its errors are kept from the host until it is closed.
  XErrorTrap trap(d);
  // The session lives inside RunSession, so its window and fonts are gone before the connection
  // they used is closed below.
  const int chosen = RunSession(d, spec, transientFor, guard);
  trap.CloseDisplay();
  return chosen;
}
