// vorandel-host as a program: info, renders through real plug-ins, and refused input.
#include "tests/tools/ToolTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include <sys/stat.h>

using namespace tooltest;

namespace
{

// Expected counts below build on this rate: 1.5 s is 66150 frames, and a 10 ms block is 441
// samples.
constexpr int kRate = 44100;

// A 1.5 s stereo noise file (different noise left and right) in dir.
Audio WriteNoise(const TempDir& dir, const std::string& name, double rms = 0.1, int rate = kRate)
{
  // Multiplying before dividing keeps the integer result exact: 44100 * 3 / 2 is 66150 frames, and
  // at 48000 Hz it is 72000.
  const size_t n = size_t(rate) * 3 / 2;
  // The seeds are fixed, so each call with the same rms and rate writes the same samples, whatever
  // the file name. Different seeds left and right let a comparison notice swapped channels.
  Audio a = Stereo(rate, Noise(n, rms, 1), Noise(n, rms, 2));
  // EXPECT rather than ASSERT, because a fatal assertion returns without a value and does not
  // compile in a function that returns one.
  EXPECT_TRUE(WriteWav(dir.Path(name), a));
  return a;
}

// Largest distance between y and a copy of x that is scaled and delayed by shift samples.
// Positions before or after x count as silence, so with a shift of 100 the first 100 samples of y
// must themselves be near zero. An empty y gives 0, so the result says nothing about length.
double MaxDiff(const std::vector<double>& y, const std::vector<double>& x, double scale, long shift = 0)
{
  double m = 0.0;
  for (long i = 0; i < long(y.size()); ++i)
  {
    const long j = i - shift;
    const double want = j >= 0 && j < long(x.size()) ? scale * x[size_t(j)] : 0.0;
    m = std::max(m, std::fabs(y[size_t(i)] - want));
  }
  return m;
}

} // namespace

// Renders through the EQ with its master gain as the one setting and compares sample by sample. 6
// dB is really a factor of 1.9953, not 2.0; with noise peaking at 0.1 * sqrt(3) = 0.173 that costs
// at most about 0.0008, inside the tolerance of 2e-3.
TEST(RenderTool, DpfEqMasterGainMonoAndStereoAtAnyBlockSize)
{
  SKIP_WITHOUT(kEqPlugin);
  TempDir dir;
  const Audio in = WriteNoise(dir, "in.wav");
  Audio mono;
  mono.rate = kRate;
  // The mono file is the left channel of the stereo one, so the same samples and frame count serve
  // as reference for both kinds of input.
  mono.ch = {in.ch[0]};
  ASSERT_TRUE(WriteWav(dir.Path("mono.wav"), mono));
  const struct
  {
    const char* file;
    const char* block;
    const char* master;
    double factor;
  } cases[] = {{"in.wav", "512", "6", 2.0},   {"in.wav", "37", "6", 2.0},    {"in.wav", "1", "-6", 0.5},
               {"mono.wav", "4096", "6", 2.0}, {"in.wav", "512", "0", 1.0}};
  for (const auto& c : cases)
  {
    const RunResult r = RunHost({"render", kEqPlugin, "--in", dir.Path(c.file), "--out", dir.Path("out.wav"),
                                 "--block", c.block, "--set", std::string("Master=") + c.master});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    // (DPF itself complains on stderr about blocks of 1 sample, and carries on.)
    EXPECT_EQ(r.err.find("rendering"), std::string::npos) << "no progress bar when stderr is not a terminal";
    EXPECT_NE(r.out.find(std::string("Master = ") + c.master), std::string::npos) << r.out;
    Audio out;
    // The output has two channels even for the mono file; its right channel is then compared with
    // the only channel there was.
    ASSERT_TRUE(ReadWav(dir.Path("out.wav"), &out));
    ASSERT_EQ(out.ch.size(), 2u);
    ASSERT_EQ(out.Frames(), in.Frames()) << c.file << " block " << c.block;
    const bool isMono = std::string(c.file) == "mono.wav";
    EXPECT_LT(MaxDiff(out.ch[0], in.ch[0], c.factor), 2e-3) << c.file << " block " << c.block;
    EXPECT_LT(MaxDiff(out.ch[1], isMono ? in.ch[0] : in.ch[1], c.factor), 2e-3)
      << "a mono file fills both inputs";
  }
}

