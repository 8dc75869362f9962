// Previews, thumbnails and file facts of clips, as the asset commands answer them.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "assets/file_facts.h"
#include "unit/assets/asset_fixture.h"

namespace jorvabel::assets_testing {
namespace {

namespace fs = std::filesystem;
using preview_testing::read_file;
using preview_testing::write_file;

class Assets : public preview_testing::PreviewTest {
 protected:
  void SetUp() override {
    PreviewTest::SetUp();
    assets.emplace(*history);
  }
  std::optional<assets::AssetService> assets;
};

TEST_F(Assets, ImageClipsArePreviewedAndThumbnailedToTheirFittedSizes) {
  const struct {
    assets::Size image;
    assets::Size preview;
    assets::Size thumbnail;
  } cases[] = {
      {{192, 108}, {960, 540}, {56, 32}},  // the thumbnail's 31.5 rounds up
      {{28, 28}, {640, 640}, {56, 56}},
      {{1, 1000}, {1, 640}, {1, 56}},
  };
  for (const auto& c : cases) {
    const std::string id = add_image(png_of(c.image.width, c.image.height));
    auto preview = assets->asset(id);
    auto thumbnail = assets->thumbnail(id);
    ASSERT_TRUE(preview.has_value() && thumbnail.has_value());
    EXPECT_EQ(png_size_of(preview->data_url), c.preview) << c.image.width;
    EXPECT_EQ(png_size_of(thumbnail->data_url), c.thumbnail) << c.image.width;
    EXPECT_EQ(preview->byte_size, std::nullopt);
    EXPECT_FALSE(preview->access_denied || preview->is_directory);
  }
}

TEST_F(Assets, ClipsWithoutAPictureAnswerTheEmptyResource) {
  const std::string text = add_text("plain");
  const std::string broken = add_image(preview_testing::bytes_of("\x89PNG not really"));
  for (const auto& id : {text, broken}) {
    EXPECT_EQ(assets->asset(id)->body(), R"({"data_url":null,"byte_size":null,"access_denied":false,"is_directory":false})");
    EXPECT_EQ(assets->thumbnail(id)->data_url, std::nullopt);
  }
  EXPECT_EQ(assets->asset("no-such-clip").error().code(), "NOT_FOUND");
  EXPECT_EQ(assets->thumbnail("no-such-clip").error().code(), "NOT_FOUND");
}

TEST_F(Assets, AFileClipIsPreviewedByItsFileNameExtension) {
  const auto png = png_of(100, 50);
  const std::string as_text(png.begin(), png.end());
  const struct {
    const char* name;
    bool shown;
  } cases[] = {{"picture.png", true}, {"PICTURE.PNG", true}, {"picture", false}, {"picture.txt", false}};
  for (const auto& c : cases) {
    write_file(dir() / c.name, as_text);
    const std::string id = add_files({(dir() / c.name).string()});
    EXPECT_EQ(png_size_of(assets->asset(id)->data_url), (c.shown ? assets::Size{960, 480} : assets::Size{})) << c.name;
  }
}

TEST_F(Assets, FileAssetsTellTheFileFacts) {
  fs::create_directories(dir() / "folder");
  write_file(dir() / "kib.bin", std::string(1024, 'k'));
  const std::string folder = add_files({(dir() / "folder").string()});
  const std::string kib = add_files({(dir() / "kib.bin").string()});
  const std::string missing = add_files({(dir() / "missing.bin").string()});
  const struct {
    const char* what;
    std::string id;
    std::uint64_t index;
    std::string body;
  } cases[] = {
      {"directory", folder, 0, R"({"data_url":null,"byte_size":null,"access_denied":false,"is_directory":true})"},
      {"1 KiB file", kib, 0, R"({"data_url":null,"byte_size":1024,"access_denied":false,"is_directory":false})"},
      {"missing file", missing, 0, R"({"data_url":null,"byte_size":null,"access_denied":false,"is_directory":false})"},
      {"index past the end", kib, 5, R"({"data_url":null,"byte_size":null,"access_denied":false,"is_directory":false})"},
  };
  for (const auto& c : cases) {
    auto r = assets->file_asset(c.id, c.index);
    ASSERT_TRUE(r.has_value()) << c.what;
    EXPECT_EQ(r->body(), c.body) << c.what;
  }
  auto not_a_file = assets->file_asset(add_text("t"), 0);
  ASSERT_FALSE(not_a_file.has_value());
  EXPECT_EQ(not_a_file.error().code(), "VALIDATION_ERROR");
  EXPECT_EQ(not_a_file.error().text(), "clip is not a file");
}

// Root may read any file, so the refusal is checked in a child process that
// has given up its privileges; the child reports through its exit status.
TEST_F(Assets, AFileTheUserMayNotReadIsAccessDenied) {
  const fs::path locked = dir() / "locked.bin";
  write_file(locked, "secret");
  ASSERT_EQ(::chmod(locked.c_str(), 0), 0);
  ASSERT_EQ(::chmod(dir().c_str(), 0755), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    if (::getuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(2);
    const assets::FileFacts facts = assets::probe_file(locked);
    ::_exit(facts.access_denied && facts.byte_size == 6u && !facts.is_directory ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "1: facts wrong, 2: could not drop privileges";
}

}  // namespace
}  // namespace jorvabel::assets_testing
