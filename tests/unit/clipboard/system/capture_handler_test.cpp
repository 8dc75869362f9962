// What one clipboard change becomes: flavors, hashes, size bounds, files,
// images, and the items that make no clip at all.
#include <gtest/gtest.h>

#include "unit/clipboard/system/capture_fixture.h"
#include "common/images.h"
#include "support/json.h"

namespace jorvabel::capture_testing {
namespace {

using history::model::ContentType;

std::vector<std::string> formats(const history::model::NewClip& clip) {
  std::vector<std::string> out;
  for (const auto& f : clip.flavors) out.push_back(f.format);
  return out;
}

class CaptureHandlerTest : public CaptureFixture {};

TEST_F(CaptureHandlerTest, HashesCoverFormatNamesAndDataInOrder) {
  copy({typed("UTF8_STRING", "hi")});
  copy({typed("UTF8_STRING", "hi"), typed("text/html", "<b>hi</b>")});
  ASSERT_EQ(clips_.size(), 2u);
  EXPECT_EQ(clips_[0].content_hash, "9141888476a65d28fce1b83775e8489b5b96c09bf921df086d708d1338f74d01");
  EXPECT_EQ(clips_[1].content_hash, "89bd9a5e5db332b9aa77e252d9df2b7fc83084768ee481c1412c8bfc54c30e19");
  EXPECT_EQ(formats(clips_[1]), (std::vector<std::string>{"text/plain", "text/html"}));
}

TEST_F(CaptureHandlerTest, TextClipKeepsTheTextAsReadAndTakesTheSource) {
  source_->set(history::model::SourceApp{"/usr/share/applications/editor.desktop", "Editor"});
  copy({typed("UTF8_STRING", "  https://example.com/a  "), typed("text/rtf", "{\\rtf1 x}"), typed("text/html", "")});
  ASSERT_EQ(clips_.size(), 1u);
  const auto& clip = clips_[0];
  EXPECT_EQ(clip.content_type, ContentType::Link);
  EXPECT_EQ(clip.preview, "https://example.com/a");
  EXPECT_EQ(clip.plain_text, "  https://example.com/a  ");
  EXPECT_EQ(clip.metadata.char_count, 25u);
  EXPECT_EQ(formats(clip), (std::vector<std::string>{"text/plain", "text/rtf"}));  // empty HTML is left out
  ASSERT_TRUE(clip.source_app.has_value());
  EXPECT_EQ(clip.source_app->name, "Editor");
}

TEST_F(CaptureHandlerTest, LatinOneTextIsConverted) {
  copy({{"STRING", {'c', 'a', 'f', 0xE9}}});
  ASSERT_EQ(clips_.size(), 1u);
  EXPECT_EQ(clips_[0].plain_text, "caf\xC3\xA9");
}

TEST_F(CaptureHandlerTest, ItemsThatStoreNothing) {
  struct Case {
    const char* name;
    std::vector<TypedData> contents;
  };
  const Case cases[] = {
      {"html only", {typed("text/html", "<b>x</b>")}},
      {"empty text", {typed("UTF8_STRING", "")}},
      {"nothing", {}},
      {"self-write marker", {typed("UTF8_STRING", "x"), typed("com.jorvabel.self-write", "jorvabel")}},
      {"empty marker", {typed("UTF8_STRING", "x"), typed("com.jorvabel.self-write", "")}},
      {"gif image", {typed("image/gif", "GIF89a\x01\x00\x01\x00")}},
  };
  for (const Case& c : cases) {
    copy(c.contents);
    EXPECT_TRUE(clips_.empty()) << c.name;
    EXPECT_TRUE(log_.lines().empty()) << c.name << ": " << (log_.lines().empty() ? "" : log_.lines()[0]);
  }
}

// A password manager's hint keeps the secret out of the history; the log
// says so once and never shows the content.
TEST_F(CaptureHandlerTest, ASecretMarkedByItsOwnerIsNeverStored) {
  struct Case {
    std::string hint;
    bool stored;
  };
  const Case cases[] = {{"secret", false}, {"secret\n", false}, {std::string("secret\0", 7), false},
                        {"Secret", true},  {"secrets", true},    {"", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.hint);
    clips_.clear();
    support::log::ScopedCapture log;
    const std::string_view hint = c.hint;
    copy({typed("UTF8_STRING", "hunter2-password"), typed("x-kde-passwordManagerHint", hint)});
    EXPECT_EQ(clips_.size(), c.stored ? 1u : 0u);
    if (!c.stored) {
      ASSERT_EQ(log.lines().size(), 1u);
      EXPECT_NE(log.lines()[0].find("[INFO] clipboard item skipped: its owner marked it secret"), std::string::npos)
          << log.lines()[0];
      EXPECT_EQ(log.lines()[0].find("hunter2"), std::string::npos);
      EXPECT_EQ(pasteboard_->read_log().back(), "x-kde-passwordManagerHint");
    }
  }
}

// An image that fails to decode stores nothing, and the log says why.
TEST_F(CaptureHandlerTest, UndecodableImageStoresNothingAndIsLogged) {
  copy({{"image/png", tests::common::png_header_claiming(100'000, 100'000)}});
  EXPECT_TRUE(clips_.empty());
  ASSERT_FALSE(log_.lines().empty());
  EXPECT_TRUE(log_.lines()[0].ends_with("[jorvabel_lib::clipboard::system][WARN] clipboard image skipped: "
                                        "image of 100000 x 100000 pixels exceeds the decoding limit"))
      << log_.lines()[0];
}

TEST_F(CaptureHandlerTest, MarkerStopsTheCaptureBeforeTheSourceAndAnyContent) {
  copy({typed("com.jorvabel.self-write", "jorvabel"), typed("UTF8_STRING", "x"), typed("image/png", "x")});
  EXPECT_EQ(pasteboard_->read_log(), (std::vector<std::string>{"com.jorvabel.self-write"}));
}

TEST_F(CaptureHandlerTest, OversizedProbedImageRefusesTheItem) {
  const auto small_png = tests::common::png_of(4, 4);
  copy({{"image/png", small_png}, {"image/tiff", Bytes(20'971'521, 0)}, typed("UTF8_STRING", "x")});
  EXPECT_TRUE(clips_.empty());
  ASSERT_EQ(log_.lines().size(), 1u);
  EXPECT_TRUE(log_.lines()[0].ends_with(
      "[jorvabel_lib::clipboard::system][WARN] clipboard capture failed: "
      "The request is invalid: clipboard image exceeds 20 MiB"))
      << log_.lines()[0];
}

TEST_F(CaptureHandlerTest, ProbeBoundIsInclusive) {
  // 20 MiB exactly passes the probe; the TIFF bytes do not decode, the PNG
  // does and makes the clip.
  copy({{"image/png", tests::common::png_of(3, 2)}, {"image/tiff", Bytes(20'971'520, 0)}});
  ASSERT_EQ(clips_.size(), 1u);
  EXPECT_EQ(clips_[0].content_type, ContentType::Image);
  EXPECT_TRUE(log_.lines().empty());
}

TEST_F(CaptureHandlerTest, ImageWithTextIsAnImageClipAfterTheTextFlavors) {
  copy({typed("UTF8_STRING", "caption"), typed("text/html", "<i>caption</i>"),
        {"image/tiff", tests::common::tiff_of(1920, 2)}});
  ASSERT_EQ(clips_.size(), 1u);
  const auto& clip = clips_[0];
  EXPECT_EQ(clip.content_type, ContentType::Image);
  EXPECT_EQ(clip.preview, "1920 \u00D7 2");
  EXPECT_EQ(clip.metadata.width, 1920u);
  EXPECT_EQ(clip.metadata.height, 2u);
  EXPECT_EQ(clip.metadata.char_count, std::nullopt);
  EXPECT_EQ(formats(clip), (std::vector<std::string>{"text/plain", "text/html", "image/png"}));
  auto png = image::decode(clip.flavors.back().data);
  ASSERT_TRUE(png.has_value());
  EXPECT_EQ(png->width, 1920u);
}

TEST_F(CaptureHandlerTest, GeneralImageReadTakesOtherImageTypesWithinTheBound) {
  copy({{"image/jpeg", tests::common::jpeg_of(8, 6)}});
  ASSERT_EQ(clips_.size(), 1u);
  EXPECT_EQ(clips_[0].preview, "8 \u00D7 6");
  clips_.clear();
  Bytes big = tests::common::jpeg_of(8, 6);
  big.resize(20'971'521, 0);  // trailing bytes past the bound
  copy({{"image/jpeg", big}});
  EXPECT_TRUE(clips_.empty());
}

TEST_F(CaptureHandlerTest, FileListMakesAFileClipWithoutImageProbe) {
  copy({typed("text/uri-list", "file:///srv/share/a%20b.txt\r\n"), typed("UTF8_STRING", "a b.txt"),
        {"image/png", tests::common::png_of(2, 2)}});
  ASSERT_EQ(clips_.size(), 1u);
  const auto& clip = clips_[0];
  EXPECT_EQ(clip.content_type, ContentType::File);
  EXPECT_EQ(clip.preview, "a b.txt");
  EXPECT_EQ(formats(clip), (std::vector<std::string>{"text/plain", "text/uri-list"}));
  const auto& list = clip.flavors.back().data;
  EXPECT_EQ(std::string(list.begin(), list.end()), R"(["/srv/share/a b.txt"])");
  EXPECT_EQ(clip.metadata.files, (std::vector<std::string>{"/srv/share/a b.txt"}));
  EXPECT_EQ(clip.metadata.char_count, std::nullopt);
  for (const auto& type : pasteboard_->read_log()) EXPECT_NE(type, "image/png");
}

TEST_F(CaptureHandlerTest, WebUriListIsNotAFileClip) {
  copy({typed("text/uri-list", "https://example.com/a\r\n"), typed("UTF8_STRING", "https://example.com/a")});
  ASSERT_EQ(clips_.size(), 1u);
  EXPECT_EQ(clips_[0].content_type, ContentType::Link);
  EXPECT_EQ(formats(clips_[0]), (std::vector<std::string>{"text/plain"}));
}

TEST_F(CaptureHandlerTest, FailedReadsAreNotErrors) {
  pasteboard_->set_failing(platform::headless::HeadlessPasteboard::Operation::Types, true);
  copy({typed("text/uri-list", "file:///a\r\n"), typed("UTF8_STRING", "x")});
  ASSERT_EQ(clips_.size(), 1u);
  EXPECT_EQ(clips_[0].content_type, ContentType::Text);
  EXPECT_TRUE(log_.lines().empty());
}

TEST_F(CaptureHandlerTest, PayloadBoundCountsEveryFlavor) {
  std::string text(11'000'000, 'a');
  copy({typed("UTF8_STRING", text), typed("text/html", text)});
  EXPECT_TRUE(clips_.empty());
  ASSERT_EQ(log_.lines().size(), 1u);
  EXPECT_TRUE(log_.lines()[0].ends_with("clipboard capture failed: The request is invalid: clipboard payload exceeds 20 MiB"))
      << log_.lines()[0];
}

TEST_F(CaptureHandlerTest, CallbackErrorIsLogged) {
  callback_ = std::make_shared<const clipboard::system::CaptureCallback>(
      [](history::model::NewClip) -> error::Result<void> { return std::unexpected(error::AppError::storage("disk full")); });
  handler_ = std::make_unique<clipboard::system::CaptureHandler>(*pasteboard_->open(), source_, callback_);
  copy({typed("UTF8_STRING", "x")});
  ASSERT_EQ(log_.lines().size(), 1u);
  EXPECT_NE(log_.lines()[0].find("[WARN] clipboard capture failed: "), std::string::npos);
  EXPECT_NE(log_.lines()[0].find("disk full"), std::string::npos);
}

}  // namespace
}  // namespace jorvabel::capture_testing