// Sets one parameter by its display text and the others by number. The dry path is turned down to
// -inf so that the output is the delayed signal alone; an undelayed share would spoil the
// comparison at shift 100.
TEST(RenderTool, LspDelayAndGainByNameAndDisplayText)
{
  SKIP_WITHOUT(kDelayPlugin);
  TempDir dir;
  const Audio in = WriteNoise(dir, "in.wav");
  const RunResult r = RunHost({"render", kDelayPlugin, "--in", dir.Path("in.wav"), "--out", dir.Path("out.wav"),
                               "--set", "mode=Samples", "--set", "samp=100", "--set", "g_out=6", "--set", "dry=-inf"},
                              true);
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_NE(r.out.find("samp = 100 samp"), std::string::npos) << r.out;
  Audio out;
  ASSERT_TRUE(ReadWav(dir.Path("out.wav"), &out));
  ASSERT_EQ(out.Frames(), in.Frames());
  // The exact factor, 1.9953, because the tolerance here is only 1e-3 and a rounded 2.0 would
  // already use up about 0.0008 of it.
  const double g = std::pow(10.0, 6.0 / 20.0);
  EXPECT_LT(MaxDiff(out.ch[0], in.ch[0], g, 100), 1e-3) << "delayed by 100 samples, +6 dB";
  EXPECT_LT(MaxDiff(out.ch[1], in.ch[1], g, 100), 1e-3);
}

// Runs the same render twice and finds the delay by correlation. With compensation the output
// lines up with the input at lag 0; without it, the output comes 220 samples late, the latency the
// host reports.
TEST(RenderTool, LatencyReportedWhileProcessingIsCompensatedUnlessAskedNotTo)
{
  SKIP_WITHOUT(kLimiterPlugin);
  TempDir dir;
  const Audio in = WriteNoise(dir, "in.wav", 0.05); // far below the threshold: no limiting
  for (bool compensate : {true, false})
  {
    std::vector<std::string> args = {"render", kLimiterPlugin, "--in", dir.Path("in.wav"),
                                     "--out", dir.Path("out.wav"), "--set", "lk=5"};
    if (!compensate)
      args.push_back("--no-latency-compensation");
    const RunResult r = RunHost(args, true);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.out.find("220 samples of latency"), std::string::npos) << r.out;
    Audio out;
    ASSERT_TRUE(ReadWav(dir.Path("out.wav"), &out));
    ASSERT_EQ(out.Frames(), in.Frames());
    const long lag = compensate ? 0 : 220;
    // The pair of checks tells the two cases apart: high at the expected lag, near zero at the
    // other one. This works because noise hardly correlates with a shifted copy of itself; a sine
    // could match at both lags.
    EXPECT_GT(Correlation(in.ch[0], out.ch[0], lag), 0.99) << "compensate " << compensate;
    EXPECT_LT(std::fabs(Correlation(in.ch[0], out.ch[0], compensate ? 220 : 0)), 0.1);
  }
}

TEST(RenderTool, SideChainFileReachesInputsThreeAndFour)
{
  SKIP_WITHOUT(kScCompPlugin);
  TempDir dir;
  const size_t n = size_t(kRate) * 3 / 2;
  // The levels are far apart on purpose. The main noise has an rms of 0.01, while a sine of
  // amplitude 0.3 has one of about 0.21, so the limit of 0.1 below can only be passed by the
  // side-chain.
  ASSERT_TRUE(WriteWav(dir.Path("main.wav"), Stereo(kRate, Noise(n, 0.01, 1), Noise(n, 0.01, 2))));
  ASSERT_TRUE(WriteWav(dir.Path("sc.wav"), Stereo(kRate, Sine(n, kRate, 440, 0.3), Sine(n, kRate, 660, 0.3))));
  // An external side-chain ("sct", cut to "Externa" on display) heard through "scl"
  // (listen): the outputs carry the side-chain, or silence when there is none.
  for (bool withSideChain : {true, false})
  {
    std::vector<std::string> args = {"render", kScCompPlugin, "--in", dir.Path("main.wav"), "--out",
                                     dir.Path("out.wav"), "--set", "sct=External", "--set", "scl=on"};
    if (withSideChain)
      args.insert(args.end(), {"--sidechain", dir.Path("sc.wav")});
    const RunResult r = RunHost(args, true);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    Audio out;
    ASSERT_TRUE(ReadWav(dir.Path("out.wav"), &out));
    // Only the second half is measured, from frame 33075 on, which leaves the start of the render
    // out of the judgement.
    if (withSideChain)
      EXPECT_GT(Rms(out.ch[0], n / 2), 0.1) << "the side-chain, not the quiet main signal";
    else
      EXPECT_LT(Rms(out.ch[0], n / 2), 1e-4) << "inputs 3-4 are silent without a side-chain file";
  }
}

