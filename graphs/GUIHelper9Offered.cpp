// The builders offered for other editors: knobs with other captions and title places, texts,
// buttons, toggles, rollovers, resize and file buttons, plain and layered bitmaps, and the
// static helpers. The plug-in calls none of them; they share the parts of GUIHelper9.cpp.
#include "graphs/GUIHelper9.h"

#include "editor/IBitmapControl.h"
#include "editor/IBitmapControlExt.h"
#include "editor/IButtonControl.h"
#include "editor/ICaptionControl.h"
#include "editor/IFileSelectorControl.h"
#include "editor/IGUIResizeButtonControl2.h"
#include "editor/IKnobMultiControl.h"
#include "editor/IOneWayToggleButtonControl.h"
#include "editor/IRolloverButtonControl.h"
#include "editor/IRolloverContainerControl.h"
#include "editor/ITextControl.h"
#include "editor/IToggleButtonControl.h"
#include "framework/IParam.h"
#include "framework/IPlugBase.h"
#include "graphs/GraphControl10.h"

namespace
{
// Multiplied into the gearing a caller passes before it reaches the knob control, so a caller's
// 1.0 arrives there as 4.0. The scaling is done here and callers give the unscaled figure.
constexpr double kKnobGearingFactor = 4.0;
// An unscaled offset: CreateTitle applies the title kind's factor to it, so a kTitleSmall title
// gets -15 * 0.65 = -9.75. The toggle and switch buttons use it too.
constexpr double kKnobTitleOffset = -15.0;
constexpr int kTitleBelowDy = 40;      // the title's bottom below the knob's y
constexpr int kTitleBelowFieldDy = -20; // the text field and caption of a title-below knob
// Serves both as the font size of captions and as the height of the text band in CreateText, so
// changing it moves both.
constexpr int kCaptionSize = 14;
constexpr int kTextBandDy = 3;          // CreateText's band below its rectangle
// Scaled by the title kind's factor and then cut to a whole pixel: 6 * 0.65 = 3.9 gives a gap of
// 3.
constexpr int kSideGap = 6;             // between a bitmap or rectangle and a text beside it
// Shifts a button's title right of the bitmap's left edge; ButtonTitle adds it to x.
constexpr int kButtonTitleDx = 3;

// Vertical layout of bitmaps with several frames goes through this and not through H, so that
// centring and offsets refer to the one frame that is visible. H is used directly in this code
// where the bitmap was fetched with a single frame.
int OneFrameHeight(const FramedBitmap& b) { return b.FrameHeight(); }

// (x, y) that centres an image of size w x h on one frame of `over` at (ox, oy).
void CentreOn(const FramedBitmap& over, int ox, int oy, int w, int h, int* x, int* y)
{
  *x = ox + over.W / 2 - w / 2;
  *y = oy + OneFrameHeight(over) / 2 - h / 2;
}
} // namespace

// Gives the font size of a title kind and, if offsetFactor is not null, the factor by which
// offsets shrink or grow with it. The factor is the size over the large size of 20, for example 13
// / 20 = 0.65, so a new case must set both values in that proportion.
int GUIHelper9::TitleSize(int titleKind, double* offsetFactor)
{
  // These two values stand for any kind without a case below, kTitleLarge among them, so an
  // unknown kind falls back to the large title.
  double factor = 1.0;
  int size = 20;
  switch (titleKind)
  {
  case kTitleSmall:
    size = 13;
    factor = 0.65;
    break;
  case kTitleSmaller:
    size = 11;
    factor = 0.55;
    break;
  case kTitleHuge:
    size = 24;
    factor = 1.2;
    break;
  default: break;
  }
  // Callers that need the size alone may pass null.
  if (offsetFactor) *offsetFactor = factor;
  return size;
}

// ---- knobs ---------------------------------------------------------------------------------

IKnobMultiControl* GUIHelper9::CreateKnob(IPlugBase* plug, IGraphics* graphics, int id, const char* file, int frames,
                                          double gearing, int x, int y, int paramIdx, const char* title,
                                          int textFieldId, const char* textFieldFile, int titleKind,
                                          ICaptionControl** outCaption, int captionDy)
{
  // The bitmap is fetched before anything else because the knob control and the placement of
  // title, text field and caption are all built from it.
  FramedBitmap knob = graphics->FetchBitmap(id, file, frames);
  auto* control =
    new IKnobMultiControl(plug, x, y, paramIdx, knob, IKnobControl::kVertical, gearing * kKnobGearingFactor);
  // The knob goes into the list before its decor is made. Position in this list decides what lies
  // on top, as CreateFileButton relies on.
  mWidgetList.Add(control);
  CreateKnobDecor(plug, graphics, &knob, x, y, paramIdx, title, textFieldId, textFieldFile, titleKind, outCaption,
                  captionDy);
  return control;
}

