/*
 * Builds and edits the item list of a menu. The methods that create an item all end in AddItem,
 * which puts it in the list that the destructor empties with deletion, while submenus are only
 * pointed to. A check mark is one bit in an item's flags, so checking leaves the item's other
 * flags as they are.
 */
#include "editor/IPopupMenu.h"

IPopupMenuItem::IPopupMenuItem(const char* text, IPopupMenu* submenu, int flags)
  : mText(text ? text : ""), mSubmenu(submenu), mFlags(flags)
{
}

void IPopupMenuItem::SetChecked(bool checked)
{
  mFlags = checked ? (mFlags | kChecked) : (mFlags & ~kChecked);
}

IPopupMenu::~IPopupMenu()
{
  mItems.Empty(true);
}

IPopupMenuItem* IPopupMenu::AddItem(IPopupMenuItem* item, int index)
{
  if (index == -1) return mItems.Add(item);
  const int n = mItems.GetSize();
  // Positions outside the list are limited to its ends: with 3 items, index 9 becomes 3 and index
  // -5 becomes 0.
  return mItems.Insert(index < 0 ? 0 : (index > n ? n : index), item);
}

IPopupMenuItem* IPopupMenu::AddTextItem(const char* text, int index, int flags)
{
  return AddItem(new IPopupMenuItem(text, nullptr, flags), index);
}

IPopupMenuItem* IPopupMenu::AddSubmenuItem(const char* text, int index, IPopupMenu* submenu)
{
  return AddItem(new IPopupMenuItem(text, submenu, IPopupMenuItem::kNoFlags), index);
}

IPopupMenuItem* IPopupMenu::AppendSubmenuItem(const char* text, IPopupMenu* submenu)
{
  return AddSubmenuItem(text, -1, submenu);
}

IPopupMenuItem* IPopupMenu::AddSeparator(int index)
{
  return AddItem(new IPopupMenuItem("", nullptr, IPopupMenuItem::kSeparator), index);
}

void IPopupMenu::SetPrefixStyle(int style)
{
  if (style >= kNoPrefix && style <= kPrefixThreeDigits) mPrefixStyle = style;
}

void IPopupMenu::FormatPrefix(int index, WDL_String* out) const
{
  switch (mPrefixStyle)
  {
    case kPrefixOneDigit: out->SetFormatted(32, "%1d: ", index + 1); break;
    // The digits are a minimum width, not a limit: index 4 gives "05: " and index 99 gives "100:
    // ".
    case kPrefixTwoDigits: out->SetFormatted(32, "%02d: ", index + 1); break;
    case kPrefixThreeDigits: out->SetFormatted(32, "%03d: ", index + 1); break;
    default: out->Set(""); break;
  }
}

void IPopupMenu::SetItemChecked(int index, bool checked)
{
  if (IPopupMenuItem* item = mItems.Get(index)) item->SetChecked(checked);
}

void IPopupMenu::CheckOnly(int index)
{
  for (int i = 0; i < mItems.GetSize(); ++i) mItems.Get(i)->SetChecked(i == index);
}

bool IPopupMenu::IsItemChecked(int index) const
{
  const IPopupMenuItem* item = mItems.Get(index);
  return item && item->IsChecked();
}