// Saves the state after a render with one changed parameter, then renders again from the state
// alone. The second run has no --set, so the expected gain can only come from the file.
TEST(RenderTool, SavedStateComesBackWithAndWithoutChunks)
{
  TempDir dir;
  const Audio in = WriteNoise(dir, "in.wav");
  const struct
  {
    const char* plugin;
    const char* set;
    double factor;
    bool lsp;
  } cases[] = {{kEqPlugin, "Master=6", 2.0, false}, {kDelayPlugin, "g_out=6", std::pow(10.0, 0.3), true}};
  for (const auto& c : cases)
  {
    // A missing plug-in drops only its own case, and the other one still runs.
    if (!FileExists(c.plugin))
      continue;
    const std::string state = dir.Path("state.txt");
    RunResult r = RunHost({"render", c.plugin, "--in", dir.Path("in.wav"), "--out", dir.Path("a.wav"), "--set",
                           c.set, "--save-state", state},
                          c.lsp);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    r = RunHost({"render", c.plugin, "--in", dir.Path("in.wav"), "--out", dir.Path("b.wav"), "--state", state},
                c.lsp);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    Audio out;
    ASSERT_TRUE(ReadWav(dir.Path("b.wav"), &out));
    EXPECT_LT(MaxDiff(out.ch[0], in.ch[0], c.factor), 2e-3) << c.plugin;
  }
}

TEST(RenderTool, AutomationCsvHoldsWhatThePlugInSentInPlainUnits)
{
  TempDir dir;
  WriteNoise(dir, "in.wav");
  // One point per block over the whole 1.5 s: 10 ms blocks, and 2-sample blocks, whose
  // three host calls each add up to more than the host's record holds at once.
  const struct
  {
    // The row counts are the 66150 input frames divided by the block: 150 for 441 samples and
    // 33075 for 2. A step of 441 samples is exactly 0.01 s and survives six decimals, while 2
    // samples are 0.00004535... s, which rounding can shift by up to 5e-7.
    const char* block;
    int rows;
    double timeTolerance; // the CSV's six decimals
  } cases[] = {{"441", 150, 1e-9}, {"2", 33075, 5e-7}};
  for (const auto& c : cases)
  {
    const RunResult r = RunHost({"render", VORANDEL_PROBE_PLUGIN, "--in", dir.Path("in.wav"), "--out",
                                 dir.Path("out.wav"), "--block", c.block, "--set", "Gain=-6", "--automation",
                                 dir.Path("gain.csv")});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    std::istringstream csv(ReadText(dir.Path("gain.csv")));
    std::string line;
    std::getline(csv, line);
    EXPECT_EQ(line, "time_s,Gain_dB");
    // Row k is expected at k times this step, so the first row lies at 0 and each point carries
    // the start time of its block.
    const double step = std::atof(c.block) / kRate;
    int rows = 0;
    while (std::getline(csv, line))
    {
      double t = 0, v = 0;
      ASSERT_EQ(std::sscanf(line.c_str(), "%lf,%lf", &t, &v), 2) << line;
      ASSERT_NEAR(t, rows * step, c.timeTolerance) << "block " << c.block;
      // The probe sends its normalized value, 0.25 here, since -12 + 24 * 0.25 is -6. The CSV must
      // show the dB figure, not 0.25.
      ASSERT_NEAR(v, -6.0, 1e-4) << "block " << c.block;
      ++rows;
    }
    EXPECT_EQ(rows, c.rows) << "one point per block of " << c.block << " samples";
  }
}

// Follows the product name from the command line to the plug-in and back. The probe stores the
// host's answer when it is opened and adds " under " and the name to its vendor string, so a name
// supplied only after opening would not show up. Without --product the host gives its own name.
TEST(RenderTool, ProductNameIsWhatTheHostTellsThePlugIn)
{
  TempDir dir;
  WriteNoise(dir, "in.wav");
  // The probe names the product it was told at open in its vendor string.
  const struct
  {
    std::vector<std::string> args;
    const char* expected;
  } cases[] = {
    {{"info", VORANDEL_PROBE_PLUGIN, "--product", "REAPER64"}, "vendor       Vorandel tests under REAPER64"},
    {{"info", VORANDEL_PROBE_PLUGIN}, "vendor       Vorandel tests under vorandel-host"},
    {{"render", VORANDEL_PROBE_PLUGIN, "--in", dir.Path("in.wav"), "--out", dir.Path("out.wav"), "--product",
      "Audition 3.0"},
     "(Vorandel tests under Audition 3.0)"},
  };
  for (const auto& c : cases)
  {
    const RunResult r = RunHost(c.args);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.out.find(c.expected), std::string::npos) << c.expected << " in\n" << r.out;
  }
}

