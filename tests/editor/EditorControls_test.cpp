// The controls the editor is made of: bitmap knobs, texts and value captions, radio buttons
// with linked frames, the animated logo and the help button.
#include "SurfaceFixtures.h"

#include "editor/IBitmapControlAnim2.h"
#include "editor/IBitmapControlExt.h"
#include "editor/ICaptionControl.h"
#include "editor/IHelpButtonControl.h"
#include "editor/IKnobMultiControl.h"
#include "editor/IRadioButtonsControlExt.h"
#include "editor/ITextControl.h"
#include "framework/TextTimeUtils.h"

#include <gtest/gtest.h>

#include <chrono>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>

namespace
{
const MouseModifiers kLeft(true, false);
const MouseModifiers kRight(false, true);
const MouseModifiers kLeftShift(true, false, true);
const MouseModifiers kLeftControl(true, false, false, true);
const MouseModifiers kLeftAlt(true, false, false, false, true);

// A strip of n frames, w x h each, whose frame k is filled with blue k (SurfaceFixtures).
struct Strip
{
  std::unique_ptr<LICE_MemBitmap> pixels;
  FramedBitmap bitmap;
  Strip(int n, int w, int h) : pixels(NumberedStrip(n, w, h)), bitmap(pixels.get(), w, n * h, n, false) {}
};

// The frame a control shows, read back from the draw bitmap at (x, y).
int ShownFrame(TestSurface* g, int x, int y)
{
  return g->ReadPixel(x, y).B;
}

void PaintAll(TestSurface* g)
{
  IRECT all(0, 0, g->Width(), g->Height());
  g->PaintArea(&all);
}

// ---- knobs ---------------------------------------------------------------------------------

TEST(KnobControl, ShowsTheFrameOfItsValue)
{
  AttachedEditor a;
  Strip knob(180, 2, 2);
  Strip single(1, 2, 2);
  auto* k = a.Add(new IKnobMultiControl(&a.plug, 10, 10, -1, knob.bitmap));
  auto* one = a.Add(new IKnobMultiControl(&a.plug, 20, 10, -1, single.bitmap));
  a.Attach();
  EXPECT_EQ(k->GetRECT(), IRECT(10, 10, 12, 12)); // one frame
  const struct
  {
    double value;
    int frame;
  } cases[] = {{0.0, 1}, {0.5, 91}, {1.0, 180}, {-0.3, 1}, {0.0028, 2}};
  for (const auto& c : cases)
  {
    k->ApplyPlugValue(c.value);
    one->ApplyPlugValue(c.value);
    PaintAll(a.g);
    EXPECT_EQ(ShownFrame(a.g, 10, 10), c.frame) << "value " << c.value;
    EXPECT_EQ(ShownFrame(a.g, 20, 10), 1) << "value " << c.value;
  }
}

TEST(KnobControl, DragAndWheelMoveTheValueByTheGearing)
{
  Strip frames(180, 10, 50);
  const struct
  {
    const char* what;
    int direction;
    int dx, dy;
    MouseModifiers mods;
    double moved;
  } cases[] = {
    {"50 px up at gearing 4", 0, 0, -50, kLeft, 0.25},
    {"with Shift a tenth", 0, 0, -50, kLeftShift, 0.025},
    {"with Control a tenth", 0, 0, -50, kLeftControl, 0.025},
    {"down lowers", 0, 7, 25, kLeft, -0.125},
    {"horizontal: the larger dx", 1, 10, -3, kLeft, 10.0 / 10.0 / 4.0},
    {"horizontal: dy, reversed", 1, 3, 3, kLeft, 3.0 / -10.0 / 4.0},
  };
  for (const auto& c : cases)
  {
    AttachedEditor a;
    auto* k = a.Add(new IKnobMultiControl(&a.plug, 0, 0, 1, frames.bitmap, c.direction, 4.0));
    a.Attach();
    k->ApplyUserValue(0.5);
    const double before = k->GetValue();
    k->HandleMouseDrag(0, 0, c.dx, c.dy, c.mods);
    EXPECT_NEAR(k->GetValue() - before, c.moved, 1e-12) << c.what;
    EXPECT_DOUBLE_EQ(a.plug.GetParam(1)->Value(), k->GetValue() * 100.0) << c.what; // pushed
  }

  // The live editor's knob: 80 px high, gearing 1.0 x 4, dragged 40 px down.
  AttachedEditor a;
  Strip big(180, 80, 80);
  auto* k = a.Add(new IKnobMultiControl(&a.plug, 0, 0, 1, big.bitmap, 0, 4.0));
  a.Attach();
  k->HandleMouseDrag(0, 40, 0, 40, kLeft);
  EXPECT_DOUBLE_EQ(k->GetValue(), 1.0 - 0.125);

  // The wheel: a hundredth a notch, a thousandth fine; no begin or end edit of its own.
  a.plug.events.clear();
  k->HandleMouseWheel(0, 0, kLeft, 1.0);
  EXPECT_DOUBLE_EQ(k->GetValue(), 0.875 + 0.01);
  k->HandleMouseWheel(0, 0, kLeftControl, -1.0);
  EXPECT_DOUBLE_EQ(k->GetValue(), 0.875 + 0.01 - 0.001);
  EXPECT_EQ(a.plug.events, (std::vector<std::string>{"report 1", "report 1"}));
  // The value never leaves 0..1.
  k->HandleMouseWheel(0, 0, kLeft, 50.0);
  EXPECT_EQ(k->GetValue(), 1.0);
}

TEST(KnobControl, WithNothingToDivideByADragChangesNothing)
{
  AttachedEditor a;
  Strip flat(1, 10, 0); // a zero-height rectangle
  Strip narrow(1, 0, 10); // a zero-width one
  Strip square(1, 10, 10);
  auto* vertical = a.Add(new IKnobMultiControl(&a.plug, 0, 0, 0, flat.bitmap, 0, 4.0));
  auto* horizontal = a.Add(new IKnobMultiControl(&a.plug, 0, 0, 2, narrow.bitmap, 1, 4.0));
  auto* ungeared = a.Add(new IKnobMultiControl(&a.plug, 0, 0, 3, square.bitmap, 0, 0.0));
  a.Attach();
  a.plug.events.clear();
  for (IKnobControl* k : {static_cast<IKnobControl*>(vertical), static_cast<IKnobControl*>(horizontal),
                          static_cast<IKnobControl*>(ungeared)})
  {
    const double before = k->GetValue();
    k->HandleMouseDrag(0, 0, 5, 5, kLeft);
    EXPECT_EQ(k->GetValue(), before);
  }
  EXPECT_TRUE(a.plug.events.empty());
}

// ---- texts and captions --------------------------------------------------------------------

TEST(TextControl, ReplacingWithTheSameTextMarksNothing)
{
  EditorTestPlug plug;
  ITextControl t(&plug, IRECT(0, 0, 50, 10), nullptr, "GAIN");
  t.MarkDrawn();
  t.ReplaceText("GAIN");
  EXPECT_FALSE(t.IsDirty());
  t.ReplaceText(nullptr); // counts as ""
  EXPECT_TRUE(t.IsDirty());
  EXPECT_STREQ(t.Text(), "");
  t.MarkDrawn();
  t.ReplaceText("");
  EXPECT_FALSE(t.IsDirty());
}

// Whether any pixel of rows [top, bottom) of the draw bitmap has exactly that colour.
bool RowsHold(TestSurface* g, int top, int bottom, const IColor& colour, int* left = nullptr, int* right = nullptr)
{
  bool found = false;
  for (int y = top; y < bottom; ++y)
    for (int x = 0; x < g->Width(); ++x)
    {
      const IColor p = g->ReadPixel(x, y);
      if (p.R != colour.R || p.G != colour.G || p.B != colour.B) continue;
      found = true;
      if (left && (*left < 0 || x < *left)) *left = x;
      if (right && x > *right) *right = x;
    }
  return found;
}

TEST(CaptionControl, ShowsTheParameterValueWithItsLabel)
{
  AttachedEditor a;
  IText style(14, IColor(255, 240, 240, 255), "Tahoma", IText::kStyleBold);
  // Threshold at its default, then DryWet and Gain through the host.
  auto* threshold = a.Add(new ICaptionControl(&a.plug, IRECT(10, 10, 110, 24), 0, &style, true));
  auto* gain = a.Add(new ICaptionControl(&a.plug, IRECT(10, 40, 110, 54), 5, &style, false));
  a.Attach();
  PaintAll(a.g);
  EXPECT_STREQ(threshold->Text(), "-120.0 dB");
  EXPECT_STREQ(gain->Text(), "0.0");
  int left = -1, right = -1;
  EXPECT_TRUE(RowsHold(a.g, 10, 25, style.colour, &left, &right));
  EXPECT_LT(10, left); // centred in its rectangle
  EXPECT_GT(110, right);

  a.plug.GetParam(5)->SetPlainValue(12.5);
  a.g->ApplyParamValue(5, false, 12.5);
  EXPECT_TRUE(gain->IsDirty());
  PaintAll(a.g);
  EXPECT_STREQ(gain->Text(), "12.5");
  ICaptionControl labelled(&a.plug, IRECT(0, 0, 1, 1), 5, &style, true);
  labelled.DrawControl(nullptr);
  EXPECT_STREQ(labelled.Text(), "12.5 dB");
}

TEST(CaptionControl, EveryClickOpensThePromptOnce)
{
  AttachedEditor a;
  auto* c = a.Add(new ICaptionControl(&a.plug, IRECT(100, 200, 150, 214), 3, nullptr, true));
  a.Attach();
  // Disabled (the default): nothing opens.
  c->HandleMouseDown(110, 205, kLeft);
  EXPECT_EQ(a.g->entryControl, nullptr);

  c->SetPromptDisabled(false);
  const struct
  {
    const char* what;
    MouseModifiers mods;
  } clicks[] = {{"left", kLeft}, {"right", kRight}, {"Alt-left", kLeftAlt}};
  for (const auto& k : clicks)
  {
    a.g->entryControl = nullptr;
    a.g->entryText.clear();
    c->ApplyUserValue(0.9);
    c->HandleMouseDown(110, 205, k.mods);
    EXPECT_EQ(a.g->entryControl, c) << k.what;
    // The field starts with the current value.
    EXPECT_EQ(a.g->entryText, k.mods.A ? "50.0" : "90.0") << k.what;
  }
  EXPECT_EQ(a.g->entryRect, IRECT(80, 199, 170, 215));
  // A double click opens the prompt and leaves the value alone.
  a.g->entryControl = nullptr;
  c->ApplyUserValue(0.9);
  c->SetLastClickTimeMs(uint64_t(WallClockMs()));
  EXPECT_TRUE(c->HandleDoubleClick(110, 205, kLeft));
  EXPECT_EQ(a.g->entryControl, c);
  EXPECT_DOUBLE_EQ(c->GetValue(), 0.9);
}

TEST(CaptionControl, TypedValuesAreReadWhateverTheLocale)
{
  // A private locale with a decimal comma, built for the test when the locale sources are
  // installed (Debian's locales).
  const std::string dir = std::string(VORANDEL_BINARY_DIR) + "/test-locales";
  const std::string cmd = "mkdir -p '" + dir + "' && localedef -i de_DE -f UTF-8 '" + dir + "/de_DE.UTF-8' >/dev/null 2>&1";
  if (std::system(cmd.c_str()) != 0) GTEST_SKIP() << "localedef cannot build de_DE";
  AttachedEditor a;
  auto* c = a.Add(new ICaptionControl(&a.plug, IRECT(0, 0, 50, 14), 0, nullptr, true));
  a.Attach();
  setenv("LOCPATH", dir.c_str(), 1);
  const std::string saved = std::setlocale(LC_NUMERIC, nullptr);
  ASSERT_NE(std::setlocale(LC_NUMERIC, "de_DE.UTF-8"), nullptr);
  a.g->ApplyTypedValue(c, a.plug.GetParam(0), "-30.5");
  std::setlocale(LC_NUMERIC, saved.c_str());
  unsetenv("LOCPATH");
  EXPECT_DOUBLE_EQ(a.plug.GetParam(0)->Value(), -30.5);
}

// ---- radio buttons -------------------------------------------------------------------------

TEST(RadioButtons, ButtonsSpreadOverTheRectangle)
{
  EditorTestPlug plug;
  Strip button(2, 16, 20);
  const struct
  {
    const char* what;
    IRECT rect;
    int direction;
    bool reverse;
    IRECT first, second;
  } cases[] = {
    {"vertical", IRECT(130, 508, 146, 560), 0, false, IRECT(130, 508, 146, 528), IRECT(130, 540, 146, 560)},
    {"vertical reversed", IRECT(130, 508, 146, 560), 0, true, IRECT(130, 540, 146, 560), IRECT(130, 508, 146, 528)},
    {"horizontal", IRECT(0, 0, 50, 20), 1, false, IRECT(0, 0, 16, 20), IRECT(34, 0, 50, 20)},
    {"horizontal reversed", IRECT(0, 0, 50, 20), 1, true, IRECT(34, 0, 50, 20), IRECT(0, 0, 16, 20)},
  };
  for (const auto& c : cases)
  {
    IRadioButtonsControl radio(&plug, c.rect, 4, 2, button.bitmap, c.direction, c.reverse);
    WDL_TypedBuf<IRECT> rects;
    radio.GetButtonRects(&rects);
    ASSERT_EQ(rects.GetSize(), 2) << c.what;
    EXPECT_EQ(rects.Get()[0], c.first) << c.what;
    EXPECT_EQ(rects.Get()[1], c.second) << c.what;
  }
}

TEST(RadioButtons, AClickSelectsAndAlwaysPushes)
{
  AttachedEditor a;
  Strip button(2, 16, 20);
  auto* radio = a.Add(new IRadioButtonsControl(&a.plug, IRECT(130, 508, 146, 560), 4, 2, button.bitmap));
  a.Attach();
  a.plug.events.clear();
  radio->HandleMouseDown(135, 545, kLeft); // the second button
  EXPECT_EQ(radio->GetValue(), 1.0);
  EXPECT_EQ(a.plug.GetParam(4)->Value(), 1.0);
  radio->HandleMouseDown(135, 530, kLeft); // the gap: unchanged, pushed all the same
  EXPECT_EQ(radio->GetValue(), 1.0);
  radio->HandleMouseDown(135, 545, kLeftAlt); // Alt resets to the default and stops there
  EXPECT_EQ(radio->GetValue(), 0.0);
  radio->HandleMouseDown(135, 545, kRight); // the prompt (disabled); nothing more
  EXPECT_EQ(radio->GetValue(), 0.0);
  EXPECT_EQ(a.plug.events, (std::vector<std::string>{"report 4", "report 4", "report 4"}));

  // Frame 2 marks the selected button: 0.49 selects the first, 0.5 the second.
  for (double v : {0.49, 0.5})
  {
    radio->ApplyPlugValue(v);
    PaintAll(a.g);
    EXPECT_EQ(ShownFrame(a.g, 130, 508), v < 0.5 ? 2 : 1) << v;
    EXPECT_EQ(ShownFrame(a.g, 130, 540), v < 0.5 ? 1 : 2) << v;
  }
}

TEST(RadioButtons, AGroupOfFewerThanTwoButtonsTakesNoClick)
{
  AttachedEditor a;
  Strip button(2, 16, 20);
  auto* one = a.Add(new IRadioButtonsControl(&a.plug, IRECT(0, 0, 16, 60), 4, 1, button.bitmap));
  auto* none = a.Add(new IRadioButtonsControl(&a.plug, IRECT(20, 0, 36, 60), 4, 0, button.bitmap));
  a.Attach();
  a.plug.events.clear();
  one->HandleMouseDown(5, 5, kLeft);
  none->HandleMouseDown(25, 5, kLeft);
  EXPECT_EQ(one->GetValue(), 0.0);
  EXPECT_TRUE(a.plug.events.empty());
  EXPECT_EQ(one->NButtons(), 1);
  EXPECT_EQ(none->NButtons(), 0);
  PaintAll(a.g);
  EXPECT_EQ(ShownFrame(a.g, 0, 0), 2); // the lone button is the selected one
}

TEST(RadioButtons, LinkedFramesFollowTheSelectionWhenThereIsOnePerButton)
{
  AttachedEditor a;
  Strip button(2, 16, 20);
  Strip layer(3, 4, 4);
  auto* radio = a.Add(new IRadioButtonsControlExt(&a.plug, IRECT(0, 0, 16, 52), 4, 2, button.bitmap));
  auto* first = a.Add(new IBitmapControlExt(&a.plug, 30, 0, -1, layer.bitmap));
  auto* second = a.Add(new IBitmapControlExt(&a.plug, 40, 0, -1, layer.bitmap));
  a.Attach();
  WDL_PtrList<IBitmapControlExt> linked;
  linked.Add(first);
  radio->LinkFrameControls(&linked);
  radio->ApplyPlugValue(1.0);
  PaintAll(a.g);
  EXPECT_EQ(first->ExternalFrame(), 1); // one link for two buttons: left alone
  linked.Add(second);
  radio->LinkFrameControls(&linked);
  linked.Empty(); // the radio keeps its own copy
  PaintAll(a.g);
  EXPECT_EQ(first->ExternalFrame(), 1);
  EXPECT_EQ(second->ExternalFrame(), 2);
  EXPECT_EQ(ShownFrame(a.g, 30, 0), 1); // painted after the radio, in the same pass
  EXPECT_EQ(ShownFrame(a.g, 40, 0), 2);

  // A frame beyond the strip draws nothing.
  second->SetExternalFrame(4);
  EXPECT_FALSE(second->DrawControl(a.g));
}

// ---- the logo animation --------------------------------------------------------------------

TEST(LogoAnimation, FramesFollowTheClock)
{
  EditorTestPlug plug;
  Strip logo(31, 2, 2);
  IBitmapControlAnim2 eased(&plug, 0, 0, logo.bitmap, 0.5, true, true);
  IBitmapControlAnim2 linear(&plug, 0, 0, logo.bitmap, 0.5, true, false);
  IBitmapControlAnim2 once(&plug, 0, 0, logo.bitmap, 0.5, false, false);
  const struct
  {
    uint64_t ms;
    int eased, linear, once;
  } cases[] = {
    {0, 0, 0, 0},          {1999, 30, 30, 30},      {2000, 29, 30, 0},
    {3999, 0, 0, 30},      {4000, 0, 0, 0},         {1000, 14, 15, 15},
    {40000000001000ull, 14, 15, 15},
  };
  for (const auto& c : cases)
  {
    EXPECT_EQ(eased.FrameAt(c.ms), c.eased) << c.ms;
    EXPECT_EQ(linear.FrameAt(c.ms), c.linear) << c.ms;
    EXPECT_EQ(once.FrameAt(c.ms), c.once) << c.ms;
  }
  // Nothing to animate, or no period: the first frame, without dividing by zero.
  Strip still(1, 2, 2);
  for (double rate : {0.0, -1.0, 1e9, std::nan("")})
    EXPECT_EQ(IBitmapControlAnim2(&plug, 0, 0, logo.bitmap, rate, true, true).FrameAt(1234), 0) << rate;
  EXPECT_EQ(IBitmapControlAnim2(&plug, 0, 0, still.bitmap, 0.5, true, true).FrameAt(1234), 0);
}

TEST(LogoAnimation, DirtyOnlyWhenTheFrameChanges)
{
  AttachedEditor a;
  Strip logo(31, 2, 2);
  // 25 cycles a second: a frame lasts about 1.3 ms, so two checks 10 ms apart differ...
  auto* fast = a.Add(new IBitmapControlAnim2(&a.plug, 0, 0, logo.bitmap, 25.0, false, false));
  // ... while one cycle in a day stays on its frame for minutes.
  auto* slow = a.Add(new IBitmapControlAnim2(&a.plug, 4, 0, logo.bitmap, 1.0 / 86400.0, false, false));
  a.Attach();
  slow->CheckDirty();
  PaintAll(a.g);
  EXPECT_FALSE(slow->CheckDirty());
  bool changed = false;
  for (int i = 0; i < 20 && !changed; ++i)
  {
    fast->CheckDirty();
    PaintAll(a.g);
    EXPECT_EQ(ShownFrame(a.g, 0, 0), fast->LastDrawnFrame() + 1);
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    changed = fast->CheckDirty();
  }
  EXPECT_TRUE(changed);
}

// ---- the help button -----------------------------------------------------------------------

TEST(HelpButton, OpensItsDocumentUnlessThePathWasCut)
{
  AttachedEditor a;
  Strip icon(1, 4, 4);
  auto* help = a.Add(new IHelpButtonControl(&a.plug, 0, 0, icon.bitmap, "/bundle/Resources/manual.pdf"));
  const std::string longPath = "/" + std::string(IHelpButtonControl::kPathSize, 'x') + ".pdf";
  auto* cut = a.Add(new IHelpButtonControl(&a.plug, 10, 0, icon.bitmap, longPath.c_str()));
  auto* empty = a.Add(new IHelpButtonControl(&a.plug, 20, 0, icon.bitmap, ""));
  a.Attach();
  help->HandleMouseDown(1, 1, kLeft);
  EXPECT_EQ(a.g->opened, (std::vector<std::string>{"/bundle/Resources/manual.pdf"}));
  EXPECT_NEAR(double(help->LastClickTimeMs()), double(WallClockMs()), 1000.0);
  EXPECT_FALSE(cut->CanOpen());
  EXPECT_EQ(std::strlen(cut->DocumentPath()), size_t(IHelpButtonControl::kPathSize - 1));
  cut->HandleMouseDown(11, 1, kLeft);
  empty->HandleMouseDown(21, 1, kLeft);
  EXPECT_EQ(a.g->opened.size(), 1u);
  EXPECT_NE(cut->LastClickTimeMs(), 0u); // the click still counts
  EXPECT_FALSE(help->IsMouseTransparent());
}
} // namespace
