// Text for the windows of ours drawn with the imaging kit (the menu, the alert): the bundle's
// font made at a pixel size, and the width of a line in it.
#pragma once

#include "platform/lice/LICE_Font.h"

#include <memory>
#include <string>

// Null when the path is empty or the file is not a font.
inline std::unique_ptr<LICE_CachedFont> MakeKitFont(const std::string& path, int px)
{
  if (path.empty()) return nullptr;
  LICE_FontDescription desc;
  desc.height = px > 2 ? px : 2;
  LICE_SystemFont* face = CreateSystemFont(desc, path.c_str());
  if (!face) return nullptr;
  std::unique_ptr<LICE_CachedFont> font(new LICE_CachedFont);
  font->AttachSystemFont(face, LICE_FONT_FLAG_OWNS_SYSTEM_FONT);
  return font;
}

// 0 without a font.
inline int KitTextWidth(LICE_CachedFont* font, const std::string& text)
{
  if (!font || text.empty()) return 0;
  LICE_TextRect r = {0, 0, 0, 0};
  font->DrawText(nullptr, text.c_str(), -1, &r, LICE_DT_CALCRECT);
  return r.right - r.left;
}
