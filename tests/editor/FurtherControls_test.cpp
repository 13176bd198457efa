// The further controls on the draw bitmap: switches, contacts, faders, toggles, rollovers,
// resize buttons, the link, the file selector, panels, knob drawings and the bitmap font.
// Frames are told apart by a numbered strip (frame k is filled with 0xff0000kk).
#include "SurfaceFixtures.h"

#include "editor/IBitmapControlAnim.h"
#include "editor/IBitmapOverlayControl.h"
#include "editor/IBitmapTextControl.h"
#include "editor/IButtonControl.h"
#include "editor/IContactControl.h"
#include "editor/IFaderControl.h"
#include "editor/IFileSelectorControl.h"
#include "editor/IGUIResizeButtonControl.h"
#include "editor/IGUIResizeButtonControl2.h"
#include "editor/IInvisibleSwitchControl.h"
#include "editor/IKnobLineControl.h"
#include "editor/IKnobRotaterControl.h"
#include "editor/IOneWayToggleButtonControl.h"
#include "editor/IPanelControl.h"
#include "editor/IPanelKeyControl.h"
#include "editor/IPanelMouseControl.h"
#include "editor/IRolloverButtonControl.h"
#include "editor/IRolloverContainerControl.h"
#include "editor/ISwitchControl.h"
#include "editor/ISwitchFramesControl.h"
#include "editor/ISwitchPopUpControl.h"
#include "editor/IToggleButtonControl.h"
#include "editor/ITextControl.h"
#include "editor/IURLControl.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace
{
const MouseModifiers kLeft(true, false);
const MouseModifiers kRight(false, true);
const MouseModifiers kAlt(true, false, false, false, true);

// A plug-in with its surface attached and a strip of numbered frames in the bitmap cache.
struct Bench
{
  EditorTestPlug plug;
  TestSurface* g = new TestSurface(&plug);
  Bench() { plug.AttachEditor(g); }

  FramedBitmap Strip(int frames, int w, int h)
  {
    LICE_MemBitmap* bm = NumberedStrip(frames, w, h);
    g->KeepBitmap(bm);
    return FramedBitmap(bm, w, frames * h, frames, false);
  }
  template <class C>
  C* Add(C* c)
  {
    g->AddControl(c);
    return c;
  }
  // The frame number shown at (x, y) of the draw bitmap after a full repaint.
  int FrameAt(int x, int y)
  {
    g->MarkAllControlsDirty();
    g->Frame();
    return int(LICE_GETB(ReadBitmapPixel(g->GetDrawBitmap(), x, y)));
  }
  void Click(IControl* c, int x, int y, const MouseModifiers& m = kLeft) { c->HandleMouseDown(x, y, m); }
};

class ConcreteBitmapText : public IBitmapTextControl
{
public:
  using IBitmapTextControl::IBitmapTextControl;
  LICE_GLBitmap* RenderGL(bool) override { return nullptr; }
  void ReleaseGL() override {}
};
} // namespace

TEST(FurtherControls, SwitchesStepAndWrap)
{
  struct Case
  {
    int frames;
    std::vector<double> values;
  } cases[] = {{2, {1.0, 0.0}}, {1, {1.0, 0.0}}, {3, {0.5, 1.0, 0.0}}, {5, {0.25, 0.5, 0.75, 1.0, 0.0}}};
  for (const Case& c : cases)
  {
    Bench b;
    ISwitchControl* s = b.Add(new ISwitchControl(&b.plug, 0, 0, 0, b.Strip(c.frames, 8, 8)));
    for (double want : c.values)
    {
      b.Click(s, 1, 1);
      EXPECT_DOUBLE_EQ(s->GetValue(), want) << c.frames << " frames";
    }
    EXPECT_EQ(b.plug.reported.size(), c.values.size());  // every step pushed
    b.Click(s, 1, 1, kAlt);  // Alt: no step (and no default to reset to yet)
    EXPECT_EQ(b.plug.reported.size(), c.values.size());
    EXPECT_DOUBLE_EQ(s->GetValue(), 0.0);
    EXPECT_FALSE(s->HandleDoubleClick(1, 1, kLeft));  // a double click is a click
    EXPECT_DOUBLE_EQ(s->GetValue(), c.values[0]);
  }
}

