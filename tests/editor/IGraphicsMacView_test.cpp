// The Linux surface with its X11/GLX view, on a surface built here (no plug-in): frames,
// compositing, input, the value field, refusal, open/close cycles and a host that destroys
// its window first. Needs an X display (Xvfb in CI); skips without one.
#include <gtest/gtest.h>

#include "tests/editor/GlDriverKeepAlive.h"

#include "editor/IBitmapControl.h"
#include "editor/IControl.h"
#include "editor/IGraphicsCocoa_vVorandel_vst.h"
#include "editor/IGraphicsMac.h"
#include "editor/LICE_GLBitmap.h"
#include "framework/IParam.h"
#include "platform/lice/LICE_Draw.h"
#include "platform/window/GlCapabilities.h"
#include "platform/window/GlxView.h"
#include "platform/window/HostWindow.h"

#include <GL/glew.h>
#include <GL/glx.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace
{
// The tests open a view as a child of a real host window, run its frames by hand through
// OnHostIdle or onTimer, and then look at the result from outside. What they compare is the
// captured child window, the paint counts and input logs of the probe controls, and the live
// counts of windows and GL objects. No event loop runs here, so nothing is painted between two
// calls: a test opens, idles, and only then captures. The fixture takes its counts before the
// surface exists and compares them again once the surface is gone.
const int kW = 456, kH = 660;

// A flat colour over its rectangle; counts paints and records input.
class ProbeControl : public IControl
{
public:
  ProbeControl(IRECT r, LICE_pixel colour) : IControl(nullptr, r), mColour(colour) {}
  bool DrawControl(IGraphics* g) override
  {
    // Counted before the clip is looked at, so draws is the number of calls, including calls whose
    // clip misses the control.
    ++draws;
    IRECT r = GetRECT();
    // Filling only the part inside the clip keeps a partial repaint from touching pixels outside
    // the dirty area.
    IRECT clip = g->ClipRect().Intersect(r);
    if (!clip.Empty())
      FillRectangle(g->GetDrawBitmap(), clip.L, clip.T, clip.W(), clip.H(), mColour, 1.0f, LICE_BLIT_MODE_COPY);
    return true;
  }
  // Null means this control has no image of its own to composite; its colour reaches the window
  // through the draw bitmap.
  LICE_GLBitmap* RenderGL(bool) override { return nullptr; }
  void ReleaseGL() override {}
  void HandleMouseDown(int x, int y, const MouseModifiers& m) override { log.push_back({"down", x, y, m}); }
  void HandleMouseUp(int x, int y, const MouseModifiers& m) override { log.push_back({"up", x, y, m}); }
  bool HandleDoubleClick(int x, int y, const MouseModifiers& m) override
  {
    // InputReachesTheControlUnderThePointer sees "double" and then "up", with no extra "down",
    // although this returns false.
    log.push_back({"double", x, y, m});
    return false;
  }
  void HandleMouseWheel(int x, int y, const MouseModifiers& m, double d) override
  {
    log.push_back({"wheel", x, y, m});
    // Entry has no field for the distance, so only that of the latest wheel event is kept.
    wheel = d;
  }
  bool HandleKey(int x, int y, EditorKey key, const MouseModifiers& m) override
  {
    log.push_back({"key", x, y, m});
    lastKey = key;
    return true;
  }
  // Changes the colour only. The caller must also call MarkChanged, or later frames leave the old
  // pixels in place.
  void SetColour(LICE_pixel c) { mColour = c; }

  struct Entry
  {
    std::string what;
    // The position as the control receives it, which is not the raw window position; the input
    // test shows the difference.
    int x, y;
    MouseModifiers mods;
  };
  int draws = 0;
  std::vector<Entry> log;
  double wheel = 0;
  int lastKey = -99;

private:
  LICE_pixel mColour;
};

// Renders itself on the GPU: a green image over its rectangle.
class GpuControl : public IControl
{
public:
  explicit GpuControl(IRECT r) : IControl(nullptr, r) {}
  // Paints nothing in software, so green in the window can only have come from compositing the
  // image of RenderGL.
  bool DrawControl(IGraphics*) override { return true; }
  LICE_GLBitmap* RenderGL(bool draw) override
  {
    // Made on the first render and not in the constructor, because the control is added before any
    // view is open.
    if (!mImage) mImage.reset(new LICE_GL_SysBitmap(0, 0));
    // SetDimensions stands first so that it runs even when draw is true. It returns true when the
    // size changed, so a new image is filled even when no redraw was asked for.
    if (mImage->SetDimensions(GetRECT().W(), GetRECT().H()) || draw)
      ClearBitmap(mImage.get(), 0xFF00FF00u);  // red-first: opaque green
    return mImage.get();
  }
  // Dropping the image here lets the GL object count fall back when the view closes; the next
  // RenderGL builds a new one.
  void ReleaseGL() override { mImage.reset(); }

private:
  std::unique_ptr<LICE_GL_SysBitmap> mImage;
};

// Builds a surface with a patterned background and two small probes, but opens no view; each test
// decides when to do that. The probes lie far apart, so a repaint of one has no reason to touch
// the other.
class MacViewTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    // A skip ends SetUp but TearDown still runs, with g null.
    if (!HostDisplayAvailable()) GTEST_SKIP() << "no X display";
    KeepGlDriverLoaded();
    SetGLBlitBgra(1);
    ASSERT_TRUE(host.Create(kW, kH, "surface test"));
    // Both counts are taken after the host window is made and before the surface is, so a later
    // difference belongs to the surface and its view.
    windowsBefore = GlxViewLiveWindowCount();
    glBefore = LICE_GLBitmap::LiveGLObjectCount();
    background.SetDimensions(kW, kH);
    // A pattern whose every pixel differs from its neighbours' in some channel.
    LICE_pixel* px = background.PixelData();
    // One column to the right changes the red value by 7 and one row down changes the green by 3,
    // so a picture shifted by a single pixel does not match.
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x)
        px[y * background.RowStride() + x] = LICE_RGBA(unsigned(x * 7 + y), unsigned(y * 3), unsigned(x ^ y), 255);
    g.reset(new IGraphicsMac(nullptr, kW, kH, 0));
    g->AllocateDrawBitmaps();
    // Added first, so that the probes are painted on top of it.
    g->AddControl(new IBitmapControl(nullptr, 0, 0, -1, FramedBitmap(&background, kW, kH, 1, false),
                                     IChannelBlend::kBlendClobber));
    // Right and bottom are exclusive: this covers columns and rows 10 to 59. The raw pointers kept
    // here are used only while g is alive.
    probe = new ProbeControl(IRECT(10, 10, 60, 60), LICE_RGBA(255, 0, 0, 255));
    g->AddControl(probe);
    other = new ProbeControl(IRECT(200, 200, 250, 250), LICE_RGBA(0, 0, 255, 255));
    g->AddControl(other);
  }
  void TearDown() override
  {
    // The hidden extensions are a global setting. Clearing them comes before the early return, so
    // a test that stopped halfway cannot pass them on to the next.
    SetHiddenGlExtensionsForTesting(nullptr);
    // Null when SetUp skipped or failed before building the surface; the two counts may then never
    // have been taken.
    if (!g) return;
    // Several tests end with the view still open. Destroying the surface must close it, which the
    // two counts below then confirm.
    g.reset();
    EXPECT_EQ(windowsBefore, GlxViewLiveWindowCount());
    EXPECT_EQ(glBefore, LICE_GLBitmap::LiveGLObjectCount());
  }

  IGraphicsCocoa_vVorandel_vst* Open()
  {
    // The parent window id travels in the pointer itself. The result is null when the view is
    // refused, and tests never delete it.
    void* v = g->OpenView(reinterpret_cast<void*>(host.WindowId()));
    return static_cast<IGraphicsCocoa_vVorandel_vst*>(v);
  }
  std::vector<uint32_t> Shot()
  {
    std::vector<uint32_t> px;
    // A failed capture is recorded but does not stop the test, so check the size before indexing
    // if the capture is in doubt.
    EXPECT_TRUE(host.Capture(host.FirstChild(), 0, 0, kW, kH, &px));
    return px;
  }
  // Rows are kW pixels wide with no padding: pixel 30, 30 is entry 30 * 456 + 30 = 13710. The
  // position is not range checked.
  uint32_t At(const std::vector<uint32_t>& px, int x, int y) { return px[size_t(y) * kW + size_t(x)]; }
  // As in X, state holds the buttons that were down before the event: 0 for a first press,
  // Button1Mask for its release. The time is in milliseconds and decides whether two presses make
  // a double click.
  XEvent Button(IGraphicsCocoa_vVorandel_vst* v, int type, unsigned button, int x, int y, unsigned state,
                unsigned long time)
  {
    XEvent ev = {};
    ev.type = type;
    ev.xbutton.window = v->glxView().WindowId();
    ev.xbutton.button = button;
    ev.xbutton.x = x;
    ev.xbutton.y = y;
    ev.xbutton.state = state;
    ev.xbutton.time = time;
    return ev;
  }

  HostWindow host;
  LICE_MemBitmap background;
  // Declared after host and background, so it is destroyed before both even if TearDown did not
  // get to it.
  std::unique_ptr<IGraphicsMac> g;
  ProbeControl* probe = nullptr;
  ProbeControl* other = nullptr;
  int windowsBefore = 0, glBefore = 0;
};
}

