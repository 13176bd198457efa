// The gain meter: the hold that keeps host values off it in write mode, the report to the
// host on every tick, the decay, and the signal level it can show.
#include "SurfaceFixtures.h"

#include "editor/VuMeterControl.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
constexpr int kGain = 5;

struct Meter
{
  AttachedEditor a;
  std::unique_ptr<LICE_MemBitmap> strip{NumberedStrip(360, 2, 2)};
  VuMeterControl* meter;

  explicit Meter(bool decay = false, bool informHost = true)
  {
    meter = a.Add(new VuMeterControl(&a.plug, 0, 0, kGain, FramedBitmap(strip.get(), 2, 720, 360, false), 0, decay,
                                     informHost));
    a.Attach();
    a.plug.events.clear();
  }
  int ShownFrame()
  {
    IRECT all(0, 0, 10, 10);
    a.g->PaintArea(&all);
    return a.g->ReadPixel(0, 0).B | a.g->ReadPixel(0, 0).G << 8;
  }
};

TEST(VuMeter, HoldKeepsEveryValueButTheBlocksOwnOff)
{
  Meter m;
  EXPECT_EQ(m.ShownFrame(), 181); // 0 dB: int(359 * 0.5 + 0.5) + 1
  m.meter->SetHold(true);
  m.a.g->ApplyParamValue(kGain, true, 0.25); // a host value or a reset in write mode
  EXPECT_EQ(m.meter->GetValue(), 0.5);
  // The block lifts the hold for its own push and puts it back.
  const bool held = m.meter->IsHeld();
  m.meter->SetHold(false);
  m.a.g->ApplyParamValue(kGain, true, 0.75);
  m.meter->SetHold(held);
  EXPECT_EQ(m.meter->GetValue(), 0.75);
  EXPECT_TRUE(m.meter->IsHeld());
  m.meter->SetHold(false);
  m.a.g->ApplyParamValue(kGain, true, 0.25);
  EXPECT_EQ(m.ShownFrame(), 91);
}

TEST(VuMeter, EveryTickReportsGainToTheHostWhileInforming)
{
  Meter m;
  m.a.plug.GetParam(kGain)->SetPlainValue(6.0);
  m.meter->Tick();
  m.meter->Tick(); // unchanged: reported all the same
  EXPECT_EQ(m.a.plug.events,
            (std::vector<std::string>{"begin 5", "report 5", "end 5", "begin 5", "report 5", "end 5"}));
  EXPECT_EQ(m.a.plug.reported, (std::vector<double>{0.75, 0.75}));
  // The report also shows the value, subject to the hold.
  EXPECT_EQ(m.meter->GetValue(), 0.75);
  m.meter->SetHold(true);
  m.a.plug.GetParam(kGain)->SetPlainValue(-6.0);
  m.meter->Tick();
  EXPECT_EQ(m.meter->GetValue(), 0.75);
  EXPECT_EQ(m.a.plug.reported.back(), 0.25);

  m.meter->SetInformHost(false);
  m.a.plug.events.clear();
  m.meter->Tick();
  EXPECT_TRUE(m.a.plug.events.empty());
}

TEST(VuMeter, SurfaceTicksOnEverySecondCollection)
{
  Meter m;
  for (int i = 0; i < 6; ++i) m.a.g->Frame();
  EXPECT_EQ(m.a.plug.reported.size(), 3u);
}

TEST(VuMeter, DecayFallsToTheParameterMinimum)
{
  Meter m(true, false);
  m.a.plug.GetParam(kGain)->SetPlainValue(-11.0);
  m.meter->Tick();
  EXPECT_EQ(m.a.plug.GetParam(kGain)->Value(), -12.0);
  EXPECT_EQ(m.meter->GetValue(), 0.0);
  EXPECT_TRUE(m.a.plug.events.empty()); // the host is not told
}

TEST(VuMeter, SignalLevelIsSmoothedFromItsFloor)
{
  Meter m(false, false);
  WDL_TypedBuf<double> channels[2];
  for (auto& c : channels)
  {
    c.Resize(64);
    for (int i = 0; i < 64; ++i) c.Get()[i] = 0.0;
  }
  m.meter->ShowSignalLevel(channels, 2, 64, kGain); // silence: -60, limited to -12
  EXPECT_EQ(m.a.plug.GetParam(kGain)->Value(), -12.0);
  EXPECT_EQ(m.meter->GetValue(), 0.0);
  // A full-scale square wave (0 dB) moves the smoothed level a tenth of the way: -54 dB.
  for (auto& c : channels)
    for (int i = 0; i < 64; ++i) c.Get()[i] = (i & 1) ? 1.0 : -1.0;
  m.meter->ShowSignalLevel(channels, 2, 1000, kGain); // more samples than held: the buffer's
  EXPECT_EQ(m.a.plug.GetParam(kGain)->Value(), -12.0);
  for (int i = 0; i < 200; ++i) m.meter->ShowSignalLevel(channels, 1, 64, kGain);
  EXPECT_NEAR(m.a.plug.GetParam(kGain)->Value(), 0.0, 1e-6);
  EXPECT_NEAR(m.meter->GetValue(), 0.5, 1e-6);
  m.meter->ShowSignalLevel(channels, 2, 0, kGain); // no samples: the floor again as target
  EXPECT_LT(m.a.plug.GetParam(kGain)->Value(), 0.0);
}
} // namespace
