// The spectrogram store: capacity and silence, line lengths, unit decibels, the float
// image and its clipping, unwrapping, colour-map presets, and the dumps loaded back,
// damaged files included.
#include "graphs/CWSpectrogram3.h"

#include "dsp/DspSpectral.h"
#include "tests/dsp/DebugFolderFixture.h"
#include "tests/dsp/TestBuffers.h"
#include "tests/host/AllocationCounter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
typedef std::vector<double> V;

using testbuf::Buf;
using testbuf::Vec;

// GetLine fills both buffers at once and this hands back one of them. A refused index fails the
// test with its number but does not stop it.
V Line(const CWSpectrogram3& s, int i, bool phases = false)
{
  WDL_TypedBuf<double> m, p;
  EXPECT_TRUE(s.GetLine(i, m, p)) << i;
  return Vec(phases ? p : m);
}

// Returns a copy, so a table taken earlier can still be compared after the store has selected or
// baked another map. The map is fetched anew on each call for the same reason.
std::vector<uint32_t> Table(const CWSpectrogram3& s)
{
  const ColorMap4* map = s.GetColorMap();
  return std::vector<uint32_t>(map->Entries(), map->Entries() + map->EntryCount());
}
} // namespace

TEST(CWSpectrogram3Test, CapacityAndSilence)
{
  // A positive capacity fills the store with silent lines at once, yet these do not count as
  // added.
  CWSpectrogram3 full(4, 8);
  EXPECT_EQ(full.GetNumLines(), 8);
  EXPECT_EQ(full.GetTotalLinesAdded(), 0u);
  for (int i = 0; i < 8; i++) EXPECT_EQ(Line(full, i), V(4, 0.0));
  for (int k = 0; k < 20; k++) full.AddLine(Buf(V(4, 1.0)), Buf(V(4, 0.0)));
  // Twenty lines into eight places: the line count stays at the capacity while the total keeps
  // counting the dropped ones.
  EXPECT_EQ(full.GetNumLines(), 8);
  EXPECT_EQ(full.GetTotalLinesAdded(), 20u);
  // The unwrapped history is kept in step with the lines even though no unwrap flag is set.
  EXPECT_EQ(full.UnwrappedPhases().Size(), 8);

  // Zero and negative capacities both mean no limit: such a store starts empty and drops nothing.
  for (int capacity : {0, -1})
  {
    CWSpectrogram3 open(4, capacity);
    EXPECT_EQ(open.GetNumLines(), 0);
    for (int k = 0; k < 30; k++) open.AddLine(Buf(V(4, 1.0)), Buf(V(4, 0.0)));
    EXPECT_EQ(open.GetNumLines(), 30);
  }

  full.ResetSize(3, 5);
  EXPECT_EQ(full.GetNumLines(), 5);
  EXPECT_EQ(full.GetHeight(), 3);
  // Unlike the constructor, ResetSize counts its silent lines as added, so the total is 5 here and
  // not 0.
  EXPECT_EQ(full.GetTotalLinesAdded(), 5u);
  full.Reset();
  // Reset leaves the store empty despite its capacity of 5; the silent lines are not put back.
  EXPECT_EQ(full.GetNumLines(), 0);
  EXPECT_EQ(full.GetTotalLinesAdded(), 0u);
}

TEST(CWSpectrogram3Test, EveryLineHoldsExactlyHeightValues)
{
  // Sizes whose factor height / size does not multiply back to height exactly are many;
  // a short line would be read past by the images, a padded one would end in a false 0.
  for (int height : {1, 3, 7, 100, 1024})
  {
    CWSpectrogram3 s(height, 0);
    // Only the magnitudes are one short; the phases have full length. One short buffer is enough
    // to refuse the whole line, and the total does not move.
    s.AddLine(Buf(V(size_t(height - 1), 1.0)), Buf(V(size_t(height), 0.0)));
    EXPECT_EQ(s.GetTotalLinesAdded(), 0u) << "a line one short is ignored";
    // Most of these are not whole multiples of the height: 299 values into 100 bins, for example,
    // leave a fractional step that must still end on exactly 100 results.
    for (int size : {height, height + 1, 2 * height, 3 * height - 1, 49 * height + 3, 4096})
    {
      if (size < height) continue;
      // Constant lines make the result independent of how the values are decimated. Magnitude 1 is
      // also 1 in unit decibels, so a padded bin would stand out as 0.
      s.AddLine(Buf(V(size_t(size), 1.0)), Buf(V(size_t(size), 0.5)));
      const V m = Line(s, s.GetNumLines() - 1), p = Line(s, s.GetNumLines() - 1, true);
      ASSERT_EQ(m.size(), size_t(height)) << height << " from " << size;
      ASSERT_EQ(p.size(), size_t(height)) << height << " from " << size;
      EXPECT_EQ(m, V(size_t(height), 1.0)) << height << " from " << size;
      EXPECT_EQ(p, V(size_t(height), 0.5)) << height << " from " << size;
    }
  }
}

