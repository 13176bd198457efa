// Text drawn from a bitmap font: a strip with one frame per character from code 32 (the
// space) on, each cell character-width by character-height pixels. DrawBitmapText lays a
// text out in a rectangle (aligned by the text style, optionally centred vertically and
// wrapped onto more lines); IBitmapTextControl shows one text with it.
//
// IBitmapTextControl leaves RenderGL and ReleaseGL to a concrete class (null and nothing,
// as every other control answers).
//
// Threads: editor's thread only.
#pragma once

#include "editor/IControl.h"

// Frame of character c = c - 31. A character width of 0 or a rectangle 0 wide leaves
// nothing to lay out: nothing is drawn (true).
bool DrawBitmapText(IGraphics* graphics, FramedBitmap* font, IRECT* rect, IText* style, IChannelBlend* blend,
                    const char* text, bool verticalCentre, bool multiLine, int charWidth, int charHeight,
                    int charSpacing);

class IBitmapTextControl : public IControl
{
public:
  // No parameter.
  IBitmapTextControl(IPlugBase* plug, IRECT rect, FramedBitmap font, const char* text, const IText* style,
                     int charWidth, int charHeight, int charSpacing = 0, bool multiLine = false,
                     bool verticalCentre = true);
  ~IBitmapTextControl() override;

  // Nothing for an empty text (true).
  bool DrawControl(IGraphics* graphics) override;
  // A different text marks the control and is stored.
  void ReplaceText(const char* text) override;

  const char* Text() const { return mStr.Get(); }

protected:
  WDL_String mStr;
  int mCharWidth, mCharHeight, mCharSpacing;
  FramedBitmap mFont;
  bool mMultiLine;
  bool mVerticalCentre;
};
