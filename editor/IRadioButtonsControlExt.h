// Radio buttons that also show the selection in linked bitmap controls (one per button):
// after each drawing the linked control of the selected button shows frame 2, the others
// frame 1. The editor's mode buttons link none.
//
// Threads: editor's thread; ApplyPlugValue also from the host's threads.
#pragma once

#include "editor/IRadioButtonsControl.h"
#include "platform/base/WDL_PtrList.h"

class IBitmapControlExt;

class IRadioButtonsControlExt : public IRadioButtonsControl
{
public:
  IRadioButtonsControlExt(IPlugBase* plug, IRECT rect, int paramIdx, int count, FramedBitmap bitmap,
                          int direction = 0, bool reverse = false);
  ~IRadioButtonsControlExt() override;

  bool DrawControl(IGraphics* graphics) override;
  LICE_GLBitmap* RenderGL(bool draw) override;
  void ReleaseGL() override {}
  // Replaces the linked controls with a copy of the list (not owned). They take part only
  // when there is one per button.
  virtual void LinkFrameControls(const WDL_PtrList<IBitmapControlExt>* controls);

  int NLinked() const { return mLinked.GetSize(); }

protected:
  WDL_PtrList<IBitmapControlExt> mLinked;
};
