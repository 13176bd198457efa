// The editor builder's layout rules: titles, text fields and captions under knobs, meter
// labels, radio-button labels, the version text, the help button's document, and the order
// in which the lists reach the editor.
#include "tests/editor/SurfaceFixtures.h"

#include "editor/IBitmapControlAnim2.h"
#include "editor/ICaptionControl.h"
#include "editor/IHelpButtonControl.h"
#include "editor/IKnobMultiControl.h"
#include "editor/IRadioButtonsControlExt.h"
#include "editor/ITextControl.h"
#include "editor/VuMeterControl.h"
#include "graphs/GUIHelper9.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
// A strip the cache holds under an id of its own, so builders fetch it like a resource.
FramedBitmap CachedStrip(TestSurface* g, int id, int frames, int w, int frameHeight)
{
  if (!BitmapCache::Find(id)) BitmapCache::Add(NumberedStrip(frames, w, frameHeight), id);
  return g->FetchBitmap(id, nullptr, frames);
}

int MeasuredWidth(TestSurface* g, int size, const char* text)
{
  IText style(size, IColor(), "Tahoma", IText::kStyleBold, IText::kAlignNear);
  IRECT r;
  g->PaintText(&style, text, &r, true);
  return r.W();
}

struct Builder : ::testing::Test
{
  AttachedEditor a;
  GUIHelper9 helper;
  IGraphics* g = a.g;
  // What a test leaves in the lists goes to the surface, which deletes it.
  ~Builder() override { helper.AttachAll(a.g); }
};

TEST_F(Builder, TitlesSitAboveTheirBitmapWithTheKindsSizeAndOffset)
{
  FramedBitmap narrow = CachedStrip(a.g, 9001, 1, 10, 10);
  const struct
  {
    int kind, y, top, bottom;
  } cases[] = {
    {GUIHelper9::kTitleSmall, 498, 475, 488},   // offset -9.75, size 13
    {GUIHelper9::kTitleLarge, 300, 265, 285},   // offset -15, size 20
    {GUIHelper9::kTitleSmaller, 100, 80, 91},   // offset -8.25, size 11
    {GUIHelper9::kTitleHuge, 100, 58, 82},      // offset -18, size 24
    {GUIHelper9::kTitleSmall, 10, -12, 0},      // y + offset truncated as a whole, toward zero
  };
  for (const auto& c : cases)
  {
    IControl* t = helper.CreateTitle(&a.plug, g, &narrow, "A WIDE TITLE", 100, -15.0, c.y, IText::kAlignCenter, c.kind);
    EXPECT_EQ(t->GetRECT().T, c.top) << c.kind << " at " << c.y;
    EXPECT_EQ(t->GetRECT().B, c.bottom) << c.kind << " at " << c.y;
    EXPECT_TRUE(t->IsMouseTransparent());
  }
  // Centred over a bitmap narrower than the text: it starts left of the bitmap.
  const int w = MeasuredWidth(a.g, 20, "A WIDE TITLE");
  IControl* centred = helper.CreateTitle(&a.plug, g, &narrow, "A WIDE TITLE", 100, -15.0, 300, IText::kAlignCenter, 0);
  EXPECT_EQ(centred->GetRECT().L, 100 + 5 - w / 2);
  EXPECT_LT(centred->GetRECT().L, 100);
  EXPECT_EQ(centred->GetRECT().W(), w);
  IControl* right = helper.CreateTitle(&a.plug, g, &narrow, "A WIDE TITLE", 100, -15.0, 300, IText::kAlignFar, 0);
  EXPECT_EQ(right->GetRECT().R, 110);
  EXPECT_EQ(helper.TextList().GetSize(), 7);
}

