// Needs an X display (CI runs the tests under Xvfb); skips without one.
#include <gtest/gtest.h>
// X headers define None and Bool: they come after the test framework.
#include "platform/window/GlCapabilities.h"
#include "platform/window/GlxView.h"
#include "platform/window/HostWindow.h"
#include "platform/window/XErrorTrap.h"
#include "tests/editor/GlDriverKeepAlive.h"

#include <GL/glew.h>
#include <GL/glx.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>

#include <string>
#include <vector>

namespace
{
// Plays the editor behind a GlxView: each callback appends one Ev to a single list, so tests can
// check the order of mouse, key and text entry calls as well as their values. A field that a
// callback has no value for stays zero, except that flag changes carry key -1.
struct Recorder : GlxViewHandler
{
  struct Ev
  {
    std::string what;
    int x = 0, y = 0;
    ViewModifiers mods;
    int clicks = 0;
    float delta = 0;
    int key = 0;
  };
  std::vector<Ev> events;
  std::string committed;
  bool cancelled = false;
  bool takeKeys = true;
  // Set by tests that end a text entry through the handler, so that the callbacks can close the
  // field; while it is null they only record.
  GlxView* view = nullptr;

  void ViewMouseDown(int x, int y, const ViewModifiers& m, bool right, int clicks) override
  {
    events.push_back({right ? "rdown" : "down", x, y, m, clicks, 0, 0});
  }
  void ViewMouseUp(int x, int y, const ViewModifiers& m, bool right) override
  {
    events.push_back({right ? "rup" : "up", x, y, m, 0, 0, 0});
  }
  void ViewMouseDragged(int x, int y, const ViewModifiers& m, bool right) override
  {
    events.push_back({right ? "rdrag" : "drag", x, y, m, 0, 0, 0});
  }
  void ViewMouseMoved(int x, int y, const ViewModifiers& m) override { events.push_back({"move", x, y, m, 0, 0, 0}); }
  void ViewScrollWheel(int x, int y, const ViewModifiers& m, float d) override
  {
    events.push_back({"wheel", x, y, m, 0, d, 0});
  }
  bool ViewKeyDown(int key, const ViewModifiers& m) override
  {
    events.push_back({"key", 0, 0, m, 0, 0, key});
    return takeKeys;
  }
  void ViewFlagsChanged(const ViewModifiers& m) override { events.push_back({"flags", 0, 0, m, 0, 0, -1}); }
  void ViewTextEntryEnded(const char* text) override
  {
    committed = text;
    events.push_back({"commit", 0, 0, {}, 0, 0, 0});
    if (view) view->CloseTextField();
  }
  void ViewTextEntryCancelled() override
  {
    cancelled = true;
    events.push_back({"cancel", 0, 0, {}, 0, 0, 0});
    if (view) view->CloseTextField();
  }
};

// Gives each test a host window and a view that is not yet created; the test calls Create itself.
// The members go in reverse order, so the view is destroyed before the host window it sits in.
class GlxViewTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    if (!HostDisplayAvailable()) GTEST_SKIP() << "no X display";
    KeepGlDriverLoaded();
    ASSERT_TRUE(host.Create(456, 660, "test host"));
  }
  // The hidden list is not tied to a view, so it is cleared after each test, even one that an
  // assertion ended early; otherwise later tests would find the extension missing.
  void TearDown() override { SetHiddenGlExtensionsForTesting(nullptr); }

  // Builds an event by hand for DispatchEventForTesting, without the server. Window and display
  // are read from the view, so Create must come first. The time is in milliseconds and matters for
  // telling double clicks.
  XEvent Button(int type, unsigned button, int x, int y, unsigned state, unsigned long time)
  {
    XEvent ev = {};
    ev.type = type;
    ev.xbutton.window = view.WindowId();
    ev.xbutton.display = view.XDisplay();
    ev.xbutton.button = button;
    ev.xbutton.x = x;
    ev.xbutton.y = y;
    ev.xbutton.state = state;
    ev.xbutton.time = time;
    return ev;
  }
  XEvent Key(int type, KeySym sym, unsigned state)
  {
    XEvent ev = {};
    ev.type = type;
    ev.xkey.window = view.WindowId();
    ev.xkey.display = view.XDisplay();
    ev.xkey.keycode = XKeysymToKeycode(view.XDisplay(), sym);
    ev.xkey.state = state;
    return ev;
  }

  HostWindow host;
  GlxView view;
  Recorder rec;
};
}

