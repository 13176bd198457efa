// The pop-up menu model: placement of items, numbering styles, check marks, ownership.
#include <gtest/gtest.h>

#include "editor/IControl.h"
#include "editor/IGraphicsMac.h"
#include "editor/IGraphicsNSMenu_vVorandel_vst.h"
#include "editor/IPopupMenu.h"

#include <memory>
#include <string>

namespace
{
// A menu holding items "a", "b", ... (count of them).
std::unique_ptr<IPopupMenu> MenuOf(int count)
{
  std::unique_ptr<IPopupMenu> m(new IPopupMenu);
  // Item i gets the single letter 'a' + i, so a joined text shows both the count and the order.
  for (int i = 0; i < count; ++i) m->AddTextItem(std::string(1, char('a' + i)).c_str());
  return m;
}

// Joins the item texts in index order with no separator: "aXb" means that X sits at index 1
// between the two original items.
std::string Texts(const IPopupMenu& m)
{
  std::string s;
  for (int i = 0; i < m.GetNItems(); ++i) s += m.ItemText(i);
  return s;
}
} // namespace

TEST(PopupMenu, AddItemAppendsOrInsertsAtALimitedIndex)
{
  // With two items present, -1 and any index from 2 up append. Below -1 the index is limited to
  // the front, so -3 gives "Xab" while -1 gives "abX".
  struct Case
  {
    int index;
    const char* expected;
  } cases[] = {{-1, "abX"}, {5, "abX"}, {2, "abX"}, {0, "Xab"}, {1, "aXb"}, {-3, "Xab"}};
  for (const Case& c : cases)
  {
    std::unique_ptr<IPopupMenu> m = MenuOf(2);
    IPopupMenuItem* item = new IPopupMenuItem("X");
    // AddItem hands back the same pointer it was given, so a caller can go on setting up the item
    // after adding it.
    EXPECT_EQ(m->AddItem(item, c.index), item);
    EXPECT_EQ(Texts(*m), c.expected) << "index " << c.index;
  }
}

TEST(PopupMenu, BuildersMakeTheItemsTheyName)
{
  // One stack object serves as the submenu of two items, which works only because a menu does not
  // delete its submenus.
  IPopupMenu sub;
  IPopupMenu m;
  m.AddTextItem("plain", -1, IPopupMenuItem::kDisabled | IPopupMenuItem::kIndented);
  m.AddSeparator();
  m.AppendSubmenuItem("more", &sub);
  // Inserting at 0 moves the three earlier items up by one: "plain" to 1, the separator to 2 and
  // "more" to 3.
  m.AddSubmenuItem("first", 0, &sub);
  ASSERT_EQ(m.GetNItems(), 4);
  EXPECT_STREQ(m.ItemText(0), "first");
  EXPECT_EQ(m.ItemAt(0)->GetSubmenu(), &sub);
  EXPECT_EQ(m.ItemAt(0)->GetFlags(), 0);
  EXPECT_FALSE(m.ItemAt(1)->IsEnabled());
  EXPECT_TRUE(m.ItemAt(1)->IsIndented());
  EXPECT_TRUE(m.ItemAt(2)->IsSeparator());
  EXPECT_STREQ(m.ItemText(2), "");
  EXPECT_EQ(m.ItemAt(3)->GetSubmenu(), &sub);
  // Lookup does not limit the index as insertion does: outside 0 to 3 it gives null.
  EXPECT_EQ(m.ItemAt(4), nullptr);
  EXPECT_EQ(m.ItemAt(-1), nullptr);
  EXPECT_EQ(m.GetChosenItemIdx(), -1);
}

TEST(PopupMenu, PrefixStyleTakesOnlyZeroToThree)
{
  IPopupMenu m;
  // Starting from 2 tells a refused value from a limited one, since limiting would turn -1 into 0
  // and 4 into 3.
  m.SetPrefixStyle(2);
  m.SetPrefixStyle(-1);
  EXPECT_EQ(m.GetPrefixStyle(), 2);
  m.SetPrefixStyle(4);
  EXPECT_EQ(m.GetPrefixStyle(), 2);

  // FormatPrefix takes a zero-based index, so index 2 is numbered 3. The style is the least number
  // of digits, padded with zeros, and style 0 gives no prefix at all.
  const char* third[] = {"", "3: ", "03: ", "003: "};
  for (int style = 0; style <= 3; ++style)
  {
    m.SetPrefixStyle(style);
    EXPECT_EQ(m.GetPrefixStyle(), style);
    WDL_String prefix;
    m.FormatPrefix(2, &prefix);
    EXPECT_STREQ(prefix.Get(), third[style]) << "style " << style;
  }
  WDL_String wide;
  m.SetPrefixStyle(1);
  m.FormatPrefix(11, &wide);
  EXPECT_STREQ(wide.Get(), "12: ");  // a width, not a limit
}