TEST_F(MacViewTest, FirstIdlePaintsTheWholeEditorExactly)
{
  IGraphicsCocoa_vVorandel_vst* v = Open();
  ASSERT_NE(nullptr, v);
  EXPECT_TRUE(g->IsViewOpen());
  EXPECT_EQ(v, g->OpenView(reinterpret_cast<void*>(host.WindowId())));  // the same view, no second one
  EXPECT_EQ(1, host.ChildCount());
  EXPECT_EQ(0, probe->draws);  // opening paints nothing itself
  g->OnHostIdle();
  EXPECT_EQ(1, probe->draws);
  // The host had no context current, so the frame must leave none behind on this thread.
  EXPECT_EQ(nullptr, glXGetCurrentContext());

  std::vector<uint32_t> shot = Shot();
  // Must hold before the loops below index into the shot.
  ASSERT_EQ(size_t(kW * kH), shot.size());
  int mismatches = 0;
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x)
    {
      bool inProbe = x >= 10 && x < 60 && y >= 10 && y < 60;
      bool inOther = x >= 200 && x < 250 && y >= 200 && y < 250;
      // Expected words have red in bits 16 to 23, the order of LICE_RGBA, unlike the red-first
      // words of the GL bitmaps.
      uint32_t want = inProbe ? 0xFFFF0000u : inOther ? 0xFF0000FFu : background.PixelData()[y * background.RowStride() + x];
      // Each wrong pixel is counted, but only the first four are printed, so a wholly wrong
      // picture does not flood the log.
      if (At(shot, x, y) != want && ++mismatches < 5) ADD_FAILURE() << "pixel " << x << "," << y;
    }
  EXPECT_EQ(0, mismatches);
  g->CloseView();
  EXPECT_FALSE(g->IsViewOpen());
  EXPECT_EQ(0, host.ChildCount());
}

