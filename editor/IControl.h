// The base of every editor control: a rectangle of the editor that paints itself into the
// surface's draw bitmap, takes the surface's mouse and key events, and may be bound to one
// plug-in parameter, whose normalised value (0..1) it holds.
//
// Threads: the editor's thread runs input, painting, MarkDrawn and Tick. ApplyPlugValue
// also runs on the host's parameter thread and, for the gain meter, on the audio thread
// (through IGraphics::ApplyParamValue, without a lock), so the value, dirty and
// redraw-again fields are atomics; everything else is touched only by the editor's thread.
#pragma once

#include "editor/IGraphics.h"
#include "platform/base/WDL_String.h"
#include "platform/base/WDL_TypedBuf.h"

#include <atomic>
#include <cstdint>

class LICE_GLBitmap;

class IControl
{
public:
  struct AuxParam
  {
    double value = 0.0; // normalised
    int paramIdx = -1;
  };

  IControl(IPlugBase* plug, IRECT rect, int paramIdx = -1, IChannelBlend blend = IChannelBlend());
  virtual ~IControl();
  IControl(const IControl&) = delete;
  IControl& operator=(const IControl&) = delete;

  // ---- virtual operations, slot order -------------------------------------------------
  // Records the click time; Alt resets to the default (pushed to the plug-in); the right
  // button (or command-click) opens the value prompt.
  virtual void HandleMouseDown(int x, int y, const MouseModifiers& mods);
  virtual void HandleMouseUp(int x, int y, const MouseModifiers& mods);
  virtual void HandleMouseDrag(int x, int y, int dx, int dy, const MouseModifiers& mods);
  // Within 250 ms of the last click: reset to the default, true. Later: a mouse down, false.
  virtual bool HandleDoubleClick(int x, int y, const MouseModifiers& mods);
  virtual void HandleMouseWheel(int x, int y, const MouseModifiers& mods, double delta);
  virtual bool HandleKey(int x, int y, EditorKey key, const MouseModifiers& mods);
  virtual void HandleMouseOver(int x, int y, const MouseModifiers& mods);
  virtual void HandleMouseOut();
  // Paints the control into the surface's draw bitmap (editor thread, surface mutex held).
  virtual bool DrawControl(IGraphics* graphics) = 0;
  // A GPU-backed image to composite over the control's rectangle, or null.
  virtual LICE_GLBitmap* RenderGL(bool draw) = 0;
  // Drops the control's OpenGL objects (the view's context is current).
  virtual void ReleaseGL() = 0;
  virtual void HandleDrop(const char* path);
  // A value from the plug-in or the host: stored and marked for two frames, never pushed
  // back. The first value a control receives also becomes its default.
  virtual void ApplyPlugValue(double normalized);
  // A value the user chose in a prompt: stored, marked and pushed to the plug-in.
  virtual void ApplyUserValue(double normalized);
  virtual void ApplyEnteredText(const char* text);
  virtual void SetHidden(bool hidden);
  virtual void SetGrayed(bool grayed); // blend weight 0.25 while grayed, 1.0 otherwise
  virtual void SetMouseTransparent(bool transparent);
  virtual bool HitTest(int x, int y);
  // Clamps the value, marks the control dirty and, with push, hands the value to the
  // plug-in (SetParameterFromGUI) and refreshes the linked displays.
  virtual void MarkChanged(bool pushToPlug);
  // dirty := redraw-again, redraw-again := false. The surface calls it just before the
  // control paints, so a change arriving during the painting is never lost.
  virtual void MarkDrawn();
  virtual bool CheckDirty() { return mDirty.load(); }
  virtual void Tick() {}
  virtual void ApplyAuxPlugValue(int auxIdx, double normalized);
  // Text controls show the given text (linked value and name displays); others ignore it.
  virtual void ReplaceText(const char* text) { (void)text; }

