// The shared host library, driven against the probe fixture, Debian's plug-ins and ours.
#include "tests/host/AllocationCounter.h"
#include "tests/host/VstHost.h"
#include "tests/tools/ToolTestSupport.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cmath>
#include <cstring>

using namespace tooltest;
using testhost::HostCall;
using testhost::VstHost;

namespace
{

// Filled in by the probe plug-in and read here through a raw symbol lookup. The field order and
// types must match the probe's own gProbeState, as the cast in ProbeRecord() hides any mismatch
// from the compiler.
struct ProbeState
{
  int blocks;
  double lastSamplePos, lastTempo;
  int32_t firstFlags, lastFlags;
  // Compared with each other by the transport test, so these hold places in a sequence rather than
  // yes/no flags: a smaller number means the event came earlier.
  int32_t opened, sampleRateSet, blockSizeSet, mainsOn, mainsOff, closed;
};

// The probe's own record of what the host did, through the module the host loaded.
const ProbeState* ProbeRecord()
{
  // RTLD_NOLOAD gives a handle only if the module is already in the process, so this has to run
  // after host.Load(). It then sees the same instance the host drives, not a second copy with its
  // own state.
  void* lib = dlopen(VORANDEL_PROBE_PLUGIN, RTLD_NOW | RTLD_NOLOAD);
  const ProbeState* s = lib ? static_cast<const ProbeState*>(dlsym(lib, "gProbeState")) : nullptr;
  if (lib)
    dlclose(lib); // drops only the reference NOLOAD took
  // The pointer aims into the module's own data. It stays valid only while the host's reference
  // keeps the module mapped, so don't use it after the host has unloaded the plug-in.
  return s;
}

} // namespace

TEST(GuardedChannels, ReportsWritesOnEitherSideOfTheDataOnce)
{
  testhost::GuardedChannels<float> buffers;
  buffers.Allocate(2, 16);
  EXPECT_EQ(buffers.CheckGuards(), 0);
  // With 16 samples per channel the data indices are 0 to 15, so -1 and 16 are the nearest guard
  // positions. One hit on each of two channels makes the count 2.
  buffers.Data(0)[-1] = 0.f;
  buffers.Data(1)[16] = 0.f;
  buffers.Data(1)[15] = 1.f; // the last data sample is fair game
  EXPECT_EQ(buffers.CheckGuards(), 2);
  EXPECT_EQ(buffers.CheckGuards(), 0) << "guards are refilled after a check";
}

TEST(VstHostLoad, RefusesWhatIsNotAPlugIn)
{
  const struct
  {
    // The expected text is searched for as a substring, so the host may add the path or the
    // loader's detail around it. The cases fail at successive stages: loading, finding an entry
    // point, checking the effect's magic.
    std::string path, expected;
  } cases[] = {
    {"/nonexistent/plugin.so", "cannot load plug-in"},
    {"/usr/lib/x86_64-linux-gnu/libsndfile.so.1", "exports neither VSTPluginMain nor main"},
    {VORANDEL_BADMAGIC_PLUGIN, "wrong magic 0x12345678"},
  };
  for (const auto& c : cases)
  {
    // A new host for each case, so no error text or effect carries over from the one before.
    VstHost host;
    EXPECT_FALSE(host.Load(c.path)) << c.path;
    EXPECT_NE(host.Error().find(c.expected), std::string::npos) << host.Error();
    EXPECT_EQ(host.Effect(), nullptr);
  }
}

