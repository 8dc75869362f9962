// Content types, the login-window rule for sources, and the JSON writers.
#include <gtest/gtest.h>

#include <chrono>

#include "history/model/model.h"

namespace jorvabel::history::model {
namespace {

using namespace std::chrono;

// Parses a fixture time. A text that does not parse records a non-fatal failure and gives a
// default Timestamp, so the calling test runs on and reports its own mismatches as well.
support::rfc3339::Timestamp at(std::string_view text) {
  auto t = support::rfc3339::parse(text);
  EXPECT_TRUE(t.has_value()) << text;
  return t.value_or(support::rfc3339::Timestamp{});
}

TEST(ContentTypeTest, EveryTypeRoundTripsThroughItsText) {
  // Types are taken from kAllContentTypes, so a new type is covered here once it is in that list.
  for (ContentType type : kAllContentTypes) {
    auto back = from_str(to_text(type));
    ASSERT_TRUE(back.has_value()) << to_text(type);
    EXPECT_EQ(*back, type);
  }
  // The round trip would pass with any consistent pair of spellings. This literal pins the text
  // itself.
  EXPECT_EQ(to_text(ContentType::Color), "color");
}

TEST(ContentTypeTest, AnyOtherTextIsAStorageError) {
  // Matching is exact: a capital, a plural or a leading space is enough to refuse a text, and
  // there are no aliases, so "url" does not stand in for "link".
  for (std::string_view text : {"Text", "TEXT", "", "texts", " image", "url"}) {
    auto parsed = from_str(text);
    ASSERT_FALSE(parsed.has_value()) << text;
    EXPECT_EQ(parsed.error().kind(), error::AppError::Kind::Storage);
    EXPECT_EQ(parsed.error().text(), "unknown content type: " + std::string(text));
  }
}

TEST(SourceAppTest, LoginWindowIsNotMeaningful) {
  struct Case {
    std::string id;
    std::string name;
    bool meaningful;
  };
  // Either field alone can mark the login window, and case is ignored in both. A path counts by
  // its last segment after "/" or "\", so ".../CoreServices/loginwindow" is refused, while
  // "loginwindow.app" and "com.apple.loginwindow.helper" are other names and pass. Two empty
  // fields are still meaningful.
  const Case cases[] = {
      {"com.example.editor", "Editor", true},
      {"com.example.editor", "LoginWindow", false},
      {"com.example.editor", "LOGINWINDOW", false},
      {"COM.APPLE.LOGINWINDOW", "Something", false},
      {"/System/Library/CoreServices/loginwindow", "x", false},
      {"C:\\Apps\\LoginWindow", "x", false},
      {"com.apple.loginwindow.helper", "Helper", true},
      {"/Applications/loginwindow.app", "x", true},
      {"", "", true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SourceApp::is_meaningful({c.id, c.name}), c.meaningful) << c.id << " / " << c.name;
  }
}

// Takes a plain function pointer, so the lambdas passed in cannot capture. It lets a const table
// build each metadata value in one expression, with every field the lambda does not touch left at
// its default.
ClipMetadata metadata(void (*fill)(ClipMetadata&)) {
  ClipMetadata m;
  fill(m);
  return m;
}

TEST(MetadataWriteTest, EmptyFieldsAreLeftOut) {
  struct Case {
    ClipMetadata metadata;
    std::string json;
  };
  const Case cases[] = {
      {{}, "{}"},
      {metadata([](ClipMetadata& m) { m.char_count = 5; }), R"({"char_count":5})"},
      {metadata([](ClipMetadata& m) {
         // Zero is a value, not an absent field, so it has to be written. Only unset fields are
         // dropped.
         m.width = 0;
         m.height = 4294967295u;
       }),
       R"({"width":0,"height":4294967295})"},
      {metadata([](ClipMetadata& m) {
         // The largest 64-bit value, 2^64 - 1, must keep all its digits. Going through a double
         // would round it to 18446744073709551616.
         m.char_count = 18446744073709551615ull;
         m.width = 1;
         m.height = 2;
         m.files = {"/a", "file:///b%20c"};
         // An absent size becomes null instead of being skipped, so positions still match: the 7
         // at index 1 belongs to the second file.
         m.file_sizes = {std::nullopt, 7};
       }),
       R"({"char_count":18446744073709551615,"width":1,"height":2,"files":["/a","file:///b%20c"],"file_sizes":[null,7]})"},
      {metadata([](ClipMetadata& m) { m.files = {"q\"\\\n"}; }), R"({"files":["q\"\\\n"]})"},
  };
  for (const Case& c : cases) EXPECT_EQ(to_json(c.metadata), c.json);
}

// A link clip with every field set, which the tests below copy and change. The preview has 19
// ASCII characters, so byte_size and char_count agree.
ClipSummary sample_summary() {
  return ClipSummary{
      .is_favorite = true,
      .id = "0190f0f0-0000-7000-8000-000000000001",
      .content_type = ContentType::Link,
      .preview = "https://example.org",
      .source_app = SourceApp{"com.example.browser", "Browser"},
      .created_at = at("2026-01-02T03:04:05.000000Z"),
      .last_used_at = at("2026-01-02T03:04:05.120000Z"),
      .byte_size = 19,
      .metadata = metadata([](ClipMetadata& m) { m.char_count = 19; }),
  };
}

TEST(SummaryWriteTest, AllNineKeysInOrderWithWireTimes) {
  EXPECT_EQ(to_json(sample_summary()),
            R"({"is_favorite":true,"id":"0190f0f0-0000-7000-8000-000000000001","content_type":"link",)"
            R"("preview":"https://example.org","source_app":{"id":"com.example.browser","name":"Browser"},)"
            R"("created_at":"2026-01-02T03:04:05Z","last_used_at":"2026-01-02T03:04:05.120Z","byte_size":19,)"
            R"("metadata":{"char_count":19}})");
}

TEST(SummaryWriteTest, MissingSourceIsNullAndEmptyMetadataIsAnEmptyObject) {
  ClipSummary s = sample_summary();
  s.is_favorite = false;
  s.source_app.reset();
  s.metadata = {};
  // One microsecond does not fit in three digits, so the fraction is written with six. The
  // unchanged sample covers the other two forms: no fraction for .000000 and three digits for
  // .120000.
  s.last_used_at = at("2026-01-02T03:04:05.000001Z");
  std::string json = to_json(s);
  EXPECT_NE(json.find(R"("source_app":null,)"), std::string::npos) << json;
  EXPECT_NE(json.find(R"("last_used_at":"2026-01-02T03:04:05.000001Z")"), std::string::npos) << json;
  EXPECT_TRUE(json.ends_with(R"("metadata":{}})")) << json;
}

TEST(DetailWriteTest, IsOneFlatObjectEndingInTextAndFlavors) {
  ClipDetail detail{sample_summary(), std::nullopt, {}};
  std::string summary = to_json(detail.summary);
  // Drops the closing brace, so the expected text goes on inside the same object. The summary's
  // keys are not nested under a key of their own.
  summary.pop_back();
  EXPECT_EQ(to_json(detail), summary + R"(,"plain_text":null,"flavors":[]})");

  detail.plain_text = "hello";
  detail.flavors = {{"text/html", 12}, {"text/plain", 5}};
  EXPECT_EQ(to_json(detail), summary + R"(,"plain_text":"hello","flavors":[{"format":"text/html","byte_size":12},)"
                                       R"({"format":"text/plain","byte_size":5}]})");
}

TEST(PageAndFacetsWriteTest, KeysInFixedOrder) {
  // The numbers need not agree with each other: page 7 of 1 is written as given, because the
  // writer does not check them.
  HistoryPage page{.items = {}, .page = 7, .page_size = 10, .total = 3, .total_pages = 1};
  EXPECT_EQ(to_json(page), R"({"items":[],"page":7,"page_size":10,"total":3,"total_pages":1})");

  HistoryFacets facets;
  facets.type_total = 6;
  // Given out of order on purpose: the counts come out sorted by key, as color, image, text.
  facets.type_counts = {{"text", 3}, {"color", 1}, {"image", 2}};
  facets.sources = {{"com.a", "A", true}, {"com.b", "B", false}};
  EXPECT_EQ(to_json(facets), R"({"type_total":6,"type_counts":{"color":1,"image":2,"text":3},)"
                             R"("sources":[{"id":"com.a","name":"A","available":true},)"
                             R"({"id":"com.b","name":"B","available":false}]})");
  EXPECT_EQ(to_json(HistoryFacets{}), R"({"type_total":0,"type_counts":{},"sources":[]})");
}

}  // namespace
}  // namespace jorvabel::history::model
