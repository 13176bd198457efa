// A small VST 2.4 plug-in that reaches the editor's desktop services, loaded by the desktop
// tests through its exported entry point as a host would. Each control hands what a service
// answered back to the host, where a test can read it:
// - a value caption bound to the enumerated "Shape" (its prompt enabled): a click asks for
//   the value with the pop-up menu of its display texts (the host hears the choice as
//   automation);
// - an alert button: the alert's answer (0, 1, 2 or 7) becomes "Answer" (automated, /7);
// - a clipboard button: the clipboard's text becomes the current program's name ("(no text)"
//   when there is none);
// - a cursor pad: pressed, the cursor hides; released, it comes back where it was;
// - a file button: the path chosen in the file dialog becomes the program's name.
// The background is the editor probe's computed pattern.
#include "editor/IBitmapControl.h"
#include "editor/ICaptionControl.h"
#include "editor/IGraphicsMac.h"
#include "editor/LICE_GLBitmap.h"
#include "framework/IParam.h"
#include "framework/IPlugVST.h"
#include "framework/PluginCreation.h"
#include "platform/lice/LICE_Draw.h"
#include "tests/editor/probe/DesktopProbeLayout.h"
#include "tests/editor/probe/EditorProbePattern.h"

#include <functional>

namespace
{
// A flat patch that runs an action on a left press (and another on the release).
class ActionPatch : public IControl
{
public:
  ActionPatch(IPlugBase* plug, IRECT r, int paramIdx, LICE_pixel colour, std::function<void()> onDown,
              std::function<void()> onUp = nullptr)
    : IControl(plug, r, paramIdx), mColour(colour), mDown(std::move(onDown)), mUp(std::move(onUp))
  {
  }
  bool DrawControl(IGraphics* g) override
  {
    IRECT r = GetRECT().Intersect(g->ClipRect());
    if (!r.Empty())
      FillRectangle(g->GetDrawBitmap(), r.L, r.T, r.W(), r.H(), mColour, 1.0f, LICE_BLIT_MODE_COPY);
    return true;
  }
  LICE_GLBitmap* RenderGL(bool) override { return nullptr; }
  void ReleaseGL() override {}
  void HandleMouseDown(int x, int y, const MouseModifiers& mods) override
  {
    IControl::HandleMouseDown(x, y, mods);  // a right click asks for the value
    if (!mods.R && mDown) mDown();
  }
  void HandleMouseUp(int, int, const MouseModifiers& mods) override
  {
    if (!mods.R && mUp) mUp();
  }

private:
  LICE_pixel mColour;
  std::function<void()> mDown, mUp;
};

class DesktopProbe : public IPlugVST
{
public:
  explicit DesktopProbe(audioMasterCallback cb)
    : IPlugVST(cb, kDesktopProbeParams, "2-2", 1, "Desktop Probe", "", "Corvane", 10000, 0x44736b31, 0x4372766E, 0,
               false, false, false)
  {
    IParam* shape = GetParam(kDesktopProbeShape);
    shape->DefineEnum("Shape", 0, 4, "", "");
    const char* texts[] = {"Sine", "Square", "Saw", "Noise"};
    for (int i = 0; i < 4; ++i) shape->AddDisplayText(i, texts[i]);
    GetParam(kDesktopProbeAnswer)->DefineInt("Answer", 0, 0, 7, "", "");
    SetGLBlitBgra(1);

    IGraphicsMac* gui = new IGraphicsMac(this, kEditorProbeWidth, kEditorProbeHeight, 0);
    mGui = gui;
    LICE_MemBitmap* background = new LICE_MemBitmap(kEditorProbeWidth, kEditorProbeHeight);
    for (int y = 0; y < kEditorProbeHeight; ++y)
      for (int x = 0; x < kEditorProbeWidth; ++x)
        background->PixelData()[y * background->RowStride() + x] = EditorProbePattern(x, y);
    gui->KeepBitmap(background);
    gui->AddControl(new IBitmapControl(this, 0, 0, -1,
                                       FramedBitmap(background, kEditorProbeWidth, kEditorProbeHeight, 1, false),
                                       IChannelBlend::kBlendClobber));

    IText captionStyle(14, IColor(255, 240, 240, 255), "Tahoma", IText::kStyleBold, IText::kAlignCenter);
    ICaptionControl* caption = new ICaptionControl(this, kDesktopProbeCaption, kDesktopProbeShape, &captionStyle, false);
    caption->SetPromptDisabled(false);
    gui->AddControl(caption);
    gui->AddControl(new ActionPatch(this, kDesktopProbeAlertButton, -1, 0xFF602020u, [this] {
      const int answer = mGui->ShowAlert("Replace the preset with the factory one?", "Desktop Probe", 3);
      SetParameterFromGUI(kDesktopProbeAnswer, double(answer) / 7.0);
    }));
    gui->AddControl(new ActionPatch(this, kDesktopProbeClipboardButton, -1, 0xFF202060u, [this] {
      WDL_String text;
      ModifyCurrentPreset(mGui->ClipboardText(&text) ? text.Get() : "(no text)");
    }));
    gui->AddControl(new ActionPatch(this, kDesktopProbeCursorPad, -1, 0xFF606020u, [this] { mGui->ConcealCursor(); },
                                    [this] { mGui->RevealCursor(); }));
    gui->AddControl(new ActionPatch(this, kDesktopProbeFileButton, -1, 0xFF206060u, [this] {
      WDL_String file("take.wav"), folder;
      mGui->AskForFile(&file, 0, &folder, "wav aif");
      ModifyCurrentPreset(file.GetLength() ? file.Get() : "(cancelled)");
    }));
    AttachEditor(gui);
  }
  void BeforeEditorResize() override {}

private:
  IGraphicsMac* mGui = nullptr;
};

IPlugVST* Make(audioMasterCallback cb) { return new DesktopProbe(cb); }
}

extern "C" __attribute__((visibility("default"))) AEffect* VSTPluginMain(audioMasterCallback cb)
{
  return CreatePluginInstance(cb, &Make);
}
