// The plug-in class: defines the seven parameters, owns the FFT engine with the gain
// analyser attached and the restart fade, and answers the framework's three calls into its
// subclass (reset, parameter change, one block of audio). In write mode it stores the gain
// the analyser computed into "Gain" after every block. The VST wrapper below it speaks to
// the host; this class never sees an opcode.
#pragma once

#include "dsp/DspTypes.h"
#include "dsp/SecureRestarter.h"
#include "framework/IPlugVST.h"
#include "platform/base/WDL_TypedBuf.h"
#include "plugin/VorandelParams.h"

#include <memory>

class FftProcessObj16;
class GraphControl10;
class IGraphicsMac;
class VorandelFftObj;
class VuMeterControl;

class Vorandel : public IPlugVST
{
public:
  static constexpr int kFrameSize = 2048;  // 46 ms at 44.1 kHz; also the latency
  static constexpr int kOverlapping = 4;   // hop 512 samples
  static constexpr int kOversampling = 1;

  // Called by the entry point under the creation mutex; needs no display.
  explicit Vorandel(audioMasterCallback hostCallback);
  ~Vorandel() override;

  // Sample rate, block size, switch-off, transport start and the end of construction.
  // Any thread, possibly the audio thread inside a block; locks the (recursive) mutex.
  void ResetProcessing() override;
  // After the host, the editor or a state load changed a parameter; locks the mutex.
  void HandleParamChange(int paramIdx) override;
  // Audio thread, mutex held by the process callback, once per block of at most the
  // block size.
  void ProcessDoubleBlock(double** inputs, double** outputs, int nFrames) override;
  // Nothing to do before the editor is resized.
  void BeforeEditorResize() override {}

  // Creates the engine and the analyser, or sets an existing engine up again.
  void SetupFft(int overlapping, int oversampling);
  // Puts the current "Mode" into effect; restarts the analyser.
  void ApplyMode();
  // Renders through the arithmetic the fast paths stand for (the analyser's polar round
  // trip, the engine's complex transforms) instead of the fast paths; for the test that
  // compares the two.
  void SelectReferenceArithmetic(bool on);

  // The analyser's graph feed: one curve of dB values per bin of a frame of bufferSize
  // samples at the current sample rate. Audio thread, inside the block.
  void FeedGraphCurve(int curve, const WDL_TypedBuf<double>& valuesDb, int bufferSize, double keepFraction,
                      double floorDb);

  GraphControl10* Graph() const { return mGraph; }
  VuMeterControl* Meter() const { return mMeter; }
  VorandelFftObj* Analyser() const { return mAnalyser.get(); }

private:
  // The meter and the graph are reached only through these helpers; each does nothing
  // while its control does not exist.
  void MeterApplyPlugValue(double normalized);
  void MeterSetHold(bool hold);
  bool MeterIsHeld() const;
  void MeterSetInformHost(bool inform);
  // The graph's look: black behind the curves, the separator, the frequency and dB axes,
  // the three curves' descriptions, colours, widths, fill and scales.
  void SetUpGraph();
  void GraphBlankCurve(int curve);
  void GraphUpdateFrequencyAxis();

  // A list of exactly two channels of nFrames samples: the given ones first, silence
  // after them, so that every engine channel is fed in every block.
  static ChannelBuffers* PadToStereo(ChannelBuffers& given, ChannelBuffers& padded, int nFrames);

  double mThreshold = -120.0; // dB; the defaults until the host's open call sets them
  double mDryWet = 1.0;       // "DryWet" / 100
  double mScGain = 0.0;       // dB
  VorandelMode mMode = VorandelMode::kWrite;
  double mGainDb = 0.0;       // read mode: "Gain"; write mode: the last block's gain
  SecureRestarter mRestarter;
  // The side-chain is faded with the main input, so the first gain after a reset compares
  // like with like whatever the host's block length.
  SecureRestarter mScRestarter;
  VuMeterControl* mMeter = nullptr;  // the editor owns it
  GraphControl10* mGraph = nullptr;  // the editor owns it
  double mGraphRate = 44100.0;       // Hz the graph's frequency axis was built for
  // Null until SetupFft makes them; the engine goes first, as it holds the analyser.
  std::unique_ptr<VorandelFftObj> mAnalyser;
  std::unique_ptr<FftProcessObj16> mEngine;

  // Per-block lists, reused so a steady block size allocates nothing; the spares keep the
  // buffers of channels that are absent for a while.
  ChannelBuffers mMainIn;
  ChannelBuffers mSideChainIn;
  ChannelBuffers mMainSpare;
  ChannelBuffers mSideChainSpare;
  ChannelBuffers mMainPadded;
  ChannelBuffers mSideChainPadded;
  ChannelBuffers mEngineOut; // one per main channel, written to the connected host outputs
};

// The editor factory: the drawing surface for the plug-in at that size and frame rate (0
// keeps the surface's default). The surface finds its resources beside the loaded shared
// object; the bundle identifier it is given only names the bundle.
IGraphicsMac* CreateEditorWindow(Vorandel* plug, int width, int height, int framesPerSecond);