TEST_F(Builder, TextFieldAndCaptionUnderAKnob)
{
  const struct
  {
    int frameHeight, fieldTop, captionTop;
  } cases[] = {{60, 73, 74}, {61, 73, 75}}; // an odd frame: the field one row higher
  int id = 9010;
  for (const auto& c : cases)
  {
    CachedStrip(a.g, id, 180, 50, c.frameHeight);
    ICaptionControl* caption = nullptr;
    IKnobMultiControl* knob = helper.CreateKnobWithCaption(&a.plug, g, id, nullptr, 180, 1.0, 200, 100, 3, "SMOOTH",
                                                           116, "", 117, "", 104, "resources/img/textfield.png", 1,
                                                           true, &caption, 0, false);
    ++id;
    EXPECT_EQ(knob->GetRECT(), IRECT(200, 100, 250, 100 + c.frameHeight));
    EXPECT_EQ(knob->Gearing(), 4.0);
    ASSERT_NE(caption, nullptr);
    IControl* field = helper.BitmapList().Get(helper.BitmapList().GetSize() - 1);
    // textfield.png is 80 x 14: centred under the 50-pixel knob.
    EXPECT_EQ(field->GetRECT(), IRECT(185, 100 + c.fieldTop, 265, 100 + c.fieldTop + 14)) << c.frameHeight;
    EXPECT_EQ(caption->GetRECT(), IRECT(185, 100 + c.captionTop, 265, 100 + c.captionTop + 14)) << c.frameHeight;
    EXPECT_TRUE(field->IsMouseTransparent());
    EXPECT_FALSE(caption->IsMouseTransparent());
    EXPECT_FALSE(caption->PromptDisabled());
    EXPECT_EQ(caption->GetText()->colour, CaptionTextColor);
    EXPECT_EQ(caption->GetText()->entryBackground, IColor(255, 0, 0, 0));
  }
  // Without a text field the caption is laid out on a zero-width one; a second text field
  // lies 20 pixels under the first.
  const int before = helper.BitmapList().GetSize();
  ICaptionControl* bare = nullptr;
  helper.CreateKnobWithCaption(&a.plug, g, 9010, nullptr, 180, 1.0, 0, 0, 0, "T", 0, "", 0, "", -1, nullptr, 0, false,
                               &bare, 0, false);
  EXPECT_EQ(bare->GetRECT().W(), 0);
  EXPECT_EQ(helper.BitmapList().GetSize(), before);
  helper.CreateKnobWithCaption(&a.plug, g, 9010, nullptr, 180, 1.0, 0, 0, 0, "T", 0, "", 0, "", 104,
                               "resources/img/textfield.png", 0, false, nullptr, 0, true);
  ASSERT_EQ(helper.BitmapList().GetSize(), before + 2);
  EXPECT_EQ(helper.BitmapList().Get(before + 1)->GetRECT().T, helper.BitmapList().Get(before)->GetRECT().T + 20);
}

TEST_F(Builder, MeterLabelOnAZeroHeightRowBelowIt)
{
  CachedStrip(a.g, 9020, 360, 90, 40);
  VuMeterControl* left = helper.CreateVuMeter(&a.plug, g, 9020, nullptr, 360, 350, 210, 5, "GAIN", true, false, true);
  helper.CreateVuMeter(&a.plug, g, 9020, nullptr, 360, 10, 10, 5, "GAIN", false, true, false);
  EXPECT_EQ(left->GetRECT(), IRECT(350, 210, 440, 250));
  EXPECT_TRUE(left->InformsHost());
  EXPECT_EQ(helper.TextList().Get(0)->GetRECT(), IRECT(350, 253, 406, 253));
  EXPECT_EQ(helper.TextList().Get(1)->GetRECT(), IRECT(44, 53, 100, 53)); // right-aligned
  EXPECT_EQ(helper.TextList().Get(1)->GetText()->align, IText::kAlignFar);
}

TEST_F(Builder, RadioLabelsStepWithTheButtons)
{
  CachedStrip(a.g, 9030, 2, 20, 20);
  const char* const labels[] = {"BYPASS/WRITE", "READ"};
  IRadioButtonsControlExt* radio = helper.CreateRadioButtons(&a.plug, g, 9030, nullptr, 2, -15.0, 130, 508, 2, 52, 4,
                                                             false, "AUTOMATION", 113, "", 2, 1, labels, 2);
  EXPECT_EQ(radio->GetRECT(), IRECT(130, 508, 150, 560));
  WDL_TypedBuf<IRECT> buttons;
  radio->GetButtonRects(&buttons);
  ASSERT_EQ(helper.TextList().GetSize(), 3); // title, two labels
  const IRECT first = helper.TextList().Get(1)->GetRECT(), second = helper.TextList().Get(2)->GetRECT();
  EXPECT_EQ(first.R, 124); // right edge 6 pixels left of the buttons
  EXPECT_EQ(second.R, 124);
  EXPECT_EQ(first.T, 508);
  EXPECT_EQ(first.B, 523);
  EXPECT_EQ(second.T - first.T, 52 - 20); // level with the second button
  EXPECT_EQ(second.T, buttons.Get()[1].T);
  EXPECT_EQ(helper.TextList().Get(0)->GetRECT().T, 473);

  // Left-aligned labels start 6 pixels right of the buttons; a single button has no step to
  // divide (and makes no radio group that divides either).
  helper.CreateRadioButtons(&a.plug, g, 9030, nullptr, 2, -15.0, 0, 0, 1, 52, 4, false, "ONE", 0, "", 0, 1, labels, 1);
  EXPECT_EQ(helper.TextList().Get(4)->GetRECT().L, 26);
  // Side by side: the labels step along x.
  helper.CreateRadioButtons(&a.plug, g, 9030, nullptr, 2, -15.0, 0, 100, 2, 100, 4, true, "", 0, "", 0, 1, labels, 2);
  EXPECT_EQ(helper.TextList().Get(7)->GetRECT().L - helper.TextList().Get(6)->GetRECT().L, 20 + (100 - 40));
}

