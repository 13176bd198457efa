// The surface itself: construction and size, the control list, the bundle's resources and
// bitmaps, parameter values handed to the controls, and painting a frame. The caches, the
// drawing primitives and the input dispatch live in IGraphicsCaches.cpp,
// IGraphicsDrawing.cpp and IGraphicsInput.cpp.
#include "editor/IGraphics.h"

#include "editor/IBitmapControl.h"
#include "editor/IControl.h"
#include "editor/IPanelControl.h"
#include "editor/IPopupMenu.h"
#include "framework/IParam.h"
#include "framework/IPlugBase.h"
#include "framework/TextTimeUtils.h"
#include "platform/lice/LICE_Png.h"
#include "platform/os/Bundle.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>

namespace
{
// Looks at the last dot only, in any case: "knob.PNG" passes, "knob.png.bak" and a name without a
// dot do not. The name must not be null.
bool HasPngExtension(const char* name)
{
  const char* dot = std::strrchr(name, '.');
  return dot && strcasecmp(dot + 1, "png") == 0;
}
} // namespace

// ---- construction --------------------------------------------------------------------------

IGraphics::IGraphics(IPlugBase* plug, int width, int height, int fps)
  : mPlug(plug), mWidth(width), mHeight(height), mFPS(fps > 0 ? fps : 25)
{
}

// The key fallback and the drop target are owned apart from the list, so neither may also be in
// it, or it would be deleted twice. The mouse listener is not owned and is left alone. The
// controls go from the last to the first, each slot removed right after its control.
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
    // The plug-in's mutex too: the audio thread hands values to the controls (the meter's)
    // under it, and must not meet a control list being emptied. Surface first, then plug-in.
    WDL_MutexLock lock(&mMutex);
    WDL_MutexLock plugLock(mPlug ? &mPlug->GetMutex() : nullptr);
    // Set before AllocateDrawBitmaps runs below, because it sizes the draw bitmap from these two
    // fields.
    mWidth = width;
    mHeight = height;
    ResetMouseState();
    // This is an index into the list; kept, it would point at whichever new control later takes
    // that slot.
    mMouseOver = -1;
    mControls.Empty(true);
    delete mDrawBitmap;
    delete mScratchBitmap;
    // AllocateDrawBitmaps deletes both pointers itself, so they must be null here or the same
    // bitmaps would be deleted twice.
    mDrawBitmap = mScratchBitmap = nullptr;
    AllocateDrawBitmaps();
  }
  // Outside the block, so the two locks taken above are released before the plug-in reacts to the
  // new size.
  if (mPlug) mPlug->EditorResized(width, height);
}

int IGraphics::AddControl(IControl* control)
{
  mControls.Add(control);
  return mControls.GetSize() - 1;
}

// Inserting at 0 moves every control already in the list up by one, so an index returned earlier
// by AddControl is then one too low. An earlier background is not replaced; it moves to index 1.
void IGraphics::SetBackgroundControl(IControl* control)
{
  mControls.Insert(0, control);
}

void IGraphics::SetBackgroundBitmap(int id, const char* name)
{
  FramedBitmap bm = FetchBitmap(id, name, 1, false);
  mControls.Insert(0, new IBitmapControl(mPlug, 0, 0, -1, bm, IChannelBlend::kBlendClobber));
}

void IGraphics::SetBackgroundColor(IColor colour)
{
  // The panel takes the size the editor has now. ChangeSize deletes it with the other controls, so
  // a background has to be set again after a resize.
  mControls.Insert(0, new IPanelControl(mPlug, IRECT(0, 0, mWidth, mHeight), &colour));
}

void IGraphics::DetachControl(IControl* control)
{
  // After this the caller owns the control again; one that is not in the list is ignored.
  const int idx = mControls.Find(control);
  if (idx >= 0) mControls.Delete(idx, false);
}

void IGraphics::SetKeyFallback(IControl* control)
{
  // Setting the same control again must not delete it, since the pointer is stored just below.
  // Null deletes the old one and leaves none.
  if (mKeyFallback != control) delete mKeyFallback;
  mKeyFallback = control;
}

void IGraphics::SetDropTarget(IControl* control)
{
  if (mDropTarget != control) delete mDropTarget;
  mDropTarget = control;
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
  // ResourceFilePath leaves its output alone when it finds nothing, so a path still empty means
  // the file is missing.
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
  // The id alone is the key: a second name fetched under an id already cached gets the first
  // image, and its own file is never read.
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
  // By now the value is normalised, whichever form it came in, and the same number goes to every
  // control bound to the parameter.
  const int n = mControls.GetSize();
  for (int i = 0; i < n; ++i)
  {
    IControl* c = mControls.Get(i);
    if (!c) continue;
    if (c->ParamIdx() == paramIdx) c->ApplyPlugValue(value);
    // A control may follow the parameter as its main one, as an auxiliary one, or as both, so this
    // test does not depend on the one above. A negative index means no auxiliary binding.
    const int aux = c->AuxParamIndex(paramIdx);
    if (aux >= 0) c->ApplyAuxPlugValue(aux, value);
  }
}

// Each bound control sends its parameter's current value through ApplyParamValue, which walks the
// whole list again. Three controls on one parameter therefore each receive the value three times,
// which only repeats the same number. Auxiliary followers of that parameter are reached the same
// way.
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

