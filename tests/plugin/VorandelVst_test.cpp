// The built plug-in as a host sees it: loaded from the bundle through dlopen and its entry
// point, asked everything a DAW asks, and run in both precisions.
#include "tests/host/AllocationCounter.h"
#include "tests/host/VstHost.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <set>
#include <string>
#include <vector>

namespace
{
// One block is a quarter of the 2048-sample latency, so with this block size the first sound can
// leave the plug-in in the fifth block.
constexpr int kBlock = 512;

// Gives each test a freshly loaded plug-in. A test may go through the host wrapper or call the raw
// record directly; the pointer is taken once in SetUp, so after a test closes and reloads the host
// only the wrapper reaches the new instance.
class VorandelVst : public ::testing::Test
{
protected:
  void SetUp() override
  {
    // A fatal failure here makes GoogleTest skip the test body, which is why the tests use the
    // record without checking it again.
    ASSERT_TRUE(host.Load(VORANDEL_PLUGIN_PATH)) << host.Error();
    effect = host.Effect();
    ASSERT_NE(effect, nullptr);
  }

  testhost::VstHost host;
  AEffect* effect = nullptr;
};

// Takes the bytes from the highest to the lowest, at shifts 24, 16, 8 and 0, so 0x546D7A71 reads
// "Tmzq". The mask also drops the sign bits that shifting a negative value brings in.
std::string FourCC(int32_t v)
{
  std::string s;
  for (int shift = 24; shift >= 0; shift -= 8) s += char((v >> shift) & 0xFF);
  return s;
}
} // namespace

TEST_F(VorandelVst, EffectRecord)
{
  EXPECT_EQ(effect->magic, kEffectMagic);
  // Compared as a whole, so a flag gained fails just as a flag lost does: 0x10 + 0x1000 + 0x1.
  EXPECT_EQ(effect->flags, 0x1011); // replacing, double replacing, has editor
  EXPECT_EQ(effect->numInputs, 4);
  EXPECT_EQ(effect->numOutputs, 2);
  EXPECT_EQ(effect->numParams, 7);
  EXPECT_EQ(effect->numPrograms, 1);
  // In samples. The audio test below measures the same delay with its own constant, so a change of
  // latency has to be made in both places.
  EXPECT_EQ(effect->initialDelay, 2048);
  EXPECT_EQ(FourCC(effect->uniqueID), "Tmzq");
  EXPECT_EQ(effect->version, 50102);
  EXPECT_EQ(effect->ioRatio, 1.0f);
  EXPECT_NE(effect->object, nullptr);
  EXPECT_NE(effect->process, nullptr);
  EXPECT_NE(effect->processReplacing, nullptr);
  EXPECT_NE(effect->processDoubleReplacing, nullptr);
  EXPECT_NE(effect->getParameter, nullptr);
  EXPECT_NE(effect->setParameter, nullptr);
}

TEST_F(VorandelVst, Identity)
{
  EXPECT_EQ(host.EffectName(), "CW Vorandel");
  EXPECT_EQ(host.VendorString(), "Corvane");
  EXPECT_EQ(host.ProductString(), "");
  EXPECT_EQ(host.VendorVersion(), 50102);
  EXPECT_EQ(host.Category(), kPlugCategEffect);
  EXPECT_EQ(host.PluginVstVersion(), 2400);
  EXPECT_EQ(host.Dispatch(effIdentify), VstFourCC('N', 'v', 'E', 'f'));
  EXPECT_EQ(host.Dispatch(effGetTailSize), 0);
  EXPECT_EQ(host.Dispatch(effCanBeAutomated, 3), 1);

  char name[64];
  // The buffer holds no zero byte at first, so a match shows that the plug-in wrote the terminator
  // as well as the text.
  std::memset(name, 'x', sizeof(name));
  host.Dispatch(effGetProgramName, 0, 0, name);
  EXPECT_STREQ(name, "-");
  // Refilled, or the "-" left by the previous call would pass for an answer to this one.
  std::memset(name, 'x', sizeof(name));
  EXPECT_EQ(host.Dispatch(effGetProgramNameIndexed, 0, 0, name), 1);
  EXPECT_STREQ(name, "-");
  // Index 1 is just past the single program. The call reports failure, yet still has to replace
  // the "-" in the buffer with an empty string.
  EXPECT_EQ(host.Dispatch(effGetProgramNameIndexed, 1, 0, name), 0);
  EXPECT_STREQ(name, "");
  EXPECT_EQ(host.Dispatch(effGetProgram), 0);
}

