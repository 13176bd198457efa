// The process-wide caches of loaded bitmaps and made fonts, shared by every surface of the
// process. Each cache keeps its entries under its own mutex, so any thread may look up and
// add; a cache owns what it holds and deletes it when the bundle unloads.
#pragma once

class LICE_IBitmap;
class LICE_CachedFont;
struct IText;

// Loaded bitmaps, shared by every surface of the process. The cache owns its bitmaps and
// deletes them when the bundle unloads; id -1 marks copies that are never looked up.
class BitmapCache
{
public:
  static LICE_IBitmap* Find(int id);
  static void Add(LICE_IBitmap* bitmap, int id);
  // Removes the first entry holding the bitmap and deletes the bitmap.
  static void Remove(LICE_IBitmap* bitmap);
  static int Count();
  // Deletes every bitmap (what unloading does).
  static void Empty();
};

// Fonts by (size, orientation, style, font name); alignment, colours and quality are not
// part of the key. The cache owns its fonts and deletes them when the bundle unloads.
class FontCache
{
public:
  static LICE_CachedFont* Find(const IText* text);
  static void Add(const IText* text, LICE_CachedFont* font);
  static int Count();
  static void Empty();
};