TEST_F(MacViewTest, LaterFramesRepaintOnlyWhatIsDirty)
{
  IGraphicsCocoa_vVorandel_vst* v = Open();
  ASSERT_NE(nullptr, v);
  // Called directly, the timer handler paints without asking whether a frame is due, so this test
  // needs no waiting.
  v->onTimer();
  int probeDraws = probe->draws, otherDraws = other->draws;
  v->onTimer();  // nothing dirty: only the top-left pixel's controls
  EXPECT_EQ(probeDraws, probe->draws);
  EXPECT_EQ(otherDraws, other->draws);

  probe->SetColour(LICE_RGBA(0, 255, 0, 255));
  // Marks the probe dirty; setting the colour alone would not bring a repaint.
  probe->MarkChanged(false);
  v->onTimer();
  EXPECT_EQ(probeDraws + 1, probe->draws);
  EXPECT_EQ(otherDraws, other->draws);
  std::vector<uint32_t> shot = Shot();
  EXPECT_EQ(0xFF00FF00u, At(shot, 30, 30));
  EXPECT_EQ(0xFF0000FFu, At(shot, 220, 220));  // the window is still whole
  EXPECT_EQ(background.PixelData()[100 * background.RowStride() + 100], At(shot, 100, 100));
}

TEST_F(MacViewTest, IdlePaintsOnlyWhenTheTimerIsDue)
{
  IGraphicsCocoa_vVorandel_vst* v = Open();
  ASSERT_NE(nullptr, v);
  EXPECT_DOUBLE_EQ(40.0, v->timer().IntervalMs());  // 25 frames a second
  g->OnHostIdle();  // the first idle after opening is due at once
  EXPECT_EQ(1, probe->draws);
  probe->MarkChanged(false);
  double now = RepeatingDeadline::NowMs();
  // 1.0e6 ms is over 16 minutes, so no tick can fall due during the test, however slow the
  // machine.
  v->timer().Start(40.0, now + 1.0e6);  // the next tick far away
  g->OnHostIdle();
  EXPECT_EQ(1, probe->draws);
  v->timer().Start(40.0, now);  // due again
  g->OnHostIdle();
  // The change marked earlier was held back, not lost: it is painted on the first idle that is
  // due.
  EXPECT_EQ(2, probe->draws);
}