  // ---- non-virtual operations ---------------------------------------------------------
  void AskForValue();
  void AskForValueInRect(IRECT* rect);
  AuxParam* AuxParamAt(int idx) { return mAuxParams.Get() + idx; } // idx must be valid
  int AuxParamIndex(int paramIdx) const;
  int NAuxParams() const { return mAuxParams.GetSize(); }
  void AddAuxParam(int paramIdx);
  void PushAuxParamsToPlug();
  // The plug-in's parameter at the control's index; null without one.
  IParam* BoundParam() const;

  // ---- fields -------------------------------------------------------------------------
  IPlugBase* Plug() const { return mPlug; }
  const IRECT& GetRECT() const { return mRect; }
  const IRECT& GetTargetRECT() const { return mTargetRect; }
  void SetTargetRECT(const IRECT& r) { mTargetRect = r; }
  int ParamIdx() const { return mParamIdx; }
  double GetValue() const { return mValue.load(); }
  double GetDefaultValue() const { return mDefaultValue; }
  void SetDefaultValue(double normalized) { mDefaultValue = normalized; }
  void SetClamp(double lo, double hi)
  {
    mClampLo = lo;
    mClampHi = hi;
  }
  double ClampLo() const { return mClampLo; }
  double ClampHi() const { return mClampHi; }
  bool IsDirty() const { return mDirty.load(); }
  bool RedrawAgain() const { return mRedrawAgain.load(); }
  void SetRedrawAgain(bool again) { mRedrawAgain.store(again); }
  bool IsHidden() const { return mHidden; }
  bool IsGrayed() const { return mGrayed; }
  bool IsMouseTransparent() const { return mMouseTransparent; }
  bool MouseOverWhenGrayed() const { return mMouseOverWhenGrayed; }
  void SetMouseOverWhenGrayed(bool on) { mMouseOverWhenGrayed = on; }
  bool DoubleClickAsSingle() const { return mDoubleClickAsSingle; }
  void SetDoubleClickAsSingle(bool on) { mDoubleClickAsSingle = on; }
  bool PromptDisabled() const { return mPromptDisabled; }
  void SetPromptDisabled(bool disabled) { mPromptDisabled = disabled; }
  int TextEntryLength() const { return mTextEntryLength; }
  void SetTextEntryLength(int n) { mTextEntryLength = n; }
  IText* GetText() { return &mText; }
  void SetText(const IText& text) { mText = text; }
  const IChannelBlend& GetBlend() const { return mBlend; }
  IChannelBlend* Blend() { return &mBlend; }
  // Text controls that show the bound parameter's value and label, or its name, after
  // each pushed change (not owned).
  void SetValueDisplay(IControl* display) { mValueDisplay = display; }
  void SetNameDisplay(IControl* display) { mNameDisplay = display; }
  void SetTooltip(const char* text) { mTooltip.Set(text); }
  const char* Tooltip() const { return mTooltip.Get(); }
  uint64_t LastClickTimeMs() const { return mLastClickMs; }
  void SetLastClickTimeMs(uint64_t ms) { mLastClickMs = ms; }

protected:
  // The editor surface of the control's plug-in, or null before it is attached.
  IGraphics* Graphics() const;
  void SetValue(double normalized) { mValue.store(normalized); }
  void SetDirty(bool dirty) { mDirty.store(dirty); }
  void SetRECT(const IRECT& r) { mRect = r; }

  int mTextEntryLength = 8;
  IText mText;
  IPlugBase* mPlug;
  IRECT mRect;
  IRECT mTargetRect;
  int mParamIdx;
  WDL_TypedBuf<AuxParam> mAuxParams{4096};
  std::atomic<double> mValue{0.0};
  double mDefaultValue = -1.0;
  double mClampLo = 0.0;
  double mClampHi = 1.0;
  std::atomic<bool> mDirty{true};
  bool mHidden = false;
  bool mGrayed = false;
  std::atomic<bool> mRedrawAgain{false};
  bool mPromptDisabled = true;
  bool mDoubleClickAsSingle = false;
  bool mMouseOverWhenGrayed = false;
  bool mMouseTransparent = false;
  IChannelBlend mBlend;
  IControl* mValueDisplay = nullptr;
  IControl* mNameDisplay = nullptr;
  WDL_String mTooltip;
  uint64_t mLastClickMs = 0;
};