TEST_F(VorandelVst, Parameters)
{
  struct Expected
  {
    const char* name;
    const char* label;
    const char* display;
    float normalized;
    bool integerStep;
  };
  // Rows stand in parameter order, since the loop uses the row number as the parameter index. The
  // normalised column is each default's place in its range: "Threshold" starts at the bottom,
  // "DryWet" at the top, "Gain" in the middle.
  const Expected table[] = {
      {"Threshold", "dB", "-120.0", 0.0f, false}, {"DryWet", "%", "100.0", 1.0f, false},
      {"ScGain", "dB", "0.0", 0.5f, false},       {"Smooth", "%", "50.0", 0.5f, false},
      {"Mode", "", "0", 0.0f, true},              {"Gain", "dB", "0.0", 0.5f, false},
      {"Graph", "", "0", 0.0f, true},
  };
  host.Open(44100, kBlock);
  for (int i = 0; i < 7; ++i)
  {
    SCOPED_TRACE(table[i].name);
    EXPECT_EQ(host.ParamName(i), table[i].name);
    EXPECT_EQ(host.ParamLabel(i), table[i].label);
    EXPECT_EQ(host.ParamDisplay(i), table[i].display);
    EXPECT_EQ(host.GetParam(i), table[i].normalized);
    // Here the parameter index travels in the value argument, and 8 selects the question. Only
    // "Mode" and "Graph" answer 0xBEEF; the continuous parameters answer 0.
    EXPECT_EQ(host.Dispatch(effVendorSpecific, 8, i), table[i].integerStep ? 0xBEEF : 0);
  }
  // Index 7 is the first one past the end: reading it gives zero and an empty name.
  EXPECT_EQ(host.GetParam(7), 0.0f);
  EXPECT_EQ(host.ParamName(7), "");

  // Normalised values through the host-extension display query.
  char text[64] = "untouched";
  // The value to format comes in the float argument: -120 + 0.5 * 120 = -60. The parameter itself
  // still stands at its default of -120.
  EXPECT_EQ(host.Dispatch(effVendorSpecific, 7, 0, text, 0.5f), 0xBEEF);
  EXPECT_STREQ(text, "-60.0");
  std::strcpy(text, "untouched");
  // An unknown parameter is still answered with 0xBEEF, so the return value alone does not tell a
  // caller that text was written. Only the untouched buffer shows it.
  EXPECT_EQ(host.Dispatch(effVendorSpecific, 7, 99, text, 0.5f), 0xBEEF);
  EXPECT_STREQ(text, "untouched");
  EXPECT_EQ(host.Dispatch(effVendorSpecific, 7, 0, nullptr, 0.5f), 0);
  EXPECT_EQ(host.Dispatch(effVendorSpecific, 9, 0, text, 0.5f), 0);
}