// Builds what surrounds a knob: the title, the text field's bitmap and a caption that cannot be
// edited. captionDy moves the caption alone; the text field stays at y, so with y = 100 and
// captionDy = 4 the field is placed from 100 and the caption from 104.
void GUIHelper9::CreateKnobDecor(IPlugBase* plug, IGraphics* graphics, FramedBitmap* knob, int x, int y, int paramIdx,
                                 const char* title, int textFieldId, const char* textFieldFile, int titleKind,
                                 ICaptionControl** outCaption, int captionDy)
{
  CreateTitle(plug, graphics, knob, title, x, kKnobTitleOffset, y, IText::kAlignCenter, titleKind);
  FramedBitmap textField;
  // Must run before MakeCaption, which takes the bitmap this call fills in.
  CreateTextFieldBitmap(plug, graphics, textFieldId, textFieldFile, x, y, knob, false, &textField);
  ICaptionControl* caption = MakeCaption(plug, knob, x, y + captionDy, paramIdx, nullptr, &textField);
  // A caller that wants to restyle or move the caption later gets it here; null means it is not
  // interested.
  if (outCaption) *outCaption = caption;
}

// CreateKnob with its choices fixed: gearing 1.0 (4.0 at the control), a large title, no caption
// shift and no caption handed back.
IKnobMultiControl* GUIHelper9::CreateKnobPlain(IPlugBase* plug, IGraphics* graphics, int id, const char* file,
                                               int frames, int x, int y, int paramIdx, const char* title,
                                               int textFieldId, const char* textFieldFile)
{
  return CreateKnob(plug, graphics, id, file, frames, 1.0, x, y, paramIdx, title, textFieldId, textFieldFile,
                    kTitleLarge, nullptr, 0);
}

// Differs from CreateKnob in its decor: the title goes under the knob, and the text field and
// caption move up to take the place above. There is no way to get the caption back from this
// builder.
IKnobMultiControl* GUIHelper9::CreateKnobTitleBelow(IPlugBase* plug, IGraphics* graphics, int id, const char* file,
                                                    int frames, double gearing, int x, int y, int paramIdx,
                                                    const char* title, int textFieldId, const char* textFieldFile,
                                                    int captionDy)
{
  FramedBitmap knob = graphics->FetchBitmap(id, file, frames);
  auto* control =
    new IKnobMultiControl(plug, x, y, paramIdx, knob, IKnobControl::kVertical, gearing * kKnobGearingFactor);
  mWidgetList.Add(control);
  CreateKnobTitleBelowDecor(plug, graphics, &knob, x, y, paramIdx, title, textFieldId, textFieldFile, captionDy);
  return control;
}

// Here captionDy moves the title and not the caption, the reverse of CreateKnobDecor. With y = 100
// and captionDy = 5 the title is placed from 145, while text field and caption stay at 80.
void GUIHelper9::CreateKnobTitleBelowDecor(IPlugBase* plug, IGraphics* graphics, FramedBitmap* knob, int x, int y,
                                           int paramIdx, const char* title, int textFieldId,
                                           const char* textFieldFile, int captionDy)
{
  // The offset is 0.0, so the title kind's factor has nothing to scale and the whole distance is
  // carried by the y argument.
  CreateTitle(plug, graphics, knob, title, x, 0.0, y + captionDy + kTitleBelowDy, IText::kAlignCenter, kTitleLarge);
  FramedBitmap textField;
  // One value for both the field and its caption, so that the text stays on its background.
  const int fy = y + kTitleBelowFieldDy;
  CreateTextFieldBitmap(plug, graphics, textFieldId, textFieldFile, x, fy, knob, false, &textField);
  MakeCaption(plug, knob, x, fy, paramIdx, nullptr, &textField);
}

