/*
 * Keeps its own copies of two addresses and a text, and on a click without Alt asks the surface to
 * open the first address, then the backup if that did not work.
 */
#include "editor/IURLControl.h"

#include <cstring>

namespace
{
template <size_t N>
void CopyCut(char (&out)[N], const char* text)
{
  std::memset(out, 0, N);
  // strncpy writes no terminator when the text fills the count; the zeroed last byte provides it.
  if (text && *text) std::strncpy(out, text, N - 1);
}
} // namespace

IURLControl::IURLControl(IPlugBase* plug, IRECT rect, const char* url, const char* backupUrl, const char* errorText)
  : IControl(plug, rect, -1)
{
  CopyCut(mUrl, url);
  CopyCut(mBackupUrl, backupUrl);
  CopyCut(mErrorText, errorText);
}

IURLControl::~IURLControl() = default;

void IURLControl::HandleMouseDown(int x, int y, const MouseModifiers& mods)
{
  IControl::HandleMouseDown(x, y, mods);
  if (mods.A) return;
  IGraphics* graphics = Graphics();
  if (!graphics) return;
  // The error text goes along with the address and is not shown.
  bool opened = mUrl[0] != '\0' && graphics->OpenLink(mUrl);
  // The backup also serves when the main address is empty, since opened is then false without a
  // call.
  if (!opened && mBackupUrl[0] != '\0') graphics->OpenLink(mBackupUrl);
}

bool IURLControl::DrawControl(IGraphics* graphics)
{
  (void)graphics;
  return true;
}

LICE_GLBitmap* IURLControl::RenderGL(bool draw)
{
  (void)draw;
  return nullptr;
}