// Goes through ApplyUserValue, as an edit by the user does, where ApplyParamValue uses
// ApplyPlugValue. Only main bindings are matched here, not auxiliary ones.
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
    // SetClamp gets normalised limits in both cases. When there is no parameter to convert with,
    // the method has already returned and the old limits stay.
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
  // A bool without display texts has nothing to list in a menu, so it goes to the text field like
  // a number.
  const bool menu = param->Type() == IParam::kTypeEnum ||
                    (param->Type() == IParam::kTypeBool && param->DisplayTextCount() > 0);
  if (menu)
  {
    // One item per value's display text, the current one checked; the chosen item's index is
    // the plain value.
    char current[IParam::kTextSize];
    // Asked for as display text, unlike the call for the text field below, so that the comparison
    // with each item's text can match.
    param->FormatValue(false, current, true, param->Value());
    IPopupMenu popup;
    for (int i = 0; i < param->DisplayTextCount(); ++i)
    {
      const char* text = param->DisplayTextFor(i);
      popup.AddItem(new IPopupMenuItem(text, nullptr,
                                       std::strcmp(text, current) == 0 ? IPopupMenuItem::kChecked : 0), -1);
    }
    // A null answer applies nothing and the parameter keeps its value. With the third item chosen,
    // index 2 is normalised and applied.
    if (IPopupMenu* chosen = RunPopupMenu(&popup, rect))
      control->ApplyUserValue(param->Normalize(double(chosen->GetChosenItemIdx())));
    return;
  }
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
    // Text that matches no display text leaves the value at 0, and that 0 is still applied below.
    if (text && param->ValueForDisplayText(text, &v)) value = v;
  }
  else
  {
    // The typed text in the C locale; only without one the C library's own reading.
    if (!ParseCLocaleNumber(text, &value)) value = text ? std::atof(text) : 0.0;
    // The field showed the negated value, so the sign is turned back: 6 typed for such a parameter
    // is stored as -6.
    if (param->NegateDisplay()) value = -value;
  }
  control->ApplyUserValue(param->Normalize(value));
}
// ---- painting ------------------------------------------------------------------------------

bool IGraphics::CollectDirtyArea(IRECT* area)
{
  // Without an area no control is asked whether it is dirty, but the tick count below still
  // advances. The rectangle is only ever enlarged, so the caller decides what it starts from.
  if (area)
    for (int i = 0; i < mControls.GetSize(); ++i)
    {
      IControl* c = mControls.Get(i);
      if (c->CheckDirty()) *area = area->Union(c->GetRECT());
    }
  // The first call sees 0 and only counts; the second sees 1, ticks and resets. At 25 collections
  // a second, controls tick about 12 times.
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

// Strict painting redraws what meets the given area. The other mode ignores the area when choosing
// controls and goes by their dirty state. Both draw in list order, so later controls end up on
// top, and both then present the given area. An empty list returns true without presenting
// anything.
bool IGraphics::PaintArea(IRECT* area)
{
  EnsureGLLoader();
  // ChangeSize takes the same mutex, so the list cannot be emptied by another thread halfway
  // through a frame.
  WDL_MutexLock lock(&mMutex);
  const int n = mControls.GetSize();
  if (n == 0) return true;
  // A null area becomes the empty rectangle: strict painting then draws no control, but the frame
  // is still presented.
  const IRECT a = area ? *area : IRECT();
  if (mStrictPainting)
  {
    mClipRect = a;
    for (int i = 0; i < n; ++i)
    {
      IControl* c = mControls.Get(i);
      // Touching counts as meeting: a control that starts at x = 100 is painted for an area whose
      // R is 100.
      if (c->IsHidden() || a.Empty() || c->GetRECT().Empty() || !AreaMeets(a, c->GetRECT())) continue;
      PaintOne(c, this);
    }
  }
  else
  {
    IControl* background = mControls.Get(0);
    // A dirty background would cover everything above it, so all visible controls are painted
    // again after it.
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
        // Only this control is marked. A neighbour redrawn below because it overlaps stays dirty
        // if it was, and gets a pass with its own clip rectangle.
        ci->MarkDrawn();
        // Starts from 0 so that the background and whatever lies beneath are restored first,
        // within the clip. A dirty control that is hidden is skipped here while those beneath it
        // are redrawn, which wipes it from the bitmap.
        for (int j = 0; j < n; ++j)
        {
          IControl* cj = mControls.Get(j);
          if (cj->IsHidden()) continue;
          if (j == i || (!cj->GetRECT().Empty() && AreaMeets(cj->GetRECT(), mClipRect))) cj->DrawControl(this);
        }
      }
  }
  // A copy, because the steps below take a pointer they could write through. Only PresentFrame's
  // answer is returned; those of the two compositing steps are dropped.
  IRECT presented = a;
  const bool result = PresentFrame(&presented, PresentScope::kPaintedArea);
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
  // The modes choose what to redraw differently, so everything is marked for repainting when the
  // mode is set.
  MarkAllControlsDirty();
}

void IGraphics::ReleaseGLResources()
{
  delete mGLComposite;
  // The destructor deletes this pointer too, so it must not keep the old address.
  mGLComposite = nullptr;
  for (int i = 0; i < mControls.GetSize(); ++i) mControls.Get(i)->ReleaseGL();
}
