// The bundle's resources as committed: every image the editor's layout names, at sizes
// that fit the 456 x 660 editor, opaque where the compositor copies without blending,
// strips whose frames carry their number; the font, the marker file and the manual; and
// the committed files are what tools/make-resources makes.
#include "SurfaceFixtures.h"

#include "platform/lice/LICE_Font.h"
#include "platform/lice/LICE_Png.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
const std::string kRoot = VORANDEL_SOURCE_DIR;

// The returned pointer owns the bitmap and is empty when loading gave none, so callers check it
// before use.
std::unique_ptr<LICE_IBitmap> Load(const std::string& path)
{
  return std::unique_ptr<LICE_IBitmap>(LoadPngFile(path.c_str()));
}

// Rows are RowStride pixels apart, which need not equal the width. Nothing checks the range here:
// x and y must lie inside the bitmap.
LICE_pixel At(LICE_IBitmap* bm, int x, int y)
{
  return bm->PixelData()[y * bm->RowStride() + x];
}

// The frame number a strip's marker pixel carries, or 0 when it is not a marker.
int MarkerFrame(LICE_pixel p)
{
  // A marker has 0xff in its top byte and 0xa5 in its lowest. Frames count from 1, so 0 cannot be
  // mistaken for a frame number.
  if ((p & 0xff0000ffu) != 0xff0000a5u) return 0;
  // The two middle bytes hold the number, high byte first: 0xff0168a5 gives 0x0168, which is frame
  // 360.
  return int(((p >> 16) & 0xffu) << 8 | ((p >> 8) & 0xffu));
}