// Each case is one bad command line, run in the same folder. It must end with the given exit code
// and a single line on stderr, and leave no output, CSV or half-written file behind.
TEST(RenderTool, RefusedInputGivesOneLineAndWritesNothing)
{
  SKIP_WITHOUT(kEqPlugin);
  TempDir dir;
  WriteNoise(dir, "in.wav");
  WriteNoise(dir, "in48.wav", 0.1, 48000);
  {
    std::ofstream(dir.Path("text.wav")) << "this is not audio\n";
    Audio three;
    three.rate = kRate;
    // A valid file of 1000 silent frames, so the channel count is the only thing to refuse.
    three.ch.assign(3, std::vector<double>(1000, 0.0));
    ASSERT_TRUE(WriteWav(dir.Path("three.wav"), three));
    // The ID spells D3EQ and the count is 6, the values the info test expects of the EQ. The
    // header therefore fits the plug-in, and the refusal has to come from the row after it.
    std::ofstream(dir.Path("bad-state.txt")) << "vorandel-host state 1\nplugin 0x44334551 6\n0 7.5 Low\n";
    ASSERT_EQ(mkdir(dir.Path("folder").c_str(), 0700), 0);
  }
  const std::string folder = dir.Path("folder");
  const std::string in = dir.Path("in.wav"), out = dir.Path("out.wav");
  const struct
  {
    std::vector<std::string> args;
    // The cases expect 2 where the command line itself is wrong, such as a missing --out or an
    // unknown option, and 1 where a file, a plug-in or a parameter value is refused.
    int exitCode;
    std::string message;
  } cases[] = {
    {{"render", kEqPlugin, "--in", dir.Path("missing.wav"), "--out", out}, 1, "No such file or directory"},
    {{"render", kEqPlugin, "--in", dir.Path("text.wav"), "--out", out}, 1, "is not an audio file"},
    {{"render", kEqPlugin, "--in", dir.Path("three.wav"), "--out", out}, 1, "has 3 channels"},
    {{"render", kEqPlugin, "--in", in, "--out", out, "--set", "Volume=3"}, 1, "unknown parameter \"Volume\""},
    {{"render", kEqPlugin, "--in", in, "--out", out, "--set", "Master=loud"}, 1, "bad value \"loud\" for Master"},
    {{"render", kEqPlugin, "--in", in, "--out", out, "--set", "Master=30"}, 1, "out of range"},
    {{"render", kEqPlugin, "--in", in, "--sidechain", in, "--out", out}, 1, "no side-chain input"},
    {{"render", kEqPlugin, "--in", in, "--out", out, "--rate", "48000"}, 1, "does not match"},
    {{"render", kEqPlugin, "--in", dir.Path("in48.wav"), "--out", out, "--rate", "44100"}, 1, "does not match"},
    {{"render", kEqPlugin, "--in", in, "--sidechain", dir.Path("in48.wav"), "--out", out}, 1, "not resampled"},
    {{"render", kEqPlugin, "--in", in, "--out", out, "--double"}, 1, "cannot process double"},
    {{"render", kEqPlugin, "--in", in, "--out", out, "--state", dir.Path("bad-state.txt")}, 1, "is damaged"},
    {{"render", kEqPlugin, "--in", in, "--out", out, "--automation", dir.Path("g.csv")}, 1, "no parameter \"Gain\""},
    {{"render", dir.Path("text.wav"), "--in", in, "--out", out}, 1, "cannot load plug-in"},
    {{"render", VORANDEL_BADMAGIC_PLUGIN, "--in", in, "--out", out}, 1, "wrong magic"},
    {{"render", VORANDEL_PROBE_PLUGIN, "--in", in, "--out", out, "--set", "Overrun=on"}, 1, "outside the buffers"},
    {{"render", VORANDEL_PROBE_PLUGIN, "--in", in, "--out", out, "--automation", dir.Path("g.csv"), "--save-state",
      dir.Path("no-such-folder/state.txt")},
     1, "cannot write"},
    {{"render", kEqPlugin, "--in", in, "--out", dir.Path("out.mp9")}, 1, "use a .wav or .flac"},
    // Folders where files belong: nothing is rendered, and no output appears without the others.
    {{"render", kEqPlugin, "--in", in, "--out", out, "--state", folder}, 1, "cannot read " + folder + ": Is a directory"},
    {{"render", VORANDEL_PROBE_PLUGIN, "--in", in, "--out", out, "--automation", folder}, 1, "Is a directory"},
    {{"render", kEqPlugin, "--in", in, "--out", out, "--save-state", folder}, 1, "Is a directory"},
    {{"render", kEqPlugin, "--in", in, "--out", folder}, 1, "Is a directory"},
    // Plain values are decimal numbers, and an enumerated parameter takes only its own.
    {{"render", kOurPlugin, "--in", in, "--out", out, "--set", "ScGain=0x10"}, 1, "bad value \"0x10\" for ScGain"},
    {{"render", kOurPlugin, "--in", in, "--out", out, "--set", "Mode=0.5"}, 1, "Mode has no value 0.5 (it takes 0, 1)"},
    {{"render", kEqPlugin, "--in", in, "--demo", "--out", out}, 2, "drop --in"},
    {{"render", kEqPlugin, "--in", in}, 2, "needs --out"},
    {{"render", kEqPlugin, "--in", in, "--out", out, "--block", "0"}, 2, "--block"},
    {{"render", kEqPlugin, "--in", in, "--out", out, "--bogus"}, 2, "unknown option --bogus"},
  };
  for (const auto& c : cases)
  {
    const RunResult r = RunHost(c.args);
    // Labels a failure with the last argument of the case, often the one that matters, and with
    // what the host printed.
    const std::string what = c.args.back() + ": " + r.err;
    EXPECT_EQ(r.exitCode, c.exitCode) << what;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << what;
    // Counting newlines checks two things at once: the message ends its line, and nothing else
    // follows or precedes it.
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << "one line: " << what;
    // Searching backwards from position 0 can only match at the very start, so this is a test for
    // the prefix.
    EXPECT_EQ(r.err.rfind("vorandel-host: ", 0), 0u) << what;
    // The folder is shared by all cases, so a file left by one makes the later ones fail too; the
    // first failure names the culprit.
    EXPECT_FALSE(FileExists(out)) << what;
    // Matters most for the case whose state file cannot be written: its CSV path is fine, yet the
    // CSV must not appear without the state.
    EXPECT_FALSE(FileExists(dir.Path("g.csv"))) << what;
    for (const std::string& f : dir.Files())
      EXPECT_EQ(f.find(".partial"), std::string::npos) << f << " left by " << what;
  }
}

