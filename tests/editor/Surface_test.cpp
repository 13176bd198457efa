// The drawing surface: rectangles, blend modes, the control list, parameter routing, the
// dirty area, frames, bitmap and font caches, drawing primitives and text.
#include "SurfaceFixtures.h"

#include "platform/lice/LICE_Font.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <memory>

namespace
{
// Containment is half-open while intersection counts shared edges, so two rectangles can intersect
// without having a contained point in common. Callers have to pick the test that suits them.
TEST(IRECT, HitIntersectionAndUnionRules)
{
  const IRECT r(10, 20, 30, 40);
  EXPECT_TRUE(r.Contains(10, 20));
  EXPECT_FALSE(r.Contains(30, 25)); // right edge excluded
  EXPECT_FALSE(r.Contains(15, 40)); // bottom edge excluded
  EXPECT_FALSE(IRECT().Contains(0, 0));

  EXPECT_TRUE(r.Intersects(IRECT(30, 40, 50, 60))); // touching corners still intersect
  // The left edge 31 lies one past r's right edge 30, the first distance at which the two no
  // longer meet.
  EXPECT_FALSE(r.Intersects(IRECT(31, 20, 50, 40)));
  EXPECT_FALSE(r.Intersects(IRECT()));
  // The result takes the larger left and top and the smaller right and bottom: max(10, 25),
  // max(20, 0), min(30, 100), min(40, 25).
  EXPECT_EQ(r.Intersect(IRECT(25, 0, 100, 25)), IRECT(25, 20, 30, 25));
  EXPECT_TRUE(r.Intersect(IRECT(100, 100, 200, 200)).Empty());

  // An empty rectangle is the neutral element of Union on either side. If its zeros counted as
  // coordinates, the result here would stretch to the origin as (0, 0, 30, 40), and every dirty
  // area would start there.
  EXPECT_EQ(IRECT().Union(r), r);
  EXPECT_EQ(r.Union(IRECT()), r);
  EXPECT_EQ(r.Union(IRECT(0, 25, 15, 100)), IRECT(0, 20, 30, 100));
}

// Method 1 is the one entry that drops the alpha flag, so it overwrites the target. The last two
// rows, 7 and -3, lie outside the known methods 0 to 6 and fall back to the mode of method 0.
TEST(IChannelBlend, MethodsMapToKitModes)
{
  const struct
  {
    int method, mode;
  } table[] = {{0, LICE_BLIT_MODE_COPY | LICE_BLIT_USE_ALPHA},
               {1, LICE_BLIT_MODE_COPY},
               {2, LICE_BLIT_MODE_ADD | LICE_BLIT_USE_ALPHA},
               {3, LICE_BLIT_MODE_DODGE | LICE_BLIT_USE_ALPHA},
               {4, LICE_BLIT_MODE_MUL | LICE_BLIT_USE_ALPHA},
               {5, LICE_BLIT_MODE_OVERLAY | LICE_BLIT_USE_ALPHA},
               {6, LICE_BLIT_MODE_HSVADJ | LICE_BLIT_USE_ALPHA},
               {7, LICE_BLIT_MODE_COPY | LICE_BLIT_USE_ALPHA},
               {-3, LICE_BLIT_MODE_COPY | LICE_BLIT_USE_ALPHA}};
  for (const auto& t : table) EXPECT_EQ(IChannelBlend::KitMode(t.method), t.mode) << t.method;
  EXPECT_EQ(StockOrange.Packed(), 0xffff7f00u);
  EXPECT_EQ(StockTransparent.Packed(), 0u);
  // Packing order is alpha, red, green, blue. 300 is 0x12c and keeps 0x2c, -1 becomes 0xff, and
  // 0x1ab keeps 0xab, so an oversized component cannot spill into its neighbour.
  EXPECT_EQ(IColor(300, -1, 0x1ab, 7).Packed(), 0x2cffab07u); // components masked to 8 bits
}

TEST(Surface, ControlsKeepTheirOrderAndAreDeletedWithTheSurface)
{
  EditorTestPlug plug;
  // Declared outside the inner scope because the controls write their ids here while the surface
  // is being destroyed.
  std::vector<int> deleted;
  {
    TestSurface g(&plug);
    EXPECT_EQ(g.FPS(), 25);
    auto make = [&](int id) {
      auto* c = new ProbeControl(&plug, IRECT(0, 0, 10, 10));
      c->id = id;
      c->deleted = &deleted;
      return c;
    };
    EXPECT_EQ(g.AddControl(make(1)), 0);
    EXPECT_EQ(g.AddControl(make(2)), 1);
    // The pointer is kept because the test takes this control back from the surface later and must
    // then delete it itself.
    ProbeControl* detached = make(3);
    EXPECT_EQ(g.AddControl(detached), 2);
    // The background goes in at index 0 so that it is painted beneath the rest, which shifts the
    // indices handed out by AddControl: control 1 moves from 0 to 1.
    g.SetBackgroundBitmap(100, "resources/img/background.png");
    ASSERT_EQ(g.NControls(), 4);
    EXPECT_EQ(static_cast<ProbeControl*>(g.GetControl(1))->id, 1); // moved one place up
    const IBitmapControl* background = dynamic_cast<IBitmapControl*>(g.GetControl(0));
    ASSERT_NE(background, nullptr);
    EXPECT_EQ(background->GetRECT(), IRECT(0, 0, 456, 660));
    EXPECT_EQ(background->GetBlend().method, IChannelBlend::kBlendClobber);
    // Detaching removes the control from the list without deleting it, so ownership passes to the
    // caller. The delete below is therefore needed, and it is what records the 3.
    g.DetachControl(detached);
    g.DetachControl(detached); // not in the list any more: nothing
    EXPECT_EQ(g.NControls(), 3);
    delete detached;
    EXPECT_EQ(deleted, std::vector<int>{3});
  }
  // After the detach the list was background, 1, 2. Taken from the back that logs 2 and then 1;
  // the background is no probe and logs nothing.
  EXPECT_EQ(deleted, (std::vector<int>{3, 2, 1})); // last to first
}

// Routing goes by parameter index and visits the whole list, since several controls may show the
// same parameter. The flag tells whether the value is already normalised; if not, it is converted
// through the parameter's range first.
TEST(Surface, ApplyParamValueReachesEveryBoundControl)
{
  EditorTestPlug plug;
  TestSurface g(&plug);
  ProbeControl* a = new ProbeControl(&plug, IRECT(0, 0, 1, 1), 1);
  ProbeControl* b = new ProbeControl(&plug, IRECT(0, 0, 1, 1), 2);
  ProbeControl* c = new ProbeControl(&plug, IRECT(0, 0, 1, 1), 1);
  ProbeControl* aux = new ProbeControl(&plug, IRECT(0, 0, 1, 1), 1);
  // Aux slots are numbered in the order they are added: slot 0 follows parameter 3 and slot 1
  // follows parameter 1. Only slot 1 may change when parameter 1 is applied.
  aux->AddAuxParam(3);
  aux->AddAuxParam(1);
  for (IControl* x : {static_cast<IControl*>(a), static_cast<IControl*>(b), static_cast<IControl*>(c),
                      static_cast<IControl*>(aux)})
    g.AddControl(x);

  g.ApplyParamValue(1, true, 0.25);
  EXPECT_EQ(a->GetValue(), 0.25);
  EXPECT_EQ(c->GetValue(), 0.25);
  EXPECT_EQ(b->GetValue(), 0.0);
  // Bound directly and as an aux parameter: both reach it.
  EXPECT_EQ(aux->GetValue(), 0.25);
  EXPECT_EQ(aux->AuxParamAt(1)->value, 0.25);
  EXPECT_EQ(aux->AuxParamAt(0)->value, 0.0);

  // The conversion is (30 - -60) / 120 = 0.75.
  g.ApplyParamValue(2, false, 30.0); // ScGain -60..60: plain 30 is 0.75
  EXPECT_EQ(b->GetValue(), 0.75);
  g.ApplyParamValue(2, false, 500.0); // beyond the range: clamped
  EXPECT_EQ(b->GetValue(), 1.0);
  g.ApplyParamValue(2, false, -500.0);
  EXPECT_EQ(b->GetValue(), 0.0);
  // Index 42 is tried both plain and normalised, because only the plain form needs the parameter's
  // range for its conversion.
  g.ApplyParamValue(42, false, 1.0); // no such parameter: nothing
  g.ApplyParamValue(42, true, 1.0);

  // Syncing gives every bound control its parameter's value and normalised default.
  plug.GetParam(1)->SetPlainValue(50.0);
  g.SyncControlsWithParams();
  EXPECT_EQ(a->GetValue(), 0.5);
  EXPECT_EQ(a->GetDefaultValue(), 1.0); // DryWet's default 100 %
  EXPECT_EQ(b->GetDefaultValue(), 0.5); // ScGain's default 0 dB
}

TEST(Surface, AttachingPushesEveryParameterAndAllocatesTheDrawBitmap)
{
  EditorTestPlug plug;
  // Allocated with new and not deleted here, since the plug-in takes ownership on attaching. A
  // surface on the stack would be destroyed twice.
  auto* g = new TestSurface(&plug);
  auto* gain = new ProbeControl(&plug, IRECT(0, 0, 10, 10), 5);
  // Added before attaching, so the push made by AttachEditor finds the control in the list.
  g->AddControl(gain);
  EXPECT_EQ(g->GetDrawBitmap(), nullptr);
  plug.AttachEditor(g); // the plug-in owns and deletes it
  ASSERT_NE(g->GetDrawBitmap(), nullptr);
  EXPECT_EQ(g->GetDrawBitmap()->PixelWidth(), 456);
  EXPECT_EQ(g->GetDrawBitmap()->PixelHeight(), 660);
  // (0 - -12) / 24 = 0.5, which differs from the probe's initial 0.0 and so shows that the push
  // took place.
  EXPECT_EQ(gain->GetValue(), 0.5); // 0 dB of -12..12
  EXPECT_EQ(gain->GetDefaultValue(), 0.5);
}

// The order of calls matters: CollectDirtyArea counts its own calls and ticks the controls on the
// second, fourth and so on. An extra call anywhere in this test shifts the tick counts that
// follow.
TEST(Surface, DirtyAreaIsTheUnionOfDirtyControlsAndTicksEverySecondCall)
{
  EditorTestPlug plug;
  TestSurface g(&plug);
  g.AllocateDrawBitmaps();
  struct Ticker : ProbeControl
  {
    using ProbeControl::ProbeControl;
    void Tick() override { ++ticks; }
    int ticks = 0;
  };
  auto* a = new Ticker(&plug, IRECT(10, 10, 60, 60));
  auto* b = new Ticker(&plug, IRECT(100, 5, 120, 30));
  auto* empty = new Ticker(&plug, IRECT());
  g.AddControl(a);
  g.AddControl(b);
  g.AddControl(empty);
  // All three start dirty; the empty rectangle adds nothing.
  IRECT area;
  g.CollectDirtyArea(&area);
  // Left 10 and bottom 60 come from a, top 5 and right 120 from b. Had the empty rectangle
  // counted, left and top would be 0.
  EXPECT_EQ(area, IRECT(10, 5, 120, 60));
  EXPECT_EQ(a->ticks, 0);
  // Painting is what clears the dirty flags; without it the next collection would return the same
  // area again.
  g.PaintArea(&area);
  IRECT next;
  g.CollectDirtyArea(&next);
  EXPECT_TRUE(next.Empty());
  EXPECT_EQ(a->ticks, 1);
  EXPECT_EQ(b->ticks, 1);
  g.CollectDirtyArea(&next);
  EXPECT_EQ(a->ticks, 1);
  g.CollectDirtyArea(&next);
  EXPECT_EQ(a->ticks, 2);

  // One dirty knob alone: the painting receives its rectangle one pixel wider and higher.
  a->MarkChanged(false);
  IRECT knob;
  g.CollectDirtyArea(&knob);
  EXPECT_EQ(knob, IRECT(10, 10, 60, 60));
}

// The area lies within the rectangle shared by inside and hidden and misses outside, so each of
// the two reasons for skipping a control is tested by itself.
TEST(Surface, PaintingDrawsOnlyVisibleControlsThatMeetTheArea)
{
  EditorTestPlug plug;
  TestSurface g(&plug);
  g.AllocateDrawBitmaps();
  auto* inside = new ProbeControl(&plug, IRECT(0, 0, 50, 50));
  auto* outside = new ProbeControl(&plug, IRECT(200, 200, 250, 250));
  auto* hidden = new ProbeControl(&plug, IRECT(0, 0, 50, 50));
  hidden->SetHidden(true);
  g.AddControl(inside);
  g.AddControl(outside);
  g.AddControl(hidden);
  IRECT area(10, 10, 20, 20);
  EXPECT_TRUE(g.PaintArea(&area));
  EXPECT_EQ(inside->draws, 1);
  EXPECT_EQ(outside->draws, 0);
  EXPECT_EQ(hidden->draws, 0);
  EXPECT_EQ(g.ClipRect(), area);
  EXPECT_EQ(g.presented, 1);
  // A hidden control is never drawn, so it stays dirty and in the area.
  IRECT collected;
  g.CollectDirtyArea(&collected);
  EXPECT_TRUE(hidden->IsDirty());
  // Only the control that was drawn became clean. The one outside the area is still waiting for
  // its turn, so the union runs from (0, 0) to (250, 250).
  EXPECT_EQ(collected, outside->GetRECT().Union(hidden->GetRECT()));
}

TEST(Frames, NumberedFromOneAlongTheStrip)
{
  EditorTestPlug plug;
  TestSurface g(&plug, 20, 200);
  g.AllocateDrawBitmaps();
  // Bitmaps are clipped to the current clip rectangle, and an empty one lets nothing through.
  // PaintArea normally sets it; a test that paints directly must do so itself.
  g.SetClipRect(IRECT(0, 0, 20, 200));
  // Each frame of the strip is filled with its own number, so the pixel read back tells which
  // frame was shown.
  std::unique_ptr<LICE_MemBitmap> strip4(NumberedStrip(4, 10, 25));
  FramedBitmap fb4(strip4.get(), 10, 100, 4, false);
  const struct
  {
    // Frame numbers start at 1, and 0 or a negative number shows the first frame instead of
    // reading before the strip.
    int frame;
    LICE_pixel shown;
  } cases[] = {{1, 1}, {2, 2}, {4, 4}, {0, 1}, {-5, 1}};
  for (const auto& c : cases)
  {
    IRECT dest(0, 0, 10, 25);
    g.PaintBitmapFrame(&fb4, &dest, c.frame, nullptr);
    EXPECT_EQ(g.ReadPixel(0, 0).Packed(), 0xff000000u | c.shown) << c.frame;
    EXPECT_EQ(g.ReadPixel(9, 24).Packed(), 0xff000000u | c.shown) << c.frame;
  }
  // Three frames in 100 rows: frame 3 starts at int(66.67 + 0.5) = 67, i.e. row 17 of frame 3.
  std::unique_ptr<LICE_MemBitmap> rows(new LICE_MemBitmap(1, 100));
  // Each row holds its own index. Rows are addressed through RowStride because a row in memory may
  // be longer than the visible width.
  for (int y = 0; y < 100; ++y) rows->PixelData()[y * rows->RowStride()] = 0xff000000u | unsigned(y);
  FramedBitmap fb3(rows.get(), 1, 100, 3, false);
  IRECT one(0, 0, 1, 33);
  g.PaintBitmapFrame(&fb3, &one, 3, nullptr);
  // The offset is (3 - 1) * 100 / 3 = 66.67, rounded to the nearest row. Cutting it off would give
  // 66 and show the last row of the frame before.
  EXPECT_EQ(g.ReadPixel(0, 0).Packed(), 0xff000000u | 67u);
  // Side by side frames move along x.
  std::unique_ptr<LICE_MemBitmap> cols(new LICE_MemBitmap(100, 1));
  for (int x = 0; x < 100; ++x) cols->PixelData()[x] = 0xff000000u | unsigned(x);
  FramedBitmap fbh(cols.get(), 100, 1, 4, true);
  IRECT h(0, 0, 10, 1);
  g.PaintBitmapFrame(&fbh, &h, 2, nullptr);
  // Each frame is 100 / 4 = 25 columns wide, so frame 2 starts at column 25.
  EXPECT_EQ(g.ReadPixel(0, 0).Packed(), 0xff000000u | 25u);
}

// The frame is int((frames - 1) * value + 0.5) + 1. For 180 frames at 0.5 that is int(89.5 + 0.5)
// + 1 = 91; for two frames the switch falls exactly at 0.5. Values outside 0 to 1 are limited to
// the end frames, and NaN or a strip without frames gives 1, so the result is usable as a frame
// number.
TEST(Frames, BitmapControlShowsTheFrameOfItsValue)
{
  const struct
  {
    int frames;
    double value;
    int frame;
  } cases[] = {{180, 0.0, 1},  {180, 0.5, 91}, {180, 1.0, 180}, {360, 0.5, 181}, {1, 0.7, 1},
               {2, 0.49, 1},   {2, 0.5, 2},    {180, -0.2, 1},  {180, 7.0, 180}, {180, NAN, 1},
               {0, 0.5, 1}};
  for (const auto& c : cases)
    EXPECT_EQ(IBitmapControl::FrameForValue(FramedBitmap(nullptr, 1, c.frames, c.frames, false), c.value),
              c.frame)
      << c.frames << " " << c.value;

  // Painted: a 180-frame knob at 0.5 shows frame 91.
  EditorTestPlug plug;
  TestSurface g(&plug, 20, 20);
  g.AllocateDrawBitmaps();
  std::unique_ptr<LICE_MemBitmap> strip(NumberedStrip(180, 8, 8));
  IBitmapControl* knob = new IBitmapControl(&plug, 2, 3, 0, FramedBitmap(strip.get(), 8, 180 * 8, 180, false));
  // The control takes its size from one frame, not from the whole strip: 2 + 8 and 3 + 8.
  EXPECT_EQ(knob->GetRECT(), IRECT(2, 3, 10, 11));
  g.AddControl(knob);
  g.ApplyParamValue(0, true, 0.5);
  g.Frame();
  EXPECT_EQ(g.ReadPixel(2, 3).Packed(), 0xff000000u | 91u);
  EXPECT_EQ(g.ReadPixel(1, 3).Packed(), 0u);
}

TEST(Drawing, BitmapsAreClippedToThePaintedArea)
{
  EditorTestPlug plug;
  TestSurface g(&plug, 40, 40);
  g.AllocateDrawBitmaps();
  std::unique_ptr<LICE_MemBitmap> src(new LICE_MemBitmap(20, 20));
  // Every source pixel holds its own index y * 20 + x, so a wrong offset in either direction shows
  // up in the value read back.
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 20; ++x) src->PixelData()[y * src->RowStride() + x] = 0xff000000u | unsigned(y * 20 + x);
  FramedBitmap fb(src.get(), 20, 20, 1, false);
  g.SetClipRect(IRECT(10, 0, 40, 40));
  IRECT dest(0, 5, 20, 25);
  g.PaintBitmap(&fb, &dest, 0, 0, nullptr);
  EXPECT_EQ(g.ReadPixel(9, 5).Packed(), 0u);                   // left of the clip: untouched
  // Clipping must move the source along with the target. Target column 10 is source column 10 of
  // row 0; without the shift the value would be 0.
  EXPECT_EQ(g.ReadPixel(10, 5).Packed(), 0xff000000u | 10u);   // the matching source column
  // The far corner is source column 19 of row 19: 19 * 20 + 19 = 399.
  EXPECT_EQ(g.ReadPixel(19, 24).Packed(), 0xff000000u | 399u);
  g.SetClipRect(IRECT());
  IRECT again(0, 0, 20, 20);
  g.PaintBitmap(&fb, &again, 0, 0, nullptr); // an empty clip draws nothing
  EXPECT_EQ(g.ReadPixel(0, 0).Packed(), 0u);
  FramedBitmap none;
  g.SetClipRect(IRECT(0, 0, 40, 40));
  EXPECT_TRUE(g.PaintBitmapFrame(&none, &again, 3, nullptr)); // no bitmap: nothing, no crash
}