TEST_F(MacViewTest, GpuImagesAreCompositedOverTheirControls)
{
  // 40 x 20 pixels. The checks below take its first pixel, its last at 339, 419, and the one just
  // past the corner at 340, 420.
  g->AddControl(new GpuControl(IRECT(300, 400, 340, 420)));
  ASSERT_NE(nullptr, Open());
  g->OnHostIdle();
  std::vector<uint32_t> shot = Shot();
  EXPECT_EQ(0xFF00FF00u, At(shot, 300, 400));
  EXPECT_EQ(0xFF00FF00u, At(shot, 339, 419));
  EXPECT_EQ(background.PixelData()[420 * background.RowStride() + 340], At(shot, 340, 420));
  // Proves that GL objects existed while the view was open, so the equality after closing means
  // something.
  EXPECT_GT(LICE_GLBitmap::LiveGLObjectCount(), glBefore);
  g->CloseView();
  EXPECT_EQ(glBefore, LICE_GLBitmap::LiveGLObjectCount());  // composite and control images released
}

TEST_F(MacViewTest, HostContextSurvivesAFrame)
{
  Display* d = host.XDisplay();
  // The attribute list must end with None.
  int attrs[] = {GLX_RGBA, GLX_DOUBLEBUFFER, None};
  XVisualInfo* vi = glXChooseVisual(d, DefaultScreen(d), attrs);
  ASSERT_NE(nullptr, vi);
  GLXContext hostCtx = glXCreateContext(d, vi, nullptr, True);
  XFree(vi);
  // The host's context is made current before the view opens, so each step of the view has
  // something to save and put back.
  ASSERT_TRUE(glXMakeCurrent(d, host.WindowId(), hostCtx));
  ASSERT_NE(nullptr, Open());
  EXPECT_EQ(hostCtx, glXGetCurrentContext());
  g->OnHostIdle();
  EXPECT_EQ(hostCtx, glXGetCurrentContext());
  // The drawable has to come back too; the right context on the wrong window would send the host's
  // drawing elsewhere.
  EXPECT_EQ(host.WindowId(), glXGetCurrentDrawable());
  g->CloseView();
  EXPECT_EQ(hostCtx, glXGetCurrentContext());
  // The context is released first, since GLX puts off destroying one that is still current.
  glXMakeCurrent(d, None, nullptr);
  glXDestroyContext(d, hostCtx);
}

