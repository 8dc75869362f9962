// Deleting a clip and clearing the history take the preview files with them,
// files first, and never reach outside the cache directory.
#include <gtest/gtest.h>

#include "unit/preview/preview_fixture.h"
#include "workflows/clip_actions/delete_and_clear.h"

namespace jorvabel::preview_testing {
namespace {

namespace clip_actions = workflows::clip_actions;

using ClipActions = PreviewTest;

// A text clip would only get a .txt preview, yet a .png is planted too: deletion goes by the id
// and tries both names without looking at the clip's type.
TEST_F(ClipActions, DeleteRemovesTheClipAndBothPreviewFiles) {
  const std::string id = add_text("bye");
  fs::create_directories(cache_dir());
  write_file(cache_dir() / (id + ".txt"), "t");
  write_file(cache_dir() / (id + ".png"), "p");
  ASSERT_TRUE(clip_actions::delete_clip(*directories, *history, *service, id).has_value());
  EXPECT_FALSE(fs::exists(cache_dir() / (id + ".txt")));
  EXPECT_FALSE(fs::exists(cache_dir() / (id + ".png")));
  // Asks the database itself, so the row is known to be gone and not merely hidden by the service.
  EXPECT_EQ(database->get_clip(id).error().code(), "NOT_FOUND");
}

// Files go before the row, so the preview is already removed when the missing row is noticed. A
// preview left without its clip can therefore still be cleaned up by id.
TEST_F(ClipActions, DeleteOfAnUnknownIdIsNotFoundAfterRemovingFilesNamedByIt) {
  fs::create_directories(cache_dir());
  write_file(cache_dir() / "0190aaaa-0000-7000-8000-000000000000.txt", "orphan");
  auto r = clip_actions::delete_clip(*directories, *history, *service, "0190aaaa-0000-7000-8000-000000000000");
  ASSERT_FALSE(r.has_value());
  EXPECT_EQ(r.error().code(), "NOT_FOUND");
  EXPECT_FALSE(fs::exists(cache_dir() / "0190aaaa-0000-7000-8000-000000000000.txt"));
}

TEST_F(ClipActions, DeleteWithAPathInTheIdTouchesNoFile) {
  fs::create_directories(cache_dir());
  write_file(dir() / "cache" / "x.txt", "beside the cache directory");
  write_file(dir() / "x.txt", "further out");
  // Joined to the cache directory, "../x" would reach cache/x.txt and "../../x" would reach x.txt
  // in the test directory; "sub/../../x" also ends at cache/x.txt. Such ids get the same NOT_FOUND
  // as an unknown clip.
  for (const char* id : {"../x", "../../x", "..\\x", "sub/../../x"}) {
    auto r = clip_actions::delete_clip(*directories, *history, *service, id);
    ASSERT_FALSE(r.has_value()) << id;
    EXPECT_EQ(r.error().code(), "NOT_FOUND") << id;
  }
  EXPECT_TRUE(fs::exists(dir() / "cache" / "x.txt"));
  EXPECT_TRUE(fs::exists(dir() / "x.txt"));
}

// With no cache directory to be had, both actions stop before the database step. Removing the row
// first would leave preview files that no clip points to.
TEST_F(ClipActions, AFileFailureKeepsTheClip) {
  const std::string id = add_text("stays");
  directories->fail_cache = true;
  auto r = clip_actions::delete_clip(*directories, *history, *service, id);
  ASSERT_FALSE(r.has_value());
  EXPECT_EQ(r.error().code(), "PLATFORM_ERROR");
  EXPECT_TRUE(database->get_clip(id).has_value());
  auto cleared = clip_actions::clear_history(*directories, local_files, *history, *service);
  ASSERT_FALSE(cleared.has_value());
  EXPECT_TRUE(database->get_clip(id).has_value());
}

TEST_F(ClipActions, ClearKeepsFavouritesAndEmptiesTheCache) {
  const std::string star = add_text("star");
  ASSERT_TRUE(database->set_favorite(star, true).has_value());
  fs::create_directories(cache_dir());
  write_file(cache_dir() / (star + ".txt"), "t");
  auto only_favourites = clip_actions::clear_history(*directories, local_files, *history, *service);
  ASSERT_TRUE(only_favourites.has_value());
  // The count is of clips removed, not files: the favourite stays, but its cached preview goes
  // with the whole directory, since a preview can be written again from the clip.
  EXPECT_EQ(*only_favourites, 0u);
  EXPECT_FALSE(fs::exists(cache_dir()));

  add_text("one");
  add_text("two");
  // The first clear removed the cache directory, and a second one must still succeed and count
  // just the two new clips.
  auto two = clip_actions::clear_history(*directories, local_files, *history, *service);
  ASSERT_TRUE(two.has_value());
  EXPECT_EQ(*two, 2u);
  EXPECT_TRUE(database->get_clip(star).has_value());
}

}  // namespace
}  // namespace jorvabel::preview_testing