TEST(Drawing, PixelsAndLines)
{
  EditorTestPlug plug;
  TestSurface g(&plug, 8, 8);
  EXPECT_TRUE(g.PutPixel(&StockRed, 0, 0)); // no draw bitmap yet: nothing
  g.AllocateDrawBitmaps();
  const IColor half(128, 10, 20, 30);
  g.PutPixel(&half, 3, 4); // stored unblended
  EXPECT_EQ(g.ReadPixel(3, 4), half);
  // -1 and 8 are the first coordinates outside the 8 by 8 surface. The two extremes catch a bounds
  // test whose arithmetic would overflow. Reading outside returns a zero colour.
  for (int p : {-1, 8, INT_MIN, INT_MAX})
  {
    g.PutPixel(&StockWhite, p, 0);
    g.PutPixel(&StockWhite, 0, p);
    EXPECT_EQ(g.ReadPixel(p, 0), IColor(0, 0, 0, 0));
  }
  // The fraction of a horizontal line runs upwards from the bottom edge: 0 is row 7 and 1 is row
  // 1, against the direction of the pixel rows.
  IRECT r(1, 1, 7, 7);
  g.PaintHorizontalLineAt(&StockGreen, &r, 0.0f);
  EXPECT_EQ(g.ReadPixel(3, 7), StockGreen); // y 0: the bottom row B
  g.PaintHorizontalLineAt(&StockBlue, &r, 1.0f);
  EXPECT_EQ(g.ReadPixel(3, 1), StockBlue);
  g.PaintHorizontalLineAt(&StockYellow, &r, 2.0f); // beyond 1: also the top row
  EXPECT_EQ(g.ReadPixel(3, 1), StockYellow);
  // Vertical lines count from the left edge: 1 + 0.5 * 6 = 4.
  g.PaintVerticalLineAt(&StockRed, &r, 0.5f);
  EXPECT_EQ(g.ReadPixel(4, 3), StockRed);
  // Angle 0 points up: a radial line from the centre reaches straight up.
  g.PaintRadialLine(&StockWhite, 4, 4, 0.0f, 0.0f, 3.0f);
  EXPECT_EQ(g.ReadPixel(4, 1), StockWhite);
  g.PaintRectOutline(&StockGray, &r);
  EXPECT_EQ(g.ReadPixel(7, 7), StockGray); // the outline includes R and B
  IRECT filled(0, 0, 8, 8);
  // The checks below use the middle of the top and left edges, because the corners are rounded off
  // with radius 2.
  g.PaintFilledRoundedRect(&StockBlack, &filled, nullptr, 2, false);
  EXPECT_EQ(g.ReadPixel(4, 0), StockBlack);
  EXPECT_EQ(g.ReadPixel(0, 4), StockBlack);
}

