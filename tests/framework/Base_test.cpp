// The plug-in base: identity, parameters from the editor, the editor link and transport.
#include "BaseTestPlug.h"

#include "framework/HostIdentification.h"
#include "framework/MidiMessages.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

// Pins the state of an instance that no host or wrapper has touched yet. The latency of 2048 and
// the two codes come from the BaseTestPlug constructor; the sample rate of 44100 and block size of
// 0 are the base's own starting values.
TEST(IPlugBase, ConstructionDefaults)
{
  BaseTestPlug plug;
  EXPECT_STREQ(plug.EffectName(), "CW Vorandel");
  EXPECT_STREQ(plug.ProductName(), "");
  EXPECT_STREQ(plug.MakerName(), "Corvane");
  EXPECT_EQ(plug.UniqueId(), FourCC("Tmzq"));
  EXPECT_EQ(plug.MakerId(), FourCC("CwVn"));
  EXPECT_EQ(plug.StoredHostKind(), -1);
  EXPECT_EQ(plug.IdentifyHost(), -1); // the base never asks a host
  EXPECT_EQ(plug.StoredHostVersion(), 0);
  EXPECT_EQ(plug.GetSampleRate(), 44100.0);
  EXPECT_EQ(plug.GetBlockSize(), 0);
  EXPECT_EQ(plug.GetLatency(), 2048);
  EXPECT_EQ(plug.GetTailSize(), 0);
  EXPECT_EQ(plug.GetCurrentPresetIdx(), 0);
  EXPECT_EQ(plug.GetGUI(), nullptr);
  EXPECT_TRUE(plug.IsEditorResizing());
  ASSERT_EQ(plug.NParams(), 7);
  // Indices run from 0 to 6, so 7 is the first one past the end; both ends answer null instead of
  // reading outside the list.
  EXPECT_EQ(plug.GetParam(7), nullptr);
  EXPECT_EQ(plug.GetParam(-1), nullptr);
  // Default parameters until the plug-in defines them.
  EXPECT_EQ(plug.GetParam(3)->Type(), IParam::kTypeNone);
  EXPECT_EQ(plug.GetParam(3)->Maximum(), 1.0);
  // An assertion that stops the test, because the next lines dereference slot 0.
  ASSERT_EQ(plug.NPresets(), 1);
  EXPECT_FALSE(plug.GetPreset(0)->mInitialized);
  EXPECT_STREQ(plug.PresetName(0), "empty");
  EXPECT_EQ(plug.GetPreset(0)->mChunk.Size(), 0);
}

TEST(IPlugBase, NamesAreCutToTheirFields)
{
  // Far longer than the limit, so a copy without a bound would run well past the field.
  const std::string longName(300, 'n');
  // The base copies at most 127 characters of each name.
  class LongNames : public IPlugBase
  {
  public:
    // Implements the host-facing operations with empty bodies because BaseTestPlug fixes its names
    // and cannot take long ones. It also passes a null channel string and no parameters or
    // presets, which the checks at the end of the test use.
    explicit LongNames(const char* n)
      : IPlugBase(0, nullptr, 0, n, n, n, 0, 0, 0, 0, false, false, false, kApiVST2) {}
    void BeforeEditorResize() override {}
    void BeginParamEdit(int) override {}
    void ReportParamChange(int, double) override {}
    void EndParamEdit(int) override {}
    void ReportProgramChange() override {}
    int HostSamplePosition() override { return 0; }
    double HostTempo() override { return 0; }
    void HostTimeSignature(int*, int*) override {}
    bool ReadHostTime(HostTimeInfo*) override { return false; }
    void EditorResized(int, int) override {}
    bool SendMidiToHost(const TimedMidiMessage*) override { return false; }
  };
  LongNames plug(longName.c_str());
  EXPECT_EQ(std::string(plug.EffectName()), longName.substr(0, 127));
  EXPECT_EQ(std::string(plug.MakerName()), longName.substr(0, 127));
  // A null channel string gives no configuration and no channel.
  EXPECT_EQ(plug.NIoConfigs(), 0);
  EXPECT_EQ(plug.NInChannels(), 0);
  EXPECT_EQ(plug.GetInputPointers(), nullptr);
}

