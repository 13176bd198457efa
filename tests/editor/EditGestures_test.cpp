// What the host hears of a user's edit: every begin-edit the editor sends is ended exactly
// once, however the press ends (a release off the control, a double click that resets, a
// text field that commits or is abandoned), and a release without its press sends nothing.
#include "SurfaceFixtures.h"

#include "editor/ICaptionControl.h"
#include "editor/IKnobMultiControl.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace
{
using Events = std::vector<std::string>;
const MouseModifiers kLeft(true, false);

struct Gestures : ::testing::Test
{
  AttachedEditor a;
  std::unique_ptr<LICE_MemBitmap> strip{NumberedStrip(180, 40, 40)};
  IKnobMultiControl* knob = a.Add(new IKnobMultiControl(&a.plug, 100, 100, 1, FramedBitmap(strip.get(), 40, 7200, 180, false)));
  ICaptionControl* caption = a.Add(new ICaptionControl(&a.plug, IRECT(100, 150, 180, 164), 0, nullptr, true));

  void SetUp() override
  {
    caption->SetPromptDisabled(false);
    a.Attach();
    a.plug.events.clear();
  }
  IGraphics* g() { return a.g; }
};

TEST_F(Gestures, EveryPressEndsOnce)
{
  const struct
  {
    const char* what;
    std::function<void(IGraphics*)> run;
    Events heard;
  } cases[] = {
    {"drag on the knob", [](IGraphics* g) {
       g->DispatchMouseDown(110, 110, kLeft);
       g->DispatchMouseDrag(110, 100, kLeft);
       g->DispatchMouseUp(110, 100, kLeft);
     }, {"begin 1", "report 1", "end 1"}},
    {"released far off the knob", [](IGraphics* g) {
       g->DispatchMouseDown(110, 110, kLeft);
       g->DispatchMouseDrag(300, 400, kLeft);
       g->DispatchMouseUp(300, 400, kLeft);
     }, {"begin 1", "report 1", "end 1"}},
    {"a double click resets to the default", [](IGraphics* g) {
       g->DispatchMouseDown(110, 110, kLeft);
       g->DispatchMouseUp(110, 110, kLeft);
       g->DispatchDoubleClick(110, 110, kLeft);
       g->DispatchMouseUp(110, 110, kLeft);
     }, {"begin 1", "end 1", "begin 1", "report 1", "end 1"}},
    {"a release without its press", [](IGraphics* g) { g->DispatchMouseUp(110, 110, kLeft); }, {}},
    {"a press whose release never came", [](IGraphics* g) {
       g->DispatchMouseDown(110, 110, kLeft);
       g->DispatchMouseDown(110, 110, kLeft);
       g->DispatchMouseUp(110, 110, kLeft);
     }, {"begin 1", "end 1", "begin 1", "end 1"}},
    {"the wheel", [](IGraphics* g) { g->DispatchMouseWheel(110, 110, kLeft, 1.0f); }, {"report 1"}},
  };
  for (const auto& c : cases)
  {
    a.plug.events.clear();
    knob->ApplyPlugValue(0.5);
    c.run(g());
    EXPECT_EQ(a.plug.events, c.heard) << c.what;
    EXPECT_EQ(g()->OpenEditParam(), -1) << c.what;
  }
  // The reset went to the default (DryWet 100 %).
  knob->ApplyPlugValue(0.5);
  g()->DispatchMouseDown(110, 110, kLeft);
  g()->DispatchMouseUp(110, 110, kLeft);
  g()->DispatchDoubleClick(110, 110, kLeft);
  g()->DispatchMouseUp(110, 110, kLeft);
  EXPECT_EQ(knob->GetValue(), 1.0);
}

TEST_F(Gestures, ATextFieldHoldsThePressUntilItEnds)
{
  // Committed: the press's begin, the typed value, one end when the field closes.
  g()->DispatchMouseDown(120, 155, kLeft);
  ASSERT_EQ(a.g->entryControl, caption);
  g()->DispatchMouseUp(120, 155, kLeft);
  EXPECT_EQ(a.plug.events, (Events{"begin 0"}));
  g()->TextEntryEnded(caption, a.plug.GetParam(0), "-30");
  EXPECT_EQ(a.plug.events, (Events{"begin 0", "report 0", "end 0"}));
  EXPECT_EQ(a.plug.GetParam(0)->Value(), -30.0);

  // Abandoned: begin and end with nothing between.
  a.plug.events.clear();
  g()->DispatchMouseDown(120, 155, kLeft);
  g()->DispatchMouseUp(120, 155, kLeft);
  g()->TextEntryEnded(caption, a.plug.GetParam(0), nullptr);
  EXPECT_EQ(a.plug.events, (Events{"begin 0", "end 0"}));

  // Opened without a press: the typed value gets a gesture of its own.
  a.plug.events.clear();
  caption->AskForValue();
  g()->TextEntryEnded(caption, a.plug.GetParam(0), "-20");
  EXPECT_EQ(a.plug.events, (Events{"begin 0", "report 0", "end 0"}));
  EXPECT_EQ(a.plug.GetParam(0)->Value(), -20.0);
}
} // namespace