// No draw bitmap is allocated here, so measuring has to work before the surface is attached.
TEST(Text, MeasuringFitsTheRectangleByAlignment)
{
  EditorTestPlug plug;
  TestSurface g(&plug);
  IText t(12, StockBlack, "Tahoma", IText::kStyleBold, IText::kAlignNear);
  IRECT m(0, 0, 0, 0);
  ASSERT_TRUE(g.TextExtent(&t, "SC. GAIN", &m));
  // The measured rectangle starts at the origin, so its right and bottom edges are the width and
  // height.
  const int w = m.R, h = m.B;
  ASSERT_GT(w, 30);
  EXPECT_EQ(h, 12);
  const struct
  {
    int align;
    IRECT want;
  } cases[] = {{IText::kAlignNear, IRECT(100, 20, 100 + w, 20 + h)},
               {IText::kAlignCenter, IRECT(150 - w / 2, 20, 150 - w / 2 + w, 20 + h)},
               {IText::kAlignFar, IRECT(200 - w, 20, 200, 20 + h)}};
  for (const auto& c : cases)
  {
    t.align = c.align;
    IRECT r(100, 20, 200, 40);
    // The last argument asks for measuring only: the rectangle passed in is replaced by the one
    // the text would occupy, hence a fresh one for each case.
    EXPECT_TRUE(g.PaintText(&t, "SC. GAIN", &r, true));
    EXPECT_EQ(r, c.want) << c.align;
  }
  IRECT unchanged(1, 2, 3, 4);
  EXPECT_TRUE(g.PaintText(&t, "", &unchanged, true));
  EXPECT_TRUE(g.PaintText(&t, nullptr, &unchanged, false));
  EXPECT_EQ(unchanged, IRECT(1, 2, 3, 4));
}