TEST(FurtherControls, FrameSwitchesChooseTheFrameClickedAndContactsSpringBack)
{
  Bench b;
  ISwitchFramesControl* across = b.Add(new ISwitchFramesControl(&b.plug, 0, 0, 0, b.Strip(4, 40, 10), true));
  ASSERT_EQ(across->NFrameRects(), 4);
  EXPECT_EQ(across->FrameRect(1), IRECT(10, 0, 20, 10));
  b.Click(across, 25, 5);
  EXPECT_DOUBLE_EQ(across->GetValue(), 2.0 / 3.0);
  b.Click(across, 39, 5);
  EXPECT_DOUBLE_EQ(across->GetValue(), 1.0);
  EXPECT_FALSE(across->PromptDisabled());

  ISwitchFramesControl* down = b.Add(new ISwitchFramesControl(&b.plug, 0, 0, 1, b.Strip(3, 10, 10), false));
  // A third of 10 in single precision: the last rectangle ends where the truncation puts it.
  EXPECT_EQ(down->FrameRect(2), IRECT(0, 6, 10, 9));

  // One frame has no second value to choose: the click changes nothing.
  ISwitchFramesControl* single = b.Add(new ISwitchFramesControl(&b.plug, 0, 0, 2, b.Strip(1, 10, 10), true));
  b.Click(single, 5, 5);
  EXPECT_DOUBLE_EQ(single->GetValue(), 0.0);

  IContactControl* contact = b.Add(new IContactControl(&b.plug, 0, 0, 3, b.Strip(2, 10, 10)));
  b.Click(contact, 1, 1);
  EXPECT_DOUBLE_EQ(contact->GetValue(), 1.0);
  contact->HandleMouseUp(1, 1, kLeft);
  EXPECT_DOUBLE_EQ(contact->GetValue(), 0.0);
}

TEST(FurtherControls, FadersPutTheHandleUnderThePointer)
{
  Bench b;
  FramedBitmap handle = b.Strip(1, 20, 10);
  IFaderControl* f = b.Add(new IFaderControl(&b.plug, 100, 50, 100, 0, handle, IFaderControl::kHorizontal));
  EXPECT_EQ(f->GetRECT(), IRECT(100, 50, 200, 60));
  const struct
  {
    int dx;
    double value;
  } clicks[] = {{60, 0.625}, {0, 0.0}, {10, 0.0}, {90, 1.0}, {99, 1.0}, {50, 0.5}};
  for (const auto& c : clicks)
  {
    b.Click(f, 100 + c.dx, 55);
    EXPECT_DOUBLE_EQ(f->GetValue(), c.value) << "left + " << c.dx;
  }
  EXPECT_EQ(f->HandleRect(), IRECT(140, 50, 160, 60));
  EXPECT_EQ(b.FrameAt(150, 55), 1);  // the handle drawn where it lies
  EXPECT_EQ(b.FrameAt(120, 55), 0);

  f->HandleMouseWheel(0, 0, kLeft, 2.0);
  EXPECT_DOUBLE_EQ(f->GetValue(), 0.52);
  f->HandleMouseWheel(0, 0, MouseModifiers(true, false, true), 10.0);
  EXPECT_NEAR(f->GetValue(), 0.53, 1e-12);
  b.Click(f, 190, 55, kRight);  // a right click asks, it does not move
  EXPECT_NEAR(f->GetValue(), 0.53, 1e-12);

  // Vertical: the top is 1.
  IFaderControl* v = b.Add(new IFaderControl(&b.plug, 0, 0, 100, 1, b.Strip(1, 10, 20), IFaderControl::kVertical));
  b.Click(v, 5, 10);
  EXPECT_DOUBLE_EQ(v->GetValue(), 1.0);
  b.Click(v, 5, 60);
  EXPECT_DOUBLE_EQ(v->GetValue(), 0.375);
  EXPECT_EQ(v->HandleRect(), IRECT(0, 50, 10, 70));

  // Only the handle is hit; a track no longer than its handle does not move.
  IFaderControl* grip = b.Add(new IFaderControl(&b.plug, 0, 0, 100, 2, handle, IFaderControl::kHorizontal, true));
  EXPECT_TRUE(grip->HitTest(5, 5));
  EXPECT_FALSE(grip->HitTest(50, 5));
  IFaderControl* stuck = b.Add(new IFaderControl(&b.plug, 0, 0, 20, 3, handle, IFaderControl::kHorizontal));
  b.Click(stuck, 15, 5);
  EXPECT_DOUBLE_EQ(stuck->GetValue(), 0.0);
}

