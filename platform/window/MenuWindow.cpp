/*
 * Runs a pop-up menu as one blocking call: RunMenuWindow opens the root level, lets RunModalLoop
 * feed events to a MenuSession, then closes everything and hands back the choice. The session
 * keeps the open levels as a stack, root first, each with its own window, bitmap and highlighted
 * item. Pointer events go from screen coordinates to a level and then to an item, while keys act
 * on the deepest level. Layout gives every item a box at the item's own index, and hit testing,
 * drawing and choosing all rely on that match.
 */
#include "platform/window/MenuWindow.h"

#include "platform/lice/LICE_Draw.h"
#include "platform/window/KitText.h"
#include "platform/window/PixelWindow.h"

#include <X11/Xlib.h>
#include <X11/keysym.h>

#include <atomic>
#include <cstdlib>
#include <ctime>
#include <memory>

namespace
{
// Goes up once for each window created and down once for each level popped, over all sessions of
// the process.
std::atomic<int> sOpenLevels{0};

const int kBorderPx = 1;
const int kPadPx = 2;            // above the first item and below the last
const int kCheckColumnPx = 22;   // the check mark's column, left of every text
const int kArrowColumnPx = 24;   // the submenu arrow's column, right of every text
const int kIndentPx = 12;
const int kSeparatorPx = 7;
const int kMinWidthPx = 60;
const int kFallbackLinePx = 15;  // without a font
const int kDragSlopPx = 3;       // a release this close to where the menu opened is the opening click's

const LICE_pixel kBackground = 0xFFF4F4F4u;
const LICE_pixel kBorder = 0xFF888888u;
const LICE_pixel kText = 0xFF1A1A1Au;
const LICE_pixel kDisabledText = 0xFF9A9A9Au;
const LICE_pixel kHighlight = 0xFF2F6FCCu;
const LICE_pixel kHighlightText = 0xFFFFFFFFu;
const LICE_pixel kSeparatorLine = 0xFFC8C8C8u;

// The text line, taken as at least 12, plus 6 pixels: a 10-pixel line gives 18, no font gives 15 +
// 6 = 21.
int ItemHeight(LICE_CachedFont* font)
{
  const int line = font ? font->LineHeight() : kFallbackLinePx;
  return (line > 12 ? line : 12) + 6;
}

// The level pointer leads into the caller's menu tree, which must stay alive and unchanged while
// the menu is open.
struct OpenLevel
{
  const MenuWindowLevel* level = nullptr;
  MenuWindowLayout layout;
  PixelWindow window;
  LICE_MemBitmap bitmap;
  int hovered = -1;
  int parentItem = -1;  // the item of the level above that opened this one

  // The border and the padding belong to no box and give -1, but a separator gives its own index,
  // so callers must still check what the item is.
  int ItemAt(int rootX, int rootY) const
  {
    if (!window.Contains(rootX, rootY)) return -1;
    const int y = rootY - window.Y();
    for (size_t i = 0; i < layout.boxes.size(); ++i)
      if (y >= layout.boxes[i].top && y < layout.boxes[i].bottom) return int(i);
    return -1;
  }
};

class MenuSession : public ModalLoopClient
{
public:
  MenuSession(Display* d, const MenuWindowStyle& style, unsigned long watched) : mDisplay(d), mWatched(watched)
  {
    mFont = MakeKitFont(style.fontPath, style.fontPx);
    const int screen = DefaultScreen(d);
    mScreenW = DisplayWidth(d, screen);
    mScreenH = DisplayHeight(d, screen);
  }

  ~MenuSession() override { CloseFrom(0); }

