/*
 * Moves a value between plug-in, user and painter. ApplyPlugValue and ApplyUserValue store it and
 * end in MarkChanged, which clamps it, sets the dirty flag and, for user changes, pushes it to the
 * plug-in and refreshes the linked displays. MarkDrawn then consumes the flags before a paint.
 * Values reach the plug-in only through MarkChanged(true) and PushAuxParamsToPlug, so changes
 * coming from the plug-in are not echoed back.
 */
#include "editor/IControl.h"

#include "framework/IParam.h"
#include "framework/IPlugBase.h"
#include "framework/TextTimeUtils.h"

#include <cstring>

namespace
{
// A second click this soon after the first (ms) is a double click.
constexpr uint64_t kDoubleClickMs = 250;
} // namespace

IControl::IControl(IPlugBase* plug, IRECT rect, int paramIdx, IChannelBlend blend)
  : mPlug(plug), mRect(rect), mTargetRect(rect), mParamIdx(paramIdx), mBlend(blend), mTooltip("")
{
  mText.colour = StockTextColor;
  mText.entryBackground = StockEntryBackground;
  mText.entryForeground = StockEntryForeground;
}

IControl::~IControl() = default;

IGraphics* IControl::Graphics() const
{
  // The result is null without a plug-in, without an editor, or when the editor is not an
  // IGraphics, so callers must test it.
  return mPlug ? dynamic_cast<IGraphics*>(mPlug->GetGUI()) : nullptr;
}

IParam* IControl::BoundParam() const
{
  if (!mPlug || mParamIdx < 0 || mParamIdx >= mPlug->NParams()) return nullptr;
  return mPlug->GetParam(mParamIdx);
}

void IControl::HandleMouseDown(int x, int y, const MouseModifiers& mods)
{
  (void)x;
  (void)y;
  mLastClickMs = uint64_t(WallClockMs());
  // A negative default means none is known yet, and Alt then resets nothing.
  if (mods.A && mDefaultValue >= 0.0)
  {
    SetValue(mDefaultValue);
    MarkChanged(true);
  }
  if (mods.R) AskForValue();
}

void IControl::HandleMouseUp(int x, int y, const MouseModifiers& mods)
{
  (void)x;
  (void)y;
  (void)mods;
}

void IControl::HandleMouseDrag(int x, int y, int dx, int dy, const MouseModifiers& mods)
{
  (void)x;
  (void)y;
  (void)dx;
  (void)dy;
  (void)mods;
}

bool IControl::HandleDoubleClick(int x, int y, const MouseModifiers& mods)
{
  const uint64_t now = uint64_t(WallClockMs());
  // If the clock was set back, the unsigned difference wraps to a huge number and the click counts
  // as a late one.
  const uint64_t elapsed = now - mLastClickMs;
  mLastClickMs = now;
  if (elapsed > kDoubleClickMs)
  {
    // The call is virtual, so a slow second click runs the derived class's own click, such as the
    // toggle of IButtonControl.
    HandleMouseDown(x, y, mods);
    return false;
  }
  if (mDefaultValue >= 0.0)
  {
    SetValue(mDefaultValue);
    MarkChanged(true);
  }
  return true;
}

void IControl::HandleMouseWheel(int x, int y, const MouseModifiers& mods, double delta)
{
  (void)x;
  (void)y;
  (void)mods;
  (void)delta;
}

bool IControl::HandleKey(int x, int y, EditorKey key, const MouseModifiers& mods)
{
  (void)x;
  (void)y;
  (void)key;
  (void)mods;
  return false;
}

void IControl::HandleMouseOver(int x, int y, const MouseModifiers& mods)
{
  (void)x;
  (void)y;
  (void)mods;
}

void IControl::HandleMouseOut() {}

void IControl::HandleDrop(const char* path)
{
  (void)path;
}

void IControl::ApplyPlugValue(double normalized)
{
  // The first value becomes the default that Alt and double click restore, unless SetDefaultValue
  // has already given a non-negative one.
  if (mDefaultValue < 0.0)
  {
    SetValue(normalized);
    mDefaultValue = normalized;
  }
  if (normalized == mValue.load()) return;
  // Value first, then the flags: a painter that finds the flag reads the new value.
  SetValue(normalized);
  MarkChanged(false);
  mRedrawAgain.store(true);
}

void IControl::ApplyUserValue(double normalized)
{
  // Choosing the value already held neither repaints nor reaches the plug-in.
  if (normalized == mValue.load()) return;
  SetValue(normalized);
  MarkChanged(true);
  mRedrawAgain.store(true);
}

void IControl::ApplyEnteredText(const char* text)
{
  (void)text;
}

