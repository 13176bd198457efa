// The editor's desktop services as a person meets them: the desktop probe (a plug-in of ours,
// loaded through its entry point) is opened in a window under X, and a second thread acts on
// the screen through XTest while the host's thread idles the editor (and so runs the menu's or
// the alert's nested loop). Skips without a display or XTest.
#include <gtest/gtest.h>

#include "tests/editor/GlDriverKeepAlive.h"
#include "platform/window/KitText.h"
#include "platform/window/AlertWindow.h"
#include "platform/window/HostWindow.h"
#include "platform/window/MenuWindow.h"
#include "tests/editor/probe/DesktopProbeLayout.h"
#include "tests/editor/probe/EditorProbePattern.h"
#include "tests/host/VstHost.h"
#include "tests/window/XTestInput.h"

#include <X11/Xatom.h>
#include <X11/extensions/Xfixes.h>
#include <X11/keysym.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <pwd.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace
{
// The host window sits away from the top left, where other tests leave theirs.
const int kHostX = 780, kHostY = 40;
const std::string kFont = std::string(VORANDEL_SOURCE_DIR) + "/resources/font.ttf";

// Another X client that owns CLIPBOARD and answers requests for UTF-8 text, or only for
// Latin-1 text, or never.
class ClipboardOwner
{
public:
  enum Kind
  {
    kUtf8,
    kLatin1Only,
    kSilent
  };
  ClipboardOwner(const std::string& text, Kind kind) : mText(text), mKind(kind)
  {
    mDisplay = OpenXDisplay();
    mWindow = XCreateSimpleWindow(mDisplay, DefaultRootWindow(mDisplay), 0, 0, 1, 1, 0, 0, 0);
    XSetSelectionOwner(mDisplay, XInternAtom(mDisplay, "CLIPBOARD", False), mWindow, CurrentTime);
    XSync(mDisplay, False);
    mThread = std::thread([this] { Serve(); });
  }
  ~ClipboardOwner()
  {
    mStop = true;
    mThread.join();
    XDestroyWindow(mDisplay, mWindow);
    XCloseDisplay(mDisplay);
  }

private:
  void Serve()
  {
    const Atom utf8 = XInternAtom(mDisplay, "UTF8_STRING", False);
    while (!mStop)
    {
      while (XPending(mDisplay))
      {
        XEvent ev;
        XNextEvent(mDisplay, &ev);
        if (ev.type != SelectionRequest || mKind == kSilent) continue;
        XSelectionRequestEvent& r = ev.xselectionrequest;
        XEvent reply = {};
        reply.xselection.type = SelectionNotify;
        reply.xselection.requestor = r.requestor;
        reply.xselection.selection = r.selection;
        reply.xselection.target = r.target;
        reply.xselection.time = r.time;
        reply.xselection.property = None;
        const Atom offered = mKind == kUtf8 ? utf8 : XA_STRING;
        if (r.target == offered)
        {
          XChangeProperty(mDisplay, r.requestor, r.property, offered, 8, PropModeReplace,
                          reinterpret_cast<const unsigned char*>(mText.data()), int(mText.size()));
          reply.xselection.property = r.property;
        }
        XSendEvent(mDisplay, r.requestor, False, 0, &reply);
        XFlush(mDisplay);
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  }

  std::string mText;
  Kind mKind;
  Display* mDisplay = nullptr;
  Window mWindow = 0;
  std::atomic<bool> mStop{false};
  std::thread mThread;
};

class DesktopServices : public ::testing::Test
{
protected:
  void SetUp() override
  {
    if (!HostDisplayAvailable()) GTEST_SKIP() << "no X display";
    if (!input.Ok()) GTEST_SKIP() << "no XTest";
    KeepGlDriverLoaded();
    ASSERT_TRUE(host.Load(VORANDEL_DESKTOP_PROBE_PATH)) << host.Error();
    host.Open(44100.0, 512);
    ASSERT_TRUE(window.Create(kEditorProbeWidth, kEditorProbeHeight, "desktop test", kHostX, kHostY));
    ASSERT_EQ(1, host.Dispatch(effEditOpen, 0, 0, reinterpret_cast<void*>(window.WindowId())));
    Idle(5);
    host.ClearCalls();
  }
  void TearDown() override
  {
    if (!host.Effect()) return;
    host.Dispatch(effEditClose);
    EXPECT_EQ(MenuWindowOpenLevelCount(), 0);
  }

  void Idle(int times)
  {
    for (int i = 0; i < times; ++i)
    {
      window.Pump();
      host.Dispatch(effEditIdle);
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  }
  // The host's thread idles the editor while a person acts on the screen.
  void WhilePersonActs(const std::function<void(XTestInput&)>& person)
  {
    std::atomic<bool> done{false};
    std::thread t([&] {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      person(input);
      done = true;
    });
    for (int i = 0; i < 1000 && !done; ++i) Idle(1);
    t.join();
    Idle(5);
  }
  // The screen point at which the editor sees (x, y): positions reach the controls 2 pixels
  // left of and 3 above the pointer.
  static void ScreenPoint(int x, int y, int* sx, int* sy)
  {
    *sx = kHostX + x + 2;
    *sy = kHostY + y + 3;
  }
  static void Centre(const IRECT& r, int* sx, int* sy) { ScreenPoint((r.L + r.R) / 2, (r.T + r.B) / 2, sx, sy); }

  std::vector<testhost::HostCall> Of(int32_t opcode, int index)
  {
    std::vector<testhost::HostCall> out;
    for (const testhost::HostCall& c : host.CallsOf(opcode))
      if (c.index == index) out.push_back(c);
    return out;
  }
  std::string ProgramName()
  {
    char name[kVstMaxProgNameLen + 1] = {};
    host.Dispatch(effGetProgramName, 0, 0, name);
    return name;
  }
  void Press(const IRECT& r)
  {
    // Apart from an earlier click by more than the double-click time.
    std::this_thread::sleep_for(std::chrono::milliseconds(450));
    WhilePersonActs([&](XTestInput& in) {
      int x, y;
      Centre(r, &x, &y);
      in.Click(x, y);
    });
  }

  testhost::VstHost host;
  HostWindow window;
  XTestInput input;
};

// The menu's items as the window lays them out.
void MenuItemPoint(const ScreenBox& menu, int item, int* x, int* y)
{
  MenuWindowLevel level;
  level.items.resize(4);
  const char* texts[] = {"Sine", "Square", "Saw", "Noise"};
  for (int i = 0; i < 4; ++i) level.items[size_t(i)].title = texts[i];
  MenuWindowLayout layout = LayOutMenuLevel(level, MakeKitFont(kFont, 13).get());
  *x = menu.x + layout.width / 2;
  *y = menu.y + (layout.boxes[size_t(item)].top + layout.boxes[size_t(item)].bottom) / 2;
}
} // namespace

TEST_F(DesktopServices, ARightClickOnTheCaptionAsksWithAMenu)
{
  ScreenBox menu;
  bool shown = false;
  WhilePersonActs([&](XTestInput& in) {
    int x, y;
    Centre(kDesktopProbeCaption, &x, &y);
    in.Click(x, y, 3);
    shown = in.WaitForWindow("menu", 3000, &menu);
    if (!shown) return;
    MenuItemPoint(menu, 2, &x, &y);
    in.Click(x, y);
  });
  ASSERT_TRUE(shown) << "no menu window on the screen";
  // Below the caption: its top left 4 pixels under the rectangle's bottom-left corner.
  EXPECT_EQ(menu.x, kHostX + kDesktopProbeCaption.L);
  EXPECT_EQ(menu.y, kHostY + kDesktopProbeCaption.B + 5);

  std::vector<testhost::HostCall> automated = Of(audioMasterAutomate, kDesktopProbeShape);
  ASSERT_EQ(automated.size(), 1u);
  EXPECT_FLOAT_EQ(automated[0].opt, float(2.0 / 3.0));  // "Saw": the value 2 of 0..3
  EXPECT_EQ(host.ParamDisplay(kDesktopProbeShape), "Saw");
  EXPECT_EQ(Of(audioMasterBeginEdit, kDesktopProbeShape).size(), 1u);
  EXPECT_EQ(Of(audioMasterEndEdit, kDesktopProbeShape).size(), 1u);
  EXPECT_TRUE(input.WaitForNoWindow("menu", 1000));

  // Escape: nothing chosen, nothing automated, the gesture still closed.
  host.ClearCalls();
  WhilePersonActs([&](XTestInput& in) {
    int x, y;
    Centre(kDesktopProbeCaption, &x, &y);
    in.Click(x, y, 3);
    if (in.WaitForWindow("menu", 3000, &menu)) in.Key(XK_Escape);
  });
  EXPECT_TRUE(Of(audioMasterAutomate, kDesktopProbeShape).empty());
  EXPECT_EQ(host.ParamDisplay(kDesktopProbeShape), "Saw");
  EXPECT_EQ(Of(audioMasterBeginEdit, kDesktopProbeShape).size(), Of(audioMasterEndEdit, kDesktopProbeShape).size());
  EXPECT_TRUE(input.WaitForNoWindow("menu", 1000));
}

TEST_F(DesktopServices, TheEditorClosingFromAnotherThreadEndsAnOpenMenu)
{
  std::atomic<bool> closed{false};
  std::thread person([&] {
    int x, y;
    Centre(kDesktopProbeCaption, &x, &y);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    input.Click(x, y, 3);
    ScreenBox menu;
    if (!input.WaitForWindow("menu", 3000, &menu)) return;
    // The host closes the editor on its other thread: the close waits for the menu, which ends.
    host.Dispatch(effEditClose);
    closed = true;
  });
  for (int i = 0; i < 1000 && !closed; ++i) Idle(1);
  person.join();
  EXPECT_TRUE(closed);
  EXPECT_EQ(window.ChildCount(), 0);
  EXPECT_TRUE(Of(audioMasterAutomate, kDesktopProbeShape).empty());
  EXPECT_TRUE(input.WaitForNoWindow("menu", 1000));
}

TEST_F(DesktopServices, TheAlertAnswersThroughItsButtons)
{
  struct Case
  {
    const char* name;
    int button;  // 0 default ("Yes"), 1 alternate ("No"), 2 other ("Cancel"); -1 Escape, -2 Return
    int answer;
  } cases[] = {{"Yes", 0, 1}, {"No", 1, 7}, {"Cancel", 2, 2}, {"Escape", -1, 0}, {"Return", -2, 1}};
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    host.ClearCalls();
    bool shown = false;
    WhilePersonActs([&](XTestInput& in) {
      int x, y;
      Centre(kDesktopProbeAlertButton, &x, &y);
      in.Click(x, y);
      ScreenBox alert;
      shown = in.WaitForWindow("Desktop Probe", 3000, &alert);
      if (!shown) return;
      std::this_thread::sleep_for(std::chrono::milliseconds(60));
      if (c.button < 0)
      {
        in.Key(c.button == -1 ? XK_Escape : XK_Return);
        return;
      }
      AlertWindowSpec spec;
      spec.buttons = {"Yes", "No", "Cancel"};
      std::vector<AlertWindowButtonBox> boxes;
      LayOutAlertButtons(spec, alert.w, alert.h, &boxes);
      const AlertWindowButtonBox& b = boxes[size_t(c.button)];
      in.Click(alert.x + b.x + b.w / 2, alert.y + b.y + b.h / 2);
    });
    ASSERT_TRUE(shown);
    std::vector<testhost::HostCall> automated = Of(audioMasterAutomate, kDesktopProbeAnswer);
    ASSERT_EQ(automated.size(), 1u);
    EXPECT_FLOAT_EQ(automated[0].opt, float(c.answer / 7.0));
    EXPECT_TRUE(input.WaitForNoWindow("Desktop Probe", 1000));
  }
}

TEST_F(DesktopServices, TheClipboardBringsTextFromAnotherClient)
{
  {
    ClipboardOwner owner("Take 3 \xC2\xB7 gr\xC3\xBC\xC3\x9F" "e", ClipboardOwner::kUtf8);
    Press(kDesktopProbeClipboardButton);
    EXPECT_EQ(ProgramName(), "Take 3 \xC2\xB7 gr\xC3\xBC\xC3\x9F" "e");
  }
  {
    // An owner that offers only Latin-1: the text arrives as UTF-8 all the same.
    ClipboardOwner owner("gr\xFC\xDF" "e", ClipboardOwner::kLatin1Only);
    Press(kDesktopProbeClipboardButton);
    EXPECT_EQ(ProgramName(), "gr\xC3\xBC\xC3\x9F" "e");
  }
  {
    // An owner that never answers: the wait ends by itself, with nothing.
    ClipboardOwner silent("never", ClipboardOwner::kSilent);
    const auto start = std::chrono::steady_clock::now();
    Press(kDesktopProbeClipboardButton);
    EXPECT_EQ(ProgramName(), "(no text)");
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3));
  }
}