TEST(CWSpectrogram3Test, AFullStoreTakesLinesWithoutAllocating)
{
  // A writer on the audio thread: once the histories have their size, a line (decimated,
  // warped, unwrapped) reuses the storage of the one it drops.
  CWSpectrogram3 s(64, 16);
  s.SetFrequencyWarp(true, 2.0);
  s.SetUnwrapAcrossLines(true);
  s.SetUnwrapAlongBins(true);
  // Both buffers are built before counting starts, so their own allocations stay out of the
  // result. Their 1000 values are decimated to 64 bins.
  const WDL_TypedBuf<double> magnitudes = Buf(V(1000, 0.5)), phases = Buf(V(1000, 1.0));
  // Twenty lines replace all 16 silent ones and then four of the new ones, so the store has
  // already been dropping full-size lines when the count begins.
  for (int i = 0; i < 20; i++) s.AddLine(magnitudes, phases);
  testhost::AllocationCounter::Count() = 0;
  {
    // The block ends this object's life before the assertion below runs.
    testhost::CountedStretch counted;
    for (int i = 0; i < 100; i++) s.AddLine(magnitudes, phases);
  }
  EXPECT_EQ(testhost::AllocationCounter::Count().load(), 0);
  EXPECT_EQ(s.GetNumLines(), 16);
}

TEST(CWSpectrogram3Test, MagnitudesInUnitDecibelsAndTheImageClipsThem)
{
  CWSpectrogram3 s(3, 0);
  s.AddLine(Buf({1.0, 1e-7, 2.0}), Buf({0.1, 0.2, 0.3}));
  s.AddLine(Buf({0.1, 0.01, 0.5}), Buf({0.4, 0.5, 0.6}));
  const V m = Line(s, 0);
  // Unit decibels map -120..0 dB to 0..1. Magnitude 1 is 0 dB and gives 1; 1e-7 is -140 dB and is
  // held at 0; 2 is about 6.02 dB and gives 1 + 6.02 / 120 = 1.0502, as the store does not clip at
  // the top.
  EXPECT_DOUBLE_EQ(m[0], 1.0);
  EXPECT_EQ(m[1], 0.0);
  EXPECT_NEAR(m[2], 1.0501717, 1e-7);
  EXPECT_EQ(Line(s, 1, true), V({0.4, 0.5, 0.6}));

  WDL_TypedBuf<double> keep = Buf({9.0}), keepPhase = Buf({9.0});
  // Two lines are held, so -1 and 2 are the nearest bad indices on either side. A refused call
  // leaves the caller's buffers as they were.
  EXPECT_FALSE(s.GetLine(-1, keep, keepPhase));
  EXPECT_FALSE(s.GetLine(2, keep, keepPhase));
  EXPECT_EQ(Vec(keep), V({9.0}));

  // Two lines of three bins, width 2: column 1, row 2 is bin 2 of the newest line.
  std::vector<float> image(6, -1.0f);
  s.GetImageDataFloat(2, 3, image.data());
  EXPECT_FLOAT_EQ(image[2 * 2 + 1], float(DspUtils::ValueToUnitDecibels(0.5, 1e-15, -120)));
  EXPECT_EQ(image[2 * 2 + 0], 1.0f) << "2.0 is shown as 1";

  // A smaller image than the store takes what fits and writes nothing beyond it.
  std::vector<float> small(1 * 2 + 8, -7.0f);
  s.GetImageDataFloat(1, 2, small.data());
  // Column 0 is the oldest line, so the narrower image shows 1.0 and 1e-7 from the first AddLine
  // and leaves out the newest line.
  EXPECT_EQ(small[0], 1.0f);
  EXPECT_EQ(small[1], 0.0f);
  for (size_t i = 2; i < small.size(); i++) EXPECT_EQ(small[i], -7.0f) << i;
  // A larger one is padded with zeros.
  std::vector<float> large(4 * 5, -7.0f);
  s.GetImageDataFloat(4, 5, large.data());
  EXPECT_EQ(large[4 * 4 + 3], 0.0f);
  // Row 2 is a real bin but column 2 is past the two lines: the padding goes to the right of the
  // newest line.
  EXPECT_EQ(large[4 * 2 + 2], 0.0f);
}

