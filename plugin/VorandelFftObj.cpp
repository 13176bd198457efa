#include "plugin/VorandelFftObj.h"

#include "dsp/DspArithmetic.h"
#include "dsp/DspSpectral.h"
#include "dsp/DspUtils.h"
#include "plugin/Vorandel.h"

#include <algorithm>
#include <cmath>

namespace
{
// Grows a work list to at least n buffers and never shrinks it, so the buffers keep
// their storage when channels come and go.
void GrowList(ChannelBuffers& list, size_t n)
{
  if (list.size() < n) list.resize(n);
}
} // namespace

VorandelFftObj::VorandelFftObj(Vorandel* plug, int bufferSize, int overlapping, int oversampling,
                               double sampleRate)
  : mPlug(plug), mBufferSize(bufferSize), mSampleRate(sampleRate)
{
  (void)overlapping;
  (void)oversampling;

  // Size the hop's work buffers now rather than on the audio thread.
  const int bins = bufferSize > 0 ? bufferSize / 2 : kHistogramSize;
  for (ChannelBuffers* list : {&mMainMag, &mMainPhase, &mScMag, &mOutMag})
  {
    list->resize(2);
    for (WDL_TypedBuf<double>& b : *list) b.Reserve(bins);
  }
  for (WDL_TypedBuf<double>* b : {&mMono, &mMainDb, &mScDb, &mOutDb, &mScSmoothed, &mResult})
    b->Reserve(bins > kHistogramSize ? bins : kHistogramSize);
}

void VorandelFftObj::Restart()
{
  mMainHistogram.Refill();
  mScHistogram.Refill();
  mOutHistogram.Refill();
  mScLevelSmoother.Clear();
  mMainLevelSmoother.Clear();
  mGainSmoother.Clear();
  mScGainDb = 0.0;
  mGainDb = 0.0;
  mFirstFrame = true;
}

void VorandelFftObj::Setup(int bufferSize, int overlap, int oversampling, double sampleRate)
{
  (void)overlap;
  (void)oversampling;
  mBufferSize = bufferSize;
  mSampleRate = sampleRate;
  Restart();
}

void VorandelFftObj::ApplySettings(const Settings& settings)
{
  mThreshold = settings.thresholdDb;
  mDryWet = settings.dryWet01;
  mScGainDb = settings.scGainDb;
  mMode = settings.mode;
  // In write mode the gain is the analyser's own, read back after the block.
  if (mMode == VorandelMode::kRead) mGainDb = settings.gainDb;
  SetLiveChannels(settings.liveMainChannels, settings.liveSideChainChannels);
}

void VorandelFftObj::SetLiveChannels(int mainCount, int sideChainCount)
{
  mLiveMain = mainCount < 0 ? 0 : mainCount;
  mLiveSideChain = sideChainCount < 0 ? 0 : sideChainCount;
}

void VorandelFftObj::SetSmooth(double percent)
{
  mGainSmoother.SetCoefficient(SmoothCoefficient(percent));
}

double VorandelFftObj::SmoothCoefficient(double percent)
{
  const double p = std::pow(percent / 100.0, 0.125);
  return (1.0 - p) * 0.9 + p * 0.99;
}

void VorandelFftObj::ScaleByDb(double* value, double gainDb)
{
  *value *= DspUtils::DecibelsToAmplitude(gainDb);
}

// ---- the hop --------------------------------------------------------------------------

void VorandelFftObj::OnWindowedFrames(ChannelBufferRefs* mainBuffers, ChannelBuffers* sideChain)
{
  (void)mainBuffers;
  mScSilent = false;
  mReferenceAmp = 0.0;

  // Only the channels that carry the host's side-chain count; padding is silence anyway,
  // and a side-chain that is not connected at all is silent by definition.
  bool silent = true;
  if (sideChain)
  {
    const int n = std::min(int(sideChain->size()), mLiveSideChain);
    for (int i = 0; i < n && silent; ++i) silent = DspUtils::IsSilent((*sideChain)[i]);
  }
  if (silent)
  {
    mScSilent = true;
    mReferenceAmp = kReferenceAmp;
  }
}