TEST_F(GlxViewTest, OpensAChildWithACapableContextAndCloses)
{
  int before = GlxViewLiveWindowCount();
  ASSERT_TRUE(view.Create(host.WindowId(), 456, 660, &rec));
  GlCapabilities caps;
  ASSERT_TRUE(QueryGlCapabilities(&caps));
  EXPECT_TRUE(caps.SufficientForEditor());
  EXPECT_GE(caps.major, 2);
  view.RestoreHostContext();
  EXPECT_EQ(nullptr, glXGetCurrentContext());
  view.Show();
  EXPECT_EQ(1, host.ChildCount());
  EXPECT_EQ(before + 1, GlxViewLiveWindowCount());

  ASSERT_TRUE(view.MakeCurrent());
  glClearColor(1.0f, 0.0f, 0.0f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT);
  view.SwapBuffers();
  view.RestoreHostContext();
  std::vector<uint32_t> px;
  ASSERT_TRUE(host.Capture(view.WindowId(), 100, 100, 1, 1, &px));
  // Pixels are 0xAARRGGBB: the clear colour (1, 0, 0, 1) gives alpha FF, red FF, green 00, blue
  // 00.
  EXPECT_EQ(0xFFFF0000u, px[0]);

  view.Destroy();
  EXPECT_EQ(0, host.ChildCount());
  EXPECT_EQ(before, GlxViewLiveWindowCount());
}

TEST_F(GlxViewTest, HostContextIsPutBack)
{
  // A host with a GL context of its own, current on its own window.
  Display* d = host.XDisplay();
  int attrs[] = {GLX_RGBA, GLX_DOUBLEBUFFER, None};
  XVisualInfo* vi = glXChooseVisual(d, DefaultScreen(d), attrs);
  ASSERT_NE(nullptr, vi);
  GLXContext hostCtx = glXCreateContext(d, vi, nullptr, True);
  XFree(vi);
  ASSERT_NE(nullptr, hostCtx);
  ASSERT_TRUE(glXMakeCurrent(d, host.WindowId(), hostCtx));

  ASSERT_TRUE(view.Create(host.WindowId(), 200, 100, &rec));
  // Create leaves the view's own context current until RestoreHostContext is called, so the caller
  // has to put the host's back.
  EXPECT_NE(hostCtx, glXGetCurrentContext());
  view.RestoreHostContext();
  EXPECT_EQ(hostCtx, glXGetCurrentContext());
  EXPECT_EQ(host.WindowId(), glXGetCurrentDrawable());

  ASSERT_TRUE(view.MakeCurrent());
  view.RestoreHostContext();
  EXPECT_EQ(hostCtx, glXGetCurrentContext());
  view.Destroy();
  EXPECT_EQ(hostCtx, glXGetCurrentContext());
  // Released first: glXDestroyContext on a context that is still current only takes effect once it
  // no longer is.
  glXMakeCurrent(d, None, nullptr);
  glXDestroyContext(d, hostCtx);
}

TEST_F(GlxViewTest, HiddenExtensionMakesTheContextInsufficient)
{
  ASSERT_TRUE(view.Create(host.WindowId(), 456, 660, &rec));
  // Set while the view's context is still current from Create, since the query below needs a
  // current context to ask.
  SetHiddenGlExtensionsForTesting("GL_EXT_framebuffer_object");
  GlCapabilities caps;
  ASSERT_TRUE(QueryGlCapabilities(&caps));
  EXPECT_FALSE(caps.framebufferObjects);
  EXPECT_FALSE(caps.SufficientForEditor());
  view.RestoreHostContext();
}

