// A bitmap button that opens a document (the manual) with the desktop's default viewer.
// The viewer is started without a shell (the surface's OpenLink). A path too long for the
// control's 1024 characters, or an empty one, opens nothing: a cut path would name some
// other file.
//
// Threads: editor's thread only.
#pragma once

#include "editor/IBitmapControl.h"

class IHelpButtonControl : public IBitmapControl
{
public:
  static constexpr int kPathSize = 1024; // 1023 characters and the terminator

  // No parameter, blend {0, 1.0}.
  IHelpButtonControl(IPlugBase* plug, int x, int y, FramedBitmap bitmap, const char* documentPath);
  ~IHelpButtonControl() override;

  // Opens the document, then the base's click (its time is recorded whatever the viewer did).
  void HandleMouseDown(int x, int y, const MouseModifiers& mods) override;

  const char* DocumentPath() const { return mPath; }
  // False for an empty path and for one that had to be cut to fit.
  bool CanOpen() const { return mPath[0] != '\0' && !mPathCut; }

protected:
  char mPath[kPathSize] = {};
  bool mPathCut = false;
};