// The twin of CreateKnobTitleBelow whose caption accepts typed values; knob, title and text field
// are placed the same way. A change to the layout of one has to be made in the other as well.
IKnobMultiControl* GUIHelper9::CreateKnobTitleBelowEditable(IPlugBase* plug, IGraphics* graphics, int id,
                                                            const char* file, int frames, double gearing, int x, int y,
                                                            int paramIdx, const char* title, int textFieldId,
                                                            const char* textFieldFile, int captionDy)
{
  FramedBitmap knob = graphics->FetchBitmap(id, file, frames);
  auto* control =
    new IKnobMultiControl(plug, x, y, paramIdx, knob, IKnobControl::kVertical, gearing * kKnobGearingFactor);
  mWidgetList.Add(control);
  CreateKnobTitleBelowEditableDecor(plug, graphics, &knob, x, y, paramIdx, title, textFieldId, textFieldFile,
                                    captionDy);
  return control;
}

void GUIHelper9::CreateKnobTitleBelowEditableDecor(IPlugBase* plug, IGraphics* graphics, FramedBitmap* knob, int x,
                                                   int y, int paramIdx, const char* title, int textFieldId,
                                                   const char* textFieldFile, int captionDy)
{
  // As in the decor with the fixed caption, captionDy reaches the title and leaves the field and
  // caption where they are.
  CreateTitle(plug, graphics, knob, title, x, 0.0, y + captionDy + kTitleBelowDy, IText::kAlignCenter, kTitleLarge);
  FramedBitmap textField;
  const int fy = y + kTitleBelowFieldDy;
  CreateTextFieldBitmap(plug, graphics, textFieldId, textFieldFile, x, fy, knob, false, &textField);
  // The true asks for the caption itself; MakeEditableCaptionStrict passes false in the same place
  // when it is after the style alone.
  MakeEditableCaption(plug, knob, x, fy, paramIdx, true, nullptr, &textField);
}

// CreateKnob with the drag direction left to the caller, where the other builders fix it to
// IKnobControl::kVertical. The value is passed to the control unchecked, so it should be one of
// the IKnobControl directions.
IKnobMultiControl* GUIHelper9::CreateKnobDirectional(IPlugBase* plug, IGraphics* graphics, int id, const char* file,
                                                     int frames, double gearing, int direction, int x, int y,
                                                     int paramIdx, const char* title, int textFieldId,
                                                     const char* textFieldFile, int titleKind,
                                                     ICaptionControl** outCaption, int captionDy)
{
  FramedBitmap knob = graphics->FetchBitmap(id, file, frames);
  auto* control = new IKnobMultiControl(plug, x, y, paramIdx, knob, direction, gearing * kKnobGearingFactor);
  mWidgetList.Add(control);
  CreateKnobDirectionalDecor(plug, graphics, &knob, x, y, paramIdx, title, textFieldId, textFieldFile, titleKind,
                             outCaption, captionDy);
  return control;
}

// Adds nothing of its own: it forwards to the shared caption decor and fixes the two flags that a
// directional knob does not expose.
void GUIHelper9::CreateKnobDirectionalDecor(IPlugBase* plug, IGraphics* graphics, FramedBitmap* knob, int x, int y,
                                            int paramIdx, const char* title, int textFieldId,
                                            const char* textFieldFile, int titleKind, ICaptionControl** outCaption,
                                            int captionDy)
{
  CreateKnobWithCaptionDecor(plug, graphics, knob, x, y, paramIdx, title, textFieldId, textFieldFile, titleKind, true,
                             outCaption, captionDy, false);
}

// Like CreateKnob, but the caption is editable and may be left out: with makeCaption false, the
// title and the text field are still built and *outCaption becomes null.
IKnobMultiControl* GUIHelper9::CreateKnobStrictCaption(IPlugBase* plug, IGraphics* graphics, int id, const char* file,
                                                       int frames, double gearing, int x, int y, int paramIdx,
                                                       const char* title, int textFieldId, const char* textFieldFile,
                                                       int titleKind, bool makeCaption, ICaptionControl** outCaption,
                                                       int captionDy)
{
  FramedBitmap knob = graphics->FetchBitmap(id, file, frames);
  auto* control =
    new IKnobMultiControl(plug, x, y, paramIdx, knob, IKnobControl::kVertical, gearing * kKnobGearingFactor);
  mWidgetList.Add(control);
  CreateKnobStrictCaptionDecor(plug, graphics, &knob, x, y, paramIdx, title, textFieldId, textFieldFile, titleKind,
                               makeCaption, outCaption, captionDy);
  return control;
}