TEST(Text, DrawsInItsColourAndUnclipped)
{
  EditorTestPlug plug;
  TestSurface g(&plug, 100, 40);
  g.AllocateDrawBitmaps();
  IText t(20, StockRed, "Tahoma", IText::kStyleNormal, IText::kAlignNear);
  IRECT r(5, 5, 6, 5); // zero height, one pixel wide: text is not clipped to it
  ASSERT_TRUE(g.PaintText(&t, "HH", &r));
  int red = 0, outside = 0;
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 100; ++x)
      if (g.ReadPixel(x, y) == StockRed)
      {
        ++red;
        // The rectangle ends at x = 6, so red pixels further right show that the text ran past it.
        outside += x > 6;
      }
  EXPECT_GT(red, 20);
  EXPECT_GT(outside, 0);
}

TEST(Caches, FontsAreSharedByKeyAcrossSurfaces)
{
  EditorTestPlug plug;
  TestSurface a(&plug), b(&plug);
  IText base(17, StockBlack, "Tahoma", IText::kStyleBold, IText::kAlignNear);
  // Both copies are made before the first lookup. Later ones would carry base's cachedFont along
  // and no longer show that the font is found by its key.
  IText centred = base;
  centred.align = IText::kAlignCenter;
  centred.colour = StockRed;
  IText italic = base;
  italic.style = IText::kStyleItalic;
  // The cache outlives surfaces and may hold fonts from earlier tests, so counts are compared with
  // this starting value. Size 17 is used by no other test here, which makes the first lookup add
  // an entry.
  const int before = FontCache::Count();
  LICE_CachedFont* f1 = a.FontForText(&base);
  ASSERT_NE(f1, nullptr);
  EXPECT_EQ(base.cachedFont, f1);
  EXPECT_EQ(b.FontForText(&centred), f1); // alignment and colour are not part of the key
  EXPECT_EQ(FontCache::Count(), before + 1);
  LICE_CachedFont* f2 = b.FontForText(&italic);
  EXPECT_NE(f2, f1);
  EXPECT_EQ(FontCache::Count(), before + 2);
}

