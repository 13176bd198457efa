/*
 * Turns bitmap resources into positioned editor controls. A builder fetches its framed bitmap,
 * derives pixel positions from the width and the height of one frame, then files each new control
 * in the list for its kind. The knob builders chain three parts: title, text field, then caption,
 * whose width comes from the text field's bitmap. Nothing reaches the editor until AttachAll runs,
 * so it has to follow the builder calls; a control filed later waits for another call.
 * PushParamToEditor uses none of the lists and goes through the plug-in's current editor instead.
 */
#include "graphs/GUIHelper9.h"

#include "dsp/DspUtils.h"
#include "editor/IBitmapControl.h"
#include "editor/IBitmapControlAnim2.h"
#include "editor/ICaptionControl.h"
#include "editor/IHelpButtonControl.h"
#include "editor/IKnobMultiControl.h"
#include "editor/IRadioButtonsControlExt.h"
#include "editor/ITextControl.h"
#include "editor/VuMeterControl.h"
#include "framework/IParam.h"
#include "framework/IPlugBase.h"

#include <cstdio>
#include <cstring>

// A const at namespace scope has internal linkage by default; the extern declaration in the
// header, seen first, is what lets other files link to this one.
const IColor CaptionTextColor(255, 240, 240, 255);

namespace
{
constexpr const char* kHouseFont = "Tahoma"; // mapped to the bundle's font by the surface
constexpr double kKnobGearingFactor = 4.0;   // a knob's gearing argument, times this
constexpr double kKnobTitleOffset = -15.0;   // pixels above the knob, before the kind's factor
constexpr int kSecondTextFieldDy = 20;
constexpr int kCaptionSize = 14;
constexpr int kCaptionTop = 14;    // below the knob's frame
// Bottom less top is 14 rows, the same as kCaptionSize, so the three values belong together.
constexpr int kCaptionBottom = 28;
constexpr int kMeterLabelSize = 20;
constexpr int kMeterLabelCharWidth = 14; // the label's width is estimated, not measured
constexpr int kMeterLabelDy = 3;
constexpr int kRadioLabelSize = 15;
constexpr int kRadioLabelGap = 6; // between the buttons and their labels
constexpr int kVersionSize = 12;
constexpr int kVersionCharWidth = 12;
constexpr int kBottomTextDy = 15; // the version text's row above the bottom edge
constexpr int kLogoFrames = 31;
constexpr double kLogoRate = 0.5; // cycles a second

// A frame's height: the whole height over the frame count (the whole for fewer than one).
int FrameHeight(const FramedBitmap& b, int frames)
{
  // Integer division drops leftover rows: a height of 100 over 31 frames gives 3. The test also
  // keeps a count of zero from dividing.
  return frames > 0 ? b.H / frames : b.H;
}
} // namespace

GUIHelper9::GUIHelper9() = default;

GUIHelper9::~GUIHelper9()
{
  // Pointers only: attached controls belong to the editor.
  for (WDL_PtrList<IControl>* list : {&mBitmapList, &mWidgetList, &mTextList, &mLayerListA, &mLayerListB, &mExtraList})
    list->Empty(false);
}

IText GUIHelper9::HouseStyle(int size, const IColor& colour, int alignment, int style)
{
  // IText takes the style before the alignment, the reverse of this function's own order. Both are
  // plain ints here, so swapped arguments would compile unnoticed.
  return IText(size, colour, kHouseFont, style, alignment);
}

int GUIHelper9::MeasuredWidth(IGraphics* graphics, IText* style, const char* text)
{
  // Without a surface or any text the width is 0, and callers then lay out a zero-width rectangle
  // at their anchor.
  if (!graphics || !text || !*text) return 0;
  IRECT r;
  // The final true asks for a measurement: the text's bounds come back in r, and only their width
  // is used.
  graphics->PaintText(style, text, &r, true);
  return r.R - r.L;
}

// ---- knobs ---------------------------------------------------------------------------------