TEST(FurtherControls, TogglesFlipBetweenTheirLimits)
{
  Bench b;
  IToggleButtonControl* t = b.Add(new IToggleButtonControl(&b.plug, 0, 0, 0, b.Strip(2, 10, 10)));
  EXPECT_EQ(t->GetRECT(), IRECT(0, 0, 10, 10));
  t->ApplyPlugValue(0.3);
  b.Click(t, 5, 5);
  EXPECT_DOUBLE_EQ(t->GetValue(), 0.0);  // 0.3 is not the lower limit: to the lower limit
  b.Click(t, 5, 5);
  EXPECT_DOUBLE_EQ(t->GetValue(), 1.0);
  EXPECT_EQ(b.FrameAt(5, 5), 2);
  b.Click(t, 5, 5, kRight);  // the prompt's click
  EXPECT_DOUBLE_EQ(t->GetValue(), 1.0);
  t->SetEnabled(false);
  b.Click(t, 5, 5);
  EXPECT_DOUBLE_EQ(t->GetValue(), 1.0);
  EXPECT_FALSE(t->HandleDoubleClick(5, 5, kLeft));

  IOneWayToggleButtonControl* once = b.Add(new IOneWayToggleButtonControl(&b.plug, 20, 0, 1, b.Strip(2, 10, 10)));
  b.Click(once, 25, 5);
  EXPECT_DOUBLE_EQ(once->GetValue(), 1.0);
  b.Click(once, 25, 5);
  EXPECT_DOUBLE_EQ(once->GetValue(), 1.0);  // never back
  EXPECT_EQ(b.FrameAt(25, 5), 2);
  const size_t pushed = b.plug.reported.size();
  b.Click(once, 25, 5, kAlt);
  EXPECT_EQ(b.plug.reported.size(), pushed);  // nothing at all with Alt
}

TEST(FurtherControls, RolloversLightTheirLinkedText)
{
  Bench b;
  const IColor normal(255, 10, 20, 30), highlight(255, 240, 240, 240);
  ITextControl* title = b.Add(new ITextControl(&b.plug, IRECT(0, 20, 40, 30), nullptr, "title"));
  IRolloverButtonControl* r =
    b.Add(new IRolloverButtonControl(&b.plug, 0, 0, 0, b.Strip(3, 10, 10), IChannelBlend::kBlendAlpha, true));
  r->SetLinkedText(title, &normal, &highlight);
  r->HandleMouseOver(1, 1, kLeft);
  EXPECT_DOUBLE_EQ(r->GetValue(), 0.5);
  r->HandleMouseOut();
  EXPECT_DOUBLE_EQ(r->GetValue(), 0.0);
  b.Click(r, 1, 1);
  EXPECT_DOUBLE_EQ(r->GetValue(), 1.0);
  EXPECT_TRUE(title->TextColor() == highlight);
  r->HandleMouseOut();  // on stays on
  EXPECT_DOUBLE_EQ(r->GetValue(), 1.0);
  b.Click(r, 1, 1);  // toggling and on: off again, the text normal
  EXPECT_DOUBLE_EQ(r->GetValue(), 0.0);
  EXPECT_TRUE(title->TextColor() == normal);
  r->HandleMouseOver(1, 1, kLeft);
  b.FrameAt(1, 1);
  EXPECT_TRUE(title->TextColor() == normal);  // hovered counts as off

  // A button that does not toggle turns on again; a container passes the click inside.
  ISwitchControl* inner = b.Add(new ISwitchControl(&b.plug, 50, 0, 1, b.Strip(2, 10, 10)));
  IRolloverContainerControl* box = b.Add(new IRolloverContainerControl(&b.plug, 50, 0, 2, b.Strip(2, 10, 10), inner));
  b.Click(box, 51, 1);
  b.Click(box, 51, 1);
  EXPECT_DOUBLE_EQ(box->GetValue(), 1.0);
  EXPECT_DOUBLE_EQ(inner->GetValue(), 0.0);  // stepped twice
}