TEST_F(VorandelVst, ParameterValuesFromTheHost)
{
  host.Open(44100, kBlock);
  struct Case { int index; float set; float got; const char* display; };
  // 0.52 on the -12 to 12 dB range is -12 + 0.52 * 24 = 0.48 dB, shown as "0.5". It reads back as
  // 0.52, not as the 0.5208 that stands for exactly 0.5 dB.
  const Case cases[] = {
      {5, 0.52f, 0.52f, "0.5"},   // "Gain" is a double: not rounded to its step
      {4, 0.7f, 1.0f, "1"},       // "Mode" rounds to its integer step
      {4, 0.49f, 0.0f, "0"},
      {1, 1.5f, 1.0f, "100.0"},   // limited to 0..1
      {0, -3.0f, 0.0f, "-120.0"},
  };
  for (const Case& c : cases)
  {
    host.SetParam(c.index, c.set);
    EXPECT_FLOAT_EQ(host.GetParam(c.index), c.got) << c.index << " " << c.set;
    EXPECT_EQ(host.ParamDisplay(c.index), c.display) << c.index << " " << c.set;
  }
  host.SetParam(3, 0.25f);
  // NaN must be ignored, not limited to an end of the range, so the 0.25 set just before has to
  // survive.
  host.SetParam(3, std::nanf(""));
  EXPECT_EQ(host.GetParam(3), 0.25f);

  // Typed text: plain values, not rounded to the step, limited to the range.
  struct Text { int index; const char* text; bool accepted; const char* display; };
  // The order of rows matters: a refused text leaves the value alone, so the three refused rows
  // expect the "-6.5" of the row before them. "1e999" is refused because it overflows a double to
  // infinity. 3.25 is an exact tie between two decimals and is shown with the even one, "3.2".
  const Text texts[] = {
      {5, "3.25", true, "3.2"},  {5, "20", true, "12.0"},    {5, "-6.5 dB", true, "-6.5"},
      {5, "inf", false, "-6.5"}, {5, "nan", false, "-6.5"},  {5, "1e999", false, "-6.5"},
      {0, "  -30", true, "-30.0"}, {4, "1", true, "1"},
  };
  for (const Text& t : texts)
  {
    EXPECT_EQ(host.StringToParam(t.index, t.text), t.accepted) << t.text;
    EXPECT_EQ(host.ParamDisplay(t.index), t.display) << t.text;
  }
  EXPECT_EQ(host.Dispatch(effString2Parameter, 9, 0, const_cast<char*>("1")), 0);
  // With a null text there is nothing to parse, and the answer for an existing parameter is still
  // 1; the line above gets 0 because parameter 9 does not exist.
  EXPECT_EQ(host.Dispatch(effString2Parameter, 1, 0, nullptr), 1);
  // The host is never told about changes it made itself.
  EXPECT_EQ(host.CallCount(audioMasterAutomate), 0);
}

