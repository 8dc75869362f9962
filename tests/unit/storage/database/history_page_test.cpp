/*
 * Runs `query_history` on small sets of clips to pin its argument checks, term matching, filters,
 * paging figures and order. Most tests keep the ids that `add` returns and compare them with the
 * ids on the page, order included, so a clip too many, missing or misplaced fails. The last two
 * tests cover failure: a stored row that cannot be read, and a poisoned lock, where argument
 * errors must still come first.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "unit/storage/database/query_fixture.h"

namespace jorvabel::storage::database::testing {
namespace {

using history::model::HistoryQuery;

const std::string kRangeText = "page must be positive and page_size must be between 1 and 100";
const std::string kLengthText = "search query exceeds 256 characters";

// Builds strings from a unit longer than one byte: "é" takes two in UTF-8, so 256 of them are 512
// bytes and still within the limit of 256 characters.
std::string repeat(std::string_view unit, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += unit;
  return out;
}

TEST_F(QueriesTest, RangeAndLengthChecks) {
  add({"only clip", 1});
  struct Case {
    std::uint32_t page;
    std::uint32_t page_size;
    std::string query;
    std::optional<std::string> error;  // Validation text, or none for success
  };
  // Both ends of each range are tried: pages 1 to 1,000,000 and page sizes 1 to 100 pass. Page
  // 1,000,000 is far beyond the single clip, so success means an accepted request, not a found
  // item.
  const Case cases[] = {
      {0, 10, "", kRangeText},
      {1'000'001, 10, "", kRangeText},
      {1, 0, "", kRangeText},
      {1, 101, "", kRangeText},
      {0, 10, std::string(300, 'a'), kRangeText},  // the range is checked first
      {1'000'000, 100, "", std::nullopt},
      {1, 1, "", std::nullopt},
      {1, 10, repeat("é", 256), std::nullopt},  // characters, not bytes
      {1, 10, repeat("é", 257), kLengthText},
      {1, 10, std::string(256, ' '), std::nullopt},  // white space counts too
      {1, 10, std::string(257, ' '), kLengthText},
  };
  for (const auto& c : cases) {
    HistoryQuery q;
    q.page = c.page;
    q.page_size = c.page_size;
    q.query = c.query;
    auto page = db->query_history(q);
    if (c.error) {
      ASSERT_FALSE(page.has_value()) << c.page << "/" << c.page_size << "/" << c.query.size();
      EXPECT_EQ(page.error(), error::AppError::validation(*c.error));
    } else {
      EXPECT_TRUE(page.has_value()) << c.page << "/" << c.page_size << "/" << c.query.size();
    }
  }
}

class SearchTest : public QueriesTest {
 protected:
  void SetUp() override {
    QueriesTest::SetUp();
    const history::model::SourceApp editor{"com.example.editor", "Editor"};
    const history::model::SourceApp browser{"org.example.browser", "Browser"};
    hello = add({"hello world", 1, ContentType::Text, editor});
    // This clip and the next are near twins, as are the two after them. If "%" or "_" acted as a
    // wildcard, or quotes were dropped, the twin would turn up as an extra id.
    percent = add({"100% done_now", 2});
    plain = add({"100 percent doneXnow", 3});
    quoted = add({"say \"hi\" now", 4});
    unquoted = add({"say hi now", 5});
    link = add({"https://example.com/path", 6, ContentType::Link, browser});
    image = add({"Image 640×480", 7, ContentType::Image, editor});
  }
  std::string hello, percent, plain, quoted, unquoted, link, image;
};

TEST_F(SearchTest, EveryTermMustMatchSomeIndexedColumn) {
  struct Case {
    std::string query;
    std::vector<std::string> expected;  // newest first
  };
  // Terms need not be adjacent or in order: "say now" finds the clips with "hi" in between, and
  // "world hello" finds "hello world". Three characters make one trigram for the full-text index,
  // which is why "Edi" and "ed" take different routes to the same clips.
  const Case cases[] = {
      {"", {image, link, unquoted, quoted, plain, percent, hello}},
      {" \t ", {image, link, unquoted, quoted, plain, percent, hello}},
      {"0%", {percent}},     // "%" is no wildcard
      {"e_", {percent}},     // nor is "_" ("eXn" would match it)
      {"%", {percent}},
      {"\\", {}},            // the escape character is literal too
      {"hi", {unquoted, quoted}},
      {"\"hi\"", {quoted}},  // quotes inside a long term match literally
      {"\"hi", {quoted}},
      {"(hi", {}},           // FTS syntax characters are plain text
      {"say now", {unquoted, quoted}},
      {"hello xyz", {}},     // terms are joined with AND
      {"Edi", {image, hello}},  // source name through the full-text index
      {"ed", {image, hello}},   // source name through LIKE
      {"640×480", {image}},     // the preview of a clip without plain text
      {"  world   hello ", {hello}},
  };
  for (const auto& c : cases) {
    HistoryQuery q;
    q.query = c.query;
    // The largest size allowed, so all matches fit on one page and the total equals the number of
    // ids.
    q.page_size = 100;
    auto page = db->query_history(q);
    ASSERT_TRUE(page.has_value()) << c.query << ": " << page.error().message();
    EXPECT_EQ(ids_of(*page), c.expected) << c.query;
    EXPECT_EQ(page->total, c.expected.size()) << c.query;
  }
}

// A NUL separates search terms as white space does, and stored text after a
// NUL is found like any other (the full-text copy holds a space there).
TEST_F(QueriesTest, NulSeparatesTermsAndTextAfterItIsFound) {
  // The length is given because a plain literal would end at the NUL: 6 + 1 + 5 = 12. Recount it
  // when the text changes, and note that an octal digit directly after \0 would join the escape.
  const std::string nul = add({std::string("before\0after", 12), 1});
  const std::string other = add({"plain words", 2});
  struct Case {
    const char* name;
    std::string query;
    std::vector<std::string> expected;  // newest first
  };
  // "reaf" would be found if the NUL were simply dropped, since "re" stands before it and "af"
  // after. "words" and "after" each match one clip, but not the same one, so together they find
  // none.
  const Case cases[] = {
      {"long term after the stored NUL", "after", {nul}},
      {"short term after the stored NUL", "af", {nul}},
      {"no term spans the stored NUL", "reaf", {}},
      {"NUL between two terms", std::string("fore\0aft", 8), {nul}},
      {"NUL between terms joins them with AND", std::string("words\0after", 11), {}},
      {"NUL alone is no term", std::string("\0", 1), {other, nul}},
      {"short term before a NUL", std::string("wo\0", 3), {other}},
  };
  for (const auto& c : cases) {
    HistoryQuery q;
    q.query = c.query;
    q.page_size = 100;
    auto page = db->query_history(q);
    ASSERT_TRUE(page.has_value()) << c.name << ": " << page.error().message();
    EXPECT_EQ(ids_of(*page), c.expected) << c.name;
    EXPECT_EQ(page->total, c.expected.size()) << c.name;
  }
}

TEST_F(SearchTest, TypeSourceAndSinceFilters) {
  use(hello, 10);  // used late without moving: `since` looks at last use
  struct Case {
    const char* name;
    std::optional<ContentType> type;
    std::optional<std::string> source;
    // A minute, and the bound is inclusive: with 6, the link of minute 6 passes and the unquoted
    // clip of minute 5 does not. `hello`, added at minute 1, passes by its use at 10 but keeps its
    // place at the end.
    std::optional<int> since;
    std::vector<std::string> expected;
  };
  const Case cases[] = {
      {"type", ContentType::Link, std::nullopt, std::nullopt, {link}},
      {"source", std::nullopt, "com.example.editor", std::nullopt, {image, hello}},
      {"empty source filters nothing", std::nullopt, "", std::nullopt,
       {image, link, unquoted, quoted, plain, percent, hello}},
      {"unknown source", std::nullopt, "com.example.none", std::nullopt, {}},
      {"since", std::nullopt, std::nullopt, 6, {image, link, hello}},
      {"all three", ContentType::Text, "com.example.editor", 6, {hello}},
  };
  for (const auto& c : cases) {
    HistoryQuery q;
    q.page_size = 100;
    q.content_type = c.type;
    q.source_id = c.source;
    if (c.since) q.since = minute(*c.since);
    auto page = db->query_history(q);
    ASSERT_TRUE(page.has_value()) << c.name << ": " << page.error().message();
    EXPECT_EQ(ids_of(*page), c.expected) << c.name;
    EXPECT_EQ(page->total, c.expected.size()) << c.name;
  }
}

TEST_F(QueriesTest, PagesAndTotals) {
  std::vector<std::string> newest_first;
  for (int i = 1; i <= 25; ++i) newest_first.insert(newest_first.begin(), add({"clip " + std::to_string(i), i}));
  const auto slice = [&](std::size_t from, std::size_t to) {
    return std::vector<std::string>(newest_first.begin() + from, newest_first.begin() + to);
  };
  struct Case {
    std::uint32_t page;
    std::uint32_t page_size;
    std::vector<std::string> expected;
    std::uint32_t total_pages;
  };
  // Page counts are rounded up: 25 clips at 4 a page make 7, and page 7 starts after 24 clips, so
  // it holds just the oldest. At 25 a page they fill exactly one, and page 2 is empty.
  const Case cases[] = {
      {1, 10, slice(0, 10), 3},
      {3, 10, slice(20, 25), 3},
      {4, 10, {}, 3},          // beyond the last page: no items, true totals
      {1'000'000, 100, {}, 1},
      {2, 25, {}, 1},
      {7, 4, slice(24, 25), 7},
  };
  for (const auto& c : cases) {
    HistoryQuery q;
    q.page = c.page;
    q.page_size = c.page_size;
    auto page = db->query_history(q);
    ASSERT_TRUE(page.has_value()) << page.error().message();
    EXPECT_EQ(ids_of(*page), c.expected) << c.page << "/" << c.page_size;
    EXPECT_EQ(page->page, c.page);
    EXPECT_EQ(page->page_size, c.page_size);
    EXPECT_EQ(page->total, 25u);
    EXPECT_EQ(page->total_pages, c.total_pages) << c.page << "/" << c.page_size;
  }

  HistoryQuery none;
  none.query = "nothing matches this";
  auto empty = db->query_history(none);
  ASSERT_TRUE(empty.has_value());
  EXPECT_EQ(empty->total, 0u);
  EXPECT_EQ(empty->total_pages, 0u);
}

TEST_F(QueriesTest, EqualTimesFallToTheLargerIdFirstInPagesAndPageLookUp) {
  const std::string first = add({"first", 5});
  const std::string second = add({"second", 5});
  auto page = db->query_history({});
  ASSERT_TRUE(page.has_value());
  // Which id is larger is known only at run time, so the expected order is worked out from the
  // ids, not from the order of adding.
  const std::vector<std::string> expected =
      first > second ? std::vector<std::string>{first, second} : std::vector<std::string>{second, first};
  EXPECT_EQ(ids_of(*page), expected);
  // The page look-up breaks the tie the same way.
  EXPECT_EQ(db->clip_page(expected[0], 1), 1u);
  // With one clip a page, the page number is the clip's position in the list.
  EXPECT_EQ(db->clip_page(expected[1], 1), 2u);
}

TEST_F(QueriesTest, FavouritesListByStarTime) {
  const std::string old_star = add({"starred long ago", 1});
  const std::string new_star = add({"starred yesterday", 2});
  const std::string plain = add({"not starred", 3});
  // The star times run against the `sort_at` order set below, so the favourites view would come
  // out reversed if it went by `sort_at`.
  star(old_star, 100);
  star(new_star, 200);
  // Used today and moved to the top of the normal view; the favourites view
  // still goes by star time.
  set_column("sort_at", old_star, minute(300));
  // `use` alone does not move a clip, so the step above sets `sort_at` separately. The normal view
  // then goes by minutes 300, 3 and 2.
  use(old_star, 300);

  HistoryQuery q;
  q.favorites_only = true;
  auto favourites = db->query_history(q);
  ASSERT_TRUE(favourites.has_value());
  EXPECT_EQ(ids_of(*favourites), (std::vector<std::string>{new_star, old_star}));
  EXPECT_EQ(favourites->total, 2u);

  auto all = db->query_history({});
  ASSERT_TRUE(all.has_value());
  EXPECT_EQ(ids_of(*all), (std::vector<std::string>{old_star, plain, new_star}));
  ASSERT_EQ(all->items.size(), 3u);
  EXPECT_TRUE(all->items[0].is_favorite);
  EXPECT_FALSE(all->items[1].is_favorite);
}

TEST_F(QueriesTest, ItemsAreTheStoredSummaries) {
  const std::string id = add({"from the login window", 1, ContentType::Text,
                              history::model::SourceApp{"com.apple.loginwindow", "loginwindow"}});
  auto page = db->query_history({});
  auto detail = db->get_clip(id);
  ASSERT_TRUE(page.has_value());
  ASSERT_TRUE(detail.has_value());
  ASSERT_EQ(page->items.size(), 1u);
  EXPECT_EQ(page->items[0], detail->summary);
  // The summary leaves out the login window, although the facets list it as a source. It is
  // checked separately because the equality above would also hold if both calls showed it.
  EXPECT_EQ(page->items[0].source_app, std::nullopt);
  EXPECT_EQ(page->items[0].created_at, minute(1));
}

TEST_F(QueriesTest, AnUnreadableRowFailsTheWholePage) {
  struct Case {
    const char* update;  // applied to the second clip
    const char* text_prefix;
  };
  const Case cases[] = {
      {"UPDATE clips SET content_type = 'sticker' WHERE id = ?1", "unknown content type: sticker"},
      {"UPDATE clips SET metadata_json = '{\"width\":-1}' WHERE id = ?1", ""},
      {"UPDATE clips SET created_at = 'yesterday' WHERE id = ?1", ""},
  };
  for (const auto& c : cases) {
    // A second set-up on top of gtest's own, so that no case leans on the row damaged by the one
    // before.
    SetUp();
    add({"good", 1});
    const std::string bad = add({"bad", 2});
    {
      // The block gives the connection back before the query below, which needs the same lock.
      auto conn = db->connection_for_tests();
      ASSERT_TRUE(conn.has_value());
      // The schema's CHECK keeps such rows out; a damaged file can still hold them.
      ASSERT_TRUE((*conn)->exec("PRAGMA ignore_check_constraints = ON").has_value());
      auto stmt = (*conn)->prepare(c.update);
      ASSERT_TRUE(stmt.has_value()) << stmt.error().message();
      ASSERT_TRUE(sqlite::bind_all(*stmt, bad).has_value());
      ASSERT_TRUE(stmt->run().has_value()) << c.update;
    }
    auto page = db->query_history({});
    // A readable clip belongs on the same page, yet the call fails as a whole instead of leaving
    // the damaged one out.
    ASSERT_FALSE(page.has_value()) << c.update;
    EXPECT_EQ(page.error().kind(), error::AppError::Kind::Storage) << c.update;
    EXPECT_TRUE(page.error().text().starts_with(c.text_prefix)) << page.error().text();
  }
}

TEST_F(QueriesTest, APoisonedConnectionIsAStorageErrorAfterTheArgumentChecks) {
  add({"clip", 1});
  try {
    // The guard is destroyed while the exception unwinds this block, which is what poisons the
    // lock. Leaving the block normally, as the other tests do, does not.
    auto conn = db->connection_for_tests();
    ASSERT_TRUE(conn.has_value());
    throw std::runtime_error("failure while holding the connection");
  } catch (const std::runtime_error&) {
  }
  const auto poisoned = error::AppError::storage("database lock was poisoned");
  HistoryQuery bad_page;
  bad_page.page = 0;
  // Page 0 here and page size 0 below are refused before the lock matters, so the caller hears
  // about the argument, not the poisoned connection.
  EXPECT_EQ(db->query_history(bad_page).error(), error::AppError::validation(kRangeText));
  EXPECT_EQ(db->clip_page("x", 0).error(), error::AppError::validation("page_size must be between 1 and 100"));
  EXPECT_EQ(db->query_history({}).error(), poisoned);
  EXPECT_EQ(db->history_facets({}, "").error(), poisoned);
  EXPECT_EQ(db->clip_page("x", 10).error(), poisoned);
  EXPECT_EQ(db->cleanup_candidate_ids(std::nullopt, 0).error(), poisoned);
}

}  // namespace
}  // namespace jorvabel::storage::database::testing
