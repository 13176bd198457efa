/*
 * Turns text into a row or block of bitmap font cells. DrawBitmapText holds no state and works out
 * start position, line count and characters per line before painting cell by cell;
 * IBitmapTextControl keeps the string and layout settings and passes them in at each paint.
 */
#include "editor/IBitmapTextControl.h"

#include <cstring>

bool DrawBitmapText(IGraphics* graphics, FramedBitmap* font, IRECT* rect, IText* style, IChannelBlend* blend,
                    const char* text, bool verticalCentre, bool multiLine, int charWidth, int charHeight,
                    int charSpacing)
{
  if (!graphics || !rect || !text) return false;
  const int rectW = rect->R - rect->L;
  if (charWidth <= 0 || rectW <= 0) return true;
  const int n = int(std::strlen(text));
  int y = rect->T;
  // Centres one line's height: T = 10, B = 30 and a height of 12 give y = 14.
  if (verticalCentre) y += (rect->B - charHeight - rect->T) / 2;
  const int lineW = charWidth * n;
  const int align = style ? style->align : IText::kAlignNear;
  int x0 = rect->L;
  if (align == IText::kAlignCenter) x0 = rect->L + (rect->R - lineW - rect->L) / 2;
  else if (align == IText::kAlignFar) x0 = rect->R - lineW;

  // Without multi-line, characters past perLine are dropped, not wrapped.
  int lines = 1, perLine = rectW / charWidth;
  // Ten characters 8 wide in a rectangle 50 wide make lineW 80, so 2 lines of at most 6: six
  // characters, then four.
  if (multiLine && lineW > rectW) lines = lineW / rectW + 1;
  else if (multiLine) perLine = n;

  int c = 0;
  for (int i = 0; i < lines && c < n; ++i)
  {
    int x = x0;
    for (int k = 0; k < perLine && c < n; ++k, ++c)
    {
      IRECT cell(x, y + charHeight * i, x + charWidth, y + charHeight * (i + 1));
      // The cast keeps codes above 127 positive where char is signed. A space (32) gives frame 1,
      // 'A' (65) gives 34.
      graphics->PaintBitmapFrame(font, &cell, int(static_cast<unsigned char>(text[c])) - 31, blend);
      x += charWidth + charSpacing;
    }
  }
  return true;
}

IBitmapTextControl::IBitmapTextControl(IPlugBase* plug, IRECT rect, FramedBitmap font, const char* text,
                                       const IText* style, int charWidth, int charHeight, int charSpacing,
                                       bool multiLine, bool verticalCentre)
  : IControl(plug, rect, -1), mStr(text ? text : ""), mCharWidth(charWidth), mCharHeight(charHeight),
    mCharSpacing(charSpacing), mFont(font), mMultiLine(multiLine), mVerticalCentre(verticalCentre)
{
  // A null style keeps the stock colours set by the IControl constructor.
  if (style) mText = *style;
}

IBitmapTextControl::~IBitmapTextControl() = default;

bool IBitmapTextControl::DrawControl(IGraphics* graphics)
{
  if (mStr.GetLength() == 0) return true;
  return DrawBitmapText(graphics, &mFont, &mRect, &mText, &mBlend, mStr.Get(), mVerticalCentre, mMultiLine,
                        mCharWidth, mCharHeight, mCharSpacing);
}

void IBitmapTextControl::ReplaceText(const char* text)
{
  if (!text) text = "";
  // IControl::MarkChanged calls this on linked displays after each push, so an equal text must not
  // cause a repaint.
  if (std::strcmp(mStr.Get(), text) == 0) return;
  MarkChanged(false);
  mStr.Set(text);
}