TEST_F(Builder, VersionTextPlacements)
{
  const struct
  {
    int placement;
    IRECT rect;
    int align;
  } cases[] = {{1, IRECT(222, 645, 234, 645), IText::kAlignCenter},
               {2, IRECT(-6, 645, 6, 645), IText::kAlignNear},
               {3, IRECT(456 - 36 + 9 - 6, 645, 456 - 36 + 9 + 6, 645), IText::kAlignNear},
               {0, IRECT(-6, 0, 6, 0), IText::kAlignNear}};
  for (int i = 0; i < 4; ++i)
  {
    helper.CreateVersionText(&a.plug, g, "5.1.2", cases[i].placement);
    auto* text = static_cast<ITextControl*>(helper.TextList().Get(i));
    EXPECT_EQ(text->GetRECT(), cases[i].rect) << cases[i].placement;
    EXPECT_EQ(text->GetText()->align, cases[i].align) << cases[i].placement;
    EXPECT_STREQ(text->Text(), "v5.1.2");
    EXPECT_EQ(text->GetText()->style, IText::kStyleNormal);
  }
}

TEST_F(Builder, HelpButtonOpensTheManualInTheResourceFolderOnly)
{
  IHelpButtonControl* help = helper.CreateHelpButton(&a.plug, g, 120, "resources/img/help-button.png", 122,
                                                     "some/where/manual/CW-Vorandel_manual-EN.pdf", 1);
  WDL_String folder;
  g->ResourceFolderPath(&folder);
  ASSERT_GT(folder.GetLength(), 0);
  EXPECT_EQ(std::string(help->DocumentPath()), std::string(folder.Get()) + "/CW-Vorandel_manual-EN.pdf");
  EXPECT_EQ(help->GetRECT().R, 412);
  EXPECT_EQ(help->GetRECT().B, 656);

  // A surface without its resource folder: no document at the filesystem's root.
  struct NoResources : TestSurface
  {
    using TestSurface::TestSurface;
    void ResourceFilePath(WDL_String*, const char*) override {}
  };
  EditorTestPlug plug;
  NoResources bare(&plug);
  IHelpButtonControl* lost = helper.CreateHelpButton(&plug, &bare, 120, "help-button.png", 122, "manual.pdf", 1);
  EXPECT_STREQ(lost->DocumentPath(), "");
  EXPECT_FALSE(lost->CanOpen());
  lost->HandleMouseDown(0, 0, MouseModifiers(true, false));
  EXPECT_TRUE(bare.opened.empty());
  helper.AttachAll(&bare); // both buttons now belong to that surface
}

TEST_F(Builder, AttachAllHandsOverBitmapsWidgetsTextsThenExtras)
{
  CachedStrip(a.g, 9040, 360, 90, 40);
  auto* extra = new ProbeControl(&a.plug, IRECT(0, 0, 1, 1));
  helper.AddExtraControl(extra);
  helper.CreateVuMeter(&a.plug, g, 9040, nullptr, 360, 0, 0, 5, "GAIN", true, false, true); // widget, text
  IControl* logo = helper.CreateLogoAnimation(&a.plug, g, 103, "resources/img/logo-anim.png", 1);
  IControl* name = helper.CreatePluginName(&a.plug, g, 102, "resources/img/plugname.png", 1);
  helper.CreateShadows(&a.plug, g, 101, "resources/img/shadows.png");
  const int before = a.g->NControls();
  helper.AttachAll(g);
  ASSERT_EQ(a.g->NControls(), before + 5);
  EXPECT_EQ(a.g->GetControl(before), logo);
  EXPECT_EQ(a.g->GetControl(before + 1), name);
  EXPECT_NE(dynamic_cast<VuMeterControl*>(a.g->GetControl(before + 2)), nullptr);
  EXPECT_NE(dynamic_cast<ITextControl*>(a.g->GetControl(before + 3)), nullptr);
  EXPECT_EQ(a.g->GetControl(before + 4), extra);
  EXPECT_TRUE(logo->IsMouseTransparent());
  EXPECT_TRUE(name->IsMouseTransparent());
  EXPECT_EQ(logo->GetRECT().R, 456);
  EXPECT_EQ(logo->GetRECT().B, 659);
  EXPECT_EQ(name->GetRECT().L, 5);
  EXPECT_EQ(name->GetRECT().B, 647);
  // The lists are empty now: attaching again adds nothing.
  helper.AttachAll(g);
  EXPECT_EQ(a.g->NControls(), before + 5);
}

TEST_F(Builder, PushParamToEditorNeedsAnEditor)
{
  EditorTestPlug bare;
  GUIHelper9::PushParamToEditor(&bare, 5); // no editor: nothing happens
  auto* control = a.Add(new ProbeControl(&a.plug, IRECT(0, 0, 1, 1), 5));
  a.Attach();
  a.plug.GetParam(5)->SetPlainValue(6.0);
  GUIHelper9::PushParamToEditor(&a.plug, 5);
  EXPECT_EQ(control->GetValue(), 0.75);
  GUIHelper9::PushParamToEditor(&a.plug, 99); // no such parameter
}
} // namespace
