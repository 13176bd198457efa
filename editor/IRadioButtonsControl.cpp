/*
 * Lays the buttons out once, in the constructor, and uses the same rectangles for hit testing and
 * drawing. The selection is not stored apart from the control's value: a click turns a button
 * index into a value, and SelectedButton turns the value back into an index whenever the group is
 * drawn.
 */
#include "editor/IRadioButtonsControl.h"

namespace
{
constexpr int kFrameOff = 1;
constexpr int kFrameOn = 2;
} // namespace

IRadioButtonsControl::IRadioButtonsControl(IPlugBase* plug, IRECT rect, int paramIdx, int count, FramedBitmap bitmap,
                                           int direction, bool reverse)
  : IControl(plug, rect, paramIdx, IChannelBlend(IChannelBlend::kBlendAlpha, 1.0f)), mBitmap(bitmap)
{
  const int n = count > 0 ? count : 0;
  const int w = bitmap.W;
  // The frames are stacked in the bitmap, so one button is the bitmap's height divided by its
  // frame count.
  const int h = int(double(bitmap.H) / double(bitmap.N > 0 ? bitmap.N : 1));
  const bool horizontal = direction == 1;
  // One button has no gap to share out (and n - 1 would divide by zero).
  const double free = horizontal ? double(rect.R - rect.L - n * w) : double(rect.B - rect.T - n * h);
  // A height of 100 with three buttons of 20 leaves 40 free, so the gap is 20 and the tops lie at
  // 0, 40 and 80. Buttons too large for the span give a negative gap and overlap.
  const int gap = n >= 2 ? int(free / double(n - 1)) : 0;
  for (int i = 0; i < n; ++i)
  {
    const int stepX = i * (w + gap), stepY = i * (h + gap);
    IRECT r;
    if (horizontal)
      r = reverse ? IRECT(rect.R - w - stepX, rect.T, rect.R - stepX, rect.T + h)
                  : IRECT(rect.L + stepX, rect.T, rect.L + stepX + w, rect.T + h);
    else
      r = reverse ? IRECT(rect.L, rect.B - h - stepY, rect.L + w, rect.B - stepY)
                  : IRECT(rect.L, rect.T + stepY, rect.L + w, rect.T + stepY + h);
    mRects.Add(r);
  }
}

IRadioButtonsControl::~IRadioButtonsControl() = default;

void IRadioButtonsControl::HandleMouseDown(int x, int y, const MouseModifiers& mods)
{
  IControl::HandleMouseDown(x, y, mods);
  const int n = mRects.GetSize();
  if (mods.A || mods.R || n < 2) return;
  for (int i = 0; i < n; ++i)
    if (mRects.Get()[i].Contains(x, y))
    {
      // Three buttons give the values 0, 0.5 and 1. Where rectangles overlap, the lower index wins
      // because the search stops there.
      SetValue(double(i) / double(n - 1));
      break;
    }
  MarkChanged(true);
}

int IRadioButtonsControl::SelectedButton() const
{
  const int n = mRects.GetSize();
  if (n < 1) return 0;
  // Adding 0.5 makes the conversion below round to the nearest button: with three buttons, value
  // 0.6 gives 1.7 and so button 1.
  const double b = double(n - 1) * GetValue() + 0.5;
  // The comparisons also keep NaN and huge values out of the int conversion.
  if (!(b >= 0.0)) return 0;
  if (b >= double(n)) return n - 1;
  const int s = int(b);
  return s < n ? s : n - 1;
}

bool IRadioButtonsControl::DrawControl(IGraphics* graphics)
{
  const int n = mRects.GetSize();
  if (n == 0 || !graphics) return true;
  const int s = SelectedButton();
  for (int i = 0; i < n; ++i) graphics->PaintBitmapFrame(&mBitmap, &mRects.Get()[i], i == s ? kFrameOn : kFrameOff, &mBlend);
  return true;
}

LICE_GLBitmap* IRadioButtonsControl::RenderGL(bool draw)
{
  (void)draw;
  return nullptr;
}

void IRadioButtonsControl::GetButtonRects(WDL_TypedBuf<IRECT>* out)
{
  if (!out) return;
  out->Resize(0);
  for (int i = 0; i < mRects.GetSize(); ++i) out->Add(mRects.Get()[i]);
}
