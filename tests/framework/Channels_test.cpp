// Channel configurations, connection, host buffer linking and block running.
#include "BaseTestPlug.h"

#include "framework/DelayLine.h"
#include "framework/HostIdentification.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
// Host buffers with guard zones before and after each channel: an overrun shows up as a
// changed guard value.
template <class T>
class GuardedBuffers
{
public:
  // Elements on each side of a channel. An overrun is noticed only if it lands within these 64.
  static constexpr int kGuard = 64;
  // A whole number that float and double both hold exactly, so the guard check can compare with !=
  // and no tolerance.
  static constexpr T kGuardValue = T(-777.0);

  GuardedBuffers(int nChannels, int nFrames) : mFrames(nFrames)
  {
    for (int c = 0; c < nChannels; ++c)
    {
      mStore.emplace_back(size_t(nFrames + 2 * kGuard), kGuardValue);
      // Only the frames are set to zero; the zones around them keep the guard value.
      for (int i = 0; i < nFrames; ++i) Data(c)[i] = T(0);
    }
    for (auto& s : mStore) mPtrs.push_back(s.data() + kGuard);
  }
  T* Data(int c) { return mStore[size_t(c)].data() + kGuard; }
  T** Ptrs() { return mPtrs.data(); }
  bool GuardsIntact() const
  {
    // Index i walks inwards from both ends at once. With 8 frames the store has 136 elements, and
    // the loop checks 0..63 and 135 down to 72.
    for (const auto& s : mStore)
      for (int i = 0; i < kGuard; ++i)
        if (s[size_t(i)] != kGuardValue || s[s.size() - 1 - size_t(i)] != kGuardValue) return false;
    return true;
  }

private:
  int mFrames;
  std::vector<std::vector<T>> mStore;
  // These point into mStore, so a copied object would still hand out the original's buffers.
  std::vector<T*> mPtrs;
};

// What the wrapper does at construction: every channel connected, 1024-sample blocks.
void ConnectAll(BaseTestPlug& plug, int blockSize = 1024)
{
  // ApplyBlockSize resizes the scratch buffer of every channel but repoints only the slots of
  // disconnected ones, so the connections are set first.
  plug.ConnectInputChannels(0, plug.NInChannels(), true);
  plug.ConnectOutputChannels(0, plug.NOutChannels(), true);
  plug.ApplyBlockSize(blockSize);
}
} // namespace

// A configuration reads inputs-outputs-side-chain, and a space separates alternatives. The
// side-chain is added to the inputs: "1-1-1" has two. Across alternatives the plug-in gets the
// largest count of each kind, so "1-1-1 2-2" ends with 2 inputs, 2 outputs and 1 side-chain
// channel.
TEST(Channels, ParsesChannelStrings)
{
  struct Cfg
  {
    int in, out, sc;
  };
  struct Case
  {
    const char* io;
    std::vector<Cfg> configs;
    int nIn, nOut, nSc;
  } cases[] = {
    {"2-2-2", {{4, 2, 2}}, 4, 2, 2},
    {"2-2", {{2, 2, 0}}, 2, 2, 0},
    {"1-1 2-2", {{1, 1, 0}, {2, 2, 0}}, 2, 2, 0},
    {"1-1-1 2-2", {{2, 1, 1}, {2, 2, 0}}, 2, 2, 1},
    {"2", {{2, 0, 0}}, 2, 0, 0},
    {"", {{0, 0, 0}}, 0, 0, 0},
    {"-3-2", {{0, 2, 0}}, 0, 2, 0},          // a negative count is refused as 0
    {"2--5", {{2, 0, 0}}, 2, 0, 0},
    {"99999-2", {{1024, 2, 0}}, 1024, 2, 0}, // absurd counts are capped
  };
  for (const Case& c : cases)
  {
    BaseTestPlug plug(c.io, 0, 0);
    // Stops here on a wrong count, because the loop below would otherwise dereference
    // configurations that do not exist.
    ASSERT_EQ(plug.NIoConfigs(), int(c.configs.size())) << c.io;
    for (size_t i = 0; i < c.configs.size(); ++i)
    {
      const IoConfiguration* cfg = plug.GetIoConfig(int(i));
      EXPECT_EQ(cfg->mInputs, c.configs[i].in) << c.io;
      EXPECT_EQ(cfg->mOutputs, c.configs[i].out) << c.io;
      EXPECT_EQ(cfg->mSideChainInputs, c.configs[i].sc) << c.io;
    }
    EXPECT_EQ(plug.NInChannels(), c.nIn) << c.io;
    EXPECT_EQ(plug.NOutChannels(), c.nOut) << c.io;
    EXPECT_EQ(plug.NSideChainChannels(), c.nSc) << c.io;
    for (int i = 0; i < plug.NInChannels(); ++i)
    {
      // Parsing creates the channels but connects none; that is left to the wrapper. Each
      // channel's slot is its own entry in the pointer array the block receives.
      EXPECT_FALSE(plug.GetInputChannel(i)->mConnected);
      EXPECT_EQ(plug.GetInputChannel(i)->mSlot, plug.GetInputPointers() + i);
    }
  }
}

