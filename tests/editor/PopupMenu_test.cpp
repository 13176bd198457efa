// The pop-up menu model: placement of items, numbering styles, check marks, ownership.
#include <gtest/gtest.h>

#include "editor/IPopupMenu.h"

#include <memory>
#include <string>

namespace
{
// A menu holding items "a", "b", ... (count of them).
std::unique_ptr<IPopupMenu> MenuOf(int count)
{
  std::unique_ptr<IPopupMenu> m(new IPopupMenu);
  for (int i = 0; i < count; ++i) m->AddTextItem(std::string(1, char('a' + i)).c_str());
  return m;
}

std::string Texts(const IPopupMenu& m)
{
  std::string s;
  for (int i = 0; i < m.GetNItems(); ++i) s += m.ItemText(i);
  return s;
}
} // namespace

TEST(PopupMenu, AddItemAppendsOrInsertsAtALimitedIndex)
{
  struct Case
  {
    int index;
    const char* expected;
  } cases[] = {{-1, "abX"}, {5, "abX"}, {2, "abX"}, {0, "Xab"}, {1, "aXb"}, {-3, "Xab"}};
  for (const Case& c : cases)
  {
    std::unique_ptr<IPopupMenu> m = MenuOf(2);
    IPopupMenuItem* item = new IPopupMenuItem("X");
    EXPECT_EQ(m->AddItem(item, c.index), item);
    EXPECT_EQ(Texts(*m), c.expected) << "index " << c.index;
  }
}

TEST(PopupMenu, BuildersMakeTheItemsTheyName)
{
  IPopupMenu sub;
  IPopupMenu m;
  m.AddTextItem("plain", -1, IPopupMenuItem::kDisabled | IPopupMenuItem::kIndented);
  m.AddSeparator();
  m.AppendSubmenuItem("more", &sub);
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
  EXPECT_EQ(m.ItemAt(4), nullptr);
  EXPECT_EQ(m.ItemAt(-1), nullptr);
  EXPECT_EQ(m.GetChosenItemIdx(), -1);
}

TEST(PopupMenu, PrefixStyleTakesOnlyZeroToThree)
{
  IPopupMenu m;
  m.SetPrefixStyle(2);
  m.SetPrefixStyle(-1);
  EXPECT_EQ(m.GetPrefixStyle(), 2);
  m.SetPrefixStyle(4);
  EXPECT_EQ(m.GetPrefixStyle(), 2);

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
  m->ItemAt(1)->SetFlags(IPopupMenuItem::kDisabled);
  for (int i = 0; i < 3; ++i) m->SetItemChecked(i, true);
  m->CheckOnly(1);
  EXPECT_FALSE(m->IsItemChecked(0));
  EXPECT_TRUE(m->IsItemChecked(1));
  EXPECT_FALSE(m->IsItemChecked(2));
  EXPECT_EQ(m->ItemAt(1)->GetFlags(), IPopupMenuItem::kDisabled | IPopupMenuItem::kChecked);

  m->CheckOnly(7);  // outside: every item unchecked
  for (int i = 0; i < 3; ++i) EXPECT_FALSE(m->IsItemChecked(i));
  EXPECT_EQ(m->ItemAt(1)->GetFlags(), IPopupMenuItem::kDisabled);

  m->SetItemChecked(-1, true);
  m->SetItemChecked(3, true);
  EXPECT_FALSE(m->IsItemChecked(-1));
  EXPECT_FALSE(m->IsItemChecked(3));
}

TEST(PopupMenu, DeletingAMenuLeavesItsSubmenuUsable)
{
  std::unique_ptr<IPopupMenu> sub = MenuOf(2);
  {
    IPopupMenu parent;
    parent.AppendSubmenuItem("sub", sub.get());
  }
  // The sanitizer build catches a freed submenu here.
  sub->AddTextItem("c");
  EXPECT_EQ(Texts(*sub), "abc");
}
