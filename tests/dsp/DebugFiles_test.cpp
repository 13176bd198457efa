// Debug dumps stay inside the debug folder; the text formats; the path-based appends; the
// PPM readers against good and damaged files; the A-weighting curve; the stopwatch.
#include "dsp/DebugFiles.h"

#include "dsp/CwaTimer.h"
#include "tests/dsp/DebugFolderFixture.h"
#include "tests/dsp/TestBuffers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

using testbuf::Buf;
using testbuf::Vec;

namespace
{
typedef std::vector<double> V;
namespace fs = std::filesystem;

// Gives these tests their own suite name; the base makes a new folder before each one, so file
// names can repeat between tests.
class DebugFilesTest : public DebugFolderTest
{
};
} // namespace

// Checks the name rules first, then links at the file's and at the folder's place, then which
// folder settings are accepted. The folder is switched several times on the way, so each part
// relies on the SetFolder call before it.
TEST_F(DebugFilesTest, NamesThatWouldLeaveTheFolderAreRefused)
{
  const std::string tooLong(600, 'x');
  const char* refused[] = {"a/b", "../escape", "..", "x..y", "", nullptr, "/etc/passwd", tooLong.c_str()};
  char path[DebugFiles::kPathSize];
  for (const char* name : refused)
  {
    EXPECT_FALSE(DebugFiles::ComposePath(path, sizeof(path), name)) << (name ? name : "null");
    // A refused name leaves an empty string behind, so a caller that ignores the result does not
    // go on with an old path.
    EXPECT_EQ(path[0], '\0');
    // The writers report nothing, so their refusal shows in what is on disk: the file count below,
    // and the parent folder for "../escape".
    DebugFiles::WriteValue(name, 1);
    DebugFiles::AppendLine(name, "x");
  }
  EXPECT_EQ(FileCount(), 0u);
  EXPECT_FALSE(fs::exists(fs::path(dir).parent_path() / "escape"));

  // A path that would be cut short is refused, not truncated.
  const std::string deep = dir + "/" + std::string(470, 'd');
  // The fixture's folder has 31 characters, so this one has 31 + 1 + 470 = 502. The 20-character
  // name would make 523 and does not fit; "ok" makes 505 and does. The folder is not created:
  // SetFolder accepts one that does not exist.
  ASSERT_TRUE(DebugFiles::SetFolder(deep.c_str()));
  EXPECT_FALSE(DebugFiles::ComposePath(path, sizeof(path), "twenty-characters.tx"));
  EXPECT_TRUE(DebugFiles::ComposePath(path, sizeof(path), "ok"));
  EXPECT_EQ(std::string(path), deep + "/ok");
  EXPECT_FALSE(DebugFiles::SetFolder(std::string(DebugFiles::kPathSize, 'f').c_str()));
  ASSERT_TRUE(DebugFiles::SetFolder(dir.c_str()));

  // A symbolic link planted at a dump's place is not followed.
  const std::string outside = dir + "-outside";
  { std::ofstream(outside) << "keep"; }
  ASSERT_EQ(symlink(outside.c_str(), Path("link").c_str()), 0);
  // Writing through the link would have replaced "keep" with "5 ", so the old text proves that the
  // target was not even emptied.
  DebugFiles::WriteValue("link", 5);
  std::ifstream o(outside);
  std::string kept;
  o >> kept;
  EXPECT_EQ(kept, "keep");
  // This file lies beside the test's folder, not in it, so the fixture's clean-up does not reach
  // it.
  fs::remove(outside);

  // Nor is a link planted at the folder's own place (the default folder lies in /tmp):
  // dumps into it used to land wherever it pointed.
  const std::string elsewhere = dir + "/elsewhere";
  const std::string folderLink = dir + "/folder-link";
  ASSERT_TRUE(fs::create_directory(elsewhere));
  ASSERT_EQ(symlink(elsewhere.c_str(), folderLink.c_str()), 0);
  // Setting a link as the folder succeeds; the refusal comes when a dump is written. That is why
  // the three writers are tried here, the image writer among them.
  ASSERT_TRUE(DebugFiles::SetFolder(folderLink.c_str()));
  DebugFiles::WriteValue("dump", 1);
  DebugFiles::AppendLine("dump", "x");
  const double pixel = 1;
  PortablePixmap::WriteText("dump.ppm", &pixel, 1, 1, 1, false, 1.0);
  EXPECT_TRUE(fs::is_empty(elsewhere));

  // An empty folder would put the dumps at the root, a relative one in the host's working
  // directory.
  EXPECT_FALSE(DebugFiles::SetFolder(""));
  EXPECT_FALSE(DebugFiles::SetFolder("debug"));
  // A refused setting leaves the folder set before it in place.
  EXPECT_EQ(std::string(DebugFiles::Folder()), folderLink);
  ASSERT_TRUE(DebugFiles::SetFolder(dir.c_str()));
}

