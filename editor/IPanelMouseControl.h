// A panel that hands the mouse releases it receives to a listener of its owner's.
//
// Threads: editor's thread only.
#pragma once

#include "editor/IPanelControl.h"

class IPanelMouseListener
{
public:
  virtual ~IPanelMouseListener() {}
  virtual void OnPanelMouseUp(int x, int y, const MouseModifiers& mods) = 0;
};

class IPanelMouseControl : public IPanelControl
{
public:
  // The listener is not owned.
  IPanelMouseControl(IPlugBase* plug, IRECT rect, const IColor* colour, IPanelMouseListener* listener);
  ~IPanelMouseControl() override;

  void HandleMouseUp(int x, int y, const MouseModifiers& mods) override;

protected:
  IPanelMouseListener* mListener;
};
