#include "platform/os/Bundle.h"
#include "platform/os/Paths.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <pwd.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

// The home folder comes from the password database: a host's HOME cannot move it.
TEST(Paths, HomeFolderIgnoresTheEnvironment)
{
  const passwd* pw = getpwuid(getuid());
  ASSERT_NE(pw, nullptr);
  const char* oldHome = std::getenv("HOME");
  const std::string saved = oldHome ? oldHome : "";
  setenv("HOME", "/nonexistent/elsewhere", 1);
  WDL_String home;
  const bool found = HomeFolder(&home);
  if (oldHome)
    setenv("HOME", saved.c_str(), 1);
  else
    unsetenv("HOME");
  ASSERT_TRUE(found);
  EXPECT_STREQ(home.Get(), pw->pw_dir);
}

// Linked into this program, the bundle's executable is the program itself.
TEST(Paths, BundleExecutableIsTheObjectTheCodeIsLinkedInto)
{
  WDL_String path;
  ASSERT_TRUE(BundleExecutablePath(&path));
  struct stat named, self;
  ASSERT_EQ(stat(path.Get(), &named), 0) << path.Get();
  ASSERT_EQ(stat("/proc/self/exe", &self), 0);
  EXPECT_EQ(named.st_ino, self.st_ino);
  EXPECT_EQ(named.st_dev, self.st_dev);
}