// Follows the steps of CreateKnobDecor, including the rule that captionDy shifts the caption and
// not the text field, and differs in the last step, where the caption depends on makeCaption.
void GUIHelper9::CreateKnobStrictCaptionDecor(IPlugBase* plug, IGraphics* graphics, FramedBitmap* knob, int x, int y,
                                              int paramIdx, const char* title, int textFieldId,
                                              const char* textFieldFile, int titleKind, bool makeCaption,
                                              ICaptionControl** outCaption, int captionDy)
{
  CreateTitle(plug, graphics, knob, title, x, kKnobTitleOffset, y, IText::kAlignCenter, titleKind);
  FramedBitmap textField;
  CreateTextFieldBitmap(plug, graphics, textFieldId, textFieldFile, x, y, knob, false, &textField);
  // Null when makeCaption is false. The null is still written to *outCaption, so the caller must
  // test it before use.
  ICaptionControl* caption =
    MakeEditableCaptionStrict(plug, knob, x, y + captionDy, paramIdx, makeCaption, nullptr, &textField);
  if (outCaption) *outCaption = caption;
}

// ---- captions and texts --------------------------------------------------------------------

ICaptionControl* GUIHelper9::MakeCaption(IPlugBase* plug, FramedBitmap* knob, int x, int y, int paramIdx,
                                         IText* outStyle, FramedBitmap* textField)
{
  // The style is built here so that a caller can have a copy through outStyle, even if it ignores
  // the control that is returned.
  IText style = HouseStyle(kCaptionSize, CaptionTextColor, IText::kAlignCenter);
  if (outStyle) *outStyle = style;
  return CreateCaption(plug, knob, &style, x, y, paramIdx, textField);
}

// Works in two steps: it lets MakeEditableCaption fill in the style without asking for a control,
// then creates the caption itself if makeIt is set. That way the style has a single source, and
// outStyle is filled whether or not a caption is made.
ICaptionControl* GUIHelper9::MakeEditableCaptionStrict(IPlugBase* plug, FramedBitmap* knob, int x, int y, int paramIdx,
                                                       bool makeIt, IText* outStyle, FramedBitmap* textField)
{
  IText style;
  // Called for the style it writes; its result is dropped on purpose, as the false says no caption
  // is wanted yet.
  MakeEditableCaption(plug, knob, x, y, paramIdx, false, &style, textField);
  if (outStyle) *outStyle = style;
  return makeIt ? CreateEditableCaption(plug, knob, &style, x, y, paramIdx, textField) : nullptr;
}

// A fixed caption is an editable one with its prompt switched off, so both kinds share one
// construction path and a change to CreateEditableCaption shows in both.
ICaptionControl* GUIHelper9::CreateCaption(IPlugBase* plug, FramedBitmap* knob, IText* style, int x, int y,
                                           int paramIdx, FramedBitmap* textField)
{
  ICaptionControl* caption = CreateEditableCaption(plug, knob, style, x, y, paramIdx, textField);
  // This call is the whole difference between the two kinds; without it a caption made by
  // MakeCaption would let the user type a value.
  caption->SetPromptDisabled(true);
  return caption;
}

// Places a centred line of text under a rectangle, over the same width. For a rectangle whose
// bottom is 100, the band runs from 103 to 117: 3 pixels of gap and 14 of height.
IControl* GUIHelper9::CreateText(IPlugBase* plug, IGraphics* graphics, const char* text, const IRECT* below)
{
  (void)graphics;
  IText style = HouseStyle(kCaptionSize, CaptionTextColor, IText::kAlignCenter);
  // A null rectangle is replaced by a default IRECT, so the text is still created and listed and
  // the caller always gets a control.
  const IRECT r = below ? *below : IRECT();
  auto* control = new ITextControl(plug, IRECT(r.L, r.B + kTextBandDy, r.R, r.B + kTextBandDy + kCaptionSize),
                                   &style, text);
  mTextList.Add(control);
  return control;
}

