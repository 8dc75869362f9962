// A MATCH read in slices on readers beside the store's connection answers
// what one read on the store's connection answers: for every number of
// readers and every split of the rowids, with rows that hold the covering
// trigrams but not the term, inside a transaction (whose rows the readers
// cannot see), and when the readers cannot be opened or the MATCH fails.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "unit/storage/database/clip_fixture.h"
#include "unit/storage/migrations/schema_fixture.h"
#include "storage/database/database.h"
#include "storage/database/long_terms.h"
#include "storage/database/match_readers.h"

namespace jorvabel::storage::database::testing {
namespace {

using storage::testing::text_clip;

class MatchReadersTest : public migrations::testing::TempDirTest {
 protected:
  void SetUp() override {
    migrations::testing::TempDirTest::SetUp();
    auto opened = Database::open(db_path());
    ASSERT_TRUE(opened.has_value()) << opened.error().message();
    db = std::move(*opened);
    {
      // Nothing here needs to survive a power cut: no sync per capture.
      auto conn = db->connection_for_tests();
      ASSERT_TRUE(conn && (*conn)->exec("PRAGMA synchronous = OFF").has_value());
    }
    // Every third clip holds the term; every seventh only its covering
    // trigrams, apart.
    for (int i = 0; i < kClips; ++i) {
      std::string text = "clip " + std::to_string(i);
      if (i % 3 == 0) text += " the kumquat";
      if (i % 7 == 0) text += " kumXquaYuat";
      auto id = db->capture_clip(text_clip(text, "2025-03-01T09:30:15.250000Z"));
      ASSERT_TRUE(id.has_value()) << id.error().message();
    }
    ASSERT_TRUE(db->search_support().long_terms);
  }

  // The store's single read of `words` on its own connection.
  std::vector<std::int64_t> single_read(sqlite::Connection& conn, const std::vector<std::string>& words) {
    const auto covered = cover_terms(words);
    EXPECT_TRUE(covered.has_value());
    auto rowids = kept_rowids(conn, "clips_fts", covered->expression, covered->terms, kClips);
    EXPECT_TRUE(rowids.has_value()) << rowids.error().message();
    return rowids.value_or(std::vector<std::int64_t>{});
  }

  static constexpr int kClips = 200;
  std::shared_ptr<Database> db;
};

TEST_F(MatchReadersTest, SlicesAnswerAsOneRead) {
  auto conn = db->connection_for_tests();
  ASSERT_TRUE(conn.has_value());
  for (const std::vector<std::string>& words :
       {std::vector<std::string>{"kumquat"}, std::vector<std::string>{"kumquat", "the"},
        std::vector<std::string>{"clip"}, std::vector<std::string>{"zzqqxx"}}) {
    const auto want = single_read(**conn, words);
    const auto covered = cover_terms(words);
    ASSERT_TRUE(covered.has_value());
    for (const std::size_t readers : {std::size_t{0}, std::size_t{1}, std::size_t{3}}) {
      // The rest split after the first match, after a few, or never.
      for (const std::size_t alone : {std::size_t{1}, std::size_t{7}, std::size_t{1000}}) {
        MatchReaders sliced(db_path(), readers, alone);
        // Rowids split within the history, at its end, and beyond it (the
        // last slice is open-ended).
        for (const std::int64_t last : {std::int64_t{1}, std::int64_t{kClips / 2}, std::int64_t{kClips},
                                        std::int64_t{kClips * 3}}) {
          auto got = sliced.kept_rowids(**conn, "clips_fts", covered->expression, covered->terms, last, kClips);
          ASSERT_TRUE(got.has_value()) << got.error().message();
          EXPECT_EQ(*got, want) << words.front() << ", " << readers << " readers, " << alone
                                << " read alone, split up to " << last;
        }
        EXPECT_EQ(sliced.open_count(), want.size() >= alone ? readers : 0) << words.front() << ", " << alone;
      }
    }
  }
  EXPECT_EQ(single_read(**conn, {"kumquat"}).size(), static_cast<std::size_t>((kClips + 2) / 3));
}

TEST_F(MatchReadersTest, InATransactionTheStoreReadsAlone) {
  MatchReaders sliced(db_path(), 3, 1);
  auto conn = db->connection_for_tests();
  ASSERT_TRUE(conn.has_value());
  ASSERT_TRUE((*conn)->exec("BEGIN").has_value());
  // A row the readers cannot see until the commit.
  ASSERT_TRUE((*conn)->exec("INSERT INTO clips_fts(rowid, clip_id, plain_text, preview, source_name) "
                            "VALUES (100000, 'x', 'one more kumquat', '', '')")
                  .has_value());
  const auto want = single_read(**conn, {"kumquat"});
  ASSERT_EQ(want.back(), 100000);
  const auto covered = cover_terms(std::vector<std::string>{"kumquat"});
  auto got = sliced.kept_rowids(**conn, "clips_fts", covered->expression, covered->terms, kClips, kClips);
  ASSERT_TRUE((*conn)->exec("ROLLBACK").has_value());
  ASSERT_TRUE(got.has_value()) << got.error().message();
  EXPECT_EQ(*got, want);
}

TEST_F(MatchReadersTest, ReadersThatCannotOpenLeaveTheReadToTheStore) {
  MatchReaders sliced(dir() / "missing" / "jorvabel.db", 3, 1);
  auto conn = db->connection_for_tests();
  ASSERT_TRUE(conn.has_value());
  const auto want = single_read(**conn, {"kumquat"});
  const auto covered = cover_terms(std::vector<std::string>{"kumquat"});
  for (int attempt = 0; attempt < 2; ++attempt) {
    auto got = sliced.kept_rowids(**conn, "clips_fts", covered->expression, covered->terms, kClips, kClips);
    ASSERT_TRUE(got.has_value()) << got.error().message();
    EXPECT_EQ(*got, want);
    EXPECT_EQ(sliced.open_count(), 0u);
  }
}

TEST_F(MatchReadersTest, AFailedSliceIsAnError) {
  MatchReaders sliced(db_path(), 3, 1);
  auto conn = db->connection_for_tests();
  ASSERT_TRUE(conn.has_value());
  auto got = sliced.kept_rowids(**conn, "clips_fts", "\"kumquat", {}, kClips, kClips);
  ASSERT_FALSE(got.has_value());
  EXPECT_NE(got.error().message().find("unterminated string"), std::string::npos) << got.error().message();
}

}  // namespace
}  // namespace jorvabel::storage::database::testing
