// Test helpers for files: a private temporary folder per test, and the
// current directory kept across a test.  Usable by the tests of every layer.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

#include "platform/system/Files.h"

namespace kv::testing {

// A folder of its own under the test temporary folder, removed afterwards.
class TScratchDir {
 public:
  TScratchDir() {
    std::string pattern = ::testing::TempDir() + "kv_test_XXXXXX";
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    FPath = std::filesystem::canonical(pattern).string();
  }
  ~TScratchDir() {
    std::error_code ec;
    std::filesystem::remove_all(FPath, ec);
  }
  TScratchDir(const TScratchDir&) = delete;
  TScratchDir& operator=(const TScratchDir&) = delete;

  const std::string& Path() const { return FPath; }
  std::string File(const std::string& AName) const { return FPath + "/" + AName; }
  void Write(const std::string& AName, const std::string& ABytes) const {
    std::ofstream out(File(AName), std::ios::binary | std::ios::trunc);
    out.write(ABytes.data(), static_cast<std::streamsize>(ABytes.size()));
  }

 private:
  std::string FPath;
};

// Restores the current directory when the test ends (save dialogs move it).
class TCurrentDirGuard {
 public:
  TCurrentDirGuard() : FDir(GetCurrentDir()) {}
  ~TCurrentDirGuard() { SetCurrentDir(FDir); }
  const std::string& Dir() const { return FDir; }

 private:
  std::string FDir;
};

}  // namespace kv::testing
