#include "plugin/Vorandel.h"

#include "dsp/DspUtils.h"
#include "dsp/FftProcessObj16.h"
#include "editor/IGraphicsMac.h"
#include "editor/LICE_GLBitmap.h"
#include "framework/HostChannelBuffers.h"
#include "editor/VuMeterControl.h"
#include "framework/IParam.h"
#include "graphs/GUIHelper9.h"
#include "graphs/GraphControl10.h"
#include "plugin/VorandelFftObj.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
constexpr int kVersion = 0x050102;    // 5.1.2
constexpr const char* kVersionText = "5.1.2";
constexpr int kLatencySamples = 2048; // one analysis frame
constexpr int32_t kUniqueId = VstFourCC('T', 'm', 'z', 'q');
constexpr int32_t kMakerId = VstFourCC('C', 'w', 'V', 'n');
// What the plug-in tells the host about itself besides its channels and latency.
constexpr bool kDoesMidi = false;
constexpr bool kUsesChunks = false; // state travels as parameter values
constexpr bool kIsInstrument = false;
constexpr int kHannPowerShape = 2; // Hann raised to the power overlap / 4
constexpr int kEditorWidth = 456;  // pixels
constexpr int kEditorHeight = 660; // pixels
// The bundle identifier, a build setting. It names the bundle; the resources are found
// beside the loaded shared object, not by it.
constexpr const char* kBundleId = "com.corvane.vst.CWVorandel";

// "Smooth" at its default of 50 %: the gain smoother's coefficient before the host's
// open call hands over the parameter.
constexpr double kDefaultSmoothCoefficient = 0.9825303638884204;

// The graph: "signal", "sc signal" and "result", one point per 4 analysed bins.
constexpr int kGraphCurves = 3;
constexpr int kGraphPoints = 256;

// The knob images: the three small knobs share one strip (under three cache ids), the
// large one has its own; shadows and diffuse images are handed over and not drawn.
struct KnobImages
{
  const char* file;
  int titleKind;
  int shadowId;
  const char* shadowFile;
  int diffuseId;
  const char* diffuseFile;
};
const KnobImages kSmallKnob = {"resources/img/blue-knob-small.png", GUIHelper9::kTitleSmall, 116,
                               "resources/img/knob-shadow-small.png", 117, "resources/img/blue-knob-diffuse-small.png"};
const KnobImages kLargeKnob = {"resources/img/blue-knob.png", GUIHelper9::kTitleLarge, 114,
                               "resources/img/knob-shadow.png", 115, "resources/img/blue-knob-diffuse.png"};
constexpr int kKnobFrames = 180;

// A knob of the editor's layout: gearing 1.0, the text field under it and its caption.
void CreateKnob(GUIHelper9& helper, IGraphicsMac* gui, const KnobImages& images, int id, int x, int y, int paramIdx,
                const char* title)
{
  helper.CreateKnobWithCaption(gui->GetPlug(), gui, id, images.file, kKnobFrames, 1.0, x, y, paramIdx, title,
                               images.shadowId, images.shadowFile, images.diffuseId, images.diffuseFile, 104,
                               "resources/img/textfield.png", images.titleKind, true, nullptr, 0, false);
}

// Defines the parameter as the table gives it; the double ones get their shape exponent
// again right after the definition.
void DefineParam(IPlugBase* plug, int paramIdx)
{
  const VorandelParamSpec& s = kVorandelParams[paramIdx];
  IParam* p = plug->GetParam(paramIdx);
  if (s.kind == VorandelParamSpec::kInt)
  {
    p->DefineInt(s.name, int(s.defaultValue), int(s.minimum), int(s.maximum), s.label, "");
    return;
  }
  p->DefineDouble(s.name, s.label, "", s.defaultValue, s.minimum, s.maximum, s.step, 1.0);
  p->SetCurveExponent(1.0);
}

int CountChannels(const ChannelPointerPair& pair)
{
  return (pair.channel0 ? 1 : 0) + (pair.channel1 ? 1 : 0);
}

