// A fresh debug folder per test (and, inside it, a share folder), removed afterwards, with
// helpers to read and plant files there; the previous folder settings come back after.
#pragma once

#include "dsp/DebugFiles.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

class DebugFolderTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    char pattern[] = "/tmp/vorandel-debugfiles-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir = pattern;
    std::filesystem::create_directory(dir + "/share");
    saved = DebugFiles::Folder();
    savedShare = DebugFiles::ShareFolder();
    ASSERT_TRUE(DebugFiles::SetFolder(dir.c_str()));
    ASSERT_TRUE(DebugFiles::SetShareFolder((dir + "/share").c_str()));
  }
  void TearDown() override
  {
    DebugFiles::SetFolder(saved.c_str());
    DebugFiles::SetShareFolder(savedShare.c_str());
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }

  std::string Path(const std::string& name) const { return dir + "/" + name; }
  bool Exists(const std::string& name) const { return std::filesystem::exists(Path(name)); }
  std::string Read(const std::string& name) const
  {
    std::ifstream f(Path(name), std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
  }
  void Write(const std::string& name, const std::string& bytes) const
  {
    std::ofstream f(Path(name), std::ios::binary);
    f << bytes;
  }
  // Entries of the debug folder, the share folder not counted.
  size_t FileCount() const
  {
    size_t n = 0;
    for (auto it = std::filesystem::directory_iterator(dir); it != std::filesystem::directory_iterator(); ++it)
      if (it->path().filename() != "share") n++;
    return n;
  }

  std::string dir, saved, savedShare;
};