  // False only when the root window cannot be made. A grab still refused after 20 tries, about 100
  // ms of waiting, leaves the menu open without it.
  bool Open(const MenuWindowLevel& root, int x, int y)
  {
    if (!OpenLevelAt(&root, x, y, -1)) return false;
    Window w = mLevels[0]->window.Window();
    // Grabs may fail for a moment while the host still holds one; a few tries.
    bool pointer = false, keyboard = false;
    for (int i = 0; i < 20 && !(pointer && keyboard); ++i)
    {
      // With owner_events False both grabs report against the root level's window, even with the
      // pointer over a submenu. That is why the handlers go by root coordinates and stack depth,
      // not by the event's window.
      if (!pointer)
        pointer = XGrabPointer(mDisplay, w, False, ButtonPressMask | ButtonReleaseMask | PointerMotionMask,
                               GrabModeAsync, GrabModeAsync, None, None, CurrentTime) == GrabSuccess;
      if (!keyboard)
        keyboard = XGrabKeyboard(mDisplay, w, False, GrabModeAsync, GrabModeAsync, CurrentTime) == GrabSuccess;
      if (!(pointer && keyboard))
      {
        timespec ts = {0, 5 * 1000 * 1000};
        nanosleep(&ts, nullptr);
      }
    }
    mGrabbedPointer = pointer;
    mGrabbedKeyboard = keyboard;
    Window rootWin, child;
    int wx, wy;
    unsigned mask;
    // Motion measures the drag slop from the pointer's real position, which can differ from the
    // corner the menu was opened at.
    XQueryPointer(mDisplay, w, &rootWin, &child, &mOpenX, &mOpenY, &wx, &wy, &mask);
    return true;
  }

  // Gives the grabs back before destroying the window they were taken on. The destructor's own
  // CloseFrom(0) then finds nothing left to close.
  void Close()
  {
    if (mGrabbedPointer) XUngrabPointer(mDisplay, CurrentTime);
    if (mGrabbedKeyboard) XUngrabKeyboard(mDisplay, CurrentTime);
    mGrabbedPointer = mGrabbedKeyboard = false;
    CloseFrom(0);
    XFlush(mDisplay);
  }

  MenuWindowChoice Choice() const { return mChoice; }

  bool OwnsWindow(unsigned long window) const override
  {
    for (const auto& l : mLevels)
      if (l->window.Window() == window) return true;
    return false;
  }

  bool HandleOwnEvent(XEvent* ev) override
  {
    switch (ev->type)
    {
      case Expose:
        // Exposures come in runs, with count telling how many follow; a redraw covers the whole
        // level, so one at the end of the run is enough.
        if (ev->xexpose.count == 0)
          for (auto& l : mLevels)
            if (l->window.Window() == ev->xexpose.window) Redraw(*l);
        return false;
      case MotionNotify: return Motion(ev->xmotion.x_root, ev->xmotion.y_root);
      case ButtonPress: return Press(ev->xbutton.x_root, ev->xbutton.y_root, ev->xbutton.button);
      case ButtonRelease: return Release(ev->xbutton.x_root, ev->xbutton.y_root, ev->xbutton.button);
      // Index 0 is the key's unshifted symbol, so holding Shift does not change what a key does.
      case KeyPress: return Key(XLookupKeysym(&ev->xkey, 0));
      default: return false;
    }
  }

  bool SeeForeignEvent(XEvent* ev) override
  {
    // The editor's window went (the host closed it): no menu without its editor.
    if (ev->type == DestroyNotify && ev->xdestroywindow.window == mWatched) return true;
    // Without a grab a click can reach the view itself: that is a click outside the menu.
    if (ev->type == ButtonPress && !mGrabbedPointer) return true;
    return false;
  }

private:
  bool OpenLevelAt(const MenuWindowLevel* level, int x, int y, int parentItem)
  {
    std::unique_ptr<OpenLevel> l(new OpenLevel);
    l->level = level;
    l->parentItem = parentItem;
    l->layout = LayOutMenuLevel(*level, mFont.get());
    const int w = l->layout.width, h = l->layout.height;
    // The right and bottom edges are fitted first, then the left and top, so a level larger than
    // the screen still shows its top left. On a 1000-pixel screen a 200-pixel level asked for at
    // 900 moves to 800.
    if (x + w > mScreenW) x = mScreenW - w;
    if (y + h > mScreenH) y = mScreenH - h;
    if (x < 0) x = 0;
    if (y < 0) y = 0;
    const long mask = ExposureMask | ButtonPressMask | ButtonReleaseMask | PointerMotionMask | KeyPressMask;
    if (!l->window.Create(mDisplay, x, y, w, h, true, mask, "menu")) return false;
    l->window.Show();
    sOpenLevels++;
    Redraw(*l);
    mLevels.push_back(std::move(l));
    return true;
  }