TEST_F(GlxViewTest, PointerEventsAreTranslated)
{
  ASSERT_TRUE(view.Create(host.WindowId(), 456, 660, &rec));
  view.RestoreHostContext();
  view.Show();

  XEvent e = Button(ButtonPress, Button1, 10, 640, 0, 1000);
  view.DispatchEventForTesting(&e);
  e = Button(ButtonRelease, Button1, 10, 640, Button1Mask, 1010);
  view.DispatchEventForTesting(&e);
  e = Button(ButtonPress, Button1, 11, 641, 0, 1200);  // close enough: a double click
  view.DispatchEventForTesting(&e);
  e = Button(ButtonPress, Button3, 50, 60, Mod4Mask, 3000);
  view.DispatchEventForTesting(&e);
  e = Button(ButtonPress, Button1, 50, 60, Mod4Mask, 5000);  // command-click
  view.DispatchEventForTesting(&e);
  e = Button(ButtonPress, Button4, 20, 30, 0, 6000);
  view.DispatchEventForTesting(&e);
  e = Button(ButtonPress, Button5, 20, 30, 0, 6001);
  view.DispatchEventForTesting(&e);
  XEvent m = {};
  m.type = MotionNotify;
  m.xmotion.window = view.WindowId();
  m.xmotion.x = 30;
  m.xmotion.y = 40;
  m.xmotion.state = Button1Mask;
  view.DispatchEventForTesting(&m);
  // The held buttons in state decide the kind of motion: button 1 gives a drag, button 3 a right
  // drag, none a plain move.
  m.xmotion.state = Button3Mask;
  view.DispatchEventForTesting(&m);
  m.xmotion.state = 0;
  view.DispatchEventForTesting(&m);

  ASSERT_EQ(10u, rec.events.size());
  EXPECT_EQ("down", rec.events[0].what);
  // Expected positions are 2 less in x and 3 less in y than the event's: the press at (10, 640)
  // arrives as (8, 637).
  EXPECT_EQ(8, rec.events[0].x);
  EXPECT_EQ(637, rec.events[0].y);
  EXPECT_EQ(1, rec.events[0].clicks);
  EXPECT_EQ("up", rec.events[1].what);
  // This press came 200 ms after the first and one pixel off in each direction, so it counts as
  // the second click.
  EXPECT_EQ(2, rec.events[2].clicks);
  EXPECT_EQ("rdown", rec.events[3].what);
  EXPECT_TRUE(rec.events[3].mods.right);
  EXPECT_FALSE(rec.events[3].mods.command);
  EXPECT_EQ(1, rec.events[3].clicks);
  EXPECT_EQ("down", rec.events[4].what);
  // Button 1 with Mod4 sets both flags yet still comes as a plain down, while the real right
  // button in event 3 reports right without command even with Mod4 held.
  EXPECT_TRUE(rec.events[4].mods.right);
  EXPECT_TRUE(rec.events[4].mods.command);
  EXPECT_EQ("wheel", rec.events[5].what);
  // Core X has no wheel event: notches come as presses of button 4 for up and 5 for down, here
  // turned into +1 and -1.
  EXPECT_FLOAT_EQ(1.0f, rec.events[5].delta);
  EXPECT_EQ(18, rec.events[5].x);
  EXPECT_EQ(27, rec.events[5].y);
  EXPECT_FLOAT_EQ(-1.0f, rec.events[6].delta);
  EXPECT_EQ("drag", rec.events[7].what);
  EXPECT_EQ(28, rec.events[7].x);
  EXPECT_EQ(37, rec.events[7].y);
  EXPECT_EQ("rdrag", rec.events[8].what);
  EXPECT_EQ("move", rec.events[9].what);
}

TEST_F(GlxViewTest, KeysAndModifierChanges)
{
  ASSERT_TRUE(view.Create(host.WindowId(), 456, 660, &rec));
  view.RestoreHostContext();
  XEvent k = Key(KeyPress, XK_a, ShiftMask);  // either case
  view.DispatchEventForTesting(&k);
  k = Key(KeyPress, XK_Up, 0);
  view.DispatchEventForTesting(&k);
  k = Key(KeyPress, XK_Tab, 0);  // never reaches the controls
  view.DispatchEventForTesting(&k);
  // X reports state as it was before the event, so a Shift press carries 0 and its release still
  // carries ShiftMask. The expected flags are the ones after the event: set, then clear.
  k = Key(KeyPress, XK_Shift_L, 0);
  view.DispatchEventForTesting(&k);
  k = Key(KeyRelease, XK_Shift_L, ShiftMask);
  view.DispatchEventForTesting(&k);
  rec.takeKeys = false;  // unhandled keys go on to the host's window, without trouble
  k = Key(KeyPress, XK_Return, 0);
  view.DispatchEventForTesting(&k);

  ASSERT_EQ(5u, rec.events.size());
  EXPECT_EQ(15, rec.events[0].key);
  EXPECT_TRUE(rec.events[0].mods.shift);
  EXPECT_EQ(1, rec.events[1].key);
  EXPECT_EQ("flags", rec.events[2].what);
  EXPECT_TRUE(rec.events[2].mods.shift);
  EXPECT_FALSE(rec.events[3].mods.shift);
  EXPECT_EQ(41, rec.events[4].key);
}

