// The control base class: values, defaults, dirty marking, clicks, prompts, hit tests.
#include "SurfaceFixtures.h"

#include "framework/TextTimeUtils.h"

#include <gtest/gtest.h>

namespace
{
// Holds a plug-in and a heap surface whose ownership moves: until Attach() the fixture must free
// the surface, afterwards the plug-in does. The tests add their controls first and attach second.
struct Attached
{
  EditorTestPlug plug;
  TestSurface* g = new TestSurface(&plug);

  ProbeControl* Add(IRECT r, int paramIdx)
  {
    auto* c = new ProbeControl(&plug, r, paramIdx);
    g->AddControl(c);
    return c;
  }
  void Attach() { plug.AttachEditor(g); } // the plug-in owns the surface from here on
  // GetGUI() tells who owns the surface. It is null if Attach() was never called, and only then is
  // the delete needed; deleting after attaching would free the surface twice.
  ~Attached()
  {
    if (!plug.GetGUI()) delete g;
  }
};

TEST(Control, FirstPlugValueBecomesTheDefault)
{
  EditorTestPlug plug;
  ProbeControl c(&plug, IRECT(0, 0, 10, 10), 0);
  // Clears the dirty mark first, so the checks below see only what ApplyPlugValue does.
  c.MarkDrawn(); // clean
  c.ApplyPlugValue(0.3);
  EXPECT_EQ(c.GetValue(), 0.3);
  EXPECT_EQ(c.GetDefaultValue(), 0.3);
  EXPECT_FALSE(c.IsDirty());
  c.ApplyPlugValue(0.3);
  EXPECT_FALSE(c.IsDirty());
  c.ApplyPlugValue(0.4);
  EXPECT_TRUE(c.IsDirty());
  EXPECT_TRUE(c.RedrawAgain());
  EXPECT_TRUE(plug.events.empty()); // never pushed back
}

TEST(Control, MarkChangedClampsAndPushes)
{
  Attached a;
  ProbeControl* c = a.Add(IRECT(0, 0, 10, 10), 3);
  a.Attach();
  const struct
  {
    double in, out;
  } cases[] = {{1.2, 1.0}, {-0.1, 0.0}, {0.5, 0.5}};
  for (const auto& k : cases)
  {
    c->SetValue(k.in);
    c->MarkChanged(true);
    EXPECT_EQ(c->GetValue(), k.out);
    EXPECT_EQ(a.plug.reported.back(), k.out);
  }
  // With the range narrowed to 0.2..0.6, 0.9 comes back as 0.6. MarkChanged(false) still clamps
  // but leaves the parameter alone, so it keeps the 50.0 that the loop's last case, 0.5, pushed.
  c->SetClamp(0.2, 0.6);
  c->SetValue(0.9);
  c->MarkChanged(false);
  EXPECT_EQ(c->GetValue(), 0.6);
  EXPECT_EQ(a.plug.GetParam(3)->Value(), 50.0); // not pushed
}

TEST(Control, AltClickAndDoubleClickRestoreTheDefault)
{
  Attached a;
  ProbeControl* c = a.Add(IRECT(0, 0, 10, 10), 1);
  a.Attach();
  c->SetDefaultValue(0.5);
  c->SetValue(0.9);
  c->HandleMouseDown(1, 1, MouseModifiers(true, false, false, false, true));
  EXPECT_EQ(c->GetValue(), 0.5);
  EXPECT_EQ(a.plug.GetParam(1)->Value(), 50.0);
  EXPECT_NEAR(double(c->LastClickTimeMs()), double(WallClockMs()), 1000.0);

  // The second click of a quick double click resets; a slow one is a plain click.
  c->SetValue(0.9);
  // Backdating the stored click time stands in for a first click 100 ms ago, so the test needs no
  // sleep; 2000 ms below is too long ago to count.
  c->SetLastClickTimeMs(uint64_t(WallClockMs()) - 100);
  EXPECT_TRUE(c->HandleDoubleClick(1, 1, MouseModifiers(true, false)));
  EXPECT_EQ(c->GetValue(), 0.5);
  c->SetValue(0.9);
  c->SetLastClickTimeMs(uint64_t(WallClockMs()) - 2000);
  EXPECT_FALSE(c->HandleDoubleClick(1, 1, MouseModifiers(true, false)));
  EXPECT_EQ(c->GetValue(), 0.9);

  // Before any default exists neither changes anything.
  ProbeControl fresh(&a.plug, IRECT(0, 0, 1, 1), 1);
  // SetValue alone does not establish a default. The double click still returns true, so that
  // result means the click was quick enough, not that the value was reset.
  fresh.SetValue(0.7);
  fresh.HandleMouseDown(0, 0, MouseModifiers(true, false, false, false, true));
  EXPECT_TRUE(fresh.HandleDoubleClick(0, 0, MouseModifiers(true, false)));
  EXPECT_EQ(fresh.GetValue(), 0.7);
}

TEST(Control, RightClickPromptsOnlyWhenEnabled)
{
  Attached a;
  ProbeControl* c = a.Add(IRECT(100, 200, 150, 260), 2);
  a.Attach();
  c->HandleMouseDown(110, 210, MouseModifiers(false, true)); // prompt disabled by default
  EXPECT_EQ(a.g->entryControl, nullptr);
  EXPECT_FALSE(c->RedrawAgain());
  c->SetPromptDisabled(false);
  c->HandleMouseDown(110, 210, MouseModifiers(false, true));
  EXPECT_EQ(a.g->entryControl, c);
  // The entry box is 90 by 16 and centred on the control: the centre is (125, 230), giving 125 ±
  // 45 across and 230 ± 8 down.
  EXPECT_EQ(a.g->entryRect, IRECT(80, 222, 170, 238));
  EXPECT_TRUE(c->RedrawAgain()); // the prompt keeps it dirty one more frame
  ProbeControl unbound(&a.plug, IRECT(0, 0, 10, 10), -1);
  unbound.SetPromptDisabled(false);
  // The earlier prompt left c here; without this reset the null check would fail even if the
  // unbound control asked for nothing.
  a.g->entryControl = nullptr;
  unbound.AskForValue();
  EXPECT_EQ(a.g->entryControl, nullptr);
}

TEST(Control, HitTestUsesTheHalfOpenTargetRectangle)
{
  EditorTestPlug plug;
  ProbeControl c(&plug, IRECT(10, 10, 20, 20));
  EXPECT_TRUE(c.HitTest(10, 10));
  EXPECT_TRUE(c.HitTest(19, 19));
  EXPECT_FALSE(c.HitTest(20, 15));
  EXPECT_FALSE(c.HitTest(15, 20));
  // The target rectangle alone decides the hit, and an empty one contains no point, not even its
  // own corner.
  c.SetTargetRECT(IRECT());
  EXPECT_FALSE(c.HitTest(0, 0));
}

TEST(Control, GrayingSetsTheWeightAndHidingMarksTwoFrames)
{
  EditorTestPlug plug;
  ProbeControl c(&plug, IRECT(0, 0, 1, 1), -1, IChannelBlend(0, 0.6f));
  c.SetGrayed(true);
  EXPECT_EQ(c.GetBlend().weight, 0.25f);
  // Ungraying sets full weight; the 0.6 given at construction does not come back.
  c.SetGrayed(false);
  EXPECT_EQ(c.GetBlend().weight, 1.0f);
  c.MarkDrawn();
  c.SetHidden(true);
  EXPECT_TRUE(c.IsDirty());
  EXPECT_TRUE(c.RedrawAgain());
}

TEST(Control, ChangedValueIsPaintedInTwoConsecutiveFramesAndMarkedOnlyOnce)
{
  EditorTestPlug plug;
  // This surface lives on the stack, so it must never be handed to AttachEditor, which would make
  // the plug-in its owner.
  TestSurface g(&plug, 50, 50);
  g.AllocateDrawBitmaps();
  // Away from the top-left pixel, which every frame repaints.
  auto* c = new ProbeControl(&plug, IRECT(20, 20, 30, 30), 0);
  g.AddControl(c);
  g.ApplyParamValue(0, true, 0.1); // what attaching does: the first value, also the default
  g.Frame(); // the first painting
  g.Frame();
  // Counted after two frames, so paints still due from the first value do not enter the
  // differences below.
  const int base = c->draws;
  g.ApplyParamValue(0, true, 0.7);
  g.Frame();
  g.Frame();
  g.Frame();
  EXPECT_EQ(c->draws - base, 2);
  EXPECT_EQ(c->painted, 0.7);
  // Marking without a new value costs one paint, not two: the count goes from 2 to 3 over two
  // frames.
  c->MarkChanged(false);
  g.Frame();
  g.Frame();
  EXPECT_EQ(c->draws - base, 3);
}

TEST(Control, PushedChangesRefreshLinkedDisplays)
{
  Attached a;
  ProbeControl* knob = a.Add(IRECT(0, 0, 10, 10), 5);
  auto* value = new ProbeControl(&a.plug, IRECT(0, 20, 10, 30));
  auto* name = new ProbeControl(&a.plug, IRECT(0, 30, 10, 40));
  a.g->AddControl(value);
  a.g->AddControl(name);
  knob->SetValueDisplay(value);
  knob->SetNameDisplay(name);
  a.Attach();
  knob->SetValue(0.75);
  knob->MarkChanged(true);
  EXPECT_EQ(value->shown, "6.0 dB");
  EXPECT_EQ(name->shown, "Gain");
  // The linked displays have no parameter of their own, so refreshing them reports nothing and the
  // knob's report stands alone.
  EXPECT_EQ(a.plug.events, (std::vector<std::string>{"report 5"}));
}

TEST(Control, AuxParamsAreFoundPushedAndApplied)
{
  Attached a;
  ProbeControl* c = a.Add(IRECT(0, 0, 10, 10), -1);
  c->AddAuxParam(3);
  c->AddAuxParam(1);
  // A repeated parameter gets its own entry, so the entries are 3, 1, 3 and a lookup of 3 finds
  // the first, at 0.
  c->AddAuxParam(3);
  EXPECT_EQ(c->AuxParamIndex(3), 0);
  EXPECT_EQ(c->AuxParamIndex(1), 1);
  EXPECT_EQ(c->AuxParamIndex(4), -1);
  a.Attach();
  c->MarkDrawn();
  c->ApplyAuxPlugValue(1, 0.25);
  EXPECT_TRUE(c->IsDirty());
  c->ApplyAuxPlugValue(7, 0.25); // no such entry: nothing
  // AuxParamAt takes a position in the list, whereas ApplyAuxPlugValue above takes a parameter
  // number. Entry 1 keeps the 0.25 applied there, which the push turns into 25.0.
  c->AuxParamAt(0)->value = 0.1;
  c->AuxParamAt(2)->value = 0.1; // pushed in order: the last entry for 3 wins
  c->PushAuxParamsToPlug();
  EXPECT_EQ(a.plug.GetParam(1)->Value(), 25.0);
  EXPECT_EQ(a.plug.GetParam(3)->Value(), 10.0);
}
} // namespace
