// The store's query plans against the statements they replace: on generated
// histories (fresh, migrated from every old schema, after deletes, retention
// and a full-text table out of step, and in memory as demo mode uses it),
// every page, total, facet, page look-up and retention list must be the same.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "history/model/model.h"
#include "unit/storage/database/reference_statements.h"
#include "storage/database/database.h"
#include "storage/database/history_plans.h"
#include "unit/storage/migrations/schema_fixture.h"

namespace jorvabel::storage::database::testing {
namespace {

using history::model::ContentType;
using history::model::HistoryQuery;
using migrations::testing::RawDb;
using support::rfc3339::Timestamp;

Timestamp minute(int n) { return *support::rfc3339::parse("2026-01-01T00:00:00Z") + std::chrono::minutes(n); }

// Words chosen for what they do to the plans: short and long terms, LIKE and
// FTS5 syntax characters, quotes, letters whose case LIKE and FTS5 fold
// differently, text beyond the Basic Multilingual Plane, and bytes that are
// not UTF-8 (LIKE and the short-term index read them alike).
const std::vector<std::string> kWords = {
    "alpha", "beta",  "invoice", "kumquat", "the",     "then",   "ab",    "a",     "ku",     "%",
    "50%",   "_",     "a_b",     "x%y",     "\"quo\"", "o\"k",   "it's",  "café",  "CAFÉ",   "naïve",
    "Zürich", "zürich", "straße", "\u212Aelvin", "kelvin", "日本語", "🙂x", "back\\slash", "THE", "re-view",
    "KU",    "Ku",    "É",       "é",       "q",       "\xC3\xA9\xA9k", "\xED\xA0\x80u", "\x80",
};

struct SourceSeed {
  const char* id;
  const char* name;
};
// Two names for one id, an id with LIKE characters, and one that is never used
// with a name matching "ed".
const std::vector<SourceSeed> kSources = {
    {"org.example.Editor", "Editor"}, {"org.example.Editor", "Editor Beta"}, {"org.example.Mail", "Mail"},
    {"org.example.50%_off", "Shop"},  {"org.example.Terminal", "Terminal"},
};

class Lcg {
 public:
  explicit Lcg(std::uint64_t seed) : state_(seed) {}
  std::uint64_t next() {
    state_ = state_ * 6364136223846793005ULL + 1442695040888963407ULL;
    return state_ >> 33;
  }
  std::size_t below(std::size_t n) { return static_cast<std::size_t>(next() % n); }

