// Retention's delete: a list of clips deleted in one transaction, by the
// store and by the reference statements.
#include <fmt/format.h>

#include <deque>
#include <string>
#include <vector>

#include "storage/database/short_terms.h"
#include "storage/sqlite/bind.h"
#include "storage/sqlite/connection.h"
#include "store_measurements.h"

namespace jorvabel::bench {
namespace {

constexpr std::size_t kPerDelete = 10;
constexpr std::size_t kMaxRuns = 100;

// "?,?,...": one placeholder per id.
std::string placeholders(std::size_t n) {
  std::string out;
  for (std::size_t i = 0; i < n; ++i) out += i == 0 ? "?" : ",?";
  return out;
}

std::vector<std::string> take(std::deque<std::string>& pool) {
  std::vector<std::string> ids;
  while (ids.size() < kPerDelete && !pool.empty()) {
    ids.push_back(std::move(pool.front()));
    pool.pop_front();
  }
  return ids;
}

}  // namespace

void measure_deletes(MeasureContext& ctx) {
  // The oldest non-favourites, dealt in turn to the two sides, each id
  // deleted once: enough for every run the budget allows.
  const std::size_t wanted = 2 * kPerDelete * (kMaxRuns + 1);
  std::deque<std::string> ours_pool, bare_pool;
  {
    BareStatement oldest = ctx.bare->prepare("SELECT id FROM clips WHERE favorited_at IS NULL ORDER BY sort_at LIMIT ?1");
    oldest.bind(1, static_cast<std::int64_t>(wanted));
    for (std::size_t i = 0; oldest.step(); ++i) {
      (i % 2 == 0 ? ours_pool : bare_pool).emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(oldest.get(), 0)));
    }
  }
  // The reference statements know nothing of the short-term index: the bare
  // side's clips leave it first, off the clock, so that the index stays in
  // step with the full-text table whichever side deletes.
  {
    auto upkeep = storage::sqlite::Connection::open(ctx.path, storage::sqlite::kStoreOpenFlags);
    if (!upkeep || !storage::database::register_short_term_tokenizer(*upkeep) || !upkeep->exec("BEGIN")) {
      die("short-term upkeep: cannot open");
    }
    for (const std::string& id : bare_pool) {
      if (!storage::sqlite::execute(*upkeep,
                                    "INSERT INTO clips_short(clips_short, rowid, c1, c2, c3) SELECT 'delete', id, c1, c2, "
                                    "c3 FROM clips_fts_content WHERE id = (SELECT rowid FROM clips WHERE id = ?1)",
                                    std::string_view(id))) {
        die("short-term upkeep failed");
      }
    }
    if (!upkeep->exec("COMMIT")) die("short-term upkeep: cannot commit");
  }
  Budget budget = ctx.budget;
  budget.max_runs = kMaxRuns;
  const auto stats = measure_pair(
      "delete",
      [&] {
        const auto ids = take(ours_pool);
        auto n = ctx.database->delete_clip_ids(ids);
        if (!n) die(fmt::format("delete_clip_ids: {}", n.error().message()));
        return *n;
      },
      [&] {
        const auto ids = take(bare_pool);
        ctx.bare->exec("BEGIN DEFERRED");
        for (const std::string_view sql : {"DELETE FROM clips_fts WHERE clip_id IN (", "DELETE FROM clips WHERE id IN ("}) {
          BareStatement del = ctx.bare->prepare(std::string(sql) + placeholders(ids.size()) + ")");
          for (std::size_t i = 0; i < ids.size(); ++i) del.bind(static_cast<int>(i + 1), std::string_view(ids[i]));
          del.step();
        }
        ctx.bare->exec("COMMIT");
        return std::uint64_t{ids.size()};
      },
      budget, false, nullptr);
  ctx.rows.push_back({"delete", fmt::format("delete_clip_ids of {} clips (retention's delete)", kPerDelete),
                      fmt::format("{} clips", kPerDelete), stats});
}

}  // namespace jorvabel::bench