// Gives the list n buffers, moving them from and to its spares: a channel that comes and
// goes (a side-chain that Logic mirrors only while both inputs are silent) keeps its
// buffer instead of freeing it and allocating another on the audio thread.
void FitList(ChannelBuffers& list, ChannelBuffers& spares, int n)
{
  while (int(list.size()) > n)
  {
    spares.push_back(std::move(list.back()));
    list.pop_back();
  }
  while (int(list.size()) < n && !spares.empty())
  {
    list.push_back(std::move(spares.back()));
    spares.pop_back();
  }
}
} // namespace

IGraphicsMac* CreateEditorWindow(Vorandel* plug, int width, int height, int framesPerSecond)
{
  IGraphicsMac* gui = new IGraphicsMac(plug, width, height, framesPerSecond);
  gui->SetBundleID(kBundleId);
  return gui;
}

Vorandel::Vorandel(audioMasterCallback hostCallback)
  : IPlugVST(hostCallback, kNumParams, "2-2-2", 1, "CW Vorandel", "", "Corvane", kVersion, kUniqueId, kMakerId,
             kLatencySamples, kDoesMidi, kUsesChunks, kIsInstrument)
{
  // The restart fades are armed by their construction. Memory pixels go up to the GPU
  // bitmaps in BGRA order.
  SetGLBlitBgra(1);

  FftProcessObj16::PrepareFft(); // process-wide tables, written once under the creation mutex
  SetupFft(kOverlapping, kOversampling);
  mGraphRate = GetSampleRate();

  // The editor surface and its controls; the window is made only when the host opens the
  // editor, so construction needs no display.
  GUIHelper9 helper;
  IGraphicsMac* gui = CreateEditorWindow(this, kEditorWidth, kEditorHeight, 0);
  gui->SetBackgroundBitmap(100, "resources/img/background.png");

  mMainPadded.resize(2);
  mSideChainPadded.resize(2);
  mEngineOut.resize(2);
  for (ChannelBuffers* list : {&mMainIn, &mSideChainIn, &mMainSpare, &mSideChainSpare}) list->reserve(2);

  // Each parameter is defined just before the control bound to it.
  mGainDb = 0.0;
  DefineParam(this, kGain);
  mMeter = helper.CreateVuMeter(this, gui, 111, "resources/img/vumeter.png", 360, 350, 210, kGain, "GAIN", true,
                                false, true);
  DefineParam(this, kThreshold);
  CreateKnob(helper, gui, kSmallKnob, 106, 240, 498, kThreshold, "SILENCE THRS.");
  DefineParam(this, kSmooth);
  CreateKnob(helper, gui, kSmallKnob, 110, 240, 394, kSmooth, "SMOOTH");
  mAnalyser->SetSmoothCoefficient(kDefaultSmoothCoefficient);
  DefineParam(this, kScGain);
  CreateKnob(helper, gui, kSmallKnob, 109, 240, 290, kScGain, "SC. GAIN");
  DefineParam(this, kDryWet);
  CreateKnob(helper, gui, kLargeKnob, 108, 100, 300, kDryWet, "DRY/WET");
  mMode = VorandelMode::kWrite;
  DefineParam(this, kMode);
  const char* const modeLabels[] = {"BYPASS/WRITE", "READ"};
  helper.CreateRadioButtons(this, gui, 112, "resources/img/radiobutton.png", 2, -15.0, 130, 508, 2, 52, kMode, false,
                            "AUTOMATION", 113, "resources/img/radiobutton-diffuse.png", IText::kAlignFar,
                            IText::kAlignCenter, modeLabels, 2);
  helper.CreateVersionText(this, gui, kVersionText, GUIHelper9::kPlacementBottom);
  helper.CreateShadows(this, gui, 101, "resources/img/shadows.png");
  helper.CreateLogoAnimation(this, gui, 103, "resources/img/logo-anim.png", GUIHelper9::kPlacementBottom);
  helper.CreatePluginName(this, gui, 102, "resources/img/plugname.png", GUIHelper9::kPlacementBottom);
  helper.CreateHelpButton(this, gui, 120, "resources/img/help-button.png", 122, "manual/CW-Vorandel_manual-EN.pdf",
                          GUIHelper9::kPlacementBottom);
  // The builder defines "Graph" with the graph; graph.png gives it its size only.
  mGraph = helper.CreateGraph(this, gui, kGraph, kVorandelParams[kGraph].name, 118, "resources/img/graph.png", 1, 0,
                              0, kGraphCurves, kGraphPoints, 119, "resources/img/graph-shadows.png", nullptr, false);
  SetUpGraph();
  AfterGraphSetup(this, gui, &helper);
  helper.AttachAll(gui);

  AttachEditor(gui); // virtual: the wrapper also marks the effect record as having an editor
  StoreDefaultPresets("-", 1); // after "Graph": the preset holds all seven values
  AssignChannelLabels();
  ResetProcessing();
}

