// The stored-metadata reader and the HistoryQuery argument reader.
#include <gtest/gtest.h>

#include "history/model/json.h"

namespace jorvabel::history::model {
namespace {

// Builds an expected record by changing a few fields of a default one, so a row names just what
// differs. The type must be spelled out at the call, because it cannot be deduced from a lambda
// that still has to convert to a function pointer.
template <class T>
T with(void (*fill)(T&)) {
  T record;
  fill(record);
  return record;
}

TEST(MetadataReadTest, AcceptsAnySubsetNullsAndUnknownKeys) {
  struct Case {
    std::string text;
    ClipMetadata want;
  };
  // A null number counts as absent, and file_sizes may hold nulls as elements. The unknown key
  // "other" may even appear twice, since repeats matter for known fields alone. 4294967295 is the
  // largest width that fits 32 bits, and space around the object is allowed.
  const Case cases[] = {
      {"{}", {}},
      {R"({"char_count":null,"width":null,"height":null})", {}},
      {R"({"file_sizes":[3,null],"files":["/a","/b"],"height":2,"width":1,"char_count":5})",
       with<ClipMetadata>([](ClipMetadata& m) {
         m.char_count = 5;
         m.width = 1;
         m.height = 2;
         m.files = {"/a", "/b"};
         m.file_sizes = {3, std::nullopt};
       })},
      {R"({"other":{"deep":[1,{"x":null}]},"char_count":4,"other":"again"})",
       with<ClipMetadata>([](ClipMetadata& m) { m.char_count = 4; })},
      {R"( {"width":4294967295} )", with<ClipMetadata>([](ClipMetadata& m) { m.width = 4294967295u; })},
  };
  for (const Case& c : cases) {
    auto read = read_clip_metadata(c.text);
    ASSERT_TRUE(read.has_value()) << c.text << ": " << read.error().text();
    EXPECT_EQ(*read, c.want) << c.text;
    // What is read back writes the same form that would have been stored.
    auto again = read_clip_metadata(to_json(*read));
    ASSERT_TRUE(again.has_value()) << to_json(*read);
    EXPECT_EQ(*again, *read) << c.text;
  }
}

// A repeated known field is refused even when both values agree, and "files" may be left out but
// not be null. The width 4294967296 is one past the 32-bit limit.
TEST(MetadataReadTest, RefusesWhatTheStoreNeverWrites) {
  struct Case {
    std::string text;
    // A fragment the error message must contain, so the wording around it is free to change.
    std::string in_message;
  };
  const Case cases[] = {
      {R"({"char_count":1,"char_count":1})", "duplicate field `char_count`"},
      {R"({"files":["/a"],"files":["/a"]})", "duplicate field `files`"},
      {"[]", "struct ClipMetadata"},
      {"null", "struct ClipMetadata"},
      {R"({"width":4294967296})", "u32"},
      {R"({"height":-1})", "u32"},
      {R"({"char_count":1.5})", "u64"},
      {R"({"char_count":"5"})", "u64"},
      {R"({"files":null})", "sequence"},
      {R"({"files":[1]})", "string"},
      {R"({"file_sizes":[-2]})", "u64"},
  };
  for (const Case& c : cases) {
    auto read = read_clip_metadata(c.text);
    ASSERT_FALSE(read.has_value()) << c.text;
    EXPECT_NE(read.error().message.find(c.in_message), std::string::npos) << c.text << ": " << read.error().message;
  }
  // Text after a complete object is an error, and so is empty input; here the message is not
  // checked.
  EXPECT_FALSE(read_clip_metadata("{} x").has_value());
  EXPECT_FALSE(read_clip_metadata("").has_value());
}

TEST(QueryReadTest, DefaultsAndAcceptedForms) {
  HistoryQuery defaults;
  struct Case {
    std::string text;
    HistoryQuery want;
  };
  // Both full rows below must equal this record although they write the time differently: 12:00 at
  // +02:00 and 09:00 at -01:00 are both 10:00 UTC.
  HistoryQuery full{.favorites_only = true,
                    .query = "foo bar",
                    .page = 0,
                    .page_size = 4294967295u,
                    .content_type = ContentType::Image,
                    .source_id = "com.example",
                    .since = support::rfc3339::parse("2026-03-01T10:00:00Z").value()};
  // A query may also come as an array, read by position: favorites_only, query, page, page_size,
  // content_type, source_id, since. A short array leaves the rest at their defaults, so
  // [false,"x"] sets the query and "[]" changes nothing.
  const Case cases[] = {
      {"{}", defaults},
      {R"({"source_id":null,"content_type":null,"since":null})", defaults},
      {R"({"unknown":[1,2],"page":3,"unknown":null})", with<HistoryQuery>([](HistoryQuery& q) { q.page = 3; })},
      {R"({"favorites_only":true,"query":"foo bar","page":0,"page_size":4294967295,"content_type":"image",)"
       R"("source_id":"com.example","since":"2026-03-01T12:00:00+02:00"})",
       full},
      {R"([true,"foo bar",0,4294967295,"image","com.example","2026-03-01T09:00:00-01:00"])", full},
      {"[]", defaults},
      {R"([false,"x"])", with<HistoryQuery>([](HistoryQuery& q) { q.query = "x"; })},
  };
  for (const Case& c : cases) {
    auto read = read_history_query(c.text);
    ASSERT_TRUE(read.has_value()) << c.text << ": " << read.error().text();
    EXPECT_EQ(*read, c.want) << c.text;
  }
}

TEST(QueryReadTest, AnyViolationIsAnError) {
  // Null is accepted for source_id, content_type and since, but not for the four fields that open
  // this list. Numbers must be written as integers, so 1.0 and 1e2 fail despite their whole
  // values. Content types are matched by exact case, and a time needs more than a date. The long
  // array has eight elements, one more than there are fields.
  const std::string cases[] = {
      R"({"page":null})",
      R"({"page_size":null})",
      R"({"favorites_only":null})",
      R"({"query":null})",
      R"({"favorites_only":"true"})",
      R"({"page":-1})",
      R"({"page":4294967296})",
      R"({"page":1.0})",
      R"({"page":1e2})",
      R"({"page":"1"})",
      R"({"content_type":"Text"})",
      R"({"content_type":"url"})",
      R"({"content_type":{"text":null}})",
      R"({"source_id":5})",
      R"({"since":"2026-03-01"})",
      R"({"since":"yesterday"})",
      R"({"since":0})",
      R"({"page":1,"page":1})",
      R"({"query":"a","query":"b"})",
      R"([false,"",1,10,null,null,null,null])",
      R"([null])",
      R"("query")",
      R"(5)",
  };
  for (const std::string& text : cases) {
    EXPECT_FALSE(read_history_query(text).has_value()) << text;
  }
}

TEST(QueryReadTest, ErrorsNameTheRecordAndThePosition) {
  auto wrong_type = read_history_query(R"("query")");
  ASSERT_FALSE(wrong_type.has_value());
  EXPECT_NE(wrong_type.error().message.find("struct HistoryQuery"), std::string::npos) << wrong_type.error().message;

  auto repeated = read_history_query("{\"page\":1,\n \"page\":2}");
  ASSERT_FALSE(repeated.has_value());
  EXPECT_NE(repeated.error().message.find("duplicate field `page`"), std::string::npos) << repeated.error().message;
  EXPECT_EQ(repeated.error().line, 2u);
}

}  // namespace
}  // namespace jorvabel::history::model