TEST_F(DebugFilesTest, FolderOfAnotherUserIsRefused)
{
  const std::string theirs = dir + "/theirs";
  ASSERT_TRUE(fs::create_directory(theirs));
  // Everyone may write here, so file permissions cannot be what stops the dump; the owner is the
  // one difference left.
  fs::permissions(theirs, fs::perms::all);
  // Giving a folder away normally takes root rights, so an ordinary user's run ends here as
  // skipped, not failed.
  if (chown(theirs.c_str(), geteuid() + 1, getegid()) != 0) GTEST_SKIP() << "cannot hand a folder to another user";
  ASSERT_TRUE(DebugFiles::SetFolder(theirs.c_str()));
  DebugFiles::WriteValue("dump", 1);
  EXPECT_TRUE(fs::is_empty(theirs));
  // The same dump into the user's own folder works, which shows that the empty folder above came
  // from the refusal and not from a writer that does nothing.
  ASSERT_TRUE(DebugFiles::SetFolder(dir.c_str()));
  DebugFiles::WriteValue("dump", 1);
  EXPECT_EQ(Read("dump"), "1 ");
}

TEST_F(DebugFilesTest, TextDumps)
{
  const double values[] = {1, 2.5, -3};
  DebugFiles::WriteValues("values", values, 3);
  // A blank follows each number, the last one too, so an append can go straight on without adding
  // a separator first.
  EXPECT_EQ(Read("values"), "1 2.5 -3 ");
  // The Write calls replace what the file held, the Append calls continue it: "4 " takes the place
  // of three numbers, then 5, 6 and 7 join it.
  DebugFiles::WriteBuffer("values", Buf({4}));
  EXPECT_EQ(Read("values"), "4 ");
  DebugFiles::AppendBuffer("values", Buf({5, 6}));
  DebugFiles::AppendValue("values", 7);
  EXPECT_EQ(Read("values"), "4 5 6 7 ");
  DebugFiles::WriteList("list", {0.5});
  EXPECT_EQ(Read("list"), "0.5 ");
  const int ints[] = {1, -2};
  DebugFiles::WriteInts("ints", ints, 2);
  EXPECT_EQ(Read("ints"), "1 -2 ");
  const int16_t shorts[] = {-7};
  DebugFiles::WriteShorts("shorts", shorts, 1);
  EXPECT_EQ(Read("shorts"), "-7 ");
  DebugFiles::AppendInt("shorts", 3);
  EXPECT_EQ(Read("shorts"), "-7 3 ");
  DebugFiles::AppendLine("lines", "a");
  DebugFiles::AppendLine("lines", "b");
  EXPECT_EQ(Read("lines"), "a\nb\n");
  const double m[] = {1, 2, 3, 4};
  DebugFiles::WriteMatrix("matrix", m, 2, 2);
  // Values are taken row by row, and each row ends with a line break after its last blank.
  EXPECT_EQ(Read("matrix"), "1 2 \n3 4 \n");
  const ComplexBin bins[] = {{3, 4}, {-1, 0}};
  DebugFiles::WriteComplexParts("re", "im", bins, 2);
  EXPECT_EQ(Read("re"), "3 -1 ");
  EXPECT_EQ(Read("im"), "4 0 ");
  // The bin 3 + 4i has magnitude 5 and phase atan2(4, 3) = 0.927295; -1 has magnitude 1 and phase
  // pi. Text keeps six significant digits.
  DebugFiles::WriteComplexPolar("mag", "phase", bins, 2);
  EXPECT_EQ(Read("mag"), "5 1 ");
  EXPECT_EQ(Read("phase"), "0.927295 3.14159 ");
  const double phases[] = {3, 1, 4};
  DebugFiles::WriteUnwrappedPhases("unwrapped", phases, 3);
  // A phase below the one before it is raised by a full turn, even for a drop smaller than pi: 1
  // is under 3 and becomes 1 + 6.28319 = 7.28319, then 4 is under that and becomes 10.2832.
  EXPECT_EQ(Read("unwrapped"), "3 7.28319 10.2832 ");
  // With a count of 0 no file is made, not even an empty one.
  DebugFiles::WriteUnwrappedPhases("none", phases, 0);
  EXPECT_FALSE(fs::exists(Path("none")));

  double back[4] = {-1, -1, -1, -1};
  DebugFiles::ReadValues("values", back, 4);
  EXPECT_EQ(V(back, back + 4), (V{4, 5, 6, 7}));
  WDL_TypedBuf<double> two = Buf({0, 0});
  DebugFiles::ReadBuffer("list", two); // fewer numbers than samples: the rest stays
  EXPECT_EQ(Vec(two), (V{0.5, 0}));
}

