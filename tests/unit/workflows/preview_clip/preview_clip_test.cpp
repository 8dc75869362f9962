// One press of the preview key, and the guide's example previews: what is
// written to the cache, what the window is asked to do, and the preview flag.
#include <gtest/gtest.h>

#include "assets/builtin_icons.h"
#include "preview/quicklook.h"
#include "unit/preview/preview_fixture.h"
#include "workflows/preview_clip/preview.h"

namespace jorvabel::preview_testing {
namespace {

using workflows::preview_clip::PreviewOutcome;

class PreviewClip : public PreviewTest {
 protected:
  // The outcome is taken before the queued jobs run, so it holds what preview() itself decided.
  // Running the jobs afterwards completes the window's part, and the tests can check the window
  // and its log at once.
  error::Result<PreviewOutcome> press(const std::string& id, std::uint64_t index = 0) {
    auto outcome = workflows::preview_clip::preview(app, preview_state, *service, id, index);
    jobs->run_pending();
    return outcome;
  }
};

TEST_F(PreviewClip, TwoPressesOnATextClipOpenThenCloseWithTheWholeText) {
  // Long enough that a shortened preview text in the file would show up in the comparison below.
  const std::string text(200'000, 'x');
  const std::string id = add_text(text);
  ASSERT_EQ(press(id), PreviewOutcome::NativeOpened);
  EXPECT_TRUE(preview_state.open.load());
  EXPECT_TRUE(preview_window->is_visible());
  const fs::path file = cache_dir() / (id + ".txt");
  EXPECT_EQ(read_file(file), text);
  ASSERT_EQ(press(id), PreviewOutcome::NativeClosed);
  EXPECT_FALSE(preview_state.open.load());
  EXPECT_FALSE(preview_window->is_visible());
  // The item is set and reloaded before the window is shown, so it does not appear with old
  // content. The second press adds only "hide": closing does not load the item again.
  EXPECT_EQ(preview_window->log(),
            (std::vector<std::string>{"set_items file://" + file.string(), "reload", "show", "hide"}));
}

TEST_F(PreviewClip, AnImageClipIsShownFromItsExactStoredBytes) {
  // Starts like a PNG but is no valid image, so decoding and encoding it again could not give
  // these bytes; only a plain copy can.
  const std::vector<std::uint8_t> png{0x89, 'P', 'N', 'G', 1, 2, 3};
  const std::string id = add_image(png);
  ASSERT_EQ(press(id), PreviewOutcome::NativeOpened);
  EXPECT_EQ(read_file(cache_dir() / (id + ".png")), std::string(png.begin(), png.end()));
}

TEST_F(PreviewClip, AFileClipIsShownFromItsOwnPathWithNothingCached) {
  const fs::path doc = dir() / "a%20b.txt";
  write_file(doc, "doc");
  const std::string id = add_files({doc.string()});
  ASSERT_EQ(press(id), PreviewOutcome::NativeOpened);
  // "%" is encoded too, so the URL names this file and not "a b.txt".
  EXPECT_EQ(preview_window->shown_items(), std::vector<std::string>{"file://" + dir().string() + "/a%2520b.txt"});
  // Not even an empty cache directory is made, as the window reads the user's own file.
  EXPECT_FALSE(fs::exists(cache_dir()));
}

TEST_F(PreviewClip, ClipsWithNothingToShowAreNotPreviewable) {
  const std::string gone = add_text("gone");
  ASSERT_TRUE(database->delete_clip(gone).has_value());
  history::model::NewClip no_png;
  no_png.content_type = history::model::ContentType::Image;
  no_png.preview = "Image";
  // The clip counts as an image but holds only TIFF data, and no conversion to PNG is tried.
  no_png.flavors = {{"image/tiff", bytes_of("II*")}};
  const std::string tiff_only = add(no_png);
  const std::string missing_file = add_files({(dir() / "nowhere.txt").string()});
  const fs::path doc = dir() / "one.txt";
  write_file(doc, "1");
  const std::string one_file = add_files({doc.string()});
  const struct {
    const char* what;
    std::string id;
    // Counts from 0, so with one file in the clip the index 1 is already past the end.
    std::uint64_t index;
  } cases[] = {
      {"deleted clip", gone, 0},
      {"image without PNG data", tiff_only, 0},
      {"missing file", missing_file, 0},
      {"index past the last file", one_file, 1},
      {"id that names no clip", "../../x", 0},
  };
  // The rows share one flag, which must stay false after each; otherwise the next press would be
  // taken as a close and its row would test nothing.
  for (const auto& c : cases) {
    EXPECT_EQ(press(c.id, c.index), PreviewOutcome::NotPreviewable) << c.what;
    EXPECT_FALSE(preview_state.open.load()) << c.what;
  }
  EXPECT_EQ(preview_window->counters().set_items, 0);
  // Whether the cache directory exists is left open, but a refused preview must leave no
  // half-written temporary file in it.
  if (fs::exists(cache_dir())) {
    EXPECT_TRUE(temporary_files(cache_dir()).empty());
  }
  EXPECT_FALSE(fs::exists(cache_dir() / (gone + ".txt")));
}

TEST_F(PreviewClip, OpenNeverHidesAndCloseNeverShows) {
  const std::string id = add_text("hi");
  ASSERT_EQ(press(id), PreviewOutcome::NativeOpened);
  // A panel gaining focus clears the flag while the preview stays up: the
  // next press opens (shows again), it must not hide the window.
  preview_state.open.exchange(false);
  ASSERT_EQ(press(id), PreviewOutcome::NativeOpened);
  EXPECT_TRUE(preview_window->is_visible());
  // The user closed the window by hand: the flag is cleared with it, so the
  // next press opens instead of "closing" a hidden window.
  preview_window->close_by_user();
  EXPECT_FALSE(preview_state.open.load());
  ASSERT_EQ(press(id), PreviewOutcome::NativeOpened);
  EXPECT_TRUE(preview_window->is_visible());
  // The one hide is the user's own close; none of the three presses added another.
  EXPECT_EQ(preview_window->counters().hides, 1);
}

TEST_F(PreviewClip, FailuresToReachTheWindowClearTheFlagOnOpenAndKeepItOnClose) {
  const std::string id = add_text("hi");
  // The item is refused while opening, so the flag must not stay set: the next press would then
  // try to close a window that never opened.
  preview_window->failures().fail("set_items", "preview item refused");
  auto refused = press(id);
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(refused.error().code(), "PLATFORM_ERROR");
  EXPECT_FALSE(preview_state.open.load());

  // Lifted so that the next failure can come only from the closed job queue.
  preview_window->failures().unfail("set_items");
  jobs->set_closed(true);
  auto no_loop = press(id);
  ASSERT_FALSE(no_loop.has_value());
  EXPECT_EQ(no_loop.error().code(), "PLATFORM_ERROR");
  EXPECT_FALSE(preview_state.open.load());

  // Setting the flag by hand turns the next press into a close. The queue is still closed, so the
  // hide cannot be delivered and the flag stays true: the window may still be up, and a later
  // press has to try closing again.
  preview_state.open.exchange(true);
  auto close = press(id);
  ASSERT_FALSE(close.has_value());
  EXPECT_TRUE(preview_state.open.load());
}

TEST_F(PreviewClip, ARelativePathIsRefusedWithoutTouchingTheFlag) {
  // Called directly, because a press takes its path from a stored clip.
  auto r = preview::toggle_quicklook(app, preview_state, "relative.txt");
  ASSERT_FALSE(r.has_value());
  EXPECT_EQ(r.error().code(), "VALIDATION_ERROR");
  EXPECT_EQ(r.error().text(), "preview path is invalid");
  EXPECT_FALSE(preview_state.open.load());
  // No job was queued, so the path is checked before any window work. The jobs are not run here,
  // as that would empty the queue and hide a mistake.
  EXPECT_EQ(jobs->pending(), 0u);
}

TEST_F(PreviewClip, GuideExamplesWriteTheirFilesAndReplaceEarlierOnes) {
  fs::create_directories(cache_dir());
  // Planted so that a version which keeps an existing file would fail the first row.
  write_file(cache_dir() / "onboarding-text.txt", "stale content");
  const struct {
    preview::GuideExample example;
    const char* file;
    std::string content;
  } cases[] = {
      {preview::GuideExample::Text, "onboarding-text.txt", "Jorvabel"},
      {preview::GuideExample::Image, "onboarding-image.png",
       std::string(assets::app_icon_png().begin(), assets::app_icon_png().end())},
      {preview::GuideExample::Link, "onboarding-link.txt", "https://github.com/jorvabel/jorvabel"},
  };
  // The preview flag carries over from one row to the next, so the check is on the file written
  // and not on whether the call opened or closed the window.
  for (const auto& c : cases) {
    auto opened = service->toggle_onboarding_example(app, preview_state, c.example);
    ASSERT_TRUE(opened.has_value()) << c.file;
    EXPECT_EQ(read_file(cache_dir() / c.file), c.content) << c.file;
  }
}

}  // namespace
}  // namespace jorvabel::preview_testing
