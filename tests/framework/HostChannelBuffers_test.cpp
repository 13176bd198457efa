// Gathering the plug-in base's connected host channels into sample buffer lists and
// scattering them back, and the channel-list helpers around it.
#include "framework/HostChannelBuffers.h"

#include "BaseTestPlug.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
constexpr int kFrames = 8;

// Host buffers for "2-2-2": four inputs (main L/R, side-chain L/R) and two outputs, each
// filled with its own values, and the pointer arrays the plug-in base hands over.
struct HostBlock
{
  // The vectors own the samples and the pointer arrays point into them, so the vectors must keep
  // their length once built, and a copied block would still point into the original.
  std::vector<double> in[4], out[2];
  double* inputs[4];
  double* outputs[2];

  HostBlock()
  {
    for (int c = 0; c < 4; ++c)
    {
      // Input c holds 100 * (c + 1) + i, so input 2 runs from 300 to 307 and a mixed-up channel or
      // sample shows in the values.
      for (int i = 0; i < kFrames; ++i) in[c].push_back(100.0 * (c + 1) + i);
      // Taken only after the filling, because push_back may move the storage.
      inputs[c] = in[c].data();
    }
    for (int c = 0; c < 2; ++c)
    {
      // Output 0 holds -1 and output 1 holds -2, values no input has, so an output left alone can
      // be told from a written one.
      out[c].assign(kFrames, -1.0 - c);
      outputs[c] = out[c].data();
    }
  }
};

std::vector<double> Values(const WDL_TypedBuf<double>& b) { return std::vector<double>(b.Get(), b.Get() + b.GetSize()); }

// The number of listed samples becomes the buffer's length, which the scattering test uses to
// build one that is too short.
WDL_TypedBuf<double> Buffer(const std::vector<double>& v)
{
  WDL_TypedBuf<double> b;
  b.Set(v.data(), int(v.size()));
  return b;
}

// Starts each test with four inputs and two outputs connected; a test then disconnects what it
// needs before gathering. The three lists belong to the fixture, so a second Gather() in the same
// test gets them back already filled.
struct Connected : public ::testing::Test
{
  BaseTestPlug plug;
  HostBlock host;
  ChannelBuffers mainIn, sideChainIn, out;

  Connected()
  {
    plug.ConnectInputChannels(0, 4, true);
    plug.ConnectOutputChannels(0, 2, true);
  }
  // The host's own pointer arrays go in, not copies, because gathering may null the second input
  // or output pointer and the tests look for that in host.inputs and host.outputs.
  void Gather() { DspUtils::GatherHostBuffers(&plug, host.inputs, host.outputs, kFrames, mainIn, sideChainIn, out); }
};

TEST_F(Connected, EveryConnectedChannelIsCopied)
{
  Gather();
  ASSERT_EQ(mainIn.size(), 2u);
  ASSERT_EQ(sideChainIn.size(), 2u);
  ASSERT_EQ(out.size(), 2u);
  EXPECT_EQ(Values(mainIn[0]), host.in[0]);
  EXPECT_EQ(Values(mainIn[1]), host.in[1]);
  EXPECT_EQ(Values(sideChainIn[0]), host.in[2]);
  EXPECT_EQ(Values(sideChainIn[1]), host.in[3]);
  EXPECT_EQ(Values(out[0]), host.out[0]);
  EXPECT_EQ(Values(out[1]), host.out[1]);
  EXPECT_EQ(host.inputs[1], host.in[1].data());
  EXPECT_EQ(host.outputs[1], host.out[1].data());
}

TEST_F(Connected, ListsPassedAgainKeepTheirBuffers)
{
  Gather();
  // Channel 1 stands for its whole list: an unchanged address after the second call shows that the
  // storage was reused.
  const double* before[3] = {mainIn[1].Get(), sideChainIn[1].Get(), out[1].Get()};
  // inputs[1] points into this vector, so the next gathering must bring 7.0 where the first one
  // brought 203.
  host.in[1][3] = 7.0;
  Gather();
  EXPECT_EQ(mainIn[1].Get(), before[0]);
  EXPECT_EQ(sideChainIn[1].Get(), before[1]);
  EXPECT_EQ(out[1].Get(), before[2]);
  EXPECT_EQ(mainIn[1][3], 7.0) << "the new block's samples";
  EXPECT_EQ(mainIn.size(), 2u) << "replaced, not appended";
}