TEST_F(DebugFilesTest, PathAppends)
{
  // These functions take a full path and do not add the debug folder, so the test builds the path
  // itself.
  const std::string p = Path("numbers.csv");
  DspUtils::AppendNumbersText(p.c_str(), Buf({1, 2}), ',');
  EXPECT_EQ(Read("numbers.csv"), "1,2");
  // The separator goes in front of an append when the file already has content, and none is left
  // at the end. It is the new call's own separator: the later ';' joins 0.5 to numbers parted by
  // commas.
  DspUtils::AppendNumbersText(p.c_str(), Buf({1, 2}), ',');
  EXPECT_EQ(Read("numbers.csv"), "1,2,1,2");
  DspUtils::AppendFloatNumbersText(p.c_str(), Buf<float>({0.5f}), ';');
  EXPECT_EQ(Read("numbers.csv"), "1,2,1,2;0.5");

  const std::string raw = Path("raw.bin");
  DspUtils::AppendRawDoubles(raw.c_str(), Buf({1.5}));
  DspUtils::AppendAsRawFloats(raw.c_str(), Buf({2.5}));
  DspUtils::AppendRawFloats(raw.c_str(), Buf<float>({3.5f}));
  const std::string bytes = Read("raw.bin");
  // 8 bytes for the double and 4 for each float; AppendAsRawFloats narrows its doubles. The values
  // used are exact in both types, so they can be compared for equality.
  ASSERT_EQ(bytes.size(), 16u);
  double d;
  float f1, f2;
  // Copied out byte by byte because a string's data need not be aligned for a double or float.
  std::memcpy(&d, bytes.data(), 8);
  std::memcpy(&f1, bytes.data() + 8, 4);
  std::memcpy(&f2, bytes.data() + 12, 4);
  EXPECT_EQ(d, 1.5);
  EXPECT_EQ(f1, 2.5f);
  EXPECT_EQ(f2, 3.5f);

  DspUtils::AppendNumbersText((dir + "/missing/x").c_str(), Buf({1}), ','); // cannot open: nothing
  // The extension comes back without its dot, and the dot in the folder name "a.b" does not count.
  // A path with no dot gives null.
  EXPECT_STREQ(DspUtils::FileExtension("/a.b/c.ppm"), "ppm");
  EXPECT_EQ(DspUtils::FileExtension("/a/c"), nullptr);
}

namespace
{
// Parses a "P3" text image of the writer's layout into its header and samples.
bool ParseP3(const std::string& text, int* w, int* h, std::vector<int>* samples)
{
  std::istringstream s(text);
  std::string magic;
  int maximum = 0;
  // A bad header returns before the samples are cleared, so the caller's old samples stay, though
  // the width and height may already have changed.
  if (!(s >> magic >> *w >> *h >> maximum) || magic != "P3" || maximum != 255) return false;
  samples->clear();
  int v;
  while (s >> v) samples->push_back(v);
  return true;
}
} // namespace

