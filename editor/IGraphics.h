// The editor's drawing surface: it owns the controls, keeps the 32-bit draw bitmap every
// control paints itself into, hands parameter values to the controls bound to them, and
// offers the controls drawing operations over the imaging kit.
//
// IGraphics is abstract: the operations that need the desktop (the view, panels, menus,
// text entry, the clipboard, the screen) are pure virtual and belong to the Linux
// surface. The bundle's resources are found here already (platform/os: the folder of the
// loaded shared object), and so are painting into the draw bitmap and the input dispatch;
// the OpenGL side of a frame (CompositeToWindow, CompositeGLOverlays, EnsureGLLoader) is
// a set of virtual steps that do nothing here and that the Linux surface fills in.
//
// Threads: everything runs on the editor's (the host's GUI) thread except ApplyParamValue,
// which the host's parameter thread and the audio thread call without any lock; it
// touches only the controls' atomic value and dirty fields. Lock order: the surface's
// mutex first, then the plug-in's.
#pragma once

#include "editor/IGraphicsCaches.h"
#include "framework/IEditorSurface.h"
#include "platform/base/WDL_Mutex.h"
#include "platform/base/WDL_PtrList.h"
#include "platform/base/WDL_String.h"
#include "platform/lice/LICE_Bitmap.h"

class IControl;
class IParam;
class IPlugBase;
class IPopupMenu;
class LICE_IFont;
class LICE_CachedFont;

// ---- shared records ---------------------------------------------------------------------

// A rectangle in editor pixels, y growing downwards; right and bottom are exclusive for
// hit tests. All four zero is the one empty rectangle.
struct IRECT
{
  int L = 0, T = 0, R = 0, B = 0;

  IRECT() = default;
  IRECT(int l, int t, int r, int b) : L(l), T(t), R(r), B(b) {}

  bool Empty() const { return L == 0 && T == 0 && R == 0 && B == 0; }
  int W() const { return R - L; }
  int H() const { return B - T; }
  bool Contains(int x, int y) const { return !Empty() && x >= L && x < R && y >= T && y < B; }
  // Right and bottom edges compare with >=: rectangles that only touch still intersect.
  bool Intersects(const IRECT& o) const
  {
    return !Empty() && !o.Empty() && R >= o.L && L < o.R && B >= o.T && T < o.B;
  }
  IRECT Intersect(const IRECT& o) const;
  // The union with an empty rectangle is the other one.
  IRECT Union(const IRECT& o) const;
  bool operator==(const IRECT& o) const { return L == o.L && T == o.T && R == o.R && B == o.B; }
  bool operator!=(const IRECT& o) const { return !(*this == o); }
};

struct IColor
{
  int A = 255, R = 0, G = 0, B = 0;

  IColor() = default;
  IColor(int a, int r, int g, int b) : A(a), R(r), G(g), B(b) {}
  // The kit's pixel word A<<24 | R<<16 | G<<8 | B, each component masked to 8 bits.
  LICE_pixel Packed() const { return LICE_RGBA(unsigned(R), unsigned(G), unsigned(B), unsigned(A)); }
  static IColor FromPacked(LICE_pixel p)
  {
    return IColor(int(LICE_GETA(p)), int(LICE_GETR(p)), int(LICE_GETG(p)), int(LICE_GETB(p)));
  }
  bool operator==(const IColor& o) const { return A == o.A && R == o.R && G == o.G && B == o.B; }
};

extern const IColor StockTransparent;
extern const IColor StockBlack;
extern const IColor StockGray;
extern const IColor StockWhite;
extern const IColor StockRed;
extern const IColor StockGreen;
extern const IColor StockBlue;
extern const IColor StockYellow;
extern const IColor StockOrange;
extern const IColor StockTextColor;       // = StockBlack
extern const IColor StockEntryBackground; // = StockWhite
extern const IColor StockEntryForeground; // = StockBlack

// How a drawing call combines with the draw bitmap.
struct IChannelBlend
{
  enum Method
  {
    kBlendAlpha = 0,    // copy with source alpha (also any value not listed)
    kBlendClobber = 1,  // plain copy, source alpha ignored
    kBlendAdd = 2,
    kBlendDodge = 3,
    kBlendMultiply = 4,
    kBlendOverlay = 5,
    kBlendHsvAdjust = 6
  };
  int method = kBlendAlpha;
  float weight = 1.0f; // opacity 0..1

  IChannelBlend() = default;
  IChannelBlend(int m, float w = 1.0f) : method(m), weight(w) {}
  // The kit's mode word for the method.
  static int KitMode(int method);
};

