// In-place split-radix complex FFT (conjugate-pair form) for every power of two from 2
// to 32768, with process-wide tables prepared once.
//
// SplitRadixFft leaves its forward output, and expects its inverse input, in slot
// order: bin k of a size-n transform lives at array position FftBinSlot(n, k). Neither
// direction scales. Forward uses e^(-i), so slot FftBinSlot(n, k) holds
// X[k] = sum x[m] e^(-2 pi i k m / n); the inverse of the forward of x is n * x.
//
// Threads: FftPrepareTables builds the tables exactly once (std::call_once), after which
// they are read-only; transforms of different arrays may run on different threads. The
// transforms allocate nothing and call no cos/sin.
#pragma once

#include "dsp/DspTypes.h"

#include <atomic>

constexpr unsigned kFftMinSize = 2;
constexpr unsigned kFftMaxSize = 32768;
// 2 + 4 + ... + 32768 slot entries, one row per size; row n starts at index n - 2.
constexpr int kFftSlotTableSize = 65534;
constexpr int kFftTwiddleTableCount = 12;

// True for 2, 4, 8, ..., 32768: the only sizes the transforms and the slot table serve.
constexpr bool FftIsValidSize(unsigned n)
{
  return n >= kFftMinSize && n <= kFftMaxSize && (n & (n - 1)) == 0;
}

// The twelve twiddle tables of (cos, sin) pairs, stored as {re = cos, im = sin}; table t
// (0-based) has FftTwiddleTableEntries[t] entries. Filled by FftPrepareTables.
extern const ComplexBin* const FftTwiddleTables[kFftTwiddleTableCount];
extern const int FftTwiddleTableEntries[kFftTwiddleTableCount];
// Entry n + k - 2 is the slot of natural bin k for size n. Filled by FftPrepareTables.
extern const int* const FftSlotTable;

// Set once the tables are complete (release); read with acquire.
extern std::atomic<bool> gFftTablesReady;

// Builds the twiddle and slot tables the first time; later calls return at once.
void FftPrepareTables();

// Fills one twiddle table of count entries: entry k := angle (k + 1) * step with
// step = (pi/4) / (count + 1), doubled when asked; odd entries are copied from the
// previous table when one is given (the same angles).
void FftMakeTwiddles(ComplexBin* table, const ComplexBin* previous, int count, bool doubled);

// Forward (inverse == 0) or inverse transform in place, unscaled, slot order. Does
// nothing for a null array or a size that is not a power of two from 2 to 32768.
void SplitRadixFft(ComplexBin* values, unsigned n, int inverse);

// The recursion that defines the slot order (see FftPrepareTables).
unsigned FftScrambledIndex(unsigned i, unsigned n);

// The row of size n of the slot table, or null for an unsupported size.
const int* FftSlotRow(int n);

// Slot of natural bin k for size n; -1 for an unsupported size or k >= n. Inline: the
// engine calls it once per bin and hop.
inline int FftBinSlot(unsigned n, unsigned k)
{
  if (!FftIsValidSize(n) || k >= n) return -1;
  if (!gFftTablesReady.load(std::memory_order_acquire)) FftPrepareTables();
  return FftSlotTable[n + k - 2];
}

// Chooses between the AVX combining loops (used when the processor has AVX) and the
// portable ones, which give the same results; returns whether AVX was in use. For tests
// and benchmarks; call it only while no transform runs.
bool FftSelectVectorPath(bool useAvx);
// Whether the AVX paths are in use; the per-bin loops beside the transforms follow the
// same choice.
bool FftUsesAvx();
// Whether the AVX2 paths are in use: AVX in use and the processor has AVX2 too.
bool FftUsesAvx2();

// Transform of n real samples packed as n/2 complex values. Forward output: element 0
// holds (bin 0, bin n/2), the other elements bins 1 .. n/2 - 1 in the slot order of size
// n/2, all twice the real DFT. Does nothing for an unsupported n.
void RealSplitRadixFft(ComplexBin* values, unsigned n, int inverse);

// values[i] := values[i] * factors[i]; nothing unless n is even and >= 2.
void FftComplexMultiply(ComplexBin* values, const ComplexBin* factors, int n);
// out[i] := a[i] * b[i]; nothing unless n is even and >= 2.
void FftComplexMultiply(ComplexBin* out, const ComplexBin* a, const ComplexBin* b, int n);
// out[i] := out[i] + a[i] * b[i]; nothing unless n is even and >= 2.
void FftComplexMultiplyAdd(ComplexBin* out, const ComplexBin* a, const ComplexBin* b, int n);