TEST_F(Connected, UnconnectedAndMissingChannelsAreLeftOut)
{
  // No side-chain: the analyser then treats the side-chain as silent.
  plug.ConnectInputChannels(2, 2, false);
  Gather();
  EXPECT_TRUE(sideChainIn.empty());
  EXPECT_EQ(mainIn.size(), 2u);
  EXPECT_EQ(out.size(), 2u);

  // A side-chain that was connected and is gone in the next block empties the list.
  plug.ConnectInputChannels(2, 2, true);
  // Fills the list first, so that the empty list below can only come from the next gathering
  // clearing it.
  Gather();
  EXPECT_EQ(sideChainIn.size(), 2u);
  // Input 3 goes missing through a null pointer and input 2 through its connection, so both ways
  // of lacking a channel are covered at once.
  host.inputs[3] = nullptr;
  plug.ConnectInputChannels(2, 1, false);
  Gather();
  EXPECT_TRUE(sideChainIn.empty());
}

TEST_F(Connected, OneMainInputLeavesOneBufferAndNullsTheSecondPointer)
{
  plug.ConnectInputChannels(0, 1, false);
  Gather();
  ASSERT_EQ(mainIn.size(), 1u);
  // The list is packed: with input 0 off, index 0 holds input 1, so a buffer's index is not its
  // host channel.
  EXPECT_EQ(Values(mainIn[0]), host.in[1]);
  // The second pointer is nulled although input 0 is the one disconnected.
  EXPECT_EQ(host.inputs[1], nullptr);
  EXPECT_EQ(host.inputs[0], host.in[0].data());
}

TEST_F(Connected, OneOutputIsWrittenAlone)
{
  plug.ConnectOutputChannels(1, 1, false);
  Gather();
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(host.outputs[1], nullptr);
  // Eight samples to match kFrames, since scattering skips a buffer of another length.
  out[0] = Buffer({1, 2, 3, 4, 5, 6, 7, 8});
  DspUtils::ScatterHostBuffers(out, host.outputs, kFrames);
  EXPECT_EQ(host.out[0], (std::vector<double>{1, 2, 3, 4, 5, 6, 7, 8}));
  EXPECT_EQ(host.out[1], std::vector<double>(kFrames, -2.0));
}

// Gathering the inputs alone takes the same input channels and forgets the same pointers
// as the whole gathering, copies no output and counts the outputs it would have taken.
TEST(HostChannelBuffers, GatheringTheInputsAloneMatchesTheWholeGathering)
{
  // Each row gives the first channel and the number of channels to disconnect, for inputs and then
  // outputs; "no side-chain" drops inputs 2 and 3.
  const struct
  {
    const char* name;
    int firstInOff, inOff, firstOutOff, outOff;
  } cases[] = {
    {"everything connected", 0, 0, 0, 0},
    {"one main input", 0, 1, 0, 0},
    {"one output", 0, 0, 1, 1},
    {"no outputs", 0, 0, 0, 2},
    {"no side-chain", 2, 2, 0, 0},
  };
  for (const auto& c : cases)
  {
    BaseTestPlug plug;
    plug.ConnectInputChannels(0, 4, true);
    plug.ConnectOutputChannels(0, 2, true);
    // A count of 0 leaves that side fully connected.
    if (c.inOff) plug.ConnectInputChannels(c.firstInOff, c.inOff, false);
    if (c.outOff) plug.ConnectOutputChannels(c.firstOutOff, c.outOff, false);
    // Two blocks with equal samples, because gathering may null pointers in the arrays and the
    // first call would otherwise disturb the second.
    HostBlock whole, inputsOnly;
    ChannelBuffers mainIn, sideChainIn, out, mainIn2, sideChainIn2;
    DspUtils::GatherHostBuffers(&plug, whole.inputs, whole.outputs, kFrames, mainIn, sideChainIn, out);
    const int outCount =
      DspUtils::GatherHostInputs(&plug, inputsOnly.inputs, inputsOnly.outputs, kFrames, mainIn2, sideChainIn2);
    EXPECT_EQ(outCount, int(out.size())) << c.name;
    // The loops below index both lists by the size of the first, so a mismatch has to stop the
    // test here.
    ASSERT_EQ(mainIn2.size(), mainIn.size()) << c.name;
    ASSERT_EQ(sideChainIn2.size(), sideChainIn.size()) << c.name;
    for (size_t i = 0; i < mainIn.size(); ++i) EXPECT_EQ(Values(mainIn2[i]), Values(mainIn[i])) << c.name;
    for (size_t i = 0; i < sideChainIn.size(); ++i) EXPECT_EQ(Values(sideChainIn2[i]), Values(sideChainIn[i])) << c.name;
    // Only the null state is compared, as the two blocks have their own storage and so different
    // addresses.
    EXPECT_EQ(inputsOnly.inputs[1] == nullptr, whole.inputs[1] == nullptr) << c.name;
    EXPECT_EQ(inputsOnly.outputs[1] == nullptr, whole.outputs[1] == nullptr) << c.name;
  }
}