// Puts a title to the right of a bitmap, centred on the height of one frame. For a bitmap 40 wide
// with frames 30 high at (10, 50) and kTitleSmall, left is 10 + 40 + 3 = 53 and top is 50 + 15 - 6
// = 59. Without a bitmap both sizes count as 0, and the title is centred on y itself.
IControl* GUIHelper9::CreateSideTitle(IPlugBase* plug, IGraphics* graphics, FramedBitmap* bitmap, const char* text,
                                      int x, int y, int titleKind)
{
  double factor = 1.0;
  const int size = TitleSize(titleKind, &factor);
  IText style = HouseStyle(size, mTitleColor, IText::kAlignNear);
  // Measured with the very style the control will draw with, so the rectangle fits the text. Set
  // the style's size and font before this line.
  const int w = MeasuredWidth(graphics, &style, text);
  const int left = x + (bitmap ? bitmap->W : 0) + int(kSideGap * factor);
  const int top = y + (bitmap ? OneFrameHeight(*bitmap) : 0) / 2 - size / 2;
  auto* control = new ITextControl(plug, IRECT(left, top, left + w, top + size), &style, text);
  // CreateTextBeside places text in much the same way but leaves this setting alone.
  control->SetMouseTransparent(true);
  mTextList.Add(control);
  return control;
}

// Text at a fixed position with its own size, font and colour, outside the house style. (x, y) is
// the top left corner, and the width comes from measuring the text.
IControl* GUIHelper9::CreateMonoText(IPlugBase* plug, IGraphics* graphics, const char* text, int x, int y, int size,
                                     const char* font, const IColor* colour)
{
  // Null for colour or font selects the default, StockBlack or "Monaco".
  IText style(size, colour ? *colour : StockBlack, font ? font : "Monaco", IText::kStyleNormal, IText::kAlignNear);
  const int w = MeasuredWidth(graphics, &style, text);
  auto* control = new ITextControl(plug, IRECT(x, y, x + w, y + size), &style, text);
  mTextList.Add(control);
  return control;
}

// The counterpart of CreateSideTitle for a rectangle in place of a bitmap. It knows two sizes,
// small and large, and does not ask TitleSize, so any kind other than kTitleSmall is drawn at 20.
IControl* GUIHelper9::CreateTextBeside(IPlugBase* plug, IGraphics* graphics, const IRECT* beside, const char* text,
                                       int titleKind)
{
  const bool small = titleKind == kTitleSmall;
  const int size = small ? 13 : 20;
  const double factor = small ? 0.65 : 1.0;
  IText style = HouseStyle(size, mTitleColor, IText::kAlignNear);
  const IRECT r = beside ? *beside : IRECT();
  const int w = MeasuredWidth(graphics, &style, text);
  const int left = r.R + int(kSideGap * factor);
  // Centres on the middle of the rectangle: with T = 10, B = 40 and size 20, top is 25 - 10 = 15.
  const int top = (r.T + r.B) / 2 - size / 2;
  auto* control = new ITextControl(plug, IRECT(left, top, left + w, top + size), &style, text);
  mTextList.Add(control);
  return control;
}

// ---- buttons -------------------------------------------------------------------------------

IToggleButtonControl* GUIHelper9::CreateToggleButton(IPlugBase* plug, IGraphics* graphics, int id, const char* file,
                                                     int x, int y, int paramIdx, const char* title, int titleKind)
{
  // The frame count is fixed at 2, so the image must be a strip of two frames.
  FramedBitmap bm = graphics->FetchBitmap(id, file, 2);
  auto* toggle = new IToggleButtonControl(plug, x, y, paramIdx, bm);
  mWidgetList.Add(toggle);
  CreateTitle(plug, graphics, &bm, title, x, kKnobTitleOffset, y, IText::kAlignCenter, titleKind);
  return toggle;
}

// One entry for both toggle kinds and both title places: oneWay picks the control class,
// titleBeside puts the title to the right instead of at the offset the knobs use.
IControl* GUIHelper9::CreateSwitchButton(IPlugBase* plug, IGraphics* graphics, int id, const char* file, int x, int y,
                                         int paramIdx, const char* title, int titleKind, bool oneWay, bool titleBeside)
{
  FramedBitmap bm = graphics->FetchBitmap(id, file, 2);
  // The casts bring both branches to IControl*, since the conditional operator finds no common
  // type for pointers to two classes unless one derives from the other.
  IControl* button = oneWay ? static_cast<IControl*>(new IOneWayToggleButtonControl(plug, x, y, paramIdx, bm))
                            : static_cast<IControl*>(new IToggleButtonControl(plug, x, y, paramIdx, bm));
  mWidgetList.Add(button);
  if (titleBeside) CreateSideTitle(plug, graphics, &bm, title, x, y, titleKind);
  else CreateTitle(plug, graphics, &bm, title, x, kKnobTitleOffset, y, IText::kAlignCenter, titleKind);
  return button;
}

