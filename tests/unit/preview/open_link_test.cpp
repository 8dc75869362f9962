// Opening a link clip: what the opener receives, and which clips are refused.
#include <gtest/gtest.h>

#include "platform/headless/opener.h"
#include "unit/preview/preview_fixture.h"

namespace jorvabel::preview_testing {
namespace {

// One opener serves a whole test and collects its addresses, so the latest call is read from the
// back of its list.
class OpenLink : public PreviewTest {
 protected:
  platform::headless::HeadlessOpener opener;
};

TEST_F(OpenLink, TheOpenerReceivesTheOriginOrTheWholeNormalisedAddress) {
  // The origin keeps a port that is not the scheme's default, such as 8443, but drops path, query
  // and credentials. The whole address is trimmed, scheme and host go to lower case, default ports
  // 80 and 443 vanish, /a/./b/../c shrinks to /a/c, spaces become %20 and backslashes become
  // slashes.
  const struct {
    const char* link;
    bool origin_only;
    const char* opened;
  } cases[] = {
      {"  https://example.com:8443/p?q=1  ", true, "https://example.com:8443"},
      {"  https://example.com:8443/p?q=1  ", false, "https://example.com:8443/p?q=1"},
      {"HTTPS://Example.COM:443/a/./b/../c?x=a b#f g", false, "https://example.com/a/c?x=a%20b#f%20g"},
      {"http://example.com", false, "http://example.com/"},
      {"http://example.com:80\\dir\\file", false, "http://example.com/dir/file"},
      {"https://user:pw@example.com/x", true, "https://example.com"},
  };
  for (const auto& c : cases) {
    const std::string id = add_text(c.link, history::model::ContentType::Link);
    ASSERT_TRUE(service->open_link(opener, id, c.origin_only).has_value()) << c.link;
    EXPECT_EQ(opener.opened().back(), c.opened) << c.link;
  }
}

TEST_F(OpenLink, ClipsThatAreNoWebLinksAreRefused) {
  // The clips are stored while this table is built, before the loop runs. The third has a valid
  // address but the default type Text, so it is refused for its type and not for its content.
  const struct {
    std::string id;
    std::string code;
    std::string text;
  } cases[] = {
      {add_text("ftp://example.com/file", history::model::ContentType::Link), "VALIDATION_ERROR",
       "link must use http or https"},
      {add_text("not a url", history::model::ContentType::Link), "VALIDATION_ERROR", "link is not a valid URL"},
      {add_text("https://example.com"), "VALIDATION_ERROR", "clip is not a link record"},
      {"no-such-clip", "NOT_FOUND", ""},
  };
  for (const auto& c : cases) {
    auto r = service->open_link(opener, c.id, false);
    ASSERT_FALSE(r.has_value()) << c.text;
    EXPECT_EQ(r.error().code(), c.code);
    EXPECT_EQ(r.error().text(), c.text);
  }
  // Refusals happen before the opener is called. The failure planted next comes from the opener
  // itself, and a valid link is needed to reach it.
  EXPECT_TRUE(opener.opened().empty());
  opener.failures().fail("open_url", "no browser");
  auto failed = service->open_link(opener, add_text("https://example.com", history::model::ContentType::Link), true);
  ASSERT_FALSE(failed.has_value());
  EXPECT_EQ(failed.error().code(), "PLATFORM_ERROR");
}

}  // namespace
}  // namespace jorvabel::preview_testing
