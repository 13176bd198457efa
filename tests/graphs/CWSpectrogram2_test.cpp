// The spectrogram history: its RGBA image (magnitude colours, the phase glow, alpha), the
// unwrapped history that grows only while unwrapping, and its dumps loaded back (here the
// magnitudes are stored as received, so a dump gives back what went in).
#include "graphs/CWSpectrogram2.h"

#include "tests/dsp/DebugFolderFixture.h"
#include "tests/dsp/TestBuffers.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <vector>

namespace
{
typedef std::vector<double> V;
typedef std::array<int, 4> Pixel;

using testbuf::Buf;
using testbuf::Vec;

// Fills a buffer that ends in 16 bytes of 0xee, so a write past width x height x 4 shows up as a
// changed guard byte. The pixels come back row by row, so column x of row y is at y * width + x.
std::vector<Pixel> Image(CWSpectrogram2& s, int width, int height)
{
  std::vector<unsigned char> bytes(size_t(width * height * 4) + 16, 0xee);
  s.GetImageDataRGBA(width, height, bytes.data());
  for (size_t i = size_t(width * height * 4); i < bytes.size(); i++) EXPECT_EQ(bytes[i], 0xee) << "written past the image";
  std::vector<Pixel> px;
  for (int i = 0; i < width * height; i++)
    px.push_back({bytes[size_t(4 * i)], bytes[size_t(4 * i + 1)], bytes[size_t(4 * i + 2)], bytes[size_t(4 * i + 3)]});
  return px;
}
} // namespace

TEST(CWSpectrogram2Test, SilentColumnsAreOpaqueBlack)
{
  // A store built with a column count holds that many silent columns before any AddColumn call.
  CWSpectrogram2 s(3, 4);
  EXPECT_EQ(s.GetNumColumns(), 4);
  for (const Pixel& p : Image(s, 4, 3)) EXPECT_EQ(p, (Pixel{0, 0, 0, 255}));
  // Columns and bins beyond the image are left out.
  for (const Pixel& p : Image(s, 2, 2)) EXPECT_EQ(p, (Pixel{0, 0, 0, 255}));
}

TEST(CWSpectrogram2Test, MagnitudeColoursAndThePhaseGlow)
{
  // With a column count of 0 the history starts empty, so the one column added next fills an image
  // of width 1.
  CWSpectrogram2 s(2, 0);
  s.AddColumn(Buf({0.5, 0.0}), Buf({M_PI, 2 * M_PI}));
  EXPECT_EQ(s.UnwrappedPhases().Size(), 0) << "no unwrap flag: the unwrapped history stays";
  // 0.5 looks up entry 32767: red 202, blue 142.
  EXPECT_EQ(Image(s, 1, 2)[0], (Pixel{202, 0, 142, 255}));

  s.SetDisplayMagnitudes(false);
  // With magnitudes off and no unwrapped history there is nothing to draw, and the pixel turns
  // transparent instead of black.
  EXPECT_EQ(Image(s, 1, 2)[0], (Pixel{0, 0, 0, 0}));

  // Unwrapped across columns, the largest phase of the newest column is 2pi: a bin at pi
  // is lifted halfway to white (255 x 0.5 truncated).
  s.SetUnwrapAcrossLines(true);
  // Setting the flag unwraps the columns already held: the size goes from 0 to 1 without another
  // AddColumn.
  ASSERT_EQ(s.UnwrappedPhases().Size(), 1);
  std::vector<Pixel> px = Image(s, 1, 2);
  EXPECT_EQ(px[0], (Pixel{127, 127, 127, 255}));
  EXPECT_EQ(px[1], (Pixel{255, 255, 255, 255}));
  s.SetDisplayMagnitudes(true);
  px = Image(s, 1, 2);
  // The glow is added to the magnitude colour and each channel stops at 255: 202 + 127 gives 255,
  // 0 + 127 gives 127, and 142 + 127 gives 255.
  EXPECT_EQ(px[0], (Pixel{255, 127, 255, 255}));

  s.AddColumn(Buf({0.0, 0.0}), Buf({0.0, 0.0}));
  EXPECT_EQ(s.UnwrappedPhases().Size(), 2);
  // The derivative overlay scales by 0.001 across columns: small steps barely glow.
  s.SetDisplayPhaseDerivative(true);
  s.SetDisplayMagnitudes(false);
  px = Image(s, 2, 2);
  for (const Pixel& p : px) EXPECT_LE(p[0], 10);
}