  // The argument is how many levels stay: CloseFrom(1) keeps only the root. The deepest goes
  // first, and references to a closed level are dead afterwards.
  void CloseFrom(size_t depth)
  {
    while (mLevels.size() > depth)
    {
      mLevels.back()->window.Destroy();
      sOpenLevels--;
      mLevels.pop_back();
    }
  }

  void Redraw(OpenLevel& l)
  {
    DrawMenuLevel(*l.level, l.layout, mFont.get(), l.hovered, &l.bitmap);
    l.window.Present(&l.bitmap);
  }

  void SetHovered(size_t depth, int item)
  {
    OpenLevel& l = *mLevels[depth];
    // Pointer motion inside one item ends here, without a redraw for each event.
    if (l.hovered == item) return;
    l.hovered = item;
    Redraw(l);
  }

  // Opens the submenu of the item at depth (closing anything deeper that is not it).
  void EnterSubmenu(size_t depth, int item)
  {
    const OpenLevel& l = *mLevels[depth];
    // Keeps an open submenu in place while the pointer moves along its item. An item of -1 never
    // matches, since a submenu's parentItem is a real index, so it closes the deeper levels.
    if (mLevels.size() > depth + 1 && mLevels[depth + 1]->parentItem == item) return;
    CloseFrom(depth + 1);
    if (item < 0) return;
    const MenuWindowItem& it = l.level->items[size_t(item)];
    if (!it.submenu || !it.Enterable()) return;
    const int x = l.window.X() + l.window.W() - 3;
    // Lines the submenu's first item up with the item that opens it: a box top of 45 in a window
    // at 100 puts the submenu at 142, and its first box starts 3 lower, at 145.
    const int y = l.window.Y() + l.layout.boxes[size_t(item)].top - kPadPx - kBorderPx;
    // Laid out here just for the width, to pick a side. On a 1000-pixel screen, with the parent at
    // 800 and 150 wide, a 100-pixel submenu would end at 1047, so it goes to 703 and overlaps the
    // parent's left edge by 3.
    MenuWindowLayout sub = LayOutMenuLevel(*it.submenu, mFont.get());
    const int sx = x + sub.width > mScreenW ? l.window.X() - sub.width + 3 : x;
    OpenLevelAt(it.submenu, sx, y, item);
  }

  // The deepest open level under the point, or -1.
  int LevelAt(int rx, int ry) const
  {
    // Searched from the top of the stack because a submenu overlaps its parent, and the overlap
    // belongs to the submenu.
    for (size_t i = mLevels.size(); i-- > 0;)
      if (mLevels[i]->window.Contains(rx, ry)) return int(i);
    return -1;
  }

  bool Motion(int rx, int ry)
  {
    // Once set, this stays set: coming back to the starting point does not undo a drag. An offset
    // of 3 pixels is still within the slop, 4 is not.
    if (std::abs(rx - mOpenX) > kDragSlopPx || std::abs(ry - mOpenY) > kDragSlopPx) mMoved = true;
    const int depth = LevelAt(rx, ry);
    // Outside every level the highlight and the open submenus stay as they are.
    if (depth < 0) return false;
    const OpenLevel& l = *mLevels[size_t(depth)];
    int item = l.ItemAt(rx, ry);
    // A separator, a disabled item or the padding clears the highlight, and EnterSubmenu then
    // closes what was open below this level.
    if (item >= 0 && !l.level->items[size_t(item)].Enterable()) item = -1;
    SetHovered(size_t(depth), item);
    EnterSubmenu(size_t(depth), item);
    return false;
  }

  bool Press(int rx, int ry, unsigned button)
  {
    if (button == Button4 || button == Button5) return false;
    if (LevelAt(rx, ry) < 0)
    {
      // True ends the loop just as a choice does; the null level in the choice is what tells the
      // caller that nothing was picked.
      mChoice = MenuWindowChoice();
      return true;  // a click outside: nothing chosen
    }
    // From now on a release counts as a choice even if the pointer has not moved past the slop.
    mPressedInside = true;
    return Motion(rx, ry);
  }

  bool Release(int rx, int ry, unsigned button)
  {
    if (button == Button4 || button == Button5) return false;
    // The release of the click that opened the menu, where it opened: the menu stays.
    if (!mPressedInside && !mMoved) return false;
    const int depth = LevelAt(rx, ry);
    if (depth < 0) return false;
    const OpenLevel& l = *mLevels[size_t(depth)];
    // The item under the release decides, even when the press was on another one.
    const int item = l.ItemAt(rx, ry);
    if (item < 0) return false;
    return Choose(size_t(depth), item);
  }