TEST(HostChannelBuffers, ScatterSkipsNullPointersAndBuffersOfTheWrongLength)
{
  HostBlock host;
  // The short buffer comes first to show that skipping it does not stop the one after it from
  // being written.
  ChannelBuffers buffers = {Buffer({1, 2, 3, 4, 5, 6, 7}), Buffer({9, 9, 9, 9, 9, 9, 9, 9})};
  DspUtils::ScatterHostBuffers(buffers, host.outputs, kFrames);
  EXPECT_EQ(host.out[0], std::vector<double>(kFrames, -1.0)) << "7 samples for a block of 8";
  EXPECT_EQ(host.out[1], std::vector<double>(kFrames, 9.0));
  // Only the pointer goes; the vector still holds the 9s, and a 5 among them would mean the write
  // happened anyway.
  host.outputs[1] = nullptr;
  buffers[1] = Buffer({5, 5, 5, 5, 5, 5, 5, 5});
  DspUtils::ScatterHostBuffers(buffers, host.outputs, kFrames);
  EXPECT_EQ(host.out[1], std::vector<double>(kFrames, 9.0));
}

TEST_F(Connected, BindingGivesThePointersGatheringWouldCopy)
{
  // With input 3 off, the side-chain pair keeps input 2 as channel0 and gets null for channel1.
  plug.ConnectInputChannels(3, 1, false);
  ChannelPointerPair m, s, o;
  DspUtils::BindHostChannels(&plug, host.inputs, host.outputs, m, s, o);
  EXPECT_EQ(m.channel0, host.in[0].data());
  EXPECT_EQ(m.channel1, host.in[1].data());
  EXPECT_EQ(s.channel0, host.in[2].data());
  EXPECT_EQ(s.channel1, nullptr);
  EXPECT_EQ(o.channel0, host.out[0].data());
  EXPECT_EQ(o.channel1, host.out[1].data());

  // The bound output pair points straight at the host's memory, so this copy reaches host.out with
  // no scattering step.
  DspUtils::CopyChannelPair(m, o, kFrames);
  EXPECT_EQ(host.out[0], host.in[0]);
  EXPECT_EQ(host.out[1], host.in[1]);
}

TEST(HostChannelBuffers, SilenceOfTwoChannelLists)
{
  // Silence is a matter of level, not of exact zeros: samples of 1e-16 in either sign still count
  // as silent.
  const WDL_TypedBuf<double> quiet = Buffer({0, 1e-16, -1e-16}), loud = Buffer({0, 0.5, 0}), empty;
  // A list without buffers is not silent, whereas a list holding one buffer without samples is;
  // callers must not treat the two alike.
  struct Case
  {
    ChannelBuffers a, b;
    bool silent;
  };
  const Case cases[] = {
    {{}, {quiet}, false},                    // an empty list
    {{quiet, loud}, {quiet}, true},           // channel 1 is tested only when both have it
    {{quiet, quiet}, {quiet, loud}, false},
    {{quiet, quiet}, {quiet, quiet}, true},
    {{empty}, {quiet}, true},                 // no samples count as silent
    {{loud}, {quiet}, false},
  };
  for (const Case& c : cases) EXPECT_EQ(DspUtils::AreBothSilent(c.a, c.b), c.silent);

  double q0[3] = {0, 1e-16, 0}, l0[3] = {0, 1e-3, 0};
  // l0 is loud, but the second pair has no channel1, so channel 1 is not tested at all.
  EXPECT_TRUE(DspUtils::AreBothSilentPairs({q0, l0}, {q0, nullptr}, 3));
  EXPECT_FALSE(DspUtils::AreBothSilentPairs({q0, l0}, {q0, q0}, 3));
  EXPECT_TRUE(DspUtils::AreBothSilentPairs({q0, l0}, {q0, q0}, 1)) << "only the first n samples";
  // A missing channel0 gives false even though the remaining arrays are quiet, just as an empty
  // list does.
  EXPECT_FALSE(DspUtils::AreBothSilentPairs({nullptr, q0}, {q0, q0}, 3));
}