void IControl::SetHidden(bool hidden)
{
  mHidden = hidden;
  mRedrawAgain.store(true);
  MarkChanged(false);
}

void IControl::SetGrayed(bool grayed)
{
  mGrayed = grayed;
  mBlend.weight = grayed ? 0.25f : 1.0f;
  MarkChanged(false);
}

void IControl::SetMouseTransparent(bool transparent)
{
  mMouseTransparent = transparent;
}

bool IControl::HitTest(int x, int y)
{
  // Tests the target rectangle, not the painted one; the two can differ, as in
  // IBitmapOverlayControl.
  return mTargetRect.Contains(x, y);
}

void IControl::MarkChanged(bool pushToPlug)
{
  const double v = mValue.load();
  // Callers may store a value out of range and rely on this: with limits 0 and 1, 1.3 becomes 1
  // and -0.2 becomes 0. A NaN fails both comparisons and becomes mClampHi.
  SetValue(v < mClampLo ? mClampLo : (v < mClampHi ? v : mClampHi));
  mDirty.store(true);
  if (!pushToPlug || !mPlug || mParamIdx < 0) return;
  // The displays below take their text from the parameter, not from mValue, so the push has to
  // come first.
  mPlug->SetParameterFromGUI(mParamIdx, mValue.load());
  IParam* param = BoundParam();
  if (!param) return;
  if (mValueDisplay)
  {
    char value[IParam::kTextSize];
    param->FormatValue(false, value, true, param->Value());
    WDL_String display;
    display.Set(value, 32);
    display.Append(" ");
    display.Append(param->LabelText(), 32);
    mValueDisplay->ReplaceText(display.Get());
  }
  if (mNameDisplay) mNameDisplay->ReplaceText(param->NameText());
}

void IControl::MarkDrawn()
{
  // After ApplyPlugValue both flags are set: the first call leaves the control dirty, the second
  // clears it, which gives two paints. The exchange reads and clears in one step, so a flag set by
  // another thread is not lost between them.
  mDirty.store(mRedrawAgain.exchange(false));
}

void IControl::ApplyAuxPlugValue(int auxIdx, double normalized)
{
  // auxIdx is a position in mAuxParams, not a parameter index; AuxParamIndex converts. AuxParamAt
  // does no range check, so it is done here.
  if (auxIdx < 0 || auxIdx >= mAuxParams.GetSize()) return;
  AuxParam* aux = AuxParamAt(auxIdx);
  if (normalized == aux->value) return;
  aux->value = normalized;
  MarkChanged(false);
  mRedrawAgain.store(true);
}

void IControl::AskForValue()
{
  if (mParamIdx < 0 || mPromptDisabled) return;
  IParam* param = BoundParam();
  if (!param) return;
  IRECT prompt = mRect;
  // A parameter with display texts gets the control's whole rectangle; others get a box 90 by 16
  // around its middle. For (100, 40, 200, 80) that is (105, 52, 195, 68).
  if (param->DisplayTextCount() <= 0)
  {
    const int cx = int(float(mRect.L + mRect.R) * 0.5f);
    const int cy = int(float(mRect.T + mRect.B) * 0.5f);
    prompt = IRECT(cx - 45, cy - 8, cx + 45, cy + 8);
  }
  AskForValueInRect(&prompt);
}

void IControl::AskForValueInRect(IRECT* rect)
{
  // The checks of AskForValue are repeated because this can also be called directly.
  if (mParamIdx < 0 || mPromptDisabled || !rect) return;
  IParam* param = BoundParam();
  IGraphics* graphics = Graphics();
  if (!param) return;
  if (graphics) graphics->AskForParamValue(this, param, rect);
  mRedrawAgain.store(true);
}

int IControl::AuxParamIndex(int paramIdx) const
{
  // Adding does not check for duplicates; the first entry with the index wins.
  for (int i = 0; i < mAuxParams.GetSize(); ++i)
    if (mAuxParams.Get()[i].paramIdx == paramIdx) return i;
  return -1;
}

void IControl::AddAuxParam(int paramIdx)
{
  AuxParam aux;
  aux.value = 0.0;
  aux.paramIdx = paramIdx;
  mAuxParams.Add(aux);
}

void IControl::PushAuxParamsToPlug()
{
  if (!mPlug) return;
  for (int i = 0; i < mAuxParams.GetSize(); ++i)
  {
    const AuxParam& aux = mAuxParams.Get()[i];
    // Sent as stored: mClampLo and mClampHi apply to mValue only.
    mPlug->SetParameterFromGUI(aux.paramIdx, aux.value);
  }
}
