// The graph's spectrogram views: their setters and their share of each frame.
#include "graphs/GraphControl10.h"

#include "graphs/SpectrogramDisplay.h"
#include "graphs/SpectrogramDisplayScroll.h"

// The graph owns its view: a call deletes the old one, with any marks set on it, and starts a new
// one. The spectrogram is only handed on, never deleted here.
void GraphControl10::SetSpectrogramView(CWSpectrogram3* spectrogram, double x0, double y0, double x1, double y1)
{
  // Deleting null does nothing, so a first call needs no check. Until the next assignment the
  // member points at a deleted view, so nothing else may use the views meanwhile.
  delete mSpectrogramView;
  mSpectrogramView = new SpectrogramDisplay(mVg);
  mSpectrogramView->SetSpectrogram(spectrogram, x0, y0, x1, y1);
  Changed(true);
}

void GraphControl10::SetScrollingView(CWSpectrogram3* spectrogram, double x0, double y0, double x1, double y1)
{
  delete mScrollingView;
  mScrollingView = new SpectrogramDisplayScroll(mPlug, mVg);
  mScrollingView->SetSpectrogram(spectrogram, x0, y0, x1, y1);
  Changed(true);
}

void GraphControl10::SetScrollingView2(CWSpectrogram3* spectrogram, double x0, double y0, double x1, double y1)
{
  delete mScrollingView2;
  mScrollingView2 = new SpectrogramDisplayScroll2(mPlug, mVg);
  mScrollingView2->SetSpectrogram(spectrogram, x0, y0, x1, y1);
  Changed(true);
}

// refreshBackground reaches the plain view alone; the scrolling views take only dataChanged.
// Changed runs even when no view is set.
void GraphControl10::MarkSpectrogramChanged(bool dataChanged, bool refreshBackground)
{
  if (mSpectrogramView) mSpectrogramView->MarkChanged(dataChanged, refreshBackground);
  if (mScrollingView) mScrollingView->MarkChanged(dataChanged);
  if (mScrollingView2) mScrollingView2->MarkChanged(dataChanged);
  Changed(true);
}

void GraphControl10::MarkColorMapChanged(bool changed)
{
  if (mScrollingView) mScrollingView->MarkColorMapChanged(changed);
  if (mScrollingView2) mScrollingView2->MarkColorMapChanged(changed);
  Changed(true);
}

// First of the frame's three steps, before UploadViews and DrawViews. The width serves only the
// scroll offset, which DrawViews relies on later.
void GraphControl10::PrepareViews(int width)
{
  if (mSpectrogramView) mSpectrogramView->PrepareImages();
  // The list needs one element type, hence the casts to the shared base. A null pointer stays null
  // through the cast, so the check below still works.
  for (ScrollingSpectrogramDisplay* v : {static_cast<ScrollingSpectrogramDisplay*>(mScrollingView),
                                         static_cast<ScrollingSpectrogramDisplay*>(mScrollingView2)})
  {
    if (!v) continue;
    v->PrepareImages();
    // Draw would take the shift; here it is taken under the lock and drawn later.
    if (v->IsVisible()) v->ComputeScrollOffset(width);
  }
}

// Returns true when another frame is wanted: on the plain view's request, or whenever a scrolling
// view exists, visible or not.
bool GraphControl10::UploadViews(VectorContext* vg)
{
  bool again = false;
  if (mSpectrogramView)
  {
    // The context is handed over each time before the upload, so a newly created view or a changed
    // context needs no separate step.
    mSpectrogramView->SetRendererContext(vg);
    again |= mSpectrogramView->UploadImages();
  }
  for (ScrollingSpectrogramDisplay* v : {static_cast<ScrollingSpectrogramDisplay*>(mScrollingView),
                                         static_cast<ScrollingSpectrogramDisplay*>(mScrollingView2)})
  {
    if (!v) continue;
    v->SetRendererContext(vg);
    v->UploadImages();
    again = true; // a scrolling view always asks for the next frame
  }
  return again;
}

// Call order is stacking order: the second scrolling view is drawn last, over the other two.
void GraphControl10::DrawViews(int width, int height)
{
  if (mSpectrogramView) mSpectrogramView->Draw(width, height);
  if (mScrollingView) mScrollingView->DrawAtOffset(width, height);
  if (mScrollingView2) mScrollingView2->DrawAtOffset(width, height);
}

void GraphControl10::DrawViewsMiniView(int width, int height)
{
  if (mSpectrogramView) mSpectrogramView->DrawMiniView(width, height);
}

// Only the images go; the views and their pointers stay, unlike in DeleteViews.
void GraphControl10::ReleaseViews()
{
  if (mSpectrogramView) mSpectrogramView->ReleaseImages();
  if (mScrollingView) mScrollingView->ReleaseImages();
  if (mScrollingView2) mScrollingView2->ReleaseImages();
}

void GraphControl10::DeleteViews()
{
  // No OpenGL here (there may be no context current): ReleaseGL has released the images of
  // a graph that drew; the views forget whatever context they still hold.
  if (mSpectrogramView) mSpectrogramView->SetRendererContext(nullptr);
  if (mScrollingView) mScrollingView->SetRendererContext(nullptr);
  if (mScrollingView2) mScrollingView2->SetRendererContext(nullptr);
  delete mSpectrogramView;
  delete mScrollingView;
  delete mScrollingView2;
  // Nulling the pointers makes a second call harmless and lets the other methods skip the views.
  mSpectrogramView = nullptr;
  mScrollingView = nullptr;
  mScrollingView2 = nullptr;
}