TEST(HostChannelBuffers, MonoMixesOfChannelLists)
{
  ChannelBuffers one = {Buffer({1, 2})};
  DspUtils::MakeDualMono(one);
  ASSERT_EQ(one.size(), 2u);
  EXPECT_EQ(Values(one[0]), (std::vector<double>{1, 2}));
  EXPECT_EQ(Values(one[1]), (std::vector<double>{1, 2}));
  ChannelBuffers two = {Buffer({1, 3}), Buffer({3, 5})};
  DspUtils::MakeDualMono(two);
  // Two channels become their average in both: (1 + 3) / 2 = 2 and (3 + 5) / 2 = 4.
  EXPECT_EQ(Values(two[0]), (std::vector<double>{2, 4}));
  EXPECT_EQ(Values(two[1]), (std::vector<double>{2, 4}));
  ChannelBuffers three = {Buffer({1}), Buffer({2}), Buffer({3})};
  DspUtils::MakeDualMono(three);
  // Averaging the first two channels would have given 1.5, so the 1 shows that a list of three is
  // left alone.
  EXPECT_EQ(Values(three[0]), (std::vector<double>{1}));

  // 42 is a marker that no mix below produces; its survival shows that the output was not touched.
  WDL_TypedBuf<double> out = Buffer({42});
  DspUtils::MixChannelsToMono(out, three);
  EXPECT_EQ(Values(out), (std::vector<double>{42})) << "three channels: nothing";
  DspUtils::MixChannelsToMono(out, {Buffer({1, 3}), Buffer({3, 5})});
  EXPECT_EQ(Values(out), (std::vector<double>{2, 4}));
  // A single channel is copied at full level, and the output shrinks from two samples to one.
  DspUtils::MixChannelsToMono(out, {Buffer({7})});
  EXPECT_EQ(Values(out), (std::vector<double>{7}));

  const double l[2] = {1, 3}, r[2] = {3, 5};
  DspUtils::MixToMonoArrays(out, l, r, 2);
  EXPECT_EQ(Values(out), (std::vector<double>{2, 4}));
  // With one side missing the other is taken as it is, not halved.
  DspUtils::MixToMonoArrays(out, nullptr, r, 2);
  EXPECT_EQ(Values(out), (std::vector<double>{3, 5}));
  // With both sides missing the earlier result stays, including its length of 2 although 1 is
  // asked for.
  DspUtils::MixToMonoArrays(out, nullptr, nullptr, 1);
  EXPECT_EQ(Values(out), (std::vector<double>{3, 5}));
}

TEST(HostChannelBuffers, ChannelPickers)
{
  double a[1] = {1}, b[1] = {2}, o[1] = {0};
  double* inputs[2] = {a, nullptr};
  double* outputs[2] = {nullptr, o};
  // Both start non-null so that the failed pick is seen to clear them, even the input that was
  // available.
  double *in = a, *out = a;
  EXPECT_FALSE(DspUtils::PickChannelPointers(0, inputs, outputs, &in, &out));
  EXPECT_EQ(in, nullptr);
  EXPECT_EQ(out, nullptr);
  EXPECT_TRUE(DspUtils::PickChannelPointers(1, inputs, outputs, &in, &out));
  EXPECT_EQ(in, a) << "input 0 stands in for a missing input 1";
  EXPECT_EQ(out, o);
  inputs[0] = nullptr;
  // Output 1 exists, but with neither input 1 nor input 0 to read from the pick fails.
  EXPECT_FALSE(DspUtils::PickChannelPointers(1, inputs, outputs, &in, &out));
  inputs[1] = b;
  EXPECT_TRUE(DspUtils::PickChannelPointers(1, inputs, outputs, &in, &out));
  EXPECT_EQ(in, b);

  // "none" has no buffer at all, while emptyIn has one buffer without samples; both must be
  // refused as input.
  ChannelBuffers ins = {Buffer({1, 2})}, outs = {Buffer({0, 0}), Buffer({0, 0})}, none, emptyIn(1);
  double *inData = nullptr, *outData = nullptr;
  // The input list has one entry, so channel 1 reads from buffer 0 but still writes to output 1.
  EXPECT_TRUE(DspUtils::PickChannelData(1, ins, outs, &inData, &outData));
  EXPECT_EQ(inData, ins[0].Get());
  EXPECT_EQ(outData, outs[1].Get());
  // Index 2 is one past the last output; the input fallback does not help when the output is
  // missing.
  EXPECT_FALSE(DspUtils::PickChannelData(2, ins, outs, &inData, &outData));
  EXPECT_FALSE(DspUtils::PickChannelData(-1, ins, outs, &inData, &outData));
  EXPECT_FALSE(DspUtils::PickChannelData(0, none, outs, &inData, &outData));
  EXPECT_FALSE(DspUtils::PickChannelData(0, emptyIn, outs, &inData, &outData)) << "an empty input buffer";

  WDL_TypedBuf<double> *inBuf = nullptr, *outBuf = nullptr;
  // This form hands out addresses of the list elements themselves, so they hold only while the
  // lists are not resized.
  EXPECT_TRUE(DspUtils::PickChannelBuffers(1, ins, outs, &inBuf, &outBuf));
  EXPECT_EQ(inBuf, &ins[0]);
  EXPECT_EQ(outBuf, &outs[1]);
  EXPECT_FALSE(DspUtils::PickChannelBuffers(0, none, outs, &inBuf, &outBuf));
  EXPECT_FALSE(DspUtils::PickChannelBuffers(5, ins, outs, &inBuf, &outBuf));
}

