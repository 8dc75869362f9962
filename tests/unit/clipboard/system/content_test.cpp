// Content type and preview of text captures, and the previews of files and
// images.
#include <gtest/gtest.h>

#include "clipboard/system/content.h"

namespace jorvabel::clipboard::system {
namespace {

using history::model::ContentType;

// Appends the whole of s each time, so a multi-byte character is never split; n of zero or less
// gives an empty string.
std::string repeat(std::string_view s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

TEST(ContentTest, TextTypeAndPreviewTable) {
  struct Case {
    std::string text;
    ContentType type;
    std::string preview;
    std::uint64_t chars;
  };
  const std::string grin = "\xF0\x9F\x98\x80";  // U+1F600
  // The count covers the text as copied, the preview its tidied form. In the first row 2 spaces +
  // 21 characters + 2 spaces give 25, while the preview keeps only the 21. Counting goes by code
  // point, not by byte: 200 emoji are 800 bytes but count as 200, and the cut at 160 leaves whole
  // characters. No-break and ideographic spaces collapse to one plain space too.
  const Case cases[] = {
      {"  https://example.com/a  ", ContentType::Link, "https://example.com/a", 25},
      {"HTTPS://EXAMPLE.COM", ContentType::Link, "HTTPS://EXAMPLE.COM", 19},
      {"http:example.com", ContentType::Link, "http:example.com", 16},
      {"https://", ContentType::Text, "https://", 8},
      {"ftp://x.org", ContentType::Text, "ftp://x.org", 11},
      {"#1a2B3c", ContentType::Color, "#1a2B3c", 7},
      {"#FFF", ContentType::Color, "#FFF", 4},
      {"#FFFF", ContentType::Color, "#FFFF", 5},
      {"#12345678", ContentType::Color, "#12345678", 9},
      {"#12345", ContentType::Text, "#12345", 6},
      {"#GGG", ContentType::Text, "#GGG", 4},
      {"a \n\t b", ContentType::Text, "a b", 6},
      {"x\u00A0\u00A0y\u3000\u3000\u3000z", ContentType::Text, "x y z", 8},
      {repeat(grin, 200), ContentType::Text, repeat(grin, 160), 200},
      {repeat("a", 200), ContentType::Text, repeat("a", 160), 200},
  };
  for (const Case& c : cases) {
    ContentDecision d = text_content(c.text);
    EXPECT_EQ(d.content_type, c.type) << c.text;
    EXPECT_EQ(d.preview, c.preview) << c.text;
    EXPECT_EQ(d.metadata.char_count, c.chars) << c.text;
  }
}

TEST(ContentTest, NoTextIsAnEmptyTextClip) {
  ContentDecision d = text_content(std::nullopt);
  EXPECT_EQ(d.content_type, ContentType::Text);
  EXPECT_EQ(d.preview, "");
  // An absent text has no count at all, which is kept distinct from a count of 0.
  EXPECT_EQ(d.metadata.char_count, std::nullopt);
}

TEST(ContentTest, FilePreviewIsTheFirstPathsLastComponent) {
  // A trailing slash is ignored, while the root and a path ending in ".." have no name to show and
  // give an empty preview.
  const std::pair<std::string, std::string> cases[] = {
      {"/srv/share/a b.txt", "a b.txt"}, {"/srv/dir/", "dir"}, {"/", ""}, {"/a/..", ""}, {"/x/bad\xFF", "bad\uFFFD"}};
  for (const auto& [path, preview] : cases) {
    ContentDecision d = file_content({path, "/other"});
    EXPECT_EQ(d.content_type, ContentType::File);
    EXPECT_EQ(d.preview, preview) << path;
    // The metadata keeps every path byte for byte, even the \xFF that the preview shows as U+FFFD.
    EXPECT_EQ(d.metadata.files, (std::vector<std::string>{path, "/other"}));
    EXPECT_EQ(d.metadata.char_count, std::nullopt);
  }
}

TEST(ContentTest, ImagePreviewIsWidthTimesHeight) {
  ContentDecision d = image_content(1920, 1080);
  EXPECT_EQ(d.content_type, ContentType::Image);
  EXPECT_EQ(d.preview, "1920 \u00D7 1080");
  EXPECT_EQ(d.metadata.width, 1920u);
  EXPECT_EQ(d.metadata.height, 1080u);
}

}  // namespace
}  // namespace jorvabel::clipboard::system
