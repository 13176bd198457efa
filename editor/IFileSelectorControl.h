// A button that asks for a file with the desktop's file dialog: it shows its bitmap while
// the dialog is up, keeps the path chosen (and its folder for the next time), and toggles
// its value 0 <-> 1 after each asking, so whoever watches the parameter hears of it.
//
// Threads: editor's thread only.
#pragma once

#include "editor/IControl.h"

class IFileSelectorControl : public IControl
{
public:
  enum State
  {
    kIdle = 0,
    kAsking = 1,
    kChosen = 2
  };

  // action 1 saves, anything else opens; extensions: separated by spaces ("wav aif"). A null
  // folder or extensions text stays empty.
  IFileSelectorControl(IPlugBase* plug, IRECT rect, int paramIdx, FramedBitmap bitmap, int action = 0,
                       const char* folder = nullptr, const char* extensions = nullptr);
  ~IFileSelectorControl() override;

  // The base's click; nothing more without a plug-in or an editor; then the dialog.
  void HandleMouseDown(int x, int y, const MouseModifiers& mods) override;
  // Its bitmap while asking, nothing otherwise.
  bool DrawControl(IGraphics* graphics) override;
  LICE_GLBitmap* RenderGL(bool draw) override;
  void ReleaseGL() override {}
  // Dirty, or once more after a choice (which returns it to idle).
  bool CheckDirty() override;

  void LastSelectedFile(WDL_String* out) const { if (out) out->Set(mFile.Get()); }
  void SetLastSelectedFile(const char* file) { mFile.Set(file ? file : ""); }
  const char* Folder() const { return mFolder.Get(); }
  int GetState() const { return mState; }

protected:
  FramedBitmap mBitmap;
  WDL_String mFolder, mFile, mExtensions;
  int mAction;
  int mState = kIdle;
};