TEST(IPlugBase, VersionsAndApiNames)
{
  BaseTestPlug plug;
  // The packed form holds one byte for each part, the decimal form two decimal digits: 5 * 10000 +
  // 1 * 100 + 2 = 50102.
  EXPECT_EQ(plug.VersionNumber(false), 0x050102);
  EXPECT_EQ(plug.VersionNumber(true), 50102);
  char text[32];
  plug.VersionText(text);
  EXPECT_STREQ(text, "v5.1.2");
  // Parts above 9 show the difference between the two forms: the bytes 0x0A, 0x0B and 0x0C are 10,
  // 11 and 12, so the decimal form reads 101112 and not 0A0B0C.
  EXPECT_EQ(DecimalVersion(0x0A0B0C), 101112);
  int a, b, c;
  SplitVersion(0x0A0B0C, &a, &b, &c);
  // Joining the three parts again checks each of them and their order in one comparison.
  EXPECT_EQ(a * 10000 + b * 100 + c, 101112);
  FormatVersionText(0x0A0B0C, text);
  EXPECT_STREQ(text, "v10.11.12");
  EXPECT_STREQ(ArchitectureName(), "x64");

  const char* names[] = {"VST2", "VST3", "AU", "RTAS", "AAX", "Standalone", "", ""};
  // The last two kinds, 6 and -1, lie outside the named ones: the name is then empty, but ApiKind
  // still returns the number unchanged.
  const int kinds[] = {0, 1, 2, 3, 4, 5, 6, -1};
  for (int i = 0; i < 8; ++i)
  {
    BaseTestPlug p("2-2-2", 0, 0, kinds[i]);
    EXPECT_STREQ(p.ApiName(), names[i]) << kinds[i];
    EXPECT_EQ(p.ApiKind(), kinds[i]);
  }
}

TEST(IPlugBase, SetHostStoresKindAndVersion)
{
  BaseTestPlug plug;
  plug.SetHost("Logic Pro X", 0x0A0203);
  EXPECT_EQ(plug.StoredHostKind(), kHostLogic);
  // IdentifyHost answered -1 on a fresh instance; once a name has been set it returns the stored
  // kind.
  EXPECT_EQ(plug.IdentifyHost(), kHostLogic);
  EXPECT_EQ(plug.HostVersionNumber(false), 0x0A0203);
  EXPECT_EQ(plug.HostVersionNumber(true), 100203);
  char text[32];
  plug.HostVersionText(text);
  EXPECT_STREQ(text, "v10.2.3");
  // An empty name still overwrites the earlier kind, so the instance does not go on reporting
  // Logic.
  plug.SetHost("", 0);
  EXPECT_EQ(plug.StoredHostKind(), kHostUnknown);
}

TEST(IPlugBase, SetParameterFromGUIReportsUnroundedValueBeforeHandler)
{
  BaseTestPlug plug;
  plug.DefineVorandelParams();
  plug.SetParameterFromGUI(5, 0.52);
  EXPECT_DOUBLE_EQ(plug.GetParam(5)->Value(), -12.0 + 24.0 * 0.52); // doubles are not rounded
  EXPECT_NEAR(plug.GetParam(5)->Value(), 0.48, 1e-12);
  ASSERT_EQ(plug.reported.size(), 1u);
  EXPECT_EQ(plug.reported[0], 0.52);
  // The host hears the new value before the plug-in's handler runs. A handler that reports further
  // changes would otherwise reach the host ahead of the change that caused them.
  EXPECT_EQ(plug.events, (std::vector<std::string>{"report 5", "handle 5"}));

  // An int parameter is rounded, but the host still gets what the control gave.
  plug.SetParameterFromGUI(4, 0.7);
  // On the range 0..1, 0.7 rounds to 1, so the parameter and the reported value differ on purpose.
  EXPECT_EQ(plug.GetParam(4)->Value(), 1.0);
  EXPECT_EQ(plug.reported.back(), 0.7);
}

TEST(IPlugBase, NotifyAndReportAllParams)
{
  BaseTestPlug plug;
  plug.DefineVorandelParams();
  plug.NotifyAllParamsChanged();
  // Handlers run once for each parameter, in index order.
  EXPECT_EQ(plug.handled, (std::vector<int>{0, 1, 2, 3, 4, 5, 6}));
  plug.ReportAllParams();
  // The defaults in normalized form: Threshold sits at its minimum (0), DryWet at its maximum (1),
  // ScGain, Smooth and Gain in the middle of their ranges (0.5), and both int parameters at 0.
  // Exactly seven entries also prove that NotifyAllParamsChanged reported nothing to the host.
  EXPECT_EQ(plug.reported, (std::vector<double>{0.0, 1.0, 0.5, 0.5, 0.0, 0.5, 0.0}));
}