TEST(VstHostProbe, OpensLikeADawAndReportsARunningTransport)
{
  VstHost host;
  ASSERT_TRUE(host.Load(VORANDEL_PROBE_PLUGIN)) << host.Error();
  const ProbeState* s = ProbeRecord();
  ASSERT_NE(s, nullptr);
  testhost::Transport t;
  t.tempo = 90.0;
  host.SetTransport(t);
  host.Open(48000.0, 256);
  host.Resume();
  // The blocks start at 0, 256 and 512. The probe therefore last saw 512, while the host's own
  // position has already moved on to 768.
  for (int b = 0; b < 3; ++b)
    host.ProcessFloat(256);
  EXPECT_EQ(s->blocks, 3);
  EXPECT_EQ(s->lastSamplePos, 512.0) << "the position advances block by block";
  EXPECT_EQ(s->lastTempo, 90.0);
  EXPECT_TRUE(s->firstFlags & kVstTransportPlaying);
  EXPECT_TRUE(s->firstFlags & kVstTransportChanged) << "the first block announces the start";
  EXPECT_FALSE(s->lastFlags & kVstTransportChanged);
  EXPECT_EQ(host.SamplePosition(), 768);
  // Nothing here suspends the plug-in explicitly, so Close() has to switch the mains off before it
  // closes the effect. The comparisons below check that order.
  host.Close();
  EXPECT_LT(s->opened, s->sampleRateSet);
  EXPECT_LT(s->sampleRateSet, s->blockSizeSet);
  EXPECT_LT(s->blockSizeSet, s->mainsOn);
  EXPECT_LT(s->mainsOn, s->mainsOff);
  EXPECT_LT(s->mainsOff, s->closed);
}

TEST(VstHostProbe, RecordsAutomationAndEditsWithTheirPositions)
{
  VstHost host;
  ASSERT_TRUE(host.Load(VORANDEL_PROBE_PLUGIN)) << host.Error();
  host.Open(44100.0, 100);
  host.SetParam(0, 0.75f);
  host.Resume();
  host.ProcessFloat(100);
  // The second block starts at 100, whatever its own length, so its automation call is logged at
  // 100 and not at 150.
  host.ProcessFloat(50);
  const std::vector<HostCall> automate = host.CallsOf(audioMasterAutomate);
  ASSERT_EQ(automate.size(), 2u);
  EXPECT_EQ(automate[0].index, 0);
  EXPECT_FLOAT_EQ(automate[0].opt, 0.75f);
  EXPECT_EQ(automate[0].samplePos, 0);
  EXPECT_EQ(automate[1].samplePos, 100);
  EXPECT_EQ(host.CallCount(audioMasterBeginEdit), 2);
  EXPECT_EQ(host.CallCount(audioMasterEndEdit), 2);
  EXPECT_EQ(host.CallCount(audioMasterGetTime), 2);
  EXPECT_TRUE(host.CallsOf(audioMasterGetTime).empty()) << "time queries are counted, not logged";
  double plain = 0;
  // The probe's range is -12 to 12 dB, so 0.75 gives -12 + 0.75 * 24 = 6. The tight tolerance
  // rules out a value merely rounded to the display's one decimal.
  ASSERT_TRUE(host.PlainOfNormalized(0, 0.75f, &plain));
  EXPECT_NEAR(plain, 6.0, 1e-6) << "linear display: the full precision of the range";
}

TEST(VstHostProbe, GuardZonesCatchAPlugInWritingPastItsBuffers)
{
  VstHost host;
  ASSERT_TRUE(host.Load(VORANDEL_PROBE_PLUGIN)) << host.Error();
  host.Open(44100.0, 64);
  host.Resume();
  host.ProcessFloat(64);
  EXPECT_EQ(host.GuardFaults(), 0);
  host.SetParam(1, 1.f); // "Overrun"
  // The buffers were opened for 64 frames, so a write just past frame 31 still hits ordinary data.
  host.ProcessFloat(32); // a short block: the write lands inside the buffer, not a fault
  EXPECT_EQ(host.GuardFaults(), 1) << "only the write before the start leaves the buffer";
  host.ProcessFloat(64);
  // Faults add up over the host's life: 1 from the short block, plus one at each end of the full
  // block.
  EXPECT_EQ(host.GuardFaults(), 3);
}

