// The gain analyser: the plug-in's client of the FFT engine, called twice per hop (frame
// 2048 samples, hop 512). After the analysis window it decides whether the side-chain is
// silent; on the spectra it compares the smoothed dB spectrum of the main signal with that
// of the side-chain (or with a flat -60 dB-per-bin reference when the side-chain is silent),
// turns the mean difference into a gain limited to +-12 dB, smooths it, applies it to the
// main magnitudes and mixes the result with the unprocessed magnitudes by the dry/wet
// fraction; in read mode it applies the gain it is given. Both modes feed the graph.
//
// The plug-in hands it its settings once per block (ApplySettings) and reads the gain back
// (GetGain); nothing else reaches inside.
//
// A bin scaled by a real gain is the same bin: the main spectra are scaled in place as
// complex numbers, which gives the magnitudes and phases the polar round trip would give
// without taking them apart. The polar round trip, written out step by step, stays
// selectable as the reference the scaled form is compared against.
//
// Every call arrives with the plug-in mutex held (the block, the reset, the parameter
// handler), so the analyser has no lock of its own. Its work buffers reach their size in
// the first hop and never allocate after that.
#pragma once

#include "dsp/DspTypes.h"
#include "dsp/MultichannelProcess.h"
#include "dsp/ParamSmoother.h"
#include "dsp/SmoothAvgHistogram.h"
#include "platform/base/WDL_TypedBuf.h"
#include "plugin/VorandelParams.h"

class Vorandel;

class VorandelFftObj : public MultichannelProcess
{
public:
  static constexpr int kHistogramSize = 1024;        // bins of a 2048-sample frame's first half
  static constexpr double kHistogramBlend = 0.8;     // share of the old value kept per hop
  static constexpr double kHistogramStartDb = -60.0;
  static constexpr double kEpsilon = 1e-15;          // dB of a magnitude at or below this is the floor
  static constexpr double kFloorDb = -120.0;         // floor of the compared spectra
  static constexpr double kReferenceMainFloorDb = -200.0; // main floor against the reference
  static constexpr double kGraphFloorDb = -200.0;
  static constexpr double kMaxGainDb = 12.0;
  static constexpr double kReferenceAmp = 0.001;     // -60 dB per bin for a silent side-chain
  static constexpr double kGraphKeepFraction = 0.25; // the graph keeps the maximum of every 4

  // What the plug-in hands over before every block.
  struct Settings
  {
    double thresholdDb = -120.0;
    double dryWet01 = 1.0;
    double scGainDb = 0.0; // added to the side-chain (or the reference)
    VorandelMode mode = VorandelMode::kWrite;
    double gainDb = 0.0;   // read mode: the gain to apply; ignored in write mode
    // How many of the leading main and side-chain channels carry the host's input in
    // this block; the others are padding (silence) that keeps every channel of the engine
    // in step and must not count in the mono mixes.
    int liveMainChannels = 2;
    int liveSideChainChannels = 2;
  };

  // How OnSpectra works: the main spectra scaled as complex numbers and the dB spectra
  // through the vector logarithm, or through magnitudes and phases and the library's
  // logarithm (the reference, for comparison).
  enum class Arithmetic
  {
    kComplex,
    kPolar
  };

  // overlapping and oversampling are accepted and not used.
  VorandelFftObj(Vorandel* plug, int bufferSize, int overlapping, int oversampling, double sampleRate);
  ~VorandelFftObj() override = default;
  VorandelFftObj(const VorandelFftObj&) = delete;
  VorandelFftObj& operator=(const VorandelFftObj&) = delete;

  // Histograms back to -60 dB, smoothers cleared (coefficients kept), gains 0, the next
  // hop takes its spectra unsmoothed. The plug-in calls it whenever it applies "Mode".
  void Restart() override;
  // Stores the frame size and sample rate, then restarts. Called by the plug-in's reset and
  // by every engine restart.
  void Setup(int bufferSize, int overlap, int oversampling, double sampleRate) override;
  // Once per hop: the side-chain silence test over the side-chain's whole pending input.
  void OnWindowedFrames(ChannelBufferRefs* mainBuffers, ChannelBuffers* sideChain) override;
  // Once per hop, after every forward transform: the main spectra are changed in place and
  // resynthesised by the engine; the side-chain spectra are copies.
  void OnSpectra(SpectrumRefs* mainSpectra, SpectrumCopies* sideChain) override;
  unsigned HooksUsed() const override { return kHookWindowedFrames | kHookSpectra; }
  bool ChangesSideChainCopies() const override { return false; }