TEST(IPlugBase, AttachEditorPushesValuesAndTakesOwnership)
{
  // Declared outside the inner block so that it is still alive when the plug-in's destructor
  // deletes the editor and the count goes up.
  int deletions = 0;
  {
    BaseTestPlug plug;
    plug.DefineVorandelParams();
    // Attaching null is accepted and leaves the instance without an editor.
    plug.AttachEditor(nullptr);
    EXPECT_EQ(plug.GetGUI(), nullptr);

    auto* editor = new RecordingEditor(456, 660, &deletions);
    plug.AttachEditor(editor);
    EXPECT_EQ(plug.GetGUI(), editor);
    EXPECT_EQ(editor->allocations, 1);
    // Attaching pushes one value for each parameter. The size is asserted first because the loop
    // indexes the list.
    ASSERT_EQ(editor->applied.size(), 7u);
    for (int i = 0; i < 7; ++i)
    {
      EXPECT_EQ(editor->applied[size_t(i)].paramIdx, i);
      EXPECT_TRUE(editor->applied[size_t(i)].normalized);
      EXPECT_EQ(editor->applied[size_t(i)].value, plug.GetParam(i)->NormalizedValue());
    }

    // Cleared so that the next count covers only PushParamsToEditor.
    editor->applied.clear();
    plug.GetParam(1)->SetPlainValue(40.0);
    plug.PushParamsToEditor();
    ASSERT_EQ(editor->applied.size(), 7u);
    // Unlike attaching, this push sends plain values: the editor receives 40.0 with the flag off,
    // not 0.4.
    EXPECT_FALSE(editor->applied[1].normalized);
    EXPECT_EQ(editor->applied[1].value, 40.0);

    // Resizing to the current size does nothing; another size goes to the surface.
    plug.ResizeEditor(456, 660);
    EXPECT_EQ(plug.beforeResizes, 0);
    EXPECT_EQ(editor->sizeChanges, 0);
    plug.ResizeEditor(500, 660);
    // The plug-in is warned once before the surface changes, and the surface gets exactly one size
    // change.
    EXPECT_EQ(plug.beforeResizes, 1);
    EXPECT_EQ(editor->sizeChanges, 1);
    EXPECT_EQ(editor->Width(), 500);
    // Resizing keeps the same surface; it is not deleted and built again.
    EXPECT_EQ(deletions, 0);
  }
  EXPECT_EQ(deletions, 1); // the instance deletes its editor
}

TEST(IPlugBase, WatchTransportResetsOnEveryStart)
{
  BaseTestPlug plug;
  // A host without time information never causes a reset.
  for (int i = 0; i < 3; ++i) plug.WatchTransport();
  // Without an answer from the host the transport counts as stopped, which is why the first
  // running state further down is a start.
  EXPECT_EQ(plug.resets, 0);
  EXPECT_EQ(plug.timeQueries, 3);

  plug.hostGivesTime = true;
  // running x3, stopped x2, running x2, stopped: two starts.
  const bool running[] = {true, true, true, false, false, true, true, false};
  for (bool r : running)
  {
    // Only the step from stopped to running resets. In this sequence that happens at the first and
    // the sixth entry; the repeated running states add nothing.
    plug.hostTime.mTransportIsRunning = r;
    plug.WatchTransport();
  }
  EXPECT_EQ(plug.resets, 2);
}

TEST(IPlugBase, ResetInsideTheLockedBlockDoesNotDeadlock)
{
  // The audio thread holds the recursive mutex for the block; a transport start resets
  // inside it, and the reset locks the same mutex again.
  BaseTestPlug plug;
  plug.hostGivesTime = true;
  plug.hostTime.mTransportIsRunning = true;
  // The block runs on its own thread, as audio does in a host. If the mutex were not recursive,
  // the join below would hang instead of the test failing with a message.
  std::thread audio([&] {
    WDL_MutexLock lock(&plug.GetMutex());
    plug.WatchTransport();
  });
  audio.join();
  EXPECT_EQ(plug.resets, 1);
}