IKnobMultiControl* GUIHelper9::CreateKnobWithCaption(IPlugBase* plug, IGraphics* graphics, int id, const char* file,
                                                     int frames, double gearing, int x, int y, int paramIdx,
                                                     const char* title, int shadowId, const char* shadowFile,
                                                     int diffuseId, const char* diffuseFile, int textFieldId,
                                                     const char* textFieldFile, int titleKind, bool makeCaption,
                                                     ICaptionControl** outCaption, int captionDy, bool secondTextField)
{
  (void)shadowId;
  (void)shadowFile;
  (void)diffuseId;
  (void)diffuseFile;
  FramedBitmap knob = graphics->FetchBitmap(id, file, frames);
  auto* control = new IKnobMultiControl(plug, x, y, paramIdx, knob, IKnobControl::kVertical,
                                        gearing * kKnobGearingFactor);
  // Which list a control goes into matters more than when it is built: the text field lands in the
  // bitmap list and the title and caption in the text list, so the field is drawn before the knob
  // and the texts after it.
  mWidgetList.Add(control);
  // The address of a local is passed on. The decor reads only its sizes and frame count during the
  // call, so nothing built there may keep the pointer.
  CreateKnobWithCaptionDecor(plug, graphics, &knob, x, y, paramIdx, title, textFieldId, textFieldFile, titleKind,
                             makeCaption, outCaption, captionDy, secondTextField);
  return control;
}

// captionDy moves the caption alone; the title and the text field are placed from y.
void GUIHelper9::CreateKnobWithCaptionDecor(IPlugBase* plug, IGraphics* graphics, FramedBitmap* knob, int x, int y,
                                            int paramIdx, const char* title, int textFieldId,
                                            const char* textFieldFile, int titleKind, bool makeCaption,
                                            ICaptionControl** outCaption, int captionDy, bool secondTextField)
{
  CreateTitle(plug, graphics, knob, title, x, kKnobTitleOffset, y, IText::kAlignCenter, titleKind);
  FramedBitmap textField;
  // Comes before the caption because it fills in textField, whose width becomes the caption's.
  // With a negative id or a null file, textField stays as constructed.
  CreateTextFieldBitmap(plug, graphics, textFieldId, textFieldFile, x, y, knob, secondTextField, &textField);
  // No style is asked for, so the caption is made whatever makeCaption says.
  ICaptionControl* caption = MakeEditableCaption(plug, knob, x, y + captionDy, paramIdx, makeCaption, nullptr, &textField);
  // The caption is already filed in mTextList, so the caller receives a borrowed pointer and must
  // not delete it.
  if (outCaption) *outCaption = caption;
}

IControl* GUIHelper9::CreateTitle(IPlugBase* plug, IGraphics* graphics, FramedBitmap* bitmap, const char* text, int x,
                                  double offset, int y, int alignment, int titleKind)
{
  double factor = 1.0;
  const int size = TitleSize(titleKind, &factor);
  // The gap shrinks or grows with the title kind, as the text size does.
  offset *= factor;
  IText style = HouseStyle(size, mTitleColor, alignment);
  const int w = MeasuredWidth(graphics, &style, text);
  const int bw = bitmap ? bitmap->W : 0;
  // Halves truncate toward zero: a title wider than its bitmap starts left of it.
  const int dx = alignment == IText::kAlignFar ? bw - w : alignment == IText::kAlignCenter ? bw / 2 - w / 2 : 0;
  // The offset places the bottom of the title, and the size is then taken off for its top. With y
  // 100, offset -15, factor 1 and size 20 the rows run from 65 to 85. Centred, a 60-pixel text
  // over a 48-pixel bitmap gets dx = 24 - 30 = -6.
  const IRECT r(x + dx, int(double(y) + offset - double(size)), x + dx + w, int(double(y) + offset));
  auto* control = new ITextControl(plug, r, &style, text);
  // Keeps the title from taking mouse events meant for a control it overlaps.
  control->SetMouseTransparent(true);
  mTextList.Add(control);
  return control;
}

void GUIHelper9::CreateTextFieldBitmap(IPlugBase* plug, IGraphics* graphics, int id, const char* file, int x, int y,
                                       FramedBitmap* knob, bool secondCopy, FramedBitmap* outBitmap)
{
  // Returns with outBitmap untouched, so the caller's initial value must be usable as it is.
  if (id < 0 || !file) return;
  CreateTextFieldBitmapAt(plug, graphics, id, file, x, y, knob, knob ? knob->N : 1, outBitmap);
  // The second field is the same image 20 pixels lower. It passes no outBitmap, since the first
  // call has already reported the bitmap.
  if (secondCopy)
    CreateTextFieldBitmapAt(plug, graphics, id, file, x, y + kSecondTextFieldDy, knob, knob ? knob->N : 1, nullptr);
}