  // Once per block, before the engine runs it.
  void ApplySettings(const Settings& settings);
  void SelectArithmetic(Arithmetic arithmetic) { mArithmetic = arithmetic; }

  // The live channel counts alone (see Settings); both start at 2.
  void SetLiveChannels(int mainCount, int sideChainCount);

  // Single settings, for tests and diagnostics.
  void SetMode(VorandelMode mode) { mMode = mode; }
  void SetThreshold(double thresholdDb) { mThreshold = thresholdDb; }
  void SetDryWet(double dryWet01) { mDryWet = dryWet01; }
  double GetGain() const { return mGainDb; }
  void SetGain(double gainDb) { mGainDb = gainDb; }
  void SetScGain(double scGainDb) { mScGainDb = scGainDb; }
  // gainSmoother's coefficient from "Smooth" in percent, or given as it is.
  void SetSmooth(double percent);
  void SetSmoothCoefficient(double c) { mGainSmoother.SetCoefficient(c); }
  // *value *= 10^(gainDb / 20).
  static void ScaleByDb(double* value, double gainDb);

  // The "Smooth" map: c = (1 - p) 0.9 + p 0.99 with p = (percent / 100)^0.125; 0 % gives
  // 0.9, 50 % 0.9825303638884204, 100 % 0.99.
  static double SmoothCoefficient(double percent);

  // Two older gain forms, offered and not called by the plug-in.
  // From the two signals' overall levels: each side mixed to mono, its level (Euclidean
  // norm / sample count) in dB stepped through its level smoother, the side-chain first;
  // the gain is the level difference when the smoothed main level exceeds the threshold,
  // else 0; limited to +-12 dB and stepped through the gain smoother.
  double GainFromLevels(const ChannelBuffers& mainMag, const ChannelBuffers& scMag);
  // The per-bin difference b - a over the bins up to 22050 Hz, averaged and scaled by
  // 44100 / sampleRate; below 44100 Hz the missing values count as zeros.
  double GainFromBinDifference(const WDL_TypedBuf<double>& a, const WDL_TypedBuf<double>& b) const;

  // Read-only views for the plug-in's own tests and for diagnostics.
  bool SideChainSilent() const { return mScSilent; }
  double ReferenceAmp() const { return mReferenceAmp; }

private:
  // The mono mix of the first `count` channels of mags (a copy of channel 0, or the mean of
  // channels 0 and 1); an empty result for no channel.
  static void MixMono(WDL_TypedBuf<double>& out, const ChannelBuffers& mags, int count);
  // out[ch][i] := in[ch][i] * 10^(g/20) for channels 0 and 1 (of the first count),
  // bins below in[0]'s count.
  static void ApplyGain(const ChannelBuffers& in, ChannelBuffers& out, int count, double gainDb);
  // wet := dry (1 - w) + wet w, same bins and channels.
  static void MixDryWet(const ChannelBuffers& dry, ChannelBuffers& wet, int count, double w);
  // mono := the mono mix of count (0 to 2) channels' magnitudes, n bins each, every one
  // times factor: what the magnitudes, ApplyGain and MixMono give. False when a magnitude
  // is not finite (or mono could not take n values).
  static bool MixMagnitudes(WDL_TypedBuf<double>& mono, const ComplexBin* const* bins, int n, int count, double factor);
  // mMainDb, mOutDb := the read-mode pair of mono mixes of count (0 to 2) channels: the
  // main's, and the output's (each magnitude gained by factor and mixed with itself by the
  // dry/wet fraction). False as MixMagnitudes.
  bool MixReadMagnitudes(const ComplexBin* const* bins, int n, int count, double factor);
  // outMag := mainMag gained by gainDb and mixed with the dry magnitudes.
  void MixOutputMagnitudes(double gainDb);