TEST(Caches, BitmapsAreSharedAcrossSurfacesAndFailuresAreNotCached)
{
  EditorTestPlug plug;
  TestSurface a(&plug), b(&plug);
  const int before = BitmapCache::Count();
  FramedBitmap one = a.FetchBitmap(9100, "resources/img/help-button.png");
  ASSERT_NE(one.bitmap, nullptr);
  EXPECT_GT(one.W, 0);
  EXPECT_EQ(BitmapCache::Count(), before + 1);
  // The same id from another surface, even under another name: the cached image.
  FramedBitmap two = b.FetchBitmap(9100, "resources/img/background.png", 3, true);
  EXPECT_EQ(two.bitmap, one.bitmap);
  EXPECT_EQ(two.N, 3);
  EXPECT_TRUE(two.horizontal);
  EXPECT_EQ(BitmapCache::Count(), before + 1);

  // The requested frame count survives a failed load while the size becomes zero. Since the
  // failure leaves no entry, the id stays free for a later successful load.
  FramedBitmap missing = a.FetchBitmap(9101, "resources/img/no-such-image.png", 5);
  EXPECT_EQ(missing.bitmap, nullptr);
  EXPECT_EQ(missing.W, 0);
  EXPECT_EQ(missing.H, 0);
  EXPECT_EQ(missing.N, 5);
  EXPECT_EQ(BitmapCache::Find(9101), nullptr);
  EXPECT_EQ(BitmapCache::Count(), before + 1);
  EXPECT_EQ(a.LoadBitmapResource(0, "resources/font.ttf"), nullptr); // not a PNG
  // A control over a missing image has no size and draws nothing.
  a.AllocateDrawBitmaps();
  a.AddControl(new IBitmapControl(&plug, 5, 5, -1, missing));
  a.Frame();
  EXPECT_EQ(a.GetControl(0)->GetRECT(), IRECT(5, 5, 5, 5));
}