namespace
{
// Accepts up to eight characters out of digits, dot and minus in any order, so unfinished input
// such as a lone minus or an empty string passes while it is being typed.
struct DigitsOnly : TextFieldFilter
{
  bool IsPartialStringValid(const char* t) const override
  {
    int n = 0;
    for (; *t; ++t, ++n)
      if ((*t < '0' || *t > '9') && *t != '.' && *t != '-') return false;
    return n <= 8;
  }
};
}

TEST_F(GlxViewTest, TextFieldFiltersAndCommits)
{
  ASSERT_TRUE(view.Create(host.WindowId(), 456, 660, &rec));
  view.RestoreHostContext();
  view.Show();
  rec.view = &view;
  DigitsOnly filter;
  TextFieldStyle style;
  style.fontName = "Arial";
  ASSERT_TRUE(view.OpenTextField(10, 10, 80, 20, style, "12.5", &filter));
  EXPECT_FALSE(view.OpenTextField(10, 10, 80, 20, style, "x", &filter));  // one at a time
  TextField* f = view.OpenField();
  ASSERT_NE(nullptr, f);
  f->TypeKey(XK_x, "x", 1);  // refused
  EXPECT_EQ("12.5", f->Text());
  f->TypeKey(XK_minus, "-", 1);  // replaces the selected initial text
  // The keysym stays XK_1 throughout; the character comes from the text argument. After the minus,
  // 1 to 7 bring the text to eight characters, and the 8 would be the ninth.
  for (char c : std::string("12345678")) f->TypeKey(XK_1, &c, 1);
  EXPECT_EQ("-1234567", f->Text());  // a ninth character is refused
  f->TypeKey(XK_BackSpace, "\b", 1);
  EXPECT_EQ("-123456", f->Text());

  XEvent ret = {};
  ret.type = KeyPress;
  ret.xkey.window = f->Window();
  ret.xkey.display = view.XDisplay();
  ret.xkey.keycode = XKeysymToKeycode(view.XDisplay(), XK_Return);
  view.DispatchEventForTesting(&ret);
  EXPECT_EQ("-123456", rec.committed);
  // Closed by the Recorder from inside the commit callback, so the view must cope with losing the
  // field while it is still handling that field's key.
  EXPECT_FALSE(view.HasTextField());

  ASSERT_TRUE(view.OpenTextField(10, 10, 80, 20, style, "3", &filter));
  XEvent esc = ret;
  esc.xkey.window = view.OpenField()->Window();
  esc.xkey.keycode = XKeysymToKeycode(view.XDisplay(), XK_Escape);
  view.DispatchEventForTesting(&esc);
  EXPECT_TRUE(rec.cancelled);
  EXPECT_FALSE(view.HasTextField());
}