TEST(RenderTool, NamesOfEveryLegalLengthAndPlugInsNamedWithoutAFolder)
{
  TempDir dir;
  WriteNoise(dir, "in.wav");
  // 255 characters, the most a file name may have: every output is written under its name.
  const std::string stem(251, 'n');
  // 251 characters and ".wav" or ".csv" make 255. A temporary name made by appending ".partial" to
  // that would have 263 and be refused by the file system, so long names need another way.
  const RunResult r = RunHost({"render", VORANDEL_PROBE_PLUGIN, "--in", dir.Path("in.wav"), "--out",
                               dir.Path(stem + ".wav"), "--automation", dir.Path(stem + ".csv")});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_TRUE(FileExists(dir.Path(stem + ".wav")));
  EXPECT_TRUE(FileExists(dir.Path(stem + ".csv")));
  for (const std::string& f : dir.Files())
    EXPECT_EQ(f.find(".partial"), std::string::npos) << f;

  // A plug-in named inside its own folder is that file, not a library looked up elsewhere.
  const std::string plugin = VORANDEL_PROBE_PLUGIN;
  const size_t slash = plugin.rfind('/');
  // Runs the host inside the plug-in's folder with the bare file name. The dynamic loader searches
  // its library paths for a name without a slash, so handing it over unchanged would not find the
  // file. The plug-in path must itself contain a slash for this split to work.
  const RunResult info = RunHost({"info", plugin.substr(slash + 1)}, false, plugin.substr(0, slash));
  EXPECT_EQ(info.exitCode, 0) << info.err;
  EXPECT_NE(info.out.find("parameters   2"), std::string::npos) << info.out;
}

