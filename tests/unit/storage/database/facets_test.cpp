/*
 * Checks the clip counts by type, their total and the list of source apps that `history_facets`
 * returns, each source with a flag for whether it still has matches. The cases compare with values
 * tallied by hand from six seeded clips, and one test hands rowids straight to `facets_of_rowids`
 * so that both of its plans run on the same data. The last test seeds its own clips to fill the
 * source list to its limit.
 */
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "storage/database/matched_facets.h"
#include "storage/sqlite/connection.h"
#include "storage/sqlite/statement.h"
#include "unit/storage/database/query_fixture.h"

namespace jorvabel::storage::database::testing {
namespace {

using history::model::HistoryQuery;
using history::model::HistorySourceOption;
using history::model::SourceApp;

class FacetsTest : public QueriesTest {
 protected:
  // Each clip is one minute later than the one before, and sources are listed by latest use. The
  // editor's clips are at minutes 1 and 2, so it comes last; the login window at 6 comes first.
  void SetUp() override {
    QueriesTest::SetUp();
    add({"alpha one", 1, ContentType::Text, editor});
    add({"https://a.example", 2, ContentType::Link, editor});
    add({"https://b.example", 3, ContentType::Link, browser});
    add({"Image 10×10", 4, ContentType::Image, viewer});  // the viewer only has images
    add({"no source", 5});
    add({"typed at the login screen", 6, ContentType::Text, login});
  }
  const SourceApp editor{"com.example.editor", "Editor"};
  const SourceApp browser{"org.example.browser", "Browser"};
  const SourceApp viewer{"net.example.viewer", "Viewer"};
  const SourceApp login{"com.apple.loginwindow", "loginwindow"};
};

// With both filters set, the counts apply only the source, so the viewer gives one image, and the
// flags apply only the type, so just the viewer is marked. With the editor alone, the counts fall
// to one link and one text while all four flags stay true.
TEST_F(FacetsTest, CountsLeaveOutTheTypeFilterAndAvailabilityTheSourceFilter) {
  struct Case {
    const char* name;
    HistoryQuery query;
    // A type without a match is absent, not zero, as the map is compared whole.
    std::map<std::string, std::uint64_t> counts;
    std::vector<bool> available;  // login window, viewer, browser, editor
  };
  HistoryQuery by_type;
  by_type.content_type = ContentType::Link;
  HistoryQuery by_source;
  by_source.source_id = editor.id;
  HistoryQuery by_text;
  // Also part of the editor's id, yet "alpha one" from the editor is not counted: the history
  // search does not look at source ids.
  by_text.query = "example";
  HistoryQuery by_type_and_source;
  by_type_and_source.content_type = ContentType::Image;
  by_type_and_source.source_id = viewer.id;
  HistoryQuery favourites;
  favourites.favorites_only = true;
  HistoryQuery long_text;  // facets make no length check
  long_text.query = std::string(300, 'x');
  const Case cases[] = {
      {"no filter", {}, {{"image", 1}, {"link", 2}, {"text", 3}}, {true, true, true, true}},
      {"type filter", by_type, {{"image", 1}, {"link", 2}, {"text", 3}}, {false, false, true, true}},
      {"source filter", by_source, {{"link", 1}, {"text", 1}}, {true, true, true, true}},
      {"search text", by_text, {{"link", 2}}, {false, false, true, true}},
      {"type and source", by_type_and_source, {{"image", 1}}, {false, true, false, false}},
      {"favourites only", favourites, {}, {false, false, false, false}},
      {"long query", long_text, {}, {false, false, false, false}},
  };
  for (const auto& c : cases) {
    auto facets = db->history_facets(c.query, "");
    ASSERT_TRUE(facets.has_value()) << c.name << ": " << facets.error().message();
    EXPECT_EQ(facets->type_counts, c.counts) << c.name;
    std::uint64_t sum = 0;
    for (const auto& [type, count] : c.counts) sum += count;
    // The total ignores the type filter as well: with links selected it stays 1 + 2 + 3 = 6.
    EXPECT_EQ(facets->type_total, sum) << c.name;
    // The source list ignores every filter; the login window is listed too.
    const std::vector<HistorySourceOption> expected = {
        {login.id, login.name, c.available[0]},
        {viewer.id, viewer.name, c.available[1]},
        {browser.id, browser.name, c.available[2]},
        {editor.id, editor.name, c.available[3]},
    };
    EXPECT_EQ(facets->sources, expected) << c.name;
  }
}

// A search's facets come from its matches either by a lookup of each or by
// walks of the type and source indexes (the history's size decides): both
// answer alike, whatever the filters, for a clip without a source and a type
// without a match too.
TEST_F(FacetsTest, LookupsAndIndexWalksOfTheMatchesAgree) {
  auto conn = db->connection_for_tests();
  ASSERT_TRUE(conn.has_value());
  auto rowids_of = [&](const std::string& where) {
    auto stmt = (*conn)->prepare("SELECT rowid FROM clips " + where + " ORDER BY rowid");
    // gtest's ASSERT macros return without a value, so they cannot stand in a lambda that returns
    // one.
    EXPECT_TRUE(stmt.has_value());
    auto rows = sqlite::read_rows(*stmt, [](const sqlite::Statement& row) { return row.column_int64(0); });
    EXPECT_TRUE(rows.has_value());
    return *rows;
  };
  struct Case {
    const char* name;
    std::vector<std::int64_t> matched;
    plans::FacetFilters filters;
    std::uint64_t total;  // the type counts keep the source filter only
  };
  // For links with both filters, the matches are the clips of minutes 2 and 3; the browser owns
  // only the second, hence 1. The image filter leaves the total at 6.
  const Case cases[] = {
      {"all", rowids_of(""), {}, 6},
      {"all, source filter", rowids_of(""), {editor.id, {}}, 2},
      {"all, type filter", rowids_of(""), {{}, "image"}, 6},
      {"links, both filters", rowids_of("WHERE content_type = 'link'"), {browser.id, "link"}, 1},
      {"the clip without a source", rowids_of("WHERE source_id IS NULL"), {}, 1},
      {"the clip without a source, source filter", rowids_of("WHERE source_id IS NULL"), {editor.id, {}}, 0},
      {"none", {}, {}, 0},
  };
  for (const auto& c : cases) {
    history::model::HistoryFacets walked, looked_up;
    walked.sources = looked_up.sources = {{login.id, login.name, true}, {viewer.id, viewer.name, true},
                                          {browser.id, browser.name, true}, {editor.id, editor.name, true}};
    // As few clips as matches: the walks; a huge history: the lookups.
    ASSERT_TRUE(plans::facets_of_rowids(**conn, c.matched, 0, c.filters, walked).has_value()) << c.name;
    ASSERT_TRUE(plans::facets_of_rowids(**conn, c.matched, 1'000'000'000'000, c.filters, looked_up).has_value())
        << c.name;
    EXPECT_EQ(walked, looked_up) << c.name;
    EXPECT_EQ(walked.type_total, c.total) << c.name;
  }
}

TEST_F(FacetsTest, SourceQueryNarrowsTheListLiterally) {
  struct Case {
    std::string source_query;
    std::vector<std::string> names;
  };
  // No seeded name or id holds a percent sign or an underscore, so either one taken as a wildcard
  // would return sources instead of none.
  const Case cases[] = {
      {"", {"loginwindow", "Viewer", "Browser", "Editor"}},
      {"  brow \t", {"Browser"}},         // trimmed, case-insensitive
      {"com.example.ed", {"Editor"}},     // matches the id too
      {"example", {"Viewer", "Browser", "Editor"}},
      {"%", {}},                          // no wildcard
      {"_", {}},
  };
  for (const auto& c : cases) {
    auto facets = db->history_facets({}, c.source_query);
    ASSERT_TRUE(facets.has_value()) << c.source_query;
    std::vector<std::string> names;
    for (const auto& source : facets->sources) names.push_back(source.name);
    EXPECT_EQ(names, c.names) << "[" << c.source_query << "]";
  }
}

TEST_F(QueriesTest, SourceListHoldsTheTwentyMostRecentlyUsedPairs) {
  std::vector<std::string> expected;
  for (int i = 0; i < 22; ++i) {
    const std::string name = "App " + std::to_string(i);
    add({"clip " + std::to_string(i), i, ContentType::Text, SourceApp{"app." + std::to_string(i), name}});
    if (i >= 2) expected.insert(expected.begin(), name);
  }
  // An old clip of the oldest source, used late: MAX(last_used_at) decides.
  const std::string revived = add({"revived", 0, ContentType::Text, SourceApp{"app.0", "App 0"}});
  // App 0 returns to the front with its use at minute 100, which pushes out App 2, the last of the
  // twenty.
  use(revived, 100);
  expected.insert(expected.begin(), "App 0");
  expected.pop_back();
  // One id under two names is listed once per name.
  add({"renamed", 50, ContentType::Text, SourceApp{"app.21", "App 21 renamed"}});
  // Minute 50 lies between App 0 at 100 and the old name App 21 at 21, so the new pair goes second
  // and App 3 drops out.
  expected.insert(expected.begin() + 1, "App 21 renamed");
  expected.pop_back();

  auto facets = db->history_facets({}, "");
  ASSERT_TRUE(facets.has_value());
  std::vector<std::string> names;
  for (const auto& source : facets->sources) names.push_back(source.name);
  EXPECT_EQ(names, expected);
  // The limit on sources does not touch the counts: 22 clips from the loop, the revived one and
  // the renamed one.
  EXPECT_EQ(facets->type_total, 24u);
}

}  // namespace
}  // namespace jorvabel::storage::database::testing