// A count of -1 matches anything. Both counts must fit the same configuration: with "1-1 2-2", 2
// in and 1 out is illegal although each number occurs in the string. For "2-2-2" the inputs
// include the side-chain, so 4 is legal and 2 is not.
TEST(Channels, LegalIO)
{
  struct Case
  {
    const char* io;
    int in, out;
    bool legal;
  } cases[] = {
    {"2-2-2", 1, -1, false}, {"2-2-2", 4, 2, true},  {"2-2-2", -1, 2, true},
    {"2-2-2", 2, 2, false},  {"2-2-2", -1, -1, true}, {"1-1 2-2", 1, -1, true},
    {"1-1 2-2", 2, 1, false}, {"1-1 2-2", 2, 2, true},
  };
  for (const Case& c : cases)
  {
    BaseTestPlug plug(c.io, 0, 0);
    EXPECT_EQ(plug.LegalIO(c.in, c.out), c.legal) << c.io << " " << c.in << " " << c.out;
  }
}

TEST(Channels, Labels)
{
  BaseTestPlug plug;
  plug.AssignChannelLabels();
  const char* in[] = {"main input L", "main input R", "sc input L", "sc input R"};
  for (int i = 0; i < 4; ++i) EXPECT_STREQ(plug.InputLabel(i), in[i]);
  EXPECT_STREQ(plug.OutputLabel(0), "output L");
  EXPECT_STREQ(plug.OutputLabel(1), "output R");
  EXPECT_STREQ(plug.InputLabel(4), "");
  EXPECT_STREQ(plug.InputBusLabel(0), ""); // VST2 labels channels, not buses

  // A group of one channel gets no L or R suffix.
  BaseTestPlug mono("1-1-1", 0, 0);
  mono.AssignChannelLabels();
  EXPECT_STREQ(mono.InputLabel(0), "main input");
  EXPECT_STREQ(mono.InputLabel(1), "sc input");
  EXPECT_STREQ(mono.OutputLabel(0), "output");

  // For AU the labels go to buses instead: the channel labels stay empty, and the main input and
  // the side-chain are one bus each.
  BaseTestPlug au("2-2-2", 0, 0, kApiAU);
  au.AssignChannelLabels();
  EXPECT_STREQ(au.InputLabel(0), "");
  EXPECT_STREQ(au.InputBusLabel(0), "main input");
  EXPECT_STREQ(au.InputBusLabel(1), "sc input");
  EXPECT_STREQ(au.OutputBusLabel(0), "output");
  au.SetInputBusLabel(1, "key");
  // There are two input buses, so index 2 is ignored and nothing is stored.
  au.SetInputBusLabel(2, "ignored");
  EXPECT_STREQ(au.InputBusLabel(1), "key");
  EXPECT_STREQ(au.InputBusLabel(2), "");

  // Indices outside the channels are ignored on both sides, while a valid one replaces the
  // assigned label.
  plug.SetInputLabel(9, "nothing");
  plug.SetOutputLabel(-1, "nothing");
  plug.SetOutputLabel(1, "right");
  EXPECT_STREQ(plug.OutputLabel(1), "right");
}

