/*
 * Saves line histories as PPM images or text and turns such images back into lines. An image has
 * one column per line and its highest bin in the top row. SavePPM and DecodePixmap share a
 * compact, rounded form, with the fourth root of the magnitude in red and the phase in green.
 * SavePPM32 and DecodePixmapPair keep exact float bits, split over two 16-bit samples in one file
 * per quantity. Images from Read and ReadPair belong to the caller, who hands them to Free.
 */
#include "graphs/SpectrogramDumps.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

namespace
{
// Lines of one history, as the rows of an image: row r is bin (rows - 1 - r).
class ImageWriter
{
public:
  // PPM samples take two bytes once the maximum exceeds 255, so this choice must agree with the
  // header's maxValue.
  ImageWriter(const char* name, int width, int rows, int maxValue) : mWords(maxValue > 255)
  {
    mFile = DebugFiles::Open(name, "w");
    if (mFile) std::fprintf(mFile, "P6\n%d %d\n%d\n", width, rows, maxValue);
  }
  ~ImageWriter()
  {
    if (mFile) std::fclose(mFile);
  }
  // To be asked before any Sample or Pixel, which write to mFile unchecked.
  bool IsOpen() const { return mFile != nullptr; }
  void Sample(unsigned v)
  {
    // PPM puts the high byte first: 0x1234 is written as 0x12, 0x34. In the one-byte form only the
    // low byte is kept, so values must not exceed maxValue.
    if (mWords) std::fputc(int((v >> 8) & 0xff), mFile);
    std::fputc(int(v & 0xff), mFile);
  }
  void Pixel(unsigned r, unsigned g)
  {
    Sample(r);
    Sample(g);
    Sample(0);
  }

private:
  FILE* mFile = nullptr;
  bool mWords;
};

// Lines may differ in length; bins a short one lacks read as 0.
double ValueAt(const WDL_TypedBuf<double>& line, int j) { return j < line.GetSize() ? line.Get()[j] : 0.0; }

unsigned Scaled(double v, int maxValue)
{
  // Values above 1 are held at maxValue, and fractions are cut off, not rounded: 0.5 of 255 gives
  // 127.
  const double x = std::min(double(maxValue), maxValue * v);
  return x > 0.0 ? unsigned(x) : 0u; // NaN too
}

uint32_t FloatBits(double v)
{
  // The narrowing to float is the only loss in the 32-bit form; the bits themselves are copied
  // unchanged.
  const float f = float(v);
  uint32_t bits;
  std::memcpy(&bits, &f, sizeof(bits));
  return bits;
}

double FloatFromBits(uint32_t bits)
{
  float f;
  std::memcpy(&f, &bits, sizeof(f));
  return double(f);
}

template <class PixelOf>
void WriteImage(const std::string& name, const SpectrogramLineQueue& history, int maxValue, PixelOf pixelOf)
{
  if (history.Empty()) return;
  // The first line sets the height for all: longer lines are cut and shorter ones filled with
  // zeros. An empty history creates no file.
  const int rows = history.Front().GetSize();
  ImageWriter out(name.c_str(), history.Size(), rows, maxValue);
  if (!out.IsOpen()) return;
  for (int j = rows - 1; j >= 0; j--)
    for (int i = 0; i < history.Size(); i++) pixelOf(out, i, j);
}

void WriteTextLines(const std::string& name, const SpectrogramLineQueue& history, int height)
{
  FILE* f = DebugFiles::OpenShared(name.c_str(), "w");
  if (!f) return;
  for (int i = 0; i < history.Size(); i++)
  {
    // The height comes from the caller, not from the lines. The %g format keeps six significant
    // digits, so the text is not an exact copy.
    for (int j = 0; j < height; j++) std::fprintf(f, "%g ", ValueAt(history[i], j));
    std::fprintf(f, "\n");
  }
  std::fclose(f);
}

// Sample k (0 red, 1 green) of the pixel at column i, row r.
unsigned SampleAt(const PixmapPixels& image, bool sixteenBit, int i, int r, int k)
{
  // Pixels are three interleaved samples: in an image 10 wide, column 3, row 2, green is (20 + 3)
  // * 3 + 1 = 70. The factors are widened first so that large images do not overflow int.
  const size_t at = (size_t(r) * size_t(image.width) + size_t(i)) * 3 + size_t(k);
  return sixteenBit ? image.words[at] : image.bytes[at];
}

bool Resized(WDL_TypedBuf<double>& line, int n) { return line.Resize(n) != nullptr || n == 0; }
} // namespace