TEST_F(MacViewTest, WithoutFramebufferObjectsTheEditorStaysClosed)
{
  // Set before Open, because the extensions are judged while the view is being opened.
  SetHiddenGlExtensionsForTesting("GL_EXT_framebuffer_object");
  EXPECT_EQ(nullptr, Open());
  EXPECT_FALSE(g->IsViewOpen());
  // A refused open has to take back whatever it made on the way: the child window, its count and
  // the current context.
  EXPECT_EQ(0, host.ChildCount());
  EXPECT_EQ(windowsBefore, GlxViewLiveWindowCount());
  EXPECT_EQ(nullptr, glXGetCurrentContext());
  g->OnHostIdle();  // nothing to do, nothing breaks
  // Three names for rectangle textures. All are hidden together, since hiding one would leave the
  // others on offer.
  SetHiddenGlExtensionsForTesting("GL_ARB_texture_rectangle GL_EXT_texture_rectangle GL_NV_texture_rectangle");
  EXPECT_EQ(nullptr, Open());
  SetHiddenGlExtensionsForTesting(nullptr);
  EXPECT_NE(nullptr, Open());  // the same surface opens once the context is good
}

TEST_F(MacViewTest, OpenCloseCyclesLeakNothing)
{
  // With this control each cycle creates and releases a control image as well as the composite.
  g->AddControl(new GpuControl(IRECT(300, 400, 340, 420)));
  for (int i = 0; i < 50; ++i)
  {
    ASSERT_NE(nullptr, Open()) << "cycle " << i;
    g->OnHostIdle();
    g->CloseView();
    // Checked inside the loop, so a leak is reported in the cycle where it first appears.
    ASSERT_EQ(0, host.ChildCount()) << "cycle " << i;
    ASSERT_EQ(windowsBefore, GlxViewLiveWindowCount()) << "cycle " << i;
    ASSERT_EQ(glBefore, LICE_GLBitmap::LiveGLObjectCount()) << "cycle " << i;
  }
}

TEST_F(MacViewTest, HostDestroyingItsWindowFirstClosesTheEditorCleanly)
{
  g->AddControl(new GpuControl(IRECT(300, 400, 340, 420)));
  ASSERT_NE(nullptr, Open());
  g->OnHostIdle();
  // X destroys child windows with their parent, so the view's own window is gone as well, while
  // its GL objects still have to be released.
  host.DestroyWindowOnly();
  g->OnHostIdle();  // finds the window gone: the view closes itself
  EXPECT_FALSE(g->IsViewOpen());
  EXPECT_EQ(glBefore, LICE_GLBitmap::LiveGLObjectCount());
  g->CloseView();  // the host's effEditClose afterwards does nothing further

  // And when the close comes before any idle noticed it.
  ASSERT_TRUE(host.Create(kW, kH, "surface test"));
  ASSERT_NE(nullptr, Open());
  g->OnHostIdle();
  host.DestroyWindowOnly();
  // Here CloseView itself is the first to meet the missing window, and it must release the same
  // things.
  g->CloseView();
  EXPECT_FALSE(g->IsViewOpen());
  EXPECT_EQ(windowsBefore, GlxViewLiveWindowCount());
  EXPECT_EQ(glBefore, LICE_GLBitmap::LiveGLObjectCount());
}