void GUIHelper9::CreateTextFieldBitmapAt(IPlugBase* plug, IGraphics* graphics, int id, const char* file, int x, int y,
                                         FramedBitmap* knob, int frames, FramedBitmap* outBitmap)
{
  FramedBitmap tf = graphics->FetchBitmap(id, file, 1);
  // Without a knob both sizes are 0, so the field is centred on x itself and placed down from y.
  const int kw = knob ? knob->W : 0;
  const int fh = knob ? FrameHeight(*knob, frames) : 0;
  // 2 * (fh / 2): with an odd frame height the field sits one row higher than the caption.
  const int left = x + kw / 2 - tf.W / 2;
  // The field's own height sets its gap below the knob. For a knob frame of 48 x 48 and a field of
  // 60 x 16, left is x + 24 - 30 = x - 6 and top is y + 48 + 15 = y + 63.
  const int top = y + 2 * (fh / 2) + tf.H - 1;
  // Index -1 ties the image to no parameter.
  auto* control = new IBitmapControl(plug, left, top, -1, tf, IChannelBlend::kBlendAlpha);
  control->SetMouseTransparent(true);
  mBitmapList.Add(control);
  if (outBitmap) *outBitmap = tf;
}

ICaptionControl* GUIHelper9::MakeEditableCaption(IPlugBase* plug, FramedBitmap* knob, int x, int y, int paramIdx,
                                                 bool makeIt, IText* outStyle, FramedBitmap* textField)
{
  IText style = HouseStyle(kCaptionSize, CaptionTextColor, IText::kAlignCenter);
  // The entry colours are for the field in which a value is typed, not for the caption as
  // displayed.
  style.entryBackground = IColor(255, 0, 0, 0);
  style.entryForeground = CaptionTextColor;
  if (outStyle)
  {
    *outStyle = style;
    // makeIt is consulted only when a style was asked for, so a caller passing outStyle must be
    // ready for a null result.
    if (!makeIt) return nullptr;
  }
  return CreateEditableCaption(plug, knob, &style, x, y, paramIdx, textField);
}

ICaptionControl* GUIHelper9::CreateEditableCaption(IPlugBase* plug, FramedBitmap* knob, IText* style, int x, int y,
                                                   int paramIdx, FramedBitmap* textField)
{
  const int kw = knob ? knob->W : 0;
  const int fh = knob ? knob->FrameHeight() : 0;
  const int tw = textField ? textField->W : 0; // no text field: a zero-width caption
  const int left = x + kw / 2 - tw / 2;
  // The band is measured from the bottom of one knob frame, not of the whole strip. At x 10, y
  // 100, with a 48 x 48 frame and a 60-pixel text field, it spans columns 4 to 64 and rows 162 to
  // 176.
  auto* caption = new ICaptionControl(plug, IRECT(left, y + fh + kCaptionTop, left + tw, y + fh + kCaptionBottom),
                                      paramIdx, style, true);
  caption->SetPromptDisabled(false); // a click opens the text field
  mTextList.Add(caption);
  return caption;
}

// ---- the meter -----------------------------------------------------------------------------

VuMeterControl* GUIHelper9::CreateVuMeter(IPlugBase* plug, IGraphics* graphics, int id, const char* file, int frames,
                                          int x, int y, int paramIdx, const char* label, bool labelLeft, bool decay,
                                          bool informHost)
{
  FramedBitmap mb = graphics->FetchBitmap(id, file, frames);
  auto* meter = new VuMeterControl(plug, x, y, paramIdx, mb, IChannelBlend::kBlendAlpha, decay, informHost);
  mWidgetList.Add(meter);
  // The alignment follows the edge the label is anchored to, so an error in the estimated width
  // moves only the rectangle's free end and not the text.
  IText style = HouseStyle(kMeterLabelSize, mTitleColor, labelLeft ? IText::kAlignNear : IText::kAlignFar);
  // strlen counts bytes, so a character encoded in several bytes widens the estimate. A null label
  // counts as empty.
  const int w = kMeterLabelCharWidth * int(label ? std::strlen(label) : 0);
  // A right-hand label ends at the meter's right edge: with x 10, a 100-pixel meter and four
  // characters, w is 56 and the label runs from 54 to 110.
  const int left = labelLeft ? x : x + mb.W - w;
  // Zero height on the row below the meter; text is not clipped, so it shows below that row.
  const int row = y + FrameHeight(mb, frames) + kMeterLabelDy;
  mTextList.Add(new ITextControl(plug, IRECT(left, row, left + w, row), &style, label));
  return meter;
}

// ---- radio buttons -------------------------------------------------------------------------

