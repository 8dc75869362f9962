// Local paths of file entries: file URLs on no host or localhost are turned
// into paths, absolute paths are kept, and nothing else names a file.
#include <gtest/gtest.h>

#include <unistd.h>

#include <fstream>
#include <string>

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

TEST(NormalizedFilePathTest, ConvertsLocalFileUrlsKeepsAbsolutePathsAndRefusesTheRest) {
  struct Case {
    std::string entry;
    std::optional<std::string> want;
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
      {"/Users/me/My%20File.txt", "/Users/me/My%20File.txt"},
      // Nothing else names a local file: a relative entry is never resolved
      // against the working directory, and a missing path with dot segments
      // has no file its segments could be resolved on.
      {"relative/path", std::nullopt},
      {"../outside/bait.txt", std::nullopt},
      {"/nowhere-at-all/../etc/passwd", std::nullopt},
      {"file://server/share/a.txt", std::nullopt},
      {"file://192.168.0.1/a", std::nullopt},
      {"file://localhost.example/a", std::nullopt},
      {"https://example.org/a", std::nullopt},
      {"C:\\Users\\me", std::nullopt},
      {"1file:///a", std::nullopt},
      {"", std::nullopt},
  };
  for (const Case& c : cases) {
    auto path = normalized_file_path(clip_with(model::ContentType::File, {c.entry}), 0);
    EXPECT_EQ(path ? std::optional(path->native()) : std::nullopt, c.want) << c.entry;
  }
}

// Dot segments of an existing path are resolved on the file system, where
// "link/.." is the link target's parent, not the folder holding the link.
TEST(NormalizedFilePathTest, DotSegmentsResolveOnTheRealFileSystem) {
  const auto root = std::filesystem::canonical(std::filesystem::temp_directory_path()) /
                    ("jorvabel-path-test-" + std::to_string(::getpid()));
  std::filesystem::create_directories(root / "deep" / "inner");
  std::filesystem::create_directory_symlink(root / "deep" / "inner", root / "link");
  std::ofstream(root / "deep" / "b.txt") << "b";
  auto path = local_entry_path((root / "link" / ".." / "b.txt").string());
  EXPECT_EQ(path, root / "deep" / "b.txt");
  EXPECT_EQ(local_entry_path((root / "." / "deep" / "b.txt").string()), root / "deep" / "b.txt");
  std::filesystem::remove_all(root);
}

// A NUL would cut the path short wherever it is handed to the system,
// naming another file than the entry does ("/etc/passwd%00.png" would open
// /etc/passwd), so such an entry names no file.
TEST(NormalizedFilePathTest, ANulNamesNoFile) {
  for (std::string entry : {"file:///etc/passwd%00.png"s, "file:///%00"s, "file://localhost/a/b%00/c"s, "/a\0b"s}) {
    EXPECT_EQ(normalized_file_path(clip_with(model::ContentType::File, {entry}), 0), std::nullopt) << entry;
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