TEST(Caches, EmptyingDeletesWhatTheyOwn)
{
  // Static because a class defined inside a function cannot use that function's ordinary local
  // variables.
  static int alive = 0;
  struct Counted : LICE_MemBitmap
  {
    Counted() : LICE_MemBitmap(1, 1) { ++alive; }
    ~Counted() override { --alive; }
  };
  EditorTestPlug plug;
  TestSurface g(&plug);
  auto* kept = new Counted;
  auto* dropped = new Counted;
  // From here on the cache owns the bitmap. DropBitmap deletes it at once, the rest go when the
  // cache is emptied, so the test has no delete of its own.
  g.KeepBitmap(kept);
  g.KeepBitmap(dropped);
  EXPECT_EQ(alive, 2);
  g.DropBitmap(dropped);
  EXPECT_EQ(alive, 1);
  IText t(9, StockBlack, "Monaco");
  ASSERT_NE(g.FontForText(&t), nullptr);
  // What unloading the bundle does.
  BitmapCache::Empty();
  FontCache::Empty();
  EXPECT_EQ(alive, 0);
  // These counts are absolute, since emptying also removes whatever earlier tests left in the
  // caches.
  EXPECT_EQ(BitmapCache::Count(), 0);
  EXPECT_EQ(FontCache::Count(), 0);
}