// The engine, then the analyser; the meter and the graph belong to the editor, which the
// base deletes.
Vorandel::~Vorandel() = default;

void Vorandel::SetupFft(int overlapping, int oversampling)
{
  if (mEngine)
  {
    mEngine->Setup(kFrameSize, overlapping, oversampling, GetSampleRate());
    return;
  }
  mEngine = std::make_unique<FftProcessObj16>(std::vector<ProcessObj*>(), 2, 2, kFrameSize, overlapping,
                                              GetSampleRate(), oversampling);
  mEngine->SelectAnalysisWindow(-1, kHannPowerShape);
  mEngine->SelectSynthesisWindow(-1, kHannPowerShape);
  mEngine->EnableLevelRestore(-1, false);
  // The analyser reads the side-chain spectra only.
  mEngine->SkipSideChainResynthesis(true);
  mEngine->SelectRealTransforms(-1, true);
  mAnalyser = std::make_unique<VorandelFftObj>(this, kFrameSize, overlapping, oversampling, GetSampleRate());
  mEngine->AttachMultichannelProcess(mAnalyser.get());
}

void Vorandel::SelectReferenceArithmetic(bool on)
{
  WDL_MutexLock lock(&GetMutex());
  mEngine->SelectRealTransforms(-1, !on);
  mAnalyser->SelectArithmetic(on ? VorandelFftObj::Arithmetic::kPolar : VorandelFftObj::Arithmetic::kComplex);
}

void Vorandel::ResetProcessing()
{
  WDL_MutexLock lock(&GetMutex());
  mRestarter.Rearm();
  mScRestarter.Rearm();
  const double rate = GetSampleRate();
  mAnalyser->Setup(kFrameSize, kOverlapping, kOversampling, rate);
  // The engine's restart sets the analyser up once more with the same values.
  mEngine->Setup(kFrameSize, kOverlapping, kOversampling, rate);
  // In write mode the meter holds its value and ignores this.
  MeterApplyPlugValue(GetParam(kGain)->Normalize(mGainDb));
  if (!(rate == mGraphRate)) // also when either is not a number
  {
    GraphUpdateFrequencyAxis();
    mGraphRate = rate;
  }
}

void Vorandel::HandleParamChange(int paramIdx)
{
  WDL_MutexLock lock(&GetMutex());
  IParam* p = GetParam(paramIdx);
  if (!p) return;
  const double v = p->Value();
  switch (paramIdx)
  {
    case kThreshold:
      mThreshold = v;
      break;
    case kDryWet:
      mDryWet = v / 100.0;
      break;
    case kScGain:
      mScGain = v;
      break;
    case kSmooth:
      mAnalyser->SetSmooth(v);
      break;
    case kMode:
      mMode = ModeFromParam(v);
      ApplyMode();
      break;
    case kGain:
      // In write mode the block owns the gain: neither stored nor shown here.
      if (mMode == VorandelMode::kWrite) return;
      mGainDb = v;
      break;
    default:
      return; // "Graph" and beyond change nothing
  }
  GUIHelper9::PushParamToEditor(this, paramIdx);
}

