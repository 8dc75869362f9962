// A fresh temporary directory for a test, removed with everything in it
// afterwards: as a value (TempDir) or as a fixture base (TempDirTest).
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

namespace jorvabel::tests::common {

class TempDir {
 public:
  // Makes the directory; a failure is a test failure and leaves path() empty.
  TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "jorvabel-test-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) {
      ADD_FAILURE() << "mkdtemp failed for " << pattern;
      return;
    }
    path_ = pattern;
  }
  ~TempDir() {
    if (path_.empty()) return;
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// A fixture whose every test gets a directory of its own as dir(); a test
// whose directory could not be made stops before its body runs.
class TempDirTest : public ::testing::Test {
 protected:
  void SetUp() override {
    temp_.emplace();
    ASSERT_FALSE(temp_->path().empty());
  }
  void TearDown() override { temp_.reset(); }
  const std::filesystem::path& dir() const { return temp_->path(); }

 private:
  std::optional<TempDir> temp_;
};

}  // namespace jorvabel::tests::common