TEST(Channels, ConnectRangesAreCut)
{
  BaseTestPlug plug;
  ConnectAll(plug);
  plug.ConnectInputChannels(3, 100, false); // cut at the last channel
  EXPECT_TRUE(plug.InputIsConnected(2));
  EXPECT_FALSE(plug.InputIsConnected(3));
  // Were the start cut to 0 instead, this call would disconnect inputs 0 and 1, which the checks
  // below expect to be connected still.
  plug.ConnectInputChannels(-2, 4, false); // a negative first channel is refused
  plug.ConnectInputChannels(1, 0, false);
  plug.ConnectInputChannels(1, -3, false);
  EXPECT_TRUE(plug.InputIsConnected(0));
  EXPECT_TRUE(plug.InputIsConnected(1));
  // Indices past either end answer false and read nothing.
  EXPECT_FALSE(plug.InputIsConnected(4));
  EXPECT_FALSE(plug.InputIsConnected(-1));
  EXPECT_FALSE(plug.OutputIsConnected(2));

  plug.RestrictToStereo();
  // Input 2 is the one that shows the effect here, since input 3 was already disconnected above.
  EXPECT_FALSE(plug.InputIsConnected(2));
  EXPECT_FALSE(plug.InputIsConnected(3));
  EXPECT_TRUE(plug.OutputIsConnected(0));
  EXPECT_TRUE(plug.OutputIsConnected(1));
}

TEST(Channels, LinkTakesOneHostPointerPerConnectedChannel)
{
  BaseTestPlug plug;
  ConnectAll(plug);
  // A stereo input arrangement disconnects the side-chain.
  plug.ConnectInputChannels(0, 2, true);
  plug.ConnectInputChannels(2, 2, false);
  double host[4][16] = {};
  double* hostPtrs[4] = {host[0], host[1], host[2], host[3]};
  plug.LinkInputBuffers(0, 4, hostPtrs);
  double** in = plug.GetInputPointers();
  // The host's array is consumed in order by the connected channels only. Inputs 0 and 1 take its
  // first two entries; inputs 2 and 3 read their own scratch buffers, and the last two host
  // pointers stay unused.
  EXPECT_EQ(in[0], host[0]);
  EXPECT_EQ(in[1], host[1]);
  EXPECT_EQ(in[2], plug.GetInputChannel(2)->mScratch.Get());
  EXPECT_EQ(in[3], plug.GetInputChannel(3)->mScratch.Get());
  EXPECT_FALSE(plug.InputIsConnected(2));

  // With input 0 disconnected, input 1 takes the first host pointer.
  plug.ConnectInputChannels(0, 1, false);
  plug.LinkInputBuffers(0, 4, hostPtrs);
  EXPECT_EQ(in[0], plug.GetInputChannel(0)->mScratch.Get());
  // The host packs its array by active channel, so the first pointer belongs to the first
  // connected input, whatever its index.
  EXPECT_EQ(in[1], host[0]);

  // The input buffers serve as outputs here because only addresses are compared; no block runs.
  plug.LinkOutputBuffers(0, 2, hostPtrs);
  EXPECT_EQ(plug.GetOutputPointers()[0], host[0]);
  EXPECT_EQ(plug.GetOutputPointers()[1], host[1]);
}