TEST(VstHostProbe, SetsPlainValuesThroughTheDisplayWhenThePlugInCannotParse)
{
  VstHost host;
  ASSERT_TRUE(host.Load(VORANDEL_PROBE_PLUGIN)) << host.Error();
  host.Open(44100.0, 64);
  const struct
  {
    const char* text;
    bool ok;
    const char* shown;  // display afterwards
    const char* reason; // part of the error
  } cases[] = {
    {"6", true, "6.0", ""},      {"-3.5", true, "-3.5", ""},  {"-12", true, "-12.0", ""},
    {" 12 ", true, "12.0", ""},  {"13", false, "12.0", "out of range (-12.0 .. 12.0 dB)"},
    {"loud", false, "12.0", "not a number"},
  };
  // The cases share one host and depend on their order: the refused entries must still show the
  // 12.0 that " 12 " set.
  for (const auto& c : cases)
  {
    std::string error;
    EXPECT_EQ(host.SetParamFromText(0, c.text, &error), c.ok) << c.text << ": " << error;
    EXPECT_EQ(host.ParamDisplay(0), c.shown) << c.text;
    EXPECT_NE(error.find(c.reason), std::string::npos) << error;
  }
  std::string error;
  EXPECT_TRUE(host.SetParamFromText(1, "on", &error)) << error;
  EXPECT_EQ(host.ParamDisplay(1), "on");
}

TEST(VstHostCallback, AnswersIdentityVersionAndCanDo)
{
  VstHost host;
  ASSERT_TRUE(host.Load(VORANDEL_PROBE_PLUGIN)) << host.Error();
  testhost::HostIdentity id;
  id.product = "REAPER64";
  id.vendorVersion = 60000;
  host.SetIdentity(id);
  AEffect* e = host.Effect();
  // Starts with other content, so the comparison below fails if the callback returns 1 without
  // writing the name.
  char text[256] = "junk";
  EXPECT_EQ(VstHost::HostCallback(e, audioMasterVersion, 0, 0, nullptr, 0.f), 2400);
  EXPECT_EQ(VstHost::HostCallback(e, audioMasterGetProductString, 0, 0, text, 0.f), 1);
  EXPECT_STREQ(text, "REAPER64");
  EXPECT_EQ(VstHost::HostCallback(e, audioMasterGetVendorVersion, 0, 0, nullptr, 0.f), 60000);
  char query[] = "sendVstTimeInfo";
  EXPECT_EQ(VstHost::HostCallback(e, audioMasterCanDo, 0, 0, query, 0.f), 1);
  // The trailing space makes this a different string. It must get 0, which shows that queries are
  // matched whole, and the log must keep it unaltered.
  char unknown[] = "sendVstTimeInfo ";
  EXPECT_EQ(VstHost::HostCallback(e, audioMasterCanDo, 0, 0, unknown, 0.f), 0);
  // The two sizes travel in the index and value arguments, and the log must keep them in those
  // places.
  EXPECT_EQ(VstHost::HostCallback(e, audioMasterSizeWindow, 456, 660, nullptr, 0.f), 1);
  const std::vector<HostCall> size = host.CallsOf(audioMasterSizeWindow);
  ASSERT_EQ(size.size(), 1u);
  EXPECT_EQ(size[0].index, 456);
  EXPECT_EQ(size[0].value, 660);
  ASSERT_EQ(host.CallsOf(audioMasterCanDo).size(), 2u);
  EXPECT_STREQ(host.CallsOf(audioMasterCanDo)[1].text, "sendVstTimeInfo ");
  EXPECT_EQ(VstHost::HostCallback(e, audioMasterGetCurrentProcessLevel, 0, 0, nullptr, 0.f),
            kVstProcessLevelUser) << "outside a block";
}

TEST(VstHostDebian, EqMasterGainDoublesEverySampleWithoutAllocating)
{
  SKIP_WITHOUT(kEqPlugin);
  VstHost host;
  ASSERT_TRUE(host.Load(kEqPlugin)) << host.Error();
  host.Open(44100.0, 512);
  std::string error;
  ASSERT_TRUE(host.SetParamFromText(host.FindParam("Master"), "6", &error)) << error;
  testhost::AllocationCounter counter;
  host.SetAllocationProbe(&counter);
  host.Resume();
  const std::vector<double> x = Noise(512 * 8, 0.1, 7);
  double maxErr = 0.0;
  // Reset after Resume() and after the noise vector is built, so only allocations from the
  // processing loop can count.
  testhost::AllocationCounter::Count() = 0;
  for (int b = 0; b < 8; ++b)
  {
    for (int i = 0; i < 512; ++i)
      host.FloatIn(0)[i] = host.FloatIn(1)[i] = float(x[size_t(b * 512 + i)]);
    host.ProcessFloat(512);
    // Input and output are compared at the same index, which works only because this plug-in has
    // no latency. An exact +6 dB is a factor of 1.9953, so a sample of 0.1 is off by about 0.0005,
    // inside the 2e-3 limit.
    for (int i = 0; i < 512; ++i)
      maxErr = std::max(maxErr, std::fabs(double(host.FloatOut(1)[i]) - 2.0 * x[size_t(b * 512 + i)]));
  }
  EXPECT_LT(maxErr, 2e-3) << "+6 dB on the master is a factor of 2";
  EXPECT_EQ(testhost::AllocationCounter::Count().load(), 0);
  EXPECT_EQ(host.GuardFaults(), 0);
}