void VorandelFftObj::OnSpectra(SpectrumRefs* mainSpectra, SpectrumCopies* sideChain)
{
  if (!mainSpectra || mainSpectra->empty()) return; // nothing to apply, histograms kept
  const bool polar = mArithmetic == Arithmetic::kPolar;

  const int nMain = int(mainSpectra->size());
  for (int i = 0; i < nMain; ++i) DspUtils::KeepFirstHalfSpectrum(*(*mainSpectra)[size_t(i)]);
  mMainCount = nMain;
  int nSc = 0;
  if (sideChain) nSc = std::min(int(sideChain->size()), mLiveSideChain);
  mScCount = nSc;
  const int liveMain = std::min(nMain, mLiveMain);

  // The scaled form reads the magnitudes only through their mono mixes, so it takes those
  // straight from the spectra (the first halves; the side-chain copies are whole), gained as
  // the separate steps gain them: in write mode the main's into mMainDb and the
  // side-chain's into mScDb, in read mode the main's and the output's into mMainDb and
  // mOutDb. Of a side-chain whose mix nothing reads only the finite test is made.
  const bool read = mMode == VorandelMode::kRead;
  const bool scMixRead = !read && !mScSilent;
  const ComplexBin* mainBins[2] = {nullptr, nullptr};
  const ComplexBin* scBins[2] = {nullptr, nullptr};
  int mainSizes[2] = {0, 0}, scSizes[2] = {0, 0};
  for (int i = 0; i < std::min(liveMain, 2); ++i)
  {
    mainBins[i] = (*mainSpectra)[size_t(i)]->Get();
    mainSizes[i] = (*mainSpectra)[size_t(i)]->GetSize();
  }
  for (int i = 0; i < std::min(nSc, 2); ++i)
  {
    scBins[i] = (*sideChain)[size_t(i)].Get();
    scSizes[i] = (*sideChain)[size_t(i)].GetSize() / 2;
  }
  const bool mixed = !polar && liveMain <= 2 && (liveMain < 2 || mainSizes[0] == mainSizes[1]) &&
                     (!scMixRead || (nSc <= 2 && (nSc < 2 || scSizes[0] == scSizes[1])));

  // A NaN or infinite sample spreads over the whole spectrum of every frame that holds it.
  // Such a hop must leave the histograms and smoothers alone, or they would never recover.
  bool finite = true;
  if (mixed)
  {
    if (read)
      finite = MixReadMagnitudes(mainBins, mainSizes[0], liveMain, DspUtils::DecibelsToAmplitude(mGainDb));
    else
      finite = MixMagnitudes(mMainDb, mainBins, mainSizes[0], liveMain, 1.0);
    if (scMixRead)
      finite = MixMagnitudes(mScDb, scBins, scSizes[0], nSc, DspUtils::DecibelsToAmplitude(mScGainDb)) && finite;
    for (int i = 0; i < nSc && !scMixRead && finite; ++i)
      finite = DspUtils::MagnitudesFinite((*sideChain)[size_t(i)].Get(), (*sideChain)[size_t(i)].GetSize() / 2);
  }
  else
  {
    GrowList(mMainMag, size_t(nMain));
    GrowList(mMainPhase, size_t(nMain));
    GrowList(mOutMag, size_t(nMain));
    for (int i = 0; i < nMain; ++i)
    {
      const WDL_TypedBuf<ComplexBin>& s = *(*mainSpectra)[size_t(i)];
      if (polar)
        DspUtils::SpectrumToPolar(mMainMag[i], mMainPhase[i], s);
      else
        DspUtils::SpectrumToMagnitudes(mMainMag[i], s); // the same formula, no phases
    }
    GrowList(mScMag, size_t(nSc));
    for (int i = 0; i < nSc; ++i)
    {
      // Magnitudes of the first half only (the phases would be dropped).
      const WDL_TypedBuf<ComplexBin>& s = (*sideChain)[size_t(i)];
      const int bins = s.GetSize() / 2;
      double* m = mScMag[i].Resize(bins);
      if (mScMag[i].GetSize() != bins) continue;
      DspUtils::SpectrumToMagnitudes(m, s.Get(), bins);
    }
    finite = AllFinite(mMainMag, liveMain) && AllFinite(mScMag, nSc);
  }

  double g = mGainDb; // read mode: the gain given
  if (mMode == VorandelMode::kWrite)
  {
    if (!finite)
    {
      g = mGainSmoother.CurrentValue();
    }
    else if (mScSilent)
    {
      mReferenceAmp *= DspUtils::DecibelsToAmplitude(mScGainDb);
      g = GainFromReference(mReferenceAmp, mixed);
    }
    else
    {
      g = GainFromSideChain(mixed);
    }
    mGainDb = g;
  }

  // The output magnitudes are read by the read-mode curves and the polar rebuild only.
  const bool showReadMode = read && finite;
  if (polar || (showReadMode && !mixed)) MixOutputMagnitudes(g);
  if (showReadMode) ShowReadMode(mixed);

  if (polar)
    RebuildPolar(*mainSpectra);
  else
    RebuildScaled(*mainSpectra, g);
}

