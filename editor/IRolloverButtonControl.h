// A bitmap button that lights up under the pointer: value 0 off, 0.5 hovered, 1 on. A text
// control linked to it takes the normal colour while it is off or hovered and the highlight
// colour while it is on.
//
// Threads: editor's thread only.
#pragma once

#include "editor/IBitmapControl.h"

class ITextControl;

class IRolloverButtonControl : public IBitmapControl
{
public:
  // toggles: a click while on turns it off again (else every click turns it on).
  IRolloverButtonControl(IPlugBase* plug, int x, int y, int paramIdx, FramedBitmap bitmap,
                         int blendMethod = IChannelBlend::kBlendAlpha, bool toggles = false);
  ~IRolloverButtonControl() override;

  // Values above 0.5 are left alone by over and out.
  void HandleMouseOver(int x, int y, const MouseModifiers& mods) override;
  void HandleMouseOut() override;
  void HandleMouseDown(int x, int y, const MouseModifiers& mods) override;
  // The bitmap's frame, then the linked text's colour from the value (not marked).
  bool DrawControl(IGraphics* graphics) override;

  // The text (not owned) and copies of the two colours.
  void SetLinkedText(ITextControl* text, const IColor* normal, const IColor* highlight);
  bool Toggles() const { return mToggles; }

protected:
  // The linked text in that colour, marked and pushed (a text control pushes nothing).
  void LightLinkedText(const IColor& colour);

  bool mToggles;
  ITextControl* mLinkedText = nullptr;
  IColor mNormalColor;
  IColor mHighlightColor;
};
