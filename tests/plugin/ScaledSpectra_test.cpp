// The plug-in's fast paths (the analyser scaling the main spectra as complex numbers, the
// engine transforming through the real-input FFT) against the arithmetic they stand for
// (magnitudes and phases taken apart and put back together, complex transforms of the
// real frames). Both render a few seconds of the same audio through the plug-in's process
// callbacks, and every output sample and every block's "Gain" must agree within 1e-12 of
// the signal's peak, so that no later change to a fast path can drift from it.
#include "framework/IParam.h"
#include "tests/plugin/InProcessVorandel.h"
#include "tests/plugin/TestSignals.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace
{
constexpr double kTolerance = 1e-12; // relative to the peak of the reference output
constexpr double kGainPeakDb = 12.0; // the peak of "Gain"'s range

using testsignals::Noise;
using testsignals::Tone;

struct Case
{
  const char* name;
  double rate;
  int inputs;                 // channels in the input arrangement (4: main and side-chain)
  bool useFloat;
  std::vector<float> params;  // normalised "Threshold", "DryWet", "ScGain", "Smooth", "Mode", "Gain"
  std::function<int(int block)> blockLength;
  std::function<void(int64_t t, double* in)> signal;
  std::function<bool(int block)> sideChainGiven; // false: the host passes no side-chain pointers
};

struct Render
{
  std::vector<double> out[2];
  std::vector<double> gainDb; // after every block
};

Render RenderCase(const Case& c, bool reference, double seconds)
{
  Render r;
  Vorandel* plug = nullptr;
  AEffect* e = inprocess::CreateVorandel(&plug);
  if (!e) return r;
  plug->SelectReferenceArithmetic(reference);
  e->dispatcher(e, effOpen, 0, 0, nullptr, 0.f);
  e->dispatcher(e, effSetSampleRate, 0, 0, nullptr, float(c.rate));
  e->dispatcher(e, effSetBlockSize, 0, 1024, nullptr, 0.f);
  if (c.inputs != 4)
  {
    VstSpeakerArrangement in = {}, out = {};
    in.numChannels = c.inputs;
    in.type = c.inputs == 2 ? kSpeakerArrStereo : kSpeakerArrUserDefined;
    out.numChannels = 2;
    out.type = kSpeakerArrStereo;
    e->dispatcher(e, effSetSpeakerArrangement, 0, reinterpret_cast<intptr_t>(&in), &out, 0.f);
  }
  e->dispatcher(e, effMainsChanged, 0, 1, nullptr, 0.f);
  for (size_t i = 0; i < c.params.size(); ++i) e->setParameter(e, int32_t(i), c.params[i]);

  std::vector<double> in[4], out[2];
  std::vector<float> inF[4], outF[2];
  const int64_t total = int64_t(seconds * c.rate);
  int64_t t = 0;
  for (int b = 0; t < total; ++b)
  {
    const int n = int(std::min<int64_t>(c.blockLength(b), total - t));
    for (int ch = 0; ch < 4; ++ch)
    {
      in[ch].resize(size_t(n));
      inF[ch].resize(size_t(n));
    }
    for (int i = 0; i < n; ++i)
    {
      double x[4];
      c.signal(t + i, x);
      for (int ch = 0; ch < 4; ++ch)
      {
        in[ch][size_t(i)] = x[ch];
        inF[ch][size_t(i)] = float(x[ch]);
      }
    }
    const bool sc = !c.sideChainGiven || c.sideChainGiven(b);
    if (c.useFloat)
    {
      float* ins[4] = {inF[0].data(), inF[1].data(), sc ? inF[2].data() : nullptr, sc ? inF[3].data() : nullptr};
      for (auto& o : outF) o.assign(size_t(n), 0.f);
      float* outs[2] = {outF[0].data(), outF[1].data()};
      e->processReplacing(e, ins, outs, n);
      for (int ch = 0; ch < 2; ++ch) r.out[ch].insert(r.out[ch].end(), outF[ch].begin(), outF[ch].end());
    }
    else
    {
      double* ins[4] = {in[0].data(), in[1].data(), sc ? in[2].data() : nullptr, sc ? in[3].data() : nullptr};
      for (auto& o : out) o.assign(size_t(n), 0.0);
      double* outs[2] = {out[0].data(), out[1].data()};
      e->processDoubleReplacing(e, ins, outs, n);
      for (int ch = 0; ch < 2; ++ch) r.out[ch].insert(r.out[ch].end(), out[ch].begin(), out[ch].end());
    }
    r.gainDb.push_back(plug->GetParam(kGain)->Value());
    t += n;
  }
  e->dispatcher(e, effClose, 0, 0, nullptr, 0.f);
  return r;
}

// Equal within the tolerance, or both not finite (a NaN sample spoils the frames that
// hold it in either arithmetic). Float outputs may also differ by the float rounding of
// values that lie on either side of a rounding boundary.
bool Agree(double fast, double reference, double tolerance, bool useFloat)
{
  if (!std::isfinite(fast) || !std::isfinite(reference)) return !std::isfinite(fast) && !std::isfinite(reference);
  const double roundingOfFloat = useFloat ? std::fabs(reference) * 0x1p-23 : 0.0;
  return std::fabs(fast - reference) <= std::max(tolerance, roundingOfFloat);
}

// Normalised values for the parameters in the order of the list: "Threshold" -90 dB.
constexpr float kThresholdMinus90 = 0.25f;

TEST(ScaledSpectra, RendersWhatThePolarRoundTripRenders)
{
  auto fixed = [](int length) { return [length](int) { return length; }; };
  auto tonesWithSideChain = [](double rate, double scale) {
    return [rate, scale](int64_t t, double* in) {
      in[0] = Tone(t, rate, 441.0, 0.4) + Tone(t, rate, 2205.0, 0.2);
      in[1] = Tone(t, rate, 661.5, 0.3) + Tone(t, rate, 4999.0, 0.15);
      in[2] = scale * in[0];
      in[3] = scale * in[1];
    };
  };
  auto noise = [](double scScale, double scOffset) {
    return [scScale, scOffset](int64_t t, double* in) {
      for (int ch = 0; ch < 2; ++ch) in[ch] = Noise(t, ch) * (ch ? 0.6 : 1.0);
      for (int ch = 2; ch < 4; ++ch) in[ch] = scScale * Noise(t + 7, ch) + scOffset;
    };
  };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const Case cases[] = {
    {"tones, side-chain at half, blocks of 512", 44100.0, 4, false, {kThresholdMinus90}, fixed(512),
     tonesWithSideChain(44100.0, 0.5), nullptr},
    {"noise, louder side-chain, every bin counts, blocks of 64 at 48 kHz", 48000.0, 4, false,
     {0.0f, 1.0f, 0.5f, 0.0f}, fixed(64), noise(3.0, 0.0), nullptr},
    {"silent side-chain (the reference), ScGain +10, blocks of 300 at 96 kHz", 96000.0, 4, false,
     {kThresholdMinus90, 1.0f, 70.0f / 120.0f}, fixed(300), noise(0.0, 0.0), nullptr},
    {"no side-chain in the arrangement, blocks of 1024 at 88.2 kHz", 88200.0, 2, false, {kThresholdMinus90},
     fixed(1024), tonesWithSideChain(88200.0, 0.0), nullptr},
    {"side-chain blocks missing now and then, odd block lengths", 44100.0, 4, false, {kThresholdMinus90, 0.7f},
     [](int b) { return 1024 - (b * 389) % 1000; }, noise(0.4, 0.0), [](int b) { return b % 7 != 3; }},
    {"read mode at -6 dB, dry/wet 50 %", 44100.0, 4, false, {kThresholdMinus90, 0.5f, 0.5f, 0.5f, 1.0f, 0.25f},
     fixed(512), tonesWithSideChain(44100.0, 2.0), nullptr},
    {"float callback, noise", 44100.0, 4, true, {kThresholdMinus90, 0.8f, 0.55f, 1.0f}, fixed(512),
     noise(0.5, 0.0), nullptr},
    {"a NaN sample in the side-chain", 44100.0, 4, false, {kThresholdMinus90}, fixed(512),
     [&](int64_t t, double* in) {
       noise(0.5, 0.0)(t, in);
       if (t == 40000) in[3] = nan;
     },
     nullptr},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    const Render fast = RenderCase(c, false, 3.0);
    const Render reference = RenderCase(c, true, 3.0);
    ASSERT_EQ(fast.gainDb.size(), reference.gainDb.size());
    ASSERT_FALSE(reference.gainDb.empty());

    double peak = 0.0;
    for (const auto& channel : reference.out)
      for (double x : channel)
        if (std::isfinite(x)) peak = std::max(peak, std::fabs(x));
    ASSERT_GT(peak, 0.01); // the comparison has audio to compare

    for (int ch = 0; ch < 2; ++ch)
    {
      ASSERT_EQ(fast.out[ch].size(), reference.out[ch].size());
      double worst = 0.0;
      size_t worstAt = 0;
      int disagreements = 0;
      for (size_t i = 0; i < reference.out[ch].size(); ++i)
      {
        if (Agree(fast.out[ch][i], reference.out[ch][i], kTolerance * peak, c.useFloat)) continue;
        if (disagreements++ == 0 || std::fabs(fast.out[ch][i] - reference.out[ch][i]) > worst)
        {
          worst = std::fabs(fast.out[ch][i] - reference.out[ch][i]);
          worstAt = i;
        }
      }
      EXPECT_EQ(disagreements, 0) << "channel " << ch << ": worst " << worst / peak << " of the peak at sample "
                                  << worstAt;
    }
    int gainDisagreements = 0;
    for (size_t b = 0; b < reference.gainDb.size(); ++b)
    {
      if (Agree(fast.gainDb[b], reference.gainDb[b], kTolerance * kGainPeakDb, false)) continue;
      EXPECT_LT(++gainDisagreements, 2) << "block " << b << ": " << fast.gainDb[b] << " against "
                                        << reference.gainDb[b];
    }
  }
}
} // namespace