TEST(CWSpectrogram2Test, PhaseDerivativesAndTheirMaximum)
{
  CWSpectrogram2 s(3, 0);
  SpectrogramLineList lines = {Buf({1.0, 3.0, 6.0}), Buf({2.0, 5.0, 5.0})};
  s.PhaseDerivatives(lines);
  EXPECT_EQ(Vec(lines[0]), V({1.0, 3.0, 6.0})) << "no flag: unchanged";
  EXPECT_EQ(s.MaxUnwrappedPhase(lines), 0.0);

  s.SetUnwrapAcrossLines(true);
  // PhaseDerivatives works in place, so each flag setting gets its own copy and the maximum is
  // still taken over the untouched lines.
  SpectrogramLineList along = lines;
  s.PhaseDerivatives(along);
  // Across-lines unwrapping alone gives differences between neighbouring bins, with the first bin
  // kept: 1, 3 - 1, 6 - 3.
  EXPECT_EQ(Vec(along[0]), V({1.0, 2.0, 3.0}));
  EXPECT_EQ(Vec(along[1]), V({2.0, 3.0, 0.0}));
  // The maximum comes from the newest line, 2, 5, 5; the 6 in the older line does not count here.
  EXPECT_EQ(s.MaxUnwrappedPhase(lines), 5.0);

  s.SetUnwrapAlongBins(true);
  SpectrogramLineList both = lines;
  s.PhaseDerivatives(both);
  EXPECT_EQ(Vec(both[0]), V({1.0, 2.0, 3.0}));
  // With both flags the two derivatives are summed: 2, 3, 0 between bins plus 1, 2, 1 between
  // lines gives 3, 5, 1.
  EXPECT_EQ(Vec(both[1]), V({3.0, 5.0, 1.0}));
  EXPECT_EQ(s.MaxUnwrappedPhase(lines), 5.0);

  s.SetUnwrapAcrossLines(false);
  SpectrogramLineList across = lines;
  s.PhaseDerivatives(across);
  // The first line has no predecessor, so its differences between lines are 0. Those of the second
  // are absolute: 5 after 6 gives 1, not -1.
  EXPECT_EQ(Vec(across[0]), V({0.0, 0.0, 0.0}));
  EXPECT_EQ(Vec(across[1]), V({1.0, 2.0, 1.0}));
  EXPECT_EQ(s.MaxUnwrappedPhase(lines), 6.0);
}

// A suite name of its own is needed, because googletest does not let TEST and TEST_F share one.
class CWSpectrogram2Dumps : public DebugFolderTest
{
};

TEST_F(CWSpectrogram2Dumps, EveryDumpLoadsBack)
{
  CWSpectrogram2 s(3, 0);
  const std::vector<V> magnitudes = {{1.0, 0.25, 0.0}, {0.5, 0.75, 0.1}};
  // The phases stay within 0..1, so the 8- and 16-bit dumps can be compared with them directly.
  const std::vector<V> phases = {{0.0, 0.3, 1.0}, {0.9, 0.5, 0.2}};
  for (size_t i = 0; i < 2; i++) s.AddColumn(Buf(magnitudes[i]), Buf(phases[i]));
  s.SavePPM8("h8.ppm");
  s.SavePPM16("h16.ppm");
  s.SavePPM32("h32");
  struct Case
  {
    const char* what;
    CWSpectrogram2* loaded;
    // The integer formats are allowed four sample steps for magnitudes and one for phases. The
    // 32-bit limit covers float rounding, which is at most about 3e-8 for values up to 1.
    double magnitudeTolerance, phaseTolerance;
  } cases[] = {
    {"8-bit", CWSpectrogram2::LoadPPM8("h8.ppm"), 4.0 / 255, 1.0 / 255},
    {"16-bit", CWSpectrogram2::LoadPPM16("h16.ppm"), 4.0 / 65535, 1.0 / 65535},
    {"32-bit", CWSpectrogram2::LoadPPM32("h32"), 1e-7, 1e-7},
  };
  for (const Case& c : cases)
  {
    ASSERT_NE(c.loaded, nullptr) << c.what;
    ASSERT_EQ(c.loaded->GetNumColumns(), 2) << c.what;
    EXPECT_EQ(c.loaded->GetHeight(), 3) << c.what;
    for (int i = 0; i < 2; i++)
    {
      WDL_TypedBuf<double> m, p;
      ASSERT_TRUE(c.loaded->GetColumn(i, m, p));
      for (size_t j = 0; j < 3; j++)
      {
        EXPECT_NEAR(m.Get()[j], magnitudes[size_t(i)][j], c.magnitudeTolerance) << c.what << " " << i << "," << j;
        EXPECT_NEAR(p.Get()[j], phases[size_t(i)][j], c.phaseTolerance) << c.what << " " << i << "," << j;
      }
    }
    delete c.loaded;
  }
}
