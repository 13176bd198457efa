// A small VST 2.4 plug-in whose editor is one graph showing a scrolling spectrogram fed a
// chirp from the audio thread (SpectrogramProbe.h), so that the scrolling views can be read
// back under X as a host shows them. Audio passes through unchanged.
#include "editor/IGraphicsMac.h"
#include "editor/LICE_GLBitmap.h"
#include "framework/IParam.h"
#include "framework/IPlugVST.h"
#include "framework/PluginCreation.h"
#include "graphs/CWSpectrogram3.h"
#include "graphs/GraphControl10.h"
#include "graphs/SpectrogramDisplayScroll.h"
#include "tests/graphs/probe/SpectrogramProbe.h"

#include <cstring>

namespace
{
class SpectrogramProbe : public IPlugVST
{
public:
  explicit SpectrogramProbe(audioMasterCallback cb)
    : IPlugVST(cb, 1, "2-2", 1, "Spectrogram Probe", "", "Corvane", 10000, 0x53707231, 0x4372766E, 0, false, false,
               false),
      mStore(kProbeBins, kProbeLines)
  {
    GetParam(0)->DefineInt("Graph", 0, 0, 1, "", "");
    SetGLBlitBgra(1);
    mStore.SelectColorMap(kProbeGreyColorMap);
    mMagnitudes.Resize(kProbeBins);
    mPhases.Resize(kProbeBins);
    std::memset(mPhases.Get(), 0, sizeof(double) * kProbeBins);

    IGraphicsMac* gui = new IGraphicsMac(this, kProbeWidth, kProbeHeight, 0);
    mGraph = new GraphControl10(this, gui, IRECT(0, 0, kProbeWidth, kProbeHeight), 0, 0, 16, "");
    mGraph->SetScrollingView(&mStore, 0.0, 0.0, 1.0, 1.0);
    SpectrogramDisplayScroll* view = mGraph->GetScrollingView();
    view->SetFftParams(4 * kProbeHop, 4, 44100.0);
    view->SetScrolling(true);
    gui->AddControl(mGraph);
    AttachEditor(gui);
  }

  void BeforeEditorResize() override {}

  // Audio thread, plug-in mutex held: the view's queue is fed under the lock its frames
  // take too.
  void ProcessDoubleBlock(double** inputs, double** outputs, int nFrames) override
  {
    for (int c = 0; c < 2; ++c) std::memcpy(outputs[c], inputs[c], sizeof(double) * size_t(nFrames));
    mSamples += nFrames;
    while (mSamples >= kProbeHop)
    {
      mSamples -= kProbeHop;
      std::memset(mMagnitudes.Get(), 0, sizeof(double) * kProbeBins);
      mMagnitudes.Get()[mLine % kProbeBins] = 1.0;
      mLine++;
      mGraph->GetScrollingView()->AddLine(mMagnitudes, mPhases);
      // The image is refreshed from the store on the next frame.
      mGraph->MarkSpectrogramChanged(true, false);
    }
  }

private:
  CWSpectrogram3 mStore;
  GraphControl10* mGraph = nullptr; // owned by the editor surface
  WDL_TypedBuf<double> mMagnitudes, mPhases;
  int mSamples = 0;
  long mLine = 0;
};

IPlugVST* Make(audioMasterCallback cb) { return new SpectrogramProbe(cb); }
} // namespace

extern "C" __attribute__((visibility("default"))) AEffect* VSTPluginMain(audioMasterCallback cb)
{
  return CreatePluginInstance(cb, &Make);
}
