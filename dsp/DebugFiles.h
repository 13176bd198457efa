// Development aids: text dumps of numbers into named files of the debug folder and the
// reading of numbers back, the path-based file operations of DspUtils, the PPM image
// reader and writer, and the A-weighting curve.
//
// Nothing in normal operation reaches these. The debug folder is a setting (default
// VORANDEL_DEBUG_FOLDER, "/tmp/cw-vorandel-debug" unless the build says otherwise); the
// share folder, where the spectrogram stores put their plain-text dumps, is a second one
// (VORANDEL_SHARE_FOLDER, "/tmp/cw-vorandel-share") under the same rules. A file
// name given to a dump is refused when it is empty, holds a '/' or "..", or would make a
// path of 512 bytes or more, so a dump never lands outside that folder. Neither the folder
// nor a file in it is followed when it is a symbolic link, and a folder that belongs to
// another user is refused (the default lies in /tmp). A file that cannot be opened makes
// an operation write nothing and report nothing. Not for the audio thread.
#pragma once

#include "dsp/DspTypes.h"
#include "platform/base/WDL_TypedBuf.h"

#include <cstdint>
#include <cstdio>
#include <vector>

class DebugFiles
{
public:
  // Bytes of a composed path, terminating zero included.
  static constexpr int kPathSize = 512;

  // The debug folder; SetFolder changes it for the process (development and tests; not
  // synchronised, call it before any dump). A folder that is not an absolute path, or one
  // of kPathSize bytes or more, is refused.
  static const char* Folder();
  static bool SetFolder(const char* folder);

  // out := "<folder>/<name>"; false (out empty) for a refused name or a path that would
  // not fit into size bytes.
  static bool ComposePath(char* out, int size, const char* name);
  // Opens the debug folder's file name with an fopen mode ("r", "rb", "w", "a", "a+",
  // "ab+"); null for a refused name or a failure.
  static FILE* Open(const char* name, const char* mode);

  // The share folder, as Folder, SetFolder and Open.
  static const char* ShareFolder();
  static bool SetShareFolder(const char* folder);
  static FILE* OpenShared(const char* name, const char* mode);

  static void AppendLine(const char* name, const char* text);
  static void WriteValues(const char* name, const double* values, int n);
  static void WriteBuffer(const char* name, const WDL_TypedBuf<double>& buffer);
  static void WriteList(const char* name, const std::vector<double>& values);
  static void WriteInts(const char* name, const int* values, int n);
  static void WriteIntBuffer(const char* name, const WDL_TypedBuf<int>& buffer);
  static void WriteShorts(const char* name, const int16_t* values, int n);
  static void WriteValue(const char* name, double x);
  static void AppendValues(const char* name, const double* values, int n);
  static void AppendBuffer(const char* name, const WDL_TypedBuf<double>& buffer);
  static void AppendValue(const char* name, double x);
  static void AppendInt(const char* name, int x);
  // height rows of width values, each row ended by a newline.
  static void WriteMatrix(const char* name, const double* values, int width, int height);
  static void WriteComplexPolar(const char* magName, const char* phaseName, const ComplexBin* bins, int n);
  static void WriteComplexParts(const char* reName, const char* imName, const ComplexBin* bins, int n);
  // The first phase as it is, every later one raised by 2pi steps to at least the one
  // written before it.
  static void WriteUnwrappedPhases(const char* name, const double* phases, int n);
  static void WriteUnwrappedPhaseBuffer(const char* name, const WDL_TypedBuf<double>& phases);
  // Up to n numbers read with "%lf"; the values not read stay as they were.
  static void ReadValues(const char* name, double* values, int n);
  // ReadValues into the buffer's existing samples; the count does not change.
  static void ReadBuffer(const char* name, WDL_TypedBuf<double>& buffer);
};

namespace DspUtils
{
// The text after the last '.', pointing into path; null when there is none.
const char* FileExtension(const char* path);
// Appends the values as text, separated by separator (no separator before the first
// value of an empty file). path is a full path chosen by the calling code.
void AppendNumbersText(const char* path, const WDL_TypedBuf<double>& values, char separator);
void AppendFloatNumbersText(const char* path, const WDL_TypedBuf<float>& values, char separator);
// Raw values in host byte order.
void AppendRawDoubles(const char* path, const WDL_TypedBuf<double>& values);
void AppendRawFloats(const char* path, const WDL_TypedBuf<float>& values);
void AppendAsRawFloats(const char* path, const WDL_TypedBuf<double>& values);
} // namespace DspUtils

// A PPM image as read: exactly one of the two sample pointers is set, holding
// width x height x 3 samples, R G B per pixel, rows top first. The record and its samples
// come from malloc and belong to the caller (free the samples, then the record).
struct PixmapPixels
{
  int width;
  int height;
  unsigned char* bytes;  // 8-bit samples, or null
  uint16_t* words;       // 16-bit samples in host byte order, or null
};

class PortablePixmap
{
public:
  // The largest image read (4096 x 4096): a debug image beyond it is a damaged header.
  static constexpr long long kMaxPixels = 1LL << 24;
  // Binary "P6" images with a maximum of 255 (ReadBytes) or 65535 (ReadWords, big-endian
  // samples). Failures are reported on stderr and give null; the header's size is checked
  // against kMaxPixels and against the file before anything is allocated.
  static PixmapPixels* ReadBytes(const char* path);
  static PixmapPixels* ReadWords(const char* path);
  // A text "P3" image of the debug folder's file name: grey pixels for channels < 2, else
  // channels values per pixel (planar: one plane per channel). Each value is scaled,
  // truncated and limited to 0 .. 255.
  static void WriteText(const char* name, const double* values, int width, int height, int channels, bool planar,
                        double scale);
};

// The A-weighting curve of IEC 61672 (f in hertz).
class AWeightCurve
{
public:
  static double Response(double f);
  // 20 log10 R(f) + 2 (0 dB at 1 kHz); -70 where R(f) < 1e-15.
  static double GainDb(double f);
  // out[i] := GainDb(i sampleRate / (2n)), n values.
  static void TableForBins(WDL_TypedBuf<double>& out, int n, double sampleRate);
};
