// The two classes that show an IPopupMenu through the window layer's menu window (what a
// native context menu and its action target are): IGraphicsNSMenu_vVorandel_vst is one level
// of the shown menu, built from an IPopupMenu (numbered titles, separators, indented, checked
// and disabled items, submenus built recursively and kept by their parent level), and
// IGraphicsMenuRcvr_vVorandel_vst receives the item chosen. The view's createIPopupMenu
// (IGraphicsCocoa_vVorandel_vst.h) runs the menu and writes the choice back.
//
// Threads: the editor's thread only.
#pragma once

#include "platform/window/MenuWindow.h"

#include <memory>
#include <vector>

class IPopupMenu;

// The item chosen: the level it belongs to and its index there (separators counted).
struct NSMenuItemRef
{
  const MenuWindowLevel* menu = nullptr;
  int index = -1;
};

class IGraphicsMenuRcvr_vVorandel_vst
{
public:
  // The action of every selectable item.
  void OnMenuSelection(const NSMenuItemRef& sender) { mItem = sender; }
  // The stored item (menu null when nothing was chosen).
  const NSMenuItemRef& MenuItem() const { return mItem; }

private:
  NSMenuItemRef mItem;
};

class IGraphicsNSMenu_vVorandel_vst : public MenuWindowLevel
{
public:
  IGraphicsNSMenu_vVorandel_vst() = default;
  // Builds the level from menu (not owned) for the receiver, submenus included.
  IGraphicsNSMenu_vVorandel_vst* initWithIPopupMenuAndReciever(IPopupMenu* menu,
                                                               IGraphicsMenuRcvr_vVorandel_vst* receiver);
  IPopupMenu* AssociatedIPopupMenu() const { return mIPopupMenu; }
  IGraphicsMenuRcvr_vVorandel_vst* Receiver() const { return mReceiver; }

private:
  IPopupMenu* mIPopupMenu = nullptr;
  IGraphicsMenuRcvr_vVorandel_vst* mReceiver = nullptr;
  std::vector<std::unique_ptr<IGraphicsNSMenu_vVorandel_vst>> mSubmenus;
};