std::string ReadAll(const std::string& path)
{
  std::ifstream f(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

// Frames are stacked from top to bottom, so the file's height is frames times the height of one
// frame. The size limits are upper bounds, not exact sizes.
struct Image
{
  const char* file;
  int frames;
  int maxW, maxH; // one frame must fit
  bool opaque;
};

const Image kImages[] = {
  {"background.png", 1, 456, 660, true},     {"shadows.png", 1, 456, 660, false},
  {"plugname.png", 1, 200, 30, false},       {"logo-anim.png", 31, 48, 48, false},
  {"textfield.png", 1, 100, 14, true},       {"blue-knob-small.png", 180, 52, 52, false},
  {"blue-knob.png", 180, 120, 120, false},   {"vumeter.png", 360, 100, 50, false},
  {"radiobutton.png", 2, 24, 26, false},     {"graph.png", 1, 456, 205, true},
  {"help-button.png", 1, 40, 40, false}};

TEST(Resources, EveryImageOfTheLayoutLoadsAndFits)
{
  for (const Image& im : kImages)
  {
    auto bm = Load(kRoot + "/resources/img/" + im.file);
    ASSERT_NE(bm, nullptr) << im.file;
    const int w = bm->PixelWidth(), h = bm->PixelHeight();
    // A remainder would make h / frames too small, and each later frame would be cut at a row
    // further from its true top.
    EXPECT_EQ(h % im.frames, 0) << im.file;
    EXPECT_LE(w, im.maxW) << im.file;
    EXPECT_LE(h / im.frames, im.maxH) << im.file;
    if (im.opaque)
    {
      for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
        {
          ASSERT_EQ(LICE_GETA(At(bm.get(), x, y)), 255u) << im.file << " " << x << "," << y;
        }
    }
    if (im.frames > 1)
    {
      // Frame k starts at row (k - 1) * (h / frames), and its marker is the leftmost pixel of that
      // row.
      for (int k = 1; k <= im.frames; ++k)
      {
        ASSERT_EQ(MarkerFrame(At(bm.get(), 0, (k - 1) * (h / im.frames))), k) << im.file;
      }
    }
  }
  // The table only sets upper limits, but the background has to fill the editor exactly.
  auto bg = Load(kRoot + "/resources/img/background.png");
  EXPECT_EQ(bg->PixelWidth(), 456);
  EXPECT_EQ(bg->PixelHeight(), 660);
}

TEST(Resources, MarkerFileFontAndManual)
{
  struct stat st;
  EXPECT_EQ(stat((kRoot + "/resources/dummy.txt").c_str(), &st), 0);
  LICE_FontDescription d;
  d.height = 12;
  for (const char* font : {"/resources/font.ttf", "/resources/font-bold.ttf"})
  {
    LICE_SystemFont* f = CreateSystemFont(d, (kRoot + font).c_str());
    EXPECT_NE(f, nullptr) << font;
    DestroySystemFont(f);
  }
  const std::string pdf = ReadAll(kRoot + "/manual/CW-Vorandel_manual-EN.pdf");
  // The lower limit on the size also keeps pdf.size() - 8 below from wrapping around.
  ASSERT_GT(pdf.size(), 1000u);
  EXPECT_EQ(pdf.compare(0, 5, "%PDF-"), 0);
  // Searching from eight bytes before the end accepts the five-character end mark with at most
  // three bytes after it.
  EXPECT_NE(pdf.find("%%EOF", pdf.size() - 8), std::string::npos);
  // The cross-reference table points at the objects it names.
  const size_t start = pdf.rfind("startxref\n");
  ASSERT_NE(start, std::string::npos);
  // "startxref\n" is 10 characters long, so the decimal offset begins right after it, and strtoul
  // stops at the first character that is not a digit.
  const size_t xref = std::strtoul(pdf.c_str() + start + 10, nullptr, 10);
  // The offset comes from the file, and compare throws when its start lies past the end of the
  // string.
  ASSERT_LT(xref, pdf.size());
  EXPECT_EQ(pdf.compare(xref, 4, "xref"), 0);
  // The 29 is 5 for "xref\n", 4 for "0 N\n" and 20 for the entry of object 0. It holds only while
  // N has one digit; the next entry then starts with the offset of object 1.
  const size_t firstObject = std::strtoul(pdf.c_str() + xref + 29, nullptr, 10); // after "xref\n0 N\n0000000000 65535 f \n"
  EXPECT_EQ(pdf.compare(firstObject, 7, "1 0 obj"), 0);
}

TEST(Resources, KnobAndMeterStripsShowTheFrameOfTheirValue)
{
  EditorTestPlug plug;
  TestSurface g(&plug);
  g.AllocateDrawBitmaps();
  FramedBitmap knob = g.FetchBitmap(108, "resources/img/blue-knob.png", 180);
  FramedBitmap meter = g.FetchBitmap(111, "resources/img/vumeter.png", 360);
  ASSERT_NE(knob.bitmap, nullptr);
  ASSERT_NE(meter.bitmap, nullptr);
  g.SetBackgroundBitmap(100, "resources/img/background.png");
  auto* k = new IBitmapControl(&plug, 100, 300, 1, knob);
  auto* m = new IBitmapControl(&plug, 350, 210, 5, meter);
  g.AddControl(k);
  g.AddControl(m);
  // The expected frames agree with 1 + value * (frames - 1), rounded to nearest with halves up:
  // 0.5 * 179 = 89.5 becomes 90, so knob frame 91, and 0.25 * 359 = 89.75 becomes 90, so meter
  // frame 91.
  const struct
  {
    double value;
    int knobFrame, meterFrame;
  } cases[] = {{0.0, 1, 1}, {0.5, 91, 181}, {1.0, 180, 360}, {0.25, 46, 91}};
  for (const auto& c : cases)
  {
    // The values are normalized: parameter 1 runs from 0 to 100, yet 1.0 selects the last frame.
    g.ApplyParamValue(1, true, c.value);
    g.ApplyParamValue(5, true, c.value);
    g.MarkAllControlsDirty();
    g.Frame();
    // Each control is read at its top left corner, where the marker of the drawn frame lands. The
    // marker must reach the surface unchanged, or MarkerFrame returns 0.
    EXPECT_EQ(MarkerFrame(g.ReadPixel(100, 300).Packed()), c.knobFrame) << c.value;
    EXPECT_EQ(MarkerFrame(g.ReadPixel(350, 210).Packed()), c.meterFrame) << c.value;
  }
  // The background is copied as it is: opaque.
  EXPECT_EQ(g.ReadPixel(5, 300).A, 255);
}

TEST(Resources, CommittedFilesAreWhatTheGeneratorMakes)
{
  const std::string tool = std::string(VORANDEL_BINARY_DIR) + "/tools/make-resources/make-resources";
  const char* fonts = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
  if (access(tool.c_str(), X_OK) != 0 || access(fonts, R_OK) != 0)
    GTEST_SKIP() << "make-resources or Debian's DejaVu fonts not available";
  // mkdtemp writes the final name over the X characters, so this has to be a writable array and
  // not a pointer to a literal.
  char dir[] = "/tmp/vorandel-resources-XXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  const std::string out = dir;
  const std::string cmd = "'" + tool + "' '" + out + "' > /dev/null";
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  // Images are compared by decoded pixels, so a different PNG encoding of the same picture passes.
  // The sizes are asserted first, which keeps the reads of the committed image in range.
  for (const Image& im : kImages)
  {
    auto made = Load(out + "/resources/img/" + im.file);
    auto committed = Load(kRoot + "/resources/img/" + im.file);
    ASSERT_NE(made, nullptr);
    ASSERT_NE(committed, nullptr);
    ASSERT_EQ(made->PixelWidth(), committed->PixelWidth()) << im.file;
    ASSERT_EQ(made->PixelHeight(), committed->PixelHeight()) << im.file;
    int differing = 0;
    for (int y = 0; y < made->PixelHeight(); ++y)
      for (int x = 0; x < made->PixelWidth(); ++x) differing += At(made.get(), x, y) != At(committed.get(), x, y);
    EXPECT_EQ(differing, 0) << im.file << " differs from the generator's output: run make-resources";
  }
  // These files are compared byte for byte. EXPECT_TRUE on the comparison keeps a failure from
  // printing whole font or PDF contents, as EXPECT_EQ would.
  for (const char* file : {"/resources/dummy.txt", "/resources/font.ttf", "/resources/font-bold.ttf",
                           "/resources/font-LICENSE.txt", "/manual/CW-Vorandel_manual-EN.pdf"})
    EXPECT_TRUE(ReadAll(out + file) == ReadAll(kRoot + file)) << file;
  std::system(("rm -rf '" + out + "'").c_str());
}
} // namespace