// The field's text comes from the font file through our imaging kit: without a file it shows
// nothing but its caret. Losing the keyboard focus, or a click elsewhere in the view, ends the
// edit with the text applied; the click goes on to the view after the commit.
TEST_F(GlxViewTest, TextFieldDrawsWithItsFontFileAndCommitsWhenItLosesTheFocus)
{
  ASSERT_TRUE(view.Create(host.WindowId(), 456, 660, &rec));
  view.RestoreHostContext();
  view.Show();
  rec.view = &view;
  // Opens a field, types two eights in white on black and counts the bright pixels. The field
  // stays open, so the code after each call can end it and check the commit.
  auto litPixels = [&](const char* fontFile) {
    TextFieldStyle style;
    style.fontFile = fontFile;
    style.pixelSize = 12;
    style.foregroundRgb = 0xFFFFFF;
    style.backgroundRgb = 0x000000;
    EXPECT_TRUE(view.OpenTextField(10, 10, 80, 18, style, "", nullptr));
    view.OpenField()->TypeKey(XK_8, "8", 1);
    view.OpenField()->TypeKey(XK_8, "8", 1);
    XSync(view.XDisplay(), False);
    std::vector<uint32_t> shown;
    EXPECT_TRUE(host.Capture(view.OpenField()->Window(), 0, 0, 80, 18, &shown));
    int lit = 0;
    for (uint32_t p : shown) lit += ((p >> 16) & 0xFF) > 128;
    return lit;
  };
  const int withFont = litPixels(VORANDEL_SOURCE_DIR "/resources/font-bold.ttf");
  EXPECT_GT(withFont, 40);
  // Focus taken back by the view: the typed text is applied.
  rec.events.clear();
  XSetInputFocus(view.XDisplay(), view.WindowId(), RevertToParent, CurrentTime);
  XSync(view.XDisplay(), False);
  view.ProcessEvents();
  EXPECT_FALSE(view.HasTextField());
  EXPECT_EQ("88", rec.committed);
  ASSERT_EQ(1u, rec.events.size());
  EXPECT_EQ("commit", rec.events[0].what);

  const int withoutFont = litPixels("");
  // The field is 18 pixels high, so a caret one pixel wide lights 18 at most.
  EXPECT_LE(withoutFont, 18); // the caret column only
  rec.committed.clear();
  rec.events.clear();
  XEvent click = Button(ButtonPress, Button1, 200, 200, 0, 1000);
  view.DispatchEventForTesting(&click);
  EXPECT_FALSE(view.HasTextField());
  EXPECT_EQ("88", rec.committed);
  ASSERT_EQ(2u, rec.events.size());
  EXPECT_EQ("commit", rec.events[0].what);
  EXPECT_EQ("down", rec.events[1].what);
  EXPECT_FALSE(rec.cancelled);
}

TEST_F(GlxViewTest, HostDestroyingItsWindowFirstIsSurvived)
{
  int before = GlxViewLiveWindowCount();
  ASSERT_TRUE(view.Create(host.WindowId(), 456, 660, &rec));
  view.RestoreHostContext();
  view.Show();
  TextFieldStyle style;
  ASSERT_TRUE(view.OpenTextField(10, 10, 80, 20, style, "1", nullptr));
  // Destroying the host's window takes its child windows with it on the server, the view's
  // included, while the view object still holds its id.
  host.DestroyWindowOnly();

  EXPECT_FALSE(view.ProcessEvents());
  EXPECT_TRUE(view.WindowGone());
  EXPECT_EQ("", rec.committed); // the keys went with the window: nothing is applied
  EXPECT_FALSE(view.MakeCurrent());
  // GL objects can still be released, on a hidden window of our own.
  ASSERT_TRUE(view.MakeCurrentForRelease());
  // Starts at 0, a name glGenTextures never hands out, so a non-zero value shows that a working
  // context was current.
  GLuint tex = 0;
  glGenTextures(1, &tex);
  EXPECT_NE(0u, tex);
  glDeleteTextures(1, &tex);
  view.RestoreHostContext();
  view.Destroy();
  EXPECT_EQ(before, GlxViewLiveWindowCount());
}

TEST_F(GlxViewTest, MissingParentIsRefused)
{
  EXPECT_FALSE(view.Create(0, 456, 660, &rec));
  EXPECT_FALSE(view.Create(0x7ffffff0, 456, 660, &rec));  // no such window
  EXPECT_FALSE(view.IsCreated());
  EXPECT_EQ(nullptr, glXGetCurrentContext());
}

TEST_F(GlxViewTest, ErrorTrapKeepsTheProcessAlive)
{
  Display* d = host.XDisplay();
  // XSetErrorHandler returns the handler it replaces, so setting null and then the old one again
  // is a way to read the current handler. Null stands for Xlib's default, which ends the process
  // on an error, so the old one is put back at once.
  XErrorHandler before = XSetErrorHandler(nullptr);
  XSetErrorHandler(before);
  {
    XErrorTrap trap(d);
    XMapWindow(d, 0x7ffffff0);
    EXPECT_TRUE(trap.SyncHadError());
    EXPECT_EQ(BadWindow, trap.LastErrorCode());
    trap.Clear();
    XMapWindow(d, host.WindowId());
    EXPECT_FALSE(trap.SyncHadError());
  }
  // Read after the trap's scope has ended, when its destructor must have put the handler back.
  XErrorHandler after = XSetErrorHandler(nullptr);
  XSetErrorHandler(after);
  EXPECT_EQ(before, after);
}

