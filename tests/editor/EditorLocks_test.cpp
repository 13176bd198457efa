// Which locks the editor holds where its OpenGL objects go: the wrapper opens and closes the
// view without the plug-in mutex, so the surface takes its own mutex and then the plug-in's
// around the controls' ReleaseGL (which takes none itself and must not overlap the audio
// thread's feeds into the control). Needs an X display (Xvfb in CI); skips without one.
#include "SurfaceFixtures.h"

#include "tests/editor/GlDriverKeepAlive.h"

#include "editor/IGraphicsMac.h"
#include "editor/LICE_GLBitmap.h"
#include "platform/window/HostWindow.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <memory>
#include <thread>
#include <vector>

namespace
{
// Probes that found their mutex taken and still wait for it: a test waits for them before
// the mutex is destroyed, or a probe would enter a mutex that no longer exists.
std::vector<std::shared_future<void>>& PendingProbes()
{
  static std::vector<std::shared_future<void>> pending;
  return pending;
}

// Whether another thread finds the mutex taken (it cannot enter within a short while).
bool HeldElsewhere(WDL_Mutex* m)
{
  auto entered = std::make_shared<std::promise<void>>();
  std::shared_future<void> f = entered->get_future().share();
  // Detached: it enters once the holder lets go, and leaves again.
  std::thread([m, entered] {
    m->Enter();
    m->Leave();
    entered->set_value();
  }).detach();
  if (f.wait_for(std::chrono::milliseconds(300)) == std::future_status::ready) return false;
  PendingProbes().push_back(f);
  return true;
}

// Called once the mutexes are let go, before they are destroyed.
void WaitForProbes()
{
  for (const std::shared_future<void>& f : PendingProbes()) f.wait();
  PendingProbes().clear();
}

// Renders a GPU image; records which mutexes are held while it drops it.
class GpuImageControl : public IControl
{
public:
  GpuImageControl(IPlugBase* plug, IRECT r, WDL_Mutex* surfaceMutex)
    : IControl(plug, r), mSurfaceMutex(surfaceMutex)
  {
  }
  bool DrawControl(IGraphics*) override { return true; }
  LICE_GLBitmap* RenderGL(bool) override
  {
    if (!mImage) mImage.reset(new LICE_GL_SysBitmap(0, 0));
    if (mImage->SetDimensions(GetRECT().W(), GetRECT().H())) ClearBitmap(mImage.get(), 0xFF00FF00u);
    return mImage.get();
  }
  void ReleaseGL() override
  {
    if (!mImage) return;
    ++releases;
    pluginMutexHeld = HeldElsewhere(&Plug()->GetMutex());
    surfaceMutexHeld = HeldElsewhere(mSurfaceMutex);
    mImage.reset();
  }

  int releases = 0;
  bool pluginMutexHeld = false;
  bool surfaceMutexHeld = false;

private:
  WDL_Mutex* mSurfaceMutex;
  std::unique_ptr<LICE_GL_SysBitmap> mImage;
};

TEST(EditorLocks, ControlsReleaseTheirOpenGLUnderTheSurfaceAndPluginMutexes)
{
  if (!HostDisplayAvailable()) GTEST_SKIP() << "no X display";
  KeepGlDriverLoaded();
  EditorTestPlug plug;
  IGraphicsMac g(&plug, 120, 80, 0);
  g.AllocateDrawBitmaps();
  auto* c = new GpuImageControl(&plug, IRECT(10, 10, 50, 30), &g.GetMutex());
  g.AddControl(c);
  HostWindow host;
  ASSERT_TRUE(host.Create(120, 80, "editor locks"));

  // Closed by the host (effEditClose reaches CloseView without the plug-in mutex).
  ASSERT_NE(nullptr, g.OpenView(reinterpret_cast<void*>(host.WindowId())));
  g.OnHostIdle();
  g.CloseView();
  ASSERT_EQ(1, c->releases);
  EXPECT_TRUE(c->surfaceMutexHeld);
  EXPECT_TRUE(c->pluginMutexHeld) << "ReleaseGL ran beside the audio thread";

  // Closed by the view itself when an idle finds the host's window gone.
  c->pluginMutexHeld = c->surfaceMutexHeld = false;
  ASSERT_NE(nullptr, g.OpenView(reinterpret_cast<void*>(host.WindowId())));
  g.OnHostIdle();
  host.DestroyWindowOnly();
  g.OnHostIdle();
  EXPECT_FALSE(g.IsViewOpen());
  ASSERT_EQ(2, c->releases);
  EXPECT_TRUE(c->surfaceMutexHeld);
  EXPECT_TRUE(c->pluginMutexHeld) << "ReleaseGL ran beside the audio thread";
  EXPECT_FALSE(HeldElsewhere(&plug.GetMutex()));
  EXPECT_FALSE(HeldElsewhere(&g.GetMutex()));
  WaitForProbes();
}
} // namespace

TEST(EditorLocksChangeSize, ControlsAreRebuiltUnderBothMutexes)
{
  // The audio thread hands values to the controls under the plug-in mutex: a size change
  // empties the control list with it held (and the surface's, first).
  struct Recorder : IControl
  {
    Recorder(IPlugBase* plug, WDL_Mutex* surface, bool* pluginHeld, bool* surfaceHeld)
      : IControl(plug, IRECT(0, 0, 10, 10)), mSurface(surface), mPluginHeld(pluginHeld), mSurfaceHeld(surfaceHeld)
    {
    }
    ~Recorder() override
    {
      *mPluginHeld = HeldElsewhere(&Plug()->GetMutex());
      *mSurfaceHeld = HeldElsewhere(mSurface);
    }
    bool DrawControl(IGraphics*) override { return true; }
    LICE_GLBitmap* RenderGL(bool) override { return nullptr; }
    void ReleaseGL() override {}
    WDL_Mutex* mSurface;
    bool* mPluginHeld;
    bool* mSurfaceHeld;
  };
  AttachedEditor a;
  bool pluginHeld = false, surfaceHeld = false;
  a.g->AddControl(new Recorder(&a.plug, &a.g->GetMutex(), &pluginHeld, &surfaceHeld));
  a.Attach();
  a.g->ChangeSize(300, 200);
  WaitForProbes();
  EXPECT_TRUE(pluginHeld);
  EXPECT_TRUE(surfaceHeld);
  EXPECT_EQ(a.g->NControls(), 0);
}
