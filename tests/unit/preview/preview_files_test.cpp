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
  EXPECT_EQ(read_file(path->path), "first");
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
  EXPECT_FALSE(fs::exists(path->path));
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

// Links put into the preview folder, or in its place, are never followed:
// the file a link names keeps its bytes, the folder it names gets no file
// and loses none.
TEST_F(PreviewFiles, LinksInOrInPlaceOfTheFolderAreReplacedNeverFollowed) {
  const std::string id = add_text("own text");
  fs::create_directories(dir() / "elsewhere");
  write_file(dir() / "outside.txt", "keep");
  write_file(dir() / "elsewhere" / (id + ".png"), "keep");

  // The preview file is a link to an outside file: replaced by the clip's own.
  fs::create_directories(cache_dir());
  fs::create_symlink(dir() / "outside.txt", cache_dir() / (id + ".txt"));
  auto file = preview::preview_path(*directories, "external-preview", id, "txt");
  ASSERT_TRUE(file.has_value());
  ASSERT_TRUE(service->publish_preview(id, *file, bytes_of("own text")).has_value());
  EXPECT_FALSE(fs::is_symlink(cache_dir() / (id + ".txt")));
  EXPECT_EQ(read_file(cache_dir() / (id + ".txt")), "own text");
  EXPECT_EQ(read_file(dir() / "outside.txt"), "keep");

  // The folder is a link to an outside folder: deleting touches nothing
  // there, and the next preview file goes into a new folder of our own.
  fs::remove_all(cache_dir());
  fs::create_directory_symlink(dir() / "elsewhere", cache_dir());
  ASSERT_TRUE(service->delete_cached(*directories, id).has_value());
  EXPECT_EQ(read_file(dir() / "elsewhere" / (id + ".png")), "keep");
  file = preview::preview_path(*directories, "external-preview", id, "txt");
  ASSERT_TRUE(file.has_value());
  ASSERT_TRUE(service->publish_preview(id, *file, bytes_of("own text")).has_value());
  EXPECT_FALSE(fs::is_symlink(cache_dir()));
  EXPECT_TRUE(fs::is_directory(cache_dir()));
  EXPECT_EQ(read_file(cache_dir() / (id + ".txt")), "own text");
  std::vector<std::string> outside;
  for (const auto& entry : fs::directory_iterator(dir() / "elsewhere")) outside.push_back(entry.path().filename());
  EXPECT_EQ(outside, std::vector<std::string>{id + ".png"});

  // A plain file in the folder's place is replaced by a folder too.
  fs::remove_all(cache_dir());
  write_file(cache_dir(), "not a folder");
  EXPECT_TRUE(preview::preview_path(*directories, "external-preview", id, "txt").has_value());
  EXPECT_TRUE(fs::is_directory(cache_dir()));
}

TEST_F(PreviewFiles, ClearRemovesTheDirectoryAndAMissingOneIsSuccess) {
  fs::create_directories(cache_dir());
  write_file(cache_dir() / "a.txt", "t");
  fs::create_directories(dir() / "elsewhere");
  write_file(dir() / "elsewhere" / "keep.txt", "k");
  fs::create_directory_symlink(dir() / "elsewhere", cache_dir() / "link");
  ASSERT_TRUE(service->clear_cached(*directories, local_files).has_value());
  EXPECT_FALSE(fs::exists(cache_dir()));
  EXPECT_TRUE(fs::exists(dir() / "elsewhere" / "keep.txt"));  // a link is removed, not followed
  EXPECT_TRUE(service->clear_cached(*directories, local_files).has_value());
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
