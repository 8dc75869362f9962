// Long terms are read through a few of their trigrams and a check of their
// offsets: clips that hold those trigrams elsewhere (apart, in another
// column, overlapping) must not be found, and every answer is the one of
// the statements the store's plans replace.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "unit/storage/database/query_fixture.h"
#include "unit/storage/database/reference_statements.h"

namespace jorvabel::storage::database::testing {
namespace {

class LongTermsTest : public QueriesTest {};

TEST_F(LongTermsTest, OnlyClipsHoldingTheWholeTermAreFound) {
  ASSERT_TRUE(db->search_support().long_terms);
  const std::vector<ClipSeed> seeds = {
      {"xylophonist", 1},
      {"the XYLOPHONIST plays kumquat", 2},
      // The covering trigrams (xyl, oph, oni, ist), each at another offset.
      {"xylXophYoniZist", 3},
      {"xyl oph oni ist", 4},
      {"xylophonis t", 5},
      // The first two in the text, the last two at their offsets in the
      // source name: one column must hold them all.
      {"xylophzzzzz", 6, ContentType::Text, history::model::SourceApp{"org.example.Z", "zzzzzzonist"}},
      // The same trigram at two offsets of one term.
      {"aaaaa", 7},
      {"aaaaaa", 8},
      {"abc bcd", 9},
      {"xabcdx", 10},
      {"kumquax kumqua t", 11},
      {"KUMQUAT the", 12},
      {"a\U0001F642\U0001F642\U0001F642xb", 13},
      {"Zürich", 14},
  };
  for (const ClipSeed& seed : seeds) add(seed);

  struct Case {
    std::string query;
    int total;  // -1: as the statements answer (the case of letters beyond ASCII)
  };
  const std::vector<Case> cases = {
      {"xylophonist", 2},         {"XyloPhonist", 2}, {"aaaaaa", 1},       {"aaaa", 2},
      {"abcd", 1},                {"kumquat", 2},     {"kumquat the", 2},  {"xylophonist kumquat", 1},
      {"zzzzonist", 1},           {"xylophzzzzzonist", 0}, {"\U0001F642\U0001F642\U0001F642x", 1},
      {"ZÜRICH", -1},             {"\xC3\xA9\xA9k", 0},   {"kumquax kumquat", 0},
  };
  for (const Case& c : cases) {
    history::model::HistoryQuery q;
    q.query = c.query;
    q.page_size = 100;
    auto ours = db->query_history(q);
    ASSERT_TRUE(ours.has_value()) << c.query << ": " << ours.error().message();
    auto conn = db->connection_for_tests();
    ASSERT_TRUE(conn.has_value());
    const reference::Page want = reference::page(**conn, q);
    EXPECT_EQ(ours->total, want.total) << c.query;
    EXPECT_EQ(ids_of(*ours), want.ids) << c.query;
    if (c.total >= 0) {
      EXPECT_EQ(want.total, static_cast<std::uint64_t>(c.total)) << c.query;
    }
  }
}

}  // namespace
}  // namespace jorvabel::storage::database::testing