// A text style. The font is cached: the first text operation fills cachedFont from the
// process-wide FontCache, which owns it; copies of an IText share it.
struct IText
{
  enum Style { kStyleNormal = 0, kStyleBold = 1, kStyleItalic = 2 };
  enum Align { kAlignNear = 0, kAlignCenter = 1, kAlignFar = 2 };
  enum Quality { kQualityDefault = 0, kQualityNonAntiAliased = 1, kQualityAntiAliased = 2, kQualityClearType = 3 };

  char fontName[32] = "Monaco";
  int size = 10; // pixel height asked of the font
  IColor colour = IColor(255, 0, 0, 0);
  IColor entryBackground = IColor(255, 255, 255, 255);
  IColor entryForeground = IColor(255, 0, 0, 0);
  int style = kStyleNormal;
  int align = kAlignCenter;
  int orientation = 0; // degrees
  int quality = kQualityDefault;
  LICE_IFont* cachedFont = nullptr;

  IText() = default;
  IText(int size, const IColor& colour, const char* fontName = nullptr, int style = kStyleNormal,
        int align = kAlignCenter, int orientation = 0, int quality = kQualityDefault);
  void SetFontName(const char* name);
};

// A bitmap with its animation frames. The bitmap belongs to BitmapCache. Frames are
// numbered from 1; frame k of n starts at int((k - 1) * size / n + 0.5) along the strip.
struct FramedBitmap
{
  LICE_IBitmap* bitmap = nullptr;
  int W = 0; // whole image
  int H = 0;
  int N = 1; // frame count
  bool horizontal = false; // frames side by side instead of stacked

  FramedBitmap() = default;
  FramedBitmap(LICE_IBitmap* bm, int w, int h, int n, bool horiz)
    : bitmap(bm), W(w), H(h), N(n), horizontal(horiz) {}
  // One frame's height (stacked) or width (side by side); the whole size for N < 1.
  int FrameHeight() const { return N > 1 ? H / N : H; }
  int FrameWidth() const { return N > 1 ? W / N : W; }
};

struct MouseModifiers
{
  bool L = false, R = false, S = false, C = false, A = false, Cmd = false;

  MouseModifiers() = default;
  MouseModifiers(bool left, bool right, bool shift = false, bool control = false, bool option = false,
                 bool command = false)
    : L(left), R(right), S(shift), C(control), A(option), Cmd(command) {}
};

// The key code handed to controls.
typedef int EditorKey;
enum : int
{
  kEditorKeyModifiersOnly = -1,
  kEditorKeySpace = 0,
  kEditorKeyUp = 1,
  kEditorKeyDown = 2,
  kEditorKeyLeft = 3,
  kEditorKeyRight = 4,
  kEditorKeyDigit0 = 5,   // .. 14 for '9'
  kEditorKeyLetterA = 15, // .. 40 for 'Z'
  kEditorKeyOther = 41
};

// What PresentFrame is asked to show; painting presents the area it has just painted.
// The OpenGL surface presents through its compositing and reads neither.
enum class PresentScope : bool
{
  kPaintedArea = false,
  kWholeView = true
};

// ---- the surface ------------------------------------------------------------------------

class IGraphics : public IEditorSurface
{
public:
  // fps <= 0 becomes 25. No draw bitmap yet: AllocateDrawBitmaps makes it on attach.
  IGraphics(IPlugBase* plug, int width, int height, int fps = 0);
  ~IGraphics() override;
  IGraphics(const IGraphics&) = delete;
  IGraphics& operator=(const IGraphics&) = delete;

