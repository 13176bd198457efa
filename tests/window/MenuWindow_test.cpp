// The pop-up menu window with real input: levels found on screen by name, clicked and typed at
// through XTest from a second connection while the nested loop runs. Skips without a display.
#include <gtest/gtest.h>
// X headers define None and Bool: they come after the test framework.
#include "platform/lice/LICE_Draw.h"
#include "platform/window/KitText.h"
#include "platform/window/HostWindow.h"
#include "platform/window/MenuWindow.h"
#include "platform/window/XConnection.h"
#include "tests/window/XTestInput.h"

#include <X11/keysym.h>

#include <functional>
#include <memory>
#include <thread>

namespace
{
const std::string kFont = std::string(VORANDEL_SOURCE_DIR) + "/resources/font.ttf";
const int kMenuX = 860, kMenuY = 120;  // away from the windows other tests leave at the top left

// 0 "One" checked, 1 "Two" disabled, 2 "Three" indented, 3 separator, 4 "More" (submenu "A",
// "B"), 5 "Last".
struct Fixture
{
  MenuWindowLevel root, sub;
  Fixture()
  {
    sub.items.resize(2);
    sub.items[0].title = "A";
    sub.items[1].title = "B";
    root.items.resize(6);
    root.items[0].title = "One";
    root.items[0].checked = true;
    root.items[1].title = "Two";
    root.items[1].disabled = true;
    root.items[2].title = "Three";
    root.items[2].indented = true;
    root.items[3].separator = true;
    root.items[4].title = "More";
    root.items[4].submenu = &sub;
    root.items[5].title = "Last";
  }
};

std::unique_ptr<LICE_CachedFont> Font13() { return MakeKitFont(kFont, 13); }

// Where item i of a level shown in box lies on the screen (its middle).
void ItemPoint(const MenuWindowLevel& level, const ScreenBox& box, int i, int* x, int* y)
{
  std::unique_ptr<LICE_CachedFont> font = Font13();
  MenuWindowLayout layout = LayOutMenuLevel(level, font.get());
  *x = box.x + layout.width / 2;
  *y = box.y + (layout.boxes[size_t(i)].top + layout.boxes[size_t(i)].bottom) / 2;
}

struct CountingGuard : ModalLoopGuard
{
  int endAfterPolls = -1;
  int polls = 0;
  bool ShouldEndModal() override { return endAfterPolls >= 0 && ++polls > endAfterPolls; }
};

class MenuWindowTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    if (!HostDisplayAvailable()) GTEST_SKIP() << "no X display";
    if (!input.Ok()) GTEST_SKIP() << "no XTest";
    display = OpenXDisplay();
    ASSERT_NE(display, nullptr);
  }
  void TearDown() override
  {
    if (display) XCloseDisplay(display);
  }

  // Runs the menu while `user` acts on it from another thread.
  MenuWindowChoice Run(const std::function<void(XTestInput&, const ScreenBox&)>& user, unsigned long watched = 0,
                       ModalLoopGuard* guard = nullptr)
  {
    MenuWindowStyle style;
    style.fontPath = kFont;
    std::thread person([&] {
      ScreenBox box;
      if (!input.WaitForWindow("menu", 3000, &box)) return;
      std::this_thread::sleep_for(std::chrono::milliseconds(60));  // the grabs are taken
      user(input, box);
    });
    MenuWindowChoice choice = RunMenuWindow(display, f.root, kMenuX, kMenuY, style, watched, guard);
    person.join();
    return choice;
  }

  XTestInput input;
  Display* display = nullptr;
  Fixture f;
};
} // namespace