  // The main spectra's first halves back into full spectra of a real signal, the upper
  // half the conjugate mirror of the lower, the Nyquist bin 0: each bin scaled by
  // (1 - dryWet) + 10^(gainDb / 20) dryWet, or rebuilt from outMag and the phases.
  void RebuildScaled(SpectrumRefs& mainSpectra, double gainDb) const;
  void RebuildPolar(SpectrumRefs& mainSpectra);

  // This hop's mono magnitudes against each other, or the main against the flat reference:
  // mixed, they are in mMainDb and mScDb (the side-chain's gained), else they are mixed
  // from mMainMag and mScMag first.
  double GainFromSideChain(bool mixed);
  double GainFromReference(double referenceAmp, bool mixed);
  // The histograms, the mean difference, the gain and the write-mode curves; the side-chain
  // in dB is scDb, or flatScDb in every bin when scDb is null.
  double ComputeGain(const WDL_TypedBuf<double>& mainDb, const WDL_TypedBuf<double>* scDb, double flatScDb);
  // The read-mode curves from this hop's main and output mono magnitudes: mixed, they are
  // in mMainDb and mOutDb, else they are mixed from mMainMag and mOutMag first.
  void ShowReadMode(bool mixed);
  // Curves 0 "signal", 1 "sc signal", 2 "result"; a null curve is left as it was.
  void FeedGraph(const WDL_TypedBuf<double>* signal, const WDL_TypedBuf<double>* scSignal,
                 const WDL_TypedBuf<double>* result);

  // The dB conversion with epsilon 1e-15 and the floor given: the vector logarithm, or the
  // library's in the reference arithmetic.
  void ToDb(WDL_TypedBuf<double>& out, const WDL_TypedBuf<double>& in, double floorDb) const;
  static bool AllFinite(const ChannelBuffers& buffers, int count);

  // Settings (the plug-in hands them over before every block).
  double mThreshold = -120.0;  // dB
  double mDryWet = 1.0;        // 0..1
  double mGainDb = 0.0;        // write mode: last hop's gain; read mode: the gain to apply
  double mScGainDb = 0.0;      // dB added to the side-chain (or the reference)
  VorandelMode mMode = VorandelMode::kWrite;

  bool mScSilent = false;
  double mReferenceAmp = 0.0;  // linear; 0.001 while the side-chain is silent

  SmoothAvgHistogram mMainHistogram{kHistogramSize, kHistogramBlend, kHistogramStartDb};
  SmoothAvgHistogram mScHistogram{kHistogramSize, kHistogramBlend, kHistogramStartDb};
  SmoothAvgHistogram mOutHistogram{kHistogramSize, kHistogramBlend, kHistogramStartDb}; // read mode only
  ParamSmoother mScLevelSmoother{10, 0.0, 0.5};   // the older level form only
  ParamSmoother mMainLevelSmoother{10, 0.0, 0.5}; // the older level form only
  ParamSmoother mGainSmoother{10, 0.0, 0.9};
  Arithmetic mArithmetic = Arithmetic::kComplex;

  Vorandel* mPlug = nullptr;   // not owned; the graph and the current sample rate
  int mBufferSize = 2048;
  double mSampleRate = 44100.0;
  bool mFirstFrame = true;

  int mLiveMain = 2;
  int mLiveSideChain = 2;

  // Work buffers of one hop, kept so the hop allocates nothing once they reached their size.
  // The lists only grow; the counts say how many entries this hop filled.
  int mMainCount = 0;
  int mScCount = 0;
  ChannelBuffers mMainMag;
  ChannelBuffers mMainPhase;
  ChannelBuffers mScMag;
  ChannelBuffers mOutMag;
  WDL_TypedBuf<double> mMono;
  WDL_TypedBuf<double> mMainDb;
  WDL_TypedBuf<double> mScDb;
  WDL_TypedBuf<double> mOutDb;
  WDL_TypedBuf<double> mScSmoothed;
  WDL_TypedBuf<double> mResult;
};