TEST(CWSpectrogram3Test, UnwrappingAcrossLines)
{
  CWSpectrogram3 s(3, 0);
  const double pi = M_PI;
  // Each bin falls at least once from one line to the next, so plain copying could not pass the
  // rising check below.
  const std::vector<V> phases = {{-3.0, 1.0, 3.0}, {-1.0, -pi, 2.0}, {0.5, 3.0, -3.0}, {-2.5, 0.0, 1.0}};
  for (const V& p : phases) s.AddLine(Buf(V(3, 1.0)), Buf(p));
  // Without a flag the unwrapped history equals the received phases.
  for (int i = 0; i < 4; i++) EXPECT_EQ(Vec(s.UnwrappedPhases()[i]), phases[size_t(i)]);

  s.SetUnwrapAcrossLines(true);
  for (int j = 0; j < 3; j++)
  {
    // The first line is lifted to 0 or above by whole turns. For bin 0 the smallest values that
    // meet all three checks are about 3.28, 5.28, 6.78 and 10.07, from -3, -1, 0.5 and -2.5.
    EXPECT_GE(s.UnwrappedPhases()[0].Get()[j], 0.0);
    for (int i = 1; i < 4; i++)
    {
      const double before = s.UnwrappedPhases()[i - 1].Get()[j], now = s.UnwrappedPhases()[i].Get()[j];
      EXPECT_GE(now, before);
      // The remainder is near 0 only when the two phases differ by a whole number of turns, so
      // unwrapping may shift a phase but not alter it.
      EXPECT_NEAR(std::remainder(now - phases[size_t(i)][size_t(j)], 2 * pi), 0.0, 1e-9);
    }
  }
  // Lines added afterwards continue the unwrapped history; the received phases stay.
  s.AddLine(Buf(V(3, 1.0)), Buf({-3.0, -3.0, -3.0}));
  for (int j = 0; j < 3; j++) EXPECT_GE(s.UnwrappedPhases()[4].Get()[j], s.UnwrappedPhases()[3].Get()[j]);
  EXPECT_EQ(Line(s, 4, true), V({-3.0, -3.0, -3.0}));
  s.SetUnwrapAcrossLines(false);
  // Clearing the flag rebuilds the history from the received phases, including the line added
  // while it was set.
  for (int i = 0; i < 5; i++) EXPECT_EQ(Vec(s.UnwrappedPhases()[i]), Line(s, i, true));
}

TEST(CWSpectrogram3Test, ColorMapPresets)
{
  CWSpectrogram3 s(2, 0);
  const std::vector<uint32_t> zero = Table(s);
  // Numbers outside the presets give the same table as the map a new store starts with.
  for (int preset : {13, -1, 1000})
  {
    s.SelectColorMap(preset);
    EXPECT_EQ(Table(s), zero) << preset;
  }
  for (int preset = 1; preset < CWSpectrogram3::kNumColorMaps; preset++)
  {
    s.SelectColorMap(preset);
    EXPECT_NE(Table(s), zero) << preset;
    EXPECT_EQ(Table(s).size(), 4096u);
  }
  // Range and contrast carry over to a newly selected map.
  s.SetContrast(0.2);
  s.SelectColorMap(2);
  const std::vector<uint32_t> grey = Table(s);
  CWSpectrogram3 other(2, 0);
  other.SelectColorMap(2);
  // The same preset without the contrast gives another table, so the contrast did reach the map
  // selected after it was set. Setting it afterwards gives an equal table: the order of the two
  // calls does not matter.
  EXPECT_NE(Table(other), grey);
  other.SetContrast(0.2);
  EXPECT_EQ(Table(other), grey);
}

