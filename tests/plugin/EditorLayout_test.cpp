// The plug-in's editor as its constructor lays it out: every control in drawing order with
// its class, rectangle and mouse transparency, computed from the bundle's image sizes, the
// values the controls show at the defaults, and what the mode does to the meter. The plug-in
// is built in this program; its resources lie beside the program as they lie beside the
// shared object.
#include "plugin/Vorandel.h"

#include "editor/IBitmapControl.h"
#include "editor/IBitmapControlAnim2.h"
#include "editor/ICaptionControl.h"
#include "editor/IGraphics.h"
#include "editor/IHelpButtonControl.h"
#include "editor/IKnobMultiControl.h"
#include "editor/IRadioButtonsControlExt.h"
#include "editor/ITextControl.h"
#include "editor/VuMeterControl.h"
#include "framework/IParam.h"
#include "graphs/GraphControl10.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <typeinfo>

namespace
{
intptr_t NoHost(AEffect*, int32_t, int32_t, intptr_t, void*, float)
{
  return 0;
}

struct Layout : ::testing::Test
{
  std::unique_ptr<Vorandel> plug{new Vorandel(&NoHost)};
  IGraphics* g = dynamic_cast<IGraphics*>(plug->GetGUI());

  FramedBitmap Image(int id, int frames) { return g->FetchBitmap(id, nullptr, frames); }
  // The measured width of a builder title or label.
  int TextWidth(int size, const char* text)
  {
    IText style(size, IColor(255, 0, 0, 0), "Tahoma", IText::kStyleBold, IText::kAlignNear);
    IRECT r;
    g->PaintText(&style, text, &r, true);
    return r.W();
  }
};

enum Kind
{
  kBitmap,
  kAnimation,
  kHelp,
  kMeter,
  kKnob,
  kRadio,
  kText,
  kCaption,
  kGraphView
};

bool IsKind(IControl* c, Kind k)
{
  switch (k)
  {
  case kBitmap: return typeid(*c) == typeid(IBitmapControl);
  case kAnimation: return typeid(*c) == typeid(IBitmapControlAnim2);
  case kHelp: return typeid(*c) == typeid(IHelpButtonControl);
  case kMeter: return typeid(*c) == typeid(VuMeterControl);
  case kKnob: return typeid(*c) == typeid(IKnobMultiControl);
  case kRadio: return typeid(*c) == typeid(IRadioButtonsControlExt);
  case kText: return typeid(*c) == typeid(ITextControl);
  case kCaption: return typeid(*c) == typeid(ICaptionControl);
  case kGraphView: return typeid(*c) == typeid(GraphControl10);
  }
  return false;
}

struct Expected
{
  const char* what;
  Kind kind;
  IRECT rect;
  int paramIdx;
  bool transparent;
};

TEST_F(Layout, ControlsInDrawingOrderWithTheirRectangles)
{
  ASSERT_NE(g, nullptr);
  const FramedBitmap small = Image(106, 180), large = Image(108, 180), field = Image(104, 1), meter = Image(111, 360),
                     radio = Image(112, 2), logo = Image(103, 31), name = Image(102, 1), help = Image(120, 1);
  ASSERT_GT(small.W, 0) << "the resources are not beside the test program";
  // The images fit the layout: knob rows 104 px apart, the logo beside the help button,
  // the graph above the controls.
  EXPECT_LE(small.FrameHeight(), 53);
  EXPECT_LE(logo.W, 44);
  EXPECT_LE(Image(118, 1).H, 210);

  struct Knob
  {
    const char* name;
    int x, y, param;
    const FramedBitmap& image;
    int titleSize, titleTop, titleBottom;
  };
  const Knob knobs[] = {{"SILENCE THRS.", 240, 498, kThreshold, small, 13, 475, 488},
                        {"SMOOTH", 240, 394, kSmooth, small, 13, 371, 384},
                        {"SC. GAIN", 240, 290, kScGain, small, 13, 267, 280},
                        {"DRY/WET", 100, 300, kDryWet, large, 20, 265, 285}};
  auto fieldLeft = [&](const Knob& k) { return k.x + k.image.W / 2 - field.W / 2; };

  std::vector<Expected> want;
  want.push_back({"background", kBitmap, IRECT(0, 0, 456, 660), -1, false});
  for (const Knob& k : knobs)
  {
    const int top = k.y + 2 * (k.image.FrameHeight() / 2) + field.H - 1;
    want.push_back({"text field", kBitmap, IRECT(fieldLeft(k), top, fieldLeft(k) + field.W, top + field.H), -1, true});
  }
  want.push_back({"logo", kAnimation, IRECT(456 - logo.W, 659 - logo.FrameHeight(), 456, 659), -1, true});
  want.push_back({"name", kBitmap, IRECT(5, 647 - name.H, 5 + name.W, 647), -1, true});
  want.push_back({"help", kHelp, IRECT(412 - help.W, 656 - help.H, 412, 656), -1, false});
  want.push_back({"meter", kMeter, IRECT(350, 210, 350 + meter.W, 210 + meter.FrameHeight()), kGain, false});
  for (const Knob& k : knobs)
    want.push_back({k.name, kKnob, IRECT(k.x, k.y, k.x + k.image.W, k.y + k.image.FrameHeight()), k.param, false});
  want.push_back({"mode", kRadio, IRECT(130, 508, 130 + radio.W, 560), kMode, false});
  want.push_back({"graph", kGraphView, IRECT(0, 0, Image(118, 1).W, Image(118, 1).H), kGraph, false});
  const int gainRow = 210 + meter.FrameHeight() + 3;
  want.push_back({"GAIN", kText, IRECT(350, gainRow, 406, gainRow), -1, false});
  for (const Knob& k : knobs)
  {
    const int w = TextWidth(k.titleSize, k.name);
    const int left = k.x + k.image.W / 2 - w / 2;
    want.push_back({k.name, kText, IRECT(left, k.titleTop, left + w, k.titleBottom), -1, true});
    const int fh = k.image.FrameHeight();
    want.push_back({"caption", kCaption, IRECT(fieldLeft(k), k.y + fh + 14, fieldLeft(k) + field.W, k.y + fh + 28),
                    k.param, false});
  }
  const int aw = TextWidth(20, "AUTOMATION");
  want.push_back({"AUTOMATION", kText, IRECT(130 + radio.W / 2 - aw / 2, 473, 130 + radio.W / 2 - aw / 2 + aw, 493), -1,
                  true});
  const int dy = 52 - radio.H / 2;
  const int bw = TextWidth(15, "BYPASS/WRITE"), rw = TextWidth(15, "READ");
  want.push_back({"BYPASS/WRITE", kText, IRECT(124 - bw, 508, 124, 523), -1, false});
  want.push_back({"READ", kText, IRECT(124 - rw, 508 + dy, 124, 523 + dy), -1, false});
  want.push_back({"version", kText, IRECT(222, 645, 234, 645), -1, false});

  ASSERT_EQ(g->NControls(), int(want.size()));
  for (int i = 0; i < g->NControls(); ++i)
  {
    IControl* c = g->GetControl(i);
    const Expected& e = want[size_t(i)];
    EXPECT_TRUE(IsKind(c, e.kind)) << i << " " << e.what << " is a " << typeid(*c).name();
    EXPECT_EQ(c->GetRECT(), e.rect) << i << " " << e.what;
    EXPECT_EQ(c->ParamIdx(), e.paramIdx) << i << " " << e.what;
    EXPECT_EQ(c->IsMouseTransparent(), e.transparent) << i << " " << e.what;
  }
  EXPECT_EQ(plug->Meter(), g->GetControl(8));
  EXPECT_EQ(plug->Graph(), g->GetControl(14));
}

TEST_F(Layout, TextsAndValuesAtTheDefaults)
{
  const struct
  {
    int index;
    const char* text;
  } texts[] = {{15, "GAIN"},    {16, "SILENCE THRS."}, {17, "-120.0 dB"}, {18, "SMOOTH"},      {19, "50.0 %"},
               {20, "SC. GAIN"}, {21, "0.0 dB"},       {22, "DRY/WET"},   {23, "100.0 %"},     {24, "AUTOMATION"},
               {25, "BYPASS/WRITE"}, {26, "READ"},      {27, "v5.1.2"}};
  for (const auto& t : texts)
  {
    auto* text = dynamic_cast<ITextControl*>(g->GetControl(t.index));
    ASSERT_NE(text, nullptr) << t.index;
    text->DrawControl(g); // a caption takes its text from the parameter as it draws
    EXPECT_STREQ(text->Text(), t.text) << t.index;
  }
  // Frames at the defaults: Threshold 1, Smooth and ScGain 91, DryWet 180; the meter 181.
  const struct
  {
    int index, frame;
  } frames[] = {{9, 1}, {10, 91}, {11, 91}, {12, 180}};
  for (const auto& f : frames)
  {
    auto* knob = static_cast<IKnobMultiControl*>(g->GetControl(f.index));
    EXPECT_EQ(IBitmapControl::FrameForValue(knob->Bitmap(), knob->GetValue()), f.frame) << f.index;
  }
  EXPECT_EQ(IBitmapControl::FrameForValue(plug->Meter()->Bitmap(), plug->Meter()->GetValue()), 181);
  auto* radio = static_cast<IRadioButtonsControlExt*>(g->GetControl(13));
  EXPECT_EQ(radio->SelectedButton(), 0);
  // Captions open the text field on a click; the version text and the meter label lie on
  // zero-height rectangles that nothing can hit.
  EXPECT_FALSE(g->GetControl(17)->PromptDisabled());
  auto* help = static_cast<IHelpButtonControl*>(g->GetControl(7));
  const std::string doc = help->DocumentPath();
  EXPECT_EQ(doc.substr(doc.rfind('/')), "/CW-Vorandel_manual-EN.pdf");
  EXPECT_TRUE(help->CanOpen());
}

TEST_F(Layout, ClicksPassThroughTitlesToWhatLiesBelow)
{
  // The middle of the "DRY/WET" title hits the background; the knob, the caption, the help
  // button, the mode buttons and the graph are hit themselves.
  const IRECT title = g->GetControl(22)->GetRECT();
  EXPECT_EQ(g->ControlIndexAt((title.L + title.R) / 2, (title.T + title.B) / 2), 0);
  for (int index : {7, 12, 13, 14, 23})
  {
    const IRECT r = g->GetControl(index)->GetRECT();
    EXPECT_EQ(g->ControlIndexAt(r.L, r.T), index) << index;
  }
}

TEST_F(Layout, ModeDecidesWhetherTheMeterReportsAndHolds)
{
  VuMeterControl* meter = plug->Meter();
  ASSERT_NE(meter, nullptr);
  plug->HandleParamChange(kMode); // what the host's open call does, in write mode
  EXPECT_TRUE(meter->InformsHost());
  EXPECT_TRUE(meter->IsHeld());
  // A reset hands the meter the gain, which the hold keeps off in write mode.
  plug->GetParam(kGain)->SetPlainValue(6.0);
  meter->SetHold(false);
  g->ApplyParamValue(kGain, true, 0.75);
  meter->SetHold(true);
  plug->ResetProcessing();
  EXPECT_EQ(meter->GetValue(), 0.75);

  plug->GetParam(kMode)->SetPlainValue(1.0);
  plug->HandleParamChange(kMode);
  EXPECT_FALSE(meter->InformsHost());
  EXPECT_FALSE(meter->IsHeld());
  // In read mode the host's "Gain" reaches the meter (set-parameter pushes the control,
  // then the change handler pushes the plain value).
  plug->GetParam(kGain)->SetPlainValue(-6.0);
  plug->HandleParamChange(kGain);
  EXPECT_EQ(meter->GetValue(), 0.25);
}
} // namespace
