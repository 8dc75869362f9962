// Local paths of file entries: file URLs on no host or localhost are turned
// into paths, everything else comes back exactly as stored.
#include <gtest/gtest.h>

#include "history/path.h"

namespace jorvabel::history::path {
namespace {

using namespace std::string_literals;

model::ClipDetail clip_with(model::ContentType type, std::vector<std::string> files) {
  model::ClipDetail detail;
  detail.summary.content_type = type;
  detail.summary.metadata.files = std::move(files);
  return detail;
}

TEST(NormalizedFilePathTest, ConvertsLocalFileUrlsAndKeepsTheRest) {
  struct Case {
    std::string entry;
    std::string want;
  };
  const Case cases[] = {
      // Local file URLs.
      {"file:///Users/me/My%20File.txt", "/Users/me/My File.txt"},
      {"file://localhost/Users/me/a.txt", "/Users/me/a.txt"},
      {"FILE://LocalHost/tmp/a", "/tmp/a"},
      {"file://loc%61lhost/tmp/a", "/tmp/a"},
      {"file:/tmp/a", "/tmp/a"},
      {"file:tmp/a", "/tmp/a"},
      {"file:///", "/"},
      {"file://localhost", "/"},
      {"file:///a/./b/../c", "/a/c"},
      {"file:///a/%2E%2e/b", "/b"},
      {"file:///../a", "/a"},
      {"file:///a/b/..", "/a/"},
      {"file:\\\\\\dir\\x", "/dir/x"},
      {"file:///a%2Fb", "/a/b"},
      {"file:///caf%C3%A9/%zz%", "/café/%zz%"},
      {"file:///dir/a.txt?query#frag", "/dir/a.txt"},
      {"file:///dir/a#b?c", "/dir/a"},
      {"file:///C|/x", "/C:/x"},
      {"file://C:/x/../..", "/C:/"},
      {"  file:///t\tm\np  ", "/tmp"},
      // Entries that are not local file URLs come back unchanged.
      {"/Users/me/My%20File.txt", "/Users/me/My%20File.txt"},
      {"relative/path", "relative/path"},
      {"file://server/share/a.txt", "file://server/share/a.txt"},
      {"file://192.168.0.1/a", "file://192.168.0.1/a"},
      {"file://localhost.example/a", "file://localhost.example/a"},
      {"https://example.org/a", "https://example.org/a"},
      {"C:\\Users\\me", "C:\\Users\\me"},
      {"1file:///a", "1file:///a"},
      {"", ""},
  };
  for (const Case& c : cases) {
    auto path = normalized_file_path(clip_with(model::ContentType::File, {c.entry}), 0);
    ASSERT_TRUE(path.has_value()) << c.entry;
    EXPECT_EQ(path->native(), c.want) << c.entry;
  }
}

// A decoded NUL would cut the path short wherever it is handed to the
// system, naming another file than the URL does ("/etc/passwd%00.png" would
// open /etc/passwd), so the conversion fails and the entry is kept as stored.
TEST(NormalizedFilePathTest, DecodedNulFailsTheConversion) {
  for (std::string entry : {"file:///etc/passwd%00.png", "file:///%00", "file://localhost/a/b%00/c"}) {
    auto path = normalized_file_path(clip_with(model::ContentType::File, {entry}), 0);
    ASSERT_TRUE(path.has_value()) << entry;
    EXPECT_EQ(path->native(), entry);
    EXPECT_EQ(path->native().find('\0'), std::string::npos) << entry;
  }
}

TEST(NormalizedFilePathTest, NoneOutsideAFileClipsEntries) {
  auto two_files = clip_with(model::ContentType::File, {"/a", "file:///b"});
  EXPECT_EQ(normalized_file_path(two_files, 1), std::filesystem::path("/b"));
  EXPECT_EQ(normalized_file_path(two_files, 2), std::nullopt);
  EXPECT_EQ(normalized_file_path(clip_with(model::ContentType::File, {}), 0), std::nullopt);
  for (model::ContentType type : {model::ContentType::Text, model::ContentType::Link, model::ContentType::Color,
                                  model::ContentType::Image}) {
    EXPECT_EQ(normalized_file_path(clip_with(type, {"/a"}), 0), std::nullopt) << model::to_text(type);
  }
}

}  // namespace
}  // namespace jorvabel::history::path