  // ---- virtual operations (those without a body belong to the Linux surface) ----------
  virtual bool TextExtent(IText* text, const char* str, IRECT* rect);
  virtual void FinishTextEntry() = 0;
  // Under the surface mutex: new size, mouse state reset, every control deleted, new draw
  // bitmaps, then the plug-in asks the host for the new window size. The caller rebuilds
  // the controls.
  void ChangeSize(int width, int height) override;
  virtual bool IsViewOpen() { return NativeView() != nullptr; }
  virtual const char* BackendName() { return ""; }
  // Buttons by type: 4 yes/no, 3 yes/no/cancel, 1 OK/cancel, else OK. Answers 1 for the
  // default button, 7 for the alternate, 2 for the other, 0 otherwise.
  virtual int ShowAlert(const char* text, const char* caption, int type) = 0;
  virtual IPopupMenu* RunPopupMenu(IPopupMenu* menu, IRECT* rect) = 0;
  virtual void OpenTextEntry(IControl* control, IText* text, IRECT* rect, const char* initialText,
                             IParam* param) = 0;
  virtual void HostExecutablePath(WDL_String* out) = 0;
  virtual void BundleFolderPath(WDL_String* out) = 0;
  virtual void DesktopFolderPath(WDL_String* out) = 0;
  // The file of that name at the top of the bundle's resource folder (directories in
  // fileName are ignored); out is left unchanged when there is none.
  virtual void ResourceFilePath(WDL_String* out, const char* fileName);
  // The resource folder without a trailing "/", found through its marker "dummy.txt";
  // the empty text when the marker is missing.
  virtual void ResourceFolderPath(WDL_String* out);
  virtual void AppDataFolderPath(WDL_String* out, bool system) = 0;
  virtual void MusicFolderPath(WDL_String* out) = 0;
  virtual void AskForFile(WDL_String* file, int action, WDL_String* folder, const char* extensions) = 0;
  virtual bool AskForColor(int* r, int* g, int* b, const char* prompt) = 0;
  virtual bool OpenLink(const char* url) = 0;
  void* OpenView(void* parentView) override = 0;
  virtual int SpareQuery() { return 0; }
  virtual void OpenInHostWindow(void* hostWindow) { (void)hostWindow; }
  virtual void CloseHostWindow() {}
  void CloseView() override = 0;
  virtual void* NativeView() = 0;
  virtual bool ClipboardText(WDL_String* out) = 0;
  virtual void ConcealCursor() {}
  virtual void RevealCursor() {}
  virtual void RefreshTooltips() = 0;
  virtual bool PresentFrame(IRECT* area, PresentScope scope) = 0;
  virtual bool ScreenSize(int* width, int* height) = 0;
  // A PNG of the bundle's resource folder (only names ending in ".png", any case), or
  // null with a trace on stderr when it is missing or unreadable. The id is the cache key
  // and is not used here.
  virtual LICE_IBitmap* LoadBitmapResource(int id, const char* name);

  // The OpenGL steps of a frame; the surface without a view has no OpenGL and does nothing.
  // Runs GLEW's loader once for this surface (mGLLoaderDone), with the view's context current.
  virtual void EnsureGLLoader() {}
  // Brings the draw bitmap's area into the composite texture and draws it into the window.
  virtual bool CompositeToWindow(IRECT* area, bool update);
  // Draws every control's own GPU image over it; true when there was at least one.
  virtual bool CompositeGLOverlays(IRECT* ignored, bool draw);

  // ---- IEditorSurface ---------------------------------------------------------------
  // Takes no lock (see the file comment). A plain value is normalised through the
  // parameter first; an index without a parameter does nothing.
  void ApplyParamValue(int paramIdx, bool isNormalized, double value) override;
  int Width() const override { return mWidth; }
  int Height() const override { return mHeight; }
  // New draw bitmap (width x height) and an empty scratch bitmap, replacing any old ones.
  void AllocateDrawBitmaps() override;

  // ---- controls -----------------------------------------------------------------------
  void ResetMouseState();
  // Ownership passes to the surface; returns the control's index.
  int AddControl(IControl* control);
  void SetBackgroundControl(IControl* control); // inserted at index 0
  // The bitmap as control 0, plain copy (the background must be opaque).
  void SetBackgroundBitmap(int id, const char* name);
  // A panel of the colour over the whole editor, as control 0 (blend {0, 1.0}).
  void SetBackgroundColor(IColor colour);
  void DetachControl(IControl* control); // removed, not deleted
  void SetKeyFallback(IControl* control);   // owned from then on
  void SetDropTarget(IControl* control);    // owned from then on
  void SetMouseListener(IControl* control); // not owned
  int NControls() const { return mControls.GetSize(); }
  IControl* GetControl(int idx) const { return mControls.Get(idx); }
  IPlugBase* GetPlug() const { return mPlug; }
  int FPS() const { return mFPS; }

  // ---- bitmaps ------------------------------------------------------------------------
  // From BitmapCache by id, else loaded and cached. A failed load gives {null, 0, 0} and
  // caches nothing, so a later fetch tries again.
  FramedBitmap FetchBitmap(int id, const char* name, int frames = 1, bool horizontal = false);
  void KeepBitmap(LICE_IBitmap* bitmap); // BitmapCache owns it from then on (id -1)
  void DropBitmap(LICE_IBitmap* bitmap); // removed from BitmapCache and deleted