TEST(RenderTool, AWavCutShortRendersWhatItHoldsAndSaysSo)
{
  TempDir dir;
  const Audio whole = Stereo(kRate, Noise(20000, 0.1, 1), Noise(20000, 0.1, 2));
  // 16-bit samples rather than float, since the cut below counts on the plain 44-byte header.
  ASSERT_TRUE(WriteWav(dir.Path("whole.wav"), whole, false));
  // 16-bit stereo: 4 bytes a frame after a 44-byte header; keep the header and 5000 frames.
  const std::string bytes = ReadText(dir.Path("whole.wav"));
  // Confirms the layout before cutting: 44 + 80000 = 80044 bytes. With a longer header the cut
  // would not fall on frame 5000.
  ASSERT_EQ(bytes.size(), 44u + 4u * 20000u);
  // Keeps 20044 bytes. The header is copied unchanged and still announces 20000 frames, which is
  // the contradiction the host has to notice.
  std::ofstream(dir.Path("cut.wav"), std::ios::binary) << bytes.substr(0, 44 + 4 * 5000);
  const RunResult r = RunHost({"render", VORANDEL_PROBE_PLUGIN, "--in", dir.Path("cut.wav"), "--out", dir.Path("out.wav")});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_NE(r.err.find("cut.wav is cut short: its data chunk announces 20000 frames, 5000 are there"), std::string::npos)
    << r.err;
  // The warning is the only line on stderr, although the render succeeds.
  EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
  Audio out;
  ASSERT_TRUE(ReadWav(dir.Path("out.wav"), &out));
  EXPECT_EQ(out.Frames(), 5000u);

  // A whole file says nothing.
  const RunResult quiet = RunHost({"render", VORANDEL_PROBE_PLUGIN, "--in", dir.Path("whole.wav"), "--out", dir.Path("out.wav")});
  ASSERT_EQ(quiet.exitCode, 0) << quiet.err;
  EXPECT_EQ(quiet.err, "");
}