namespace SpectrogramDumps
{
void SavePPM(const char* name, int maxValue, const SpectrogramLineQueue& magnitudes, const SpectrogramLineQueue& phases)
{
  if (!name) return;
  WriteImage(name, magnitudes, maxValue, [&](ImageWriter& out, int i, int j) {
    const double m = ValueAt(magnitudes[i], j);
    const double p = i < phases.Size() ? ValueAt(phases[i], j) : 0.0;
    // The fourth root spreads small magnitudes over more steps: 0.0001 becomes 0.1, stored as 25
    // of 255, and reads back as about 0.000092. Phases are stored as they are, so only 0 to 1
    // survives.
    out.Pixel(Scaled(std::sqrt(std::sqrt(std::max(0.0, m))), maxValue), Scaled(p, maxValue));
  });
}

void SavePPM32(const char* name, const SpectrogramLineQueue& magnitudes, const SpectrogramLineQueue& phases)
{
  if (!name) return;
  auto halves = [](const SpectrogramLineQueue& history) {
    return [&history](ImageWriter& out, int i, int j) {
      const uint32_t bits = FloatBits(ValueAt(history[i], j));
      // Low half in red, high half in green: 1.0 has the bits 0x3F800000 and is stored as 0 and
      // 0x3F80. Each half needs the full 16 bits, hence the maximum of 65535.
      out.Pixel(bits & 0xffff, bits >> 16);
    };
  };
  WriteImage(std::string(name) + "-magns.ppm", magnitudes, 65535, halves(magnitudes));
  WriteImage(std::string(name) + "-phases.ppm", phases, 65535, halves(phases));
}

void SaveTxt(const char* name, const SpectrogramLineQueue& magnitudes, const SpectrogramLineQueue& phases, int height)
{
  if (!name) return;
  WriteTextLines(std::string(name) + "-magns", magnitudes, height);
  WriteTextLines(std::string(name) + "-phases", phases, height);
}

PixmapPixels* Read(const char* name, bool words)
{
  char path[DebugFiles::kPathSize];
  if (!DebugFiles::ComposePath(path, DebugFiles::kPathSize, name)) return nullptr;
  return words ? PortablePixmap::ReadWords(path) : PortablePixmap::ReadBytes(path);
}

bool ReadPair(const char* name, PixmapPixels** magnitudes, PixmapPixels** phases)
{
  *magnitudes = *phases = nullptr;
  if (!name) return false;
  PixmapPixels* m = Read((std::string(name) + "-magns.ppm").c_str(), true);
  PixmapPixels* p = m ? Read((std::string(name) + "-phases.ppm").c_str(), true) : nullptr;
  // Both images must load and agree in size. Otherwise whichever did load is freed, and the
  // caller's pointers stay null.
  if (!m || !p || m->width != p->width || m->height != p->height)
  {
    Free(m);
    Free(p);
    return false;
  }
  *magnitudes = m;
  *phases = p;
  return true;
}

void Free(PixmapPixels* image)
{
  if (!image) return;
  // Everything is released with free, so the pixel buffers and the struct itself must come from
  // malloc or its relatives.
  std::free(image->bytes);
  std::free(image->words);
  std::free(image);
}

bool DecodePixmap(const PixmapPixels& image, bool sixteenBit, const LineSink& addLine)
{
  if (sixteenBit ? !image.words : !image.bytes) return false;
  if (image.width <= 0 || image.height <= 0) return false;
  // The scale is fixed by the sample width, so a file saved with a maximum other than 255 or 65535
  // does not return its original values.
  const double maxValue = sixteenBit ? 65535.0 : 255.0;
  WDL_TypedBuf<double> magnitudes, phases;
  if (!Resized(magnitudes, image.height) || !Resized(phases, image.height)) return false;
  for (int i = 0; i < image.width; i++)
  {
    for (int j = 0; j < image.height; j++)
    {
      const int r = image.height - 1 - j;
      const double red = SampleAt(image, sixteenBit, i, r, 0) / maxValue;
      // Undoes the fourth root taken when saving.
      magnitudes.Get()[j] = red * red * red * red;
      phases.Get()[j] = SampleAt(image, sixteenBit, i, r, 1) / maxValue;
    }
    // The same two buffers are refilled for each column, so a sink that keeps a line must copy it.
    addLine(magnitudes, phases);
  }
  return true;
}

bool DecodePixmapPair(const PixmapPixels& magnitudes, const PixmapPixels& phases, const LineSink& addLine)
{
  // The checks and allocations all come before the first addLine, so a false result means that no
  // line was delivered.
  if (!magnitudes.words || !phases.words) return false;
  if (magnitudes.width != phases.width || magnitudes.height != phases.height) return false;
  if (magnitudes.width <= 0 || magnitudes.height <= 0) return false;
  const int height = magnitudes.height;
  WDL_TypedBuf<double> m, p;
  if (!Resized(m, height) || !Resized(p, height)) return false;
  auto valueAt = [height](const PixmapPixels& image, int i, int j) {
    const int r = height - 1 - j;
    // Rejoins the halves in unsigned arithmetic, since a high half of 0x8000 or more times 65536
    // would not fit in an int. Negative values have such a high half.
    return FloatFromBits(uint32_t(SampleAt(image, true, i, r, 0)) + 65536u * SampleAt(image, true, i, r, 1));
  };
  for (int i = 0; i < magnitudes.width; i++)
  {
    for (int j = 0; j < height; j++)
    {
      m.Get()[j] = valueAt(magnitudes, i, j);
      p.Get()[j] = valueAt(phases, i, j);
    }
    addLine(m, p);
  }
  return true;
}
} // namespace SpectrogramDumps
