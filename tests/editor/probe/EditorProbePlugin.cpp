// A small VST 2.4 plug-in with the editor surface and nothing else: the editor tests load it
// through its exported entry point, as a host would, to drive the whole editor path (effect
// record, effEditOpen with an X window, idle, close) independently of the real plug-in's
// progress. Its background is a computed pattern (EditorProbePattern), so no image file is
// needed.
#include "editor/IBitmapControl.h"
#include "editor/IGraphicsMac.h"
#include "editor/LICE_GLBitmap.h"
#include "framework/IParam.h"
#include "framework/IPlugVST.h"
#include "framework/PluginCreation.h"
#include "tests/editor/probe/EditorProbePattern.h"

namespace
{
class EditorProbe : public IPlugVST
{
public:
  explicit EditorProbe(audioMasterCallback cb)
    : IPlugVST(cb, 1, "2-2", 1, "Editor Probe", "", "Corvane", 10000, 0x50726231, 0x4372766E, 0, false, false,
               false)
  {
    GetParam(0)->DefineDouble("Gain", "dB", "", 0.0, -12.0, 12.0, 0.1, 1.0);
    SetGLBlitBgra(1);
    IGraphicsMac* gui = new IGraphicsMac(this, kEditorProbeWidth, kEditorProbeHeight, 0);
    LICE_MemBitmap* background = new LICE_MemBitmap(kEditorProbeWidth, kEditorProbeHeight);
    for (int y = 0; y < kEditorProbeHeight; ++y)
      for (int x = 0; x < kEditorProbeWidth; ++x)
        background->PixelData()[y * background->RowStride() + x] = EditorProbePattern(x, y);
    gui->KeepBitmap(background);  // the cache owns it
    gui->AddControl(new IBitmapControl(this, 0, 0, -1,
                                       FramedBitmap(background, kEditorProbeWidth, kEditorProbeHeight, 1, false),
                                       IChannelBlend::kBlendClobber));
    AttachEditor(gui);
  }
  void BeforeEditorResize() override {}
};

IPlugVST* Make(audioMasterCallback cb) { return new EditorProbe(cb); }
}

extern "C" __attribute__((visibility("default"))) AEffect* VSTPluginMain(audioMasterCallback cb)
{
  return CreatePluginInstance(cb, &Make);
}
