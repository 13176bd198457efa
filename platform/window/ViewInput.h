// What the editor view receives from the window layer: pointer positions already in editor
// pixels (top-left origin, 2 px left of and 3 px above the pointer, as the editor's hit tests
// expect), the six modifier flags, and key numbers.
#pragma once

struct ViewModifiers
{
  bool left = false;
  bool right = false;
  bool shift = false;
  bool control = false;
  bool option = false;
  bool command = false;
};

// Key numbers handed to controls: 0 space, 1 up, 2 down, 3 left, 4 right, 5..14 digits,
// 15..40 letters, 41 other, -1 a change of modifiers only.
enum ViewKeyNumber
{
  kViewKeyModifiersOnly = -1,
  kViewKeySpace = 0,
  kViewKeyUp = 1,
  kViewKeyDown = 2,
  kViewKeyLeft = 3,
  kViewKeyRight = 4,
  kViewKeyDigit0 = 5,
  kViewKeyLetterA = 15,
  kViewKeyOther = 41
};

// Pointer offsets of the editor: positions reach the controls 2 px left of and 3 px above
// the pointer.
const int kViewPointerOffsetX = 2;
const int kViewPointerOffsetY = 3;

inline void ViewPointToEditor(int windowX, int windowY, int* x, int* y)
{
  *x = windowX - kViewPointerOffsetX;
  *y = windowY - kViewPointerOffsetY;
}

// X modifier state (the event's `state` field) to the flags. Shift, Control, Alt (Mod1) and
// Super (Mod4) stand for shift, control, option and command. Left-button, motion, wheel and
// key events report left set and right = command, so a command-click also counts as a right
// click; right-button events report right set, left and command clear.
ViewModifiers ViewModifiersForLeftEvent(unsigned xState);
ViewModifiers ViewModifiersForRightEvent(unsigned xState);

// The state after a modifier key went down or up: X reports the state before the event.
// Returns false when keysym is no modifier key.
bool ViewStateAfterModifierKey(unsigned long keysym, bool pressed, unsigned xStateBefore, unsigned* xStateAfter);

enum ViewKeyRouting
{
  kViewKeyDrop,      // not exactly one character: dropped
  kViewKeyPassOn,    // a control character below 13: goes to the host without reaching controls
  kViewKeyDispatch   // offered to the controls with the key number
};

// keysym and the characters of the key ignoring modifiers (XLookupString without them).
ViewKeyRouting ViewKeyNumberFor(unsigned long keysym, const char* chars, int numChars, int* key);
