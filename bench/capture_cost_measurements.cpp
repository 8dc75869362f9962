// What each added index costs a capture: new clips captured with the
// reference statements (the same SQL for every variant, so only the indexes
// SQLite keeps differ), durably, on the same file, once with every added
// index and once without each one, in alternating rounds.
#include <chrono>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "bare_store.h"
#include "history/model/json.h"
#include "history_generator.h"
#include "storage/database/short_terms.h"
#include "storage/sqlite/bind.h"
#include "storage/sqlite/connection.h"
#include "store_measurements.h"
#include "support/uuid.h"

namespace jorvabel::bench {
namespace {

using history::model::NewClip;

// The indexes the store adds to the schema's own, with the statements that
// made them (as the file keeps them).
std::vector<std::pair<std::string, std::string>> added_indexes(BareConnection& db) {
  std::vector<std::pair<std::string, std::string>> out;
  BareStatement list = db.prepare(
      "SELECT name, sql FROM sqlite_schema WHERE type = 'index' AND tbl_name = 'clips' AND sql IS NOT NULL "
      "AND name NOT IN ('idx_clips_order', 'idx_clips_hash_created') ORDER BY name");
  while (list.step()) {
    out.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(list.get(), 0)),
                     reinterpret_cast<const char*>(sqlite3_column_text(list.get(), 1)));
  }
  return out;
}

}  // namespace

void measure_capture_costs(MeasureContext& ctx, std::uint64_t per_variant, std::uint64_t seed) {
  BareConnection& db = *ctx.bare;
  const auto indexes = added_indexes(db);
  if (indexes.empty()) die("capture costs: the file has no added index");
  // The short-term index is kept in step off the clock, on a connection of
  // its own, so the store's later opens find it sound.
  auto upkeep = storage::sqlite::Connection::open(ctx.path, storage::sqlite::kStoreOpenFlags);
  if (!upkeep || !storage::database::register_short_term_tokenizer(*upkeep)) die("capture costs: upkeep connection");

  HistoryGenerator generator(seed);
  std::uint64_t drawn = 0;
  // Variant 0 keeps every index; variant i drops indexes[i - 1] for its batch.
  std::vector<std::vector<double>> samples(indexes.size() + 1);
  const auto capture_batch = [&](std::vector<double>& out, std::size_t quota) {
    std::size_t stored = 0;
    while (stored < quota) {
      const NewClip clip = generator.next(ctx.now + std::chrono::seconds(++drawn) + std::chrono::days(1));
      BareStatement find = db.prepare(bare::kFindByHashSql);
      find.bind(1, std::string_view(clip.content_hash));
      if (find.step()) continue;  // new content only
      const std::string id = support::uuid::new_v7();
      const std::string at = support::rfc3339::format_stored(clip.captured_at);
      const std::string metadata = history::model::to_json(clip.metadata);
      const auto t = std::chrono::steady_clock::now();
      bare::capture(db, clip, id, at, metadata);
      out.push_back(elapsed_ms(t));
      ++stored;
      auto indexed = storage::sqlite::execute(
          *upkeep,
          "INSERT INTO clips_short(rowid, c1, c2, c3) SELECT id, c1, c2, c3 FROM clips_fts_content "
          "WHERE id = (SELECT rowid FROM clips WHERE id = ?1)",
          std::string_view(id));
      if (!indexed) die("capture costs: short-term upkeep: " + indexed.error().message());
    }
  };

  // Untimed warm-up (the first insert after a bulk load merges segments).
  std::vector<double> warm;
  capture_batch(warm, 5);
  constexpr std::size_t kBatch = 20;
  const std::size_t rounds = std::max<std::size_t>(1, per_variant / kBatch);
  for (std::size_t round = 0; round < rounds; ++round) {
    for (std::size_t k = 0; k < samples.size(); ++k) {
      // Which variant goes first turns with the rounds.
      const std::size_t v = (k + round) % samples.size();
      if (v > 0) db.exec(fmt::format("DROP INDEX {}", indexes[v - 1].first).c_str());
      capture_batch(samples[v], kBatch);
      if (v > 0) db.exec(indexes[v - 1].second.c_str());
    }
  }
  const Stats all = summarise(samples[0]);
  for (std::size_t i = 0; i < indexes.size(); ++i) {
    ctx.rows.push_back({"capture_without_" + indexes[i].first,
                        fmt::format("capture of new content without {} (reference statements; bare = with every "
                                    "added index)",
                                    indexes[i].first),
                        fmt::format("{} clips", samples[i + 1].size()),
                        PairStats{summarise(samples[i + 1]), all, load_average()}});
  }
}

}  // namespace jorvabel::bench
