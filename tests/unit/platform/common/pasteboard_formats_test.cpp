// The wire forms of clipboard contents: the targets a write offers and the
// conversions a read makes.
#include <gtest/gtest.h>

#include "platform/common/pasteboard_formats.h"

namespace jorvabel::platform::common {
namespace {

// A view made from a literal ends at the first zero byte, so the UTF-16 samples below are spelled
// as byte lists instead.
Bytes bytes(std::string_view s) { return Bytes(s.begin(), s.end()); }

TEST(PasteboardFormatsTest, WriteOffersEveryTargetOfEachContent) {
  // Four contents fan out into eight targets: four for the text, one for the HTML, two for the
  // file list and one for the raw type. The indexes used below depend on this order.
  auto typed = typed_contents({PasteboardContent::text("caf\xC3\xA9 \xE2\x82\xAC"), PasteboardContent::html("<b>x</b>"),
                               PasteboardContent::file_list({"/srv/a b.txt", "/x"}),
                               PasteboardContent::raw("com.jorvabel.self-write", bytes("jorvabel"))});
  std::vector<std::string> types;
  for (const auto& t : typed) types.push_back(t.type);
  EXPECT_EQ(types, (std::vector<std::string>{"UTF8_STRING", "text/plain;charset=utf-8", "STRING", "text/plain",
                                             "text/html", "text/uri-list", "x-special/gnome-copied-files",
                                             "com.jorvabel.self-write"}));
  EXPECT_EQ(typed[0].data, bytes("caf\xC3\xA9 \xE2\x82\xAC"));
  EXPECT_EQ(typed[2].data, bytes("caf\xE9 ?"));  // Latin-1, with "?" for what it lacks
  // In a URI list every line ends in CRLF, the last one too, whereas the GNOME form below starts
  // with the action, separates lines with LF and has no line end after the last.
  EXPECT_EQ(typed[5].data, bytes("file:///srv/a%20b.txt\r\nfile:///x\r\n"));
  EXPECT_EQ(typed[6].data, bytes("copy\nfile:///srv/a%20b.txt\nfile:///x"));
}

TEST(PasteboardFormatsTest, TextAndHtmlBecomeUtf8) {
  EXPECT_EQ(text_as_utf8("STRING", {'c', 'a', 'f', 0xE9}), "caf\xC3\xA9");
  // The byte FF cannot occur in UTF-8, so it becomes U+FFFD, which is EF BF BD.
  EXPECT_EQ(text_as_utf8("UTF8_STRING", {'a', 0xFF}), "a\xEF\xBF\xBD");
  // The mark FF FE selects little-endian UTF-16. The units D83D and DE00 form a surrogate pair for
  // U+1F600, which takes four bytes in UTF-8. The mark itself is dropped.
  EXPECT_EQ(html_as_utf8({0xFF, 0xFE, '<', 0, 'b', 0, 0x3D, 0xD8, 0x00, 0xDE}), "<b\xF0\x9F\x98\x80");
  EXPECT_EQ(html_as_utf8({0xFE, 0xFF, 0, '<', 0, 'i'}), "<i");
  EXPECT_EQ(html_as_utf8(bytes("\xEF\xBB\xBF<p>")), "<p>");
}

TEST(PasteboardFormatsTest, FileListsKeepOnlyLocalFileUrls) {
  struct Case {
    std::string_view type;
    std::string_view body;
    std::vector<std::string> paths;
  };
  const Case cases[] = {
      {"text/uri-list", "file:///srv/share/a%20b.txt\r\n", {"/srv/share/a b.txt"}},
      {"text/uri-list", "# comment\r\nfile://localhost/a\r\nfile://host/b\r\nfile:///c", {"/a", "/c"}},
      {"text/uri-list", "https://example.com/a\r\nhttp://x.org/\r\n", {}},
      {"x-special/gnome-copied-files", "copy\nfile:///a\nfile:///b%23", {"/a", "/b#"}},
      {"x-special/gnome-copied-files", "cut\nfile:///a", {"/a"}},
  };
  for (const Case& c : cases) EXPECT_EQ(file_list_paths(c.type, c.body), c.paths) << c.body;
}

}  // namespace
}  // namespace jorvabel::platform::common