bool VorandelFftObj::MixReadMagnitudes(const ComplexBin* const* bins, int n, int count, double factor)
{
  const int size = count > 0 ? n : 0;
  mMainDb.Resize(size);
  mOutDb.Resize(size);
  if (mMainDb.GetSize() != size || mOutDb.GetSize() != size) return false; // as MixMagnitudes
  if (count <= 0) return true;
  return DspUtils::DryWetMonoMagnitudes(mMainDb.Get(), mOutDb.Get(), bins[0], count >= 2 ? bins[1] : nullptr, n, factor,
                                        mDryWet);
}

bool VorandelFftObj::MixMagnitudes(WDL_TypedBuf<double>& mono, const ComplexBin* const* bins, int n, int count,
                                   double factor)
{
  const int size = count > 0 ? n : 0;
  mono.Resize(size);
  if (mono.GetSize() != size) return false; // no mix: the hop is left out
  if (count <= 0) return true;
  return DspUtils::MonoMagnitudes(mono.Get(), bins[0], count >= 2 ? bins[1] : nullptr, n, factor);
}

void VorandelFftObj::MixOutputMagnitudes(double gainDb)
{
  for (int i = 0; i < mMainCount; ++i) mOutMag[i].Set(mMainMag[i].Get(), mMainMag[i].GetSize());
  ApplyGain(mMainMag, mOutMag, mMainCount, gainDb);
  MixDryWet(mMainMag, mOutMag, mMainCount, mDryWet);
}

void VorandelFftObj::RebuildScaled(SpectrumRefs& mainSpectra, double gainDb) const
{
  // m (1 - w) + (m f) w = m ((1 - w) + f w): one real factor per bin, the phase untouched.
  // Gain and dry/wet reach channels 0 and 1 only, as in the magnitude form (a factor of 1
  // leaves the others' bins as they are).
  const double scale = (1.0 - mDryWet) + DspUtils::DecibelsToAmplitude(gainDb) * mDryWet;
  for (int i = 0; i < int(mainSpectra.size()); ++i)
  {
    WDL_TypedBuf<ComplexBin>& s = *mainSpectra[size_t(i)];
    const int bins = s.GetSize();
    if (bins >= 2)
    {
      // Back to the size the spectrum had, within its storage: the mirror writes every bin
      // of the upper half.
      s.Resize(bins * 2);
      if (s.GetSize() == bins * 2) DspUtils::ScaleAndMirrorHalf(s.Get(), bins, i < 2 ? scale : 1.0);
      continue;
    }
    if (i < 2) DspUtils::ScaleSpectrum(s.Get(), bins, scale);
    DspUtils::ResizeSpectrumZeroPadded(s, bins * 2);
  }
}

void VorandelFftObj::RebuildPolar(SpectrumRefs& mainSpectra)
{
  for (int i = 0; i < int(mainSpectra.size()); ++i)
  {
    WDL_TypedBuf<ComplexBin>& s = *mainSpectra[size_t(i)];
    const int bins = s.GetSize();
    DspUtils::PolarToSpectrum(s, mOutMag[size_t(i)], mMainPhase[size_t(i)]);
    DspUtils::ResizeSpectrumZeroPadded(s, bins * 2);
    DspUtils::MirrorConjugateHalf(s);
  }
}

// ---- building blocks ------------------------------------------------------------------

void VorandelFftObj::MixMono(WDL_TypedBuf<double>& out, const ChannelBuffers& mags, int count)
{
  if (count > int(mags.size())) count = int(mags.size());
  if (count <= 0)
  {
    out.Resize(0);
    return;
  }
  out.Set(mags[0].Get(), mags[0].GetSize());
  if (count >= 2) DspUtils::MixToMono(out, out, mags[1]);
}

