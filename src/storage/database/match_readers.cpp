/*
 * Reads the matches of a long search over several connections at once when there are many of them.
 * The calling connection first reads alone up to a set number of matches; only when it reaches
 * that number is the remaining rowid range cut into slices, one for each connection. The slices
 * are disjoint and ascending, so joining their results in slice order gives one sorted list
 * without a merge. Readers are opened on first need and kept for later searches.
 */
#include "storage/database/match_readers.h"

#include <algorithm>
#include <climits>
#include <system_error>
#include <thread>
#include <utility>

#include "support/log.h"

namespace jorvabel::storage::database {
namespace {

constexpr std::string_view kLogTarget = "jorvabel_lib::storage::search";

// The store's flags without SQLITE_OPEN_CREATE (0x4): a reader never makes a
// file that is not there.
constexpr int kReaderOpenFlags = sqlite::kStoreOpenFlags & ~0x4;

// The range of slice `i` of `slices` over rowids from `from` up to
// `last_rowid`: the last slice takes every rowid above too.
RowidRange slice(std::size_t i, std::size_t slices, std::int64_t from, std::int64_t last_rowid) {
  // With `from` 101, `last_rowid` 400 and three slices, the span is 300 and the slices are
  // 101-200, 201-300 and 301 upwards. When `last_rowid` lies below `from` the span is 0: the
  // earlier slices are empty and the last one reads everything.
  const double span = static_cast<double>(std::max<std::int64_t>(last_rowid - from + 1, 0));
  const auto bound = [&](std::size_t k) {
    return from + static_cast<std::int64_t>(span * static_cast<double>(k) / static_cast<double>(slices));
  };
  RowidRange range{bound(i), INT64_MAX};
  if (i + 1 < slices) range.last = bound(i + 1) - 1;
  return range;
}

}  // namespace

// `read_alone` is at least 1, because a limit of 0 would mean no limit, and the first read's last
// rowid is taken as the point to go on from.
MatchReaders::MatchReaders(std::filesystem::path path, std::size_t count, std::size_t read_alone)
    : path_(std::move(path)), count_(count), read_alone_(std::max<std::size_t>(read_alone, 1)) {}

// One core is left for the calling thread: 2 cores give one reader, 8 give three. An unknown core
// count is reported as 0 and gives none.
std::size_t MatchReaders::default_count() {
  const unsigned cores = std::thread::hardware_concurrency();
  return cores > 1 ? std::min<std::size_t>(cores - 1, 3) : 0;
}

// A failure is remembered, so later searches neither retry the opening nor repeat the warning.
bool MatchReaders::ready() {
  if (failed_) return false;
  while (readers_.size() < count_) {
    auto conn = sqlite::Connection::open(path_.string(), kReaderOpenFlags);
    error::Result<void> set = conn ? conn->exec("PRAGMA query_only = 1; PRAGMA cache_size = -16384; "
                                                "PRAGMA busy_timeout = 60000")
                                   : error::Result<void>(std::unexpected(conn.error()));
    // SQL functions belong to a single connection, so each reader needs its own registration.
    if (set) set = register_long_term_check(*conn);
    if (!set) {
      support::log::warn(kLogTarget, "could not open a reader for long searches ({}); reading them on one connection",
                         set.error().message());
      failed_ = true;
      readers_.clear();
      return false;
    }
    readers_.push_back(std::move(*conn));
  }
  return true;
}

error::Result<std::vector<std::int64_t>> MatchReaders::kept_rowids(sqlite::Connection& store, std::string_view table,
                                                                  const std::string& expression,
                                                                  std::span<const std::vector<CoverTrigram>> terms,
                                                                  std::int64_t last_rowid, std::size_t most) {
  // Inside an open transaction the store may hold uncommitted rows that other connections cannot
  // see, so it reads alone.
  if (count_ == 0 || !store.is_autocommit()) return database::kept_rowids(store, table, expression, terms, most);
  // The first matches are read alone: a search that finds few ends there,
  // without a thread or a reader's statement.
  auto first = database::kept_rowids(store, table, expression, terms, most, {}, read_alone_);
  // Fewer matches than the limit mean that the read came to the end of the table.
  if (!first || first->size() < read_alone_) return first;
  const std::int64_t from = first->back() + 1;
  if (!ready()) {
    auto rest = database::kept_rowids(store, table, expression, terms, most, {from, INT64_MAX});
    if (!rest) return rest;
    first->insert(first->end(), rest->begin(), rest->end());
    return first;
  }
  const std::size_t slices = readers_.size() + 1;
  // Room each slice takes once its first thousands have passed.
  const std::size_t most_each =
      std::min(most, static_cast<std::size_t>(std::max<std::int64_t>(last_rowid - from, 0)) / slices + 1);
  // Sized before any thread starts, and each slice writes only its own element, so no lock is
  // needed.
  std::vector<std::optional<error::Result<std::vector<std::int64_t>>>> found(slices);
  const auto read = [&](std::size_t i) {
    sqlite::Connection& conn = i == 0 ? store : readers_[i - 1];
    found[i] = database::kept_rowids(conn, table, expression, terms, most_each, slice(i, slices, from, last_rowid));
  };
  std::vector<std::thread> threads;
  std::vector<std::size_t> unstarted;
  for (std::size_t i = 1; i < slices; ++i) {
    try {
      threads.emplace_back(read, i);
    } catch (const std::system_error& e) {
      // No thread to be had: the slice is read here after the others.
      support::log::warn(kLogTarget, "no thread for a slice of a long search ({}); reading it in turn", e.what());
      unstarted.push_back(i);
    }
  }
  read(0);
  for (std::thread& t : threads) t.join();
  for (const std::size_t i : unstarted) read(i);

  std::size_t total = first->size();
  for (const auto& part : found) {
    // One failed slice fails the whole search rather than returning a list with a gap.
    if (!*part) return std::unexpected(part->error());
    total += (*part)->size();
  }
  std::vector<std::int64_t> rowids = std::move(*first);
  rowids.reserve(total);
  for (const auto& part : found) rowids.insert(rowids.end(), (*part)->begin(), (*part)->end());
  return rowids;
}

}  // namespace jorvabel::storage::database
