// A plug-in base and a drawing surface for the editor tests, without a host or a display:
// host calls are recorded, resources come from the source tree, drawing goes into memory.
#pragma once

#include "editor/IBitmapControl.h"
#include "editor/IControl.h"
#include "editor/IGraphics.h"
#include "editor/IPopupMenu.h"
#include "framework/IParam.h"
#include "framework/IPlugBase.h"
#include "platform/lice/LICE_Draw.h"

#include <atomic>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

class EditorTestPlug : public IPlugBase
{
public:
  explicit EditorTestPlug(int nParams = 7)
    : IPlugBase(nParams, "2-2-2", 1, "CW Vorandel", "", "Corvane", 0x50102, 1, 2, 2048, false, false,
                false, kApiVST2)
  {
    if (nParams < 7) return;
    GetParam(0)->DefineDouble("Threshold", "dB", "", -120, -120, 0, 0.1, 1.0);
    GetParam(1)->DefineDouble("DryWet", "%", "", 100, 0, 100, 0.1, 1.0);
    GetParam(2)->DefineDouble("ScGain", "dB", "", 0, -60, 60, 0.1, 1.0);
    GetParam(3)->DefineDouble("Smooth", "%", "", 50, 0, 100, 0.1, 1.0);
    GetParam(4)->DefineInt("Mode", 0, 0, 1, "", "");
    GetParam(5)->DefineDouble("Gain", "dB", "", 0, -12, 12, 0.1, 1.0);
    GetParam(6)->DefineInt("Graph", 0, 0, 1, "", "");
  }

  void BeforeEditorResize() override {}
  void BeginParamEdit(int idx) override { events.push_back("begin " + std::to_string(idx)); }
  void ReportParamChange(int idx, double normalized) override
  {
    events.push_back("report " + std::to_string(idx));
    reported.push_back(normalized);
  }
  void EndParamEdit(int idx) override { events.push_back("end " + std::to_string(idx)); }
  void ReportProgramChange() override {}
  int HostSamplePosition() override { return 0; }
  double HostTempo() override { return 120.0; }
  void HostTimeSignature(int* n, int* d) override
  {
    *n = 4;
    *d = 4;
  }
  bool ReadHostTime(HostTimeInfo*) override { return false; }
  void EditorResized(int w, int h) override { events.push_back("resized " + std::to_string(w) + "x" + std::to_string(h)); }
  bool SendMidiToHost(const TimedMidiMessage*) override { return false; }

  std::vector<std::string> events;
  std::vector<double> reported;
};

// Looks resources up where the source tree keeps them (the bundle holds them flat).
class TestSurface : public IGraphics
{
public:
  explicit TestSurface(IPlugBase* plug, int w = 456, int h = 660) : IGraphics(plug, w, h, 0) {}

  void ResourceFilePath(WDL_String* out, const char* fileName) override
  {
    if (!fileName) return;
    const char* slash = std::strrchr(fileName, '/');
    const std::string base = slash ? slash + 1 : fileName;
    for (const char* folder : {"/resources/img/", "/resources/", "/manual/"})
    {
      const std::string path = std::string(VORANDEL_SOURCE_DIR) + folder + base;
      if (FILE* f = std::fopen(path.c_str(), "rb"))
      {
        std::fclose(f);
        out->Set(path.c_str());
        return;
      }
    }
  }