TEST(Resources, FolderPathComesFromTheMarker)
{
  struct Marked : TestSurface
  {
    using TestSurface::TestSurface;
    void ResourceFilePath(WDL_String* out, const char* fileName) override
    {
      // Only the marker file is answered. For other names, or with the marker switched off, out is
      // left alone, which stands for a file that was not found.
      if (std::strcmp(fileName, "dummy.txt") == 0 && marker) out->Set("/opt/x/CW Vorandel.vst/Resources/dummy.txt");
    }
    bool marker = true;
  };
  EditorTestPlug plug;
  Marked g(&plug);
  // Starts with text so that both outcomes are visible: the folder path replaces it, and a missing
  // marker clears it. The folder is the marker's path without its last component.
  WDL_String folder("stale");
  g.ResourceFolderPath(&folder);
  EXPECT_STREQ(folder.Get(), "/opt/x/CW Vorandel.vst/Resources");
  g.marker = false;
  g.ResourceFolderPath(&folder);
  EXPECT_STREQ(folder.Get(), "");
  // The real lookup finds nothing beside a test program (no bundle): out stays as it was.
  IGraphics& base = g;
  WDL_String out("unchanged");
  // The qualified name bypasses the override in Marked and runs the base class's own lookup.
  base.IGraphics::ResourceFilePath(&out, "surely-not-there.png");
  EXPECT_STREQ(out.Get(), "unchanged");
}

