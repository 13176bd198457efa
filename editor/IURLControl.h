// An invisible link over a rectangle: a click opens its address with the desktop (a web
// address in the browser, a document in its application), or, when that fails, the backup
// address.
//
// Threads: editor's thread only.
#pragma once

#include "editor/IControl.h"

class IURLControl : public IControl
{
public:
  // No parameter. The texts are cut to 255, 255 and 1023 characters.
  IURLControl(IPlugBase* plug, IRECT rect, const char* url, const char* backupUrl = nullptr,
              const char* errorText = nullptr);
  ~IURLControl() override;

  void HandleMouseDown(int x, int y, const MouseModifiers& mods) override;
  // Draws nothing.
  bool DrawControl(IGraphics* graphics) override;
  LICE_GLBitmap* RenderGL(bool draw) override;
  void ReleaseGL() override {}

  const char* Url() const { return mUrl; }
  const char* BackupUrl() const { return mBackupUrl; }
  const char* ErrorText() const { return mErrorText; }

protected:
  char mUrl[256];
  char mBackupUrl[256];
  char mErrorText[1024];
};