IRadioButtonsControlExt* GUIHelper9::CreateRadioButtons(IPlugBase* plug, IGraphics* graphics, int id,
                                                        const char* file, int frames, double titleOffset, int x, int y,
                                                        int count, int span, int paramIdx, bool horizontal,
                                                        const char* title, int diffuseId, const char* diffuseFile,
                                                        int labelAlign, int titleAlign, const char* const* labels,
                                                        int labelCount)
{
  (void)diffuseId;
  (void)diffuseFile;
  FramedBitmap rb = graphics->FetchBitmap(id, file, frames);
  CreateTitle(plug, graphics, &rb, title, x, titleOffset, y, titleAlign, kTitleLarge);
  if (labelCount > 0 && labels)
  {
    IText style = HouseStyle(kRadioLabelSize, mRadioLabelColor, labelAlign);
    const int half = rb.H / 2; // one button of a two-frame strip
    // One button leaves no gap to share (and count - 1 would divide by zero).
    const int dy = count >= 2 ? half + (span - count * half) / (count - 1) : half;
    // Three buttons of 20 rows over a span of 100 give dy = 20 + (100 - 60) / 2 = 40, so labels
    // start at y, y + 40 and y + 80, and the last button ends at y + 100. The loop runs on
    // labelCount, not count, so labels must hold at least labelCount entries.
    for (int i = 0; i < labelCount; ++i)
    {
      if (horizontal)
      {
        // kAlignNear keeps CreateButtonLabel from shifting the label, whatever labelAlign is.
        CreateButtonLabel(plug, graphics, &rb, &style, labels[i], x + i * dy, y, IText::kAlignNear);
        continue;
      }
      const int x0 = labelAlign == IText::kAlignNear  ? x + rb.W + kRadioLabelGap
                     : labelAlign == IText::kAlignFar ? x - kRadioLabelGap - rb.W
                                                      : x;
      // For kAlignFar, x0 and the callee's shift work together. With x 100, a 20-pixel button and
      // a 50-pixel label, x0 is 74 and the shift 20 - 50 = -30, so the label covers 44 to 94 and
      // ends 6 pixels left of the button.
      CreateButtonLabel(plug, graphics, &rb, &style, labels[i], x0, y + i * dy, labelAlign);
    }
  }
  const IRECT r = horizontal ? IRECT(x, y, x + span, y + rb.H) : IRECT(x, y, x + rb.W, y + span);
  auto* buttons = new IRadioButtonsControlExt(plug, r, paramIdx, count, rb, horizontal ? 1 : 0, false);
  mWidgetList.Add(buttons);
  return buttons;
}

IControl* GUIHelper9::CreateButtonLabel(IPlugBase* plug, IGraphics* graphics, FramedBitmap* bitmap, IText* style,
                                        const char* text, int x, int y, int alignment)
{
  const int w = MeasuredWidth(graphics, style, text);
  // Only kAlignFar shifts, lining the label's right end up with x plus the bitmap's width. Centre
  // is treated like near and starts at x.
  const int dx = alignment == IText::kAlignFar ? (bitmap ? bitmap->W : 0) - w : 0;
  auto* label = new ITextControl(plug, IRECT(x + dx, y, x + dx + w, y + style->size), style, text);
  mTextList.Add(label);
  return label;
}

// ---- texts and decorations -----------------------------------------------------------------

void GUIHelper9::CreateVersionText(IPlugBase* plug, IGraphics* graphics, const char* version, int placement)
{
  char text[256];
  // snprintf cuts an overlong version to fit and still terminates it, so the strlen below stays
  // within the buffer. A null version leaves just "v".
  std::snprintf(text, sizeof(text), "v%s", version ? version : "");
  const int width = graphics->Width(), height = graphics->Height();
  const int n = int(std::strlen(text));
  int x = 0, y = 0;
  switch (placement)
  {
  case 1:
    x = width / 2;
    y = height - kBottomTextDy;
    break;
  case 2: y = height - kBottomTextDy; break;
  case 3:
    // Half of 12 pixels is allowed per character, then 9 are given back. "v1.2.3" has six
    // characters, so x = width - 36 + 9 = width - 27.
    x = width - (kVersionCharWidth * n) / 2 + 9;
    y = height - kBottomTextDy;
    break;
  default: break;
  }
  // Centring matches the rectangle AddTextAt lays evenly around x, which puts the middle of the
  // text on width / 2 for placement 1.
  IText style = HouseStyle(kVersionSize, mVersionColor, placement == 1 ? IText::kAlignCenter : IText::kAlignNear,
                           IText::kStyleNormal);
  AddTextAt(plug, &style, text, x, y);
}

IControl* GUIHelper9::AddTextAt(IPlugBase* plug, IText* style, const char* text, int x, int y)
{
  // The rectangle is only an anchor: the text is not clipped to it and may run past its 12 pixels.
  auto* control = new ITextControl(plug, IRECT(x - 6, y, x + 6, y), style, text);
  mTextList.Add(control);
  return control;
}

void GUIHelper9::CreateShadows(IPlugBase* plug, IGraphics* graphics, int id, const char* file)
{
  (void)plug;
  (void)graphics;
  (void)id;
  (void)file;
}

