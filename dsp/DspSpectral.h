// Decibel and amplitude maps, complex and polar conversions, phase wrapping and
// unwrapping, and the experimental operations that read a bin index from the phase
// advance between neighbouring bins.
//
// Phases are radians; atan2 results lie in (-pi, pi]. Output buffers come first except in
// the phase-step maps and the two Cartesian conversions, whose outputs come last. Operands
// that hold fewer elements than an operation walks make it do nothing. The phase-step
// operations that permute a copy use per-thread scratch buffers, so they allocate only
// while those grow.
#pragma once

#include "dsp/DspTypes.h"
#include "platform/base/WDL_TypedBuf.h"

#include <vector>

namespace DspUtils
{
constexpr double kTwoPi = 6.283185307179586;

// Decibels and amplitudes ----------------------------------------------------------------

// ToDecibels (DspUtils.h) with a logarithm of its own, four values at a time where the
// processor has AVX2 and the AVX paths are in use: within two units in the last place of
// the library logarithm's result. Elsewhere, and for values at or below eps, not finite or
// below the normal range, exactly ToDecibels.
void ToDecibelsFast(WDL_TypedBuf<double>& out, const WDL_TypedBuf<double>& in, double eps, double floorDb);

// (20 log10 |x| - minDb) / (maxDb - minDb), with no silence test (0 gives -infinity).
double DbPositionUnguarded(double x, double minDb, double maxDb);
// 10^((t (maxDb - minDb) + minDb) / 20): the inverse of DbPosition.
double PositionToAmplitude(double t, double minDb, double maxDb);
// The amplitude at the mean of the two decibel values (|v| < 1e-16 counting as minDb):
// sqrt(|x| |y|) when neither is silent.
double AverageInDecibels(double x, double y, double minDb, double maxDb);
// out := 20 log10 |in|, with no floor.
void ToDecibelsRaw(WDL_TypedBuf<double>& out, const WDL_TypedBuf<double>& in);
void ToDecibelsInPlace(WDL_TypedBuf<double>& buffer, double eps, double floorDb);
// max(floorDb, 20 log10 |x|) with the threshold fixed at 1e-8 (eps unused).
double ValueToDecibelsAbove(double x, double eps, double floorDb);
// Unit decibels: 0 at minDb and below, 1 at 0 dB. minDb must be negative (0 otherwise).
double ValueToUnitDecibels(double x, double eps, double minDb);
void ToUnitDecibels(WDL_TypedBuf<double>& out, const WDL_TypedBuf<double>& in, double eps, double minDb);
void ToUnitDecibelsInPlace(WDL_TypedBuf<double>& buffer, double eps, double minDb);
// x := 10^(x / 20).
void DecibelsToAmplitudes(WDL_TypedBuf<double>& buffer);
// 10^(minDb (1 - max(u, minDb)) / 20): the inverse of ValueToUnitDecibels for u >= 0.
double UnitDecibelsToValue(double u, double eps, double minDb);
void UnitDecibelsToValues(WDL_TypedBuf<double>& buffer, double eps, double minDb);

// Complex and polar values -------------------------------------------------------------------

void PolarToComplex(double out[2], double m, double p);
void ComplexToPolar(double* m, double* p, double re, double im);
// atan2 with (0, 0) giving 0 and the negative real axis giving pi.
double SafeAtan2(double y, double x);
void SpectrumToMagnitudes(WDL_TypedBuf<double>& out, const WDL_TypedBuf<ComplexBin>& spectrum);
// out[i] := sqrt(re^2 + im^2) of bins[i], i < n; the same numbers as the buffer form.
void SpectrumToMagnitudes(double* out, const ComplexBin* bins, int n);
// mono[i] := (|a[i]| factor + |b[i]| factor) * 0.5, or |a[i]| factor when b is null, i < n:
// the numbers of the magnitudes, each times factor, then MixToMono, in one pass. False
// when a magnitude (before the factor) is not finite.
bool MonoMagnitudes(double* mono, const ComplexBin* a, const ComplexBin* b, int n, double factor);
// The two mono mixes of read mode in one pass: dryMono as MonoMagnitudes with factor 1,
// wetMono the mix of each magnitude m gained and mixed with its dry self,
// m (1 - w) + (m factor) w, with the numbers of those steps. False as MonoMagnitudes.
bool DryWetMonoMagnitudes(double* dryMono, double* wetMono, const ComplexBin* a, const ComplexBin* b, int n,
                          double factor, double w);
// Whether |bins[i]| is finite for every i < n: re * re + im * im is, and so its square root.
bool MagnitudesFinite(const ComplexBin* bins, int n);
// Both parts of bins[i] times factor, i < n: a bin scaled by a real gain keeps its phase.
void ScaleSpectrum(ComplexBin* bins, int n, double factor);
// ScaleSpectrum of the first h bins, then MirrorConjugateHalf of all 2h (h >= 2, bins
// holds 2h), in one pass and with the same numbers; nothing for h < 2.
void ScaleAndMirrorHalf(ComplexBin* bins, int h, double factor);
void SpectrumToPhases(WDL_TypedBuf<double>& out, const WDL_TypedBuf<ComplexBin>& spectrum);
// (mags1, phases1) := the sum of the phasors (m1, p1) + (m2, p2), over count(mags1).
void AddPolar(WDL_TypedBuf<double>& mags1, WDL_TypedBuf<double>& phases1, const WDL_TypedBuf<double>& mags2,
              const WDL_TypedBuf<double>& phases2);
// out := b - a, sized to a.
void SubtractSpectra(WDL_TypedBuf<ComplexBin>& out, const WDL_TypedBuf<ComplexBin>& a, const WDL_TypedBuf<ComplexBin>& b);
void SubtractSpectrumLists(WDL_TypedBuf<ComplexBin>& out, const std::vector<ComplexBin>& a, const std::vector<ComplexBin>& b);
// The real twin of MirrorConjugateHalf: element N/2 := 0, element N/2 + k := element N/2 - k.
void MirrorHalf(WDL_TypedBuf<double>& buffer);
// Both outputs sized to count(phases): m cos p and m sin p.
void PolarToCartesian(const WDL_TypedBuf<double>& mags, const WDL_TypedBuf<double>& phases, WDL_TypedBuf<double>& outRe,
                      WDL_TypedBuf<double>& outIm);
// As PolarToCartesian with wrapped phases; magnitude 1 where mags is null or has no entry.
void PhasesToCartesian(const WDL_TypedBuf<double>& phases, const WDL_TypedBuf<double>* mags, WDL_TypedBuf<double>& outRe,
                       WDL_TypedBuf<double>& outIm);
// In place: xs := (atan2(y, x) / pi - 0.5) * 2, ys := sqrt(x^2 + y^2).
void ToNormalisedPolar(WDL_TypedBuf<double>& xs, WDL_TypedBuf<double>& ys);
// The inverse of ToNormalisedPolar, in place.
void FromNormalisedPolar(WDL_TypedBuf<double>& ts, WDL_TypedBuf<double>& ms);

// Phase wrapping and unwrapping ----------------------------------------------------------

// Into (-pi, pi].
double WrapPhase(double x);
void WrapPhases(WDL_TypedBuf<double>& buffer);
// phase := the first phase + k 2pi (k >= 1) that is at least reference, when below it.
void RaisePhaseAbove(double& phase, double reference);
// Unwraps a phase sequence so that it never decreases, the first value made >= 0.
void MakePhasesMonotonic(WDL_TypedBuf<double>& buffer);

// Phase-step bin maps (output last) --------------------------------------------------------

// out[i] := n d / 2pi, d the phase step from bin i - 1 to bin i raised into [0, 2pi).
void PhaseStepsToPositions(const WDL_TypedBuf<double>& phases, WDL_TypedBuf<double>& out);
void PhaseStepsToBins(const WDL_TypedBuf<double>& phases, WDL_TypedBuf<int>& out);
void PhaseStepsToBinsWrapped(const WDL_TypedBuf<double>& phases, WDL_TypedBuf<int>& out);
void PhaseStepsToBinMap(const WDL_TypedBuf<double>& phases, WDL_TypedBuf<int>& out);
// out[i] := (positionB[i] - positionA[i]) / scale; nothing unless the counts are equal and
// scale is not 0.
void PhaseStepDifference(WDL_TypedBuf<double>& out, const WDL_TypedBuf<double>& phasesA,
                         const WDL_TypedBuf<double>& phasesB, double scale);
void ApplyGainsAlongPhaseSteps(WDL_TypedBuf<double>& buffer, const WDL_TypedBuf<double>& phases,
                               const WDL_TypedBuf<double>& gains);
void NormalizeAlongPhaseSteps(WDL_TypedBuf<double>& buffer, const WDL_TypedBuf<double>& phases,
                              const WDL_TypedBuf<double>& envelope, int first);
// Divides by the envelope between first and count - first - 1, repairs the edges the
// envelope could not cover and restores the peak level.
void NormalizeByEnvelope(WDL_TypedBuf<double>& buffer, const WDL_TypedBuf<double>& envelope, int first);
void ReweightMagnitudes(WDL_TypedBuf<double>& mags, const WDL_TypedBuf<double>& phases, const WDL_TypedBuf<double>& weights,
                        const WDL_TypedBuf<double>* scales);
void ReweightSpectrum(WDL_TypedBuf<ComplexBin>& spectrum, const WDL_TypedBuf<double>& weights,
                      const WDL_TypedBuf<double>* scales);
} // namespace DspUtils