class CWSpectrogram3Dumps : public DebugFolderTest
{
protected:
  // Two lines of three bins with magnitudes within the 8-bit dump's reach and phases in 0..1.
  void Fill(CWSpectrogram3& s)
  {
    // In unit decibels the two lines are about 1, 0.833, 0.5 and 0.950, 0.667, 1.050; the final
    // 2.0 is the one value the integer images must cap.
    s.AddLine(Buf({1.0, 0.1, 1e-3}), Buf({0.0, 0.25, 1.0}));
    s.AddLine(Buf({0.5, 0.01, 2.0}), Buf({0.75, 0.5, 0.125}));
  }
};

TEST_F(CWSpectrogram3Dumps, EightBitPixels)
{
  // With height 1 each line becomes a single pixel, so the whole file can be compared: magnitude
  // in red, phase in green, blue 0. The phase of 0.5 gives 127.5 and is cut to 127, or 0x7f.
  CWSpectrogram3 s(1, 0);
  s.AddLine(Buf({1.0}), Buf({-1.0}));
  s.AddLine(Buf({1.0}), Buf({0.5}));
  s.SavePPM8("one.ppm");
  // Magnitude 1 (0 dB) is red 255; a phase of -1 has no sample below 0 and writes 0.
  EXPECT_EQ(Read("one.ppm"), std::string("P6\n2 1\n255\n") + std::string("\xff\x00\x00\xff\x7f\x00", 6));
}

TEST_F(CWSpectrogram3Dumps, EveryDumpLoadsBack)
{
  CWSpectrogram3 s(3, 0);
  Fill(s);
  s.SavePPM8("s8.ppm");
  s.SavePPM16("s16.ppm");
  s.SavePPM32("s32");
  // The 32-bit dump is a pair of images under one base name, and LoadPPM32 takes that same base
  // name.
  ASSERT_TRUE(Exists("s32-magns.ppm") && Exists("s32-phases.ppm"));

  struct Case
  {
    const char* what;
    CWSpectrogram3* loaded;
    // A tolerance of 0 selects an exact comparison below, against the stored value after one pass
    // through float.
    double magnitudeTolerance, phaseTolerance;
  } cases[] = {
    {"8-bit", CWSpectrogram3::LoadPPM8("s8.ppm"), 0.02, 1.0 / 255},
    {"16-bit", CWSpectrogram3::LoadPPM16("s16.ppm"), 1e-4, 1.0 / 65535},
    {"32-bit", CWSpectrogram3::LoadPPM32("s32"), 0.0, 0.0},
  };
  for (const Case& c : cases)
  {
    ASSERT_NE(c.loaded, nullptr) << c.what;
    EXPECT_EQ(c.loaded->GetHeight(), 3) << c.what;
    ASSERT_EQ(c.loaded->GetNumLines(), 2) << c.what;
    // A loaded store has no line limit, whatever the size of the image.
    EXPECT_EQ(c.loaded->GetMaxLines(), -1) << c.what;
    for (int i = 0; i < 2; i++)
    {
      // The dump holds the stored unit decibels, which the loaded store converts once
      // more, as it does for every line it receives; the 8- and 16-bit images reach 0 dB
      // at most and truncate.
      const V stored = Line(s, i), storedPhases = Line(s, i, true);
      const V m = Line(*c.loaded, i), p = Line(*c.loaded, i, true);
      for (int j = 0; j < 3; j++)
      {
        // This is what the file can hold: the 32-bit pair keeps 1.050 as a float, while the
        // integer images stop at 1.
        const double held = c.magnitudeTolerance == 0.0 ? double(float(stored[size_t(j)])) : std::min(1.0, stored[size_t(j)]);
        // Magnitude 0.1, for example, is stored as 0.8333; taken as a magnitude again that is
        // -1.58 dB, so the loaded store holds 0.9868.
        const double expected = DspUtils::ValueToUnitDecibels(held, 1e-15, -120);
        if (c.magnitudeTolerance == 0.0) EXPECT_EQ(m[size_t(j)], expected) << c.what;
        else EXPECT_NEAR(m[size_t(j)], expected, c.magnitudeTolerance) << c.what << " " << i << "," << j;
        // Phases are not converted on loading, so they are compared with the stored ones directly.
        if (c.phaseTolerance == 0.0) EXPECT_EQ(p[size_t(j)], double(float(storedPhases[size_t(j)]))) << c.what;
        else EXPECT_NEAR(p[size_t(j)], storedPhases[size_t(j)], c.phaseTolerance) << c.what;
      }
    }
    delete c.loaded;
  }
}