void GUIHelper9::CornerPlacement(IGraphics* graphics, int w, int h, int placement, int* x, int* y)
{
  *x = placement == 1 || placement == 0 ? graphics->Width() - w : 0;
  *y = placement == 1 ? graphics->Height() - 1 - h : 0;
}

IBitmapControlAnim2* GUIHelper9::CreateLogoAnimation(IPlugBase* plug, IGraphics* graphics, int id, const char* file,
                                                     int placement)
{
  FramedBitmap lb = graphics->FetchBitmap(id, file, kLogoFrames);
  int x = 0, y = 0;
  // Takes the height of one frame; the whole strip's height would push a bottom placement far up.
  CornerPlacement(graphics, lb.W, FrameHeight(lb, kLogoFrames), placement, &x, &y);
  auto* logo = new IBitmapControlAnim2(plug, x, y, lb, kLogoRate, true, true);
  logo->SetMouseTransparent(true);
  mBitmapList.Add(logo);
  return logo;
}

IBitmapControl* GUIHelper9::CreatePluginName(IPlugBase* plug, IGraphics* graphics, int id, const char* file,
                                             int placement)
{
  FramedBitmap nb = graphics->FetchBitmap(id, file, 1);
  int x = 0, y = 0;
  if (placement == 1)
  {
    x = 5;
    // Leaves 13 rows under the image: in a 600-pixel editor a 20-pixel name starts at 567.
    y = graphics->Height() - 13 - nb.H;
  }
  else if (placement == 0)
  {
    x = 5;
    y = 6;
  }
  auto* name = new IBitmapControl(plug, x, y, -1, nb, IChannelBlend::kBlendAlpha);
  name->SetMouseTransparent(true);
  mBitmapList.Add(name);
  return name;
}

IHelpButtonControl* GUIHelper9::CreateHelpButton(IPlugBase* plug, IGraphics* graphics, int id, const char* file,
                                                 int spareId, const char* manualPath, int placement)
{
  (void)spareId;
  FramedBitmap hb = graphics->FetchBitmap(id, file, 1);
  int x = 0, y = 0;
  if (placement == 1)
  {
    // Keeps 44 columns free on the right, where the logo sits, and 4 rows below. In an 800-pixel
    // editor a 20-pixel button starts at 736.
    x = graphics->Width() - 44 - hb.W;
    y = graphics->Height() - 4 - hb.H;
  }
  // Without the resource folder the document would be looked for at the filesystem's root:
  // the button gets no document then (and opens nothing).
  WDL_String folder;
  // No result is checked here; a folder string still empty afterwards is what counts as not found.
  graphics->ResourceFolderPath(&folder);
  WDL_String document;
  if (folder.GetLength() > 0 && manualPath)
  {
    document.Set(folder.Get());
    document.Append("/");
    // Only the file name of manualPath is used, so any directories in it have no effect on where
    // the document is looked for.
    document.Append(DspUtils::FileNamePart(manualPath));
  }
  // The button refuses a path longer than it holds rather than open a cut one.
  auto* help = new IHelpButtonControl(plug, x, y, hb, document.Get());
  // Filed with the bitmaps but, unlike the logo and the name, not made mouse-transparent, because
  // it has to receive clicks.
  mBitmapList.Add(help);
  return help;
}

// ---- attaching -----------------------------------------------------------------------------

void GUIHelper9::AttachAll(IGraphics* graphics)
{
  // The lists are kept in this case, so a later call with a surface can still attach everything.
  if (!graphics) return;
  for (WDL_PtrList<IControl>* list : {&mBitmapList, &mWidgetList, &mTextList, &mExtraList})
  {
    // Build order is kept within a list, so reordering two builder calls of the same kind changes
    // their controls' indices.
    for (int i = 0; i < list->GetSize(); ++i) graphics->AddControl(list->Get(i));
    // Emptying also keeps a second call from adding the same controls again.
    list->Empty(false); // the editor owns them now
  }
}

void GUIHelper9::PushParamToEditor(IPlugBase* plug, int paramIdx)
{
  if (!plug) return;
  IEditorSurface* gui = plug->GetGUI();
  IParam* param = plug->GetParam(paramIdx);
  // false marks the value as plain rather than normalised. The parameter is only read here; with
  // no editor open, or no such parameter, nothing happens.
  if (gui && param) gui->ApplyParamValue(paramIdx, false, param->Value());
}

void AfterGraphSetup(IPlugBase* plug, IGraphics* graphics, GUIHelper9* helper)
{
  (void)plug;
  (void)graphics;
  (void)helper;
}