TEST_F(DesktopServices, TheCursorHidesAndComesBackWhereItWas)
{
  int fixEvent = 0, fixError = 0;
  if (!XFixesQueryExtension(input.XDisplay(), &fixEvent, &fixError)) GTEST_SKIP() << "no XFixes";
  auto blank = [](Display* d) {
    XFixesCursorImage* img = XFixesGetCursorImage(d);
    if (!img) return false;
    bool none = true;
    for (int i = 0; i < img->width * img->height; ++i)
      if ((img->pixels[i] >> 24) & 0xFF) none = false;
    XFree(img);
    return none;
  };
  bool hidden = false, back = false;
  int px = 0, py = 0, ex = 0, ey = 0;
  WhilePersonActs([&](XTestInput& in) {
    Centre(kDesktopProbeCursorPad, &px, &py);
    in.MoveTo(px, py);
    in.Button(1, true);
    for (int i = 0; i < 100 && !hidden; ++i)
    {
      hidden = blank(in.XDisplay());
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    in.MoveTo(px + 60, py + 30);
    in.Button(1, false);
    for (int i = 0; i < 100 && !back; ++i)
    {
      in.PointerAt(&ex, &ey);
      back = ex == px && ey == py && !blank(in.XDisplay());
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  });
  EXPECT_TRUE(hidden);
  EXPECT_TRUE(back) << "pointer at " << ex << "," << ey << ", pressed at " << px << "," << py;
}

TEST_F(DesktopServices, TheFileDialogIsStartedWithoutAShell)
{
  // A stand-in for the dialog program, first on PATH: it notes its arguments and answers with a
  // path whose name holds a space and a quote, which a shell would have split.
  char dir[] = "/tmp/vorandel-zenity-XXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  const std::string argsFile = std::string(dir) + "/args";
  const std::string script = std::string(dir) + "/zenity";
  {
    std::ofstream s(script);
    s << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" << argsFile << "'\n"
      << "printf '%s\\n' \"/tmp/a 'b'.wav\"\n";
  }
  chmod(script.c_str(), 0755);
  const char* oldPath = std::getenv("PATH");
  const std::string saved = oldPath ? oldPath : "";
  setenv("PATH", (std::string(dir) + ":" + saved).c_str(), 1);
  Press(kDesktopProbeFileButton);
  EXPECT_EQ(ProgramName(), "/tmp/a 'b'.wav");
  std::ifstream in(argsFile);
  std::vector<std::string> args;
  for (std::string line; std::getline(in, line);) args.push_back(line);
  const passwd* pw = getpwuid(getuid());
  const std::string home = pw && pw->pw_dir ? pw->pw_dir : "";
  const std::vector<std::string> expected = {"--file-selection", "--title=Open", "--filename=" + home + "/Desktop/take.wav",
                                             "--file-filter=*.wav *.aif"};
  EXPECT_EQ(args, expected);

  // Without a dialog program the request ends as cancelled.
  setenv("PATH", dir, 1);
  unlink(script.c_str());
  Press(kDesktopProbeFileButton);
  setenv("PATH", saved.c_str(), 1);
  EXPECT_EQ(ProgramName(), "(cancelled)");
  unlink(argsFile.c_str());
  rmdir(dir);
}