TEST(Channels, ChannelDisconnectedAfterFloatBlocksReadsSilence)
{
  // The float path converts into the scratch buffers that a disconnected channel reads:
  // once disconnected, the channel must not replay the last block it carried.
  for (bool useFloatAfter : {true, false})
  {
    BaseTestPlug plug("2-2", 0, 0);
    ConnectAll(plug, 16);
    GuardedBuffers<float> in(2, 16), out(2, 16);
    for (int i = 0; i < 16; ++i) in.Data(0)[i] = in.Data(1)[i] = 0.5f;
    plug.LinkInputBuffersFloat(0, 2, in.Ptrs(), 16);
    plug.LinkOutputBuffersFloat(0, 2, out.Ptrs());
    plug.RunFloatBlock(16);
    // Proves that channel 1 really carried 0.5 in the first block. Without that, the silence
    // checked later would mean nothing.
    ASSERT_EQ(out.Data(1)[3], 0.5f);

    plug.ConnectInputChannels(1, 1, false); // the host takes the second input away
    // The array now has a single entry while two channels are linked, so linking must not read a
    // pointer for the disconnected channel.
    GuardedBuffers<float> in1(1, 16);
    for (int i = 0; i < 16; ++i) in1.Data(0)[i] = 0.25f;
    GuardedBuffers<double> dout(2, 16);
    if (useFloatAfter)
    {
      plug.LinkInputBuffersFloat(0, 2, in1.Ptrs(), 16);
      plug.LinkOutputBuffersFloat(0, 2, out.Ptrs());
      plug.RunFloatBlock(16);
    }
    else
    {
      GuardedBuffers<double> din(1, 16);
      for (int i = 0; i < 16; ++i) din.Data(0)[i] = 0.25;
      plug.LinkInputBuffers(0, 2, din.Ptrs());
      plug.LinkOutputBuffers(0, 2, dout.Ptrs());
      plug.RunDoubleBlock(16);
    }
    for (int i = 0; i < 16; ++i)
    {
      // The result is read from whichever path ran. 0.25 on the left shows that the block really
      // ran with the new input, so the silence on the right is not just an idle plug-in.
      const double left = useFloatAfter ? double(out.Data(0)[i]) : dout.Data(0)[i];
      const double right = useFloatAfter ? double(out.Data(1)[i]) : dout.Data(1)[i];
      ASSERT_EQ(left, 0.25) << useFloatAfter << " " << i;
      ASSERT_EQ(right, 0.0) << useFloatAfter << " " << i; // the base block copies input 1
    }
  }
}

TEST(Channels, ApplyBlockSizeRepointsOnlyDisconnectedSlots)
{
  BaseTestPlug plug;
  ConnectAll(plug);
  EXPECT_EQ(plug.GetBlockSize(), 1024);
  plug.ConnectInputChannels(2, 2, false);
  std::vector<double> host(4096);
  // The null entries are for the two disconnected inputs and must not be taken.
  double* hostPtrs[4] = {host.data(), host.data() + 1024, nullptr, nullptr};
  plug.LinkInputBuffers(0, 4, hostPtrs);

  plug.ApplyBlockSize(2048);
  EXPECT_EQ(plug.GetBlockSize(), 2048);
  double** in = plug.GetInputPointers();
  EXPECT_EQ(in[0], host.data()); // connected: still the host's buffer
  EXPECT_EQ(in[1], host.data() + 1024);
  for (int c = 2; c < 4; ++c)
  {
    const InputChannelState* ch = plug.GetInputChannel(c);
    // Scratch buffers grow to the new size and are cleared, and since they may have moved, the
    // disconnected slots have to point at the new storage.
    EXPECT_EQ(ch->mScratch.GetSize(), 2048);
    EXPECT_EQ(in[c], ch->mScratch.Get());
    for (int i = 0; i < 2048; ++i) ASSERT_EQ(ch->mScratch.Get()[i], 0.0);
  }
  // Connected channels get resized scratch as well, because the float path converts through it.
  for (int c = 0; c < 2; ++c) EXPECT_EQ(plug.GetOutputChannel(c)->mScratch.GetSize(), 2048);

  // Sizes a host must never announce are refused and change nothing.
  for (int bad : {0, -1, -1024, 1 << 30})
  {
    plug.ApplyBlockSize(bad);
    EXPECT_EQ(plug.GetBlockSize(), 2048) << bad;
    EXPECT_EQ(plug.GetInputChannel(2)->mScratch.GetSize(), 2048) << bad;
  }
}

