// The engine channel's steps, output queue, windows and transforms, and the engine's
// channel addressing, idle channels, side-chain links and one-shot spectral operations.
#include "dsp/FftProcessObj16.h"
#include "dsp/MultichannelProcess.h"
#include "dsp/ProcessObj.h"
#include "dsp/Fft.h"
#include "dsp/ProcessObjChannel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

namespace
{
constexpr double kTwoPi = 6.283185307179586;

WDL_TypedBuf<double> Buffer(const std::vector<double>& v)
{
  WDL_TypedBuf<double> b;
  b.Set(v.data(), int(v.size()));
  return b;
}

std::vector<double> Values(const WDL_TypedBuf<double>& b) { return std::vector<double>(b.Get(), b.Get() + b.GetSize()); }

WDL_TypedBuf<double> Noise(int n, uint32_t seed)
{
  WDL_TypedBuf<double> b;
  b.Resize(n);
  uint64_t s = 0x2545F4914F6CDD1Dull ^ seed;
  for (int i = 0; i < n; ++i)
  {
    s = s * 6364136223846793005ull + 1442695040888963407ull;
    b[i] = double(s >> 11) / double(1ull << 53) * 2.0 - 1.0;
  }
  return b;
}

double Hann(int n, int i) { return 0.5 * (1.0 - std::cos(kTwoPi * i / (n - 1))); }

// A channel set up as the engine would, with ready output and latency arranged directly.
ProcessObjChannel MakeChannel(int n = 2048, int v = 4)
{
  FftProcessObj16::PrepareFft();
  ProcessObjChannel c(nullptr, n);
  c.Setup(n, v, 1, 44100.0);
  return c;
}

void FillReady(ProcessObjChannel& c, int count)
{
  c.ReadyOutputBuffer()->Resize(count);
  for (int i = 0; i < count; ++i) (*c.ReadyOutputBuffer())[i] = i + 1;
}

// ---- output queue ---------------------------------------------------------------------

TEST(EngineChannel, ReadStraddlingTheLatencyServesTheRestOfTheZerosThenReadySamples)
{
  ProcessObjChannel c = MakeChannel();
  c.SetRemainingLatency(48);
  FillReady(c, 512);
  WDL_TypedBuf<double> out;
  EXPECT_TRUE(c.ReadOutput(&out, 100));
  ASSERT_EQ(out.GetSize(), 100);
  for (int i = 0; i < 48; ++i) EXPECT_EQ(out[i], 0.0);
  for (int i = 48; i < 100; ++i) EXPECT_EQ(out[i], i - 48 + 1);
  EXPECT_EQ(c.RemainingLatency(), 0);
  EXPECT_EQ(c.ReadyOutput().GetSize(), 460);
  EXPECT_EQ(c.ReadyOutput()[0], 53);
}

TEST(EngineChannel, ReadWithTooFewReadyServesZerosAndConsumesNothing)
{
  ProcessObjChannel c = MakeChannel();
  c.SetRemainingLatency(0);
  FillReady(c, 300);
  WDL_TypedBuf<double> out;
  EXPECT_FALSE(c.ReadOutput(&out, 512));
  ASSERT_EQ(out.GetSize(), 512);
  for (int i = 0; i < 512; ++i) ASSERT_EQ(out[i], 0.0);
  EXPECT_EQ(c.ReadyOutput().GetSize(), 300);
  // The queued samples come out first in the next successful read.
  EXPECT_TRUE(c.ReadOutput(&out, 200));
  EXPECT_EQ(out[0], 1);
  EXPECT_EQ(out[199], 200);

  // Straddling the latency with too few ready: zeros, latency and queue unchanged.
  c.SetRemainingLatency(30);
  EXPECT_FALSE(c.ReadOutput(&out, 200));
  EXPECT_EQ(c.RemainingLatency(), 30);
  EXPECT_EQ(c.ReadyOutput().GetSize(), 100);
  // Without a buffer nothing changes either.
  EXPECT_FALSE(c.ReadOutput(nullptr, 50));
  EXPECT_EQ(c.RemainingLatency(), 30);
}

TEST(EngineChannel, ReadWithinTheLatencyCountsItDown)
{
  ProcessObjChannel c = MakeChannel();
  FillReady(c, 10);
  WDL_TypedBuf<double> out;
  EXPECT_FALSE(c.ReadOutput(&out, 2000));
  EXPECT_EQ(c.RemainingLatency(), 48);
  EXPECT_FALSE(c.ReadOutput(nullptr, 48));
  EXPECT_EQ(c.RemainingLatency(), 0);
  EXPECT_EQ(c.ReadyOutput().GetSize(), 10);

  c.TakeReadyOutput(&out, 11);
  EXPECT_EQ(c.ReadyOutput().GetSize(), 10) << "fewer ready than asked: nothing happens";
  c.TakeReadyOutput(&out, 4);
  EXPECT_EQ(Values(out), (std::vector<double>{1, 2, 3, 4}));
  EXPECT_EQ(c.ReadyOutput().GetSize(), 6);
}

TEST(EngineChannel, AppendingTheChannelsOwnInputRepeatsIt)
{
  ProcessObjChannel c = MakeChannel(16, 4);
  c.AppendInput(Noise(3000, 17)); // doubled, beyond the reserved room: the append must grow
  const std::vector<double> before = Values(c.Input());
  c.AppendInput(c.Input());
  ASSERT_EQ(c.Input().GetSize(), 6000);
  EXPECT_EQ(std::vector<double>(c.Input().Get(), c.Input().Get() + 3000), before);
  EXPECT_EQ(std::vector<double>(c.Input().Get() + 3000, c.Input().Get() + 6000), before);
  EXPECT_TRUE(c.HasFullFrame());
}

// ---- windows ----------------------------------------------------------------------------

struct WindowCase
{
  int n, v, a, s;
  double analysisPower; // Hann^p, or 0 for a flat window of 1
  double analysisDivisor;
  double synthesisPower;
  double synthesisDivisor;
};

TEST(EngineChannel, WindowsAndTheirNormalisation)
{
  const WindowCase cases[] = {
    {2048, 4, 2, 2, 1.0, 1.0, 1.0, 1.499267578125},    // the plug-in's windows
    {2048, 8, 2, 2, 2.0, 1.0, 2.0, 2.186431884765625}, // Hann squared for both
    {2048, 4, 0, 0, 0.0, 1.0, 0.0, 4.0},               // analysis 1, synthesis 0.25
    {2048, 8, 1, 1, 1.0, 1.0, 1.0, 2.99853515625},     // shape 1 keeps plain Hann at any overlap
    {2048, 1, 1, 1, 1.0, 1.0, 1.0, 1.0},               // no overlap: no normalisation
    {1024, 4, 2, 0, 1.0, 1.998046875, 0.0, 1.0},       // flat synthesis: the analysis is normalised
    {1024, 4, 0, 1, 0.0, 1.0, 1.0, 1.998046875},       // flat analysis: the synthesis is
  };
  for (const WindowCase& c : cases)
  {
    WDL_TypedBuf<double> analysis, synthesis;
    ProcessObjChannel::BuildWindows(c.n, c.v, c.a, c.s, analysis, synthesis);
    ASSERT_EQ(analysis.GetSize(), c.n);
    ASSERT_EQ(synthesis.GetSize(), c.n);
    for (int i = 0; i < c.n; ++i)
    {
      const double a = (c.analysisPower == 0.0 ? 1.0 : std::pow(Hann(c.n, i), c.analysisPower)) / c.analysisDivisor;
      const double s = (c.synthesisPower == 0.0 ? 1.0 : std::pow(Hann(c.n, i), c.synthesisPower)) / c.synthesisDivisor;
      ASSERT_NEAR(analysis[i], a, 1e-9) << "n " << c.n << " v " << c.v << " i " << i;
      ASSERT_NEAR(synthesis[i], s, 1e-9) << "n " << c.n << " v " << c.v << " i " << i;
    }
  }
}

TEST(EngineChannel, ShortFramesWhoseOverlapSumIsNotConstantKeepTheirWindows)
{
  // Hann squared over 4 frames of 64 samples is not constant within 0.001.
  WDL_TypedBuf<double> analysis, synthesis;
  ProcessObjChannel::BuildWindows(64, 4, 2, 2, analysis, synthesis);
  for (int i = 0; i < 64; ++i) ASSERT_NEAR(synthesis[i], Hann(64, i), 1e-12);
}

// ---- transforms ---------------------------------------------------------------------------

TEST(EngineChannel, ForwardTransformIsTheScaledDftInNaturalOrder)
{
  FftProcessObj16::PrepareFft();
  for (int m : {2, 4, 16, 256})
    for (int gain : {1, 2})
    {
      WDL_TypedBuf<double> x = Noise(m, uint32_t(m));
      WDL_TypedBuf<ComplexBin> X;
      FftProcessObj16::TransformForward(x, X, gain);
      ASSERT_EQ(X.GetSize(), m);
      for (int k = 0; k < m; ++k)
      {
        std::complex<double> want = 0.0;
        for (int t = 0; t < m; ++t) want += x[t] * std::polar(1.0, -kTwoPi * k * t / m);
        want *= double(gain) / m;
        ASSERT_NEAR(X[k].re, want.real(), 1e-14) << m << " " << k;
        ASSERT_NEAR(X[k].im, want.imag(), 1e-14) << m << " " << k;
        // A real frame's spectrum is conjugate-symmetric.
        ASSERT_NEAR(X[(m - k) % m].re, X[k].re, 1e-15);
        ASSERT_NEAR(X[(m - k) % m].im, -X[k].im, 1e-15);
      }
      WDL_TypedBuf<double> back;
      FftProcessObj16::TransformInverse(X, back, gain);
      ASSERT_EQ(back.GetSize(), m);
      for (int t = 0; t < m; ++t) ASSERT_NEAR(back[t], x[t], 1e-15);
    }
}

// The real-input forms give the complex forms' spectra and frames within rounding, at
// every size (on either vector path, which agree bit for bit), including a spectrum that is not the mirror of its lower half (the inverse
// reads its Hermitian part, as the real part of the complex inverse does).
TEST(EngineChannel, RealInputTransformsMatchTheComplexOnes)
{
  FftProcessObj16::PrepareFft();
  for (int m : {2, 4, 8, 64, 2048, 32768})
    for (int gain : {1, 2})
    {
      const WDL_TypedBuf<double> x = Noise(m, uint32_t(m + gain));
      WDL_TypedBuf<ComplexBin> complexForm, realForm, scratch;
      FftProcessObj16::TransformForward(x, complexForm, gain);
      FftProcessObj16::TransformForwardReal(x, realForm, gain, scratch);
      ASSERT_EQ(realForm.GetSize(), m);
      double peak = 0.0, worst = 0.0;
      for (int k = 0; k < m; ++k)
      {
        peak = std::max(peak, std::hypot(complexForm[k].re, complexForm[k].im));
        worst = std::max(worst, std::hypot(realForm[k].re - complexForm[k].re, realForm[k].im - complexForm[k].im));
      }
      EXPECT_LE(worst, 1e-14 * peak) << "forward " << m << " gain " << gain;
      // The AVX combining step gives the portable one's numbers.
      const bool avx = FftSelectVectorPath(false);
      WDL_TypedBuf<ComplexBin> portable;
      FftProcessObj16::TransformForwardReal(x, portable, gain, scratch);
      FftSelectVectorPath(avx);
      for (int k = 0; k < m; ++k)
        ASSERT_TRUE(portable[k].re == realForm[k].re && portable[k].im == realForm[k].im) << m << " bin " << k;

      WDL_TypedBuf<ComplexBin> bins = complexForm;
      if (m >= 4) bins[1].im += 0.25; // no longer a mirror
      WDL_TypedBuf<double> complexBack, realBack;
      FftProcessObj16::TransformInverse(bins, complexBack, gain);
      FftProcessObj16::TransformInverseReal(bins, realBack, gain, scratch);
      ASSERT_EQ(realBack.GetSize(), m);
      worst = 0.0;
      for (int t = 0; t < m; ++t) worst = std::max(worst, std::fabs(realBack[t] - complexBack[t]));
      EXPECT_LE(worst, 1e-14) << "inverse " << m << " gain " << gain;
      FftSelectVectorPath(false);
      WDL_TypedBuf<double> portableBack;
      FftProcessObj16::TransformInverseReal(bins, portableBack, gain, scratch);
      FftSelectVectorPath(avx);
      for (int t = 0; t < m; ++t) ASSERT_EQ(portableBack[t], realBack[t]) << m << " sample " << t;
    }
}

// Frames whose spectra hold exact zeros, equal bins and tiny values (impulses, DC, the
// Nyquist tone, denormals beside one sample): both vector paths of the real-input forms
// give the same bits, signed zeros included, and the complex forms' values.
TEST(EngineChannel, RealInputTransformPathsAgreeOnEdgeFrames)
{
  FftProcessObj16::PrepareFft();
  const std::vector<std::function<double(int, int)>> frames = {
    [](int i, int) { return i == 0 ? 1.0 : 0.0; },
    [](int i, int m) { return i == m / 2 - 1 ? -0.5 : 0.0; },
    [](int, int) { return 0.7; },
    [](int i, int) { return (i & 1) ? -1.0 : 1.0; },
    [](int i, int) { return i % 4 == 0 ? 1.0 : (i % 4 == 2 ? -1.0 : 0.0); },
    [](int i, int) { return i == 3 ? 1e-3 : (i & 1 ? 3e-310 : -5e-311); },
  };
  for (int m : {16, 64, 2048})
    for (size_t f = 0; f < frames.size(); ++f)
    {
      WDL_TypedBuf<double> x;
      for (int i = 0; i < m; ++i) x.Add(frames[f](i, m));
      WDL_TypedBuf<ComplexBin> spectrum[2], scratch, complexForm;
      WDL_TypedBuf<double> back[2];
      for (int path = 0; path < 2; ++path)
      {
        const bool was = FftSelectVectorPath(path == 0);
        FftProcessObj16::TransformForwardReal(x, spectrum[path], 2, scratch);
        FftProcessObj16::TransformInverseReal(spectrum[path], back[path], 2, scratch);
        FftSelectVectorPath(was);
      }
      ASSERT_EQ(std::memcmp(spectrum[0].Get(), spectrum[1].Get(), sizeof(ComplexBin) * size_t(m)), 0) << m << " " << f;
      ASSERT_EQ(std::memcmp(back[0].Get(), back[1].Get(), sizeof(double) * size_t(m)), 0) << m << " " << f;
      FftProcessObj16::TransformForward(x, complexForm, 2);
      for (int k = 0; k < m; ++k)
      {
        EXPECT_NEAR(spectrum[0][k].re, complexForm[k].re, 1e-15) << m << " " << f << " bin " << k;
        EXPECT_NEAR(spectrum[0][k].im, complexForm[k].im, 1e-15) << m << " " << f << " bin " << k;
      }
      for (int i = 0; i < m; ++i) EXPECT_NEAR(back[0][i], x[i], 1e-15) << m << " " << f << " sample " << i;
    }
}

TEST(EngineChannel, SilenceSkipsTheTransforms)
{
  FftProcessObj16::PrepareFft();
  WDL_TypedBuf<double> x = Buffer(std::vector<double>(16, 1e-16));
  WDL_TypedBuf<ComplexBin> X;
  X.Resize(3);
  FftProcessObj16::TransformForward(x, X, 1);
  ASSERT_EQ(X.GetSize(), 16);
  for (int k = 0; k < 16; ++k) ASSERT_TRUE(X[k].re == 0.0 && X[k].im == 0.0);
  X[5] = ComplexBin{0.0, 1e-16};
  WDL_TypedBuf<double> y = Noise(4, 1);
  FftProcessObj16::TransformInverse(X, y, 1);
  ASSERT_EQ(y.GetSize(), 16);
  for (int i = 0; i < 16; ++i) ASSERT_EQ(y[i], 0.0);
}

TEST(EngineChannel, UnsupportedSizesGiveZeros)
{
  FftProcessObj16::PrepareFft();
  WDL_TypedBuf<double> x = Noise(6, 2);
  WDL_TypedBuf<ComplexBin> X;
  FftProcessObj16::TransformForward(x, X, 1);
  ASSERT_EQ(X.GetSize(), 6);
  for (int k = 0; k < 6; ++k) EXPECT_TRUE(X[k].re == 0.0 && X[k].im == 0.0);
}

// ---- channel steps through the engine ------------------------------------------------------

// Feeds one channel pair of an engine (1 main, no side-chain) and returns its output.
std::vector<double> RunMono(FftProcessObj16& e, const WDL_TypedBuf<double>& x, int block)
{
  std::vector<double> out;
  ChannelBuffers in(1), sc, o(1);
  for (int at = 0; at < x.GetSize(); at += block)
  {
    const int n = std::min(block, x.GetSize() - at);
    in[0].Set(x.Get() + at, n);
    o[0].Resize(n);
    e.ProcessBlock(&in, &sc, &o);
    out.insert(out.end(), o[0].Get(), o[0].Get() + n);
  }
  return out;
}

TEST(EngineChannel, OversampledFramesComeBackAsTheyWent)
{
  // Flat windows over 4 frames add up to exactly 1: the output is the input, one frame late.
  auto e = std::make_unique<FftProcessObj16>(std::vector<ProcessObj*>(), 1, 0, 256, 4, 44100.0, 2);
  const WDL_TypedBuf<double> x = Noise(4096, 3);
  std::vector<double> out = RunMono(*e, x, 128);
  EXPECT_EQ(e->ChannelSpectrum(0)->GetSize(), 512);
  EXPECT_EQ(e->ChannelOutputFrame(0)->GetSize(), 512);
  for (int t = 256 + 192; t < 4096; ++t) ASSERT_NEAR(out[size_t(t)], x[t - 256], 1e-14) << t;
}

// Without transforms the output is the overlap-add of the windowed frames, summed frame
// after frame from zero: bit for bit, over long enough a run that the accumulator's
// samples travel through its whole buffer many times.
TEST(EngineChannel, OverlapAddSumsTheWindowedFramesExactly)
{
  const struct
  {
    int overlap, oversampling, block, shape; // shape: both windows
  } cases[] = {{4, 1, 37, 1}, {4, 1, 37, 0}, {2, 1, 64, 1}, {1, 1, 100, 0}, {4, 2, 29, 0}, {8, 1, 512, 1}};
  const int n = 64;
  const WDL_TypedBuf<double> x = Noise(3000, 9);
  for (const auto& c : cases)
  {
    FftProcessObj16 e({}, 1, 0, n, c.overlap, 44100.0, c.oversampling);
    e.SelectAnalysisWindow(-1, c.shape);
    e.SelectSynthesisWindow(-1, c.shape);
    e.BypassForwardFft(-1, true);
    e.BypassInverseFft(-1, true);
    e.Setup(n, c.overlap, c.oversampling, 44100.0);
    WDL_TypedBuf<double> analysis, synthesis;
    ProcessObjChannel::BuildWindows(n, c.overlap, c.shape, c.shape, analysis, synthesis);
    const std::vector<double> out = RunMono(e, x, c.block);
    const int hop = n / c.overlap;
    for (int p = 0; p + n < x.GetSize(); ++p)
    {
      double want = 0.0;
      for (int start = 0; start <= p; start += hop)
        if (p - start < n) want += x[p] * analysis[p - start] * synthesis[p - start];
      ASSERT_EQ(out[size_t(p + n)], want)
        << "overlap " << c.overlap << " x" << c.oversampling << " shape " << c.shape << " at " << p;
    }
  }
}

TEST(EngineChannel, LevelRestoreKeepsAnUnchangedFrame)
{
  const WDL_TypedBuf<double> x = Noise(8192, 4);
  std::vector<double> outputs[3];
  const int overlaps[3] = {4, 4, 1};
  const bool restore[3] = {false, true, true};
  for (int i = 0; i < 3; ++i)
  {
    FftProcessObj16 e({}, 1, 0, 1024, overlaps[i], 44100.0, 1);
    e.SelectAnalysisWindow(-1, 2);
    e.SelectSynthesisWindow(-1, 2);
    e.EnableLevelRestore(-1, restore[i]);
    outputs[i] = RunMono(e, x, 512);
  }
  for (size_t t = 0; t < 8192; ++t) ASSERT_NEAR(outputs[1][t], outputs[0][t], 1e-12) << t;
  // No overlap: levels are computed, nothing is scaled; Hann x Hann, unnormalised.
  for (int t = 1024; t < 8192; ++t)
  {
    const int j = (t - 1024) % 1024;
    ASSERT_NEAR(outputs[2][size_t(t)], x[t - 1024] * Hann(1024, j) * Hann(1024, j), 1e-12);
  }
}

TEST(EngineChannel, BypassesKeepTheSpectrumOrTheWindowedFrame)
{
  const WDL_TypedBuf<double> x = Noise(8192, 5);
  {
    // Forward bypass: the spectrum keeps its contents (all zero after a restart).
    FftProcessObj16 e({}, 1, 0, 1024, 4, 44100.0, 1);
    e.SelectAnalysisWindow(-1, 2);
    e.SelectSynthesisWindow(-1, 2);
    e.BypassForwardFft(-1, true);
    for (double y : RunMono(e, x, 512)) ASSERT_EQ(y, 0.0);
  }
  {
    // Inverse bypass: the windowed frame itself, windowed again by the synthesis window,
    // which is what the untouched transforms give too.
    FftProcessObj16 e({}, 1, 0, 1024, 4, 44100.0, 1);
    e.SelectAnalysisWindow(-1, 2);
    e.SelectSynthesisWindow(-1, 2);
    e.BypassInverseFft(-1, true);
    std::vector<double> out = RunMono(e, x, 512);
    const double divisor = 3.0 * 1023.0 / 2048.0;
    for (int t = 2048; t < 8192; ++t)
    {
      const int p = t - 1024;
      double g = 0.0;
      for (int start = 0; start <= p; start += 256)
        if (p - start < 1024) g += std::pow(Hann(1024, p - start), 2.0) / divisor;
      ASSERT_NEAR(out[size_t(t)], x[p] * g, 1e-9) << t;
    }
  }
}

TEST(EngineChannel, ShapeSelectionBetweenHopsTakesEffectAtTheNextHop)
{
  FftProcessObj16::PrepareFft();
  FftProcessObj16 e({}, 1, 0, 256, 4, 44100.0, 1);
  e.SelectAnalysisWindow(-1, 0);
  e.SelectSynthesisWindow(-1, 0);
  const WDL_TypedBuf<double> x = Noise(1024, 6);
  std::vector<double> out = RunMono(e, x, 64); // flat windows: output == input
  for (int t = 256 + 192; t < 1024; ++t) ASSERT_NEAR(out[size_t(t)], x[t - 256], 1e-14);

  // Switch both windows to Hann between hops: the next hop's frame uses them.
  e.SelectAnalysisWindow(-1, 2);
  e.SelectSynthesisWindow(-1, 2);
  ChannelBuffers in(1), sc, o(1);
  in[0] = Noise(64, 7);
  o[0].Resize(64);
  e.ProcessBlock(&in, &sc, &o);
  const WDL_TypedBuf<double>& frame = *e.ChannelOutputFrame(0);
  // The output frame was windowed by analysis x synthesis Hann: its ends are 0.
  EXPECT_EQ(frame[0], 0.0);
  EXPECT_NEAR(frame[255], 0.0, 1e-15);
}

// ---- engine: addressing, idle channels, links ---------------------------------------------

class ChannelProbe : public FftProcessObj16
{
public:
  ChannelProbe(int m, int s) : FftProcessObj16({}, m, s, 256, 4, 44100.0, 1) {}
  ProcessObjChannel& Channel(int i) { return *channels[size_t(i)]; }
  int Count() const { return int(channels.size()); }
};

TEST(EngineChannel, AnIndexOutsideTheChannelsAddressesEveryChannel)
{
  FftProcessObj16::PrepareFft();
  for (int index : {-1, 4, 7, -5})
  {
    ChannelProbe e(2, 2);
    e.SelectAnalysisWindow(index, 1);
    e.SelectSynthesisWindow(index, 2);
    e.EnableLevelRestore(index, true);
    e.BypassForwardFft(index, true);
    e.BypassInverseFft(index, true);
    for (int i = 0; i < 4; ++i)
    {
      const ProcessObjChannel& c = e.Channel(i);
      EXPECT_TRUE(c.AnalysisShape() == 1 && c.SynthesisShape() == 2 && c.RestoresLevel() && c.BypassesForwardFft() &&
                  c.BypassesInverseFft() && c.WindowsDirty())
        << "index " << index << " channel " << i;
    }
  }
  ChannelProbe one(2, 2);
  one.SelectAnalysisWindow(3, 1);
  one.EnableLevelRestore(1, true);
  for (int i = 0; i < 4; ++i)
  {
    EXPECT_EQ(one.Channel(i).AnalysisShape(), i == 3 ? 1 : 0);
    EXPECT_EQ(one.Channel(i).RestoresLevel(), i == 1);
  }
}

TEST(EngineChannel, SetupKeepsValuesThatAreNotPositive)
{
  FftProcessObj16::PrepareFft();
  ChannelProbe e(2, 2);
  ChannelBuffers in(2, Noise(300, 8)), sc, out;
  e.ProcessBlock(&in, &sc, nullptr);
  e.Setup(0, 8, -1, 0.0);
  EXPECT_EQ(e.FrameSize(), 256);
  EXPECT_EQ(e.OverlapCount(), 8);
  EXPECT_EQ(e.OversamplingFactor(), 1);
  EXPECT_EQ(e.SampleRate(), 44100.0);
  EXPECT_EQ(e.Channel(0).HopSize(), 32);
  EXPECT_EQ(e.ChannelInput(0)->GetSize(), 0) << "the restart discards pending input";
  EXPECT_EQ(e.Channel(0).RemainingLatency(), 256);
}

TEST(EngineChannel, LatencyOverrideLastsUntilTheNextRestart)
{
  FftProcessObj16::PrepareFft();
  ChannelProbe e(2, 2);
  EXPECT_EQ(e.ReportLatency(512), 256);
  e.OverrideLatency(100);
  EXPECT_EQ(e.ReportLatency(64), 100);
  EXPECT_EQ(e.Channel(3).RemainingLatency(), 100);
  e.Restart();
  EXPECT_EQ(e.ReportLatency(64), 256);
  FftProcessObj16 none({}, 0, 0, 512, 4, 44100.0, 1);
  EXPECT_EQ(none.ReportLatency(64), 512);
}

TEST(EngineChannel, AMainChannelFedLessGoesIdleWithoutFailingTheBlock)
{
  FftProcessObj16::PrepareFft();
  ChannelProbe e(2, 0);
  // Channel 1 gets half of every block: it runs out of frames first.
  ChannelBuffers full(2), out(2);
  std::vector<bool> results;
  for (int b = 0; b < 12; ++b)
  {
    full[0] = Noise(128, uint32_t(b));
    full[1] = Noise(64, uint32_t(b + 100));
    for (auto& o : out) o.Resize(128);
    results.push_back(e.ProcessBlock(&full, nullptr, &out));
  }
  EXPECT_TRUE(e.Channel(1).IsStarved());
  EXPECT_FALSE(e.Channel(0).IsStarved());
  EXPECT_TRUE(results.back()) << "an idle channel counts as success";
  // From the fourth block on channel 1 takes one hop per block and is idle for the other.
  EXPECT_EQ(e.ChannelInput(1)->GetSize(), 192);
  EXPECT_EQ(e.ChannelInput(0)->GetSize(), 192);
}

TEST(EngineChannel, GeneratorCaseFeedsSilenceAsLongAsTheOutputs)
{
  FftProcessObj16::PrepareFft();
  ChannelProbe e(2, 2);
  ChannelBuffers none, out(2);
  for (auto& o : out) o.Resize(256);
  EXPECT_FALSE(e.ProcessBlock(&none, &none, &out));
  EXPECT_EQ(e.ChannelInput(1)->GetSize(), 256 - 64);
  EXPECT_EQ(e.ChannelInput(2)->GetSize(), 0);
  EXPECT_TRUE(e.ProcessBlock(&none, &none, &out));
  ASSERT_EQ(out[0].GetSize(), 256);
  ASSERT_EQ(out[1].GetSize(), 256);
}

TEST(EngineChannel, NullOutputsRunTheHopsAndKeepTheOutput)
{
  FftProcessObj16::PrepareFft();
  ChannelProbe e(2, 2);
  ChannelBuffers in(2, Noise(1024, 9)), sc(2, Noise(1024, 10));
  EXPECT_TRUE(e.ProcessBlock(&in, &sc, nullptr));
  EXPECT_EQ(e.Channel(0).ReadyOutput().GetSize(), 13 * 64);
  EXPECT_EQ(e.Channel(1).ReadyOutput().GetSize(), 13 * 64);
}

TEST(EngineChannel, FeedChannelSamplesAppendsWithoutHooks)
{
  FftProcessObj16::PrepareFft();
  ChannelProbe e(2, 2);
  ChannelBuffers two = {Buffer({1, 2}), Buffer({3})};
  e.FeedChannelSamples(2, &two);
  e.FeedChannelSamples(3, &two); // the second buffer has no channel: left out
  EXPECT_EQ(Values(*e.ChannelInput(2)), (std::vector<double>{1, 2}));
  EXPECT_EQ(Values(*e.ChannelInput(3)), (std::vector<double>{3, 1, 2}));
  EXPECT_EQ(e.ChannelInput(4), nullptr);
  EXPECT_EQ(e.ChannelSpectrum(-1), nullptr);
  EXPECT_EQ(e.ChannelOutputFrame(9), nullptr);
  ProcessObj obj(256);
  e.SetChannelProcessObj(1, &obj);
  e.SetChannelProcessObj(9, &obj);
  EXPECT_EQ(e.ChannelProcessObj(1), &obj);
  EXPECT_EQ(e.ChannelProcessObj(0), nullptr);
  EXPECT_EQ(e.ChannelProcessObj(9), nullptr);
}

struct SideChainCounter : public MultichannelProcess
{
  std::vector<int> copies; // per hook call: side-chain entries, -1 for null
  std::vector<int> scSizes;
  void Restart() override {}
  void Setup(int, int, int, double) override {}
  void OnFrames(ChannelBufferRefs*, ChannelBuffers* sc) override { Note(sc); }
  void OnWindowedFrames(ChannelBufferRefs*, ChannelBuffers* sc) override { Note(sc); }
  void OnSpectra(SpectrumRefs*, SpectrumCopies* sc) override { copies.push_back(sc ? int(sc->size()) : -1); }
  void OnInverseFrames(ChannelBufferRefs*, ChannelBuffers* sc) override { Note(sc); }
  void Note(ChannelBuffers* sc)
  {
    copies.push_back(sc ? int(sc->size()) : -1);
    if (sc)
      for (auto& b : *sc) scSizes.push_back(b.GetSize());
  }
};

TEST(EngineChannel, SideChainLinksFollowTheChannelCounts)
{
  FftProcessObj16::PrepareFft();
  {
    ChannelProbe e(2, 0);
    SideChainCounter counter;
    e.AttachMultichannelProcess(&counter);
    ChannelBuffers in(2, Noise(256, 11));
    e.ProcessBlock(&in, nullptr, nullptr);
    EXPECT_EQ(counter.copies, (std::vector<int>{-1, -1, -1, -1}));
    EXPECT_EQ(e.Channel(0).SideChain(), nullptr);
  }
  {
    ChannelProbe e(2, 1);
    EXPECT_EQ(e.Channel(0).SideChain(), &e.Channel(2));
    EXPECT_EQ(e.Channel(1).SideChain(), &e.Channel(2));
    EXPECT_EQ(e.Channel(2).SideChain(), nullptr);
    SideChainCounter counter;
    e.AttachMultichannelProcess(&counter);
    ChannelBuffers in(2, Noise(256, 12)), sc(1, Noise(256, 13));
    e.ProcessBlock(&in, &sc, nullptr);
    EXPECT_EQ(counter.copies, (std::vector<int>{2, 2, 2, 2}));
  }
}

struct SpectrumCopyProbe : public MultichannelProcess
{
  int inputCopies = -1, inputCopySize = -1;
  bool silentCopies = false;
  void Restart() override {}
  void Setup(int, int, int, double) override {}
  void OnWindowedFrames(ChannelBufferRefs*, ChannelBuffers* sc) override
  {
    inputCopies = int(sc->size());
    inputCopySize = (*sc)[0].GetSize();
  }
  void OnSpectra(SpectrumRefs*, SpectrumCopies* sc) override
  {
    silentCopies = sc->size() == 2;
    for (auto& s : *sc)
      for (int k = 0; k < s.GetSize(); ++k) silentCopies = silentCopies && s[k].re == 0.0 && s[k].im == 0.0;
  }
};

TEST(EngineChannel, SideChainNeverFedStillReachesTheHooksAsEmptyCopies)
{
  FftProcessObj16::PrepareFft();
  ChannelProbe e(2, 2);
  SpectrumCopyProbe probe;
  e.AttachMultichannelProcess(&probe);
  ChannelBuffers in(2, Noise(256, 18)), none;
  e.ProcessBlock(&in, &none, nullptr);
  EXPECT_EQ(probe.inputCopies, 2);
  EXPECT_EQ(probe.inputCopySize, 0);
  EXPECT_TRUE(probe.silentCopies) << "all-zero spectra after the restart";
}

TEST(EngineChannel, SideChainThatStopsArrivingGoesIdleAndIsStillCopied)
{
  FftProcessObj16::PrepareFft();
  ChannelProbe e(2, 2);
  SideChainCounter counter;
  e.AttachMultichannelProcess(&counter);
  ChannelBuffers in(2, Noise(320, 14)), sc(2, Noise(320, 15)), none, out(2);
  e.ProcessBlock(&in, &sc, &out); // two hops; 192 samples of every channel left
  const ComplexBin last = (*e.ChannelSpectrum(2))[3];
  counter.scSizes.clear();
  e.ProcessBlock(&in, &none, &out); // main: 512 pending, five hops; side-chain idle
  EXPECT_TRUE(e.Channel(2).IsStarved());
  EXPECT_TRUE(e.Channel(3).IsStarved());
  EXPECT_EQ(e.ChannelInput(2)->GetSize(), 192);
  EXPECT_EQ((*e.ChannelSpectrum(2))[3].re, last.re) << "keeps its last spectrum";
  // Per hop: the leftover input (frames, windowed frames), the last output frame.
  std::vector<int> want;
  for (int hop = 0; hop < 5; ++hop)
    for (int size : {192, 192, 192, 192, 256, 256}) want.push_back(size);
  EXPECT_EQ(counter.scSizes, want);
}

// ---- one-shot spectral operations -----------------------------------------------------------

TEST(EngineChannel, PaddedPolarSpectrumAndItsWayBack)
{
  FftProcessObj16::PrepareFft();
  WDL_TypedBuf<double> x = Noise(1000, 16), mags, phases;
  FftProcessObj16::PolarSpectrumPadded(x, &mags, &phases);
  EXPECT_EQ(mags.GetSize(), 1024);
  EXPECT_EQ(phases.GetSize(), 1024);
  FftProcessObj16::HalfPolarSpectrumPadded(x, &mags, nullptr);
  EXPECT_EQ(mags.GetSize(), 512);

  // Half spectrum back to samples: a real signal without a component at half the
  // sampling rate comes back as it was.
  WDL_TypedBuf<double> y;
  y.Resize(64);
  for (int i = 0; i < 64; ++i) y[i] = std::cos(kTwoPi * 3 * i / 64) + 0.5 * std::sin(kTwoPi * 10 * i / 64) + 0.25;
  FftProcessObj16::HalfPolarSpectrumPadded(y, &mags, &phases);
  WDL_TypedBuf<double> back;
  FftProcessObj16::HalfPolarToSamples(mags, phases, back);
  ASSERT_EQ(back.GetSize(), 64);
  for (int i = 0; i < 64; ++i) ASSERT_NEAR(back[i], y[i], 1e-14);

  FftProcessObj16::PolarSpectrumPadded(y, &mags, &phases);
  FftProcessObj16::PolarToSamples(mags, phases, back);
  for (int i = 0; i < 64; ++i) ASSERT_NEAR(back[i], y[i], 1e-14);

  WDL_TypedBuf<ComplexBin> s;
  FftProcessObj16::SamplesToSpectrum(y, s);
  FftProcessObj16::SpectrumToSamples(s, back);
  for (int i = 0; i < 64; ++i) ASSERT_NEAR(back[i], y[i], 1e-14);
}

TEST(EngineChannel, UnscaledInverseSpectraAndThePowerCepstrum)
{
  FftProcessObj16::PrepareFft();
  // A single bin k of 1 gives e^(+2 pi i k m / n), unscaled.
  WDL_TypedBuf<ComplexBin> s, out;
  s.Resize(8);
  for (int i = 0; i < 8; ++i) s[i] = ComplexBin{0.0, 0.0};
  s[1] = ComplexBin{1.0, 0.0};
  FftProcessObj16::InverseComplexSpectrum(s, out);
  ASSERT_EQ(out.GetSize(), 8);
  for (int m = 0; m < 8; ++m)
  {
    EXPECT_NEAR(out[m].re, std::cos(kTwoPi * m / 8), 1e-15);
    EXPECT_NEAR(out[m].im, std::sin(kTwoPi * m / 8), 1e-15);
  }
  WDL_TypedBuf<double> values = Buffer({1, 1, 1, 1}), real;
  FftProcessObj16::InverseRealSpectrum(values, real, false);
  EXPECT_EQ(Values(real), (std::vector<double>{4, 0, 0, 0}));
  FftProcessObj16::InverseRealSpectrum(values, real, true);
  EXPECT_EQ(Values(real), (std::vector<double>{1, 0, 0, 0}));

  // Magnitudes e^(1/2): power e, log 1 everywhere but the zeroed middle value, so the
  // cepstrum is (2n - 1)^2 at 0 and 1 elsewhere.
  const int n = 8;
  WDL_TypedBuf<double> mags = Buffer(std::vector<double>(size_t(n), std::exp(0.5))), cepstrum;
  FftProcessObj16::PowerCepstrum(mags, cepstrum);
  ASSERT_EQ(cepstrum.GetSize(), n);
  EXPECT_NEAR(cepstrum[0], double((2 * n - 1) * (2 * n - 1)), 1e-12);
  for (int i = 1; i < n; ++i) EXPECT_NEAR(cepstrum[i], 1.0, 1e-12) << i;
}
} // namespace