TEST_F(MenuWindowTest, ChoosesWhatIsClickedAndNothingOtherwise)
{
  struct Case
  {
    const char* name;
    std::function<void(XTestInput&, const ScreenBox&, const Fixture&)> act;
    bool chosen;
    bool inSubmenu;
    int index;
  };
  auto clickItem = [](XTestInput& in, const ScreenBox& b, const Fixture& fx, int i) {
    int x, y;
    ItemPoint(fx.root, b, i, &x, &y);
    in.Click(x, y);
  };
  const Case cases[] = {
    {"a click on the third item", [&](XTestInput& in, const ScreenBox& b, const Fixture& fx) { clickItem(in, b, fx, 2); },
     true, false, 2},
    {"Escape", [](XTestInput& in, const ScreenBox&, const Fixture&) { in.Key(XK_Escape); }, false, false, -1},
    {"a click outside", [](XTestInput& in, const ScreenBox&, const Fixture&) { in.Click(kMenuX - 200, kMenuY + 300); },
     false, false, -1},
    {"a disabled item, then Escape",
     [&](XTestInput& in, const ScreenBox& b, const Fixture& fx) {
       clickItem(in, b, fx, 1);
       in.Key(XK_Escape);
     },
     false, false, -1},
    {"the separator, then the last item",
     [&](XTestInput& in, const ScreenBox& b, const Fixture& fx) {
       clickItem(in, b, fx, 3);
       clickItem(in, b, fx, 5);
     },
     true, false, 5},
    {"press on one item, release on another",
     [](XTestInput& in, const ScreenBox& b, const Fixture& fx) {
       int x, y;
       ItemPoint(fx.root, b, 0, &x, &y);
       in.MoveTo(x, y);
       in.Button(1, true);
       ItemPoint(fx.root, b, 5, &x, &y);
       in.MoveTo(x, y);
       in.Button(1, false);
     },
     true, false, 5},
    {"keys: down twice skips the disabled item",
     [](XTestInput& in, const ScreenBox&, const Fixture&) {
       in.Key(XK_Down);
       in.Key(XK_Down);
       in.Key(XK_Return);
     },
     true, false, 2},
    {"an item of the submenu",
     [](XTestInput& in, const ScreenBox& b, const Fixture& fx) {
       int x, y;
       ItemPoint(fx.root, b, 4, &x, &y);
       in.MoveTo(x, y);  // hovering opens it
       ScreenBox sub;
       for (int i = 0; i < 100 && in.CountWindows("menu") < 2; ++i)
         std::this_thread::sleep_for(std::chrono::milliseconds(10));
       // The submenu is the topmost level.
       if (!in.FindWindow("menu", &sub)) return;
       ItemPoint(fx.sub, sub, 1, &x, &y);
       in.MoveTo(sub.x + 4, y);  // across into it, then onto B
       in.Click(x, y);
     },
     true, true, 1},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    MenuWindowChoice choice = Run([&](XTestInput& in, const ScreenBox& b) { c.act(in, b, f); });
    if (!c.chosen)
    {
      EXPECT_EQ(choice.level, nullptr);
      EXPECT_EQ(choice.index, -1);
    }
    else
    {
      EXPECT_EQ(choice.level, c.inSubmenu ? &f.sub : &f.root);
      EXPECT_EQ(choice.index, c.index);
    }
    EXPECT_EQ(MenuWindowOpenLevelCount(), 0);
    EXPECT_TRUE(input.WaitForNoWindow("menu", 1000));
  }
}

TEST_F(MenuWindowTest, TheGuardAndTheEditorWindowGoingEndTheMenu)
{
  CountingGuard guard;
  guard.endAfterPolls = 5;
  MenuWindowChoice choice = Run([](XTestInput&, const ScreenBox&) {}, 0, &guard);
  EXPECT_EQ(choice.level, nullptr);
  EXPECT_GT(guard.polls, 5);

  // The watched window is the editor's view: when it is destroyed the menu closes, and its
  // DestroyNotify is still there for the view to read afterwards.
  XSetWindowAttributes swa = {};
  swa.event_mask = StructureNotifyMask;
  Window view = XCreateWindow(display, DefaultRootWindow(display), 0, 0, 10, 10, 0, CopyFromParent, InputOutput,
                              CopyFromParent, CWEventMask, &swa);
  XSync(display, False);
  choice = Run([&](XTestInput& in, const ScreenBox&) { XDestroyWindow(in.XDisplay(), view); XSync(in.XDisplay(), False); },
               view);
  EXPECT_EQ(choice.level, nullptr);
  XEvent ev;
  EXPECT_TRUE(XCheckTypedWindowEvent(display, view, DestroyNotify, &ev));
  EXPECT_EQ(MenuWindowOpenLevelCount(), 0);
}

