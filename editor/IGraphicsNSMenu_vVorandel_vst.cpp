/*
 * Copies an IPopupMenu into a tree of menu levels, one MenuWindowItem for each source item in the
 * same order, so an index in a level is also the index in its IPopupMenu.
 */
#include "editor/IGraphicsNSMenu_vVorandel_vst.h"

#include "editor/IPopupMenu.h"

IGraphicsNSMenu_vVorandel_vst* IGraphicsNSMenu_vVorandel_vst::initWithIPopupMenuAndReciever(
  IPopupMenu* menu, IGraphicsMenuRcvr_vVorandel_vst* receiver)
{
  // Starting from empty lets a level be built again; with a null menu it stays empty.
  items.clear();
  mSubmenus.clear();
  mIPopupMenu = menu;
  mReceiver = receiver;
  if (!menu) return this;
  for (int i = 0; i < menu->GetNItems(); ++i)
  {
    const IPopupMenuItem* src = menu->ItemAt(i);
    MenuWindowItem item;
    WDL_String title;
    menu->FormatPrefix(i, &title);
    title.Append(src->GetText());
    item.title = title.Get();
    if (IPopupMenu* sub = src->GetSubmenu())
    {
      // A submenu item shows its submenu; its own flags are not applied.
      std::unique_ptr<IGraphicsNSMenu_vVorandel_vst> level(new IGraphicsNSMenu_vVorandel_vst);
      level->initWithIPopupMenuAndReciever(sub, receiver);
      // The item gets a bare pointer while mSubmenus owns the level; moving the unique_ptr does
      // not change the level's address.
      item.submenu = level.get();
      mSubmenus.push_back(std::move(level));
    }
    else if (src->IsSeparator())
      item.separator = true;
    else
    {
      item.indented = src->IsIndented();
      item.checked = src->IsChecked();
      item.disabled = !src->IsEnabled();
    }
    items.push_back(item);
  }
  return this;
}
