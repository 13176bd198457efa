// The builders offered for other editors: the controls each makes, where it puts them and in
// which list, and the static helpers.
#include "tests/editor/SurfaceFixtures.h"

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
#include "graphs/GUIHelper9.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace
{
// Strips the cache holds under ids of their own: a 50-pixel knob of 10 frames 60 high (9101), a
// 20 x 10 button of 2 frames (9102), an 80 x 14 text field (9103), a 30 x 30 still (9104).
struct Offered : ::testing::Test
{
  AttachedEditor a;
  GUIHelper9 helper;
  // Initialised from a, so a must stay declared before it.
  IGraphics* g = a.g;
  Offered()
  {
    const struct
    {
      int id, frames, w, h;
    } strips[] = {{9101, 10, 50, 60}, {9102, 2, 20, 10}, {9103, 1, 80, 14}, {9104, 1, 30, 30}};
    // The cache is static and this constructor runs for each test, so a strip may already be there
    // from an earlier one.
    for (const auto& s : strips)
      if (!BitmapCache::Find(s.id)) BitmapCache::Add(NumberedStrip(s.frames, s.w, s.h), s.id);
  }
  // The body runs before the members are destroyed, so the plug and the surface in a still exist
  // while controls are handed over or deleted.
  ~Offered() override
  {
    helper.AttachAll(a.g);
    // The layer lists are never attached: their controls are the caller's.
    for (const WDL_PtrList<IControl>* list : {&helper.LayerListA(), &helper.LayerListB()})
      for (int i = 0; i < list->GetSize(); ++i) delete list->Get(i);
  }

  // Packs the five list sizes into one number, a decimal digit each, so one comparison covers them
  // all. A difference of 11200 means one bitmap, one widget and two texts more. The digits stay
  // readable only while each list grows by less than ten between two calls.
  int Counts() const
  {
    return helper.BitmapList().GetSize() * 10000 + helper.WidgetList().GetSize() * 1000 +
           helper.TextList().GetSize() * 100 + helper.LayerListA().GetSize() * 10 + helper.LayerListB().GetSize();
  }
  IControl* LastWidget() const { return helper.WidgetList().Get(helper.WidgetList().GetSize() - 1); }
  IControl* LastText() const { return helper.TextList().Get(helper.TextList().GetSize() - 1); }
};
} // namespace