TEST_F(CWSpectrogram3Dumps, TextDumpsAndEmptyStores)
{
  CWSpectrogram3 s(2, 0);
  s.SaveTxt("empty");
  s.SavePPM8("empty.ppm");
  s.SavePPM32("empty");
  // An empty store still creates both text files, with nothing in them, but writes no image.
  EXPECT_EQ(Read("share/empty-magns"), "");
  EXPECT_EQ(Read("share/empty-phases"), "");
  EXPECT_FALSE(Exists("empty.ppm"));
  EXPECT_FALSE(Exists("empty-magns.ppm"));

  s.AddLine(Buf({1.0, 0.1}), Buf({0.5, -2.0}));
  s.AddLine(Buf({1e-9, 1.0}), Buf({3.0, 0.0}));
  s.SaveTxt("t");
  // Each line of the store is one text row with a space after every value, the last included.
  // Magnitude 0.1 is -20 dB, so 100 / 120 prints as 0.833333, and 1e-9 lies below -120 dB and
  // prints as 0.
  EXPECT_EQ(Read("share/t-magns"), "1 0.833333 \n0 1 \n");
  EXPECT_EQ(Read("share/t-phases"), "0.5 -2 \n3 0 \n");
}

TEST_F(CWSpectrogram3Dumps, DamagedFilesAreRefused)
{
  // A 2 x 1 image needs 2 x 3 = 6 bytes at 8 bits a sample and 12 at 16 bits, so these are
  // complete pixel data for the two depths.
  const std::string six(6, '\x10'), twelve(12, '\x10');
  Write("text.ppm", "P3\n2 1\n255\n1 2 3 4 5 6\n");
  Write("short.ppm", "P6\n2 1\n255\n" + six.substr(0, 3));
  Write("bytes.ppm", "P6\n2 1\n255\n" + six);
  // The header announces 25 million pixels.
  Write("capped.ppm", "P6\n5000 5000\n255\n" + six);
  // Both halves hold two pixels in 12 bytes, so the pair differs only in shape: 2 x 1 against 1 x
  // 2.
  Write("wide-magns.ppm", "P6\n2 1\n65535\n" + twelve);
  Write("wide-phases.ppm", "P6\n1 2\n65535\n" + twelve);
  Write("half-magns.ppm", "P6\n2 1\n65535\n" + twelve);
  struct Case
  {
    const char* what;
    CWSpectrogram3* (*load)(const char*);
    const char* name;
  } cases[] = {
    {"missing", CWSpectrogram3::LoadPPM8, "absent.ppm"},
    {"text image", CWSpectrogram3::LoadPPM8, "text.ppm"},
    {"short data", CWSpectrogram3::LoadPPM8, "short.ppm"},
    {"8-bit image as 16-bit", CWSpectrogram3::LoadPPM16, "bytes.ppm"},
    {"past the pixel cap", CWSpectrogram3::LoadPPM8, "capped.ppm"},
    {"pair of different sizes", CWSpectrogram3::LoadPPM32, "wide"},
    {"pair without phases", CWSpectrogram3::LoadPPM32, "half"},
    {"name leaving the folder", CWSpectrogram3::LoadPPM8, "../bytes.ppm"},
  };
  for (const Case& c : cases)
  {
    // The capture keeps messages about refused files out of the test output. It must be closed in
    // each round, since googletest allows only one stderr capture at a time.
    testing::internal::CaptureStderr();
    EXPECT_EQ(c.load(c.name), nullptr) << c.what;
    testing::internal::GetCapturedStderr();
  }
  EXPECT_EQ(CWSpectrogram3::FromPixmap(nullptr, false), nullptr);
  EXPECT_EQ(CWSpectrogram3::FromPixmapPair(nullptr, nullptr), nullptr);
  // The same file that was refused as a 16-bit image loads as an 8-bit one, and its width of 2
  // becomes two lines. The caller owns the result.
  CWSpectrogram3* ok = CWSpectrogram3::LoadPPM8("bytes.ppm");
  ASSERT_NE(ok, nullptr);
  EXPECT_EQ(ok->GetNumLines(), 2);
  delete ok;
}
