// A preview service over an in-memory history whose cache lies in a test
// directory, with the headless preview window and an explicit main-thread
// job queue; shared by the preview and clip-action tests.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/temp_dir.h"
#include "history/service/history_service.h"
#include "platform/common/local_files.h"
#include "platform/headless/main_loop.h"
#include "platform/headless/preview_window.h"
#include "platform/platform.h"
#include "preview/external_preview_service.h"
#include "storage/database/database.h"
#include "support/rfc3339.h"
#include "window/panel_states.h"

namespace jorvabel::preview_testing {

namespace fs = std::filesystem;

// Per-user directories under one test directory; the cache can be made to
// fail resolving.
class TestDirectories : public platform::Directories {
 public:
  explicit TestDirectories(fs::path root) : root_(std::move(root)) {}
  // These calls only compose paths and create nothing on disk.
  error::Result<fs::path> data_dir() const override { return root_ / "data"; }
  error::Result<fs::path> cache_dir() const override {
    if (fail_cache) return std::unexpected(error::AppError::platform("no cache directory"));
    return root_ / "cache";
  }
  error::Result<fs::path> log_dir() const override { return root_ / "logs"; }
  // A test may set this at any time, since the flag is read on each call to cache_dir().
  bool fail_cache = false;

 private:
  fs::path root_;
};

inline std::vector<std::uint8_t> bytes_of(std::string_view s) { return {s.begin(), s.end()}; }

inline std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  // A file that cannot be opened reads as an empty string, so a missing file and an empty one look
  // alike here.
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void write_file(const fs::path& path, std::string_view content) {
  // The parent folder must exist already. Without it nothing is written and no error is raised.
  std::ofstream(path, std::ios::binary) << content;
}

// Every entry of `dir` whose name ends in ".tmp".
inline std::vector<std::string> temporary_files(const fs::path& dir) {
  std::vector<std::string> found;
  std::error_code ec;
  // With the error code passed in, a missing folder gives an empty list instead of an exception,
  // so tests may ask before the cache folder exists.
  for (const auto& entry : fs::directory_iterator(dir, ec)) {
    if (entry.path().extension() == ".tmp") found.push_back(entry.path().filename().string());
  }
  return found;
}

// Tests add clips through the helpers, which write straight to the database, and then act through
// the service, which reads the same database by way of the history.
class PreviewTest : public tests::common::TempDirTest {
 protected:
  void SetUp() override {
    // The base class goes first because dir() is needed below for the test directories.
    TempDirTest::SetUp();
    auto db = storage::database::Database::in_memory();
    // A fatal failure in SetUp makes GoogleTest skip the test body, so tests can use the database
    // without checking it again.
    ASSERT_TRUE(db.has_value());
    database = *db;
    directories = std::make_shared<TestDirectories>(dir());
    preview_window = std::make_shared<platform::headless::HeadlessPreviewWindow>();
    jobs = std::make_shared<platform::headless::HeadlessMainLoop>();
    // The platform shares these objects with the fixture, so what happens through `app` can be
    // seen through the fixture's own pointers. Its file access is an object apart from
    // `local_files`.
    app.directories = directories;
    app.preview_window = preview_window;
    app.main_loop = jobs;
    app.files = std::make_shared<platform::common::LocalFiles>();
    // The history has to be built before the service, which is made from it.
    history.emplace(database);
    service.emplace(preview::ExternalPreviewService::with_cache_namespace(*history, "external-preview"));
  }

  // The last part must match the namespace given to the service in SetUp, or tests would look in
  // the wrong folder. SetUp does not create this folder.
  fs::path cache_dir() const { return dir() / "cache" / "external-preview"; }

  std::string add(history::model::NewClip clip) {
    // The counter is static and runs on across tests in the process, so adding the same text twice
    // gives two clips with different hashes.
    static int serial = 0;
    clip.content_hash = "hash-" + std::to_string(++serial);
    clip.captured_at = support::rfc3339::now();
    auto id = database->capture_clip(clip);
    EXPECT_TRUE(id.has_value());
    // A failed capture marks the test as failed but does not stop it, and the caller gets an empty
    // id.
    return id.value_or("");
  }

  std::string add_text(const std::string& text, history::model::ContentType type = history::model::ContentType::Text) {
    history::model::NewClip clip;
    clip.content_type = type;
    clip.preview = text.substr(0, 64);
    clip.plain_text = text;
    clip.flavors = {{"text/plain", bytes_of(text)}};
    return add(std::move(clip));
  }

  std::string add_image(std::vector<std::uint8_t> png) {
    history::model::NewClip clip;
    clip.content_type = history::model::ContentType::Image;
    clip.preview = "Image";
    clip.flavors = {{"image/png", std::move(png)}};
    return add(std::move(clip));
  }

  std::string add_files(std::vector<std::string> paths) {
    history::model::NewClip clip;
    clip.content_type = history::model::ContentType::File;
    clip.preview = paths.empty() ? "" : paths.front();
    clip.metadata.files = paths;
    // The sizes run parallel to the files, one entry per path, and all of them are unknown.
    clip.metadata.file_sizes.assign(paths.size(), std::nullopt);
    std::string list = "[";
    // A list longer than its opening bracket already holds a path, and then a comma comes first:
    // /a and /b give ["/a","/b"], and no paths give [].
    for (const auto& p : paths) list += (list.size() > 1 ? ",\"" : "\"") + p + "\"";
    clip.flavors = {{"text/uri-list", bytes_of(list + "]")}};
    return add(std::move(clip));
  }

  std::shared_ptr<storage::database::Database> database;
  std::shared_ptr<TestDirectories> directories;
  std::shared_ptr<platform::headless::HeadlessPreviewWindow> preview_window;
  std::shared_ptr<platform::headless::HeadlessMainLoop> jobs;
  platform::common::LocalFiles local_files;
  platform::Platform app;
  window::PreviewState preview_state;
  // Both are optional because they can be built only once SetUp has a database. Members are
  // destroyed in reverse order, so the service goes before the history it was made from.
  std::optional<history::service::HistoryService> history;
  std::optional<preview::ExternalPreviewService> service;
};

}  // namespace jorvabel::preview_testing