  // Shared by the pointer and Return; false keeps the menu open. Return with nothing highlighted
  // arrives as -1 and stops at the range check.
  bool Choose(size_t depth, int item)
  {
    const OpenLevel& l = *mLevels[depth];
    if (item < 0 || item >= int(l.level->items.size())) return false;
    const MenuWindowItem& it = l.level->items[size_t(item)];
    if (it.submenu)
    {
      EnterSubmenu(depth, item);
      return false;
    }
    if (!it.Choosable()) return false;
    // Points at the caller's own level, so the choice stays usable after the session and its
    // windows are gone.
    mChoice.level = l.level;
    mChoice.index = item;
    return true;
  }

  // The next enterable item from `from` in direction step, or from when there is none.
  static int Step(const MenuWindowLevel& level, int from, int step)
  {
    const int n = int(level.items.size());
    int i = from;
    // At most one full round, so a level with nothing enterable ends the search, and an empty
    // level never reaches the modulo.
    for (int k = 0; k < n; ++k)
    {
      // Wraps at both ends: with 5 items, 4 going down gives 0 and 0 going up gives 4. With no
      // highlight the search starts at the first or the last item.
      i = i < 0 ? (step > 0 ? 0 : n - 1) : (i + step + n) % n;
      if (level.items[size_t(i)].Enterable()) return i;
    }
    return from;
  }

  bool Key(KeySym sym)
  {
    // The root level stays open for as long as the loop runs, so the stack is not empty and this
    // cannot wrap around.
    const size_t depth = mLevels.size() - 1;
    OpenLevel& l = *mLevels[depth];
    switch (sym)
    {
      case XK_Escape: return true;  // nothing chosen
      case XK_Down: SetHovered(depth, Step(*l.level, l.hovered, 1)); return false;
      case XK_Up: SetHovered(depth, Step(*l.level, l.hovered, -1)); return false;
      case XK_Right:
        if (l.hovered >= 0 && l.level->items[size_t(l.hovered)].submenu)
        {
          EnterSubmenu(depth, l.hovered);
          // The submenu's window may have failed to open, hence the size check before its first
          // enterable item is highlighted.
          if (mLevels.size() > depth + 1) SetHovered(depth + 1, Step(*mLevels[depth + 1]->level, -1, 1));
        }
        return false;
      case XK_Left:
        // Closes just the deepest level; the one above still has its own highlight. The root is
        // left to Escape.
        if (depth > 0) CloseFrom(depth);
        return false;
      case XK_Return: case XK_KP_Enter: case XK_space: return Choose(depth, l.hovered);
      default: return false;
    }
  }

  Display* mDisplay;
  unsigned long mWatched;
  std::unique_ptr<LICE_CachedFont> mFont;
  // Held by pointer so that a level keeps its address when the vector grows.
  std::vector<std::unique_ptr<OpenLevel>> mLevels;
  MenuWindowChoice mChoice;
  int mScreenW = 0, mScreenH = 0;
  int mOpenX = 0, mOpenY = 0;
  bool mMoved = false;
  bool mPressedInside = false;
  bool mGrabbedPointer = false;
  bool mGrabbedKeyboard = false;
};
}

int MenuWindowOpenLevelCount() { return sOpenLevels.load(); }

// Without a font an item, a separator and an item get the boxes 3-24, 24-31 and 31-52, and the
// height is 55. The width comes to 23 + 0 + 24 + 1 = 48 and is raised to 60.
MenuWindowLayout LayOutMenuLevel(const MenuWindowLevel& level, LICE_CachedFont* font)
{
  MenuWindowLayout out;
  out.textX = kBorderPx + kCheckColumnPx;
  out.indentPx = kIndentPx;
  const int itemH = ItemHeight(font);
  int y = kBorderPx + kPadPx;
  int widest = 0;
  for (const MenuWindowItem& it : level.items)
  {
    MenuWindowLayout::Box box;
    box.top = y;
    y += it.separator ? kSeparatorPx : itemH;
    box.bottom = y;
    out.boxes.push_back(box);
    if (!it.separator)
    {
      const int w = KitTextWidth(font, it.title) + (it.indented ? kIndentPx : 0);
      if (w > widest) widest = w;
    }
  }
  out.height = y + kPadPx + kBorderPx;
  // An empty level gets the height of one blank item, 27 pixels without a font, instead of a
  // 6-pixel sliver.
  if (level.items.empty()) out.height = 2 * (kBorderPx + kPadPx) + itemH;
  out.width = out.textX + widest + kArrowColumnPx + kBorderPx;
  if (out.width < kMinWidthPx) out.width = kMinWidthPx;
  return out;
}