TEST_F(DebugFilesTest, PixmapRoundTrip)
{
  // P6, a comment, 2 x 2 pixels; the first sample is a newline byte and the second a
  // blank, which a reader that skips the rest of the maximum's line would swallow.
  const std::string samples = std::string("\n \x01\x02\x03\x04\x05\x06\x07\x08\xff\x80", 12);
  Write("image.ppm", "P6\n# made by the test\n2 2\n255\n" + samples);
  // The reader returns a record with one of its two sample pointers set: bytes for a maximum of
  // 255, words for 65535. The other is null.
  PixmapPixels* image = PortablePixmap::ReadBytes(Path("image.ppm").c_str());
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(image->width, 2);
  EXPECT_EQ(image->height, 2);
  ASSERT_NE(image->bytes, nullptr);
  EXPECT_EQ(image->words, nullptr);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(image->bytes), 12), samples);

  // Back out through the text writer: interleaved channels, scale 1.
  std::vector<double> values(12);
  for (int i = 0; i < 12; i++) values[size_t(i)] = image->bytes[i];
  PortablePixmap::WriteText("copy.ppm", values.data(), 2, 2, 3, false, 1.0);
  int w = 0, h = 0;
  std::vector<int> written;
  ASSERT_TRUE(ParseP3(Read("copy.ppm"), &w, &h, &written));
  EXPECT_EQ(w, 2);
  EXPECT_EQ(h, 2);
  ASSERT_EQ(written.size(), 12u);
  for (int i = 0; i < 12; i++) EXPECT_EQ(written[size_t(i)], int(image->bytes[i])) << i;
  // The caller owns two malloc blocks. The samples go first, since their pointer is lost once the
  // record is freed.
  std::free(image->bytes);
  std::free(image);

  // Planar input: one plane per channel.
  const double planes[] = {10, 20, 30, 40, 50, 60}; // 1 x 2 pixels, 3 planes
  // The planes are {10, 20}, {30, 40} and {50, 60}. The first pixel takes the first value of each,
  // 10 30 50, and the second pixel takes 20 40 60.
  PortablePixmap::WriteText("planar.ppm", planes, 1, 2, 3, true, 1.0);
  ASSERT_TRUE(ParseP3(Read("planar.ppm"), &w, &h, &written));
  EXPECT_EQ(written, (std::vector<int>{10, 30, 50, 20, 40, 60}));

  // Grey values are limited to 0 .. 255.
  const double grey[] = {300, -4};
  // A single channel is repeated for red, green and blue, so 300 becomes 255 255 255 and -4
  // becomes 0 0 0. An extra line break closes the row.
  PortablePixmap::WriteText("grey.ppm", grey, 2, 1, 1, false, 1.0);
  EXPECT_EQ(Read("grey.ppm"), "P3\n2 1\n255\n255 255 255\n0 0 0\n\n");

  // 16-bit samples come back in host order.
  Write("words.ppm", std::string("P6\n1 1\n65535\n\x12\x34\xff\x00\x00\x01", 20));
  // Samples are stored high byte first, so 12 34 reads as 0x1234. The length of 20 keeps the zero
  // bytes in the string: 13 of header, 6 of samples and the literal's own end byte, which the
  // reader tolerates.
  PixmapPixels* deep = PortablePixmap::ReadWords(Path("words.ppm").c_str());
  ASSERT_NE(deep, nullptr);
  ASSERT_NE(deep->words, nullptr);
  EXPECT_EQ(deep->bytes, nullptr);
  EXPECT_EQ(deep->words[0], 0x1234);
  EXPECT_EQ(deep->words[1], 0xff00);
  EXPECT_EQ(deep->words[2], 0x0001);
  std::free(deep->words);
  std::free(deep);
}

// The six bytes are exactly the data of a 2 x 1 image with 8-bit samples, so each file fails for
// the one fault it is named after. The pixel cap is tested from both sides: 4096 x 4096 passes the
// size check and fails for missing data, one column more fails the size check itself.
TEST_F(DebugFilesTest, PixmapReadersRefuseDamagedFiles)
{
  const std::string six(6, '\x10');
  struct Case
  {
    const char* what;
    std::string file;
    bool words;
    std::string message; // %s stands for the path
  } cases[] = {
    {"empty", "", false, ""},
    {"P5", "P5\n2 1\n255\n" + six, false, "Invalid image format (must be 'P6')\n"},
    {"size on the magic line", "P6 2 1\n255\n" + six, false, "Invalid image size (error loading '%s')\n"},
    {"no size", "P6\nxx\n255\n" + six, false, "Invalid image size (error loading '%s')\n"},
    {"negative width", "P6\n-2 1\n255\n" + six, false, "Invalid image size (error loading '%s')\n"},
    {"zero height", "P6\n2 0\n255\n" + six, false, "Invalid image size (error loading '%s')\n"},
    {"width overflows", "P6\n99999999999 1\n255\n" + six, false, "Invalid image size (error loading '%s')\n"},
    {"no maximum", "P6\n2 1\n\n", false, "Invalid rgb component (error loading '%s')\n"},
    {"1023", "P6\n2 1\n1023\n" + six, false, "'%s' does not have 8-bits components\n"},
    {"255 as words", "P6\n2 1\n255\n" + six, true, "'%s' does not have 16-bits components\n"},
    {"short data", "P6\n2 1\n255\n" + six.substr(0, 5), false, "Error loading image '%s'\n"},
    // More pixels than the file holds, or than any debug image has: refused before
    // anything of that size is allocated (30 GB for the first of the huge ones).
    {"more than the file", "P6\n4096 4096\n255\n" + six, false, "Error loading image '%s'\n"},
    {"past the pixel cap", "P6\n4097 4096\n255\n" + six, false, "Invalid image size (error loading '%s')\n"},
    {"huge size", "P6\n100000 100000\n255\n" + six, false, "Invalid image size (error loading '%s')\n"},
    {"huge words", "P6\n2147483647 2147483647\n65535\n" + six, true, "Invalid image size (error loading '%s')\n"},
    {"no separator", "P6\n2 1\n255", false, "Error loading image '%s'\n"},
  };
  for (const Case& c : cases)
  {
    Write("bad.ppm", c.file);
    const std::string path = Path("bad.ppm");
    // The readers tell the reason for a refusal on stderr, so the capture surrounds just the one
    // call and the text must match exactly. The empty file is refused without a message.
    testing::internal::CaptureStderr();
    PixmapPixels* image = c.words ? PortablePixmap::ReadWords(path.c_str()) : PortablePixmap::ReadBytes(path.c_str());
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(image, nullptr) << c.what;
    std::string expected = c.message;
    const size_t at = expected.find("%s");
    if (at != std::string::npos) expected.replace(at, 2, path);
    EXPECT_EQ(err, expected) << c.what;
  }
  testing::internal::CaptureStderr();
  EXPECT_EQ(PortablePixmap::ReadBytes(Path("absent.ppm").c_str()), nullptr);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "Unable to open file '" + Path("absent.ppm") + "'\n");
}