TEST(MenuWindowDrawing, LevelsShowTheirKindsOfItems)
{
  Fixture f;
  std::unique_ptr<LICE_CachedFont> font = Font13();
  MenuWindowLayout layout = LayOutMenuLevel(f.root, font.get());
  ASSERT_EQ(layout.boxes.size(), f.root.items.size());
  const int itemH = layout.boxes[0].bottom - layout.boxes[0].top;
  EXPECT_LT(layout.boxes[3].bottom - layout.boxes[3].top, itemH);  // a separator is a thin line
  for (size_t i = 1; i < layout.boxes.size(); ++i) EXPECT_EQ(layout.boxes[i].top, layout.boxes[i - 1].bottom);

  // Indenting an item pushes its text right and can only widen the level.
  MenuWindowLevel plain = f.root;
  plain.items[2].indented = false;
  EXPECT_GE(layout.width, LayOutMenuLevel(plain, font.get()).width);

  LICE_MemBitmap bm;
  DrawMenuLevel(f.root, layout, font.get(), 5, &bm);
  ASSERT_EQ(bm.PixelWidth(), layout.width);
  auto mid = [&](int i) { return (layout.boxes[size_t(i)].top + layout.boxes[size_t(i)].bottom) / 2; };
  auto dark = [](LICE_pixel p) { return LICE_GETR(p) < 100 && LICE_GETG(p) < 100 && LICE_GETB(p) < 100; };
  auto anyIn = [&](int x0, int x1, int y0, int y1, const std::function<bool(LICE_pixel)>& test) {
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x)
        if (test(ReadBitmapPixel(&bm, x, y))) return true;
    return false;
  };
  const LICE_pixel highlight = ReadBitmapPixel(&bm, 2, mid(5));
  EXPECT_NE(highlight, ReadBitmapPixel(&bm, 2, mid(2)));            // the hovered item is lit
  EXPECT_GT(LICE_GETB(highlight), LICE_GETR(highlight));
  EXPECT_TRUE(anyIn(1, layout.textX, layout.boxes[0].top, layout.boxes[0].bottom, dark));   // the tick
  EXPECT_FALSE(anyIn(1, layout.textX, layout.boxes[2].top, layout.boxes[2].bottom, dark));  // no tick
  EXPECT_TRUE(anyIn(layout.width - 24, layout.width - 1, layout.boxes[4].top, layout.boxes[4].bottom, dark));  // arrow
  // The disabled text is grey: nothing in its row is as dark as the others' text.
  EXPECT_TRUE(anyIn(layout.textX, layout.width - 24, layout.boxes[2].top, layout.boxes[2].bottom, dark));
  EXPECT_FALSE(anyIn(layout.textX, layout.width - 24, layout.boxes[1].top, layout.boxes[1].bottom, dark));
  // The indented text starts further right.
  auto firstInk = [&](int i) {
    for (int x = layout.textX; x < layout.width; ++x)
      for (int y = layout.boxes[size_t(i)].top; y < layout.boxes[size_t(i)].bottom; ++y)
        if (LICE_GETR(ReadBitmapPixel(&bm, x, y)) < 200) return x;
    return -1;
  };
  EXPECT_GE(firstInk(2), layout.textX + layout.indentPx);
  EXPECT_LT(firstInk(0), layout.textX + layout.indentPx);
  EXPECT_NE(ReadBitmapPixel(&bm, layout.width / 2, mid(3)), ReadBitmapPixel(&bm, layout.width / 2, mid(3) - 2));
}
