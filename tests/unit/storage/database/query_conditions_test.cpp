/*
 * Checks how a history query becomes SQL conditions and bound values, comparing text only, with no
 * database. The values fill the question marks by position, so conditions and values are both
 * compared in exact order. Search terms, the flag-controlled filters and the joining into a WHERE
 * clause are tested in turn.
 */
#include "storage/database/query_conditions.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/rfc3339.h"

namespace jorvabel::storage::database {
namespace {

using history::model::ContentType;
using history::model::HistoryQuery;

// Three placeholders, so one short term adds the same pattern to the values three times.
const std::string kShort =
    "c.id IN (SELECT clip_id FROM clips_fts WHERE plain_text LIKE ? ESCAPE '\\' OR preview LIKE ? ESCAPE '\\' OR "
    "source_name LIKE ? ESCAPE '\\')";
// A single placeholder: a term of three or more characters adds one value, the quoted phrase.
const std::string kLong = "c.id IN (SELECT clip_id FROM clips_fts WHERE clips_fts MATCH ?)";

HistoryQuery text_query(std::string text) {
  HistoryQuery q;
  q.query = std::move(text);
  return q;
}

struct TermCase {
  const char* name;
  std::string text;
  std::vector<std::string> conditions;
  std::vector<QueryParam> params;
};

TEST(QueryConditionsTest, SearchTermsBecomeLikeOrPhraseConditions) {
  // Terms are judged one by one. In "a* OR NEAR(b)" the first two have two characters and become
  // LIKE patterns, while "NEAR(b)" has seven and becomes a quoted phrase, so FTS5 sees no
  // operator. "日本" is six bytes in UTF-8 but two characters, hence short.
  const TermCase cases[] = {
      {"empty text", "", {}, {}},
      {"only white space, ASCII and Unicode", " \t\n\u3000\u00a0 ", {}, {}},
      {"one- and two-letter words", " a  bc ", {kShort, kShort}, {"%a%", "%a%", "%a%", "%bc%", "%bc%", "%bc%"}},
      {"three letters", "abc", {kLong}, {"\"abc\""}},
      {"quotes doubled inside the phrase", "say\"hi\"", {kLong}, {"\"say\"\"hi\"\"\""}},
      {"FTS syntax is only text", "a* OR NEAR(b)", {kShort, kShort, kLong},
       {"%a*%", "%a*%", "%a*%", "%OR%", "%OR%", "%OR%", "\"NEAR(b)\""}},
      {"wildcards and escape escaped", "%_", {kShort}, {"%\\%\\_%", "%\\%\\_%", "%\\%\\_%"}},
      {"backslash doubled", "a\\", {kShort}, {"%a\\\\%", "%a\\\\%", "%a\\\\%"}},
      {"length counts scalars, not bytes", "日本 日本語", {kShort, kLong}, {"%日本%", "%日本%", "%日本%", "\"日本語\""}},
      {"Unicode space separates terms", "abc\u2003de", {kLong, kShort}, {"\"abc\"", "%de%", "%de%", "%de%"}},
  };
  for (const auto& c : cases) {
    const QueryConditions got = query_conditions(text_query(c.text), true, true);
    EXPECT_EQ(got.conditions, c.conditions) << c.name;
    EXPECT_EQ(got.params, c.params) << c.name;
  }
}

TEST(QueryConditionsTest, FiltersFollowTheFlagsInFixedOrder) {
  HistoryQuery q = text_query("abc");
  q.favorites_only = true;
  q.content_type = ContentType::Image;
  q.source_id = "com.example.editor";
  q.since = *support::rfc3339::parse("2026-02-03T04:05:06.5Z");
  // The bound time has six fraction digits, so .5 becomes .500000. With a fixed width, comparing
  // times as text gives the same order as comparing them as times.
  const std::string since = "2026-02-03T04:05:06.500000Z";

  struct FlagCase {
    bool type;
    bool source;
    std::vector<std::string> conditions;
    std::vector<QueryParam> params;
  };
  // Turning a flag off must drop the condition and its value together; dropping just one would
  // shift later values onto the wrong placeholders. The facet reference relies on this: it leaves
  // out the type filter to count types, and the source filter to test each source.
  const FlagCase cases[] = {
      {true, true,
       {"c.favorited_at IS NOT NULL", kLong, "c.content_type = ?", "c.source_id = ?", "c.last_used_at >= ?"},
       {"\"abc\"", "image", "com.example.editor", since}},
      {false, true,
       {"c.favorited_at IS NOT NULL", kLong, "c.source_id = ?", "c.last_used_at >= ?"},
       {"\"abc\"", "com.example.editor", since}},
      {true, false,
       {"c.favorited_at IS NOT NULL", kLong, "c.content_type = ?", "c.last_used_at >= ?"},
       {"\"abc\"", "image", since}},
  };
  for (const auto& c : cases) {
    const QueryConditions got = query_conditions(q, c.type, c.source);
    EXPECT_EQ(got.conditions, c.conditions) << c.type << c.source;
    EXPECT_EQ(got.params, c.params) << c.type << c.source;
  }

  // An empty source id means no source filter, even with the source flag on.
  HistoryQuery empty_source;
  empty_source.source_id = "";
  EXPECT_TRUE(query_conditions(empty_source, true, true).conditions.empty());
}

TEST(QueryConditionsTest, WhereClauseJoinsConditions) {
  // No conditions give an empty string, and otherwise the clause starts with a space, so callers
  // can append the result directly after the table alias.
  EXPECT_EQ(where_clause(std::vector<std::string>{}), "");
  EXPECT_EQ(where_clause(std::vector<std::string>{"a = ?", "b = ?"}), " WHERE a = ? AND b = ?");
}

}  // namespace
}  // namespace jorvabel::storage::database
