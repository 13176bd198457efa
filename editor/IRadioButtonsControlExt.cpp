/*
 * Draws the radio buttons and then hands the selection on to the linked bitmap controls, matched
 * to the buttons by position. The links are set apart from construction, so drawing checks their
 * number each time.
 */
#include "editor/IRadioButtonsControlExt.h"

#include "editor/IBitmapControlExt.h"

namespace
{
constexpr int kFrameOff = 1;
constexpr int kFrameOn = 2;
} // namespace

IRadioButtonsControlExt::IRadioButtonsControlExt(IPlugBase* plug, IRECT rect, int paramIdx, int count,
                                                 FramedBitmap bitmap, int direction, bool reverse)
  : IRadioButtonsControl(plug, rect, paramIdx, count, bitmap, direction, reverse)
{
}

IRadioButtonsControlExt::~IRadioButtonsControlExt()
{
  // False drops the pointers without deleting the controls, which belong to someone else.
  mLinked.Empty(false);
}

bool IRadioButtonsControlExt::DrawControl(IGraphics* graphics)
{
  const bool drawn = IRadioButtonsControl::DrawControl(graphics);
  const int n = NButtons();
  if (n < 1 || mLinked.GetSize() != n) return drawn;
  const int s = SelectedButton();
  for (int i = 0; i < n; ++i)
  {
    IBitmapControlExt* linked = mLinked.Get(i);
    // An empty entry is passed over, and the entries after it still match their own buttons.
    if (!linked) continue;
    linked->SetExternalFrame(i == s ? kFrameOn : kFrameOff);
    // The linked control has to be marked, or its new frame would wait for some other reason to
    // redraw.
    linked->MarkChanged(true);
  }
  return drawn;
}

LICE_GLBitmap* IRadioButtonsControlExt::RenderGL(bool draw)
{
  (void)draw;
  return nullptr;
}

void IRadioButtonsControlExt::LinkFrameControls(const WDL_PtrList<IBitmapControlExt>* controls)
{
  mLinked.Empty(false);
  if (!controls) return;
  for (int i = 0; i < controls->GetSize(); ++i) mLinked.Add(controls->Get(i));
}