TEST_F(Offered, EachBuilderMakesItsControlsWhereItSays)
{
  a.Attach();
  struct Case
  {
    const char* name;
    std::function<IControl*()> build;
    int counts;  // bitmaps, widgets, texts, layer A, layer B (one decimal digit each)
    // Left empty where the rectangle isn't compared as a whole; more then checks single edges or
    // the width instead.
    IRECT rect;  // of the control the builder returns
    // Optional: a nullptr here makes an empty std::function, which the loop skips.
    std::function<void(IControl*)> more;
  };
  // The lambdas in cases capture these two by reference, so they must outlive the loop. One frame
  // of button is 20 x 10; still is 30 x 30.
  FramedBitmap button = g->FetchBitmap(9102, nullptr, 2), still = g->FetchBitmap(9104, nullptr, 1);
  const IRECT rects[] = {IRECT(0, 0, 40, 40), IRECT(100, 100, 120, 160)};
  // Filled by the CreateLayerBitmapExt case only, so its size of 2 there counts that call's
  // controls alone.
  WDL_PtrList<IBitmapControlExt> exts;
  const Case cases[] = {
    {"CreateKnob", [&] { return helper.CreateKnob(&a.plug, g, 9101, nullptr, 10, 1.0, 100, 50, 0, "T", 9103, "f", 1, nullptr, 0); },
     11200, IRECT(100, 50, 150, 110),
     [&](IControl*) {
       // The 80-pixel caption is centred under the 50-pixel knob: 100 + 25 - 40 = 85, up to 165.
       // It starts 14 pixels below the knob's bottom edge at 110 and is 14 high, so it runs from
       // 124 to 138.
       auto* caption = dynamic_cast<ICaptionControl*>(LastText());
       ASSERT_NE(caption, nullptr);
       EXPECT_TRUE(caption->PromptDisabled());
       EXPECT_EQ(caption->GetText()->entryBackground, StockEntryBackground);
       EXPECT_EQ(caption->GetRECT(), IRECT(85, 50 + 60 + 14, 165, 50 + 60 + 28));
     }},
    {"CreateKnobPlain", [&] { return helper.CreateKnobPlain(&a.plug, g, 9101, nullptr, 10, 0, 0, 0, "T", 9103, "f"); },
     11200, IRECT(0, 0, 50, 60), [](IControl* c) { EXPECT_EQ(static_cast<IKnobMultiControl*>(c)->Gearing(), 4.0); }},
    {"CreateKnobTitleBelow",
     [&] { return helper.CreateKnobTitleBelow(&a.plug, g, 9101, nullptr, 10, 1.0, 100, 50, 0, "T", 9103, "f", 10); },
     11200, IRECT(100, 50, 150, 110),
     [&](IControl*) {
       // The title goes into the text list before the caption, so it is second from the end.
       IControl* title = helper.TextList().Get(helper.TextList().GetSize() - 2);
       EXPECT_EQ(title->GetRECT().B, 50 + 10 + 40);  // below the knob
       // This is 104, which is 20 pixels higher than the caption CreateKnob makes for the same
       // knob position.
       EXPECT_EQ(LastText()->GetRECT().T, 50 - 20 + 60 + 14);
       // The editable variant in the next case is told apart by this flag alone.
       EXPECT_TRUE(LastText()->PromptDisabled());
     }},
    {"CreateKnobTitleBelowEditable",
     [&] { return helper.CreateKnobTitleBelowEditable(&a.plug, g, 9101, nullptr, 10, 1.0, 100, 50, 0, "T", 9103, "f", 10); },
     11200, IRECT(100, 50, 150, 110), [&](IControl*) { EXPECT_FALSE(LastText()->PromptDisabled()); }},
    {"CreateKnobDirectional",
     [&] { return helper.CreateKnobDirectional(&a.plug, g, 9101, nullptr, 10, 1.0, 1, 0, 0, 0, "T", 9103, "f", 1, nullptr, 0); },
     11200, IRECT(0, 0, 50, 60), [](IControl* c) { EXPECT_EQ(static_cast<IKnobMultiControl*>(c)->Direction(), 1); }},
    {"CreateKnobStrictCaption without a caption",
     [&] { return helper.CreateKnobStrictCaption(&a.plug, g, 9101, nullptr, 10, 1.0, 0, 0, 0, "T", 9103, "f", 1, false, nullptr, 0); },
     11100, IRECT(0, 0, 50, 60), nullptr},
    {"CreateText", [&] { IRECT r(10, 20, 110, 40); return helper.CreateText(&a.plug, g, "x", &r); }, 100,
     IRECT(10, 43, 110, 57), nullptr},
    {"CreateSideTitle", [&] { return helper.CreateSideTitle(&a.plug, g, &button, "Side", 10, 20, 1); }, 100,
     IRECT(), [](IControl* c) {
       EXPECT_EQ(c->GetRECT().L, 10 + 20 + 3);  // 6 times 0.65, truncated
       EXPECT_EQ(c->GetRECT().T, 20 + 5 - 6);   // centred on a 10-pixel frame
       EXPECT_TRUE(c->IsMouseTransparent());
     }},
    {"CreateMonoText", [&] { return helper.CreateMonoText(&a.plug, g, "mono", 5, 6, 12); }, 100, IRECT(),
     [](IControl* c) {
       EXPECT_STREQ(c->GetText()->fontName, "Monaco");
       EXPECT_EQ(c->GetText()->colour, StockBlack);
       // The measured width depends on the font in use, so only its being positive is checked.
       EXPECT_GT(c->GetRECT().W(), 0);
     }},
    {"CreateTextBeside", [&] { IRECT r(0, 0, 40, 20); return helper.CreateTextBeside(&a.plug, g, &r, "B", 0); }, 100,
     IRECT(), [](IControl* c) { EXPECT_EQ(c->GetRECT().L, 46); EXPECT_EQ(c->GetRECT().T, 0); }},
    {"CreateToggleButton", [&] { return helper.CreateToggleButton(&a.plug, g, 9102, nullptr, 30, 40, 4, "On", 1); }, 1100,
     IRECT(30, 40, 50, 50), [](IControl* c) { EXPECT_NE(dynamic_cast<IToggleButtonControl*>(c), nullptr); }},
    {"CreateSwitchButton one-way beside",
     [&] { return helper.CreateSwitchButton(&a.plug, g, 9102, nullptr, 30, 40, 4, "On", 1, true, true); }, 1100,
     IRECT(30, 40, 50, 50), [&](IControl* c) {
       EXPECT_NE(dynamic_cast<IOneWayToggleButtonControl*>(c), nullptr);
       // Beside the button: its x of 30, the frame width of 20 and a gap of 3 give 53.
       EXPECT_EQ(LastText()->GetRECT().L, 30 + 20 + 3);
     }},
    {"CreateButton", [&] { return helper.CreateButton(&a.plug, g, 9102, nullptr, 2, 30, 40, 4, "Go", 0); }, 1100,
     IRECT(30, 40, 50, 50), [&](IControl*) {
       // Here the label is under the button instead: 3 pixels in from its left edge, with its top
       // at 58, below the button's bottom edge at 50.
       EXPECT_EQ(LastText()->GetRECT().L, 33);
       EXPECT_EQ(LastText()->GetRECT().T, 40 + 15 + 3);
     }},
    {"CreateFileButton with a rollover",
     [&] { return helper.CreateFileButton(&a.plug, g, 9102, nullptr, 30, 40, 4, "Load", 0, 0, nullptr, "wav", true); },
     2100, IRECT(30, 40, 50, 50), [&](IControl* c) {
       // The selector and the box around it are both in the widget list, hence the 2 in 2100. The
       // box is added last, while the builder returns the selector inside it.
       auto* box = dynamic_cast<IRolloverContainerControl*>(LastWidget());
       ASSERT_NE(box, nullptr);
       EXPECT_EQ(box->Inner(), c);
       EXPECT_NE(dynamic_cast<IFileSelectorControl*>(c), nullptr);
     }},
    {"CreateFileButton plain",
     [&] { return helper.CreateFileButton(&a.plug, g, 9102, nullptr, 30, 40, 4, "Load", 0, 0, nullptr, "wav", false); },
     1100, IRECT(30, 40, 50, 60), [](IControl* c) { EXPECT_NE(dynamic_cast<IButtonControl*>(c), nullptr); }},
    {"CreateRolloverButton",
     [&] { return helper.CreateRolloverButton(&a.plug, g, 9102, nullptr, 30, 40, 4, "Hi", 0, true); }, 1100,
     IRECT(30, 40, 50, 50), [&](IControl* c) {
       // The point lies inside the button's rectangle of 30, 40 to 50, 50. The result is read from
       // the label, a separate control, which shows that the press reaches it through the button.
       c->HandleMouseDown(31, 41, MouseModifiers(true, false));
       EXPECT_EQ(static_cast<ITextControl*>(LastText())->TextColor(), IColor(255, 248, 248, 248));  // lit
     }},
    {"CreateResizeButton",
     [&] { return helper.CreateResizeButton(&a.plug, g, 9102, nullptr, 30, 40, 600, 400, "Big", 0); }, 1100,
     IRECT(30, 40, 50, 50), [](IControl* c) { EXPECT_EQ(static_cast<IGUIResizeButtonControl2*>(c)->TargetWidth(), 600); }},
    {"CreateBitmapAt", [&] { FramedBitmap out; IControl* c = helper.CreateBitmapAt(&a.plug, g, 9104, nullptr, 1, 7, 8, &out);
       // Checked inside the builder because out is local to it. It has to be an EXPECT: gtest's
       // ASSERT macros return without a value, which a lambda returning a control can't do.
       EXPECT_EQ(out.W, 30); return c; }, 10000, IRECT(7, 8, 37, 38),
     [](IControl* c) { EXPECT_TRUE(c->IsMouseTransparent()); }},
    {"CreateCornerBitmap bottom right", [&] { return helper.CreateCornerBitmap(&a.plug, g, 9104, nullptr, 1); }, 10000,
     IRECT(426, 629, 456, 659), nullptr},
    {"CreateCornerBitmap top right", [&] { return helper.CreateCornerBitmap(&a.plug, g, 9104, nullptr, 0); }, 10000,
     IRECT(426, 0, 456, 30), nullptr},
    {"CreateLayerBitmapA", [&] { return helper.CreateLayerBitmapA(&a.plug, g, 9102, nullptr, &still, 100, 100); }, 10,
     IRECT(105, 105, 125, 125), [](IControl* c) { EXPECT_EQ(c->GetBlend().method, IChannelBlend::kBlendMultiply); }},
    {"CreateLayerBitmapB", [&] { return helper.CreateLayerBitmapB(&a.plug, g, 9102, nullptr, &still, 100, 100); }, 1,
     IRECT(105, 105, 125, 125), [](IControl* c) { EXPECT_EQ(c->GetBlend().method, IChannelBlend::kBlendAlpha); }},
    {"CreateLayerBitmapExt", [&] { helper.CreateLayerBitmapExt(&a.plug, g, 9102, nullptr, 2, rects, 2, &exts);
       // Index 1 belongs to the second rectangle, centred on 110, 130, so a 20 x 10 frame runs
       // from 100, 125 to 120, 135. Both controls go to layer A, hence the count of 20.
       return exts.Get(1); }, 20, IRECT(100, 125, 120, 135), [&](IControl*) { EXPECT_EQ(exts.GetSize(), 2); }},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    helper.AttachAll(a.g);  // each case counts from empty lists (the layer lists stay)
    // The layer lists keep what earlier cases added, so only the difference from this number says
    // what one builder made.
    const int before = Counts();
    IControl* made = c.build();
    // A fatal failure here ends the whole test, since the checks below dereference the pointer.
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(Counts() - before, c.counts);
    if (!c.rect.Empty())
    {
      EXPECT_EQ(made->GetRECT(), c.rect);
    }
    // A failed ASSERT inside more returns from that lambda only, so the remaining cases still run.
    if (c.more) c.more(made);
  }
}