  // ---- parameters to controls ---------------------------------------------------------
  void SyncControlsWithParams();
  void ApplyUserValueToParam(int paramIdx, double normalized);
  void SetControlValueAt(int controlIdx, double normalized);
  void HideParamControls(int paramIdx, bool hide);
  void GrayParamControls(int paramIdx, bool gray);
  void ClampParamControls(int paramIdx, double lo, double hi, bool isNormalized);
  void MarkAllControlsDirty();
  void TooltipsFromParamNames();
  // Offers the parameter's value for editing: an enumerated parameter, or a bool with display
  // texts, with a pop-up menu of its display texts (the current one checked; the chosen
  // item's index is the plain value applied); any other with a text field.
  void AskForParamValue(IControl* control, IParam* param, IRECT* rect);
  // The text a text field ended with, applied through the control to the plug-in.
  void ApplyTypedValue(IControl* control, IParam* param, const char* text);
  // The text field the surface opened for the control, and its end: the typed text (null
  // when the edit was abandoned). A field opened by a press takes over the press's edit
  // gesture, which then ends with the field instead of with the release; a field opened
  // without one gets its own around the typed value. Either way the host sees one begin
  // and one end.
  void TextEntryOpened(IControl* control);
  void TextEntryEnded(IControl* control, IParam* param, const char* text);

  // ---- drawing (into the draw bitmap; see LICE_Draw.h for the kit's rules) ------------
  // Clipped to the clip rectangle; the source rectangle starts at (srcX, srcY).
  bool PaintBitmap(FramedBitmap* bitmap, IRECT* dest, int srcX, int srcY, IChannelBlend* blend = nullptr);
  // Frame numbers start at 1; 0 and below show the first frame.
  bool PaintBitmapFrame(FramedBitmap* bitmap, IRECT* dest, int frame, IChannelBlend* blend = nullptr);
  bool PaintRotatedBitmap(FramedBitmap* bitmap, int centreX, int centreY, double angle, int yOffset,
                          IChannelBlend* blend = nullptr);
  // Knob from three images of base's size; angle in degrees.
  bool PaintRotatedMask(FramedBitmap* base, FramedBitmap* mask, FramedBitmap* top, int x, int y,
                        double angle, IChannelBlend* blend = nullptr);
  FramedBitmap ScaledBitmapCopy(FramedBitmap* source, int w, int h);
  FramedBitmap CroppedBitmapCopy(FramedBitmap* source, IRECT* r);
  LICE_pixel* DrawBitmapPixels();

  bool PaintLine(const IColor* colour, float x1, float y1, float x2, float y2,
                 IChannelBlend* blend = nullptr, bool antiAlias = false);
  // Angles in radians, 0 up, clockwise.
  bool PaintArc(const IColor* colour, float cx, float cy, float r, float minAngle, float maxAngle,
                IChannelBlend* blend = nullptr, bool antiAlias = false);
  bool PaintCircle(const IColor* colour, float cx, float cy, float r, IChannelBlend* blend = nullptr,
                   bool antiAlias = false);
  bool PaintRoundedRect(const IColor* colour, IRECT* rect, IChannelBlend* blend, int cornerRadius,
                        bool antiAlias = false);
  bool PaintFilledRoundedRect(const IColor* colour, IRECT* rect, IChannelBlend* blend,
                              int cornerRadius, bool antiAlias = false);
  bool PaintFilledRect(const IColor* colour, IRECT* rect, IChannelBlend* blend = nullptr);
  bool PaintFilledCircle(const IColor* colour, int cx, int cy, float r, IChannelBlend* blend = nullptr,
                         bool antiAlias = false);
  bool PaintFilledTriangle(const IColor* colour, int x1, int y1, int x2, int y2, int x3, int y3,
                           IChannelBlend* blend = nullptr);
  bool PaintFilledPolygon(const IColor* colour, const int* x, const int* y, int count,
                          IChannelBlend* blend = nullptr);
  bool PaintPoint(const IColor* colour, float x, float y, IChannelBlend* blend = nullptr);
  // Stores the packed colour unblended; a point outside the draw bitmap does nothing.
  bool PutPixel(const IColor* colour, int x, int y);
  IColor ReadPixel(int x, int y); // 0, 0, 0, 0 outside
  bool PaintVerticalLine(const IColor* colour, int x, int yLo, int yHi);
  bool PaintHorizontalLine(const IColor* colour, int y, int xLo, int xHi);
  bool PaintRectOutline(const IColor* colour, IRECT* rect);
  bool PaintVerticalLineAt(const IColor* colour, IRECT* rect, float x);
  bool PaintHorizontalLineAt(const IColor* colour, IRECT* rect, float y); // y measured up from B
  bool PaintRadialLine(const IColor* colour, float cx, float cy, float angle, float rMin, float rMax,
                       IChannelBlend* blend = nullptr, bool antiAlias = false);

