// A fresh debug folder and share folder per test, removed afterwards, with helpers to read
// and plant files in them.
#pragma once

#include "dsp/DebugFiles.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

// SetUp saves the static DebugFiles folders and points them at a new directory under /tmp and its
// share subfolder; TearDown puts the saved ones back before it deletes the tree. Path, Exists,
// Read and Write resolve names against root, so they need SetUp to have run. A derived fixture
// that overrides either method must call this one too.
class DumpFoldersTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    // mkdtemp overwrites the X characters in place, so this must be a writable array, not a
    // pointer to a literal.
    char pattern[] = "/tmp/vorandel-spectro-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    root = pattern;
    std::filesystem::create_directory(root + "/share");
    savedDebug = DebugFiles::Folder();
    savedShare = DebugFiles::ShareFolder();
    ASSERT_TRUE(DebugFiles::SetFolder(root.c_str()));
    ASSERT_TRUE(DebugFiles::SetShareFolder((root + "/share").c_str()));
  }
  void TearDown() override
  {
    DebugFiles::SetFolder(savedDebug.c_str());
    DebugFiles::SetShareFolder(savedShare.c_str());
    std::error_code ec;
    std::filesystem::remove_all(root, ec);
  }

  std::string Path(const std::string& name) const { return root + "/" + name; }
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

  std::string root, savedDebug, savedShare;
};