TEST(PopupMenu, CheckMarksTouchOnlyTheCheckedFlag)
{
  std::unique_ptr<IPopupMenu> m = MenuOf(3);
  // A second flag on the item shows whether checking and unchecking overwrite the rest of its
  // flags.
  m->ItemAt(1)->SetFlags(IPopupMenuItem::kDisabled);
  // With every item checked first, CheckOnly has to clear items 0 and 2, not just set item 1.
  for (int i = 0; i < 3; ++i) m->SetItemChecked(i, true);
  m->CheckOnly(1);
  EXPECT_FALSE(m->IsItemChecked(0));
  EXPECT_TRUE(m->IsItemChecked(1));
  EXPECT_FALSE(m->IsItemChecked(2));
  EXPECT_EQ(m->ItemAt(1)->GetFlags(), IPopupMenuItem::kDisabled | IPopupMenuItem::kChecked);

  m->CheckOnly(7);  // outside: every item unchecked
  for (int i = 0; i < 3; ++i) EXPECT_FALSE(m->IsItemChecked(i));
  EXPECT_EQ(m->ItemAt(1)->GetFlags(), IPopupMenuItem::kDisabled);

  // Indices just outside 0 to 2 are ignored when set and read as unchecked.
  m->SetItemChecked(-1, true);
  m->SetItemChecked(3, true);
  EXPECT_FALSE(m->IsItemChecked(-1));
  EXPECT_FALSE(m->IsItemChecked(3));
}

TEST(PopupMenu, DeletingAMenuLeavesItsSubmenuUsable)
{
  std::unique_ptr<IPopupMenu> sub = MenuOf(2);
  {
    // The parent is destroyed at the end of this block while the unique_ptr outside still owns the
    // submenu.
    IPopupMenu parent;
    parent.AppendSubmenuItem("sub", sub.get());
  }
  // The sanitizer build catches a freed submenu here.
  sub->AddTextItem("c");
  EXPECT_EQ(Texts(*sub), "abc");
}

TEST(PopupMenu, TheShownMenuNumbersItsTitlesAndKeepsItsKindsOfItems)
{
  IPopupMenu sub;
  sub.AddTextItem("deep");
  IPopupMenu m;
  m.SetPrefixStyle(IPopupMenu::kPrefixTwoDigits);
  m.AddTextItem("one", -1, IPopupMenuItem::kChecked | IPopupMenuItem::kIndented);
  m.AddSeparator();
  m.AddTextItem("three", -1, IPopupMenuItem::kDisabled);
  m.AppendSubmenuItem("four", &sub);
  m.ItemAt(3)->SetFlags(IPopupMenuItem::kDisabled);  // a submenu item's flags are not applied
  IGraphicsMenuRcvr_vVorandel_vst receiver;
  IGraphicsNSMenu_vVorandel_vst shown;
  shown.initWithIPopupMenuAndReciever(&m, &receiver);
  ASSERT_EQ(shown.items.size(), 4u);
  EXPECT_EQ(shown.AssociatedIPopupMenu(), &m);
  // Numbers follow the item's index, and the separator at index 1 uses one up, so the third item
  // is "03".
  EXPECT_EQ(shown.items[0].title, "01: one");
  EXPECT_TRUE(shown.items[0].checked && shown.items[0].indented && !shown.items[0].disabled);
  EXPECT_TRUE(shown.items[1].separator);
  EXPECT_EQ(shown.items[2].title, "03: three");
  EXPECT_TRUE(shown.items[2].disabled);
  EXPECT_FALSE(shown.items[2].Choosable());
  // A submenu is built as a nested menu of the same class, tied to its own IPopupMenu.
  const auto* level = dynamic_cast<const IGraphicsNSMenu_vVorandel_vst*>(shown.items[3].submenu);
  ASSERT_NE(level, nullptr);
  EXPECT_FALSE(shown.items[3].disabled);
  EXPECT_EQ(level->AssociatedIPopupMenu(), &sub);
  EXPECT_EQ(level->items[0].title, "deep");  // the submenu's own style: no numbers
  // Building the shown menu reports no choice: the receiver has no menu until an item is picked.
  EXPECT_EQ(receiver.MenuItem().menu, nullptr);
}

TEST(PopupMenu, RunningOneResetsTheMouseFirstAndWithoutAViewChoosesNothing)
{
  struct Catcher : IControl
  {
    Catcher() : IControl(nullptr, IRECT(0, 0, 50, 50)) {}
    bool DrawControl(IGraphics*) override { return true; }
    LICE_GLBitmap* RenderGL(bool) override { return nullptr; }
    void ReleaseGL() override {}
  };
  IGraphicsMac g(nullptr, 100, 100, 0);
  g.AddControl(new Catcher);
  // The press falls inside the control's 50 x 50 rectangle and gives it the capture, so the -1
  // checked later is a real change.
  g.DispatchMouseDown(10, 10, MouseModifiers(true, false));
  ASSERT_EQ(g.CaptureIndex(), 0);
  IPopupMenu m;
  m.AddTextItem("a");
  IRECT r(0, 0, 10, 10);
  EXPECT_EQ(g.RunPopupMenu(&m, &r), nullptr);
  EXPECT_EQ(g.CaptureIndex(), -1);  // a drag does not go on after a menu
  EXPECT_EQ(m.GetChosenItemIdx(), -1);
}