TEST(HostChannelBuffers, LatencyForTheSampleRate)
{
  BaseTestPlug plug;
  plug.ApplyBlockSize(512);
  // The latency doubles at 88200, and 4096 is already eight whole blocks of 512, so nothing is
  // added.
  EXPECT_EQ(DspUtils::BlockAlignedLatency(&plug, 2048, 88200.0), 4096);
  EXPECT_EQ(DspUtils::BlockAlignedLatency(&plug, 2048, 48000.0), 2048);
  plug.ApplyBlockSize(1000);
  // 4096 is 904 short of five blocks of 1000, and the expected value is 4096 plus half that gap,
  // so the result need not be a multiple of the block size.
  EXPECT_EQ(DspUtils::BlockAlignedLatency(&plug, 2048, 88200.0), 4548);

  // At 44100 the third argument is used as given. At 88200 it is ignored and the latency comes
  // from 2048 and the block size of 1000 still set above, hence 4548 again.
  DspUtils::ApplyLatencyForRate(&plug, 2048, 1500, 44100.0);
  EXPECT_EQ(plug.GetLatency(), 1500);
  DspUtils::ApplyLatencyForRate(&plug, 2048, 1500, 88200.0);
  EXPECT_EQ(plug.GetLatency(), 4548);

  plug.StoreSampleRate(96000.0);
  EXPECT_EQ(DspUtils::RateFactor(&plug, 2048), 2.0);
  // Low rates are held at 1.0 rather than halved.
  plug.StoreSampleRate(22050.0);
  EXPECT_EQ(DspUtils::RateFactor(&plug, 100), 1.0);
  plug.StoreSampleRate(132300.0);
  EXPECT_EQ(DspUtils::RateFactor(&plug, 0), 3.0);
}

TEST(HostChannelBuffers, AnnouncingAParameterIsOneEditGesture)
{
  BaseTestPlug plug;
  plug.DefineVorandelParams();
  // Set as a plain value but reported in normalised form, 0.75.
  plug.GetParam(5)->SetPlainValue(6.0);
  DspUtils::AnnounceParamValue(&plug, 5);
  EXPECT_EQ(plug.events, (std::vector<std::string>{"begin 5", "report 5", "end 5"}));
  ASSERT_EQ(plug.reported.size(), 1u);
  EXPECT_DOUBLE_EQ(plug.reported[0], 0.75);

  RecordingEditor* editor = new RecordingEditor(456, 660);
  plug.AttachEditor(editor); // the plug-in base owns it from here
  // Drops whatever attaching recorded, so that the counts below belong to the announcement alone.
  editor->applied.clear();
  plug.events.clear();
  DspUtils::AnnounceParamValue(&plug, 5);
  ASSERT_EQ(editor->applied.size(), 1u);
  EXPECT_EQ(editor->applied[0].paramIdx, 5);
  EXPECT_TRUE(editor->applied[0].normalized);
  EXPECT_DOUBLE_EQ(editor->applied[0].value, 0.75);
  // The editor gets the value too, yet the host still sees one gesture and no second report.
  EXPECT_EQ(plug.events, (std::vector<std::string>{"begin 5", "report 5", "end 5"}));
}
} // namespace
