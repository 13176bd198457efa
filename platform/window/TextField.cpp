#include "platform/window/TextField.h"

#include "platform/window/VisualChannels.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

#include <cstdio>

namespace
{
XFontStruct* LoadFont(Display* d, const char* family, int px)
{
  char pattern[256];
  if (family && *family)
  {
    std::snprintf(pattern, sizeof(pattern), "-*-%s-bold-r-*-*-%d-*-*-*-*-*-*-*", family, px);
    if (XFontStruct* f = XLoadQueryFont(d, pattern)) return f;
  }
  std::snprintf(pattern, sizeof(pattern), "-*-*-bold-r-*-*-%d-*-*-*-*-*-*-*", px);
  if (XFontStruct* f = XLoadQueryFont(d, pattern)) return f;
  return XLoadQueryFont(d, "fixed");  // built into every X server
}
}

TextField::TextField(Display* display, unsigned long parent, int x, int y, int w, int h, const TextFieldStyle& style,
                     const char* initialText, const TextFieldFilter* filter, const unsigned long visualMasks[3])
  : mDisplay(display), mWidth(w > 1 ? w : 1), mHeight(h > 1 ? h : 1), mStyle(style),
    mFontName(style.fontName ? style.fontName : ""), mText(initialText ? initialText : ""), mFilter(filter)
{
  mStyle.fontName = mFontName.c_str();
  for (int i = 0; i < 3; ++i) mMasks[i] = visualMasks[i];
  XSetWindowAttributes swa = {};
  swa.background_pixel = Pixel(style.backgroundRgb);
  swa.border_pixel = 0;
  swa.event_mask = ExposureMask | KeyPressMask | ButtonPressMask | FocusChangeMask;
  mWindow = XCreateWindow(mDisplay, parent, x, y, unsigned(mWidth), unsigned(mHeight), 0, CopyFromParent, InputOutput,
                          CopyFromParent, CWBackPixel | CWBorderPixel | CWEventMask, &swa);
  mFont = LoadFont(mDisplay, mStyle.fontName, mStyle.pixelSize);
  XGCValues gcv = {};
  gcv.foreground = Pixel(style.foregroundRgb);
  gcv.background = Pixel(style.backgroundRgb);
  unsigned long gcMask = GCForeground | GCBackground;
  if (mFont)
  {
    gcv.font = static_cast<XFontStruct*>(mFont)->fid;
    gcMask |= GCFont;
  }
  mGc = XCreateGC(mDisplay, mWindow, gcMask, &gcv);
  XMapRaised(mDisplay, mWindow);
  XSetInputFocus(mDisplay, mWindow, RevertToParent, CurrentTime);
}

TextField::~TextField()
{
  if (mGc) XFreeGC(mDisplay, static_cast<GC>(mGc));
  if (mFont) XFreeFont(mDisplay, static_cast<XFontStruct*>(mFont));
  if (mWindow) XDestroyWindow(mDisplay, mWindow);
}

unsigned long TextField::Pixel(unsigned rgb) const
{
  return VisualChannelBits((rgb >> 16) & 0xFF, mMasks[0]) | VisualChannelBits((rgb >> 8) & 0xFF, mMasks[1]) |
         VisualChannelBits(rgb & 0xFF, mMasks[2]);
}

void TextField::Redraw()
{
  GC gc = static_cast<GC>(mGc);
  XFontStruct* font = static_cast<XFontStruct*>(mFont);
  XClearWindow(mDisplay, mWindow);
  int ascent = font ? font->ascent : mHeight - 2;
  int descent = font ? font->descent : 0;
  int textW = font ? XTextWidth(font, mText.c_str(), int(mText.size())) : 0;
  int x = 2;
  if (mStyle.alignment == 1) x = (mWidth - textW) / 2;
  else if (mStyle.alignment == 2) x = mWidth - 2 - textW;
  int baseline = (mHeight - (ascent + descent)) / 2 + ascent;
  if (mAllSelected && !mText.empty())
  {
    // The selection shows inverted, as the text that the first keystroke replaces.
    XFillRectangle(mDisplay, mWindow, gc, x, baseline - ascent, unsigned(textW), unsigned(ascent + descent));
    XSetForeground(mDisplay, gc, Pixel(mStyle.backgroundRgb));
    XDrawString(mDisplay, mWindow, gc, x, baseline, mText.c_str(), int(mText.size()));
    XSetForeground(mDisplay, gc, Pixel(mStyle.foregroundRgb));
  }
  else
  {
    XDrawString(mDisplay, mWindow, gc, x, baseline, mText.c_str(), int(mText.size()));
    int caret = x + textW + 1;
    XDrawLine(mDisplay, mWindow, gc, caret, baseline - ascent, caret, baseline + descent);
  }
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
