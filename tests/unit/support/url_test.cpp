// Which texts are web URLs, and file URLs written from paths and read back.
#include <gtest/gtest.h>

#include "support/url.h"

namespace jorvabel::support::url {
namespace {

TEST(UrlTest, WebUrlDecision) {
  struct Case {
    const char* input;
    bool web;
  };
  const Case cases[] = {
      {"https://example.com/a", true},
      {"HTTPS://EXAMPLE.COM", true},
      {"http:example.com", true},
      {"http:\\\\example.com\\x", true},
      {"https://user:pw@example.com:8443/p?q#f", true},
      {"http://127.0.0.1", true},
      {"http://0x7f.1", true},
      {"http://[::1]:80/", true},
      {"http://[2001:db8::1.2.3.4]", true},
      {"https://b\xC3\xBC" "cher.de", true},
      {"https://ex%41mple.com", true},
      {"https://x.org/a b", true},
      {"https://", false},
      {"https://user@", false},
      {"http://:80", false},
      {"https://example.com:65536", false},
      {"https://example.com:8o", false},
      {"http://1.2.3.256", false},
      {"http://1.2.3.4.5", false},
      {"http://[::1", false},
      {"http://[1:2:3:4:5:6:7:8:9]", false},
      {"https://exa mple.com", false},
      {"https://a<b.com", false},
      {"https://%00.com", false},
      {"ftp://x.org", false},
      {"mailto:a@b.c", false},
      {"example.com", false},
      {"//example.com", false},
      {"", false},
  };
  for (const Case& c : cases) EXPECT_EQ(is_web_url(c.input), c.web) << c.input;
}

// A literal '%' has to be escaped too: if "/tmp/a%20b.txt" were written unchanged, reading it back
// would give "/tmp/a b.txt", another file. Unescaped, '#' and '?' would end the path early.
TEST(UrlTest, FileUrlsRoundTripEveryPath) {
  for (std::string path : {"/srv/share/a b.txt", "/tmp/a%20b.txt", "/x/caf\xC3\xA9#?", "/", "/a\\b"}) {
    const std::string url = file_url(path).value();
    EXPECT_TRUE(url.starts_with("file:///")) << url;
    EXPECT_EQ(local_file_path(url), path) << url;
  }
  EXPECT_EQ(file_url("/srv/share/a b.txt"), "file:///srv/share/a%20b.txt");
  // Dots inside a longer name are not dot segments and stay as they are.
  EXPECT_EQ(file_url("/a/..b/c."), "file:///a/..b/c.");
}

// Every reader resolves dot segments itself, so "/a/../b" would reach "/b"
// (another file when "a" is a link); a relative path has no URL at all.
TEST(UrlTest, FileUrlRefusesPathsAReaderWouldResolveElsewhere) {
  // The explicit length 4 keeps the NUL in the last path; without it the text would end at "/a",
  // which is acceptable.
  const std::string_view paths[] = {"/a/../b", "/a/./b", "/a/..", "/.", "a/b", "", "./b", std::string_view("/a\0b", 4)};
  for (std::string_view path : paths) {
    EXPECT_EQ(file_url(path), std::nullopt) << path;
  }
}

// An empty host and "localhost" both mean this machine. Another host's path must not be taken for
// a local one.
TEST(UrlTest, LocalFilePathOnlyForLocalHosts) {
  EXPECT_EQ(local_file_path("file:///srv/share/a%20b.txt"), "/srv/share/a b.txt");
  EXPECT_EQ(local_file_path("file://localhost/tmp/x"), "/tmp/x");
  EXPECT_EQ(local_file_path("file://server/tmp/x"), std::nullopt);
  EXPECT_EQ(local_file_path("http://example.com/x"), std::nullopt);
}

}  // namespace
}  // namespace jorvabel::support::url