void DrawMenuLevel(const MenuWindowLevel& level, const MenuWindowLayout& layout, LICE_CachedFont* font,
                   int hovered, LICE_IBitmap* bitmap)
{
  if (!bitmap || !bitmap->SetDimensions(layout.width, layout.height)) return;
  const int w = layout.width, h = layout.height;
  // Filling everything with the border colour and then the inside with the background leaves the
  // frame.
  ClearBitmap(bitmap, kBorder);
  FillRectangle(bitmap, kBorderPx, kBorderPx, w - 2 * kBorderPx, h - 2 * kBorderPx, kBackground, 1.0f,
                LICE_BLIT_MODE_COPY);
  for (size_t i = 0; i < level.items.size() && i < layout.boxes.size(); ++i)
  {
    const MenuWindowItem& it = level.items[i];
    const MenuWindowLayout::Box& box = layout.boxes[i];
    const int mid = (box.top + box.bottom) / 2;
    if (it.separator)
    {
      DrawLine(bitmap, kBorderPx + 4, mid, w - kBorderPx - 5, mid, kSeparatorLine, 1.0f, LICE_BLIT_MODE_COPY, false);
      continue;
    }
    // Callers may pass any index, so a separator or a disabled item is refused the highlight here
    // too.
    const bool lit = int(i) == hovered && it.Enterable();
    if (lit)
      FillRectangle(bitmap, kBorderPx, box.top, w - 2 * kBorderPx, box.bottom - box.top, kHighlight, 1.0f,
                    LICE_BLIT_MODE_COPY);
    const LICE_pixel ink = lit ? kHighlightText : it.disabled ? kDisabledText : kText;
    if (it.checked)
    {
      // A tick, two pixels thick.
      const int x0 = kBorderPx + 6;
      for (int d = 0; d < 2; ++d)
      {
        // With mid at 13 the tick runs from (7, 13) down to (10, 16) and up to (16, 9), inside the
        // check column.
        DrawLine(bitmap, x0, mid + d, x0 + 3, mid + 3 + d, ink, 1.0f, LICE_BLIT_MODE_COPY, true);
        DrawLine(bitmap, x0 + 3, mid + 3 + d, x0 + 9, mid - 4 + d, ink, 1.0f, LICE_BLIT_MODE_COPY, true);
      }
    }
    if (it.submenu)
    {
      const int ax = w - kBorderPx - 12;
      DrawFilledTriangle(bitmap, ax, mid - 4, ax, mid + 4, ax + 4, mid, ink, 1.0f, LICE_BLIT_MODE_COPY);
    }
    if (font && !it.title.empty())
    {
      font->SetTextColor(ink);
      const int line = font->LineHeight();
      // The right edge leaves the arrow's column free; the widest title of the layout ends one
      // pixel before it.
      LICE_TextRect r = {layout.textX + (it.indented ? layout.indentPx : 0), mid - line / 2, w - kArrowColumnPx,
                         mid - line / 2 + line};
      font->DrawText(bitmap, it.title.c_str(), -1, &r, 0);
    }
  }
}

MenuWindowChoice RunMenuWindow(Display* d, const MenuWindowLevel& root, int rootX, int rootY,
                               const MenuWindowStyle& style, unsigned long watchedWindow, ModalLoopGuard* guard)
{
  if (!d) return MenuWindowChoice();
  MenuSession session(d, style, watchedWindow);
  if (!session.Open(root, rootX, rootY)) return MenuWindowChoice();
  const bool ended = RunModalLoop(d, &session, guard);
  // Grabs and windows are gone before the caller acts on the choice. A loop ended by the guard or
  // by the watched window yields an empty choice.
  session.Close();
  return ended ? session.Choice() : MenuWindowChoice();
}
