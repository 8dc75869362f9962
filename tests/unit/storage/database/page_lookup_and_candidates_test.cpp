/*
 * Checks two lookups of the store: the page a clip falls on in the default order, and the ids that
 * a cleanup by age or by count would take. Clips are captured at fixed minutes, then star and
 * last-use times are written straight to their columns, so that creation order and last use can
 * disagree. The page test and the large limit test build their own clips, while the table of
 * cleanup cases runs on five clips prepared in SetUp.
 */
#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "unit/storage/database/query_fixture.h"

namespace jorvabel::storage::database::testing {
namespace {

TEST_F(QueriesTest, ClipPageIsThePageOfTheDefaultOrder) {
  std::vector<std::string> newest_first;
  // Each newer clip goes in at the front, so the index is the rank: newest_first[0] is from minute
  // 25 and newest_first[24] from minute 1.
  for (int i = 1; i <= 25; ++i) newest_first.insert(newest_first.begin(), add({"clip " + std::to_string(i), i}));
  // Neither stars nor last use move a clip in the default order.
  star(newest_first[24], 500);
  use(newest_first[24], 500);
  struct Case {
    std::size_t rank;  // 0 = newest
    std::uint32_t page_size;
    std::uint32_t page;
  };
  // The page is rank / page_size + 1 in whole numbers: rank 9 at size 10 is still page 1, rank 10
  // starts page 2, and rank 24 gives 24 / 10 + 1 = 3.
  const Case cases[] = {
      {0, 10, 1}, {9, 10, 1}, {10, 10, 2}, {24, 10, 3}, {24, 1, 25}, {24, 100, 1}, {0, 1, 1},
  };
  for (const auto& c : cases) {
    auto page = db->clip_page(newest_first[c.rank], c.page_size);
    ASSERT_TRUE(page.has_value()) << page.error().message();
    EXPECT_EQ(*page, c.page) << c.rank << "/" << c.page_size;
  }

  const auto range = error::AppError::validation("page_size must be between 1 and 100");
  EXPECT_EQ(db->clip_page(newest_first[0], 0).error(), range);
  EXPECT_EQ(db->clip_page(newest_first[0], 101).error(), range);
  EXPECT_EQ(db->clip_page("0190a1b2-0000-7000-8000-000000000000", 10).error(), error::AppError::not_found());
}

class CandidatesTest : public QueriesTest {
 protected:
  void SetUp() override {
    QueriesTest::SetUp();
    starred = add({"starred and old", 1});
    star(starred, 1);
    oldest = add({"oldest", 2});
    used_late = add({"created early, used late", 3});
    // Last use is now minute 50, the latest here, while the sort position stays at minute 3. The
    // age rule therefore spares this clip, but the keep rule still treats it as the second-oldest
    // non-favourite.
    use(used_late, 50);
    middle = add({"middle", 40});
    newest = add({"newest", 45});
  }
  std::string starred, oldest, used_late, middle, newest;
};

TEST_F(CandidatesTest, AgeByLastUseAndTheNewestKeepNonFavourites) {
  struct Case {
    const char* name;
    std::optional<int> cutoff;
    std::optional<std::uint32_t> keep;
    std::vector<std::string> expected;  // any order; the answer is sorted
  };
  // In the last case, cutoff 46 takes the clips last used at 2, 40 and 45. Keep 3 spares newest,
  // middle and used_late and takes oldest, which must not appear twice.
  const Case cases[] = {
      {"neither", std::nullopt, std::nullopt, {}},
      {"cutoff judges last use, not creation", 10, std::nullopt, {oldest}},
      {"cutoff is exclusive", 2, std::nullopt, {}},
      {"keep counts non-favourites in sort order", std::nullopt, 2, {used_late, oldest}},
      {"keep 0 takes every non-favourite", std::nullopt, 0, {oldest, used_late, middle, newest}},
      {"keep beyond the count", std::nullopt, 10, {}},
      {"both name the same clip once", 10, 3, {oldest}},
      {"union of both", 46, 3, {oldest, middle, newest}},
  };
  for (const auto& c : cases) {
    std::optional<Timestamp> cutoff;
    if (c.cutoff) cutoff = minute(*c.cutoff);
    auto ids = db->cleanup_candidate_ids(cutoff, c.keep);
    ASSERT_TRUE(ids.has_value()) << c.name << ": " << ids.error().message();
    std::vector<std::string> expected = c.expected;
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(*ids, expected) << c.name;
  }
}

TEST_F(QueriesTest, LimitOf500With502NonFavourites) {
  std::vector<std::string> starred;
  // Minutes 0 to 2 lie before the other clips, so stars that were counted by mistake would show up
  // among the results.
  for (int i = 0; i < 3; ++i) {
    starred.push_back(add({"starred " + std::to_string(i), i}));
    star(starred.back(), i);
  }
  std::vector<std::string> oldest_first;
  for (int i = 0; i < 502; ++i) oldest_first.push_back(add({"clip " + std::to_string(i), 10 + i}));
  // The third-oldest is also past the age limit; the oldest is both.
  use(oldest_first[0], 0);
  use(oldest_first[2], 0);

  auto by_limit = db->cleanup_candidate_ids(std::nullopt, 500);
  ASSERT_TRUE(by_limit.has_value());
  std::vector<std::string> expected = {oldest_first[0], oldest_first[1]};
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(*by_limit, expected);

  // The cutoff at minute 5 takes clips 0 and 2, the limit takes clips 0 and 1, and the union is
  // three ids.
  auto both = db->cleanup_candidate_ids(minute(5), 500);
  ASSERT_TRUE(both.has_value());
  expected.push_back(oldest_first[2]);
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(*both, expected);
}

}  // namespace
}  // namespace jorvabel::storage::database::testing