TEST(RenderTool, DemoRunsAtTheRateAskedForAndWritesFlac)
{
  SKIP_WITHOUT(kEqPlugin);
  TempDir dir;
  const RunResult r =
    RunHost({"render", kEqPlugin, "--demo", "--rate", "48000", "--out", dir.Path("demo.flac"), "--set", "Master=-6"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  // The EQ has no side-chain input, as the refused cases show, but the demo still reports the
  // level of its side-chain signal.
  EXPECT_NE(r.out.find("  side-chain "), std::string::npos) << r.out;
  Audio out;
  ASSERT_TRUE(ReadWav(dir.Path("demo.flac"), &out));
  EXPECT_EQ(out.rate, 48000);
  // The demo lasts 12 s at whatever rate is asked for: 576000 frames here.
  EXPECT_EQ(out.Frames(), size_t(12 * 48000));
  // The demo's main level wanders by +-8 dB around -20 dBFS, which averages 2.9 dB above it
  // in power (the mean of 10^(0.8 sin t)); the EQ takes 6 dB off.
  EXPECT_NEAR(20.0 * std::log10(Rms(out.ch[0])), -20.0 + 2.9 - 6.0, 0.5);
}

TEST(RenderTool, InfoListsRecordNamesAndParameters)
{
  SKIP_WITHOUT(kEqPlugin);
  const RunResult r = RunHost({"info", kEqPlugin});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  // Every string is searched for in the whole output, so order is not checked. The padding between
  // label and value is part of the string, so a change to the column widths fails here.
  for (const char* expected : {"effect       3 Band EQ", "vendor       DISTRHO", "unique ID    'D3EQ'", "inputs       2",
                               "category     1 (effect)", "latency      0 samples", "parameters   6", "Master",
                               "Low-Mid Freq"})
    EXPECT_NE(r.out.find(expected), std::string::npos) << expected << " in\n" << r.out;
  const RunResult missing = RunHost({"info", "/nonexistent.so"});
  EXPECT_EQ(missing.exitCode, 1);
  EXPECT_NE(missing.err.find("cannot load plug-in"), std::string::npos) << missing.err;
}

// Our plug-in: what holds whether it passes audio through or levels it.
TEST(RenderToolOurs, InfoShowsTheEffectRecord)
{
  SKIP_WITHOUT(kOurPlugin);
  const RunResult r = RunHost({"info", kOurPlugin});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  for (const char* expected :
       {"effect       CW Vorandel", "vendor       Corvane", "vendor ver.  50102", "VST version  2400",
        "unique ID    'Tmzq'", "version      50102", "inputs       4 (main input L, main input R, sc input L, sc input R)",
        "outputs      2 (output L, output R)", "latency      2048 samples", "parameters   7", "Threshold", "DryWet",
        "ScGain", "Smooth", "Mode", "Gain", "Graph"})
    EXPECT_NE(r.out.find(expected), std::string::npos) << expected << " in\n" << r.out;
}

// Four renders, with each precision both compensated and not. Each must keep the input's length
// and line up with it at lag 0, or at lag 2048 when the latency is left in.
TEST(RenderToolOurs, RenderIsAlignedAndFullLengthInBothPrecisions)
{
  SKIP_WITHOUT(kOurPlugin);
  TempDir dir;
  const Audio in = WriteNoise(dir, "in.wav");
  // The same noise as in.wav, because the seeds are fixed, so both inputs of the plug-in have
  // equal levels.
  WriteNoise(dir, "sc.wav");
  for (const char* precision : {"--float", "--double"})
  {
    for (bool compensate : {true, false})
    {
      std::vector<std::string> args = {"render", kOurPlugin, "--in", dir.Path("in.wav"), "--sidechain",
                                       dir.Path("sc.wav"), "--out", dir.Path("out.wav"), precision,
                                       "--set", "Mode=READ", "--set", "ScGain=3"};
      if (!compensate)
        args.push_back("--no-latency-compensation");
      const RunResult r = RunHost(args);
      ASSERT_EQ(r.exitCode, 0) << r.err;
      // Mode is set by its display text and reported with both its plain value and that text.
      EXPECT_NE(r.out.find("Mode = 1 (READ)"), std::string::npos) << r.out;
      EXPECT_NE(r.out.find("ScGain = 3.0 dB"), std::string::npos) << r.out;
      Audio out;
      ASSERT_TRUE(ReadWav(dir.Path("out.wav"), &out));
      ASSERT_EQ(out.ch.size(), 2u);
      ASSERT_EQ(out.Frames(), in.Frames());
      // The latency that the info test expects of this plug-in, about 46 ms at 44100 Hz.
      // Correlation is blind to a constant gain, so it checks the alignment without fixing the
      // level.
      const long lag = compensate ? 0 : 2048;
      for (size_t c = 0; c < 2; ++c)
        EXPECT_GT(Correlation(in.ch[c], out.ch[c], lag), 0.9) << precision << " compensate " << compensate;
    }
  }
}

TEST(RenderToolOurs, DemoLevelsAgainstASteadySideChain)
{
  SKIP_WITHOUT(kOurPlugin);
  TempDir dir;
  const RunResult r = RunHost({"render", kOurPlugin, "--demo", "--out", dir.Path("demo.wav"), "--automation",
                               dir.Path("gain.csv"), "--product", "REAPER64"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  for (const char* expected : {"  input ", "  side-chain ", "  output ", "wrote "})
    EXPECT_NE(r.out.find(expected), std::string::npos) << expected << " in\n" << r.out;
  Audio out;
  ASSERT_TRUE(ReadWav(dir.Path("demo.wav"), &out));
  ASSERT_EQ(out.Frames(), size_t(12 * kRate));
  // The input's level spans 16 dB over 400 ms windows; levelled against the steady -20 dBFS
  // side-chain, the output's spans far less and sits near the side-chain's level.
  const size_t window = size_t(0.4 * kRate);
  // Start values far outside real levels, so the first window replaces both.
  double lo = 1e9, hi = -1e9;
  // Starts 2 s in, so the plug-in's settling does not count towards the range, and stops before a
  // window that would run past the end.
  for (size_t start = size_t(2 * kRate); start + window <= out.Frames(); start += window)
  {
    const double db = 20.0 * std::log10(Rms(out.ch[0], start, start + window));
    lo = std::min(lo, db);
    hi = std::max(hi, db);
  }
  // Half of the input's 16 dB span. The check after it fixes the level as well, since a constant
  // output at the wrong level would also have a small range.
  EXPECT_LT(hi - lo, 8.0) << "output range " << lo << " .. " << hi << " dBFS";
  EXPECT_NEAR(20.0 * std::log10(Rms(out.ch[0], size_t(2 * kRate))), -20.0, 2.0);
  EXPECT_EQ(ReadText(dir.Path("gain.csv")).rfind("time_s,Gain_dB\n", 0), 0u);
}

namespace
{
// The rows of a "time_s,value" CSV after its header.
std::vector<std::pair<double, double>> CsvRows(const std::string& path)
{
  std::vector<std::pair<double, double>> rows;
  std::istringstream csv(ReadText(path));
  std::string line;
  // Drops the header. A missing or empty file ends the loop at once and gives no rows, the same as
  // a file with a header alone.
  std::getline(csv, line);
  while (std::getline(csv, line))
  {
    double t = 0, v = 0;
    // A line that does not hold two numbers is left out without a failure, so a test that depends
    // on completeness has to check the number of rows.
    if (std::sscanf(line.c_str(), "%lf,%lf", &t, &v) == 2) rows.emplace_back(t, v);
  }
  return rows;
}
} // namespace

TEST(RenderToolOurs, GainCsvFollowsTheDemosRideInverted)
{
  SKIP_WITHOUT(kOurPlugin);
  TempDir dir;
  const RunResult r = RunHost({"render", kOurPlugin, "--demo", "--out", dir.Path("demo.wav"), "--gain-csv",
                               dir.Path("gain.csv"), "--automation", dir.Path("sent.csv")});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(ReadText(dir.Path("gain.csv")).rfind("time_s,Gain_dB\n", 0), 0u);
  // 529200 demo frames and 2048 of latency make 531248 samples. Adding 511 before dividing by 512
  // rounds up, so 1038 rows are expected.
  const auto rows = CsvRows(dir.Path("gain.csv"));
  // One row after every block of 512 samples, latency blocks included.
  EXPECT_EQ(rows.size(), size_t((12 * kRate + 2048 + 511) / 512));
  // The demo's main input rides 8 sin(2 pi t / 12) dB around the side-chain's level: the
  // written gain rides the other way, never beyond +-12 dB.
  std::vector<double> gain, ride;
  for (const auto& row : rows)
  {
    EXPECT_LE(std::fabs(row.second), 12.0) << row.first;
    // About 86 rows come from each second, so the 10.5 s kept here give some 900, well above the
    // 500 required below.
    if (row.first < 1.5 || row.first > 12.0) continue; // settling; the tail after the demo
    gain.push_back(row.second);
    ride.push_back(8.0 * std::sin(2.0 * 3.14159265358979 * row.first / 12.0));
  }
  ASSERT_GT(gain.size(), 500u);
  // Close to -1 means the gain falls where the input's level rises. Correlation does not subtract
  // the mean, so a constant offset in the gain would weaken the result too.
  EXPECT_LT(Correlation(ride, gain, 0), -0.9); // the smoothing lags by a fraction of a second
  const double peak = *std::max_element(gain.begin(), gain.end()), dip = *std::min_element(gain.begin(), gain.end());
  // A perfect ride would reach 8 dB each way; 6 leaves room for what the smoothing shaves off the
  // extremes.
  EXPECT_GT(peak, 6.0);
  EXPECT_LT(dip, -6.0);
  // Headless, the plug-in sends no automation of its own: its meter does, from the editor.
  EXPECT_TRUE(CsvRows(dir.Path("sent.csv")).empty());
}

TEST(RenderToolOurs, EditorOpenDuringTheRenderRecordsWhatTheMeterSends)
{
  SKIP_WITHOUT(kOurPlugin);
  // The editor needs an X server to open its window, so without a display there is nothing to
  // test.
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X display";
  TempDir dir;
  WriteNoise(dir, "in.wav"); // 1.5 s, rendered in real time with the editor open
  // Unloading the plug-in unloads Mesa's driver, whose caches the leak checker would report
  // as an unknown module's; the editor's own leaks are checked in process.
  const auto start = std::chrono::steady_clock::now();
  const RunResult r = RunHost({"render", kOurPlugin, "--in", dir.Path("in.wav"), "--out", dir.Path("out.wav"),
                               "--editor", "--automation", dir.Path("sent.csv"), "--gain-csv", dir.Path("gain.csv")},
                              true);
  // Covers the whole process, start-up and unloading included, so it overstates the time the
  // editor was open and only loosens the upper limit.
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const auto sent = CsvRows(dir.Path("sent.csv")), gain = CsvRows(dir.Path("gain.csv"));
  // 12.5 reports a second over 1.5 s and the latency's 46 ms; a busy machine may lose a few, and
  // so may the sanitizer's build, whose first frames of the graph outlast the timer's period.
  // One that renders slower than real time has the editor open for longer.
  EXPECT_GE(sent.size(), 14u);
  // 1.5 s and 46 ms at 12.5 reports a second make about 19, so the lower limit of 14 allows for
  // five lost. A run of 3 s raises the upper limit from 21 to 39 (12.5 * 3 + 2 = 39.5, cut off).
  EXPECT_LE(sent.size(), size_t(std::max(21.0, 12.5 * seconds + 2.0))) << seconds << " s";
  // Each report is "Gain" as the last block before it left it.
  for (const auto& point : sent)
  {
    // Ends up as the last gain row at or before the report, which relies on the rows being in time
    // order. The extra 1e-6 absorbs the rounding of times to six decimals. A report earlier than
    // the first row is compared with 0 dB.
    double written = 0.0;
    for (const auto& row : gain)
      if (row.first <= point.first + 1e-6) written = row.second;
    EXPECT_NEAR(point.second, written, 1e-3) << "at " << point.first << " s";
  }
}
