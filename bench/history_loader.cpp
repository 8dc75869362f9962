#include "history_loader.h"

#include <chrono>
#include <unordered_map>
#include <vector>

#include <fmt/format.h>

#include "bare_sqlite.h"
#include "bare_store.h"
#include "history/model/json.h"
#include "history_generator.h"
#include "storage/database/database.h"

namespace jorvabel::bench {
namespace {

using namespace std::chrono_literals;
using support::rfc3339::Timestamp;

// Clips per transaction: large enough that the commit cost vanishes, small
// enough that the WAL stays a modest size between checkpoints.
constexpr std::uint64_t kBatch = 10'000;

constexpr std::string_view kInsertClip =
    "INSERT INTO clips (id, content_type, plain_text, preview, source_id, source_name, created_at, last_used_at, "
    "sort_at, content_hash, byte_size, metadata_json)\n"
    "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?7, ?7, ?8, ?9, ?10)";
constexpr std::string_view kInsertFlavor =
    "INSERT INTO clip_flavors (clip_id, format, inline_data, byte_size) VALUES (?1, ?2, ?3, ?4)";
constexpr std::string_view kInsertFts =
    "INSERT INTO clips_fts (clip_id, plain_text, preview, source_name) VALUES (?1, ?2, ?3, ?4)";
constexpr std::string_view kRefreshClip =
    "UPDATE clips SET last_used_at = ?1, sort_at = ?1, source_id = ?2, source_name = ?3 WHERE id = ?4";
// The store refreshes the full-text row by clip_id, which FTS5 cannot index
// (an UNINDEXED column): every refresh scans the whole table. The loader
// remembers each clip's full-text rowid instead and changes the same row, so
// the file is the same and loading stays linear.
constexpr std::string_view kRefreshFtsByRowid = "UPDATE clips_fts SET source_name = ?1 WHERE rowid = ?2";
constexpr std::string_view kTouch =
    "UPDATE clips SET last_used_at = ?1, sort_at = CASE WHEN ?3 THEN ?1 ELSE sort_at END WHERE id = ?2";
constexpr std::string_view kFavourite =
    "UPDATE clips SET favorited_at = CASE WHEN ?2 THEN COALESCE(favorited_at, ?3) ELSE NULL END WHERE id = ?1";

void bind_optional(BareStatement& stmt, int index, const std::optional<std::string>& value) {
  if (value) stmt.bind(index, std::string_view(*value));
  else stmt.bind_null(index);
}

struct LaterChange {
  std::string id;
  Timestamp at;
  bool favourite;    // else a use
  bool move_to_top;  // for a use
};

}  // namespace

LoadStats generate_history(const std::string& path, std::uint64_t count, std::uint64_t seed, Timestamp now,
                           bool frequent_words) {
  const auto started = std::chrono::steady_clock::now();
  {
    auto created = storage::database::Database::open(path);
    if (!created) die(fmt::format("create {}: {}", path, created.error().message()));
  }
  BareConnection db(path);
  // A generated file can always be made again, so the load runs without
  // journal or syncs and with a large page cache; the file goes back to WAL,
  // as the store keeps it, at the end.
  db.exec("PRAGMA journal_mode = OFF");
  db.exec("PRAGMA synchronous = OFF");
  db.exec("PRAGMA cache_size = -524288");

  HistoryGenerator generator(seed, frequent_words);
  Rng ids(seed ^ 0x1D5ULL);
  const Timestamp first = now - std::chrono::days(365);
  const auto step = (now - first) / static_cast<std::int64_t>(count);

  BareStatement find = db.prepare(bare::kFindByHashSql);
  BareStatement insert = db.prepare(kInsertClip);
  BareStatement insert_flavor = db.prepare(kInsertFlavor);
  BareStatement insert_fts = db.prepare(kInsertFts);
  BareStatement refresh = db.prepare(kRefreshClip);
  BareStatement refresh_fts = db.prepare(kRefreshFtsByRowid);
  std::unordered_map<std::string, std::int64_t> fts_rowids;

  LoadStats stats;
  std::vector<LaterChange> later;
  db.exec("BEGIN");
  while (stats.clips < count) {
    // Times advance with the stored clips, so the history spans the year
    // however many captures turn out to be duplicates.
    const Timestamp at = first + step * static_cast<std::int64_t>(stats.clips) +
                         std::chrono::duration_cast<Timestamp::duration>(step * generator.rng().unit());
    const history::model::NewClip clip = generator.next(at);
    ++stats.captures;
    const std::string stored = support::rfc3339::format_stored(at);
    std::optional<std::string> source_id, source_name;
    if (clip.source_app) {
      source_id = clip.source_app->id;
      source_name = clip.source_app->name;
    }

    find.reset();
    find.bind(1, std::string_view(clip.content_hash));
    if (find.step()) {
      const std::string existing = reinterpret_cast<const char*>(sqlite3_column_text(find.get(), 0));
      find.reset();
      refresh.reset();
      refresh.bind(1, std::string_view(stored));
      bind_optional(refresh, 2, source_id);
      bind_optional(refresh, 3, source_name);
      refresh.bind(4, std::string_view(existing));
      refresh.step();
      refresh_fts.reset();
      bind_optional(refresh_fts, 1, source_name);
      refresh_fts.bind(2, fts_rowids.at(existing));
      refresh_fts.step();
      continue;
    }
    find.reset();

    const std::string id = uuid_v7(at, ids);
    std::int64_t byte_size = 0;
    for (const auto& flavor : clip.flavors) byte_size += static_cast<std::int64_t>(flavor.data.size());
    insert.reset();
    insert.bind(1, std::string_view(id));
    insert.bind(2, history::model::to_text(clip.content_type));
    bind_optional(insert, 3, clip.plain_text);
    insert.bind(4, std::string_view(clip.preview));
    bind_optional(insert, 5, source_id);
    bind_optional(insert, 6, source_name);
    insert.bind(7, std::string_view(stored));
    insert.bind(8, std::string_view(clip.content_hash));
    insert.bind(9, byte_size);
    insert.bind(10, std::string_view(history::model::to_json(clip.metadata)));
    insert.step();
    for (const auto& flavor : clip.flavors) {
      insert_flavor.reset();
      insert_flavor.bind(1, std::string_view(id));
      insert_flavor.bind(2, std::string_view(flavor.format));
      insert_flavor.bind_blob(3, flavor.data);
      insert_flavor.bind(4, static_cast<std::int64_t>(flavor.data.size()));
      insert_flavor.step();
    }
    insert_fts.reset();
    insert_fts.bind(1, std::string_view(id));
    bind_optional(insert_fts, 2, clip.plain_text);
    insert_fts.bind(3, std::string_view(clip.preview));
    bind_optional(insert_fts, 4, source_name);
    insert_fts.step();
    fts_rowids.emplace(id, sqlite3_last_insert_rowid(db.get()));
    ++stats.clips;

    // About 2% of clips get starred and 8% used again, some time after
    // their capture and before `now`.
    Rng& rng = generator.rng();
    const auto after = [&] { return at + std::chrono::duration_cast<Timestamp::duration>((now - at) * rng.unit()); };
    if (rng.chance(0.02)) later.push_back({id, after(), true, false});
    if (rng.chance(0.08)) later.push_back({id, after(), false, rng.chance(0.5)});

    if (stats.clips % kBatch == 0) {
      db.exec("COMMIT");
      db.exec("BEGIN");
    }
  }
  db.exec("COMMIT");

  db.exec("BEGIN");
  BareStatement touch = db.prepare(kTouch);
  BareStatement favourite = db.prepare(kFavourite);
  for (const LaterChange& change : later) {
    const std::string stored = support::rfc3339::format_stored(change.at);
    if (change.favourite) {
      favourite.reset();
      favourite.bind(1, std::string_view(change.id));
      favourite.bind(2, std::int64_t{1});
      favourite.bind(3, std::string_view(stored));
      favourite.step();
      ++stats.favourites;
    } else {
      touch.reset();
      touch.bind(1, std::string_view(stored));
      touch.bind(2, std::string_view(change.id));
      touch.bind(3, std::int64_t{change.move_to_top ? 1 : 0});
      touch.step();
      ++stats.touched;
    }
  }
  db.exec("COMMIT");
  db.exec("PRAGMA journal_mode = WAL");
  stats.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  return stats;
}

}  // namespace jorvabel::bench