 private:
  std::uint64_t state_;
};

// The long words of a history in which each is in about a third of the
// clips, as "https" or a project's name are in real ones.
const std::vector<std::string> kFrequentWords = {"xylophonist", "kumquat"};

// Captures `count` clips with distinct times from minute `first_minute` on,
// some of them again (a refresh that moves the clip and changes its source),
// then stars and uses some. `frequent`: each of kFrequentWords goes into
// about a third of the clips.
void fill(Database& db, int count, std::uint64_t seed, int first_minute, bool frequent = false) {
  Lcg rng(seed);
  std::vector<history::model::NewClip> stored;
  for (int i = 0; i < count; ++i) {
    history::model::NewClip clip;
    std::string text;
    const std::size_t words = 1 + rng.below(6);
    for (std::size_t w = 0; w < words; ++w) {
      if (w > 0) text += rng.below(9) == 0 ? std::string(1, '\0') : std::string(" ");
      text += kWords[rng.below(kWords.size())];
    }
    if (frequent) {
      for (const std::string& word : kFrequentWords) {
        if (rng.below(3) == 0) text = rng.below(2) == 0 ? word + " " + text : text + word;
      }
    }
    const std::size_t kind = rng.below(10);
    clip.content_type = kind < 6 ? ContentType::Text : kind < 8 ? ContentType::Link : kind < 9 ? ContentType::Image
                                                                                                : ContentType::File;
    if (clip.content_type != ContentType::Image) clip.plain_text = text;
    clip.preview = text.substr(0, 12);
    clip.flavors.push_back({"text/plain", std::vector<std::uint8_t>(text.begin(), text.end())});
    clip.content_hash = "hash-" + std::to_string(seed) + "-" + std::to_string(i);
    if (const std::size_t s = rng.below(kSources.size() + 1); s < kSources.size()) {
      clip.source_app = history::model::SourceApp{kSources[s].id, kSources[s].name};
    }
    clip.captured_at = minute(first_minute + 2 * i);
    ASSERT_TRUE(db.capture_clip(clip).has_value());
    stored.push_back(clip);
    if (i % 7 == 6) {
      // The same content again, later and from another source: a refresh.
      history::model::NewClip again = stored[rng.below(stored.size())];
      again.captured_at = minute(first_minute + 2 * i + 1);
      const std::size_t s = rng.below(kSources.size() + 1);
      again.source_app.reset();
      if (s < kSources.size()) again.source_app = history::model::SourceApp{kSources[s].id, kSources[s].name};
      ASSERT_TRUE(db.capture_clip(again).has_value());
    }
  }
  auto conn = db.connection_for_tests();
  ASSERT_TRUE(conn.has_value());
  ASSERT_TRUE((*conn)
                  ->exec("UPDATE clips SET favorited_at = last_used_at WHERE rowid % 5 = 0;"
                         "UPDATE clips SET favorited_at = created_at WHERE rowid % 11 = 0;"
                         "UPDATE clips SET last_used_at = strftime('%Y-%m-%dT%H:%M:%S.000000Z', '2027-01-01', "
                         "'+' || rowid || ' minutes') WHERE rowid % 13 = 0")
                  .has_value());
}

// The query texts of the table: one and two characters (LIKE), three and more
// (FTS5), several terms, syntax characters, case and NUL.
const std::vector<std::string> kTexts = {
    "",      "  ",      "a",         "ab",      "ku",           "e",          "the",    "THE",    "kumquat",
    "kumquat the",      "the ab",    "a kumquat", "%",          "_",          "50%",    "a_b",    "x%y",
    "\"quo\"", "o\"k",  "it's",      "café",    "CAFÉ",         "é",          "ÉÉ",     "zürich", "straße",
    "kelvin", "日本",   "🙂",         "\\",      "back\\slash",  "nothing-at-all", std::string("alpha\0beta", 10),
    std::string("\0", 1), std::string("x\0", 2), "re-view alpha beta invoice",
};

// Short terms as the short-term index reads them: ASCII case, letters LIKE
// does not fold, syntax characters, several short terms with a long one, and
// bytes that are not UTF-8. Asked under fewer filters (kShortFilters): the
// filters meet the index's matches as they meet any other.
const std::vector<std::string> kShortTexts = {
    "KU",    "Ku",      "kU",        "k",       "K",            "\u212A",     "\u212Ae", "É",      "é",
    "q",     "'",       "\"",        "%_",      "\\%",          "ab ku kumquat", "e a the", "\xC3\xA9\xA9",
    "\x80",  "\uFFFDu", "\xED\xA0\x80", "é k",
};

struct Filters {
  bool favorites = false;
  std::optional<ContentType> type;
  std::optional<std::string> source;
  std::optional<int> since_minute;
};

const std::vector<Filters> kFilters = {
    {},
    {true, {}, {}, {}},
    {false, ContentType::Text, {}, {}},
    {false, ContentType::Image, {}, {}},
    {false, {}, "org.example.Editor", {}},
    {false, {}, "", {}},
    {false, {}, "no.such.source", {}},
    {false, {}, {}, 300},
    {true, ContentType::Text, "org.example.Mail", 100},
};
const std::vector<Filters> kShortFilters = {kFilters[0], kFilters[1], kFilters[4], kFilters[8]};


HistoryQuery make_query(const std::string& text, const Filters& f, std::uint32_t page, std::uint32_t page_size) {
  HistoryQuery q;
  q.query = text;
  q.favorites_only = f.favorites;
  q.content_type = f.type;
  q.source_id = f.source;
  if (f.since_minute) q.since = minute(*f.since_minute);
  q.page = page;
  q.page_size = page_size;
  return q;
}

std::string describe(const HistoryQuery& q) {
  std::string text;
  for (const char ch : q.query) text += ch == '\0' ? std::string("\\0") : std::string(1, ch);
  return fmt::format("query \"{}\" favourites {} type {} source {} since {} page {} size {}", text, q.favorites_only,
                     q.content_type ? std::string(history::model::to_text(*q.content_type)) : "-",
                     q.source_id.value_or("-"), q.since ? support::rfc3339::format_stored(*q.since) : "-", q.page,
                     q.page_size);
}

reference::Page ids_and_total(const history::model::HistoryPage& page) {
  reference::Page out{{}, page.total};
  for (const auto& item : page.items) out.ids.push_back(item.id);
  return out;
}

// One query text under one filter, answered by the store and by the
// reference: pages, totals and facets.
void expect_same_answers(Database& db, const std::string& text, const Filters& f) {
  for (const auto& [page, size] : {std::pair{1u, 10u}, std::pair{9u, 3u}, std::pair{1u, 100u}}) {
    const HistoryQuery q = make_query(text, f, page, size);
    auto ours = db.query_history(q);
    ASSERT_TRUE(ours.has_value()) << describe(q) << ": " << ours.error().message();
    auto conn = db.connection_for_tests();
    ASSERT_TRUE(conn.has_value());
    const reference::Page want = reference::page(**conn, q);
    EXPECT_EQ(ids_and_total(*ours), want) << describe(q);
  }
  for (const std::string_view source_query : {"", "%", " ED "}) {
    const HistoryQuery q = make_query(text, f, 1, 10);
    auto ours = db.history_facets(q, source_query);
    ASSERT_TRUE(ours.has_value()) << describe(q) << ": " << ours.error().message();
    auto conn = db.connection_for_tests();
    ASSERT_TRUE(conn.has_value());
    const auto want = reference::facets(**conn, q, source_query);
    EXPECT_EQ(ours->type_counts, want.type_counts) << describe(q) << " sources \"" << source_query << "\"";
    EXPECT_EQ(ours->type_total, want.type_total) << describe(q);
    ASSERT_EQ(ours->sources.size(), want.sources.size()) << describe(q);
    for (std::size_t i = 0; i < want.sources.size(); ++i) {
      EXPECT_EQ(ours->sources[i].id, want.sources[i].id) << describe(q) << " #" << i;
      EXPECT_EQ(ours->sources[i].name, want.sources[i].name) << describe(q) << " #" << i;
      EXPECT_EQ(ours->sources[i].available, want.sources[i].available) << describe(q) << " #" << i;
    }
  }
}

// Every query of the tables, answered by the store and by the reference.
void expect_same_answers(Database& db) {
  ASSERT_EQ(db.search_support().plans, SearchPlans::Indexed);
  ASSERT_TRUE(db.search_support().short_terms);
  for (const std::string& text : kTexts) {
    for (const Filters& f : kFilters) expect_same_answers(db, text, f);
  }
  for (const std::string& text : kShortTexts) {
    for (const Filters& f : kShortFilters) expect_same_answers(db, text, f);
  }

  std::vector<std::string> ids;
  {
    auto conn = db.connection_for_tests();
    ASSERT_TRUE(conn.has_value());
    const std::vector<QueryParam> none;
    for (const auto& row : reference::rows(**conn, "SELECT id FROM clips ORDER BY id", none)) ids.push_back(row[0]);
  }
  for (std::size_t i = 0; i < ids.size(); i += 17) {
    auto ours = db.clip_page(ids[i], 10);
    ASSERT_TRUE(ours.has_value());
    auto conn = db.connection_for_tests();
    EXPECT_EQ(std::optional<std::uint64_t>(*ours), reference::clip_page(**conn, ids[i], 10)) << ids[i];
  }
  for (const auto& [cutoff, keep] : std::vector<std::pair<std::optional<int>, std::optional<std::uint32_t>>>{
           {{}, {}}, {200, {}}, {{}, 40u}, {300, 0u}, {-100000, {}}, {{}, 100000u}}) {
    const std::optional<Timestamp> at = cutoff ? std::optional<Timestamp>(minute(*cutoff)) : std::nullopt;
    auto ours = db.cleanup_candidate_ids(at, keep);
    ASSERT_TRUE(ours.has_value());
    auto conn = db.connection_for_tests();
    EXPECT_EQ(*ours, reference::candidates(**conn, at, keep));
  }
}

// Each way of joining the full-text matches to the clips, whichever the
// counts would choose on a history this small.
TEST(DifferentialJoins, EveryJoinAnswersAsTheReference) {
  auto db = Database::in_memory();
  ASSERT_TRUE(db.has_value());
  fill(**db, 100, 19, 0);
  const bool short_index = (*db)->search_support().short_terms;
  std::vector<std::string> texts = kTexts;
  texts.insert(texts.end(), kShortTexts.begin(), kShortTexts.end());
  for (const std::string& text : texts) {
    for (const Filters& f : {kFilters[0], kFilters[1], kFilters[8]}) {
      for (const auto& [page, size] : {std::pair{1u, 10u}, std::pair{9u, 3u}}) {
        const HistoryQuery q = make_query(text, f, page, size);
        auto conn = (*db)->connection_for_tests();
        ASSERT_TRUE(conn.has_value());
        const reference::Page want = reference::page(**conn, q);
        for (const auto join : {plans::MatchJoin::Lookup, plans::MatchJoin::Walk, plans::MatchJoin::Probe}) {
          auto ours = plans::query_history(**conn, q, short_index, join);
          ASSERT_TRUE(ours.has_value()) << describe(q) << ": " << ours.error().message();
          EXPECT_EQ(ids_and_total(*ours), want) << describe(q) << " join " << static_cast<int>(join);
        }
      }
    }
  }
}

// Words in a third of the clips: more matches than the plans keep aside,
// read in one pass that counts past what it keeps. Every join, and the
// read's count at every cap around the number of matches, against the
// reference.
TEST(DifferentialFrequentWords, EveryJoinAndCapAnswersAsTheReference) {
  auto db = Database::in_memory();
  ASSERT_TRUE(db.has_value());
  fill(**db, 300, 31, 0, true);
  const std::vector<std::string> texts = {"xylophonist", "kumquat", "ophoni", "kumquat the", "ku",
                                          "xylophonist kumquat", "kumquat ku", "stkumq", "KUMQUAT"};
  for (const std::string& text : texts) {
    for (const Filters& f : kShortFilters) expect_same_answers(**db, text, f);
    for (const auto& [page, size] : {std::pair{1u, 10u}, std::pair{7u, 10u}}) {
      const HistoryQuery q = make_query(text, {}, page, size);
      auto conn = (*db)->connection_for_tests();
      ASSERT_TRUE(conn.has_value());
      const reference::Page want = reference::page(**conn, q);
      for (const auto join : {plans::MatchJoin::Lookup, plans::MatchJoin::Walk, plans::MatchJoin::Probe}) {
        auto ours = plans::query_history(**conn, q, true, join);
        ASSERT_TRUE(ours.has_value()) << describe(q) << ": " << ours.error().message();
        EXPECT_EQ(ids_and_total(*ours), want) << describe(q) << " join " << static_cast<int>(join);
      }
    }
  }

  // One MATCH (counted on from where the read stopped) and two (a merge
  // that counts on as it goes).
  const std::vector<plans::Matches> matches = {{"\"kumquat\"", std::nullopt},
                                               {"\"xylophonist\" AND \"kumquat\"", std::nullopt},
                                               {"\"kumquat\"", "\"ku\""}};
  auto conn = (*db)->connection_for_tests();
  ASSERT_TRUE(conn.has_value());
  for (const plans::Matches& m : matches) {
    auto all = plans::match_rowids(**conn, m, 1'000'000);
    ASSERT_TRUE(all.has_value() && all->rowids.has_value());
    const std::uint64_t n = all->count;
    ASSERT_EQ(n, all->rowids->size());
    ASSERT_GT(n, 15u) << "a third of the clips (a ninth for both words)";
    auto counted = plans::match_count(**conn, m);
    ASSERT_TRUE(counted.has_value());
    EXPECT_EQ(*counted, n);
    for (const std::uint64_t cap : {std::uint64_t{0}, std::uint64_t{1}, n / 2, n - 1, n, n + 1}) {
      auto read = plans::match_rowids(**conn, m, cap);
      ASSERT_TRUE(read.has_value()) << read.error().message();
      EXPECT_EQ(read->count, n) << "cap " << cap;
      EXPECT_EQ(read->rowids.has_value(), cap >= n) << "cap " << cap;
      if (read->rowids) {
        EXPECT_EQ(*read->rowids, *all->rowids) << "cap " << cap;
      }
    }
  }
}

class Differential : public migrations::testing::TempDirTest {
 protected:
  std::shared_ptr<Database> open() {
    auto db = Database::open(db_path());
    EXPECT_TRUE(db.has_value()) << db.error().message();
    if (!db) return nullptr;
    EXPECT_TRUE((*db)->wait_for_search_build(std::chrono::seconds(30)));
    // Nothing here needs to survive a power cut: no sync per capture.
    auto conn = (*db)->connection_for_tests();
    EXPECT_TRUE(conn && (*conn)->exec("PRAGMA synchronous = OFF").has_value());
    return *db;
  }
};

TEST_F(Differential, FreshHistoryThenDeletesRetentionAndClear) {
  auto db = open();
  ASSERT_TRUE(db);
  fill(*db, 240, 7, 0);
  expect_same_answers(*db);

  // Deletes one by one and as a list, and what retention would delete.
  auto page = db->query_history(make_query("", {}, 3, 10));
  ASSERT_TRUE(page.has_value());
  for (const auto& item : page->items) ASSERT_TRUE(db->delete_clip(item.id).has_value());
  auto due = db->cleanup_candidate_ids(minute(120), 150u);
  ASSERT_TRUE(due.has_value());
  ASSERT_TRUE(db->delete_clip_ids(*due).has_value());
  fill(*db, 40, 8, 1000);
  expect_same_answers(*db);

  ASSERT_TRUE(db->clear().has_value());
  fill(*db, 30, 9, 2000);
  for (const std::string text : {"kumquat", ""}) {
    auto after_clear = db->query_history(make_query(text, {}, 1, 100));
    ASSERT_TRUE(after_clear.has_value());
    auto conn = db->connection_for_tests();
    ASSERT_TRUE(conn.has_value());
    EXPECT_EQ(ids_and_total(*after_clear), reference::page(**conn, make_query(text, {}, 1, 100))) << text;
  }
}

TEST_F(Differential, InMemoryAsDemoModeUsesIt) {
  auto db = Database::in_memory();
  ASSERT_TRUE(db.has_value());
  fill(**db, 200, 11, 0);
  expect_same_answers(**db);
}

// A full-text table whose rowids do not follow the clips' (as a rebuild from
// an older program leaves it), with a stray row and a NUL in the stored text:
// the first open realigns it, the second finds nothing to do.
TEST_F(Differential, FullTextTableOutOfStepIsRealignedOnce) {
  {
    auto db = open();
    ASSERT_TRUE(db);
    EXPECT_TRUE(db->search_support().checked);
    EXPECT_FALSE(db->search_support().realigned);
    fill(*db, 200, 13, 0);
  }
  {
    RawDb raw(db_path());
    raw.exec(
        "DROP INDEX idx_clips_type;"
        "DELETE FROM clips_fts;"
        "INSERT INTO clips_fts (clip_id, plain_text, preview, source_name) "
        "  SELECT id, plain_text, preview, source_name FROM clips ORDER BY id DESC;"
        "INSERT INTO clips_fts (clip_id, plain_text, preview, source_name) VALUES ('gone', 'kumquat', 'x', NULL);");
  }
  {
    auto db = open();
    ASSERT_TRUE(db);
    EXPECT_TRUE(db->search_support().checked);
    EXPECT_TRUE(db->search_support().realigned);
    expect_same_answers(*db);
  }
  auto db = open();
  ASSERT_TRUE(db);
  EXPECT_FALSE(db->search_support().checked);
  expect_same_answers(*db);
}

// A database prepared before the short-term index existed (added indexes in
// place, no clips_short): the next open builds the index alone, the one after
// does nothing.
TEST_F(Differential, ShortTermIndexAddedOnceToAPreparedDatabase) {
  {
    auto db = open();
    ASSERT_TRUE(db);
    EXPECT_TRUE(db->search_support().short_built);
    fill(*db, 150, 23, 0);
    auto conn = db->connection_for_tests();
    ASSERT_TRUE(conn.has_value());
    ASSERT_TRUE((*conn)->exec("DROP TABLE clips_short").has_value());
  }
  {
    auto db = open();
    ASSERT_TRUE(db);
    EXPECT_FALSE(db->search_support().checked);
    EXPECT_TRUE(db->search_support().short_built);
    expect_same_answers(*db);
  }
  auto db = open();
  ASSERT_TRUE(db);
  EXPECT_FALSE(db->search_support().short_built);
  expect_same_answers(*db);
}

// A build without the short-term index writes the full-text table alone (a
// capture here, a delete there): the next open finds the index out of step
// and builds it again, so its answers and later deletes stay sound.
TEST_F(Differential, WritesOfABuildWithoutTheShortTermIndexAreCaughtUp) {
  {
    auto db = open();
    ASSERT_TRUE(db);
    fill(*db, 120, 29, 0);
  }
  {
    RawDb raw(db_path());
    raw.exec(
        "INSERT INTO clips (id, content_type, plain_text, preview, created_at, last_used_at, sort_at, content_hash) "
        "VALUES ('older-build', 'text', 'Kumquat KU é', 'Kumquat KU é', '2026-01-01T05:00:00.000000Z', "
        "'2026-01-01T05:00:00.000000Z', '2026-01-01T05:00:00.000000Z', 'older');"
        "INSERT INTO clips_fts (rowid, clip_id, plain_text, preview, source_name) "
        "  SELECT rowid, id, plain_text, preview, source_name FROM clips WHERE id = 'older-build';");
  }
  {
    auto db = open();
    ASSERT_TRUE(db);
    EXPECT_TRUE(db->search_support().short_built);
    expect_same_answers(*db);
    ASSERT_TRUE(db->delete_clip("older-build").has_value());
  }
  {
    RawDb raw(db_path());
    raw.exec(
        "DELETE FROM clips_fts WHERE rowid = (SELECT MAX(rowid) FROM clips);"
        "DELETE FROM clips WHERE rowid = (SELECT MAX(rowid) FROM clips);");
  }
  auto db = open();
  ASSERT_TRUE(db);
  EXPECT_TRUE(db->search_support().short_built);
  expect_same_answers(*db);
}

class MigratedDifferential : public Differential, public ::testing::WithParamInterface<int> {};

TEST_P(MigratedDifferential, FromFixtureThenCaptures) {
  migrations::testing::build_db(db_path(), migrations::testing::fixture_sql(GetParam()));
  auto db = open();
  ASSERT_TRUE(db);
  EXPECT_TRUE(db->search_support().checked);
  fill(*db, 80, 17, 10);
  expect_same_answers(*db);
}

INSTANTIATE_TEST_SUITE_P(Versions, MigratedDifferential, ::testing::Values(4, 5, 6, 7, 8, 9),
                         [](const auto& p) { return "v" + std::to_string(p.param); });

}  // namespace
}  // namespace jorvabel::storage::database::testing