void Vorandel::ApplyMode()
{
  if (mMode == VorandelMode::kWrite)
  {
    // The meter reports "Gain" to the host and takes only the block's own push.
    MeterSetInformHost(true);
    MeterSetHold(true);
  }
  else
  {
    for (int curve = 0; curve < 3; ++curve) GraphBlankCurve(curve);
    MeterSetInformHost(false);
    MeterSetHold(false);
  }
  mAnalyser->Restart();
}

ChannelBuffers* Vorandel::PadToStereo(ChannelBuffers& given, ChannelBuffers& padded, int nFrames)
{
  if (given.size() >= 2) return &given;
  for (size_t ch = 0; ch < 2; ++ch)
  {
    if (ch < given.size())
      padded[ch].Set(given[ch].Get(), nFrames);
    else
      DspUtils::ResizeAndFill(padded[ch], nFrames, 0.0);
  }
  return &padded;
}

void Vorandel::ProcessDoubleBlock(double** inputs, double** outputs, int nFrames)
{
  WatchTransport();
  DetectMirroredSideChain(nFrames);

  // Where the processed channels go: output k receives main channel k. Taken before the
  // gathering, which forgets the second output pointer when only one output is taken.
  double* hostOut[2] = {nullptr, nullptr};
  for (int k = 0; k < 2 && k < NOutChannels(); ++k)
    if (outputs && OutputIsConnected(k)) hostOut[k] = outputs[k];

  // The lists get as many buffers as there are channels to gather before the gathering
  // fills them, so it never has to create or drop one.
  ChannelPointerPair mainPtrs, sideChainPtrs, outPtrs;
  DspUtils::BindHostChannels(this, inputs, outputs, mainPtrs, sideChainPtrs, outPtrs);
  FitList(mMainIn, mMainSpare, CountChannels(mainPtrs));
  FitList(mSideChainIn, mSideChainSpare, CountChannels(sideChainPtrs));
  // The outputs are written whole below: only their count is needed, not their contents.
  const int outCount = DspUtils::GatherHostInputs(this, inputs, outputs, nFrames, mMainIn, mSideChainIn);
  if (mMainIn.empty() || outCount == 0)
  {
    // A skipped block comes out silent in both precisions: the double path writes straight
    // into the host's buffers, and a host that reuses them would play their last contents.
    for (int k = 0; outputs && k < NOutChannels(); ++k)
      if (outputs[k]) std::memset(outputs[k], 0, sizeof(double) * size_t(nFrames));
    return;
  }

  // Every engine channel is fed in every block: a missing main or side-chain channel is
  // fed silence (and left out of the analyser's mixes), so no channel falls behind.
  ChannelBuffers* mainFeed = PadToStereo(mMainIn, mMainPadded, nFrames);
  ChannelBuffers* scFeed = PadToStereo(mSideChainIn, mSideChainPadded, nFrames);
  mRestarter.FadeInChannels(*mainFeed);
  mScRestarter.FadeInChannels(*scFeed);

  VorandelFftObj::Settings settings;
  settings.thresholdDb = mThreshold;
  settings.dryWet01 = mDryWet;
  settings.scGainDb = mScGain;
  settings.mode = mMode;
  settings.gainDb = mGainDb;
  settings.liveMainChannels = int(mMainIn.size());
  settings.liveSideChainChannels = int(mSideChainIn.size());
  mAnalyser->ApplySettings(settings);

  for (WDL_TypedBuf<double>& b : mEngineOut) b.Resize(nFrames);
  mEngine->ProcessBlock(mainFeed, scFeed, &mEngineOut);

  if (mMode == VorandelMode::kWrite)
  {
    mGainDb = mAnalyser->GetGain();
    const bool held = MeterIsHeld();
    MeterSetHold(false);
    // An atomic store: the meter reads "Gain" on the GUI thread without the mutex. The
    // host learns of it from the meter, not here.
    IParam* gain = GetParam(kGain);
    gain->SetPlainValue(std::clamp(mGainDb, gain->Minimum(), gain->Maximum()));
    if (IEditorSurface* gui = GetGUI()) gui->ApplyParamValue(kGain, true, gain->NormalizedValue());
    MeterSetHold(held);
  }

  DspUtils::ScatterHostBuffers(mEngineOut, hostOut, nFrames);
}

