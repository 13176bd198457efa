// The pop-up menu window: a menu shown as override-redirect windows of our own (one per open
// level), drawn with the imaging kit and the bundle's font, with the pointer and the keyboard
// grabbed, in a nested event loop that ends on a choice, Escape, a click outside every level,
// or when the caller's guard says so (the host closing the editor, the editor's window gone).
//
// Ways to choose: a press and release on an item, a press elsewhere held and released over an
// item, or the keys (Up, Down, Right into a submenu, Left out of it, Return). A separator or a
// disabled item is never chosen; an item with a submenu opens it (hovered or clicked) and is
// not chosen itself.
//
// Everything here runs on the host's GUI thread, on the editor view's own connection: a
// pointer grab taken on another connection would fail while the click that opened the menu
// still holds the view's implicit grab.
#pragma once

#include "platform/window/ModalLoop.h"

#include <string>
#include <vector>

class LICE_CachedFont;
class LICE_IBitmap;
typedef struct _XDisplay Display;

class MenuWindowLevel;

// One line of a level as it is shown.
struct MenuWindowItem
{
  std::string title;  // the text shown, numbering included
  bool separator = false;
  bool disabled = false;
  bool checked = false;
  bool indented = false;
  const MenuWindowLevel* submenu = nullptr;  // not owned

  bool Choosable() const { return !separator && !disabled && !submenu; }
  bool Enterable() const { return !separator && !disabled; }
};

// One level of a menu (what a native menu object is). Callers may derive from it to keep
// their own menu beside the level.
class MenuWindowLevel
{
public:
  virtual ~MenuWindowLevel() {}
  std::vector<MenuWindowItem> items;
};

struct MenuWindowChoice
{
  const MenuWindowLevel* level = nullptr;  // null: nothing chosen
  int index = -1;                          // the item's index in that level, separators counted
};

struct MenuWindowStyle
{
  std::string fontPath;  // a TrueType file; without one the texts are left out
  int fontPx = 13;
};

// Where each item of a level lies in its window (pixels from the window's top left).
struct MenuWindowLayout
{
  struct Box
  {
    int top = 0, bottom = 0;
  };
  int width = 0, height = 0;
  int textX = 0;  // the text of an item that is not indented starts here
  int indentPx = 0;
  std::vector<Box> boxes;
};

// Lays a level out with the font (null: the sizes of a 13-pixel font).
MenuWindowLayout LayOutMenuLevel(const MenuWindowLevel& level, LICE_CachedFont* font);
// Draws a level into bitmap (resized to the layout) with item `hovered` highlighted (-1 none).
void DrawMenuLevel(const MenuWindowLevel& level, const MenuWindowLayout& layout, LICE_CachedFont* font,
                   int hovered, LICE_IBitmap* bitmap);

// Shows root with its top left at (rootX, rootY) on the screen (moved inside the screen when it
// would not fit) and returns when the menu closes. watchedWindow: the editor's view; the menu
// closes when that window is destroyed. Events of the connection that are not the menu's are
// put back for the view in their order.
MenuWindowChoice RunMenuWindow(Display* display, const MenuWindowLevel& root, int rootX, int rootY,
                               const MenuWindowStyle& style, unsigned long watchedWindow, ModalLoopGuard* guard);

// Process-wide count of menu levels on screen (tests check that a closed menu leaves none).
int MenuWindowOpenLevelCount();