TEST(FurtherControls, ButtonsAndSwitchesWithoutImages)
{
  Bench b;
  IButtonControl* button = b.Add(new IButtonControl(&b.plug, 0, 0, 0, b.Strip(2, 10, 10)));
  b.Click(button, 1, 1);
  EXPECT_DOUBLE_EQ(button->GetValue(), 1.0);
  b.Click(button, 1, 1);
  EXPECT_DOUBLE_EQ(button->GetValue(), 0.0);

  IInvisibleSwitchControl* hidden = b.Add(new IInvisibleSwitchControl(&b.plug, IRECT(20, 0, 30, 10), 1));
  b.Click(hidden, 21, 1);
  EXPECT_DOUBLE_EQ(hidden->GetValue(), 1.0);
  b.Click(hidden, 21, 1);
  EXPECT_DOUBLE_EQ(hidden->GetValue(), 0.0);
  EXPECT_EQ(b.FrameAt(21, 1), 0);  // draws nothing

  IBitmapOverlayControl* overlay =
    b.Add(new IBitmapOverlayControl(&b.plug, 40, 0, 2, b.Strip(2, 10, 10), IRECT(0, 40, 10, 50)));
  EXPECT_EQ(b.FrameAt(41, 1), 0);  // off: nothing drawn, hit over the target
  EXPECT_EQ(overlay->GetTargetRECT(), IRECT(0, 40, 10, 50));
  b.Click(overlay, 1, 41);
  EXPECT_EQ(b.FrameAt(41, 1), 2);
  EXPECT_EQ(overlay->GetTargetRECT(), overlay->GetRECT());

  IBitmapControlAnim* anim = b.Add(new IBitmapControlAnim(&b.plug, 60, 0, 3, b.Strip(4, 10, 10), 0.5, true, true));
  const size_t before = b.plug.reported.size();
  b.g->Frame();
  b.g->Frame();
  EXPECT_TRUE(anim->CheckDirty());
  EXPECT_EQ(b.plug.reported.size(), before + 2);  // every painting pushes
}

