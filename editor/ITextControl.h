// A line of text in the control's text style, drawn with the bundle's font through the
// surface's PaintText: titles, labels, the version text, and the base of the value captions.
// Text is not clipped to the rectangle (a zero-height rectangle still shows its text below
// its top edge).
//
// Threads: editor's thread only.
#pragma once

#include "editor/IControl.h"

class ITextControl : public IControl
{
public:
  // No parameter; the style is copied over the control's own (a null style keeps the stock
  // one).
  ITextControl(IPlugBase* plug, IRECT rect, const IText* style, const char* text);
  ~ITextControl() override;

  // Nothing for an empty text (and true); else PaintText's answer.
  bool DrawControl(IGraphics* graphics) override;
  LICE_GLBitmap* RenderGL(bool draw) override;
  void ReleaseGL() override {}
  // A different text (null counts as "") marks the control and is stored; the same text
  // changes nothing.
  void ReplaceText(const char* text) override;

  const char* Text() const { return mStr.Get(); }
  IColor TextColor() const { return mText.colour; }
  void SetTextColor(const IColor* colour)
  {
    if (colour) mText.colour = *colour;
  }

protected:
  // ITextControl's constructor for subclasses bound to a parameter.
  ITextControl(IPlugBase* plug, IRECT rect, int paramIdx, const IText* style, const char* text);

  WDL_String mStr;
};