TEST(IPlugBase, TransportQueries)
{
  BaseTestPlug plug;
  EXPECT_FALSE(plug.HostTransportRunning());
  // Minus one stands for "no usable position", both without time information and for a value out
  // of bounds.
  EXPECT_EQ(plug.BoundedSamplePosition(), -1.0);
  // Last position starts at 0; without time the position reads as -1, which is behind.
  EXPECT_TRUE(plug.HostPositionWentBack());
  EXPECT_FALSE(plug.HostPositionWentBack()); // -1 after -1

  plug.hostGivesTime = true;
  plug.hostTime.mTransportIsRunning = true;
  plug.hostTime.mSamplePos = 1000.0;
  EXPECT_TRUE(plug.HostTransportRunning());
  // Each HostPositionWentBack call compares with the position of the call before and then stores
  // the new one. Here 1000 follows -1, so it moved forward; 500 after 1000 then counts as going
  // back.
  EXPECT_FALSE(plug.HostPositionWentBack());
  plug.hostTime.mSamplePos = 500.0;
  EXPECT_TRUE(plug.HostPositionWentBack());
  EXPECT_EQ(plug.BoundedSamplePosition(), 500.0);
  plug.hostTime.mSamplePos = 2e10;
  // A position of 2e10 samples is beyond the accepted bound and reads as if the host gave none.
  EXPECT_EQ(plug.BoundedSamplePosition(), -1.0);

  EXPECT_EQ(plug.SamplesPerBeat(), 0.0); // tempo 0
  plug.hostTempo = 120.0;
  // 44100 samples a second * 60 / 120 beats a minute = 22050. Tempo 0 above gives 0 instead of a
  // division by zero.
  EXPECT_DOUBLE_EQ(plug.SamplesPerBeat(), 22050.0);
}

TEST(IPlugBase, MillisecondsElapsedCountsFromConstruction)
{
  BaseTestPlug plug;
  EXPECT_FALSE(plug.MillisecondsElapsed(60000)); // the first call counts from construction
  EXPECT_FALSE(plug.MillisecondsElapsed(1000));  // twice within a second
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  // The sleep lasts at least 20 ms, so 5 ms have surely passed even on a fast machine. The 1000 ms
  // checks leave wide room for a slow one.
  EXPECT_TRUE(plug.MillisecondsElapsed(5));
  EXPECT_FALSE(plug.MillisecondsElapsed(1000)); // the mark moved with the last call
}

TEST(IPlugBase, BaseBlockCopiesAndZeroes)
{
  struct Case
  {
    const char* io;
    // The input count includes the side-chain, so "2-2-2" has four inputs.
    int nIn, nOut;
  } cases[] = {{"2-2-2", 4, 2}, {"1-2", 1, 2}, {"2-1", 2, 1}, {"0-2", 0, 2}};
  for (const Case& c : cases)
  {
    BaseTestPlug plug(c.io, 0, 0);
    ASSERT_EQ(plug.NInChannels(), c.nIn);
    ASSERT_EQ(plug.NOutChannels(), c.nOut);
    // Outputs start at 7 so that three results can be told apart: copied input, written silence
    // and a channel that was never touched.
    std::vector<std::vector<double>> in(4, std::vector<double>(8)), out(2, std::vector<double>(8, 7.0));
    double* inPtrs[4];
    double* outPtrs[2];
    for (int ch = 0; ch < 4; ++ch)
    {
      // Each sample names its own place: 103 is channel 1, frame 3. A swapped channel or shifted
      // frame therefore fails.
      for (int i = 0; i < 8; ++i) in[size_t(ch)][size_t(i)] = ch * 100 + i;
      inPtrs[ch] = in[size_t(ch)].data();
    }
    for (int ch = 0; ch < 2; ++ch) outPtrs[ch] = out[size_t(ch)].data();
    // The qualified call goes straight to the base's block and past the recording override.
    plug.IPlugBase::ProcessDoubleBlock(inPtrs, outPtrs, 8);
    // An output with an input of the same index takes its copy, and one without is filled with
    // zeros: in "1-2", output 1 is silent, and in "0-2" both are.
    for (int ch = 0; ch < c.nOut; ++ch)
      for (int i = 0; i < 8; ++i)
        EXPECT_EQ(out[size_t(ch)][size_t(i)], ch < c.nIn ? ch * 100 + i : 0.0) << c.io << " ch " << ch;
    for (int ch = c.nOut; ch < 2; ++ch) EXPECT_EQ(out[size_t(ch)][0], 7.0); // not an output
  }
}

TEST(IPlugBase, MidiToTheHost)
{
  BaseTestPlug plug;
  TimedMidiMessage msgs[3] = {};
  EXPECT_TRUE(plug.SendMidiMessages(msgs, 3));
  plug.midiAccepted = false;
  // One refusal by the host makes the whole send report failure.
  EXPECT_FALSE(plug.SendMidiMessages(msgs, 3));
  // With no messages nothing can be refused, so the result is true even though the host still
  // rejects MIDI, and the null pointer is not read.
  EXPECT_TRUE(plug.SendMidiMessages(nullptr, 0));
  // Starts non-empty to prove that the base clears the name when it has none to give.
  char name[16] = "x";
  EXPECT_FALSE(plug.NameMidiKey(60, name));
  EXPECT_STREQ(name, "");
}
