/*
 * Checks the two steps that decide whether an update is offered: versions are parsed and ordered,
 * then a JSON manifest is read against the running version. The reader has three outcomes: an
 * error for a faulty manifest, an empty value when there is nothing newer, and an update with its
 * Linux package. Callers must test the outer result before the inner one.
 */
#include "updater/manifest.h"

#include <gtest/gtest.h>

#include "updater/version.h"

namespace jorvabel::updater {
namespace {

// Numbers compare by value, so 0.13.10 is above 0.13.9 although it sorts lower as text. A
// pre-release ranks below its release, a numeric identifier below a word, and a shorter list below
// a longer one with the same start. Build metadata does not count.
TEST(Version, PrecedenceFollowsSemanticVersioning) {
  struct Case {
    const char* a;
    const char* b;
    int order;
  };
  const Case cases[] = {
      {"0.13.1", "0.13.0", 1},  {"0.13.0", "0.13.0", 0},        {"0.12.9", "0.13.0", -1},
      {"1.0.0", "0.99.99", 1},  {"0.13.10", "0.13.9", 1},       {"1.0.0-alpha", "1.0.0", -1},
      {"1.0.0-alpha.1", "1.0.0-alpha.beta", -1}, {"1.0.0-2", "1.0.0-10", -1}, {"1.0.0+build.7", "1.0.0", 0},
      {"1.0.0-rc.1", "1.0.0-rc.1.1", -1},
  };
  for (const auto& c : cases) {
    auto a = parse_version(c.a), b = parse_version(c.b);
    ASSERT_TRUE(a && b) << c.a << " " << c.b;
    int order = compare_versions(*a, *b);
    // Reduces the result to its sign, so a comparison may return any positive or negative number.
    EXPECT_EQ((order > 0) - (order < 0), c.order) << c.a << " vs " << c.b;
  }
  // Parsing is strict: three numbers, no leading zeros, no prefix and no blank. "1.2.3-01" fails
  // because the zero rule holds for numeric pre-release identifiers too.
  for (const char* bad : {"", "1.2", "1.2.3.4", "01.2.3", "1.2.x", "v1.2.3", "1.2.3-", "1.2.3-01", "1..3", " 1.2.3"}) {
    EXPECT_FALSE(parse_version(bad)) << bad;
  }
}

// The two platforms differ in address and signature, so picking the wrong one shows in the checks.
constexpr const char* kManifest = R"({"version":"0.13.1","notes":"Fixes","pub_date":"2025-06-01T00:00:00Z",
  "platforms":{"darwin-aarch64":{"url":"https://x/mac","signature":"m"},
               "linux-x86_64":{"url":"https://jorvabel.app/jorvabel","signature":"U0lH"}}})";

TEST(Manifest, OffersOnlyANewerVersionWithItsLinuxPackage) {
  auto offered = read_manifest(kManifest, "0.13.0");
  ASSERT_TRUE(offered) << offered.error();
  ASSERT_TRUE(offered->has_value());
  const auto& u = **offered;
  EXPECT_EQ(u.version, "0.13.1");
  EXPECT_EQ(u.current_version, "0.13.0");
  EXPECT_EQ(u.body, "Fixes");
  EXPECT_EQ(u.date, "2025-06-01T00:00:00Z");
  EXPECT_EQ(u.url, "https://jorvabel.app/jorvabel");
  EXPECT_EQ(u.signature, "U0lH");

  // An equal or older offer is a normal answer, not an error, and must not lead to a downgrade.
  for (const char* running : {"0.13.1", "0.13.2"}) {
    auto none = read_manifest(kManifest, running);
    ASSERT_TRUE(none) << none.error();
    EXPECT_FALSE(none->has_value()) << running;
  }
  auto bare = read_manifest(R"({"version":"1.0.0","platforms":{"linux-x86_64":{"url":"https://a","signature":"s"}}})",
                            "0.13.0");
  ASSERT_TRUE(bare && bare->has_value());
  // Notes and date are optional and stay empty when absent, unlike the version, address and
  // signature.
  EXPECT_FALSE((*bare)->body);
  EXPECT_FALSE((*bare)->date);
}

// Fields are named by the reader's own words, and comparing the whole message proves that none of
// the received text, such as "network-eof" or "dns", slips in. In "network timeout" the 'n' could
// still begin null, so the fault is at the 'e', column 2. A repeated field is refused instead of
// letting one of its two values win.
TEST(Manifest, FaultsAreInvalidAndQuoteNothingTheServerSent) {
  struct Case {
    const char* text;
    const char* detail;
  };
  const Case cases[] = {
      {"network timeout", "not JSON (line 1 column 2)"},
      {"[]", "not a JSON object"},
      {R"({"platforms":{}})", "missing field `version`"},
      {R"({"version":"0.13.1"})", "missing field `platforms`"},
      {R"({"version":"network-eof","platforms":{}})", "`version` is not a semantic version"},
      {R"({"version":7,"platforms":{}})", "field `version`: invalid type"},
      {R"({"version":"0.13.1","notes":["dns"],"platforms":{}})", "field `notes`: invalid type"},
      {R"({"version":"0.13.1","platforms":[]})", "field `platforms`: not an object"},
      {R"({"version":"0.13.1","version":"0.13.2","platforms":{}})", "a field is repeated"},
      {R"({"version":"0.13.1","platforms":{"linux-aarch64":{}}})", "no \"linux-x86_64\" platform"},
      {R"({"version":"0.13.1","platforms":{"linux-x86_64":{"signature":"s"}}})", "missing field `url`"},
      {R"({"version":"0.13.1","platforms":{"linux-x86_64":{"url":"https://a"}}})", "missing field `signature`"},
      {R"({"version":"0.13.1","platforms":{"linux-x86_64":{"url":1,"signature":"s"}}})", "field `url`: invalid type"},
  };
  for (const auto& c : cases) {
    auto read = read_manifest(c.text, "0.13.0");
    ASSERT_FALSE(read) << c.text;
    EXPECT_EQ(read.error(), std::string("update manifest is invalid: ") + c.detail) << c.text;
  }
}

}  // namespace
}  // namespace jorvabel::updater