  void FinishTextEntry() override {}
  int ShowAlert(const char*, const char*, int) override { return 0; }
  // Records the menu shown and chooses menuChoice in it (-1: dismissed).
  IPopupMenu* RunPopupMenu(IPopupMenu* menu, IRECT* rect) override
  {
    ResetMouseState();
    ++menus;
    menuRect = *rect;
    menuItems.clear();
    for (int i = 0; i < menu->GetNItems(); ++i)
      menuItems.push_back({menu->ItemText(i), menu->ItemAt(i)->GetFlags()});
    if (menuChoice < 0) return nullptr;
    menu->SetChosenItemIdx(menuChoice);
    return menu;
  }
  void OpenTextEntry(IControl* control, IText*, IRECT* rect, const char* initialText, IParam*) override
  {
    entryControl = control;
    entryRect = *rect;
    entryText = initialText ? initialText : "";
    TextEntryOpened(control); // as the view does once its field is up
  }
  void HostExecutablePath(WDL_String*) override {}
  void BundleFolderPath(WDL_String*) override {}
  void DesktopFolderPath(WDL_String*) override {}
  void AppDataFolderPath(WDL_String*, bool) override {}
  void MusicFolderPath(WDL_String*) override {}
  // As if "/picked/take.wav" was chosen.
  void AskForFile(WDL_String* file, int, WDL_String* folder, const char*) override
  {
    ++fileAsks;
    if (file) file->Set("/picked/take.wav");
    if (folder) folder->Set("/picked/");
  }
  bool AskForColor(int*, int*, int*, const char*) override { return false; }
  bool OpenLink(const char* url) override
  {
    opened.push_back(url ? url : "");
    return linkOpens;
  }
  void* OpenView(void*) override { return nullptr; }
  void CloseView() override {}
  void* NativeView() override { return nullptr; }
  bool ClipboardText(WDL_String*) override { return false; }
  void RefreshTooltips() override {}
  bool PresentFrame(IRECT*, PresentScope) override
  {
    ++presented;
    return true;
  }
  bool ScreenSize(int*, int*) override { return false; }

  // One timer tick and its painting, as the view runs them.
  IRECT Frame()
  {
    IRECT area;
    CollectDirtyArea(&area);
    IRECT painted(area.L, area.T, area.R + 1, area.B + 1);
    PaintArea(&painted);
    return area;
  }

  struct MenuItemSeen
  {
    std::string text;
    int flags;
    bool operator==(const MenuItemSeen& o) const { return text == o.text && flags == o.flags; }
  };
  int menus = 0;
  int menuChoice = -1;
  IRECT menuRect;
  std::vector<MenuItemSeen> menuItems;
  IControl* entryControl = nullptr;
  std::vector<std::string> opened; // what OpenLink was asked to open
  bool linkOpens = true;           // what OpenLink answers
  int fileAsks = 0;
  IRECT entryRect;
  std::string entryText;
  int presented = 0;
};

// A test plug-in that owns a test surface once Attach has run (the surface is deleted
// by the fixture when it never was attached).
struct AttachedEditor
{
  EditorTestPlug plug;
  TestSurface* g = new TestSurface(&plug);

  template <typename Control>
  Control* Add(Control* c)
  {
    g->AddControl(c);
    return c;
  }
  void Attach() { plug.AttachEditor(g); } // values pushed, defaults set, draw bitmap made
  ~AttachedEditor()
  {
    if (!plug.GetGUI()) delete g;
  }
};

// A control that counts its paintings and remembers the value it painted.
class ProbeControl : public IControl
{
public:
  ProbeControl(IPlugBase* plug, IRECT r, int paramIdx = -1, IChannelBlend blend = IChannelBlend())
    : IControl(plug, r, paramIdx, blend)
  {
  }
  ~ProbeControl() override
  {
    if (deleted) deleted->push_back(id);
  }

  bool DrawControl(IGraphics*) override
  {
    ++draws;
    painted = GetValue();
    if (duringDraw) duringDraw(this);
    return true;
  }
  LICE_GLBitmap* RenderGL(bool) override { return nullptr; }
  void ReleaseGL() override {}
  void ReplaceText(const char* text) override { shown = text ? text : ""; }

  using IControl::SetValue;

  int draws = 0;
  double painted = -1.0;
  std::string shown;
  void (*duringDraw)(ProbeControl*) = nullptr;
  int id = 0;
  std::vector<int>* deleted = nullptr;
};

// A vertical strip of n frames, w x h each, frame k (1-based) filled with 0xff0000kk.
inline LICE_MemBitmap* NumberedStrip(int n, int w, int h)
{
  auto* bm = new LICE_MemBitmap(w, n * h);
  for (int k = 1; k <= n; ++k) FillRectangle(bm, 0, (k - 1) * h, w, h, 0xff000000u | unsigned(k), 1.0f, 0);
  return bm;
}