  // Draws (or, measuring, fits rect to) the text; false only when no font can be made.
  bool PaintText(IText* text, const char* str, IRECT* rect, bool measure = false);
  // Every font name maps to the bundle's DejaVu Sans: "font-bold.ttf" for the bold style
  // (when present), else "font.ttf".
  LICE_CachedFont* FontForText(IText* text);
  // The bundle's font file for the style (out unchanged when there is none).
  void FontFileForText(const IText* text, WDL_String* out);

  // ---- painting and input (on the editor's thread) ------------------------------------
  // Joins the rectangles of the dirty controls into area; every second call ticks the
  // controls. Always true.
  bool CollectDirtyArea(IRECT* area);
  void TickControls();
  // Repaints the controls that meet area, in list order, into the draw bitmap, then runs
  // the OpenGL steps. A control is marked drawn before it paints, so a value handed over
  // by another thread while it paints leaves it dirty for the next frame.
  bool PaintArea(IRECT* area);
  void SetStrictPainting(bool strict);
  // Deletes the composite bitmap and drops every control's OpenGL objects (the view's
  // context must be current).
  void ReleaseGLResources();

  int ControlIndexAt(int x, int y, bool mouseOver = false);
  void DispatchMouseDown(int x, int y, const MouseModifiers& mods);
  void DispatchMouseUp(int x, int y, const MouseModifiers& mods);
  void DispatchMouseDrag(int x, int y, const MouseModifiers& mods);
  bool DispatchDoubleClick(int x, int y, const MouseModifiers& mods);
  void DispatchMouseWheel(int x, int y, const MouseModifiers& mods, float delta);
  bool DispatchMouseOver(int x, int y, const MouseModifiers& mods);
  void DispatchMouseOut();
  bool DispatchKey(int x, int y, int key, const MouseModifiers& mods);
  void DispatchDrop(const char* path);
  int ParamUnderMouse(int x, int y);
  int TakeLastClickedParam();
  // The parameter whose edit gesture (begin-edit sent, end-edit due) is open, or -1.
  int OpenEditParam() const { return mEditParam; }

  // ---- state for the surface's subclasses and tests -----------------------------------
  WDL_Mutex& GetMutex() { return mMutex; }
  LICE_IBitmap* GetDrawBitmap() const { return mDrawBitmap; }
  const IRECT& ClipRect() const { return mClipRect; }
  void SetClipRect(const IRECT& r) { mClipRect = r; }
  bool StrictPainting() const { return mStrictPainting; }
  int CaptureIndex() const { return mCapture; }
  int MouseOverIndex() const { return mMouseOver; }
  void SetMouseOverHandling(bool on) { mHandleMouseOver = on; }
  bool TooltipsEnabled() const { return mTooltips; }

protected:
  // The press's capture of control idx at (x, y) and its begin-edit (after ending a gesture
  // left open).
  void CaptureForGesture(int idx, int x, int y);
  void BeginEditGesture(IControl* control);
  void EndEditGesture();

  WDL_Mutex mMutex; // recursive: held while painting and resizing
  WDL_PtrList<IControl> mControls;
  IPlugBase* mPlug = nullptr;
  IRECT mClipRect;
  bool mCursorHidden = false;
  int mSavedCursorX = -1, mSavedCursorY = -1;
  LICE_IBitmap* mDrawBitmap = nullptr;
  LICE_IBitmap* mScratchBitmap = nullptr;
  int mWidth = 0, mHeight = 0;
  int mFPS = 25;
  int mTickCounter = 0; // 0..1: controls tick on every second collection
  int mCapture = -1;
  int mMouseOver = -1;
  int mLastMouseX = 0, mLastMouseY = 0;
  int mLastClickedParam = -1;
  // Edit gestures: the parameter a press sent the begin-edit for (ended by the release),
  // and the one an open text field took over (ended with the field); -1 for none.
  int mEditParam = -1;
  int mEntryEditParam = -1;
  bool mHandleMouseOver = false;
  bool mStrictPainting = true;
  bool mTooltips = false;
  IControl* mKeyFallback = nullptr;
  IControl* mDropTarget = nullptr;
  IControl* mMouseListener = nullptr;
  // Owned. The composite texture's bitmap (a LICE_GL_SysBitmap), made by the Linux
  // surface's CompositeToWindow when missing; deleted by ReleaseGLResources.
  LICE_IBitmap* mGLComposite = nullptr;
  bool mGLLoaderDone = false;
};
