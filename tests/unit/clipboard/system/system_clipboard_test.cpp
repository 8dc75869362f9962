// Writing stored flavors back: the contents each format becomes, the two
// modes, the marker, and the errors that leave the clipboard untouched.
#include <gtest/gtest.h>

#include "unit/clipboard/system/capture_fixture.h"
#include "clipboard/system/system_clipboard.h"
#include "common/images.h"

namespace jorvabel::capture_testing {
namespace {

using history::model::Flavor;
using platform::PasteboardContent;
using platform::headless::HeadlessPasteboard;

// Takes a view so that binary data built with an explicit length, such as the PNG below, passes
// through whole even if it holds zero bytes.
Flavor flavor(std::string format, std::string_view data) { return Flavor{std::move(format), bytes(data)}; }

// Expected as the last content of every successful write. The tests compare it as a whole, so both
// its format name and its bytes are fixed here.
const PasteboardContent kMarker = PasteboardContent::raw("com.jorvabel.self-write", bytes("jorvabel"));

// The pasteboard is shared with the clipboard under test, so a test can prepare it and then read
// what was written. It must be declared before clipboard_, whose initializer uses it.
class SystemClipboardTest : public ::testing::Test {
 protected:
  std::shared_ptr<HeadlessPasteboard> pasteboard_ = std::make_shared<HeadlessPasteboard>();
  clipboard::system::SystemClipboard clipboard_{pasteboard_};
};

// With both modes off, the seven flavors come out in the order given and the marker makes the
// eighth content.
TEST_F(SystemClipboardTest, EachFormatBecomesItsContentThenTheMarker) {
  const auto png = tests::common::png_of(3, 3);
  ASSERT_TRUE(clipboard_
                  .write({flavor("image/png", std::string_view(reinterpret_cast<const char*>(png.data()), png.size())),
                          flavor("text/html", "<b>x</b>"), flavor("text/plain", " x\xFF "), flavor("text/rtf", "{r}"),
                          flavor("text/uri-list", R"(["/srv/a b.txt"])"), flavor("com.example.custom", "raw"),
                          flavor("", "nameless")},
                         false, false)
                  .has_value());
  auto written = pasteboard_->last_write();
  ASSERT_TRUE(written.has_value());
  ASSERT_EQ(written->size(), 8u);
  // The image is checked by kind and by decoding it again, not by its bytes, so the test doesn't
  // depend on how the PNG is encoded.
  EXPECT_EQ((*written)[0].kind, PasteboardContent::Kind::Png);
  EXPECT_EQ(image::decode((*written)[0].data)->width, 3u);
  EXPECT_EQ((*written)[1], PasteboardContent::html("<b>x</b>"));
  // The invalid byte becomes U+FFFD, but the spaces on both sides stay because trimming is off.
  EXPECT_EQ((*written)[2], PasteboardContent::text(" x\uFFFD "));
  EXPECT_EQ((*written)[3], PasteboardContent::rtf("{r}"));
  EXPECT_EQ((*written)[4], PasteboardContent::file_list({"/srv/a b.txt"}));
  EXPECT_EQ((*written)[5], PasteboardContent::raw("com.example.custom", bytes("raw")));
  // A flavor without a format name is still written as raw data, not dropped or refused.
  EXPECT_EQ((*written)[6], PasteboardContent::raw("", bytes("nameless")));
  EXPECT_EQ((*written)[7], kMarker);
}

TEST_F(SystemClipboardTest, PlainTextAndTrimming) {
  struct Case {
    bool plain;
    bool trim;
    std::vector<PasteboardContent> want;
  };
  // Plain mode drops the HTML and keeps the text. Trimming touches the plain text alone: in the
  // third row the HTML keeps its outer spaces and line break while "  w\n" becomes "w".
  const Case cases[] = {
      {true, false, {PasteboardContent::text("  w\n"), kMarker}},
      {true, true, {PasteboardContent::text("w"), kMarker}},
      {false, true, {PasteboardContent::html("  <b>w</b>\n"), PasteboardContent::text("w"), kMarker}},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(clipboard_.write({flavor("text/html", "  <b>w</b>\n"), flavor("text/plain", "  w\n")}, c.plain, c.trim));
    EXPECT_EQ(pasteboard_->last_write(), c.want);
  }
  // Text of nothing but whitespace trims to an empty string, and that is still a successful write
  // with a marker, not a clip without writable flavors.
  ASSERT_TRUE(clipboard_.write({flavor("text/plain", " \t\n")}, false, true));
  EXPECT_EQ(pasteboard_->last_write(), (std::vector<PasteboardContent>{PasteboardContent::text(""), kMarker}));
}

TEST_F(SystemClipboardTest, RefusedWritesLeaveTheClipboardAlone) {
  struct Case {
    const char* name;
    std::vector<Flavor> flavors;
    bool plain;
    error::AppError::Kind kind;
    std::string text;  // empty: any
  };
  // In the undecodable PNG row a good text flavor comes first, yet nothing may be written: all
  // flavors have to be converted before the clipboard is touched. The plain text row fails because
  // an image offers no text to keep.
  const Case cases[] = {
      {"no flavors", {}, false, error::AppError::Kind::Clipboard, "clip has no writable flavors"},
      {"plain text of an image", {flavor("image/png", "x")}, true, error::AppError::Kind::Clipboard,
       "clip has no writable flavors"},
      {"undecodable png", {flavor("text/plain", "x"), flavor("image/png", "not png")}, false,
       error::AppError::Kind::Clipboard, "unsupported image format"},
      {"file list not JSON", {flavor("text/uri-list", "file:///a")}, false, error::AppError::Kind::Storage, ""},
      {"file list of numbers", {flavor("text/uri-list", "[1]")}, false, error::AppError::Kind::Storage, ""},
  };
  // Stands for what another program copied; it has to survive all the refusals below.
  pasteboard_->set_contents({typed("UTF8_STRING", "theirs")});
  for (const Case& c : cases) {
    auto done = clipboard_.write(c.flavors, c.plain, false);
    ASSERT_FALSE(done.has_value()) << c.name;
    EXPECT_EQ(done.error().kind(), c.kind) << c.name;
    // The rows with a bad file list leave the text empty, so the JSON parser's wording is not
    // fixed by this test.
    if (!c.text.empty()) {
      EXPECT_EQ(done.error().text(), c.text) << c.name;
    }
  }
  EXPECT_EQ(pasteboard_->last_write(), std::nullopt);
  EXPECT_EQ(pasteboard_->contents(), (std::vector<TypedData>{typed("UTF8_STRING", "theirs")}));
}

TEST_F(SystemClipboardTest, ServiceFailuresAreClipboardErrors) {
  // Each operation fails by itself. The switch is turned off at the end of a round, or the second
  // round would fail at Context and never get as far as Write.
  for (auto op : {HeadlessPasteboard::Operation::Context, HeadlessPasteboard::Operation::Write}) {
    pasteboard_->set_failing(op, true);
    auto done = clipboard_.write({flavor("text/plain", "x")}, false, false);
    ASSERT_FALSE(done.has_value());
    EXPECT_EQ(done.error().code(), "CLIPBOARD_ERROR");
    pasteboard_->set_failing(op, false);
  }
}

}  // namespace
}  // namespace jorvabel::capture_testing
