#include "platform/window/TextField.h"

#include "platform/window/KitText.h"

#include "platform/lice/LICE_Bitmap.h"
#include "platform/lice/LICE_Draw.h"
#include "platform/lice/LICE_Font.h"
#include "platform/window/VisualChannels.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

#include <cstdlib>

namespace
{
constexpr int kMarginPx = 2; // between the text and the field's left or right edge

// The kit's pixel of an RGB colour.
LICE_pixel KitPixel(unsigned rgb)
{
  return LICE_RGBA((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF, 255);
}

} // namespace

TextField::TextField(Display* display, unsigned long parent, int x, int y, int w, int h, const TextFieldStyle& style,
                     const char* initialText, const TextFieldFilter* filter, const unsigned long visualMasks[3])
  : mDisplay(display), mWidth(w > 1 ? w : 1), mHeight(h > 1 ? h : 1), mStyle(style),
    mFontName(style.fontName ? style.fontName : ""), mFontFile(style.fontFile ? style.fontFile : ""),
    mText(initialText ? initialText : ""), mFilter(filter)
{
  mStyle.fontName = mFontName.c_str();
  mStyle.fontFile = mFontFile.c_str();
  for (int i = 0; i < 3; ++i) mMasks[i] = visualMasks[i];
  // The field shares its parent's visual: its pixels are written in that visual's format.
  XWindowAttributes parentAttributes = {};
  if (XGetWindowAttributes(mDisplay, parent, &parentAttributes))
  {
    mVisual = parentAttributes.visual;
    mDepth = parentAttributes.depth;
  }
  XSetWindowAttributes swa = {};
  swa.background_pixel = Pixel(style.backgroundRgb);
  swa.border_pixel = 0;
  swa.event_mask = ExposureMask | KeyPressMask | ButtonPressMask | FocusChangeMask;
  mWindow = XCreateWindow(mDisplay, parent, x, y, unsigned(mWidth), unsigned(mHeight), 0, CopyFromParent, InputOutput,
                          CopyFromParent, CWBackPixel | CWBorderPixel | CWEventMask, &swa);
  mFont = MakeKitFont(mFontFile, mStyle.pixelSize);
  mGc = XCreateGC(mDisplay, mWindow, 0, nullptr);
  XMapRaised(mDisplay, mWindow);
  XSetInputFocus(mDisplay, mWindow, RevertToParent, CurrentTime);
}

TextField::~TextField()
{
  if (mGc) XFreeGC(mDisplay, static_cast<GC>(mGc));
  if (mWindow) XDestroyWindow(mDisplay, mWindow);
}

unsigned long TextField::Pixel(unsigned rgb) const
{
  return VisualChannelBits((rgb >> 16) & 0xFF, mMasks[0]) | VisualChannelBits((rgb >> 8) & 0xFF, mMasks[1]) |
         VisualChannelBits(rgb & 0xFF, mMasks[2]);
}

void TextField::Redraw()
{
  // Drawn into a memory bitmap with the kit, then put into the window in its visual's format.
  LICE_MemBitmap bm(mWidth, mHeight);
  const LICE_pixel fg = KitPixel(mStyle.foregroundRgb), bg = KitPixel(mStyle.backgroundRgb);
  FillRectangle(&bm, 0, 0, mWidth, mHeight, bg, 1.0f, LICE_BLIT_MODE_COPY);
  int textW = 0, lineH = mHeight - 2;
  if (mFont && !mText.empty())
  {
    LICE_TextRect m{0, 0, 0, 0};
    mFont->DrawText(nullptr, mText.c_str(), -1, &m, LICE_DT_CALCRECT);
    textW = m.right;
    lineH = m.bottom;
  }
  else if (mFont)
    lineH = mFont->LineHeight();
  int x = kMarginPx;
  if (mStyle.alignment == 1) x = (mWidth - textW) / 2;
  else if (mStyle.alignment == 2) x = mWidth - kMarginPx - textW;
  const int top = (mHeight - lineH) / 2;
  const bool selected = mAllSelected && !mText.empty();
  // The selection shows inverted, as the text that the first keystroke replaces.
  if (selected) FillRectangle(&bm, x, top, textW, lineH, fg, 1.0f, LICE_BLIT_MODE_COPY);
  if (mFont && !mText.empty())
  {
    mFont->SetTextColor(selected ? bg : fg);
    LICE_TextRect r{x, top, x + textW, top + lineH};
    mFont->DrawText(&bm, mText.c_str(), -1, &r, LICE_DT_NOCLIP);
  }
  if (!selected) FillRectangle(&bm, x + textW + 1, top, 1, lineH, fg, 1.0f, LICE_BLIT_MODE_COPY); // the caret

  if (!mVisual || mDepth <= 0) return;
  XImage* image = XCreateImage(mDisplay, static_cast<Visual*>(mVisual), unsigned(mDepth), ZPixmap, 0, nullptr,
                               unsigned(mWidth), unsigned(mHeight), 32, 0);
  if (!image) return;
  image->data = static_cast<char*>(std::malloc(size_t(image->bytes_per_line) * size_t(mHeight)));
  if (!image->data)
  {
    XDestroyImage(image);
    return;
  }
  const LICE_pixel* px = bm.PixelData();
  for (int py = 0; py < mHeight; ++py)
    for (int pxX = 0; pxX < mWidth; ++pxX)
    {
      const LICE_pixel p = px[size_t(py) * size_t(bm.RowStride()) + size_t(pxX)];
      XPutPixel(image, pxX, py, Pixel(unsigned(LICE_GETR(p)) << 16 | unsigned(LICE_GETG(p)) << 8 | LICE_GETB(p)));
    }
  XPutImage(mDisplay, mWindow, static_cast<GC>(mGc), image, 0, 0, 0, 0, unsigned(mWidth), unsigned(mHeight));
  XDestroyImage(image); // frees the data too
}

TextFieldAction TextField::TypeKey(unsigned long keysym, const char* chars, int numChars)
{
  switch (keysym)
  {
    case XK_Return: case XK_KP_Enter: return kTextFieldCommit;
    case XK_Escape: return kTextFieldCancel;
    case XK_BackSpace: case XK_Delete:
      if (mAllSelected) mText.clear();
      else if (!mText.empty()) mText.pop_back();
      mAllSelected = false;
      Redraw();
      return kTextFieldNone;
    default: break;
  }
  // Printable ASCII only: the text goes on as UTF-8, and a lone Latin-1 byte is not.
  if (numChars != 1 || (unsigned char) chars[0] < 32 || (unsigned char) chars[0] >= 127) return kTextFieldNone;
  std::string next = mAllSelected ? std::string() : mText;
  next.push_back(chars[0]);
  if (mFilter && !mFilter->IsPartialStringValid(next.c_str())) return kTextFieldNone;
  mText = next;
  mAllSelected = false;
  Redraw();
  return kTextFieldNone;
}

TextFieldAction TextField::HandleEvent(XEvent* event)
{
  switch (event->type)
  {
    case Expose:
      if (event->xexpose.count == 0) Redraw();
      return kTextFieldNone;
    case ButtonPress:
      XSetInputFocus(mDisplay, mWindow, RevertToParent, CurrentTime);
      return kTextFieldNone;
    case FocusOut:
      // The keys went elsewhere: editing ends and the text is applied, as with Return. A
      // grab (a menu, a drag) only borrows the keys, and the focus moving within the field
      // is no loss.
      if (event->xfocus.mode == NotifyGrab || event->xfocus.mode == NotifyUngrab) return kTextFieldNone;
      if (event->xfocus.detail == NotifyInferior || event->xfocus.detail == NotifyPointer) return kTextFieldNone;
      return kTextFieldCommit;
    case KeyPress:
    {
      char buf[8];
      KeySym sym = 0;
      int n = XLookupString(&event->xkey, buf, sizeof(buf), &sym, nullptr);
      return TypeKey(sym, buf, n);
    }
    default: return kTextFieldNone;
  }
}
