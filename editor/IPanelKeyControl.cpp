/*
 * Passes keys that reach a panel on to the listener given at construction and returns the
 * listener's answer as the panel's own.
 */
#include "editor/IPanelKeyControl.h"

IPanelKeyControl::IPanelKeyControl(IPlugBase* plug, IRECT rect, const IColor* colour, IPanelKeyListener* listener)
  : IPanelControl(plug, rect, colour), mListener(listener)
{
}

IPanelKeyControl::~IPanelKeyControl() = default;

bool IPanelKeyControl::HandleKey(int x, int y, EditorKey key, const MouseModifiers& mods)
{
  return mListener ? mListener->OnPanelKey(x, y, key, mods) : false;
}