TEST(Prompt, TypedValuesReachTheParameter)
{
  EditorTestPlug plug;
  TestSurface* g = new TestSurface(&plug);
  auto* caption = new ProbeControl(&plug, IRECT(100, 200, 150, 260), 2);
  caption->SetPromptDisabled(false);
  g->AddControl(caption);
  plug.AttachEditor(g);
  caption->HandleMouseDown(110, 210, MouseModifiers(false, true));
  EXPECT_EQ(g->entryControl, caption);
  // The field is 90 by 16 pixels and centred on the control, whose middle is (125, 230): 125 - 45
  // = 80 and 230 - 8 = 222.
  EXPECT_EQ(g->entryRect, IRECT(80, 222, 170, 238));
  EXPECT_EQ(g->entryText, "0.0");

  g->ApplyTypedValue(caption, plug.GetParam(2), "30");
  EXPECT_EQ(caption->GetValue(), 0.75);
  EXPECT_EQ(plug.GetParam(2)->Value(), 30.0);
  // Text that is not a number counts as 0 and is applied, so the parameter goes from 30 to 0 and
  // does not keep its old value.
  g->ApplyTypedValue(caption, plug.GetParam(2), "not a number");
  EXPECT_EQ(plug.GetParam(2)->Value(), 0.0);
  // Exponents are understood, and the result is limited to the parameter's maximum of 60, which is
  // 1.0 normalised.
  g->ApplyTypedValue(caption, plug.GetParam(2), "1e9");
  EXPECT_EQ(caption->GetValue(), 1.0);
  g->ApplyTypedValue(caption, nullptr, "5"); // nothing without a parameter
  // Applying 5 would have given 65 / 120, about 0.54, so the unchanged 1.0 shows that the call had
  // no effect.
  EXPECT_EQ(caption->GetValue(), 1.0);
}
} // namespace