TEST(VstHostDebian, LspEnumeratedDisplayTextsAreMatchedExactly)
{
  SKIP_WITHOUT(kDelayPlugin);
  // Declared before the host, so it is destroyed after it and covers the plug-in's loading, use
  // and unloading.
  ForeignLeaks leaks;
  VstHost host;
  ASSERT_TRUE(host.Load(kDelayPlugin)) << host.Error();
  host.Open(44100.0, 512);
  EXPECT_TRUE(host.Effect()->flags & effFlagsProgramChunks);
  const int mode = host.FindParam("mode");
  ASSERT_GE(mode, 0);
  std::string error;
  ASSERT_TRUE(host.SetParamFromText(mode, "Samples", &error)) << error;
  EXPECT_EQ(host.ParamDisplay(mode), "Samples");
  EXPECT_FALSE(host.SetParamFromText(mode, "Lightyears", &error));
  EXPECT_EQ(host.ParamDisplay(mode), "Samples") << "a refused value leaves the parameter alone";
  ASSERT_TRUE(host.SetParamFromText(host.FindParam("samp"), "100", &error)) << error;
  EXPECT_EQ(host.ParamDisplay(host.FindParam("samp")), "100");
  host.Close();
}

TEST(VstHostOurs, OpensAndDescribesItself)
{
  SKIP_WITHOUT(kOurPlugin);
  VstHost host;
  ASSERT_TRUE(host.Load(kOurPlugin)) << host.Error();
  AEffect* e = host.Effect();
  EXPECT_EQ(e->numInputs, 4);
  EXPECT_EQ(e->numOutputs, 2);
  EXPECT_EQ(e->numParams, 7);
  EXPECT_EQ(e->initialDelay, 2048);
  EXPECT_EQ(e->uniqueID, VstFourCC('T', 'm', 'z', 'q'));
  host.Open(44100.0, 512);
  EXPECT_EQ(host.EffectName(), "CW Vorandel");
  EXPECT_EQ(host.VendorString(), "Corvane");
  EXPECT_EQ(host.VendorVersion(), 50102);
  EXPECT_EQ(host.PluginVstVersion(), 2400);
  EXPECT_GE(host.CallCount(audioMasterGetProductString), 1) << "it identifies the host when opened";
  const char* names[] = {"Threshold", "DryWet", "ScGain", "Smooth", "Mode", "Gain", "Graph"};
  // The order matters as well as the names: parameters are addressed by index, as with index 2
  // (ScGain) below.
  for (int i = 0; i < 7; ++i)
    EXPECT_EQ(host.ParamName(i), names[i]);
  std::string error;
  EXPECT_TRUE(host.SetParamFromText(2, "3", &error)) << error;
  EXPECT_EQ(host.ParamDisplay(2), "3.0");
  // Out of range, so it must fail and leave the 3.0 set just before.
  EXPECT_FALSE(host.SetParamFromText(2, "61", &error));
  EXPECT_NE(error.find("out of range"), std::string::npos) << error;
  EXPECT_EQ(host.ParamDisplay(2), "3.0");
  host.Resume();
  // Four blocks of 512 make 2048 samples, no more than the reported delay. The run checks that the
  // double-precision path stays within its buffers, not what it sounds like.
  for (int b = 0; b < 4; ++b)
    host.ProcessDouble(512);
  EXPECT_EQ(host.GuardFaults(), 0);
}
