/*
 * Pins down how X pointer positions, modifier masks and keysyms become the values the editor's
 * controls work with. Each test calls the conversion functions directly with constants from the X
 * headers, so no display or window is needed. The tests share no state and can run in any order.
 */
#include <gtest/gtest.h>
// X headers define None and Bool: they come after the test framework.
#include "platform/window/ViewInput.h"

#include <X11/X.h>
#include <X11/keysym.h>

TEST(ViewInput, PointerReachesControlsTwoLeftThreeUp)
{
  int x = 0, y = 0;
  // The pointer at window pixel (10, 640) of a 660-pixel-high editor is 20 pixels above its
  // bottom edge; the controls get (8, 637).
  ViewPointToEditor(10, 640, &x, &y);
  EXPECT_EQ(8, x);
  EXPECT_EQ(637, y);
  // The shift is plain subtraction without clamping, so the window's corner gives negative
  // coordinates.
  ViewPointToEditor(0, 0, &x, &y);
  EXPECT_EQ(-2, x);
  EXPECT_EQ(-3, y);
}

TEST(ViewInput, ModifierTable)
{
  ViewModifiers plain = ViewModifiersForLeftEvent(0);
  EXPECT_TRUE(plain.left);
  EXPECT_FALSE(plain.right);
  EXPECT_FALSE(plain.command);

  // Command-click: a right click as well, still reporting command.
  ViewModifiers cmd = ViewModifiersForLeftEvent(Mod4Mask | ShiftMask);
  EXPECT_TRUE(cmd.left);
  EXPECT_TRUE(cmd.right);
  EXPECT_TRUE(cmd.command);
  EXPECT_TRUE(cmd.shift);

  // The same Mod4 bit that makes a left click report command is not reported for a right click.
  ViewModifiers right = ViewModifiersForRightEvent(Mod4Mask | ControlMask | Mod1Mask);
  EXPECT_FALSE(right.left);
  EXPECT_TRUE(right.right);
  EXPECT_FALSE(right.command);
  EXPECT_TRUE(right.control);
  EXPECT_TRUE(right.option);
  EXPECT_FALSE(right.shift);
}

TEST(ViewInput, ModifierKeysGiveTheStateAfterTheEvent)
{
  unsigned after = 0;
  ASSERT_TRUE(ViewStateAfterModifierKey(XK_Shift_L, true, 0, &after));
  EXPECT_EQ(unsigned(ShiftMask), after);
  // Releasing Shift clears its own bit and leaves Control as it was.
  ASSERT_TRUE(ViewStateAfterModifierKey(XK_Shift_L, false, ShiftMask | ControlMask, &after));
  EXPECT_EQ(unsigned(ControlMask), after);
  ASSERT_TRUE(ViewStateAfterModifierKey(XK_Super_R, true, 0, &after));
  EXPECT_EQ(unsigned(Mod4Mask), after);
  EXPECT_FALSE(ViewStateAfterModifierKey(XK_a, true, 0, &after));
}

// Digits count up from 5 and letters, whatever their case, from 15: z is 15 + 25 = 40.
TEST(ViewInput, KeyNumbers)
{
  struct Case
  {
    unsigned long keysym;
    const char* chars;
    ViewKeyRouting routing;
    int key;
  };
  const Case cases[] = {
    {XK_space, " ", kViewKeyDispatch, 0},
    {XK_Up, "", kViewKeyDispatch, 1},
    {XK_Down, "", kViewKeyDispatch, 2},
    {XK_Left, "", kViewKeyDispatch, 3},
    {XK_Right, "", kViewKeyDispatch, 4},
    {XK_0, "0", kViewKeyDispatch, 5},
    {XK_9, "9", kViewKeyDispatch, 14},
    {XK_A, "A", kViewKeyDispatch, 15},
    {XK_a, "a", kViewKeyDispatch, 15},
    {XK_z, "z", kViewKeyDispatch, 40},
    {XK_Return, "\r", kViewKeyDispatch, 41},  // 13 is offered to the controls
    {XK_minus, "-", kViewKeyDispatch, 41},
    {XK_Tab, "\t", kViewKeyPassOn, -99},      // below 13: straight to the host
    {XK_BackSpace, "\b", kViewKeyPassOn, -99},
    {XK_F1, "", kViewKeyDrop, -99},           // no character
  };
  for (const Case& c : cases)
  {
    // The value -99 is no key number, so a dispatch that leaves the key unwritten fails the
    // comparison below.
    int key = -99;
    int n = int(std::char_traits<char>::length(c.chars));
    EXPECT_EQ(c.routing, ViewKeyNumberFor(c.keysym, c.chars, n, &key)) << c.keysym;
    if (c.routing == kViewKeyDispatch)
    {
      EXPECT_EQ(c.key, key) << c.keysym;
    }
  }
  int key = 0;
  // Text of two characters is dropped: one key press can carry one key number.
  EXPECT_EQ(kViewKeyDrop, ViewKeyNumberFor(XK_dead_acute, "ab", 2, &key));
}