TEST(Channels, FloatBlockConvertsOnlyConnectedOutputs)
{
  BaseTestPlug plug("2-2-2", 0, 0);
  ConnectAll(plug, 64);
  plug.ConnectOutputChannels(1, 1, false);
  GuardedBuffers<float> in(4, 32), out(2, 32);
  for (int i = 0; i < 32; ++i)
  {
    // Multiples of 0.25 are exact in float and double, so the round trip through the double
    // scratch can be compared without a tolerance.
    in.Data(0)[i] = 0.25f * float(i);
    in.Data(1)[i] = -0.5f;
    // A marker no processed sample equals, so an unwritten output can be told from a written one.
    out.Data(0)[i] = 9.0f;
    out.Data(1)[i] = 9.0f;
  }
  plug.LinkInputBuffersFloat(0, 4, in.Ptrs(), 32);
  plug.LinkOutputBuffersFloat(0, 2, out.Ptrs());
  // Linking converted the inputs into the scratch buffers.
  EXPECT_EQ(plug.GetInputPointers()[0], plug.GetInputChannel(0)->mScratch.Get());
  // Frame 5 carries 0.25 * 5 = 1.25, now as a double.
  EXPECT_EQ(plug.GetInputPointers()[0][5], 1.25);
  plug.RunFloatBlock(32);
  for (int i = 0; i < 32; ++i)
  {
    EXPECT_EQ(out.Data(0)[i], 0.25f * float(i));
    EXPECT_EQ(out.Data(1)[i], 9.0f); // disconnected: the host's buffer is not written
  }
  EXPECT_TRUE(in.GuardsIntact());
  EXPECT_TRUE(out.GuardsIntact());
}

TEST(Channels, AccumulatingBlockAdds)
{
  BaseTestPlug plug("2-2-2", 0, 0);
  ConnectAll(plug, 64);
  GuardedBuffers<float> in(4, 16), out(2, 16);
  for (int c = 0; c < 2; ++c)
    for (int i = 0; i < 16; ++i)
    {
      in.Data(c)[i] = 0.5f;
      out.Data(c)[i] = 0.25f;
    }
  plug.LinkInputBuffersFloat(0, 4, in.Ptrs(), 16);
  plug.LinkOutputBuffersFloat(0, 2, out.Ptrs());
  plug.RunFloatBlockAdding(16);
  for (int c = 0; c < 2; ++c)
    for (int i = 0; i < 16; ++i) EXPECT_EQ(out.Data(c)[i], 0.75f);
  EXPECT_TRUE(out.GuardsIntact());
}

TEST(Channels, SkippedFloatBlockWritesSilence)
{
  BaseTestPlug plug("2-2-2", 0, 0);
  ConnectAll(plug, 64);
  GuardedBuffers<float> in(4, 64), out(2, 64);
  // The inputs are silent, so the base copies zeros and the offset turns them into ones. That
  // leaves a block in the scratch outputs which the second run must not repeat.
  plug.offsetOutput = 1.0; // the first block writes ones
  plug.LinkInputBuffersFloat(0, 4, in.Ptrs(), 64);
  plug.LinkOutputBuffersFloat(0, 2, out.Ptrs());
  plug.RunFloatBlock(64);
  ASSERT_EQ(out.Data(1)[10], 1.0f);

  plug.skipProcessing = true; // the plug-in leaves its outputs alone this block
  plug.LinkInputBuffersFloat(0, 4, in.Ptrs(), 64);
  plug.LinkOutputBuffersFloat(0, 2, out.Ptrs());
  plug.RunFloatBlock(64);
  // The outputs have to be cleared before the plug-in is called; otherwise the ones of the
  // previous block would be converted and played again.
  for (int c = 0; c < 2; ++c)
    for (int i = 0; i < 64; ++i) ASSERT_EQ(out.Data(c)[i], 0.0f) << c << " " << i;
}

