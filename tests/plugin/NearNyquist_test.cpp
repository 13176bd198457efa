// Read mode at 0 dB, no side-chain: the output is the input 2048 samples late, except for
// what the resynthesis drops with the Nyquist bin of every windowed frame. The frame is 2048
// samples at every rate and nothing on that path reads the rate, so the loss is set by the
// signal's distance from Nyquist in frame bins (rate / 2048 Hz wide), not by the rate itself.
//
// The stimuli are made here, sample by sample at the rate under test. A generator that
// synthesises at one rate and resamples to another (sox does, when the rate is given after
// "-n") low-passes exactly the band this test is about and hides the loss.
#include "tests/host/VstHost.h"
#include "tests/plugin/TestSignals.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace
{
constexpr int kFrame = 2048;
constexpr int kHop = 512;
constexpr int kLatency = 2048;
constexpr int64_t kStart = 1024; // the restart fade of the first block touches only silence
constexpr int kBlock = 512;
constexpr double kTwoPi = 6.283185307179586;
constexpr double kAmp = 0.1;
const double kRates[] = {44100.0, 48000.0, 88200.0, 96000.0};

// Uniform in -kAmp..kAmp, different per channel, the same sequence at every rate.
double Noise(int64_t t, int ch)
{
  return kAmp * (2.0 * testsignals::Noise(t, ch));
}

using Signal = std::function<double(int64_t t, int ch)>; // 0 before kStart

Signal Sine(double rate, double hz)
{
  return [rate, hz](int64_t t, int ch) {
    return t < kStart ? 0.0 : kAmp * std::sin(kTwoPi * hz * double(t) / rate + 0.7 * ch);
  };
}

Signal WhiteNoise()
{
  return [](int64_t t, int ch) { return t < kStart ? 0.0 : Noise(t, ch); };
}

// The engine's round trip written out in the time domain: frame f covers input samples
// f * hop .. f * hop + 2047, is windowed (Hann), loses its Nyquist component
// X_f (-1)^n with X_f = (1/N) sum a(n) x(n) (-1)^n, is windowed again (Hann / 1.499267578125,
// the mean overlap sum of Hann squared over four frames) and overlap-added. Output sample t
// is processed sample t - 2048.
std::vector<double> ExpectedOutput(const Signal& s, int ch, int64_t length)
{
  std::vector<double> analysis(kFrame), synthesis(kFrame);
  for (int n = 0; n < kFrame; ++n)
  {
    analysis[size_t(n)] = 0.5 * (1.0 - std::cos(kTwoPi * n / (kFrame - 1)));
    synthesis[size_t(n)] = analysis[size_t(n)] / 1.499267578125;
  }
  const int64_t processed = length - kLatency;
  std::vector<double> x(size_t(processed + kFrame)), y(size_t(processed + kFrame), 0.0);
  for (size_t i = 0; i < x.size(); ++i) x[i] = s(int64_t(i), ch);
  for (int64_t start = 0; start < processed; start += kHop)
  {
    double nyquist = 0.0;
    for (int n = 0; n < kFrame; ++n)
      nyquist += analysis[size_t(n)] * x[size_t(start + n)] * ((n & 1) ? -1.0 : 1.0);
    nyquist /= kFrame;
    for (int n = 0; n < kFrame; ++n)
    {
      const double kept = analysis[size_t(n)] * x[size_t(start + n)] - nyquist * ((n & 1) ? -1.0 : 1.0);
      y[size_t(start + n)] += synthesis[size_t(n)] * kept;
    }
  }
  std::vector<double> out(size_t(length), 0.0);
  for (int64_t t = kLatency; t < length; ++t) out[size_t(t)] = y[size_t(t - kLatency)];
  return out;
}

double Rms(const std::vector<double>& v, int64_t from, int64_t to)
{
  double sum = 0.0;
  for (int64_t t = from; t < to; ++t) sum += v[size_t(t)] * v[size_t(t)];
  return std::sqrt(sum / double(to - from));
}

// Share of a signal's energy within `bins` frame bins of Nyquist, from the DFT of `length`
// samples under a Hann window (only the bins around Nyquist are computed; Parseval gives
// the total).
double ShareNearNyquist(const std::vector<double>& v, int64_t from, int length, int bins)
{
  std::vector<double> w(static_cast<size_t>(length));
  double total = 0.0;
  for (int n = 0; n < length; ++n)
  {
    w[size_t(n)] = v[size_t(from + n)] * 0.5 * (1.0 - std::cos(kTwoPi * n / length));
    total += w[size_t(n)] * w[size_t(n)];
  }
  total *= length;
  const int span = bins * length / kFrame;
  double near = 0.0;
  for (int k = length / 2 - span; k <= length / 2 + span; ++k)
  {
    double re = 0.0, im = 0.0;
    for (int n = 0; n < length; ++n)
    {
      const double phase = kTwoPi * double((int64_t(k) * n) % length) / length;
      re += w[size_t(n)] * std::cos(phase);
      im -= w[size_t(n)] * std::sin(phase);
    }
    near += re * re + im * im;
  }
  return total > 0.0 ? near / total : 0.0;
}

class NearNyquist : public ::testing::Test
{
protected:
  // A freshly loaded plug-in in read mode at "Gain" 0 dB, the side-chain silent; returns
  // both output channels of `length` samples.
  void Render(double rate, const Signal& s, int64_t length, std::vector<double> out[2])
  {
    testhost::VstHost host;
    ASSERT_TRUE(host.Load(VORANDEL_PLUGIN_PATH)) << host.Error();
    host.Open(rate, kBlock);
    host.Resume();
    host.SetParam(4, 1.0f); // "Mode" READ
    host.SetParam(5, 0.5f); // "Gain" 0 dB on -12..12
    ASSERT_EQ(host.ParamDisplay(4).find("1"), 0u) << host.ParamDisplay(4);
    for (int ch = 0; ch < 2; ++ch) out[ch].clear();
    for (int64_t pos = 0; pos < length; pos += kBlock)
    {
      const int n = int(std::min<int64_t>(kBlock, length - pos));
      for (int i = 0; i < n; ++i)
      {
        for (int ch = 0; ch < 2; ++ch) host.DoubleIn(ch)[i] = s(pos + i, ch);
        host.DoubleIn(2)[i] = host.DoubleIn(3)[i] = 0.0;
      }
      host.ProcessDouble(n);
      for (int ch = 0; ch < 2; ++ch) out[ch].insert(out[ch].end(), host.DoubleOut(ch), host.DoubleOut(ch) + n);
    }
    EXPECT_EQ(host.GuardFaults(), 0);
  }

  // Input delayed by the latency, as the output should be without the Nyquist loss.
  static std::vector<double> Delayed(const Signal& s, int ch, int64_t length)
  {
    std::vector<double> v(size_t(length), 0.0);
    for (int64_t t = kLatency; t < length; ++t) v[size_t(t)] = s(t - kLatency, ch);
    return v;
  }

  static void ExpectModel(const std::vector<double>& out, const std::vector<double>& model, const std::string& what)
  {
    ASSERT_EQ(out.size(), model.size());
    double worst = 0.0;
    int64_t at = -1;
    for (size_t t = 0; t < out.size(); ++t)
    {
      const double e = std::fabs(out[t] - model[t]);
      if (!(e <= worst)) // NaN counts
      {
        worst = std::isnan(e) ? INFINITY : e;
        at = int64_t(t);
      }
    }
    EXPECT_LT(worst, 1e-9) << what << " at sample " << at;
  }
};

// First output sample whose processed input is a steady signal at full overlap-add level.
constexpr int64_t kSettled = kLatency + kStart + kFrame;

// Sines 10 Hz below Nyquist and a few bins further down. Output / input RMS, measured over whole envelope periods of the steady part.
// The ratio follows the distance from Nyquist in frame bins: 10 Hz is 0.46 bins at 44.1 kHz,
// 0.43 at 48 kHz, 0.23 at 88.2 kHz and 0.21 at 96 kHz; from about 2.5 bins down the loss is
// below -50 dB.
TEST_F(NearNyquist, SineLossFollowsTheDistanceFromNyquistInFrameBins)
{
  struct Case
  {
    double rate, hz, ratio, tolerance;
  };
  const Case cases[] = {
      {44100.0, 22040.0, 0.4973, 5e-4}, {48000.0, 23990.0, 0.4745, 5e-4},
      {88200.0, 44090.0, 0.3785, 5e-4}, {96000.0, 47990.0, 0.3717, 5e-4},
      {88200.0, 44000.0, 0.9995, 2e-4}, // 2.3 bins below
      {48000.0, 23900.0, 1.0000, 5e-5}, // 4.3 bins below
  };
  for (const Case& c : cases)
  {
    const int64_t length = kSettled + int64_t(c.rate); // one second of steady signal
    const Signal s = Sine(c.rate, c.hz);
    std::vector<double> out[2];
    Render(c.rate, s, length, out);
    for (int ch = 0; ch < 2; ++ch)
    {
      const std::string what = std::to_string(c.hz) + " Hz at " + std::to_string(c.rate) + " ch " + std::to_string(ch);
      ExpectModel(out[ch], ExpectedOutput(s, ch, length), what);
      const double ratio = Rms(out[ch], kSettled, length) / Rms(Delayed(s, ch, length), kSettled, length);
      EXPECT_NEAR(ratio, c.ratio, c.tolerance) << what;
    }
  }
}

// White noise gives the plug-in the same samples at every rate, so the output must be the
// same to the last bit; the difference from the delayed input is about -36 dB, and nearly
// all of it lies within two frame bins of Nyquist (above 23.95 kHz at 48 kHz).
TEST_F(NearNyquist, WhiteNoiseLosesTheSameAtEveryRate)
{
  const int64_t length = kSettled + 65536;
  const Signal s = WhiteNoise();
  std::vector<double> first[2];
  for (double rate : kRates)
  {
    std::vector<double> out[2];
    Render(rate, s, length, out);
    for (int ch = 0; ch < 2; ++ch)
    {
      const std::string what = "noise at " + std::to_string(rate) + " ch " + std::to_string(ch);
      if (rate == kRates[0])
      {
        ExpectModel(out[ch], ExpectedOutput(s, ch, length), what);
        first[ch] = out[ch];
      }
      else
      {
        EXPECT_TRUE(out[ch] == first[ch]) << what;
      }
      const std::vector<double> in = Delayed(s, ch, length);
      std::vector<double> diff(static_cast<size_t>(length));
      for (size_t t = 0; t < diff.size(); ++t) diff[t] = out[ch][t] - in[t];
      const double relDb = 20.0 * std::log10(Rms(diff, kSettled, length) / Rms(in, kSettled, length));
      EXPECT_GT(relDb, -36.5) << what;
      EXPECT_LT(relDb, -35.5) << what;
      EXPECT_GT(ShareNearNyquist(diff, kSettled, 16384, 2), 0.999) << what;
    }
  }
}

} // namespace
