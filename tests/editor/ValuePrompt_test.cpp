// Asking for a parameter's value: a pop-up menu of the display texts for enumerated
// parameters and bools that have them, a text field otherwise.
#include "SurfaceFixtures.h"

#include <gtest/gtest.h>

namespace
{
struct ValuePrompt : ::testing::Test
{
  ValuePrompt() : plug(3), surface(*new TestSurface(&plug))
  {
    IParam* shape = plug.GetParam(0);
    shape->DefineEnum("Shape", 1, 3, "", "");
    shape->AddDisplayText(0, "Sine");
    shape->AddDisplayText(1, "Square");
    shape->AddDisplayText(2, "Saw");
    plug.GetParam(1)->DefineBool("Bypass", false, "", "");
    plug.GetParam(2)->DefineInt("Voices", 4, 1, 8, "", "");
    plug.AttachEditor(&surface);
    for (int i = 0; i < 3; ++i)
    {
      controls[i] = new ProbeControl(&plug, IRECT(10, 10 + 30 * i, 110, 30 + 30 * i), i);
      controls[i]->SetPromptDisabled(false);
      surface.AddControl(controls[i]);
    }
    surface.SyncControlsWithParams();
  }
  EditorTestPlug plug;
  TestSurface& surface;  // the plug-in owns it
  ProbeControl* controls[3] = {};
};
} // namespace

TEST_F(ValuePrompt, AnEnumeratedValueIsAskedWithItsDisplayTexts)
{
  surface.menuChoice = 2;
  controls[0]->AskForValue();
  ASSERT_EQ(surface.menus, 1);
  const std::vector<TestSurface::MenuItemSeen> expected = {
    {"Sine", 0}, {"Square", IPopupMenuItem::kChecked}, {"Saw", 0}};
  EXPECT_EQ(surface.menuItems, expected);
  EXPECT_EQ(surface.menuRect, controls[0]->GetRECT());  // a menu prompt covers the control
  EXPECT_EQ(surface.entryControl, nullptr);
  EXPECT_DOUBLE_EQ(controls[0]->GetValue(), 1.0);  // the index is the plain value
  EXPECT_DOUBLE_EQ(plug.GetParam(0)->Value(), 2.0);
  ASSERT_EQ(plug.reported.size(), 1u);
}

TEST_F(ValuePrompt, ADismissedMenuChangesNothing)
{
  surface.menuChoice = -1;
  controls[1]->AskForValue();
  ASSERT_EQ(surface.menus, 1);
  const std::vector<TestSurface::MenuItemSeen> expected = {{"off", IPopupMenuItem::kChecked}, {"on", 0}};
  EXPECT_EQ(surface.menuItems, expected);
  EXPECT_DOUBLE_EQ(controls[1]->GetValue(), 0.0);
  EXPECT_TRUE(plug.reported.empty());
}

TEST_F(ValuePrompt, ANumberIsTyped)
{
  controls[2]->AskForValue();
  EXPECT_EQ(surface.menus, 0);
  EXPECT_EQ(surface.entryControl, controls[2]);
  EXPECT_EQ(surface.entryText, "4");
}