TEST(Channels, LongHostBlocksRunInPieces)
{
  // Blocks of 64 announced; the host passes 200 frames. Every piece is at most 64 frames
  // and the result is the same as one long block.
  for (bool useFloat : {true, false})
  {
    BaseTestPlug plug("2-2-2", 0, 0);
    ConnectAll(plug, 64);
    plug.ConnectInputChannels(2, 2, false); // disconnected slots are 64-sample scratch
    const int n = 200;
    GuardedBuffers<float> fin(4, n), fout(2, n);
    GuardedBuffers<double> din(4, n), dout(2, n);
    for (int c = 0; c < 4; ++c)
      for (int i = 0; i < n; ++i)
      {
        // Every value is unique to its channel and frame, and whole numbers up to 3199 are exact
        // in float. A piece that starts at the wrong offset shows up as a wrong number.
        fin.Data(c)[i] = float(c * 1000 + i);
        din.Data(c)[i] = double(c * 1000 + i);
      }
    if (useFloat)
    {
      plug.LinkInputBuffersFloat(0, 4, fin.Ptrs(), n);
      plug.LinkOutputBuffersFloat(0, 2, fout.Ptrs());
      plug.RunFloatBlock(n);
    }
    else
    {
      plug.LinkInputBuffers(0, 4, din.Ptrs());
      plug.LinkOutputBuffers(0, 2, dout.Ptrs());
      plug.RunDoubleBlock(n);
    }
    // 200 frames run as 64 + 64 + 64 + 8, so the last piece is shorter than the others.
    EXPECT_EQ(plug.blocks, 4);
    EXPECT_EQ(plug.maxFrames, 64);
    for (int c = 0; c < 2; ++c)
      for (int i = 0; i < n; ++i)
      {
        const double got = useFloat ? double(fout.Data(c)[i]) : dout.Data(c)[i];
        ASSERT_EQ(got, double(c * 1000 + i)) << useFloat << " ch " << c << " frame " << i;
      }
    EXPECT_TRUE(fin.GuardsIntact());
    EXPECT_TRUE(fout.GuardsIntact());
    EXPECT_TRUE(din.GuardsIntact());
    EXPECT_TRUE(dout.GuardsIntact());
    // The scratch buffers must not have grown to fit the long block, since the division into
    // pieces is what keeps it within them.
    for (int c = 2; c < 4; ++c) EXPECT_EQ(plug.GetInputChannel(c)->mScratch.GetSize(), 64);
  }
}

TEST(Channels, EmptyOrNegativeBlocksDoNothing)
{
  BaseTestPlug plug("2-2-2", 0, 0);
  ConnectAll(plug, 64);
  GuardedBuffers<float> in(4, 8), out(2, 8);
  // Linking with no frames must convert nothing yet still leave the channels usable by the calls
  // that follow.
  plug.LinkInputBuffersFloat(0, 4, in.Ptrs(), 0);
  plug.LinkOutputBuffersFloat(0, 2, out.Ptrs());
  plug.RunFloatBlock(0);
  plug.RunFloatBlock(-5);
  plug.RunFloatBlockAdding(-5);
  plug.RunDoubleBlock(-1);
  // The plug-in's block is not called at all, not even with a count of zero.
  EXPECT_EQ(plug.blocks, 0);
  EXPECT_TRUE(out.GuardsIntact());
}