TEST(FurtherControls, TheLinkTriesItsBackupAndTheFileSelectorToggles)
{
  Bench b;
  IURLControl* link = b.Add(new IURLControl(&b.plug, IRECT(0, 0, 10, 10), "https://example.org/a", "/doc/b.pdf"));
  b.g->linkOpens = false;
  b.Click(link, 1, 1);
  EXPECT_EQ(b.g->opened, (std::vector<std::string>{"https://example.org/a", "/doc/b.pdf"}));
  b.g->opened.clear();
  b.g->linkOpens = true;
  b.Click(link, 1, 1);
  EXPECT_EQ(b.g->opened, (std::vector<std::string>{"https://example.org/a"}));
  const std::string longUrl(400, 'u');
  IURLControl cut(&b.plug, IRECT(), longUrl.c_str());
  EXPECT_EQ(std::string(cut.Url()).size(), 255u);

  IFileSelectorControl* file =
    b.Add(new IFileSelectorControl(&b.plug, IRECT(20, 0, 30, 10), 0, b.Strip(1, 10, 10), 0, "/tmp/", "wav"));
  b.Click(file, 21, 1);
  EXPECT_DOUBLE_EQ(file->GetValue(), 1.0);
  EXPECT_EQ(b.g->fileAsks, 1);
  WDL_String chosen;
  file->LastSelectedFile(&chosen);
  EXPECT_STREQ(chosen.Get(), "/picked/take.wav");
  EXPECT_STREQ(file->Folder(), "/picked/");
  b.Click(file, 21, 1);
  EXPECT_DOUBLE_EQ(file->GetValue(), 0.0);
  EXPECT_EQ(file->GetState(), IFileSelectorControl::kChosen);
  file->MarkDrawn();
  EXPECT_TRUE(file->CheckDirty());  // once more after a choice
  EXPECT_EQ(file->GetState(), IFileSelectorControl::kIdle);
  EXPECT_FALSE(file->CheckDirty());
  EXPECT_EQ(b.FrameAt(21, 1), 0);  // its bitmap only while asking
}

TEST(FurtherControls, BitmapTextLaysCharactersOutFromTheFontStrip)
{
  Bench b;
  // Frame k of the strip is character 31 + k: 'A' (65) is frame 34.
  FramedBitmap font = b.Strip(64, 10, 12);
  IText near(10, StockBlack);
  near.align = IText::kAlignNear;
  ConcreteBitmapText* wrap = b.Add(new ConcreteBitmapText(&b.plug, IRECT(0, 0, 15, 40), font, "AB", &near, 10, 12, 0,
                                                          true, false));
  EXPECT_EQ(b.FrameAt(5, 5), 'A' - 31);
  EXPECT_EQ(b.FrameAt(5, 17), 'B' - 31);  // wrapped onto the second line
  EXPECT_EQ(b.FrameAt(12, 5), 0);

  IText centred(10, StockBlack);
  ConcreteBitmapText* one = b.Add(new ConcreteBitmapText(&b.plug, IRECT(100, 100, 140, 130), font, "AB", &centred, 10,
                                                         12, 0, false, true));
  EXPECT_EQ(b.FrameAt(110, 110), 'A' - 31);  // centred both ways: x from 110, y from 109
  EXPECT_EQ(b.FrameAt(125, 115), 'B' - 31);
  EXPECT_EQ(b.FrameAt(105, 110), 0);

  // Nothing to lay out: no character width, or no width.
  IRECT r(200, 0, 240, 20);
  EXPECT_TRUE(DrawBitmapText(b.g, &font, &r, &near, nullptr, "AB", false, true, 0, 12, 0));
  IRECT thin(200, 0, 200, 20);
  EXPECT_TRUE(DrawBitmapText(b.g, &font, &thin, &near, nullptr, "AB", false, true, 10, 12, 0));

  wrap->MarkDrawn();
  wrap->ReplaceText("AB");
  EXPECT_FALSE(wrap->IsDirty());
  one->ReplaceText("C");
  EXPECT_TRUE(one->IsDirty());
}