TEST_F(Offered, TheStaticHelpers)
{
  IParam* p = a.plug.GetParam(1);  // DryWet, default 100
  auto* control = new ProbeControl(&a.plug, IRECT(0, 0, 10, 10), 1);
  a.Attach();
  GUIHelper9::AttachAndRedraw(g, control);
  EXPECT_EQ(g->GetControl(g->NControls() - 1), control);
  EXPECT_DOUBLE_EQ(control->GetValue(), 1.0);  // synchronised with the parameter
  // Moves the parameter off its default, so that the reset has something to undo.
  p->SetPlainValue(25.0);
  GUIHelper9::ResetParamToDefault(&a.plug, 1);
  EXPECT_DOUBLE_EQ(p->Value(), 100.0);
  EXPECT_DOUBLE_EQ(control->GetValue(), 1.0);

  // The old text has to be replaced by the chosen path, not added to.
  WDL_String name("stale");
  GUIHelper9::PromptForFileName(g, &name, 1, "wav");
  EXPECT_STREQ(name.Get(), "/picked/take.wav");

  // Two size switches: turning the second on resets the first and resizes.
  const int sizes[] = {4, 6}, widths[] = {456, 600}, heights[] = {660, 800};
  // Both switches are on before the call, the state reached when the second is turned on while the
  // first is still set.
  a.plug.GetParam(4)->SetPlainValue(1.0);
  a.plug.GetParam(6)->SetPlainValue(1.0);
  EXPECT_FALSE(GUIHelper9::OnResizeParam(&a.plug, 3, sizes, widths, heights, 2));  // not a size parameter
  // Parameter 6 is entry 1 of sizes, so the new size comes from entry 1 of the other two arrays,
  // 600 x 800. The other entry, parameter 4, goes back to 0.
  EXPECT_TRUE(GUIHelper9::OnResizeParam(&a.plug, 6, sizes, widths, heights, 2));
  EXPECT_DOUBLE_EQ(a.plug.GetParam(4)->Value(), 0.0);
  EXPECT_EQ(g->Width(), 600);
  EXPECT_EQ(g->NControls(), 0);  // the editor rebuilds after a resize

  // The surface was emptied by the resize, so these two are its only controls, at index 0 and 1.
  auto* left = new ProbeControl(&a.plug, IRECT(0, 0, 10, 10));
  auto* right = new ProbeControl(&a.plug, IRECT(10, 0, 20, 10));
  g->AddControl(left);
  g->AddControl(right);
  IControl* hide[] = {left};
  // The listed control is taken off the surface without being deleted, and right moves down to
  // index 0.
  GUIHelper9::HideControls(g, hide, 1);
  EXPECT_EQ(g->NControls(), 1);
  EXPECT_EQ(g->GetControl(0), right);
  delete left;  // detached: ours again

  int dx = 0, dy = 0;
  // The differences are new size minus old, 600 - 456 = 144 and 700 - 660 = 40, and they are
  // filled in even when no surface is passed.
  GUIHelper9::PrepareResize(nullptr, 456, 660, 600, 700, &dx, &dy);
  EXPECT_EQ(dx, 144);
  EXPECT_EQ(dy, 40);
}
