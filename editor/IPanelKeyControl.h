// A panel that hands the keys it receives to a listener of its owner's.
//
// Threads: editor's thread only.
#pragma once

#include "editor/IPanelControl.h"

class IPanelKeyListener
{
public:
  virtual ~IPanelKeyListener() {}
  // The answer is the panel's: true when the key was taken.
  virtual bool OnPanelKey(int x, int y, EditorKey key, const MouseModifiers& mods) = 0;
};

class IPanelKeyControl : public IPanelControl
{
public:
  // The listener is not owned; without one no key is taken.
  IPanelKeyControl(IPlugBase* plug, IRECT rect, const IColor* colour, IPanelKeyListener* listener);
  ~IPanelKeyControl() override;

  bool HandleKey(int x, int y, EditorKey key, const MouseModifiers& mods) override;

protected:
  IPanelKeyListener* mListener;
};