void VorandelFftObj::ApplyGain(const ChannelBuffers& in, ChannelBuffers& out, int count, double gainDb)
{
  if (count <= 0 || in.empty()) return;
  const double factor = DspUtils::DecibelsToAmplitude(gainDb);
  const int bins = in[0].GetSize();
  for (int ch = 0; ch < 2 && ch < count && ch < int(in.size()) && ch < int(out.size()); ++ch)
  {
    const double* src = in[ch].Get();
    double* dst = out[ch].Get();
    const int n = std::min(bins, std::min(in[ch].GetSize(), out[ch].GetSize()));
    for (int i = 0; i < n; ++i) dst[i] = src[i] * factor;
  }
}

void VorandelFftObj::MixDryWet(const ChannelBuffers& dry, ChannelBuffers& wet, int count, double w)
{
  if (count <= 0 || dry.empty()) return;
  const int bins = dry[0].GetSize();
  for (int ch = 0; ch < 2 && ch < count && ch < int(dry.size()) && ch < int(wet.size()); ++ch)
  {
    const double* d = dry[ch].Get();
    double* x = wet[ch].Get();
    const int n = std::min(bins, std::min(dry[ch].GetSize(), wet[ch].GetSize()));
    for (int i = 0; i < n; ++i) x[i] = d[i] * (1.0 - w) + x[i] * w;
  }
}

void VorandelFftObj::ToDb(WDL_TypedBuf<double>& out, const WDL_TypedBuf<double>& in, double floorDb) const
{
  if (mArithmetic == Arithmetic::kPolar)
    DspUtils::ToDecibels(out, in, kEpsilon, floorDb);
  else
    DspUtils::ToDecibelsFast(out, in, kEpsilon, floorDb);
}

bool VorandelFftObj::AllFinite(const ChannelBuffers& buffers, int count)
{
  for (int ch = 0; ch < count && ch < int(buffers.size()); ++ch)
  {
    const double* p = buffers[ch].Get();
    const int n = buffers[ch].GetSize();
    for (int i = 0; i < n; ++i)
      if (!std::isfinite(p[i])) return false;
  }
  return true;
}

// ---- the gain -------------------------------------------------------------------------

double VorandelFftObj::GainFromSideChain(bool mixed)
{
  if (mScCount <= 0) return 0.0;
  if (!mixed)
  {
    ApplyGain(mScMag, mScMag, mScCount, mScGainDb);
    MixMono(mScDb, mScMag, mScCount);
    MixMono(mMainDb, mMainMag, std::min(mMainCount, mLiveMain));
  }
  ToDb(mScDb, mScDb, kFloorDb);
  ToDb(mMainDb, mMainDb, kFloorDb);
  return ComputeGain(mMainDb, &mScDb, 0.0);
}

double VorandelFftObj::GainFromReference(double referenceAmp, bool mixed)
{
  if (!mixed) MixMono(mMainDb, mMainMag, std::min(mMainCount, mLiveMain));
  // Silent main bins sit at -200 dB, below every threshold, so they never count.
  ToDb(mMainDb, mMainDb, kReferenceMainFloorDb);
  // The side-chain stands in as referenceAmp in dB in every bin.
  return ComputeGain(mMainDb, nullptr, DspUtils::ValueToDecibels(referenceAmp, kEpsilon, kFloorDb));
}

double VorandelFftObj::ComputeGain(const WDL_TypedBuf<double>& mainDb, const WDL_TypedBuf<double>* scDb, double flatScDb)
{
  if (scDb)
  {
    if (mFirstFrame) mScHistogram.ForceValues(*scDb);
    mScHistogram.BlendValues(*scDb);
  }
  else
  {
    if (mFirstFrame) mScHistogram.ForceConstant(flatScDb, mainDb.GetSize());
    mScHistogram.BlendConstant(flatScDb, mainDb.GetSize());
  }

  if (mFirstFrame) mMainHistogram.ForceValues(mainDb);
  mFirstFrame = false;
  mMainHistogram.BlendValues(mainDb);

  // The mean difference over the bins where both reach the threshold. Not scaled by
  // 44100 / sampleRate: the output reaches the side-chain level at every rate. The
  // side-chain curve gets the display range in the same pass, after the mean used it
  // unlimited.
  const WDL_TypedBuf<double>& main = mMainHistogram.Values();
  const WDL_TypedBuf<double>& sc = mScHistogram.Values();
  const int n = std::min(main.GetSize(), sc.GetSize());
  double* shown = mScSmoothed.Resize(sc.GetSize());
  if (mScSmoothed.GetSize() != sc.GetSize()) shown = nullptr;
  int counted = 0;
  const double sum = DspUtils::SumDifferencesAbove(main.Get(), sc.Get(), n, mThreshold, &counted, shown, kFloorDb, 0.0);
  for (int i = n; shown && i < sc.GetSize(); ++i) shown[i] = std::clamp(sc.Get()[i], kFloorDb, 0.0);
  const double d = counted > 0 ? sum / counted : 0.0;
  const double target = std::clamp(d, -kMaxGainDb, kMaxGainDb);

  mGainSmoother.SetTarget(target);
  mGainSmoother.Step();
  const double g = mGainSmoother.CurrentValue();

  DspUtils::AddConstant(mResult, main, g);
  FeedGraph(&main, &mScSmoothed, &mResult);
  return g;
}

