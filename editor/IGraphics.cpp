#include "editor/IGraphics.h"

#include "editor/IBitmapControl.h"
#include "editor/IControl.h"
#include "framework/IParam.h"
#include "framework/IPlugBase.h"
#include "framework/TextTimeUtils.h"
#include "platform/lice/LICE_Draw.h"
#include "platform/lice/LICE_Font.h"
#include "platform/lice/LICE_Png.h"
#include "platform/os/Bundle.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <locale.h>
#include <strings.h>

// ---- colours -------------------------------------------------------------------------------

const IColor StockTransparent(0, 0, 0, 0);
const IColor StockBlack(255, 0, 0, 0);
const IColor StockGray(255, 127, 127, 127);
const IColor StockWhite(255, 255, 255, 255);
const IColor StockRed(255, 255, 0, 0);
const IColor StockGreen(255, 0, 255, 0);
const IColor StockBlue(255, 0, 0, 255);
const IColor StockYellow(255, 255, 255, 0);
const IColor StockOrange(255, 255, 127, 0);
const IColor StockTextColor(255, 0, 0, 0);
const IColor StockEntryBackground(255, 255, 255, 255);
const IColor StockEntryForeground(255, 0, 0, 0);

// ---- records -------------------------------------------------------------------------------

IRECT IRECT::Intersect(const IRECT& o) const
{
  if (!Intersects(o)) return IRECT();
  return IRECT(std::max(L, o.L), std::max(T, o.T), std::min(R, o.R), std::min(B, o.B));
}

IRECT IRECT::Union(const IRECT& o) const
{
  if (Empty()) return o;
  if (o.Empty()) return *this;
  return IRECT(std::min(L, o.L), std::min(T, o.T), std::max(R, o.R), std::max(B, o.B));
}

int IChannelBlend::KitMode(int method)
{
  switch (method)
  {
  case kBlendClobber: return LICE_BLIT_MODE_COPY;
  case kBlendAdd: return LICE_BLIT_MODE_ADD | LICE_BLIT_USE_ALPHA;
  case kBlendDodge: return LICE_BLIT_MODE_DODGE | LICE_BLIT_USE_ALPHA;
  case kBlendMultiply: return LICE_BLIT_MODE_MUL | LICE_BLIT_USE_ALPHA;
  case kBlendOverlay: return LICE_BLIT_MODE_OVERLAY | LICE_BLIT_USE_ALPHA;
  case kBlendHsvAdjust: return LICE_BLIT_MODE_HSVADJ | LICE_BLIT_USE_ALPHA;
  default: return LICE_BLIT_MODE_COPY | LICE_BLIT_USE_ALPHA;
  }
}

IText::IText(int sz, const IColor& c, const char* font, int st, int al, int orient, int q)
  : size(sz), colour(c), style(st), align(al), orientation(orient), quality(q)
{
  if (font) SetFontName(font);
}

void IText::SetFontName(const char* name)
{
  std::snprintf(fontName, sizeof(fontName), "%s", name ? name : "");
}

