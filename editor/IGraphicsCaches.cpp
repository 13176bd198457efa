// The process-wide bitmap and font caches. Each keeps its entries under its own mutex, so
// any surface (and any thread) may look up and add; the caches own what they hold and
// delete it when the bundle unloads.
#include "editor/IGraphics.h"

#include "platform/lice/LICE_Font.h"

#include <cstdio>
#include <cstring>

namespace
{

// One entry owns what it holds.
struct BitmapEntry
{
  int id;
  LICE_IBitmap* bitmap;
  ~BitmapEntry() { delete bitmap; }
};

struct FontEntry
{
  int size;
  int orientation;
  int style;
  char name[32];
  LICE_CachedFont* font;
  ~FontEntry() { delete font; }
};

// A cache's entries under its own mutex. Built on first use and emptied by its destructor
// when the bundle unloads (or the process exits): the caches own what they hold.
template <typename Entry>
struct CacheStore
{
  WDL_Mutex mutex;
  WDL_PtrList<Entry> entries;

  int Count()
  {
    WDL_MutexLock lock(&mutex);
    return entries.GetSize();
  }
  void Empty()
  {
    WDL_MutexLock lock(&mutex);
    entries.Empty(true);
  }
  ~CacheStore() { Empty(); }
};

CacheStore<BitmapEntry>& Bitmaps()
{
  static CacheStore<BitmapEntry> store;
  return store;
}

CacheStore<FontEntry>& Fonts()
{
  static CacheStore<FontEntry> store;
  return store;
}

// Both stores exist from load on, so that their destructors run at unload after every
// user created during the program's life.
[[maybe_unused]] const bool kStoresBuilt = (Bitmaps(), Fonts(), true);
} // namespace

LICE_IBitmap* BitmapCache::Find(int id)
{
  CacheStore<BitmapEntry>& s = Bitmaps();
  WDL_MutexLock lock(&s.mutex);
  for (int i = 0; i < s.entries.GetSize(); ++i)
    if (s.entries.Get(i)->id == id) return s.entries.Get(i)->bitmap;
  return nullptr;
}

void BitmapCache::Add(LICE_IBitmap* bitmap, int id)
{
  if (!bitmap) return;
  CacheStore<BitmapEntry>& s = Bitmaps();
  WDL_MutexLock lock(&s.mutex);
  s.entries.Add(new BitmapEntry{id, bitmap});
}

void BitmapCache::Remove(LICE_IBitmap* bitmap)
{
  if (!bitmap) return;
  CacheStore<BitmapEntry>& s = Bitmaps();
  WDL_MutexLock lock(&s.mutex);
  for (int i = 0; i < s.entries.GetSize(); ++i)
    if (s.entries.Get(i)->bitmap == bitmap)
    {
      s.entries.Delete(i, true); // the entry deletes the bitmap
      return;
    }
}

int BitmapCache::Count()
{
  return Bitmaps().Count();
}

void BitmapCache::Empty()
{
  Bitmaps().Empty();
}

LICE_CachedFont* FontCache::Find(const IText* text)
{
  if (!text) return nullptr;
  CacheStore<FontEntry>& s = Fonts();
  WDL_MutexLock lock(&s.mutex);
  for (int i = 0; i < s.entries.GetSize(); ++i)
  {
    const FontEntry* e = s.entries.Get(i);
    if (e->size == text->size && e->orientation == text->orientation && e->style == text->style &&
        std::strncmp(e->name, text->fontName, sizeof(e->name)) == 0)
      return e->font;
  }
  return nullptr;
}

void FontCache::Add(const IText* text, LICE_CachedFont* font)
{
  if (!text || !font) return;
  CacheStore<FontEntry>& s = Fonts();
  WDL_MutexLock lock(&s.mutex);
  auto* e = new FontEntry{text->size, text->orientation, text->style, {}, font};
  std::snprintf(e->name, sizeof(e->name), "%s", text->fontName);
  s.entries.Add(e);
}

int FontCache::Count()
{
  return Fonts().Count();
}

void FontCache::Empty()
{
  Fonts().Empty();
}
