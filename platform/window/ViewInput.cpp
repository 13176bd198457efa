/*
 * Translates X modifier states and keysyms into the editor's flags and key numbers. Both flag
 * builders share one mapping for shift, control and option, and differ only in the button and
 * command flags. Nothing is kept between calls, so events can be translated in any order.
 */
#include "platform/window/ViewInput.h"

#include <X11/X.h>
#include <X11/keysym.h>

namespace
{
void FillKeyFlags(unsigned state, ViewModifiers* m)
{
  m->shift = (state & ShiftMask) != 0;
  m->control = (state & ControlMask) != 0;
  m->option = (state & Mod1Mask) != 0;
}
}

ViewModifiers ViewModifiersForLeftEvent(unsigned xState)
{
  ViewModifiers m;
  FillKeyFlags(xState, &m);
  m.command = (xState & Mod4Mask) != 0;
  m.left = true;
  m.right = m.command;
  return m;
}

ViewModifiers ViewModifiersForRightEvent(unsigned xState)
{
  ViewModifiers m;
  FillKeyFlags(xState, &m);
  m.left = false;
  m.right = true;
  m.command = false;
  return m;
}

bool ViewStateAfterModifierKey(unsigned long keysym, bool pressed, unsigned xStateBefore, unsigned* xStateAfter)
{
  unsigned mask = 0;
  switch (keysym)
  {
    case XK_Shift_L: case XK_Shift_R: mask = ShiftMask; break;
    case XK_Control_L: case XK_Control_R: mask = ControlMask; break;
    case XK_Alt_L: case XK_Alt_R: case XK_Meta_L: case XK_Meta_R: mask = Mod1Mask; break;
    case XK_Super_L: case XK_Super_R: mask = Mod4Mask; break;
    case XK_Caps_Lock: mask = LockMask; break;
    // *xStateAfter stays unwritten here, so the result must be checked before reading it.
    default: return false;
  }
  *xStateAfter = pressed ? (xStateBefore | mask) : (xStateBefore & ~mask);
  return true;
}

ViewKeyRouting ViewKeyNumberFor(unsigned long keysym, const char* chars, int numChars, int* key)
{
  // Arrows and space are settled by keysym alone, so they dispatch even when the key yields no
  // characters.
  switch (keysym)
  {
    case XK_Left: case XK_KP_Left: *key = kViewKeyLeft; return kViewKeyDispatch;
    case XK_Right: case XK_KP_Right: *key = kViewKeyRight; return kViewKeyDispatch;
    case XK_Down: case XK_KP_Down: *key = kViewKeyDown; return kViewKeyDispatch;
    case XK_Up: case XK_KP_Up: *key = kViewKeyUp; return kViewKeyDispatch;
    case XK_space: *key = kViewKeySpace; return kViewKeyDispatch;
    default: break;
  }
  if (numChars != 1 || !chars) return kViewKeyDrop;
  // Unsigned, so bytes from 128 up become kViewKeyOther instead of possibly comparing as negative.
  unsigned char c = (unsigned char) chars[0];
  // Letters ignore case: 'c' and 'C' both give 15 + 2 = 17, while '7' gives 5 + 7 = 12.
  if (c >= '0' && c <= '9') *key = kViewKeyDigit0 + (c - '0');
  else if (c >= 'A' && c <= 'Z') *key = kViewKeyLetterA + (c - 'A');
  else if (c >= 'a' && c <= 'z') *key = kViewKeyLetterA + (c - 'a');
  else if (c < 13) return kViewKeyPassOn;
  else *key = kViewKeyOther;
  return kViewKeyDispatch;
}
