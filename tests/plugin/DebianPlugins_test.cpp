// The same test host loads VST 2.4 plug-ins built by others (Debian's DPF and LSP
// packages): if our binary interface differed from the one they were built with, their
// names, parameters or audio would come out wrong.
#include "tests/host/VstHost.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <cmath>
#include <cstdio>
#include <dirent.h>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace
{
// Adds to the list without clearing it, so several folders can be gathered in one. A folder that
// is missing or can't be read adds nothing. The depth limit also ends the walk when links form a
// loop, because stat follows links.
void FindSharedObjects(const std::string& dir, int depth, std::vector<std::string>* out)
{
  DIR* d = opendir(dir.c_str());
  if (!d) return;
  while (dirent* e = readdir(d))
  {
    std::string name = e->d_name;
    if (name == "." || name == "..") continue;
    std::string path = dir + "/" + name;
    struct stat st;
    if (stat(path.c_str(), &st) != 0) continue;
    if (S_ISDIR(st.st_mode) && depth > 0)
      FindSharedObjects(path, depth - 1, out);
    else if (S_ISREG(st.st_mode) && name.size() > 3 && name.compare(name.size() - 3, 3, ".so") == 0)
      out->push_back(path);
  }
  closedir(d);
}

// A few installed plug-ins, the small DPF effects first (they load without any display).
std::vector<std::string> InstalledPlugins()
{
  std::vector<std::string> found;
  FindSharedObjects("/usr/lib/lxvst", 2, &found);
  FindSharedObjects("/usr/lib/vst", 2, &found);
  // readdir promises no order, so sorting makes the fallback choice below the same on each run.
  std::sort(found.begin(), found.end());
  const char* preferred[] = {"/3BandEQ-vst.so", "/PingPongPan-vst.so", "/MaFreeverb-vst.so"};
  std::vector<std::string> chosen;
  // Each pattern starts with a slash, so it matches a whole file name and not the tail of a longer
  // one. The length check comes first because a shorter path would make the start position wrap
  // around.
  for (const char* p : preferred)
    for (const std::string& f : found)
      if (f.size() >= std::strlen(p) && f.compare(f.size() - std::strlen(p), std::string::npos, p) == 0)
        chosen.push_back(f);
  // Without a preferred plug-in the first one found is tried, so the result is empty only when
  // nothing is installed, and the test is then skipped.
  if (chosen.empty() && !found.empty()) chosen.push_back(found.front());
  return chosen;
}
} // namespace

TEST(DebianPlugins, LoadNameParametersAndAudio)
{
  const std::vector<std::string> plugins = InstalledPlugins();
  if (plugins.empty())
    GTEST_SKIP() << "no VST 2.4 plug-in installed under /usr/lib/lxvst or /usr/lib/vst "
                    "(apt-get install dpf-plugins-vst)";

  for (const std::string& path : plugins)
  {
    SCOPED_TRACE(path);
    // A new host for each plug-in, so no state passes from one to the next. The effect pointer
    // taken from it is used only within this round.
    testhost::VstHost host;
    ASSERT_TRUE(host.Load(path)) << host.Error();
    AEffect* e = host.Effect();
    EXPECT_EQ(e->magic, kEffectMagic);
    EXPECT_FALSE(host.EffectName().empty());
    ASSERT_GT(host.NumParams(), 0);
    EXPECT_LT(host.NumParams(), 10000);
    for (int i = 0; i < host.NumParams(); ++i)
    {
      EXPECT_FALSE(host.ParamName(i).empty()) << "parameter " << i;
      float v = host.GetParam(i);
      // VST parameters are normalised to 0 to 1. A wrong structure layout or calling convention
      // would likely give values outside that range, and a NaN fails both comparisons.
      EXPECT_TRUE(v >= 0.0f && v <= 1.0f) << "parameter " << i << " = " << v;
    }

    std::printf("loaded %s: \"%s\" with %d parameters, %d in, %d out\n", path.c_str(), host.EffectName().c_str(),
                host.NumParams(), e->numInputs, e->numOutputs);

    host.Open(44100, 256);
    host.Resume();
    for (int block = 0; block < 8; ++block)
    {
      // The phase counts on over the blocks: sample 0 of block 1 continues at 256. The plug-in
      // thus hears one unbroken sine of 2048 samples with a peak of 0.25, without a jump at each
      // block.
      for (int ch = 0; ch < e->numInputs; ++ch)
        for (int i = 0; i < 256; ++i) host.FloatIn(ch)[i] = float(0.25 * std::sin(0.05 * (block * 256 + i)));
      host.ProcessFloat(256);
      // ASSERT stops at the first NaN or infinity, where EXPECT could report thousands of samples.
      for (int ch = 0; ch < e->numOutputs; ++ch)
        for (int i = 0; i < 256; ++i) ASSERT_TRUE(std::isfinite(host.FloatOut(ch)[i]));
    }
    EXPECT_EQ(host.GuardFaults(), 0);
    host.Suspend();
    host.Close();
  }
}