// Unlike the toggles, this takes the frame count from the caller, and its title is placed by
// ButtonTitle, below the image.
IButtonControl* GUIHelper9::CreateButton(IPlugBase* plug, IGraphics* graphics, int id, const char* file, int frames,
                                         int x, int y, int paramIdx, const char* title, int titleKind)
{
  FramedBitmap bm = graphics->FetchBitmap(id, file, frames);
  auto* button = new IButtonControl(plug, x, y, paramIdx, bm);
  mWidgetList.Add(button);
  ButtonTitle(plug, graphics, &bm, title, x, y, titleKind);
  return button;
}

// With rollover, two controls are stacked at the same place: a selector that opens the file dialog
// and a container that shows the hover state. action, folder and extensions are used on this path
// alone; without rollover the result is an ordinary button on paramIdx.
IControl* GUIHelper9::CreateFileButton(IPlugBase* plug, IGraphics* graphics, int id, const char* file, int x, int y,
                                       int paramIdx, const char* title, int titleKind, int action, const char* folder,
                                       const char* extensions, bool withRollover)
{
  // The plain button uses a one-frame image, while the rollover path below needs two frames, so
  // the same file does not suit both.
  if (!withRollover) return CreateButton(plug, graphics, id, file, 1, x, y, paramIdx, title, titleKind);
  FramedBitmap bm = graphics->FetchBitmap(id, file, 2);
  // Covers one frame, not the whole strip; the full height would make the selector's area twice as
  // tall as the visible button.
  const IRECT r(x, y, x + bm.W, y + OneFrameHeight(bm));
  auto* selector = new IFileSelectorControl(plug, r, paramIdx, bm, action, folder, extensions);
  mWidgetList.Add(selector);
  // The container lies above the selector (added after it), so it takes the click and hands it on.
  CreateRolloverContainer(plug, graphics, id, file, x, y, selector, title, titleKind);
  // The selector is returned and not the container, because it is the one bound to paramIdx.
  return selector;
}

// Works backwards from where the top should be. With a frame height of 20 and kTitleSmall, top is
// 33 and the bottom edge 33 + 13 = 46; 46 / 0.65 is passed on, which CreateTitle's scaling turns
// back into 46.
IControl* GUIHelper9::ButtonTitle(IPlugBase* plug, IGraphics* graphics, FramedBitmap* bitmap, const char* title, int x,
                                  int y, int titleKind)
{
  // Its top 1.5 frames + 3 below y, whatever the kind's factor (CreateTitle scales the offset
  // of its bottom edge).
  double factor = 1.0;
  const int size = TitleSize(titleKind, &factor);
  // Without a bitmap the frame height counts as 0 and the title's top lies 3 below y.
  const double top = 1.5 * (bitmap ? OneFrameHeight(*bitmap) : 0) + 3.0;
  return CreateTitle(plug, graphics, bitmap, title, x + kButtonTitleDx, (top + size) / factor, y, IText::kAlignNear,
                     titleKind);
}

// Creates the title and ties it to the button, which gets both colours for its normal and
// highlighted state. They are passed as pointers to this helper's members.
void GUIHelper9::LinkTitle(IPlugBase* plug, IGraphics* graphics, IRolloverButtonControl* button, FramedBitmap* bitmap,
                           const char* title, int x, int y, int titleKind)
{
  // The cast is unchecked, so it relies on the title from CreateTitle being an ITextControl.
  // Should CreateTitle ever return another class, this line must change with it.
  auto* text = static_cast<ITextControl*>(ButtonTitle(plug, graphics, bitmap, title, x, y, titleKind));
  button->SetLinkedText(text, &mTitleColor, &mHighlightColor);
}

// Wraps an existing control in a hover image. inner has to be created and listed first, so that
// the container ends up above it.
IRolloverContainerControl* GUIHelper9::CreateRolloverContainer(IPlugBase* plug, IGraphics* graphics, int id,
                                                               const char* file, int x, int y, IControl* inner,
                                                               const char* title, int titleKind)
{
  FramedBitmap bm = graphics->FetchBitmap(id, file, 2);
  // The -1 leaves the container without a parameter; the value belongs to the inner control.
  auto* container = new IRolloverContainerControl(plug, x, y, -1, bm, inner);
  mWidgetList.Add(container);
  LinkTitle(plug, graphics, container, &bm, title, x, y, titleKind);
  return container;
}