TEST_F(MacViewTest, InputReachesTheControlUnderThePointer)
{
  IGraphicsCocoa_vVorandel_vst* v = Open();
  ASSERT_NE(nullptr, v);
  GlxView& glx = v->glxView();
  XEvent e = Button(v, ButtonPress, Button1, 22, 33, 0, 100);
  glx.DispatchEventForTesting(&e);
  e = Button(v, ButtonRelease, Button1, 22, 33, Button1Mask, 110);
  glx.DispatchEventForTesting(&e);
  e = Button(v, ButtonPress, Button1, 22, 33, 0, 200);  // the second click of a double click
  glx.DispatchEventForTesting(&e);
  e = Button(v, ButtonRelease, Button1, 22, 33, Button1Mask, 210);
  glx.DispatchEventForTesting(&e);
  // Another button, and long after the last click, so this starts a plain "down" and no double
  // click.
  e = Button(v, ButtonPress, Button3, 30, 30, 0, 5000);
  glx.DispatchEventForTesting(&e);
  e = Button(v, ButtonRelease, Button3, 30, 30, Button3Mask, 5010);
  glx.DispatchEventForTesting(&e);
  // X reports one wheel step up as a press of button 4; the test sends no release for it.
  e = Button(v, ButtonPress, Button4, 30, 30, 0, 6000);
  glx.DispatchEventForTesting(&e);
  // Keys go to the control under the last pointer position.
  XEvent k = {};
  k.type = KeyPress;
  k.xkey.window = glx.WindowId();
  k.xkey.display = glx.XDisplay();
  // Keycodes depend on the server's keyboard map, so the code is looked up from the key symbol.
  k.xkey.keycode = XKeysymToKeycode(glx.XDisplay(), XK_Up);
  glx.DispatchEventForTesting(&k);

  // Four entries from the left button, two from the right, one wheel and one key. It must hold
  // before the entries are indexed.
  ASSERT_EQ(8u, probe->log.size());
  EXPECT_EQ("down", probe->log[0].what);
  // Positions arrive moved by -2, -3: the press at 22, 33 is logged as 20, 30.
  EXPECT_EQ(20, probe->log[0].x);
  EXPECT_EQ(30, probe->log[0].y);
  EXPECT_TRUE(probe->log[0].mods.L);
  EXPECT_EQ("up", probe->log[1].what);
  EXPECT_EQ("double", probe->log[2].what);
  EXPECT_EQ("up", probe->log[3].what);
  EXPECT_EQ("down", probe->log[4].what);
  EXPECT_TRUE(probe->log[4].mods.R);
  EXPECT_FALSE(probe->log[4].mods.L);
  EXPECT_EQ("wheel", probe->log[6].what);
  EXPECT_DOUBLE_EQ(1.0, probe->wheel);
  EXPECT_EQ("key", probe->log[7].what);
  EXPECT_EQ(kEditorKeyUp, probe->lastKey);
  // The key event carries no position here. The last pointer position 30, 30 is used, moved in the
  // same way to 28, 27.
  EXPECT_EQ(28, probe->log[7].x);
  EXPECT_EQ(27, probe->log[7].y);
  EXPECT_EQ(0u, other->log.size());
}

TEST_F(MacViewTest, ValueFieldAppliesTypedText)
{
  IGraphicsCocoa_vVorandel_vst* v = Open();
  ASSERT_NE(nullptr, v);
  IParam param;
  param.DefineDouble("Gain", "dB", "", 0.0, -12.0, 12.0, 0.1, 1.0);
  IRECT r(10, 10, 60, 30);
  g->OpenTextEntry(probe, probe->GetText(), &r, "0.0", &param);
  ASSERT_TRUE(v->hasTextEntry());
  TextField* f = v->glxView().OpenField();
  ASSERT_NE(nullptr, f);
  // The key symbol stays XK_0 throughout, so what is typed comes from the string. The first
  // character also replaces the initial "0.0" instead of being added to it.
  for (const char* c : {"6", "a", ".", "5"}) f->TypeKey(XK_0, c, 1);  // the letter is refused
  EXPECT_EQ("6.5", f->Text());
  XEvent ret = {};
  ret.type = KeyPress;
  // Return is addressed to the field's own window, not to the view's, and still goes through the
  // view's dispatcher.
  ret.xkey.window = f->Window();
  ret.xkey.display = v->glxView().XDisplay();
  ret.xkey.keycode = XKeysymToKeycode(v->glxView().XDisplay(), XK_Return);
  v->glxView().DispatchEventForTesting(&ret);
  EXPECT_FALSE(v->hasTextEntry());
  // The control stores a normalized value, so the typed 6.5 is compared after Normalize. f is not
  // used again, as the field has closed.
  EXPECT_NEAR(param.Normalize(6.5), probe->GetValue(), 1e-9);

  // A wheel event drops an open field without applying it.
  g->OpenTextEntry(probe, probe->GetText(), &r, "1", &param);
  ASSERT_TRUE(v->hasTextEntry());
  XEvent w = Button(v, ButtonPress, Button5, 30, 30, 0, 100);
  v->glxView().DispatchEventForTesting(&w);
  EXPECT_FALSE(v->hasTextEntry());
  // Had the dropped field been applied, the value would now be that of 1, not of 6.5.
  EXPECT_NEAR(param.Normalize(6.5), probe->GetValue(), 1e-9);
}

