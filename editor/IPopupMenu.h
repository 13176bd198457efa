// A pop-up menu as the editor describes it, independent of how the desktop shows it: a
// numbering style, a list of items and, once shown, the index of the item chosen. The
// surface builds one to ask for an enumerated value (IGraphics::AskForParamValue) and shows
// it through RunPopupMenu; the view turns it into its own menu window and writes the choice
// back here.
//
// Ownership: a menu owns its items (and their texts), never their submenus: a submenu
// belongs to whoever made it and must outlive the menu while it is shown.
// Threads: the editor's thread only.
#pragma once

#include "platform/base/WDL_PtrList.h"
#include "platform/base/WDL_String.h"

class IPopupMenu;

class IPopupMenuItem
{
public:
  enum Flags
  {
    kNoFlags = 0,
    kDisabled = 1,  // greyed out, cannot be chosen
    kIndented = 2,  // shown one level in
    kChecked = 4,   // shown with a check mark
    kSeparator = 8  // a line between items; its text is not shown
  };

  IPopupMenuItem(const char* text, IPopupMenu* submenu = nullptr, int flags = kNoFlags);

  const char* GetText() const { return mText.Get(); }
  void SetText(const char* text) { mText.Set(text); }
  IPopupMenu* GetSubmenu() const { return mSubmenu; }
  int GetFlags() const { return mFlags; }
  void SetFlags(int flags) { mFlags = flags; }
  bool IsChecked() const { return (mFlags & kChecked) != 0; }
  bool IsSeparator() const { return (mFlags & kSeparator) != 0; }
  bool IsEnabled() const { return (mFlags & kDisabled) == 0; }
  bool IsIndented() const { return (mFlags & kIndented) != 0; }
  // Sets or clears the checked flag only.
  void SetChecked(bool checked);

private:
  WDL_String mText;
  IPopupMenu* mSubmenu; // not owned
  int mFlags;
};

class IPopupMenu
{
public:
  enum PrefixStyle
  {
    kNoPrefix = 0,
    kPrefixOneDigit = 1,   // "%1d: "
    kPrefixTwoDigits = 2,  // "%02d: "
    kPrefixThreeDigits = 3 // "%03d: "
  };

  IPopupMenu() = default;
  ~IPopupMenu(); // deletes the items, not their submenus
  IPopupMenu(const IPopupMenu&) = delete;
  IPopupMenu& operator=(const IPopupMenu&) = delete;

  // -1 appends; any other index inserts there, limited to 0..count. The menu owns the item.
  IPopupMenuItem* AddItem(IPopupMenuItem* item, int index = -1);
  IPopupMenuItem* AddTextItem(const char* text, int index = -1, int flags = IPopupMenuItem::kNoFlags);
  IPopupMenuItem* AddSubmenuItem(const char* text, int index, IPopupMenu* submenu);
  IPopupMenuItem* AppendSubmenuItem(const char* text, IPopupMenu* submenu);
  IPopupMenuItem* AddSeparator(int index = -1);

  int GetNItems() const { return mItems.GetSize(); }
  // Null for an index outside the list.
  IPopupMenuItem* ItemAt(int index) const { return mItems.Get(index); }
  // The index must be inside the list.
  const char* ItemText(int index) const { return mItems.Get(index)->GetText(); }

  int GetPrefixStyle() const { return mPrefixStyle; }
  // Only 0..3 are accepted; anything else keeps the style.
  void SetPrefixStyle(int style);
  // The number shown before item index (1-based) in this menu's style; empty for style 0.
  void FormatPrefix(int index, WDL_String* out) const;

  int GetChosenItemIdx() const { return mChosenItemIdx; }
  void SetChosenItemIdx(int index) { mChosenItemIdx = index; }

  // Nothing for an index outside the list.
  void SetItemChecked(int index, bool checked);
  // That item checked, every other unchecked; an index outside the list unchecks all.
  void CheckOnly(int index);
  bool IsItemChecked(int index) const; // false outside the list

private:
  int mPrefixStyle = kNoPrefix;
  int mChosenItemIdx = -1;
  WDL_PtrList<IPopupMenuItem> mItems;
};