TEST_F(GlxViewTest, PumpedEventsKeepTheirOrderAndMotionIsCoalesced)
{
  ASSERT_TRUE(view.Create(host.WindowId(), 456, 660, &rec));
  view.RestoreHostContext();
  view.Show();
  view.ProcessEvents();
  rec.events.clear();
  // Sent from the host's connection; with an empty mask they reach the window's creator: us.
  Display* d = host.XDisplay();
  auto motion = [&](int x, int y, unsigned state) {
    XEvent e = {};
    e.type = MotionNotify;
    e.xmotion.window = view.WindowId();
    e.xmotion.x = x;
    e.xmotion.y = y;
    e.xmotion.state = state;
    XSendEvent(d, view.WindowId(), False, 0, &e);
  };
  motion(10, 10, Button1Mask);
  motion(20, 20, Button1Mask);
  XEvent up = {};
  up.type = ButtonRelease;
  up.xbutton.window = view.WindowId();
  up.xbutton.button = Button1;
  up.xbutton.x = 20;
  up.xbutton.y = 20;
  XSendEvent(d, view.WindowId(), False, 0, &up);
  motion(30, 30, 0);
  // Two syncs, in this order: the first makes the server handle the sends from the host's
  // connection, the second brings the resulting events into the view's queue before ProcessEvents
  // looks.
  XSync(d, False);
  XSync(view.XDisplay(), False);
  EXPECT_TRUE(view.ProcessEvents());
  // Four events become three: the two drags merge into the one at 20, reported as 18, but merging
  // stops at the release, so the last motion stays a separate move.
  ASSERT_EQ(3u, rec.events.size());
  EXPECT_EQ("drag", rec.events[0].what);
  EXPECT_EQ(18, rec.events[0].x);  // the later of the two positions
  EXPECT_EQ("up", rec.events[1].what);
  EXPECT_EQ("move", rec.events[2].what);
  EXPECT_EQ(28, rec.events[2].x);
}

namespace
{
int sHostHandlerCalls = 0;
// Returns instead of ending the process, so the test can count the errors that reach it.
int HostHandler(Display*, XErrorEvent*)
{
  ++sHostHandlerCalls;
  return 0;
}
}

TEST_F(GlxViewTest, ErrorsOfTheHostsConnectionStillReachTheHostsHandler)
{
  // Installed before Create, as a host would have it. Xlib keeps one handler for the whole
  // process, so the view has to tell its own connection's errors from the host's and pass on the
  // latter.
  XErrorHandler before = XSetErrorHandler(&HostHandler);
  ASSERT_TRUE(view.Create(host.WindowId(), 100, 100, &rec));
  view.RestoreHostContext();
  // While the view lives, a failing request of ours is absorbed even outside a scoped trap.
  XMapWindow(view.XDisplay(), 0x7ffffff0);
  XSync(view.XDisplay(), False);
  EXPECT_EQ(0, sHostHandlerCalls);
  // The host's own connection keeps its handler.
  XMapWindow(host.XDisplay(), 0x7ffffff0);
  XSync(host.XDisplay(), False);
  EXPECT_EQ(1, sHostHandlerCalls);
  view.Destroy();
  XErrorHandler after = XSetErrorHandler(before);
  EXPECT_EQ(&HostHandler, after);
}

TEST(HostWindowPng, WritesAReadablePng)
{
  std::vector<uint32_t> px = {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0x80FFFFFFu};
  std::string path = std::string(VORANDEL_BINARY_DIR) + "/test_window_png.png";
  ASSERT_TRUE(WritePngRgba(path.c_str(), px.data(), 2, 2));
  FILE* f = std::fopen(path.c_str(), "rb");
  ASSERT_NE(nullptr, f);
  unsigned char sig[8];
  ASSERT_EQ(8u, std::fread(sig, 1, 8, f));
  std::fclose(f);
  // A PNG file opens with the byte 0x89 followed by the letters PNG; the first two bytes are
  // compared here.
  EXPECT_EQ(0x89, sig[0]);
  EXPECT_EQ('P', sig[1]);
  std::remove(path.c_str());
  // The folder does not exist, so the file cannot be opened and the failure has to come back as
  // false.
  EXPECT_FALSE(WritePngRgba("/nonexistent-dir/x.png", px.data(), 2, 2));
}