TEST_F(VorandelVst, CanDo)
{
  struct Case { const char* query; intptr_t answer; };
  // The trailing space and the capital R show that queries match exactly, case included. Where
  // intptr_t has 64 bits, 0xBEEF0000 is a positive number, so an answer widened from a negative
  // 32-bit integer would not be equal.
  const Case cases[] = {
      {"receiveVstTimeInfo", 1},   {"receiveVstMidiEvent", 0},        {"sendVstEvents", 0},
      {"sendVstMidiEvent", 0},     {"receiveVstEvents", 0},           {"sendVstEvents ", 0},
      {"ReceiveVstTimeInfo", 0},   {"hasCockosExtensions", intptr_t(0xBEEF0000)},
      {"hasCockosViewAsConfig", intptr_t(0xBEEF0000)}, {"bypass", 0}, {"", 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(host.Dispatch(effCanDo, 0, 0, const_cast<char*>(c.query)), c.answer) << '"' << c.query << '"';
  EXPECT_EQ(host.Dispatch(effCanDo, 0, 0, nullptr), 0);
}

TEST_F(VorandelVst, PinProperties)
{
  struct Pin { bool input; int index; const char* label; int32_t flags; };
  // Bit 1 marks an active pin and bit 2 the start of a stereo pair, so each left pin has 3 and its
  // right partner 1.
  const Pin pins[] = {
      {true, 0, "main input L", 3}, {true, 1, "main input R", 1}, {true, 2, "sc input L", 3},
      {true, 3, "sc input R", 1},   {false, 0, "output L", 3},    {false, 1, "output R", 1},
  };
  for (const Pin& p : pins)
  {
    std::string label;
    int32_t flags = 0;
    ASSERT_TRUE(host.PinLabel(p.input, p.index, &label, &flags)) << p.label;
    EXPECT_EQ(label, p.label);
    EXPECT_EQ(flags, p.flags) << p.label;
  }
  VstPinProperties props;
  // There are four inputs and two outputs, so 4 and 2 are the first indices out of range.
  EXPECT_EQ(host.Dispatch(effGetInputProperties, 4, 0, &props), 0);
  EXPECT_EQ(host.Dispatch(effGetOutputProperties, 2, 0, &props), 0);
  EXPECT_EQ(host.Dispatch(effGetInputProperties, -1, 0, &props), 0);
  EXPECT_EQ(host.Dispatch(effGetInputProperties, 0, 0, nullptr), 0);

  VstSpeakerArrangement* in = nullptr;
  VstSpeakerArrangement* out = nullptr;
  // The plug-in hands out pointers to its own records: the input one through the integer argument,
  // the output one through the pointer argument. Both start as null so that the next check can
  // tell whether they were set.
  EXPECT_EQ(host.Dispatch(effGetSpeakerArrangement, 0, intptr_t(&in), &out), 1);
  ASSERT_TRUE(in && out);
  EXPECT_EQ(in->numChannels, 4);
  EXPECT_EQ(in->type, kSpeakerArrUserDefined);
  EXPECT_EQ(out->numChannels, 2);
  EXPECT_EQ(out->type, kSpeakerArrStereo);
}

TEST_F(VorandelVst, StateChunks)
{
  host.Open(44100, kBlock);
  void* data = nullptr;
  intptr_t size = host.Dispatch(effGetChunk, 1, 0, &data);
  // Eight header bytes and seven doubles: 8 + 7 * 8 = 64.
  ASSERT_EQ(size, 64);
  const unsigned char header[8] = {0x74, 0x66, 0x66, 0x70, 0x00, 0x00, 0x01, 0x00};
  EXPECT_EQ(std::memcmp(data, header, 8), 0);
  double values[7];
  // Copied instead of read through a cast pointer, because the chunk is plain bytes with no
  // promise of alignment for doubles.
  std::memcpy(values, static_cast<char*>(data) + 8, sizeof(values));
  const double defaults[7] = {-120, 100, 0, 50, 0, 0, 0};
  for (int i = 0; i < 7; ++i) EXPECT_EQ(values[i], defaults[i]) << i;
  // Index 0 asks for the whole bank, which is six bytes longer than the program chunk.
  EXPECT_EQ(host.Dispatch(effGetChunk, 0, 0, &data), 70);

  // Round trip of a changed state through the program chunk.
  std::string saved(static_cast<char*>(data), 0);
  host.SetParam(3, 0.25f);
  size = host.Dispatch(effGetChunk, 1, 0, &data);
  // The test keeps its own copy, so the parameter change that follows cannot alter what is
  // restored.
  std::string chunk(static_cast<char*>(data), size_t(size));
  // Moved away from 0.25 first, so that "25.0" below can only come from the chunk.
  host.SetParam(3, 1.0f);
  EXPECT_EQ(host.Dispatch(effSetChunk, 1, intptr_t(chunk.size()), &chunk[0]), 1);
  EXPECT_EQ(host.ParamDisplay(3), "25.0");
  EXPECT_EQ(host.Dispatch(effSetChunk, 1, 20, nullptr), 0);
  EXPECT_EQ(host.Dispatch(effSetChunk, 1, -5, &chunk[0]), 0);
}

// In read mode at "Gain" 0 dB both precisions give back the main input, 2048 samples
// late, within the window ripple; the side-chain is never heard.
TEST_F(VorandelVst, BothPrecisionsCarryTheDelayedMainSignal)
{
  constexpr int kLatency = 2048;
  constexpr int kBlocks = 16;
  for (int precision = 0; precision < 2; ++precision)
  {
    SCOPED_TRACE(precision == 0 ? "float" : "double");
    // Each precision starts on a fresh instance, thanks to the reload at the end of the loop.
    // Audio left over from the float pass would break the check for exact silence at the start.
    host.Open(44100, kBlock);
    host.SetParam(4, 1.0f); // "Mode" READ
    host.SetParam(5, 0.5f); // "Gain" 0 dB
    host.Resume();
    std::vector<double> in[2], out[2];
    for (int block = 0; block < kBlocks; ++block)
    {
      for (int i = 0; i < kBlock; ++i)
      {
        // Counts on across blocks, so the sines have no jumps at block edges.
        const double t = block * kBlock + i;
        const double l = 0.5 * std::sin(0.01 * t), r = 0.25 * std::cos(0.02 * t);
        in[0].push_back(l);
        in[1].push_back(r);
        host.FloatIn(0)[i] = float(l);
        host.FloatIn(1)[i] = float(r);
        // The side-chain is louder than either main channel and constant, so even a faint leak
        // would exceed the tolerance.
        host.FloatIn(2)[i] = 0.9f;
        host.FloatIn(3)[i] = -0.9f;
        host.DoubleIn(0)[i] = l;
        host.DoubleIn(1)[i] = r;
        host.DoubleIn(2)[i] = 0.9;
        host.DoubleIn(3)[i] = -0.9;
      }
      if (precision == 0) host.ProcessFloat(kBlock);
      else host.ProcessDouble(kBlock);
      for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < kBlock; ++i)
          out[ch].push_back(precision == 0 ? double(host.FloatOut(ch)[i]) : host.DoubleOut(ch)[i]);
    }
    // The comparison runs from sample 2048 + 1536 = 3584 to the end at 16 * 512 = 8192, which
    // leaves 4608 samples per channel.
    const double tolerance = 1e-4; // window ripple, the zeroed Nyquist bin, float rounding
    for (int ch = 0; ch < 2; ++ch)
    {
      for (int t = 0; t < kLatency; ++t) ASSERT_EQ(out[ch][size_t(t)], 0.0) << "ch " << ch << " t " << t;
      // After the fade-in (1536 processed samples) the output follows the input.
      for (int t = kLatency + 1536; t < kBlocks * kBlock; ++t)
        ASSERT_NEAR(out[ch][size_t(t)], in[ch][size_t(t - kLatency)], tolerance) << "ch " << ch << " t " << t;
    }
    EXPECT_EQ(host.GuardFaults(), 0);
    host.Close();
    ASSERT_TRUE(host.Load(VORANDEL_PLUGIN_PATH)) << host.Error();
  }
}

TEST_F(VorandelVst, ASkippedBlockComesOutSilentInBothPrecisions)
{
  // No main input (an arrangement of 0 inputs): the plug-in skips the block. A host that
  // reuses its buffers must hear silence, not what they held before.
  host.Open(44100, kBlock);
  // Value-initialised, so the channel count of the empty arrangement is already 0.
  VstSpeakerArrangement none = {}, stereo = {};
  none.type = kSpeakerArrEmpty;
  stereo.numChannels = 2;
  stereo.type = kSpeakerArrStereo;
  ASSERT_EQ(host.Dispatch(effSetSpeakerArrangement, 0, reinterpret_cast<intptr_t>(&none), &stereo), 1);
  host.Resume();
  float* floatIn[4];
  double* doubleIn[4];
  for (int ch = 0; ch < 4; ++ch)
  {
    floatIn[ch] = host.FloatIn(ch);
    doubleIn[ch] = host.DoubleIn(ch);
    // The inputs are not silent, so a plug-in that passed them through would be caught too.
    for (int i = 0; i < kBlock; ++i) floatIn[ch][i] = float(doubleIn[ch][i] = 0.5);
  }
  std::vector<float> floatOut[2];
  std::vector<double> doubleOut[2];
  for (int block = 0; block < 3; ++block)
  {
    for (int ch = 0; ch < 2; ++ch)
    {
      // Refilled before every block: zeros afterwards can only have been written by this block's
      // call.
      floatOut[ch].assign(kBlock, 777.0f);
      doubleOut[ch].assign(kBlock, 777.0);
    }
    float* fo[2] = {floatOut[0].data(), floatOut[1].data()};
    double* dout[2] = {doubleOut[0].data(), doubleOut[1].data()};
    // Called on the raw record, past the host wrapper, so that the test decides which output
    // buffers the plug-in gets.
    effect->processReplacing(effect, floatIn, fo, kBlock);
    effect->processDoubleReplacing(effect, doubleIn, dout, kBlock);
    for (int ch = 0; ch < 2; ++ch)
      for (int i = 0; i < kBlock; ++i)
      {
        ASSERT_EQ(floatOut[ch][size_t(i)], 0.0f) << "float, block " << block << " ch " << ch << " i " << i;
        ASSERT_EQ(doubleOut[ch][size_t(i)], 0.0) << "double, block " << block << " ch " << ch << " i " << i;
      }
  }
}

TEST_F(VorandelVst, SteadyStateBlocksDoNotAllocate)
{
  testhost::AllocationCounter counter;
  host.SetAllocationProbe(&counter);
  host.Open(44100, kBlock);
  host.Resume();
  // Warm-up: buffers may reach their working size while the first analysis frames
  // (2048 samples, hop 512) pass.
  for (int i = 0; i < 8; ++i)
  {
    host.ProcessFloat(kBlock);
    host.ProcessDouble(kBlock);
  }
  // The count is static, shared by all counters, and must restart here so the warm-up's
  // allocations are left out.
  testhost::AllocationCounter::Count() = 0;
  for (int i = 0; i < 20; ++i)
  {
    host.ProcessFloat(kBlock);
    host.ProcessDouble(kBlock);
  }
  EXPECT_EQ(testhost::AllocationCounter::Count().load(), 0);
  // The counter is local to this test while the host lives until the fixture is destroyed, so the
  // host must let go of it first.
  host.SetAllocationProbe(nullptr);

  // And the count is not blind to the plug-in: its buffers growing for a larger block
  // size are seen, from inside the loaded module.
  host.Suspend();
  {
    // Counting lasts as long as this object lives; the braces limit it to the one call that grows
    // the buffers from 512 to 4096 frames.
    const testhost::CountedStretch counted;
    host.Dispatch(effSetBlockSize, 0, 8 * kBlock);
  }
  EXPECT_GT(testhost::AllocationCounter::Count().load(), 0);
}

TEST_F(VorandelVst, HostBlocksLongerThanAnnouncedStayInsideTheBuffers)
{
  // The host sizes its buffers for 4096 frames, then announces 256 and sends 4096 anyway.
  host.Open(44100, 4096);
  // Sent straight to the plug-in, so the host's buffers keep their 4096 frames. Each call then
  // carries 16 times the announced length.
  host.Dispatch(effSetBlockSize, 0, 256);
  host.Resume();
  for (int block = 0; block < 3; ++block)
  {
    for (int ch = 0; ch < 4; ++ch)
      for (int i = 0; i < 4096; ++i)
      {
        host.FloatIn(ch)[i] = float(0.5 * std::sin(0.01 * (i + ch)));
        host.DoubleIn(ch)[i] = 0.5 * std::sin(0.02 * (i + ch));
      }
    host.ProcessFloat(4096);
    host.ProcessDouble(4096);
    for (int ch = 0; ch < 2; ++ch)
      for (int i = 0; i < 4096; ++i)
      {
        ASSERT_TRUE(std::isfinite(host.FloatOut(ch)[i]));
        ASSERT_TRUE(std::isfinite(host.DoubleOut(ch)[i]));
      }
  }
  EXPECT_EQ(host.GuardFaults(), 0);
}

TEST_F(VorandelVst, ResetsAndClosesCleanly)
{
  // Sample rate and block size calls at unchanged values, switch on and off, close: the
  // instance survives all of it and deletes itself on close.
  host.Open(48000, kBlock);
  host.Dispatch(effSetSampleRate, 0, 0, nullptr, 48000.0f);
  host.Dispatch(effSetBlockSize, 0, kBlock);
  host.Dispatch(effSetBlockSize, 0, 0);     // refused
  // Processing follows directly, so a rate that is not a number must not leave the instance unable
  // to run.
  host.Dispatch(effSetSampleRate, 0, 0, nullptr, std::nanf(""));
  host.Resume();
  host.ProcessDouble(kBlock);
  host.Suspend();
  EXPECT_EQ(host.Dispatch(effEditGetRect, 0, 0, nullptr), 0);
  EXPECT_EQ(host.Dispatch(70), 0);
  EXPECT_EQ(host.Dispatch(1000), 0);
  host.Close();
  EXPECT_FALSE(host.IsOpen());
}

TEST(VorandelModule, ExportsOnlyTheTwoEntryPoints)
{
  // Lists the dynamic symbols the module itself defines. The quotes allow for spaces in the path.
  const std::string cmd = std::string("nm -D --defined-only '") + VORANDEL_PLUGIN_PATH + "' 2>/dev/null";
  FILE* pipe = popen(cmd.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  std::set<std::string> names;
  char line[1024];
  while (std::fgets(line, sizeof(line), pipe))
  {
    // A line holds address, type and name. Each width is one less than its array, leaving room for
    // the terminator.
    char addr[64], type[8], name[512];
    if (std::sscanf(line, "%63s %7s %511s", addr, type, name) == 3) names.insert(name);
  }
  int status = pclose(pipe);
  // popen starts a shell, so a missing nm shows up as a bad exit status with no names, not as a
  // null pipe. If some names were read, they are compared whatever the status.
  if (status != 0 && names.empty()) GTEST_SKIP() << "nm is not available";
  EXPECT_EQ(names, (std::set<std::string>{"VSTPluginMain", "main"}));
}

TEST(VorandelModule, MainIsTheSameEntryPoint)
{
  testhost::VstHost viaMain;
  // Load goes through VSTPluginMain; check that "main" builds an equal instance too.
  ASSERT_TRUE(viaMain.Load(VORANDEL_PLUGIN_PATH)) << viaMain.Error();
  // RTLD_NOLOAD gives a handle only if the module is already loaded, so the host above must come
  // first. It ensures that "main" is looked up in that same module.
  void* lib = dlopen(VORANDEL_PLUGIN_PATH, RTLD_NOW | RTLD_NOLOAD);
  ASSERT_NE(lib, nullptr);
  typedef AEffect* (*EntryProc)(audioMasterCallback);
  void* sym = dlsym(lib, "main");
  ASSERT_NE(sym, nullptr);
  EntryProc entry;
  // C++ does not guarantee a cast from an object pointer to a function pointer, so the address is
  // copied as bytes.
  std::memcpy(&entry, &sym, sizeof(entry));
  AEffect* second = entry(&testhost::VstHost::HostCallback);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(second->magic, kEffectMagic);
  EXPECT_EQ(second->uniqueID, viaMain.Effect()->uniqueID);
  EXPECT_NE(second, viaMain.Effect());
  // Closing deletes the instance, so the pointer is dead after this call. It has to come before
  // the library handle is released.
  second->dispatcher(second, effClose, 0, 0, nullptr, 0.0f);
  dlclose(lib);
}
