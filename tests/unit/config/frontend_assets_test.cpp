// The embedded web build: which file a request gets and the policy it
// carries. Built against tests/data/frontend-fixture.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "config/frontend_assets.h"
#include "support/crypto.h"

namespace jorvabel::config {
namespace {

// Binary mode keeps the bytes exact for comparing and hashing. A file that cannot be opened yields
// an empty string, not an error, so a wrong path shows up as a mismatch in the caller.
std::string fixture(const std::string& relative) {
  std::ifstream in(std::string(JORVABEL_TEST_DATA) + "/frontend-fixture/" + relative, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Builds a policy hash source: the base64 of the raw digest, with the single quotes that the
// policy syntax requires around it.
std::string hash_source(std::string_view text) {
  support::crypto::Sha256 sha;
  sha.update(text);
  return "'sha256-" + support::crypto::base64_encode(sha.finish()) + "'";
}

// A path may name a file outright, a page without its ".html" ("/about"), or a directory with an
// index page ("/guide", with or without the slash). Other paths, including ones that climb with
// "..", get the entry page. The query and fragment play no part in the lookup.
TEST(FrontendAssets, RequestsResolveByTheFallbackRule) {
  FrontendAssets assets(embedded_frontend());
  struct Case {
    std::string request;
    std::string served;
  } cases[] = {
      {"/index.html", "/index.html"},
      {"/", "/index.html"},
      {"/_app/immutable/entry/app.js", "/_app/immutable/entry/app.js"},
      {"/about", "/about.html"},
      {"/guide", "/guide/index.html"},
      {"/guide/", "/guide/index.html"},
      {"/quick", "/index.html"},
      {"/index.html?lang=zh#top", "/index.html"},
      {"/../../etc/passwd", "/index.html"},
      {"", "/index.html"},
  };
  for (const auto& c : cases) {
    auto served = assets.serve(c.request);
    ASSERT_TRUE(served) << c.request;
    EXPECT_EQ(served->path, c.served) << c.request;
  }
}

TEST(FrontendAssets, BodiesAreTheBuiltFilesWithTheirTypes) {
  FrontendAssets assets(embedded_frontend());
  struct Case {
    std::string path;
    std::string mime;
  } cases[] = {
      {"/index.html", "text/html"},
      {"/_app/immutable/entry/app.js", "text/javascript"},
      {"/_app/immutable/assets/app.css", "text/css"},
      {"/_app/version.json", "application/json"},
  };
  for (const auto& c : cases) {
    auto served = assets.serve(c.path);
    ASSERT_TRUE(served) << c.path;
    // substr(1) drops the leading slash, since fixture() puts its own before the relative path.
    EXPECT_EQ(served->body, fixture(c.path.substr(1))) << c.path;
    EXPECT_EQ(served->mime_type, c.mime) << c.path;
    // HTML responses must carry a policy and the other types must leave it empty.
    EXPECT_EQ(served->csp.empty(), c.mime != "text/html") << c.path;
  }
}

TEST(FrontendAssets, HtmlPolicyAdmitsOwnModulesAndTheEntryPagesInlineScript) {
  FrontendAssets assets(embedded_frontend());
  std::string module_hash = hash_source(fixture("_app/immutable/entry/app.js"));
  // The hash covers the script's text exactly as it stands between its tags, so the line break and
  // indentation count. Reindenting the fixture page means changing this string too.
  std::string inline_hash = hash_source("\n      document.getElementById('page').dataset.booted = 'yes';\n    ");

  // "/quick" has no page of its own and falls back to the entry page, which holds the inline
  // script.
  auto entry = assets.serve("/quick");
  ASSERT_TRUE(entry);
  EXPECT_EQ(entry->csp, std::string(kContentSecurityPolicy) + "; script-src 'self' " + module_hash + " " + inline_hash);
  // Another page gets the module hashes, not the entry page's own.
  auto about = assets.serve("/about");
  ASSERT_TRUE(about);
  EXPECT_EQ(about->csp, std::string(kContentSecurityPolicy) + "; script-src 'self' " + module_hash);
}

TEST(FrontendAssets, AnExtraConnectOriginJoinsConnectSrcOnly) {
  FrontendAssets assets(embedded_frontend(), "http://127.0.0.1:8123");
  auto about = assets.serve("/about");
  ASSERT_TRUE(about);
  // Matching on through "; img-src" shows that the extra origin comes last in connect-src and that
  // nothing follows it there.
  EXPECT_TRUE(about->csp.starts_with(
      "default-src 'self'; connect-src ipc: http://ipc.localhost https://jorvabel.app http://127.0.0.1:8123; img-src"))
      << about->csp;
}

TEST(FrontendAssets, BrokenOrMissingEntriesAreErrorsNotCrashes) {
  // The body cannot be decompressed. Construction still succeeds, and the failure appears as an
  // error from serve().
  const EmbeddedAsset broken[] = {{"/index.html", "not brotli at all"}};
  EmbeddedFrontend frontend{broken, {}, {}};
  FrontendAssets assets(frontend);
  auto served = assets.serve("/");
  ASSERT_FALSE(served);
  EXPECT_EQ(served.error().code(), "PLATFORM_ERROR");

  // With no entries at all there is no entry page to fall back to, so the answer is NOT_FOUND and
  // not PLATFORM_ERROR.
  EmbeddedFrontend empty{};
  EXPECT_EQ(FrontendAssets(empty).serve("/x").error().code(), "NOT_FOUND");
}

}  // namespace
}  // namespace jorvabel::config