TEST_F(MacViewTest, IdleFromAnotherThreadLeavesTheViewAlone)
{
  ASSERT_NE(nullptr, Open());
  std::thread other([this] { g->OnHostIdle(); });
  // Joined before the count is read, so the two threads never touch the surface at the same time.
  other.join();
  EXPECT_EQ(0, probe->draws);
  g->OnHostIdle();
  EXPECT_EQ(1, probe->draws);
}

TEST_F(MacViewTest, PaintingWithoutAViewLeavesOpenGLAlone)
{
  IRECT area(0, 0, kW, kH);
  EXPECT_TRUE(g->PaintArea(&area));  // the draw bitmap is painted, nothing is composited
  EXPECT_EQ(1, probe->draws);
  EXPECT_EQ(glBefore, LICE_GLBitmap::LiveGLObjectCount());
  EXPECT_EQ(LICE_RGBA(255, 0, 0, 255), g->GetDrawBitmap()->PixelData()[20 * g->GetDrawBitmap()->RowStride() + 20]);
}

TEST_F(MacViewTest, PixelsDrawnStraightToTheWindowStayInsideTheirRows)
{
  IGraphicsCocoa_vVorandel_vst* v = Open();
  ASSERT_NE(nullptr, v);
  // The GL calls below need the view's context current. It is handed back right after the read,
  // before any check.
  ASSERT_TRUE(v->bindContext());
  LICE_MemBitmap rows(4, 2);  // stride 4: row 1 follows row 0 in memory
  FillRectangle(&rows, 0, 0, 4, 1, LICE_RGBA(255, 0, 0, 255), 1.0f, LICE_BLIT_MODE_COPY);
  FillRectangle(&rows, 0, 1, 4, 1, LICE_RGBA(0, 0, 255, 255), 1.0f, LICE_BLIT_MODE_COPY);
  // Selects the window itself, whatever framebuffer object was bound before.
  glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
  glDrawBuffer(GL_BACK);
  // Drawing and reading both use the back buffer, so no swap is needed and the result does not
  // depend on what the screen shows.
  glReadBuffer(GL_BACK);
  glClearColor(0, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  // Only columns 0 to 3 have pixels. Reading on past column 3 of row 0 would bring in the blue of
  // row 1, which the black expected from column 4 on would expose.
  IRECT wider(-3, 0, 9, 2);  // reaches past both sides of the bitmap
  g->DrawPixelsToWindow(&rows, &wider);
  // Zero differs from the opaque black of the clear, so a read that wrote nothing fails the
  // checks.
  uint32_t shown[2 * 10] = {};
  glReadPixels(0, 0, 10, 2, GL_BGRA, GL_UNSIGNED_BYTE, shown);  // bottom row first: bitmap row 1
  v->unbindContext();
  for (int x = 0; x < 10; ++x)
  {
    EXPECT_EQ(x < 4 ? 0xFF0000FFu : 0xFF000000u, shown[x]) << "row 1, column " << x;
    EXPECT_EQ(x < 4 ? 0xFFFF0000u : 0xFF000000u, shown[10 + x]) << "row 0, column " << x;
  }
}

TEST_F(MacViewTest, TwoEditorsOpenAtOnceEachShowTheirOwn)
{
  HostWindow secondHost;
  ASSERT_TRUE(secondHost.Create(kW, kH, "second"));
  // Declared after secondHost, so this surface is destroyed before its window.
  IGraphicsMac second(nullptr, kW, kH, 0);
  second.AllocateDrawBitmaps();
  ProbeControl* green = new ProbeControl(IRECT(0, 0, kW, kH), LICE_RGBA(0, 255, 0, 255));
  second.AddControl(green);
  ASSERT_NE(nullptr, Open());
  ASSERT_NE(nullptr, second.OpenView(reinterpret_cast<void*>(secondHost.WindowId())));
  // The idles alternate, so each editor has to make its own context current again after the other
  // has used the thread.
  for (int i = 0; i < 2; ++i)
  {
    g->OnHostIdle();
    second.OnHostIdle();
  }
  std::vector<uint32_t> mine = Shot(), theirs;
  ASSERT_TRUE(secondHost.Capture(secondHost.FirstChild(), 0, 0, kW, kH, &theirs));
  EXPECT_EQ(0xFFFF0000u, At(mine, 30, 30));
  EXPECT_EQ(background.PixelData()[300 * background.RowStride() + 300], At(mine, 300, 300));
  EXPECT_EQ(0xFF00FF00u, theirs[size_t(30) * kW + 30]);
  EXPECT_EQ(0xFF00FF00u, theirs[size_t(300) * kW + 300]);
  second.CloseView();
  g->OnHostIdle();  // the first keeps running after the second closed
  EXPECT_TRUE(g->IsViewOpen());
  g->CloseView();
}

TEST_F(MacViewTest, NothingReachesTheEditorWhileAModalWindowIsUp)
{
  IGraphicsCocoa_vVorandel_vst* v = Open();
  ASSERT_NE(nullptr, v);
  for (int i = 0; i < 3; ++i)
  {
    // 45 ms is longer than the 40 ms frame interval, so a frame is due at each of these idles and
    // the opening frames are done before counting.
    std::this_thread::sleep_for(std::chrono::milliseconds(45));
    g->OnHostIdle();
  }
  const int drawsBefore = probe->draws;
  // Leaves a repaint pending, so that a frame drawn during the modal scope would show in the
  // count.
  probe->MarkChanged(false);
  {
    // As a menu or an alert does while its nested loop runs: the host's idle calls that come
    // meanwhile read no event and draw no frame.
    IGraphicsCocoa_vVorandel_vst::ModalScope modal(v);
    XEvent e = Button(v, ButtonPress, Button1, 22, 33, 0, 100);
    // Sent through the X server and not through DispatchEventForTesting, so it waits in the queue
    // until an idle reads it.
    XSendEvent(host.XDisplay(), v->glxView().WindowId(), False, ButtonPressMask, &e);
    // Makes sure the server has handled the send before the idles start; otherwise an empty log
    // would prove nothing.
    XSync(host.XDisplay(), False);
    for (int i = 0; i < 3; ++i)
    {
      std::this_thread::sleep_for(std::chrono::milliseconds(45));
      g->OnHostIdle();
    }
    EXPECT_TRUE(probe->log.empty());
    EXPECT_EQ(probe->draws, drawsBefore);
  }
  // Outside the scope again, a full interval passes so that the next idle is due to paint as well
  // as to read events.
  std::this_thread::sleep_for(std::chrono::milliseconds(45));
  g->OnHostIdle();
  ASSERT_EQ(probe->log.size(), 1u);  // the click waited for it
  EXPECT_EQ(probe->log[0].what, "down");
  EXPECT_GT(probe->draws, drawsBefore);
}
