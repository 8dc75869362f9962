// Publishing, deleting and clearing preview files.
#include <gtest/gtest.h>

#include "preview/cache_paths.h"
#include "unit/preview/preview_fixture.h"

namespace jorvabel::preview_testing {
namespace {

using PreviewFiles = PreviewTest;

TEST_F(PreviewFiles, PublishWritesOnceAndNeverLeavesTheTemporaryFile) {
  const std::string id = add_text("hello");
  auto path = preview::preview_path(*directories, "external-preview", id, "txt");
  ASSERT_TRUE(path.has_value());
  ASSERT_TRUE(service->publish_preview(id, *path, bytes_of("first")).has_value());
  ASSERT_TRUE(service->publish_preview(id, *path, bytes_of("second")).has_value());
  EXPECT_EQ(read_file(*path), "first");
  EXPECT_TRUE(temporary_files(cache_dir()).empty());
}

TEST_F(PreviewFiles, PublishForADeletedClipFailsAndRemovesItsTemporaryFile) {
  const std::string id = add_text("gone soon");
  auto path = preview::preview_path(*directories, "external-preview", id, "txt");
  ASSERT_TRUE(path.has_value());
  ASSERT_TRUE(database->delete_clip(id).has_value());
  auto r = service->publish_preview(id, *path, bytes_of("x"));
  ASSERT_FALSE(r.has_value());
  EXPECT_EQ(r.error().code(), "NOT_FOUND");
  EXPECT_FALSE(fs::exists(*path));
  EXPECT_TRUE(temporary_files(cache_dir()).empty());
}

TEST_F(PreviewFiles, DeleteCachedTouchesOnlyFilesNamedBySafeIds) {
  fs::create_directories(cache_dir());
  write_file(cache_dir() / "abc.png", "p");
  write_file(cache_dir() / "abc.txt", "t");
  write_file(dir() / "cache" / "x.txt", "outside");
  write_file(cache_dir() / "..txt", "dots");
  ASSERT_TRUE(service->delete_cached(*directories, "abc").has_value());
  EXPECT_FALSE(fs::exists(cache_dir() / "abc.png"));
  EXPECT_FALSE(fs::exists(cache_dir() / "abc.txt"));
  for (const char* unsafe : {"../x", "..", ".", "", "a/b", "a\\b"}) {
    EXPECT_TRUE(service->delete_cached(*directories, unsafe).has_value()) << unsafe;
  }
  EXPECT_TRUE(fs::exists(dir() / "cache" / "x.txt"));
  EXPECT_TRUE(fs::exists(cache_dir() / "..txt"));
  EXPECT_TRUE(service->delete_cached(*directories, "never-there").has_value());
}

TEST_F(PreviewFiles, ClearRemovesTheDirectoryAndAMissingOneIsSuccess) {
  fs::create_directories(cache_dir());
  write_file(cache_dir() / "a.txt", "t");
  fs::create_directories(dir() / "elsewhere");
  write_file(dir() / "elsewhere" / "keep.txt", "k");
  fs::create_directory_symlink(dir() / "elsewhere", cache_dir() / "link");
  ASSERT_TRUE(service->clear_cached(*directories).has_value());
  EXPECT_FALSE(fs::exists(cache_dir()));
  EXPECT_TRUE(fs::exists(dir() / "elsewhere" / "keep.txt"));  // a link is removed, not followed
  EXPECT_TRUE(service->clear_cached(*directories).has_value());
}

TEST_F(PreviewFiles, AnUnresolvableCacheDirectoryIsAPlatformError) {
  directories->fail_cache = true;
  auto r = service->delete_cached(*directories, "abc");
  ASSERT_FALSE(r.has_value());
  EXPECT_EQ(r.error().code(), "PLATFORM_ERROR");
  EXPECT_EQ(r.error().text(), "no cache directory");
}

}  // namespace
}  // namespace jorvabel::preview_testing