// A button that handles hover itself, without a container, and so is bound to paramIdx directly.
// toggles is handed to the control unchanged.
IRolloverButtonControl* GUIHelper9::CreateRolloverButton(IPlugBase* plug, IGraphics* graphics, int id,
                                                         const char* file, int x, int y, int paramIdx,
                                                         const char* title, int titleKind, bool toggles)
{
  FramedBitmap bm = graphics->FetchBitmap(id, file, 2);
  auto* button = new IRolloverButtonControl(plug, x, y, paramIdx, bm, IChannelBlend::kBlendAlpha, toggles);
  mWidgetList.Add(button);
  LinkTitle(plug, graphics, button, &bm, title, x, y, titleKind);
  return button;
}

// Built like the rollover button but bound to no parameter (-1); it carries the width and height
// given by the caller instead.
IGUIResizeButtonControl2* GUIHelper9::CreateResizeButton(IPlugBase* plug, IGraphics* graphics, int id,
                                                         const char* file, int x, int y, int width, int height,
                                                         const char* title, int titleKind)
{
  FramedBitmap bm = graphics->FetchBitmap(id, file, 2);
  auto* button = new IGUIResizeButtonControl2(plug, x, y, -1, bm, width, height);
  mWidgetList.Add(button);
  LinkTitle(plug, graphics, button, &bm, title, x, y, titleKind);
  return button;
}

// ---- bitmaps -------------------------------------------------------------------------------

IBitmapControl* GUIHelper9::CreateBitmapAt(IPlugBase* plug, IGraphics* graphics, int id, const char* file, int frames,
                                           int x, int y, FramedBitmap* outBitmap)
{
  // The fetched bitmap is also copied to outBitmap, so that a caller can centre other things on
  // it, for example as the over argument of the layer builders.
  FramedBitmap bm = graphics->FetchBitmap(id, file, frames);
  auto* control = new IBitmapControl(plug, x, y, -1, bm, IChannelBlend::kBlendAlpha);
  control->SetMouseTransparent(true);
  mBitmapList.Add(control);
  if (outBitmap) *outBitmap = bm;
  return control;
}

// The image has to be fetched first, because CornerPlacement needs its size to work out the
// position.
IBitmapControl* GUIHelper9::CreateCornerBitmap(IPlugBase* plug, IGraphics* graphics, int id, const char* file,
                                               int placement)
{
  FramedBitmap bm = graphics->FetchBitmap(id, file, 1);
  int x = 0, y = 0;
  CornerPlacement(graphics, bm.W, bm.H, placement, &x, &y);
  auto* control = new IBitmapControl(plug, x, y, -1, bm, IChannelBlend::kBlendAlpha);
  mBitmapList.Add(control);
  return control;
}

// The common part of the layer builders. With over given, (x, y) is the corner of that bitmap and
// the layer is centred on one of its frames: an over 60 wide at x = 20 and a layer 100 wide give
// 20 + 30 - 50 = 0. Without it, (x, y) is the layer's own corner. list must not be null.
IBitmapControl* GUIHelper9::LayerBitmap(IPlugBase* plug, IGraphics* graphics, int id, const char* file,
                                        FramedBitmap* over, int x, int y, int blendMethod, WDL_PtrList<IControl>* list)
{
  FramedBitmap bm = graphics->FetchBitmap(id, file, 1);
  int cx = x, cy = y;
  if (over) CentreOn(*over, x, y, bm.W, bm.H, &cx, &cy);
  auto* control = new IBitmapControl(plug, cx, cy, -1, bm, blendMethod);
  list->Add(control);
  return control;
}

// Blend method and list go together: multiplied layers are collected in mLayerListA, alpha layers
// in mLayerListB.
IBitmapControl* GUIHelper9::CreateLayerBitmapA(IPlugBase* plug, IGraphics* graphics, int id, const char* file,
                                               FramedBitmap* over, int x, int y)
{
  return LayerBitmap(plug, graphics, id, file, over, x, y, IChannelBlend::kBlendMultiply, &mLayerListA);
}

IBitmapControl* GUIHelper9::CreateLayerBitmapB(IPlugBase* plug, IGraphics* graphics, int id, const char* file,
                                               FramedBitmap* over, int x, int y)
{
  return LayerBitmap(plug, graphics, id, file, over, x, y, IChannelBlend::kBlendAlpha, &mLayerListB);
}