namespace
{
// Mode word and opacity of a drawing call; no blend is copy with source alpha at 1.0.
void KitBlend(const IChannelBlend* blend, int* mode, float* weight)
{
  *mode = IChannelBlend::KitMode(blend ? blend->method : IChannelBlend::kBlendAlpha);
  *weight = blend ? blend->weight : 1.0f;
}

// ---- process-wide caches -------------------------------------------------------------------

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
const bool kStoresBuilt = (Bitmaps(), Fonts(), true);

// Parses a decimal number the same way whatever locale the host set ("0" for text that is
// not a number).
double ParseDecimal(const char* text)
{
  static locale_t cLocale = newlocale(LC_NUMERIC_MASK, "C", static_cast<locale_t>(0));
  if (!text) return 0.0;
  if (!cLocale) return std::atof(text);
  return strtod_l(text, nullptr, cLocale);
}

bool HasPngExtension(const char* name)
{
  const char* dot = std::strrchr(name, '.');
  return dot && strcasecmp(dot + 1, "png") == 0;
}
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

// ---- construction --------------------------------------------------------------------------

IGraphics::IGraphics(IPlugBase* plug, int width, int height, int fps)
  : mPlug(plug), mWidth(width), mHeight(height), mFPS(fps > 0 ? fps : 25)
{
  (void)kStoresBuilt;
}

IGraphics::~IGraphics()
{
  delete mKeyFallback;
  delete mDropTarget;
  for (int i = mControls.GetSize() - 1; i >= 0; --i)
  {
    delete mControls.Get(i);
    mControls.Delete(i);
  }
  delete mDrawBitmap;
  delete mScratchBitmap;
  delete mGLComposite;
}

void IGraphics::AllocateDrawBitmaps()
{
  // The plug-in calls this once on attach; replacing rather than leaking keeps a second
  // call harmless.
  delete mDrawBitmap;
  delete mScratchBitmap;
  mDrawBitmap = new LICE_MemBitmap(mWidth, mHeight, 4);
  mScratchBitmap = new LICE_MemBitmap(0, 0, 4);
}

void IGraphics::ChangeSize(int width, int height)
{
  {
    WDL_MutexLock lock(&mMutex);
    mWidth = width;
    mHeight = height;
    ResetMouseState();
    mMouseOver = -1;
    mControls.Empty(true);
    delete mDrawBitmap;
    delete mScratchBitmap;
    mDrawBitmap = mScratchBitmap = nullptr;
    AllocateDrawBitmaps();
  }
  if (mPlug) mPlug->EditorResized(width, height);
}

void IGraphics::ResetMouseState()
{
  mCapture = -1;
  mLastMouseX = -1;
  mLastMouseY = -1;
}

int IGraphics::AddControl(IControl* control)
{
  mControls.Add(control);
  return mControls.GetSize() - 1;
}

void IGraphics::SetBackgroundControl(IControl* control)
{
  mControls.Insert(0, control);
}

void IGraphics::SetBackgroundBitmap(int id, const char* name)
{
  FramedBitmap bm = FetchBitmap(id, name, 1, false);
  mControls.Insert(0, new IBitmapControl(mPlug, 0, 0, -1, bm, IChannelBlend::kBlendClobber));
}

void IGraphics::DetachControl(IControl* control)
{
  const int idx = mControls.Find(control);
  if (idx >= 0) mControls.Delete(idx, false);
}

void IGraphics::SetKeyFallback(IControl* control)
{
  if (mKeyFallback != control) delete mKeyFallback;
  mKeyFallback = control;
}

void IGraphics::SetDropTarget(IControl* control)
{
  if (mDropTarget != control) delete mDropTarget;
  mDropTarget = control;
}

void IGraphics::SetMouseListener(IControl* control)
{
  mMouseListener = control;
}

// ---- resources -----------------------------------------------------------------------------

void IGraphics::ResourceFilePath(WDL_String* out, const char* fileName)
{
  if (!out || !fileName) return;
  WDL_String found;
  if (BundleResourceFile(fileName, &found) && found.GetLength() > 0) out->Set(found.Get());
}

void IGraphics::ResourceFolderPath(WDL_String* out)
{
  if (!out) return;
  WDL_String marker;
  ResourceFilePath(&marker, "dummy.txt");
  // Without "/dummy.txt" (10 characters) and never a trailing "/".
  if (marker.GetLength() > 10)
  {
    marker.SetLength(marker.GetLength() - 10);
    out->Set(marker.Get());
  }
  else
    out->Set("");
}

LICE_IBitmap* IGraphics::LoadBitmapResource(int id, const char* name)
{
  (void)id;
  if (!name) return nullptr;
  const char* who = mPlug ? mPlug->EffectName() : "editor";
  if (!HasPngExtension(name))
  {
    std::fprintf(stderr, "%s: image \"%s\" is not a PNG; nothing loaded\n", who, name);
    return nullptr;
  }
  WDL_String path;
  ResourceFilePath(&path, name);
  if (path.GetLength() == 0)
  {
    TraceEvent("LoadBitmapResource", __LINE__, "missing %s", name);
    std::fprintf(stderr, "%s: image \"%s\" not found in the bundle's resource folder\n", who, name);
    return nullptr;
  }
  LICE_IBitmap* bm = LoadPngFile(path.Get());
  if (!bm)
  {
    TraceEvent("LoadBitmapResource", __LINE__, "unreadable %s", path.Get());
    std::fprintf(stderr, "%s: image \"%s\" is not a readable PNG\n", who, path.Get());
  }
  return bm;
}

// ---- bitmaps -------------------------------------------------------------------------------

FramedBitmap IGraphics::FetchBitmap(int id, const char* name, int frames, bool horizontal)
{
  LICE_IBitmap* bm = BitmapCache::Find(id);
  if (!bm)
  {
    // Loading happens outside the cache's mutex; two surfaces may both load and add.
    bm = LoadBitmapResource(id, name);
    if (bm) BitmapCache::Add(bm, id);
  }
  if (!bm) return FramedBitmap(nullptr, 0, 0, frames, horizontal);
  return FramedBitmap(bm, bm->PixelWidth(), bm->PixelHeight(), frames, horizontal);
}

void IGraphics::KeepBitmap(LICE_IBitmap* bitmap)
{
  BitmapCache::Add(bitmap, -1);
}

void IGraphics::DropBitmap(LICE_IBitmap* bitmap)
{
  BitmapCache::Remove(bitmap);
}

// ---- parameters to controls ----------------------------------------------------------------

void IGraphics::ApplyParamValue(int paramIdx, bool isNormalized, double value)
{
  if (!isNormalized)
  {
    IParam* param = mPlug ? mPlug->GetParam(paramIdx) : nullptr;
    if (!param) return;
    value = param->Normalize(value);
  }
  const int n = mControls.GetSize();
  for (int i = 0; i < n; ++i)
  {
    IControl* c = mControls.Get(i);
    if (!c) continue;
    if (c->ParamIdx() == paramIdx) c->ApplyPlugValue(value);
    const int aux = c->AuxParamIndex(paramIdx);
    if (aux >= 0) c->ApplyAuxPlugValue(aux, value);
  }
}

void IGraphics::SyncControlsWithParams()
{
  for (int i = 0; i < mControls.GetSize(); ++i)
  {
    IControl* c = mControls.Get(i);
    IParam* param = c->BoundParam();
    if (!param) continue;
    ApplyParamValue(c->ParamIdx(), false, param->Value());
    c->SetDefaultValue(param->Normalize(param->DefaultValue()));
  }
}

void IGraphics::ApplyUserValueToParam(int paramIdx, double normalized)
{
  for (int i = 0; i < mControls.GetSize(); ++i)
    if (mControls.Get(i)->ParamIdx() == paramIdx) mControls.Get(i)->ApplyUserValue(normalized);
}

void IGraphics::SetControlValueAt(int controlIdx, double normalized)
{
  if (IControl* c = mControls.Get(controlIdx)) c->ApplyPlugValue(normalized);
}

void IGraphics::HideParamControls(int paramIdx, bool hide)
{
  for (int i = 0; i < mControls.GetSize(); ++i)
    if (mControls.Get(i)->ParamIdx() == paramIdx) mControls.Get(i)->SetHidden(hide);
}

void IGraphics::GrayParamControls(int paramIdx, bool gray)
{
  for (int i = 0; i < mControls.GetSize(); ++i)
    if (mControls.Get(i)->ParamIdx() == paramIdx) mControls.Get(i)->SetGrayed(gray);
}

void IGraphics::ClampParamControls(int paramIdx, double lo, double hi, bool isNormalized)
{
  if (!isNormalized)
  {
    IParam* param = mPlug ? mPlug->GetParam(paramIdx) : nullptr;
    if (!param) return;
    lo = param->Normalize(lo);
    hi = param->Normalize(hi);
  }
  for (int i = 0; i < mControls.GetSize(); ++i)
    if (mControls.Get(i)->ParamIdx() == paramIdx) mControls.Get(i)->SetClamp(lo, hi);
}

void IGraphics::MarkAllControlsDirty()
{
  for (int i = 0; i < mControls.GetSize(); ++i) mControls.Get(i)->MarkChanged(false);
}

void IGraphics::TooltipsFromParamNames()
{
  for (int i = 0; i < mControls.GetSize(); ++i)
    if (IParam* param = mControls.Get(i)->BoundParam()) mControls.Get(i)->SetTooltip(param->NameText());
}

void IGraphics::AskForParamValue(IControl* control, IParam* param, IRECT* rect)
{
  if (!control || !param || !rect) return;
  const bool menu = param->Type() == IParam::kTypeEnum ||
                    (param->Type() == IParam::kTypeBool && param->DisplayTextCount() > 0);
  if (menu) return; // the pop-up menu of display texts is not part of this editor yet
  char current[IParam::kTextSize];
  param->FormatValue(false, current, false, param->Value());
  OpenTextEntry(control, control->GetText(), rect, current, param);
}

void IGraphics::ApplyTypedValue(IControl* control, IParam* param, const char* text)
{
  if (!control || !param) return;
  double value = 0.0;
  if (param->Type() == IParam::kTypeBool || param->Type() == IParam::kTypeEnum)
  {
    int v = 0;
    if (text && param->ValueForDisplayText(text, &v)) value = v;
  }
  else
  {
    value = ParseDecimal(text);
    if (param->NegateDisplay()) value = -value;
  }
  control->ApplyUserValue(param->Normalize(value));
}

// ---- drawing -------------------------------------------------------------------------------

bool IGraphics::PaintBitmap(FramedBitmap* bitmap, IRECT* dest, int srcX, int srcY, IChannelBlend* blend)
{
  if (!bitmap || !bitmap->bitmap || !dest || !mDrawBitmap) return true;
  const IRECT r = dest->Intersect(mClipRect);
  if (r.Empty()) return true;
  int mode;
  float weight;
  KitBlend(blend, &mode, &weight);
  BlitBitmap(mDrawBitmap, bitmap->bitmap, r.L, r.T, srcX + r.L - dest->L, srcY + r.T - dest->T, r.W(),
             r.H(), weight, mode);
  return true;
}

bool IGraphics::PaintBitmapFrame(FramedBitmap* bitmap, IRECT* dest, int frame, IChannelBlend* blend)
{
  if (!bitmap) return true;
  int srcX = 0, srcY = 0;
  if (bitmap->N >= 2 && frame >= 2)
  {
    if (bitmap->horizontal)
      srcX = int(double(frame - 1) * bitmap->W / bitmap->N + 0.5);
    else
      srcY = int(double(frame - 1) * bitmap->H / bitmap->N + 0.5);
  }
  return PaintBitmap(bitmap, dest, srcX, srcY, blend);
}

bool IGraphics::PaintRotatedBitmap(FramedBitmap* bitmap, int centreX, int centreY, double angle,
                                   int yOffset, IChannelBlend* blend)
{
  if (!bitmap || !bitmap->bitmap || !mDrawBitmap) return true;
  const int W = bitmap->W, H = bitmap->H;
  int mode;
  float weight;
  KitBlend(blend, &mode, &weight);
  RotateBlitBitmap(mDrawBitmap, bitmap->bitmap, centreX - W / 2, centreY - H / 2, W, H, 0, 0, float(W),
                   float(H), float(angle), false, weight, mode | LICE_BLIT_FILTER_BILINEAR, 0.0f,
                   float(yOffset));
  return true;
}

bool IGraphics::PaintRotatedMask(FramedBitmap* base, FramedBitmap* mask, FramedBitmap* top, int x, int y,
                                 double angle, IChannelBlend* blend)
{
  if (!base || !base->bitmap || !mDrawBitmap) return true;
  if (!mScratchBitmap) mScratchBitmap = new LICE_MemBitmap(0, 0, 4);
  const int W = base->W, H = base->H;
  CopyBitmap(mScratchBitmap, base->bitmap);
  MaskRectangleBits(mScratchBitmap, 0, 0, W, H, 0x00ffffffu, 0);
  const double radians = angle * 3.14159265358979323846 / 180.0;
  const float xOffset = (W % 2) ? -0.5f : 0.0f;
  if (mask && mask->bitmap)
    RotateBlitBitmap(mScratchBitmap, mask->bitmap, 0, 0, W, H, 0, 0, float(W), float(H), float(radians),
                     true, 1.0f, LICE_BLIT_MODE_ADD | LICE_BLIT_USE_ALPHA | LICE_BLIT_FILTER_BILINEAR,
                     xOffset, 0.0f);
  if (top && top->bitmap)
    RotateBlitBitmap(mScratchBitmap, top->bitmap, 0, 0, W, H, 0, 0, float(W), float(H), float(radians),
                     true, 1.0f, LICE_BLIT_MODE_COPY | LICE_BLIT_USE_ALPHA | LICE_BLIT_FILTER_BILINEAR,
                     xOffset, 0.0f);
  const IRECT r = IRECT(x, y, x + W, y + H).Intersect(mClipRect);
  if (r.Empty()) return true;
  int mode;
  float weight;
  KitBlend(blend, &mode, &weight);
  BlitBitmap(mDrawBitmap, mScratchBitmap, r.L, r.T, r.L - x, r.T - y, r.W(), r.H(), weight, mode);
  return true;
}

FramedBitmap IGraphics::ScaledBitmapCopy(FramedBitmap* source, int w, int h)
{
  if (!source) return FramedBitmap();
  auto* copy = new LICE_MemBitmap(w, h, 4);
  if (source->bitmap)
    StretchBlitBitmap(copy, source->bitmap, 0, 0, w, h, 0, 0, float(source->W), float(source->H), 1.0f,
                      LICE_BLIT_MODE_COPY | LICE_BLIT_FILTER_BILINEAR);
  BitmapCache::Add(copy, -1);
  return FramedBitmap(copy, copy->PixelWidth(), copy->PixelHeight(), source->N, false);
}

FramedBitmap IGraphics::CroppedBitmapCopy(FramedBitmap* source, IRECT* r)
{
  if (!source || !r) return FramedBitmap();
  auto* copy = new LICE_MemBitmap(r->W(), r->H(), 4);
  if (source->bitmap)
    BlitBitmap(copy, source->bitmap, 0, 0, r->L, r->T, r->W(), r->H(), 1.0f, LICE_BLIT_MODE_COPY);
  BitmapCache::Add(copy, -1);
  return FramedBitmap(copy, copy->PixelWidth(), copy->PixelHeight(), source->N, false);
}

LICE_pixel* IGraphics::DrawBitmapPixels()
{
  return mDrawBitmap ? mDrawBitmap->PixelData() : nullptr;
}

bool IGraphics::PaintLine(const IColor* colour, float x1, float y1, float x2, float y2,
                          IChannelBlend* blend, bool antiAlias)
{
  if (!colour) return true;
  int mode;
  float weight;
  KitBlend(blend, &mode, &weight);
  DrawLine(mDrawBitmap, int(x1), int(y1), int(x2), int(y2), colour->Packed(), weight, mode, antiAlias);
  return true;
}

bool IGraphics::PaintArc(const IColor* colour, float cx, float cy, float r, float minAngle, float maxAngle,
                         IChannelBlend* blend, bool antiAlias)
{
  if (!colour) return true;
  int mode;
  float weight;
  KitBlend(blend, &mode, &weight);
  DrawArc(mDrawBitmap, cx, cy, r, minAngle, maxAngle, colour->Packed(), weight, mode, antiAlias);
  return true;
}

bool IGraphics::PaintCircle(const IColor* colour, float cx, float cy, float r, IChannelBlend* blend,
                            bool antiAlias)
{
  if (!colour) return true;
  int mode;
  float weight;
  KitBlend(blend, &mode, &weight);
  DrawCircle(mDrawBitmap, cx, cy, r, colour->Packed(), weight, mode, antiAlias);
  return true;
}

bool IGraphics::PaintRoundedRect(const IColor* colour, IRECT* rect, IChannelBlend* blend, int cornerRadius,
                                 bool antiAlias)
{
  if (!colour || !rect) return true;
  int mode;
  float weight;
  KitBlend(blend, &mode, &weight);
  DrawRoundedRectangle(mDrawBitmap, float(rect->L), float(rect->T), float(rect->W()), float(rect->H()),
                       cornerRadius, colour->Packed(), weight, mode, antiAlias);
  return true;
}

bool IGraphics::PaintFilledRoundedRect(const IColor* colour, IRECT* rect, IChannelBlend* blend,
                                       int cornerRadius, bool antiAlias)
{
  if (!colour || !rect) return true;
  int mode;
  float weight;
  KitBlend(blend, &mode, &weight);
  const LICE_pixel c = colour->Packed();
  const int cr = cornerRadius, w = rect->W(), h = rect->H(), L = rect->L, T = rect->T, R = rect->R,
            B = rect->B;
  FillRectangle(mDrawBitmap, L + cr, T, w - 2 * cr, h, c, weight, mode);
  FillRectangle(mDrawBitmap, L, T + cr, cr, h - 2 * cr, c, weight, mode);
  FillRectangle(mDrawBitmap, R - cr, T + cr, cr, h - 2 * cr, c, weight, mode);
  DrawFilledCircle(mDrawBitmap, float(L + cr), float(T + cr), float(cr), c, weight, mode, antiAlias);
  DrawFilledCircle(mDrawBitmap, float(R - cr - 1), float(B - cr - 1), float(cr), c, weight, mode, antiAlias);
  DrawFilledCircle(mDrawBitmap, float(R - cr - 1), float(T + cr), float(cr), c, weight, mode, antiAlias);
  DrawFilledCircle(mDrawBitmap, float(L + cr), float(B - cr - 1), float(cr), c, weight, mode, antiAlias);
  return true;
}

bool IGraphics::PaintFilledRect(const IColor* colour, IRECT* rect, IChannelBlend* blend)
{
  if (!colour || !rect) return true;
  int mode;
  float weight;
  KitBlend(blend, &mode, &weight);
  FillRectangle(mDrawBitmap, rect->L, rect->T, rect->W(), rect->H(), colour->Packed(), weight, mode);
  return true;
}

bool IGraphics::PaintFilledCircle(const IColor* colour, int cx, int cy, float r, IChannelBlend* blend,
                                  bool antiAlias)
{
  if (!colour) return true;
  int mode;
  float weight;
  KitBlend(blend, &mode, &weight);
  DrawFilledCircle(mDrawBitmap, float(cx), float(cy), r, colour->Packed(), weight, mode, antiAlias);
  return true;
}

bool IGraphics::PaintFilledTriangle(const IColor* colour, int x1, int y1, int x2, int y2, int x3, int y3,
                                    IChannelBlend* blend)
{
  if (!colour) return true;
  int mode;
  float weight;
  KitBlend(blend, &mode, &weight);
  DrawFilledTriangle(mDrawBitmap, x1, y1, x2, y2, x3, y3, colour->Packed(), weight, mode);
  return true;
}

bool IGraphics::PaintFilledPolygon(const IColor* colour, const int* x, const int* y, int count,
                                   IChannelBlend* blend)
{
  if (!colour) return true;
  int mode;
  float weight;
  KitBlend(blend, &mode, &weight);
  DrawFilledConvexPolygon(mDrawBitmap, x, y, count, colour->Packed(), weight, mode);
  return true;
}

bool IGraphics::PaintPoint(const IColor* colour, float x, float y, IChannelBlend* blend)
{
  if (!colour) return true;
  int mode;
  float weight;
  KitBlend(blend, &mode, &weight);
  WriteBitmapPixel(mDrawBitmap, int(x + 0.5f), int(y + 0.5f), colour->Packed(), weight, mode);
  return true;
}

bool IGraphics::PutPixel(const IColor* colour, int x, int y)
{
  if (!colour || !mDrawBitmap) return true;
  if (x < 0 || y < 0 || x >= mDrawBitmap->PixelWidth() || y >= mDrawBitmap->PixelHeight()) return true;
  LICE_pixel* px = mDrawBitmap->PixelData();
  if (px) px[size_t(x) + size_t(y) * size_t(mDrawBitmap->RowStride())] = colour->Packed();
  return true;
}

IColor IGraphics::ReadPixel(int x, int y)
{
  return IColor::FromPacked(ReadBitmapPixel(mDrawBitmap, x, y));
}

bool IGraphics::PaintVerticalLine(const IColor* colour, int x, int yLo, int yHi)
{
  if (!colour) return true;
  DrawLine(mDrawBitmap, x, yLo, x, yHi, colour->Packed(), 1.0f, LICE_BLIT_MODE_COPY, false);
  return true;
}

bool IGraphics::PaintHorizontalLine(const IColor* colour, int y, int xLo, int xHi)
{
  if (!colour) return true;
  DrawLine(mDrawBitmap, xLo, y, xHi, y, colour->Packed(), 1.0f, LICE_BLIT_MODE_COPY, false);
  return true;
}

bool IGraphics::PaintRectOutline(const IColor* colour, IRECT* rect)
{
  if (!colour || !rect) return true;
  PaintHorizontalLine(colour, rect->T, rect->L, rect->R);
  PaintHorizontalLine(colour, rect->B, rect->L, rect->R);
  PaintVerticalLine(colour, rect->L, rect->T, rect->B);
  PaintVerticalLine(colour, rect->R, rect->T, rect->B);
  return true;
}

bool IGraphics::PaintVerticalLineAt(const IColor* colour, IRECT* rect, float x)
{
  if (!rect) return true;
  const float f = std::min(1.0f, std::max(0.0f, x));
  return PaintVerticalLine(colour, rect->L + int(float(rect->W()) * f), rect->T, rect->B);
}

bool IGraphics::PaintHorizontalLineAt(const IColor* colour, IRECT* rect, float y)
{
  if (!rect) return true;
  const float f = std::min(1.0f, std::max(0.0f, y));
  return PaintHorizontalLine(colour, rect->B - int(float(rect->H()) * f), rect->L, rect->R);
}

bool IGraphics::PaintRadialLine(const IColor* colour, float cx, float cy, float angle, float rMin, float rMax,
                                IChannelBlend* blend, bool antiAlias)
{
  const float s = std::sin(angle), c = std::cos(angle);
  return PaintLine(colour, cx + s * rMin, cy - c * rMin, cx + s * rMax, cy - c * rMax, blend, antiAlias);
}

bool IGraphics::TextExtent(IText* text, const char* str, IRECT* rect)
{
  return PaintText(text, str, rect, true);
}

bool IGraphics::PaintText(IText* text, const char* str, IRECT* rect, bool measure)
{
  if (!str || !*str) return true;
  if (!text || !rect) return false;
  LICE_CachedFont* font = text->cachedFont ? static_cast<LICE_CachedFont*>(text->cachedFont) : FontForText(text);
  if (!font) return false;
  font->SetTextColor(text->colour.Packed());
  int flags = LICE_DT_NOCLIP;
  if (text->align == IText::kAlignCenter) flags |= LICE_DT_CENTER;
  if (text->align == IText::kAlignFar) flags |= LICE_DT_RIGHT;
  if (text->colour.A != 255) flags |= LICE_DT_USE_COLOR_ALPHA;
  if (measure)
  {
    LICE_TextRect m{0, 0, 0, 0};
    font->DrawText(nullptr, str, -1, &m, flags | LICE_DT_CALCRECT);
    const int width = m.right, height = m.bottom;
    switch (text->align)
    {
    case IText::kAlignNear: rect->R = rect->L + width; break;
    case IText::kAlignCenter:
      rect->L = int(double(rect->L + rect->R) * 0.5) - width / 2;
      rect->R = rect->L + width;
      break;
    case IText::kAlignFar: rect->L = rect->R - width; break;
    default: break;
    }
    rect->B = rect->T + height;
    return true;
  }
  LICE_TextRect r{rect->L, rect->T, rect->R, rect->B};
  font->DrawText(mDrawBitmap, str, -1, &r, flags);
  return true;
}

LICE_CachedFont* IGraphics::FontForText(IText* text)
{
  if (!text) return nullptr;
  if (LICE_CachedFont* cached = FontCache::Find(text))
  {
    text->cachedFont = cached;
    return cached;
  }
  // Every face name maps to the bundle's own font, so text looks the same on every machine.
  WDL_String fontPath;
  if (text->style == IText::kStyleBold) ResourceFilePath(&fontPath, "font-bold.ttf");
  if (fontPath.GetLength() == 0) ResourceFilePath(&fontPath, "font.ttf");

  LICE_FontDescription desc;
  desc.height = std::max(text->size, 2);
  desc.width = 0;
  desc.escapement = desc.orientation = text->orientation * 10;
  desc.weight = text->style == IText::kStyleBold ? 700 : 400;
  desc.italic = text->style == IText::kStyleItalic;
  desc.quality = text->quality == 0 ? 0 : (text->quality == 2 || text->quality == 3) ? 4 : 3;
  std::snprintf(desc.faceName, sizeof(desc.faceName), "%s", text->fontName);

  LICE_SystemFont* sys = CreateSystemFont(desc, fontPath.Get());
  if (!sys) return nullptr;
  auto* font = new LICE_CachedFont;
  font->AttachSystemFont(sys, LICE_FONT_FLAG_PRERENDER | LICE_FONT_FLAG_OWNS_SYSTEM_FONT);
  const int lineHeight = font->LineHeight();
  if (lineHeight > 0 && lineHeight != desc.height)
  {
    // Once more at the height that gives the asked line height, whatever that one measures.
    desc.height = int(double(desc.height) * desc.height / lineHeight + 0.5);
    sys = desc.height > 0 ? CreateSystemFont(desc, fontPath.Get()) : nullptr;
    if (!sys)
    {
      delete font;
      return nullptr;
    }
    font->AttachSystemFont(sys, LICE_FONT_FLAG_PRERENDER | LICE_FONT_FLAG_OWNS_SYSTEM_FONT);
  }
  FontCache::Add(text, font);
  text->cachedFont = font;
  return font;
}

// ---- painting ------------------------------------------------------------------------------

bool IGraphics::CollectDirtyArea(IRECT* area)
{
  if (area)
    for (int i = 0; i < mControls.GetSize(); ++i)
    {
      IControl* c = mControls.Get(i);
      if (c->CheckDirty()) *area = area->Union(c->GetRECT());
    }
  if (mTickCounter++ > 0)
  {
    TickControls();
    mTickCounter = 0;
  }
  return true;
}

void IGraphics::TickControls()
{
  for (int i = 0; i < mControls.GetSize(); ++i) mControls.Get(i)->Tick();
}

namespace
{
// The painting's own overlap test (the area's right and bottom edges included).
bool AreaMeets(const IRECT& area, const IRECT& r)
{
  return area.R >= r.L && area.L < r.R && area.B >= r.T && area.T < r.B;
}

// Marked drawn first: a value arriving while the control paints sets dirty again after
// this, so the next frame paints it.
void PaintOne(IControl* c, IGraphics* g)
{
  c->MarkDrawn();
  c->DrawControl(g);
}
} // namespace

bool IGraphics::PaintArea(IRECT* area)
{
  EnsureGLLoader();
  WDL_MutexLock lock(&mMutex);
  const int n = mControls.GetSize();
  if (n == 0) return true;
  const IRECT a = area ? *area : IRECT();
  if (mStrictPainting)
  {
    mClipRect = a;
    for (int i = 0; i < n; ++i)
    {
      IControl* c = mControls.Get(i);
      if (c->IsHidden() || a.Empty() || c->GetRECT().Empty() || !AreaMeets(a, c->GetRECT())) continue;
      PaintOne(c, this);
    }
  }
  else
  {
    IControl* background = mControls.Get(0);
    if (background->CheckDirty())
    {
      mClipRect = background->GetRECT();
      PaintOne(background, this);
      for (int j = 1; j < n; ++j)
        if (!mControls.Get(j)->IsHidden()) PaintOne(mControls.Get(j), this);
    }
    else
      for (int i = 1; i < n; ++i)
      {
        IControl* ci = mControls.Get(i);
        if (!ci->CheckDirty()) continue;
        mClipRect = ci->GetRECT();
        ci->MarkDrawn();
        for (int j = 0; j < n; ++j)
        {
          IControl* cj = mControls.Get(j);
          if (cj->IsHidden()) continue;
          if (j == i || (!cj->GetRECT().Empty() && AreaMeets(cj->GetRECT(), mClipRect))) cj->DrawControl(this);
        }
      }
  }
  IRECT presented = a;
  const bool result = PresentFrame(&presented, false);
  CompositeToWindow(&presented, true);
  CompositeGLOverlays(&presented, true);
  return result;
}

bool IGraphics::CompositeToWindow(IRECT* area, bool update)
{
  (void)area;
  (void)update;
  return true;
}

bool IGraphics::CompositeGLOverlays(IRECT* ignored, bool draw)
{
  (void)ignored;
  (void)draw;
  return false;
}

void IGraphics::SetStrictPainting(bool strict)
{
  mStrictPainting = strict;
  MarkAllControlsDirty();
}

void IGraphics::ReleaseGLResources()
{
  delete mGLComposite;
  mGLComposite = nullptr;
  for (int i = 0; i < mControls.GetSize(); ++i) mControls.Get(i)->ReleaseGL();
}

// ---- input ---------------------------------------------------------------------------------

int IGraphics::ControlIndexAt(int x, int y, bool mouseOver)
{
  if (mCapture >= 0 && mCapture < mControls.GetSize()) return mCapture;
  for (int i = mControls.GetSize() - 1; i >= 0; --i)
  {
    IControl* c = mControls.Get(i);
    if (c->IsHidden() || c->IsMouseTransparent()) continue;
    if (c->IsGrayed() && !(mouseOver && c->MouseOverWhenGrayed())) continue;
    if (c->HitTest(x, y)) return i;
  }
  return -1;
}

void IGraphics::DispatchMouseDown(int x, int y, const MouseModifiers& mods)
{
  if (mMouseListener) mMouseListener->HandleMouseDown(x, y, mods);
  ResetMouseState();
  const int idx = ControlIndexAt(x, y, false);
  if (idx < 0) return;
  IControl* c = mControls.Get(idx);
  mCapture = idx;
  mLastMouseX = x;
  mLastMouseY = y;
  if (c->ParamIdx() >= 0 && mPlug) mPlug->BeginParamEdit(c->ParamIdx());
  c->HandleMouseDown(x, y, mods);
}

void IGraphics::DispatchMouseUp(int x, int y, const MouseModifiers& mods)
{
  if (mMouseListener) mMouseListener->HandleMouseUp(x, y, mods);
  const int idx = ControlIndexAt(x, y, false);
  ResetMouseState();
  if (idx < 0) return;
  IControl* c = mControls.Get(idx);
  c->HandleMouseUp(x, y, mods);
  if (c->ParamIdx() >= 0 && mPlug) mPlug->EndParamEdit(c->ParamIdx());
}

void IGraphics::DispatchMouseDrag(int x, int y, const MouseModifiers& mods)
{
  if (mCapture < 0 || mCapture >= mControls.GetSize()) return;
  if (x == mLastMouseX && y == mLastMouseY) return;
  const int dx = x - mLastMouseX, dy = y - mLastMouseY;
  mLastMouseX = x;
  mLastMouseY = y;
  mControls.Get(mCapture)->HandleMouseDrag(x, y, dx, dy, mods);
}

bool IGraphics::DispatchDoubleClick(int x, int y, const MouseModifiers& mods)
{
  if (mMouseListener) mMouseListener->HandleDoubleClick(x, y, mods);
  ResetMouseState();
  const int idx = ControlIndexAt(x, y, false);
  if (idx < 0) return false;
  IControl* c = mControls.Get(idx);
  if (c->DoubleClickAsSingle())
  {
    mCapture = idx;
    mLastMouseX = x;
    mLastMouseY = y;
    c->HandleMouseDown(x, y, mods);
    return true;
  }
  c->HandleDoubleClick(x, y, mods);
  return false;
}

void IGraphics::DispatchMouseWheel(int x, int y, const MouseModifiers& mods, float delta)
{
  if (mMouseListener) mMouseListener->HandleMouseWheel(x, y, mods, delta);
  const int idx = ControlIndexAt(x, y, false);
  if (idx >= 0) mControls.Get(idx)->HandleMouseWheel(x, y, mods, delta);
}

bool IGraphics::DispatchMouseOver(int x, int y, const MouseModifiers& mods)
{
  if (!mHandleMouseOver) return false;
  if (mMouseListener) mMouseListener->HandleMouseOver(x, y, mods);
  const int idx = ControlIndexAt(x, y, true);
  if (idx >= 0)
  {
    mLastMouseX = x;
    mLastMouseY = y;
    mControls.Get(idx)->HandleMouseOver(x, y, mods);
    if (mMouseOver >= 0 && mMouseOver != idx && mMouseOver < mControls.GetSize())
      mControls.Get(mMouseOver)->HandleMouseOut();
    mMouseOver = idx;
  }
  return mHandleMouseOver;
}

void IGraphics::DispatchMouseOut()
{
  if (mMouseListener) mMouseListener->HandleMouseOut();
  for (int i = 0; i < mControls.GetSize(); ++i) mControls.Get(i)->HandleMouseOut();
  mMouseOver = -1;
}

bool IGraphics::DispatchKey(int x, int y, int key, const MouseModifiers& mods)
{
  const int idx = ControlIndexAt(x, y, false);
  if (idx > 0 && mControls.Get(idx)->HandleKey(x, y, key, mods)) return true;
  return mKeyFallback ? mKeyFallback->HandleKey(x, y, key, mods) : false;
}

void IGraphics::DispatchDrop(const char* path)
{
  if (mDropTarget) mDropTarget->HandleDrop(path);
}

int IGraphics::ParamUnderMouse(int x, int y)
{
  const int idx = ControlIndexAt(x, y, false);
  mLastClickedParam = idx > 0 ? mControls.Get(idx)->ParamIdx() : -1;
  return mLastClickedParam;
}

int IGraphics::TakeLastClickedParam()
{
  const int p = mLastClickedParam;
  mLastClickedParam = -1;
  return p;
}