void VorandelFftObj::ShowReadMode(bool mixed)
{
  if (!mixed)
  {
    const int live = std::min(mMainCount, mLiveMain);
    MixMono(mMainDb, mMainMag, live);
    MixMono(mOutDb, mOutMag, live);
  }
  ToDb(mMainDb, mMainDb, kFloorDb);
  ToDb(mOutDb, mOutDb, kFloorDb);
  if (mFirstFrame)
  {
    mMainHistogram.ForceValues(mMainDb);
    mOutHistogram.ForceValues(mOutDb);
  }
  mFirstFrame = false;
  mMainHistogram.BlendValues(mMainDb);
  mOutHistogram.BlendValues(mOutDb);

  // "sc signal" stays as the mode switch blanked it.
  FeedGraph(&mMainHistogram.Values(), nullptr, &mOutHistogram.Values());
}

void VorandelFftObj::FeedGraph(const WDL_TypedBuf<double>* signal, const WDL_TypedBuf<double>* scSignal,
                               const WDL_TypedBuf<double>* result)
{
  if (!mPlug) return;
  const WDL_TypedBuf<double>* curves[3] = {signal, scSignal, result};
  for (int c = 0; c < 3; ++c)
    if (curves[c]) mPlug->FeedGraphCurve(c, *curves[c], mBufferSize, kGraphKeepFraction, kGraphFloorDb);
}

// ---- older gain forms -----------------------------------------------------------------

double VorandelFftObj::GainFromLevels(const ChannelBuffers& mainMag, const ChannelBuffers& scMag)
{
  if (scMag.empty()) return 0.0;

  auto levelDb = [this](const ChannelBuffers& mags) {
    MixMono(mMono, mags, int(mags.size()));
    const int n = mMono.GetSize();
    double sumSq = 0.0;
    for (int i = 0; i < n; ++i) sumSq += mMono.Get()[i] * mMono.Get()[i];
    const double level = n > 0 ? std::sqrt(sumSq) / n : 0.0;
    return DspUtils::ValueToDecibels(level, kEpsilon, kFloorDb);
  };

  const double scDb = levelDb(scMag);
  const double mainDb = levelDb(mainMag);
  // A non-finite level would stay in the smoother for good; that update is skipped.
  if (std::isfinite(scDb))
  {
    mScLevelSmoother.SetTarget(scDb);
    mScLevelSmoother.Step();
  }
  if (std::isfinite(mainDb))
  {
    mMainLevelSmoother.SetTarget(mainDb);
    mMainLevelSmoother.Step();
  }
  const double scSmoothed = mScLevelSmoother.CurrentValue();
  const double mainSmoothed = mMainLevelSmoother.CurrentValue();

  // The gain that brings the smoothed main level to the smoothed side-chain level.
  const double target = mainSmoothed > mThreshold ? scSmoothed - mainSmoothed : 0.0;
  mGainSmoother.SetTarget(std::clamp(target, -kMaxGainDb, kMaxGainDb));
  mGainSmoother.Step();
  return mGainSmoother.CurrentValue();
}

double VorandelFftObj::GainFromBinDifference(const WDL_TypedBuf<double>& a,
                                             const WDL_TypedBuf<double>& b) const
{
  if (!(mSampleRate > 0.0)) return 0.0; // also a rate that is not a number
  const double rateRatio = DspUtils::kReferenceSampleRate / mSampleRate;
  // The bins up to 22050 Hz; below 44100 Hz more than there are, and the rest count as 0.
  const int kept = int(mBufferSize * rateRatio * 0.5);
  if (kept <= 0) return 0.0;
  const int n = std::min(std::min(a.GetSize(), b.GetSize()), kept);
  double sum = 0.0;
  for (int i = 0; i < n; ++i) sum += b.Get()[i] - a.Get()[i];
  return sum / kept * rateRatio;
}