// Centres a copy of one multiplied image on each rectangle. The bitmap is fetched once and shared
// by the controls, which are added to mLayerListA and, if out is given, to that list in the order
// of rects.
void GUIHelper9::CreateLayerBitmapExt(IPlugBase* plug, IGraphics* graphics, int id, const char* file, int frames,
                                      const IRECT* rects, int count, WDL_PtrList<IBitmapControlExt>* out)
{
  FramedBitmap bm = graphics->FetchBitmap(id, file, frames);
  const int fh = OneFrameHeight(bm);
  // A null rects or a count of 0 or less creates nothing.
  for (int i = 0; i < count && rects; ++i)
  {
    const IRECT& r = rects[i];
    // For a rectangle with L = 10 and width 50 and an image 20 wide, x is 10 + 25 - 10 = 25. The
    // vertical centring uses the height of one frame.
    auto* control = new IBitmapControlExt(plug, r.L + r.W() / 2 - bm.W / 2, r.T + r.H() / 2 - fh / 2, -1, bm,
                                          IChannelBlend::kBlendMultiply);
    mLayerListA.Add(control);
    if (out) out->Add(control);
  }
}

// ---- statics -------------------------------------------------------------------------------

void GUIHelper9::ResetParamToDefault(IPlugBase* plug, int paramIdx)
{
  IParam* param = plug ? plug->GetParam(paramIdx) : nullptr;
  if (!param) return;
  param->SetPlainValue(param->DefaultValue());
  // Setting the parameter does not by itself show in the editor here, so the new value is pushed
  // after it has been stored.
  PushParamToEditor(plug, paramIdx);
}

// Asks the user for a file and writes the name to out, which is emptied first so that no earlier
// name survives if there is no graphics to ask with.
void GUIHelper9::PromptForFileName(IGraphics* graphics, WDL_String* out, int action, const char* extensions)
{
  if (!out) return;
  out->Set("");
  if (!graphics) return;
  WDL_String file, folder;
  graphics->AskForFile(&file, action, &folder, extensions);
  out->Set(file.Get());
}

// Treats the size parameters as a group of which one is on. sizeParams, widths and heights run in
// parallel and need count entries each. With sizeParams {4, 5, 6} and parameter 5 switched on, 4
// and 6 return to their defaults and the editor takes widths[1] by heights[1]. Returns true if a
// resize was requested.
bool GUIHelper9::OnResizeParam(IPlugBase* plug, int paramIdx, const int* sizeParams, const int* widths,
                               const int* heights, int count)
{
  if (!plug || !sizeParams || !widths || !heights) return false;
  int chosen = -1;
  // The loop does not stop at a match, so if an index is listed twice, the last entry gives the
  // size.
  for (int i = 0; i < count; ++i)
    if (sizeParams[i] == paramIdx) chosen = i;
  IParam* param = plug->GetParam(paramIdx);
  // A value below 0.5 counts as off: switching a size off changes nothing, and neither does a
  // parameter outside the group.
  if (chosen < 0 || !param || param->Value() < 0.5) return false;
  // The others are reset before the resize, so the group already agrees with the new size when
  // ResizeEditor is called.
  for (int i = 0; i < count; ++i)
    if (i != chosen) ResetParamToDefault(plug, sizeParams[i]);
  plug->ResizeEditor(widths[chosen], heights[chosen]);
  return true;
}

void GUIHelper9::HideControls(IGraphics* graphics, IControl* const* controls, int count)
{
  if (!graphics || !controls) return;
  for (int i = 0; i < count; ++i) graphics->DetachControl(controls[i]);
}

// Works out how far the editor grows and stretches the graph by the same amount. From 800 x 600 to
// 1000 x 700, dx is 200 and dy 100, and a graph of 500 x 300 becomes 700 x 400. The differences
// are negative when shrinking. Null is accepted for the graph and both outputs.
void GUIHelper9::PrepareResize(GraphControl10* graph, int oldWidth, int oldHeight, int newWidth, int newHeight,
                               int* dx, int* dy)
{
  const int w = newWidth - oldWidth, h = newHeight - oldHeight;
  if (dx) *dx = w;
  if (dy) *dy = h;
  if (graph) graph->Resize(graph->GetRECT().W() + w, graph->GetRECT().H() + h);
}

// The control is added before the sync so that it is among the controls brought up to date with
// their parameters.
void GUIHelper9::AttachAndRedraw(IGraphics* graphics, IControl* control)
{
  if (!graphics || !control) return;
  graphics->AddControl(control);
  graphics->SyncControlsWithParams();
}