TEST(Channels, MirroredSideChainInLogicOnly)
{
  for (const char* host : {"Logic Pro X", "REAPER64"})
  {
    BaseTestPlug plug("2-2-2", 0, 0);
    plug.SetHost(host, 0);
    // Derived from the recognised host, so the same checks below expect opposite results for the
    // two names.
    const bool logic = plug.IdentifyHost() == kHostLogic;
    ConnectAll(plug, 64);
    GuardedBuffers<double> in(4, 32);
    for (int i = 0; i < 32; ++i)
    {
      // Inputs 2 and 3 carry exact copies of 0 and 1, as if the host fed the main signal into the
      // side-chain.
      in.Data(0)[i] = in.Data(2)[i] = std::sin(0.1 * i);
      in.Data(1)[i] = in.Data(3)[i] = std::cos(0.1 * i);
    }
    plug.LinkInputBuffers(0, 4, in.Ptrs());
    plug.DetectMirroredSideChain(32);
    // In Logic an identical side-chain counts as absent and its channels are disconnected; for the
    // other host the same signal stays connected.
    EXPECT_EQ(plug.InputIsConnected(2), !logic) << host;
    EXPECT_EQ(plug.InputIsConnected(3), !logic) << host;
    EXPECT_TRUE(plug.InputIsConnected(0));

    // One differing sample brings channel 2 back; channel 3 stays mirrored.
    in.Data(2)[31] += 1e-9;
    // The buffers are not linked again in between, so detection has to reconsider a channel that
    // it disconnected itself.
    plug.DetectMirroredSideChain(32);
    EXPECT_TRUE(plug.InputIsConnected(2)) << host;
    EXPECT_EQ(plug.InputIsConnected(3), !logic) << host;
  }
}

TEST(Channels, PassThroughAndDelayLine)
{
  BaseTestPlug plug("1-2", 0, 0);
  double in0[4] = {1, 2, 3, 4};
  double out[2][4] = {};
  double* ins[1] = {in0};
  double* outs[2] = {out[0], out[1]};
  plug.CopyInputsToOutputs(ins, outs, 4);
  for (int i = 0; i < 4; ++i)
  {
    EXPECT_EQ(out[0][i], in0[i]);
    EXPECT_EQ(out[1][i], in0[i]); // outputs beyond the inputs take input 0
  }
  BaseTestPlug noInputs("0-1", 0, 0);
  // A leftover value, to show that the output is cleared when there is no input to copy. The null
  // input array is fine because there is no channel to read.
  out[0][0] = 5;
  noInputs.CopyInputsToOutputs(nullptr, outs, 4);
  EXPECT_EQ(out[0][0], 0.0);

  // Write at the position, read one past it: a length of L delays by L - 1 frames (L >= 2).
  DelayLine delay(1, 2);
  // Three frames of memory give a delay of two. Frame 0 writes 1 at position 0, and frame 2 writes
  // at position 2 and reads the next one, which wraps round to 0 and returns that 1.
  delay.SetLength(3);
  double x[6] = {1, 2, 3, 4, 5, 6};
  double y[2][6] = {};
  double* xs[1] = {x};
  double* ys[2] = {y[0], y[1]};
  delay.Process(xs, ys, 6);
  const double expected[6] = {0, 0, 1, 2, 3, 4};
  for (int i = 0; i < 6; ++i)
  {
    EXPECT_EQ(y[0][i], expected[i]) << i;
    // The line has one input and two outputs, so the second output repeats the only input.
    EXPECT_EQ(y[1][i], expected[i]) << i;
  }
}

TEST(Channels, NullHostArraysLinkSilence)
{
  BaseTestPlug plug("2-2-2", 0, 0);
  ConnectAll(plug, 64);
  // Makes the plug-in try to write to its outputs, so a null pointer would be noticed.
  plug.offsetOutput = 0.5;
  plug.LinkInputBuffersFloat(0, 4, nullptr, 16);
  plug.LinkOutputBuffersFloat(0, 2, nullptr);
  plug.RunFloatBlock(16); // nothing to write into; must not crash
  // The block still runs, so the plug-in's own state keeps moving even when the host gives no
  // buffers.
  EXPECT_EQ(plug.blocks, 1);
  EXPECT_EQ(plug.GetInputPointers()[0][3], 0.0);

  plug.LinkInputBuffers(0, 4, nullptr);
  plug.LinkOutputBuffers(0, 2, nullptr);
  plug.RunDoubleBlock(16);
  // On the double path the slot holds the host's pointer itself, so the plug-in can meet a null
  // output and must check each one before writing.
  EXPECT_EQ(plug.GetOutputPointers()[0], nullptr);
}
