// The decimating FIFO and the channel hook object's trackers, alone and inside the engine.
#include "dsp/FifoDecimator.h"

#include "dsp/FftProcessObj16.h"
#include "dsp/ProcessObj.h"
#include "tests/dsp/TestBuffers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using testbuf::Buf;
using testbuf::Vec;

namespace
{
typedef std::vector<double> V;

class ProbeObj : public ProcessObj
{
public:
  ProbeObj() : ProcessObj(2048) {}
  int FrameSize() const { return bufferSize; }
  int Overlapping() const { return overlapping; }
  int Rate() const { return sampleRate; }
};
} // namespace

TEST(FifoDecimatorTest, KeepsTheNewestValues)
{
  FifoDecimator fifo(4, 1.0, false);
  WDL_TypedBuf<double> out;
  fifo.Snapshot(&out);
  EXPECT_EQ(Vec(out), V(4, 0.0));
  fifo.Push(Buf({1, 2, 3}));
  fifo.Push(Buf({4, 5, 6}));
  fifo.Snapshot(&out);
  EXPECT_EQ(Vec(out), (V{3, 4, 5, 6}));
  fifo.Clear();
  fifo.Snapshot(&out);
  EXPECT_EQ(Vec(out), V(4, 0.0));

  // Magnitudes keep the peaks; the settings take effect at the next push.
  fifo.Configure(3, 0.5);
  fifo.Snapshot(&out);
  EXPECT_EQ(out.GetSize(), 4);
  fifo.Push(Buf({1, -5, 2, 3}));
  fifo.Snapshot(&out);
  EXPECT_EQ(Vec(out), (V{0, -5, 3}));
  // An empty block added the previous block's values again.
  fifo.Push(WDL_TypedBuf<double>());
  fifo.Snapshot(&out);
  EXPECT_EQ(Vec(out), (V{0, -5, 3}));
  fifo.Configure(2, 0.25, true);
  fifo.Push(Buf({1, 2, 3, 2, -1, -2, -3, -2}));
  fifo.Snapshot(&out);
  EXPECT_EQ(Vec(out), (V{1, -3}));
  fifo.Configure(-5, 1.0); // a negative size keeps nothing
  fifo.Push(Buf({1}));
  fifo.Snapshot(&out);
  EXPECT_EQ(out.GetSize(), 0);

  FifoDecimator unconfigured(true);
  unconfigured.Push(Buf({1, 2}));
  unconfigured.Snapshot(&out);
  EXPECT_EQ(out.GetSize(), 0);
}

TEST(FifoDecimatorTest, ProcessObjSetupAndTrackers)
{
  ProbeObj obj;
  obj.SetTracking(4, 1.0, true, true);
  WDL_TypedBuf<double> frame = Buf({1, 2, 3});
  obj.OnFrame(&frame, nullptr);
  obj.OnFrameToWindow(&frame, nullptr);
  obj.Setup(0, 4, 0, 44100.7);
  EXPECT_EQ(obj.FrameSize(), 2048);
  EXPECT_EQ(obj.Overlapping(), 4);
  EXPECT_EQ(obj.Rate(), 44100);
  // Rates no int holds are no rates: they came out as INT_MIN.
  for (double rate : {1e12, std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN()})
  {
    obj.Setup(0, 0, 0, rate);
    EXPECT_EQ(obj.Rate(), 44100) << rate;
  }
  WDL_TypedBuf<double> in, out;
  obj.GetTrackedInput(&in);
  obj.GetTrackedOutput(&out);
  EXPECT_EQ(Vec(in), V(3, 0.0)); // cleared, the count kept
  EXPECT_EQ(Vec(out), V(3, 0.0));
}

TEST(FifoDecimatorTest, EngineFillsTheInputTracker)
{
  FftProcessObj16::PrepareFft();
  ProbeObj obj;
  FftProcessObj16 engine(std::vector<ProcessObj*>{&obj}, 1, 0, 2048, 4, 44100, 1);
  obj.SetTracking(100, 0.5, true, false);

  ChannelBuffers in(1), out(1);
  in[0].Resize(512);
  for (int block = 0; block < 12; block++)
  {
    for (int i = 0; i < 512; i++) in[0].Get()[i] = std::sin((block * 512 + i) * 0.01);
    out[0].Resize(512);
    engine.ProcessBlock(&in, nullptr, &out);
  }
  WDL_TypedBuf<double> tracked, output;
  obj.GetTrackedInput(&tracked);
  obj.GetTrackedOutput(&output);
  // Every cut frame of 2048 samples gives 1024 values; the newest 100 are kept.
  EXPECT_EQ(tracked.GetSize(), 100);
  EXPECT_EQ(output.GetSize(), 0);
}
