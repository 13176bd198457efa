/*
 * Writes and reads numeric dumps as text in a configurable folder, appends numbers to files given
 * by path, loads binary P6 images and computes a frequency weighting table. Dump calls take a bare
 * file name: OpenIn checks it, opens the folder, and opens the file relative to that folder's
 * descriptor. The two folder settings are shared by the whole process. A dump that cannot be
 * opened is silently dropped, while the image readers report most failures on stderr and return
 * null.
 */
#include "dsp/DebugFiles.h"

#include "dsp/DspConversions.h"
#include "dsp/DspSpectral.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#ifndef VORANDEL_DEBUG_FOLDER
// The build can define either folder macro itself; these values apply only when it does not.
#define VORANDEL_DEBUG_FOLDER "/tmp/cw-vorandel-debug"
#endif
#ifndef VORANDEL_SHARE_FOLDER
#define VORANDEL_SHARE_FOLDER "/tmp/cw-vorandel-share"
#endif

namespace
{
// Both settings are read and changed without a lock, so set a folder before other threads open
// dumps. A macro text that does not fit kPathSize with its terminator fails to compile here.
char gFolder[DebugFiles::kPathSize] = VORANDEL_DEBUG_FOLDER;
char gShareFolder[DebugFiles::kPathSize] = VORANDEL_SHARE_FOLDER;
static_assert(VORANDEL_DEBUG_FOLDER[0] == '/', "the debug folder is an absolute path");
static_assert(VORANDEL_SHARE_FOLDER[0] == '/', "the share folder is an absolute path");

// fopen with O_NOFOLLOW and O_CLOEXEC, relative to the folder dir (AT_FDCWD: path as it
// is): a symbolic link planted at the file's place is not followed.
FILE* OpenNoFollowAt(int dir, const char* path, const char* mode)
{
  if (!path || !mode) return nullptr;
  int flags;
  const bool plus = std::strchr(mode, '+') != nullptr;
  switch (mode[0])
  {
  case 'r': flags = plus ? O_RDWR : O_RDONLY; break;
  case 'w': flags = (plus ? O_RDWR : O_WRONLY) | O_CREAT | O_TRUNC; break;
  case 'a': flags = (plus ? O_RDWR : O_WRONLY) | O_CREAT | O_APPEND; break;
  default: return nullptr;
  }
  const int fd = ::openat(dir, path, flags | O_NOFOLLOW | O_CLOEXEC, 0644);
  if (fd < 0) return nullptr;
  FILE* f = ::fdopen(fd, mode);
  // Until fdopen succeeds the descriptor belongs to this function; afterwards fclose on the
  // returned stream closes it.
  if (!f) ::close(fd);
  return f;
}

FILE* OpenNoFollow(const char* path, const char* mode) { return OpenNoFollowAt(AT_FDCWD, path, mode); }

// A dump folder itself, not followed when it is a symbolic link and refused unless it
// belongs to this process's user: the defaults lie in /tmp, where anybody could have put a
// link or a folder of their own at its name before us. -1 when refused.
int OpenFolder(const char* folder)
{
  // The folder is not created here, so it must exist before a dump can be written.
  const int dir = ::open(folder, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (dir < 0) return -1;
  struct stat info;
  // The owner is read from the open descriptor, so the folder checked is the same one the file is
  // later opened in.
  if (::fstat(dir, &info) != 0 || info.st_uid != ::geteuid())
  {
    ::close(dir);
    return -1;
  }
  return dir;
}

// Without a slash the name stays directly inside the folder. Two dots in a row are refused
// anywhere, so "take..2.txt" fails as well as "..".
bool NameIsSafe(const char* name)
{
  return name && name[0] != '\0' && !std::strchr(name, '/') && !std::strstr(name, "..");
}

void WriteDoubles(const char* name, const char* mode, const double* values, int n)
{
  FILE* f = DebugFiles::Open(name, mode);
  if (!f) return;
  // Null values still leave a file behind, emptied when the mode is "w". %g keeps six significant
  // digits, so 0.123456789 is stored as 0.123457 and a dump read back is not exact. The trailing
  // space lets a later append follow directly.
  for (int i = 0; values && i < n; i++) std::fprintf(f, "%g ", values[i]);
  std::fclose(f);
}

template <class T>
void WriteIntegers(const char* name, const T* values, int n)
{
  FILE* f = DebugFiles::Open(name, "w");
  if (!f) return;
  for (int i = 0; values && i < n; i++) std::fprintf(f, "%d ", int(values[i]));
  std::fclose(f);
}

// Taking the array by reference makes sizeof its real capacity, and >= leaves room for the
// terminator. A refused folder leaves the previous setting in force.
bool SetFolderSetting(char (&setting)[DebugFiles::kPathSize], const char* folder)
{
  // Absolute only: a relative folder would follow the host's working directory (and an
  // empty one would put the dumps at the root of the file system).
  if (!folder || folder[0] != '/' || std::strlen(folder) >= sizeof(setting)) return false;
  std::strcpy(setting, folder);
  return true;
}

bool ComposePathIn(const char* folder, char* out, int size, const char* name)
{
  if (!out || size <= 0) return false;
  // Cleared first, so a refused name leaves an empty string and not the caller's old text.
  out[0] = '\0';
  if (!NameIsSafe(name)) return false;
  const int written = std::snprintf(out, size_t(size), "%s/%s", folder, name);
  // snprintf returns the length without the terminator, so a length equal to size did not fit:
  // with size 8, "/a/bcde" (7 characters) passes and "/a/bcdef" (8) is refused.
  if (written < 0 || written >= size)
  {
    out[0] = '\0'; // refused, never cut short
    return false;
  }
  return true;
}

FILE* OpenIn(const char* folder, const char* name, const char* mode)
{
  // The composed path is only checked for its length: the file is opened by its name
  // inside the folder, so nothing between the check and the open can redirect it.
  char path[DebugFiles::kPathSize];
  if (!ComposePathIn(folder, path, DebugFiles::kPathSize, name)) return nullptr;
  const int dir = OpenFolder(folder);
  if (dir < 0) return nullptr;
  // The opened file does not depend on the folder's descriptor, which can be closed whether or not
  // this open succeeded.
  FILE* f = OpenNoFollowAt(dir, name, mode);
  ::close(dir);
  return f;
}
} // namespace

const char* DebugFiles::Folder() { return gFolder; }

bool DebugFiles::SetFolder(const char* folder) { return SetFolderSetting(gFolder, folder); }

bool DebugFiles::ComposePath(char* out, int size, const char* name) { return ComposePathIn(gFolder, out, size, name); }

FILE* DebugFiles::Open(const char* name, const char* mode) { return OpenIn(gFolder, name, mode); }

const char* DebugFiles::ShareFolder() { return gShareFolder; }

bool DebugFiles::SetShareFolder(const char* folder) { return SetFolderSetting(gShareFolder, folder); }

FILE* DebugFiles::OpenShared(const char* name, const char* mode) { return OpenIn(gShareFolder, name, mode); }

void DebugFiles::AppendLine(const char* name, const char* text)
{
  FILE* f = Open(name, "a+");
  if (!f) return;
  // The text goes through %s, so percent signs in it are written as they stand. Null writes a
  // blank line.
  std::fprintf(f, "%s\n", text ? text : "");
  std::fclose(f);
}

void DebugFiles::WriteValues(const char* name, const double* values, int n) { WriteDoubles(name, "w", values, n); }

void DebugFiles::WriteBuffer(const char* name, const WDL_TypedBuf<double>& buffer)
{
  WriteValues(name, buffer.Get(), buffer.GetSize());
}

void DebugFiles::WriteList(const char* name, const std::vector<double>& values)
{
  WriteDoubles(name, "w", values.data(), int(values.size()));
}

void DebugFiles::WriteInts(const char* name, const int* values, int n) { WriteIntegers(name, values, n); }

void DebugFiles::WriteIntBuffer(const char* name, const WDL_TypedBuf<int>& buffer)
{
  WriteInts(name, buffer.Get(), buffer.GetSize());
}

void DebugFiles::WriteShorts(const char* name, const int16_t* values, int n) { WriteIntegers(name, values, n); }

void DebugFiles::WriteValue(const char* name, double x) { WriteDoubles(name, "w", &x, 1); }

void DebugFiles::AppendValues(const char* name, const double* values, int n) { WriteDoubles(name, "a+", values, n); }

void DebugFiles::AppendBuffer(const char* name, const WDL_TypedBuf<double>& buffer)
{
  AppendValues(name, buffer.Get(), buffer.GetSize());
}

void DebugFiles::AppendValue(const char* name, double x) { WriteDoubles(name, "a+", &x, 1); }

void DebugFiles::AppendInt(const char* name, int x)
{
  FILE* f = Open(name, "a");
  if (!f) return;
  std::fprintf(f, "%d ", x);
  std::fclose(f);
}

void DebugFiles::WriteMatrix(const char* name, const double* values, int width, int height)
{
  FILE* f = Open(name, "w");
  if (!f) return;
  for (int r = 0; values && r < height; r++)
  {
    // The index is row-major and computed in 64 bits, so large matrices do not overflow int: with
    // width 3, row 2 and column 1 read values[7].
    for (int c = 0; c < width; c++) std::fprintf(f, "%g ", values[(long long)r * width + c]);
    std::fprintf(f, "\n");
  }
  std::fclose(f);
}

// The two files are independent: when one cannot be opened the other is still written. A bin of re
// 3 and im 4 gives magnitude 5 and phase 0.927295 radians.
void DebugFiles::WriteComplexPolar(const char* magName, const char* phaseName, const ComplexBin* bins, int n)
{
  FILE* m = Open(magName, "w");
  FILE* p = Open(phaseName, "w");
  for (int i = 0; bins && i < n; i++)
  {
    if (m) std::fprintf(m, "%g ", std::sqrt(bins[i].re * bins[i].re + bins[i].im * bins[i].im));
    if (p) std::fprintf(p, "%g ", std::atan2(bins[i].im, bins[i].re));
  }
  if (m) std::fclose(m);
  if (p) std::fclose(p);
}

void DebugFiles::WriteComplexParts(const char* reName, const char* imName, const ComplexBin* bins, int n)
{
  FILE* r = Open(reName, "w");
  FILE* q = Open(imName, "w");
  for (int i = 0; bins && i < n; i++)
  {
    if (r) std::fprintf(r, "%g ", bins[i].re);
    if (q) std::fprintf(q, "%g ", bins[i].im);
  }
  if (r) std::fclose(r);
  if (q) std::fclose(q);
}

void DebugFiles::WriteUnwrappedPhases(const char* name, const double* phases, int n)
{
  // Returns before opening, so with no phases an existing file keeps its contents, unlike
  // WriteValues, which empties it.
  if (!phases || n <= 0) return;
  FILE* f = Open(name, "w");
  if (!f) return;
  double before = phases[0];
  std::fprintf(f, "%g ", before);
  for (int i = 1; i < n; i++)
  {
    double p = phases[i];
    // Each phase is compared with the value written before it, not with the raw phases[i - 1], so
    // an adjustment made at one bin carries on to the following ones.
    DspUtils::RaisePhaseAbove(p, before);
    std::fprintf(f, "%g ", p);
    before = p;
  }
  std::fclose(f);
}

void DebugFiles::WriteUnwrappedPhaseBuffer(const char* name, const WDL_TypedBuf<double>& phases)
{
  WriteUnwrappedPhases(name, phases.Get(), phases.GetSize());
}

void DebugFiles::ReadValues(const char* name, double* values, int n)
{
  if (!values || n <= 0) return;
  FILE* f = Open(name, "rb");
  if (!f) return;
  // Reading stops at the first text that is not a number or at the end of the file, and the caller
  // is not told how many were read. With three numbers in the file and n = 5, values[3] and
  // values[4] keep what they held, so initialise the array first.
  for (int i = 0; i < n; i++)
    if (std::fscanf(f, "%lf", &values[i]) != 1) break;
  std::fclose(f);
}

// Reads no more values than the buffer already holds; size it beforehand, since an empty buffer
// reads nothing.
void DebugFiles::ReadBuffer(const char* name, WDL_TypedBuf<double>& buffer)
{
  ReadValues(name, buffer.Get(), buffer.GetSize());
}

namespace DspUtils
{
// The result points into path and lives no longer than it. "a.tar.gz" gives "gz", a final dot
// gives an empty string, and no dot gives null.
const char* FileExtension(const char* path)
{
  if (!path) return nullptr;
  const char* dot = std::strrchr(path, '.');
  return dot ? dot + 1 : nullptr;
}

template <class T>
static void AppendText(const char* path, const WDL_TypedBuf<T>& values, char separator)
{
  FILE* f = OpenNoFollow(path, "a+");
  if (!f) return;
  // Where an append stream first stands is up to the C library, so the seek is needed before ftell
  // can tell whether the file is empty. This first open also creates a missing file.
  std::fseek(f, 0, SEEK_END);
  const bool empty = std::ftell(f) <= 0;
  std::fclose(f);
  f = OpenNoFollow(path, "a+");
  if (!f) return;
  for (int i = 0; i < values.GetSize(); i++)
  {
    const double v = double(values.Get()[i]);
    // Only the first value of an empty file goes without a separator. Appending 3 and 4 with a
    // comma to a file holding "1,2" gives "1,2,3,4".
    if (i == 0 && empty) std::fprintf(f, "%g", v);
    else std::fprintf(f, "%c%g", separator, v);
  }
  std::fclose(f);
}

void AppendNumbersText(const char* path, const WDL_TypedBuf<double>& values, char separator)
{
  AppendText(path, values, separator);
}

void AppendFloatNumbersText(const char* path, const WDL_TypedBuf<float>& values, char separator)
{
  AppendText(path, values, separator);
}

// Writes the elements' bytes in host order with no header or count, so a reader must know the
// element type and derive the count from the file's size.
template <class T>
static void AppendRaw(const char* path, const T* values, int n)
{
  FILE* f = OpenNoFollow(path, "ab+");
  if (!f) return;
  if (values && n > 0) std::fwrite(values, sizeof(T), size_t(n), f);
  std::fclose(f);
}

void AppendRawDoubles(const char* path, const WDL_TypedBuf<double>& values)
{
  AppendRaw(path, values.Get(), values.GetSize());
}

void AppendRawFloats(const char* path, const WDL_TypedBuf<float>& values)
{
  AppendRaw(path, values.Get(), values.GetSize());
}

void AppendAsRawFloats(const char* path, const WDL_TypedBuf<double>& values)
{
  // The values are narrowed into a temporary array because AppendRaw writes elements exactly as
  // they lie in memory.
  std::vector<float> floats(size_t(values.GetSize()));
  for (int i = 0; i < values.GetSize(); i++) floats[size_t(i)] = float(values.Get()[i]);
  AppendRaw(path, floats.data(), int(floats.size()));
}
} // namespace DspUtils

namespace
{
// A header number as "%d" reads it (white space, an optional sign, digits), without
// scanf's undefined behaviour on numbers out of range: those fail.
bool ReadHeaderInt(FILE* f, int* out)
{
  int c;
  do c = std::getc(f);
  while (c != EOF && std::isspace(c));
  bool negative = false;
  if (c == '-' || c == '+')
  {
    negative = c == '-';
    c = std::getc(f);
  }
  if (c == EOF || !std::isdigit(c))
  {
    if (c != EOF) std::ungetc(c, f);
    return false;
  }
  long long v = 0;
  while (c != EOF && std::isdigit(c))
  {
    v = v * 10 + (c - '0');
    // Checked after every digit, so v cannot overflow 64 bits. The limit applies before the sign,
    // so -2147483648 is refused too.
    if (v > 2147483647LL) return false;
    c = std::getc(f);
  }
  if (c != EOF) std::ungetc(c, f);
  *out = int(negative ? -v : v);
  return true;
}

void SkipLine(FILE* f)
{
  int c;
  do c = std::getc(f);
  while (c != EOF && c != '\n');
}

// Returns a record the caller owns, allocated with calloc and its samples with malloc, or null on
// failure. Just one sample pointer is set: words for 16-bit files, bytes for 8-bit ones.
PixmapPixels* ReadPixmap(const char* path, bool words)
{
  FILE* f = path ? std::fopen(path, "rb") : nullptr;
  if (!f)
  {
    std::fprintf(stderr, "Unable to open file '%s'\n", path ? path : "");
    return nullptr;
  }
  PixmapPixels* image = nullptr;
  // Common exit for failures once the file is open. It may run at any stage because calloc leaves
  // both sample pointers null and free accepts null.
  auto fail = [&](const char* message) -> PixmapPixels* {
    if (message) std::fprintf(stderr, message, path);
    if (image)
    {
      std::free(image->bytes);
      std::free(image->words);
      std::free(image);
    }
    std::fclose(f);
    return nullptr;
  };

  char line[16];
  if (!std::fgets(line, sizeof(line), f)) return fail(nullptr); // an empty file: no message
  if (line[0] != 'P' || line[1] != '6') return fail("Invalid image format (must be 'P6')\n");

  image = static_cast<PixmapPixels*>(std::calloc(1, sizeof(PixmapPixels)));
  if (!image) return fail("Unable to allocate memory\n");
  // Skips the lines beginning with '#' that follow the first line, then pushes back the first
  // other character so the width is read whole.
  for (;;)
  {
    const int c = std::getc(f);
    if (c == '#')
    {
      SkipLine(f);
      continue;
    }
    if (c != EOF) std::ungetc(c, f);
    break;
  }

  int width = 0, height = 0, maximum = 0;
  if (!ReadHeaderInt(f, &width) || !ReadHeaderInt(f, &height) || width <= 0 || height <= 0 ||
      (long long)width * height > PortablePixmap::kMaxPixels)
    return fail("Invalid image size (error loading '%s')\n");
  if (!ReadHeaderInt(f, &maximum)) return fail("Invalid rgb component (error loading '%s')\n");
  if (!words && maximum != 255) return fail("'%s' does not have 8-bits components\n");
  if (words && maximum != 65535) return fail("'%s' does not have 16-bits components\n");

  // Exactly one white-space character ends the header; the samples follow at once and may
  // begin with any byte, a newline included.
  const int separator = std::getc(f);
  if (separator == EOF || !std::isspace(separator)) return fail("Error loading image '%s'\n");

  // The header's size must match the data before anything that size is allocated.
  struct stat info;
  const long at = std::ftell(f);
  // Only a regular file has a size to compare with the header, so pipes and devices are refused.
  if (fstat(fileno(f), &info) != 0 || !S_ISREG(info.st_mode) || at < 0)
    return fail("Error loading image '%s'\n");
  const unsigned long long sampleBytes = words ? 2 : 1;
  const unsigned long long rowBytes = (unsigned long long)width * 3 * sampleBytes;
  const unsigned long long available = (unsigned long long)(info.st_size - at > 0 ? info.st_size - at : 0);
  // Dividing avoids the overflow that multiplying height by rowBytes could cause. For 8-bit
  // samples and width 2 a row is 6 bytes, so 20 remaining bytes hold 3 rows and a height of 4 is
  // refused. Extra bytes after the image are accepted.
  if (rowBytes == 0 || (unsigned long long)height > available / rowBytes) return fail("Error loading image '%s'\n");
  const size_t total = size_t(rowBytes) * size_t(height);

  void* samples = std::malloc(total);
  if (!samples) return fail("Unable to allocate memory\n");
  // Attached to the record before reading, so that fail also frees the samples when a row comes up
  // short.
  if (words) image->words = static_cast<uint16_t*>(samples);
  else image->bytes = static_cast<unsigned char*>(samples);
  unsigned char* p = static_cast<unsigned char*>(samples);
  for (int r = 0; r < height; r++)
    if (std::fread(p + size_t(rowBytes) * size_t(r), 1, size_t(rowBytes), f) != size_t(rowBytes))
      return fail("Error loading image '%s'\n");

  if (words)
  {
    // Big-endian in the file, host order in the record.
    const size_t count = total / 2;
    for (size_t i = 0; i < count; i++)
    {
      const unsigned char* b = p + 2 * i;
      // Works in place, since both bytes are read before the word over them is written. Bytes 0x12
      // 0x34 become 0x1234 on either kind of host.
      image->words[i] = uint16_t((b[0] << 8) | b[1]);
    }
  }
  image->width = width;
  image->height = height;
  std::fclose(f);
  return image;
}

// Limits out-of-range results instead of letting them wrap: a scaled value of 300 becomes 255 and
// one of -20 becomes 0.
int PixelValue(double v, double scale)
{
  const int x = DspUtils::TruncToInt(v * scale);
  return x > 255 ? 255 : (x < 0 ? 0 : x);
}
} // namespace

PixmapPixels* PortablePixmap::ReadBytes(const char* path) { return ReadPixmap(path, false); }

PixmapPixels* PortablePixmap::ReadWords(const char* path) { return ReadPixmap(path, true); }

void PortablePixmap::WriteText(const char* name, const double* values, int width, int height, int channels, bool planar,
                               double scale)
{
  if (!values || width < 0 || height < 0) return;
  FILE* f = DebugFiles::Open(name, "w");
  if (!f) return;
  std::fprintf(f, "P3\n");
  std::fprintf(f, "%d %d\n", width, height);
  std::fprintf(f, "%d\n", 255);
  for (long long r = 0; r < height; r++)
  {
    for (long long c = 0; c < width; c++)
    {
      // A P3 pixel takes three numbers, so a single channel is repeated to give grey.
      if (channels < 2)
      {
        const int v = PixelValue(values[r * width + c], scale);
        std::fprintf(f, "%d %d %d\n", v, v, v);
        continue;
      }
      for (long long k = 0; k < channels; k++)
      {
        // Planar data stores one whole channel after another, the other layout keeps a pixel's
        // channels together. For width 4, height 3, 3 channels, r = 1, c = 3 and k = 2, the index
        // is 31 when planar and 23 otherwise.
        const long long index = planar ? (k * height + r) * width + c : (r * width + c) * channels + k;
        std::fprintf(f, "%d ", PixelValue(values[index], scale));
      }
      std::fprintf(f, "\n");
    }
    std::fprintf(f, "\n");
  }
  std::fclose(f);
}

double AWeightCurve::Response(double f)
{
  // The formula needs only even powers of f, so its constants are already squared: 424.36 is 20.6
  // squared. The result is 0 at f = 0.
  const double f2 = f * f;
  return 148693636.0 * f2 * f2 /
         ((f2 + 424.36) * std::sqrt((f2 + 11599.29) * (f2 + 544496.41)) * (f2 + 148693636.0));
}

double AWeightCurve::GainDb(double f)
{
  const double r = Response(f);
  // Keeps log away from zero, as at f = 0, and the negated comparison sends NaN here too.
  if (!(r >= 1e-15)) return -70.0;
  // Dividing by the natural logarithm of 10 turns log into log10. The added 2.0 brings the gain at
  // 1000 Hz, where Response is about 0.794, to about 0 dB.
  return std::log(r) * 20.0 / 2.302585092994046 + 2.0;
}

void AWeightCurve::TableForBins(WDL_TypedBuf<double>& out, int n, double sampleRate)
{
  if (n < 0) return;
  out.Resize(n);
  if (out.GetSize() != n) return;
  // The n bins run from 0 up to one step below half the sample rate. With n = 512 at 48000 the
  // step is 46.875 Hz and the last bin lies at 23953.125 Hz. For n = 0 the loop does not run, so
  // nothing is divided by zero.
  for (int i = 0; i < n; i++) out.Get()[i] = GainDb(i * sampleRate / (2.0 * n));
}