// ---- the editor's side ------------------------------------------------------------------

// The gain meter (VuMeterControl) belongs to the editor; these reach it while it exists.

void Vorandel::MeterApplyPlugValue(double normalized)
{
  if (mMeter) mMeter->ApplyPlugValue(normalized);
}

void Vorandel::MeterSetHold(bool hold)
{
  if (mMeter) mMeter->SetHold(hold);
}

bool Vorandel::MeterIsHeld() const
{
  return mMeter && mMeter->IsHeld();
}

void Vorandel::MeterSetInformHost(bool inform)
{
  if (mMeter) mMeter->SetInformHost(inform);
}

// The graph (GraphControl10) belongs to the editor; these reach it while it exists. Its value
// operations take the plug-in mutex themselves (already held here).

void Vorandel::SetUpGraph()
{
  if (!mGraph) return;
  static const int kSeparator[4] = {24, 24, 24, 255};
  static const int kGridLine[4] = {48, 48, 48, 255};
  static const int kText[4] = {170, 170, 170, 255};
  mGraph->SetClearColor(0, 0, 0, 255);
  mGraph->SetSeparator(kSeparator, 2.0);
  mGraph->SetYScaleFactor(1.0);
  // The analyser's curves arrive already warped onto the log axis: the x scale stays linear.
  GUIHelper9::UpdateFrequencyAxis(mGraph, kFrameSize, true, GetSampleRate());
  static const struct
  {
    const char* description;
    int r, g, b;
    double lineWidth;
    bool fill;
    bool setFillAlpha; // "result" keeps the curve's default
  } kCurves[kGraphCurves] = {
    {"signal", 64, 64, 255, 2.0, true, true},
    {"sc signal", 200, 200, 255, 1.0, false, true},
    {"result", 255, 200, 64, 2.0, false, false},
  };
  for (int c = 0; c < kGraphCurves; ++c)
  {
    const auto& k = kCurves[c];
    mGraph->SetCurveDescription(c, k.description, kText);
    mGraph->SetCurveColor(c, k.r, k.g, k.b);
    mGraph->SetCurveAlpha(c, 1.0);
    mGraph->SetCurveLineWidth(c, k.lineWidth);
    mGraph->SetCurveFill(c, k.fill, 0.0);
    if (k.setFillAlpha) mGraph->SetCurveFillAlpha(c, 0.2);
    mGraph->SetCurveYScale(c, false, -120.0, 0.0);
  }
  // After the curves' y scales: the labels stand at the heights of their levels.
  mGraph->SetVerticalAxis(DecibelAxisLabels, kDecibelAxisLabelCount, kGridLine, kText, nullptr, 0.0, 4.0, 1.0,
                          false, nullptr, true);
}

void Vorandel::GraphBlankCurve(int curve)
{
  if (mGraph) mGraph->SetCurveSingleValue(curve, NoValueMarker);
}

void Vorandel::GraphUpdateFrequencyAxis()
{
  GUIHelper9::UpdateFrequencyAxis(mGraph, kFrameSize, true, GetSampleRate());
}

void Vorandel::FeedGraphCurve(int curve, const WDL_TypedBuf<double>& valuesDb, int bufferSize, double keepFraction,
                              double floorDb)
{
  if (mGraph) mGraph->SetCurveSpectrumPeaks(curve, valuesDb, bufferSize, GetSampleRate(), keepFraction, floorDb);
}