TEST(FurtherControls, PanelsAndTheBackgroundColour)
{
  Bench b;
  b.g->AddControl(new ProbeControl(&b.plug, IRECT(0, 0, 5, 5)));
  const IColor teal(255, 0, 128, 128);
  b.g->SetBackgroundColor(teal);
  ASSERT_EQ(b.g->NControls(), 2);
  IPanelControl* panel = dynamic_cast<IPanelControl*>(b.g->GetControl(0));
  ASSERT_NE(panel, nullptr);
  EXPECT_EQ(panel->GetRECT(), IRECT(0, 0, 456, 660));
  EXPECT_EQ(panel->ParamIdx(), -1);
  b.g->Frame();
  EXPECT_EQ(ReadBitmapPixel(b.g->GetDrawBitmap(), 300, 300), teal.Packed());

  struct Listener : IPanelKeyListener, IPanelMouseListener
  {
    int keys = 0, ups = 0;
    bool OnPanelKey(int, int, EditorKey, const MouseModifiers&) override { return ++keys > 0; }
    void OnPanelMouseUp(int, int, const MouseModifiers&) override { ++ups; }
  } listener;
  IPanelKeyControl keys(&b.plug, IRECT(0, 0, 5, 5), &teal, &listener);
  IPanelMouseControl ups(&b.plug, IRECT(0, 0, 5, 5), &teal, &listener);
  EXPECT_TRUE(keys.HandleKey(1, 1, kEditorKeyUp, kLeft));
  ups.HandleMouseUp(1, 1, kLeft);
  EXPECT_EQ(listener.ups, 1);
  IPanelKeyControl deaf(&b.plug, IRECT(0, 0, 5, 5), &teal, nullptr);
  EXPECT_FALSE(deaf.HandleKey(1, 1, kEditorKeyUp, kLeft));
}

TEST(FurtherControls, ResizeButtonsAskForTheirSize)
{
  Bench b;
  IGUIResizeButtonControl* small = b.Add(new IGUIResizeButtonControl(&b.plug, 0, 0, -1, b.Strip(1, 10, 10), 300, 200));
  b.Click(small, 1, 1);  // the resize deletes the button: the sanitizer build catches a later touch
  EXPECT_EQ(b.g->Width(), 300);
  EXPECT_EQ(b.g->NControls(), 0);
  EXPECT_EQ(b.plug.events.back(), "resized 300x200");

  IGUIResizeButtonControl2* back =
    b.Add(new IGUIResizeButtonControl2(&b.plug, 0, 0, -1, b.Strip(2, 10, 10), 456, 660));
  b.Click(back, 1, 1, kAlt);  // Alt is ignored: the value changes and the editor resizes
  EXPECT_EQ(b.g->Width(), 456);
  EXPECT_EQ(b.g->NControls(), 0);

  IGUIResizeButtonControl2* same = b.Add(new IGUIResizeButtonControl2(&b.plug, 0, 0, -1, b.Strip(2, 10, 10), 456, 660));
  b.Click(same, 1, 1);  // already that size: the button stays, and is done resizing
  ASSERT_EQ(b.g->NControls(), 1);
  EXPECT_FALSE(same->Resizing());
  EXPECT_TRUE(same->HandleDoubleClick(1, 1, kLeft));
}

TEST(FurtherControls, KnobDrawingsFollowTheValue)
{
  Bench b;
  const IColor white(255, 255, 255, 255);
  IKnobLineControl* line = b.Add(new IKnobLineControl(&b.plug, IRECT(0, 0, 40, 40), 0, &white, 5.0, 0.0, 0.0, 3.14159265358979));
  // Antialiased: any ink at all.
  auto lit = [&](int x, int y) { return LICE_GETR(ReadBitmapPixel(b.g->GetDrawBitmap(), x, y)) > 0; };
  b.FrameAt(0, 0);
  EXPECT_TRUE(lit(20, 5));   // value 0: straight up, from radius 5 out to 20
  EXPECT_FALSE(lit(20, 30));
  line->ApplyPlugValue(1.0);
  ClearBitmap(b.g->GetDrawBitmap(), 0);
  b.FrameAt(0, 0);
  // value 1: straight down (the float angle lands a hair past pi: one end truncates to x 19)
  EXPECT_TRUE(lit(19, 35) || lit(20, 35));
  EXPECT_FALSE(lit(20, 5) || lit(19, 5));

  IKnobRotaterControl* rot = b.Add(new IKnobRotaterControl(&b.plug, IRECT(100, 100, 120, 120), 1, b.Strip(1, 20, 20)));
  EXPECT_EQ(b.FrameAt(110, 110), 1);
  (void)rot;
}
