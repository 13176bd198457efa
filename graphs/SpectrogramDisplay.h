// A still spectrogram inside the graph's frame: a CWSpectrogram3 drawn into a rectangle of
// the frame (fractions of its width and height, y growing upwards as in the graph's
// canvas). The magnitudes go to the renderer as a one-channel float image (L lines x H bins,
// row j = bin j, bin 0 at the rectangle's lower edge) and the store's colour map as a
// one-row 4,096-entry image sampled nearest; the renderer's colour-map fill turns each float
// into its colour. A second copy of the image is kept as a background; both can be zoomed
// and translated horizontally. An optional overview strip (MiniView) belongs to it.
//
// Threads and locks: the graph owns the view and calls it on the editor's thread. What reads
// the store is apart from what touches OpenGL, so that the graph can do the first under the
// plug-in mutex (where the store is written) and the second without it:
// - PrepareImages (under the plug-in mutex): copies the marked data out of the store;
// - UploadImages (context current, no lock needed): makes or updates the images from the
//   copies; UpdateImages does both in one go;
// - Draw and DrawMiniView (context current) read only the view's own fields.
// The images belong to the context handed over last; they are made, replaced and released
// only through it.
#pragma once

#include "graphs/SpectrogramImages.h"
#include "platform/base/WDL_TypedBuf.h"

class CWSpectrogram3;
class MiniView;
struct VectorContext;

class SpectrogramDisplay
{
public:
  explicit SpectrogramDisplay(VectorContext* context);
  virtual ~SpectrogramDisplay();
  SpectrogramDisplay(const SpectrogramDisplay&) = delete;
  SpectrogramDisplay& operator=(const SpectrogramDisplay&) = delete;

  // Not owned. Makes the view visible and schedules a full refresh.
  void SetSpectrogram(CWSpectrogram3* spectrogram, double x0, double y0, double x1, double y1);
  void SetRendererContext(VectorContext* context) { mContext = context; }
  // Flags set here stay set until the next refresh.
  void MarkChanged(bool dataChanged, bool refreshBackground);

  // True when images were refreshed.
  bool UpdateImages();
  void PrepareImages();
  bool UploadImages();
  void Draw(int width, int height);
  void DrawMiniView(int width, int height);
  // Releases the three images, forgets the context, and schedules a full refresh.
  void ReleaseImages();
  void ResetImageData();

  void SetVisible(bool visible) { mVisible = visible; }
  void SetAlpha(double alpha) { mAlpha = alpha; }
  void SetDrawBackground(bool on) { mDrawBackground = on; }
  // Editor pixels (y downwards) against the rectangle.
  bool IsPointInside(int x, int y, int width, int height) const;
  // Position in the rectangle (0..1 inside); y is taken as it comes, not flipped.
  void ToSpectrogramCoordinates(int x, int y, int width, int height, double* u, double* v) const;

  void ResetZoomAndTranslation();
  void ResetZoom();
  void ResetTranslation() { mTranslation = 0.0; }
  void SetZoomCentre(double c) { mZoomCentre = c; }
  // The interval becomes z frame widths wide round the zoom centre; z <= 0 is refused.
  void SetZoom(double z);
  void SetBackgroundZoom(double z);
  // False (nothing moves) when it would push the background further off the frame.
  bool SetTranslation(double t);
  void GetVisibleRange(double* start, double* end) const;
  void GetVisibleRangeUnclamped(double* start, double* end) const;
  void MoveBackgroundTo(double a, double b);

  void SetMiniView(int maxPoints, double x0, double y0, double x1, double y1);
  MiniView* GetMiniView() const { return mMiniView; }
  bool IsPointInsideMiniView(int x, int y, int width, int height) const;

  // For tests and the graph.
  bool IsVisible() const { return mVisible; }
  void GetZoom(double* start, double* end) const;
  void GetBackgroundZoom(double* start, double* end) const;
  const SpectrogramImage& Image() const { return mImage; }
  const SpectrogramImage& BackgroundImage() const { return mBackgroundImage; }
  const SpectrogramImage& ColorMapImage() const { return mColorMapImage; }

private:
  void DrawLayer(int image, double start, double end, int width, int height);

  VectorContext* mContext;
  CWSpectrogram3* mSpectrogram = nullptr;
  double mX0 = 0.0, mY0 = 0.0, mX1 = 1.0, mY1 = 1.0;
  SpectrogramImage mImage;
  SpectrogramPixels mImageData;
  bool mNeedsUpdate = false;
  bool mDataChanged = false;
  SpectrogramImage mBackgroundImage;
  bool mRefreshBackground = false;
  double mZoomStart = 0.0, mZoomEnd = 1.0;
  double mBgZoomStart = 0.0, mBgZoomEnd = 1.0;
  double mTranslation = 0.0;
  double mAlpha = 1.0;
  bool mVisible = false;
  double mZoomCentre = 0.5;
  SpectrogramImage mColorMapImage;
  WDL_TypedBuf<unsigned char> mColorMapData;
  MiniView* mMiniView = nullptr;
  bool mDrawBackground = true;

  // Which images take what PrepareImages copied.
  bool mUploadImage = false, mUploadBackground = false, mUploadColorMap = false;
};
