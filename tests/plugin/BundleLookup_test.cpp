// The bundle folder comes from where the module was loaded from: not from the working
// directory, not from the environment, also when the host loaded it by a relative path.
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <limits.h>
#include <stdlib.h>
#include <string>
#include <unistd.h>

namespace
{
typedef int (*FolderProc)(char*, int);
typedef int (*FileProc)(const char*, char*, int);

std::string RealPath(const std::string& p)
{
  char buf[PATH_MAX];
  return realpath(p.c_str(), buf) ? std::string(buf) : std::string();
}

class WorkingDirectory
{
public:
  WorkingDirectory() { mSaved = getcwd(mBuf, sizeof(mBuf)) ? mBuf : "/"; }
  ~WorkingDirectory() { (void)chdir(mSaved.c_str()); }

private:
  char mBuf[PATH_MAX];
  std::string mSaved;
};
} // namespace

TEST(BundleLookup, FolderOfTheLoadedModule)
{
  const std::string bundle = RealPath(VORANDEL_PROBE_BUNDLE);
  ASSERT_FALSE(bundle.empty());
  const std::string parent = bundle.substr(0, bundle.find_last_of('/'));
  const std::string leaf = bundle.substr(bundle.find_last_of('/') + 1);

  WorkingDirectory restore;
  // Loaded by a relative path, then the directory and the environment change.
  ASSERT_EQ(chdir(parent.c_str()), 0);
  void* lib = dlopen(("./" + leaf + "/probe.so").c_str(), RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(lib, nullptr) << dlerror();
  ASSERT_EQ(chdir("/"), 0);
  const char* home = getenv("HOME");
  const bool hadHome = home != nullptr;
  const std::string savedHome = home ? home : "";
  setenv("HOME", "/nonexistent", 1);

  FolderProc folder = reinterpret_cast<FolderProc>(dlsym(lib, "BundleProbeFolder"));
  FolderProc resources = reinterpret_cast<FolderProc>(dlsym(lib, "BundleProbeResourceFolder"));
  FileProc file = reinterpret_cast<FileProc>(dlsym(lib, "BundleProbeResourceFile"));
  ASSERT_TRUE(folder && resources && file);

  char out[PATH_MAX];
  ASSERT_EQ(folder(out, sizeof(out)), 1);
  EXPECT_EQ(RealPath(out), bundle);
  EXPECT_EQ(out[0], '/');
  ASSERT_EQ(resources(out, sizeof(out)), 1);
  const std::string res = out;
  EXPECT_EQ(res.substr(res.size() - 10), "/Resources"); // no trailing separator
  EXPECT_EQ(RealPath(out), bundle + "/Resources");

  // Resources are looked up at the top of the folder by their last path component.
  ASSERT_EQ(file("resources/img/dummy.txt", out, sizeof(out)), 1);
  EXPECT_EQ(RealPath(out), bundle + "/Resources/dummy.txt");
  EXPECT_EQ(file("missing.png", out, sizeof(out)), 0);
  EXPECT_EQ(file("../probe.so", out, sizeof(out)), 0);
  EXPECT_EQ(file("..", out, sizeof(out)), 0);
  dlclose(lib);
  if (hadHome) setenv("HOME", savedHome.c_str(), 1);
  else unsetenv("HOME");
}

TEST(BundleLookup, PluginBundleHoldsItsResourceFolder)
{
  const std::string so = RealPath(VORANDEL_PLUGIN_PATH);
  ASSERT_FALSE(so.empty());
  const std::string folder = so.substr(0, so.find_last_of('/'));
  EXPECT_EQ(folder.substr(folder.find_last_of('/') + 1), "CW Vorandel.vst");
  EXPECT_FALSE(RealPath(folder + "/Resources").empty());
}