TEST(AWeightCurveTest, Gains)
{
  EXPECT_NEAR(AWeightCurve::GainDb(1000), 0, 0.001);
  EXPECT_NEAR(AWeightCurve::GainDb(100), -19.1, 0.05);
  EXPECT_NEAR(AWeightCurve::GainDb(10000), -2.5, 0.05);
  // At 0 Hz the curve's logarithm would run to minus infinity; -70 dB stands in for it.
  EXPECT_EQ(AWeightCurve::GainDb(0), -70);
  WDL_TypedBuf<double> table;
  // The bins share half the sample rate: 48000 / 2 / 4 = 6000 Hz each, so bin 1 is at 6000 Hz and
  // bin 3 at 18000 Hz. The call also sizes the table.
  AWeightCurve::TableForBins(table, 4, 48000);
  ASSERT_EQ(table.GetSize(), 4);
  EXPECT_EQ(table.Get()[0], -70);
  EXPECT_DOUBLE_EQ(table.Get()[1], AWeightCurve::GainDb(6000));
  EXPECT_DOUBLE_EQ(table.Get()[3], AWeightCurve::GainDb(18000));
}

namespace
{
// The test moves this time by hand, so the expected totals are exact and nothing has to wait.
int64_t gFakeNow = 0;
int64_t FakeClock() { return gFakeNow; }
} // namespace

TEST_F(DebugFilesTest, StopwatchAccumulatesAndLogsEverySeries)
{
  CwaTimer::SetClock(FakeClock);
  gFakeNow = 1000;
  CwaTimer t;
  t.Resume();
  gFakeNow += 5;
  t.Pause();
  t.Resume();
  gFakeNow += 3;
  EXPECT_EQ(t.ElapsedMs(), 8); // running: the open interval counts
  t.Pause();
  EXPECT_EQ(t.ElapsedMs(), 8);
  gFakeNow += 4;
  // Pause adds the time since the last mark and moves the mark, whether or not the watch was
  // running: 5 + 3 = 8 so far, and the 4 since the last Pause make 12.
  t.Pause(); // paused twice: the time between counts as well
  EXPECT_EQ(t.ElapsedMs(), 12);

  long counter = 50;
  // A counter of 50 is just raised to 51. The next call finds 51, adds the last 2 ms to the 12,
  // logs 14 and sets both the counter and the elapsed time back to 0.
  t.PauseAndLog(&counter, "timing.txt", "total %lld ms");
  EXPECT_EQ(counter, 51);
  EXPECT_FALSE(fs::exists(Path("timing.txt")));
  gFakeNow += 2;
  t.PauseAndLog(&counter, "timing.txt", "total %lld ms");
  EXPECT_EQ(counter, 0);
  EXPECT_EQ(t.ElapsedMs(), 0);
  EXPECT_EQ(Read("timing.txt"), "total 14 ms\n");
  t.PauseAndLog(&counter, "../timing.txt", "x"); // a refused name logs nothing anywhere
  // The clock is shared by the whole class, so the fake one would otherwise outlast this test.
  CwaTimer::SetClock(nullptr);
}
