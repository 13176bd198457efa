/*
 * Passes mouse releases on a panel to the listener given at construction; without a listener the
 * release is dropped and nothing else happens.
 */
#include "editor/IPanelMouseControl.h"

IPanelMouseControl::IPanelMouseControl(IPlugBase* plug, IRECT rect, const IColor* colour,
                                       IPanelMouseListener* listener)
  : IPanelControl(plug, rect, colour), mListener(listener)
{
}

IPanelMouseControl::~IPanelMouseControl() = default;

void IPanelMouseControl::HandleMouseUp(int x, int y, const MouseModifiers& mods)
{
  if (mListener) mListener->OnPanelMouseUp(x, y, mods);
}
