/*
 * Turns the rowids of matched clips into type counts and source availability, by whichever of two
 * reads is estimated to cost less. facets_of_rowids settles the empty case, then prices one row
 * fetch per match against index walks over the clips. by_lookups reads the matched rows
 * themselves, while by_walks steps the indexes and tests each rowid against bit sets built from
 * the matches. Both must give the same facets: the counts ignore the type filter and the
 * availability ignores the source filter. A read that fails partway returns its error and can
 * leave the counts partly added.
 */
#include "storage/database/matched_facets.h"

#include <algorithm>
#include <string_view>

#include "storage/sqlite/connection.h"
#include "storage/sqlite/statement.h"

namespace jorvabel::storage::database::plans {
namespace {

using error::Result;
using history::model::HistoryFacets;

// Rough costs in microseconds on a warm cache, from the benchmark at
// 1,000,000 clips: only their proportion matters.
constexpr double kLookupPerMatch = 100.0;  // fetch a clip's type and source by rowid (its text read past)
constexpr double kWalkPerEntry = 0.3;    // step an index and test the rowid

// Rowids as bits, for a test per index entry in constant time.
class RowidSet {
 public:
  // Needs a largest rowid of 0 or more. For 130 it makes 130 / 64 + 1 = 3 words, which cover
  // rowids 0 to 191.
  explicit RowidSet(std::int64_t largest) : bits_(static_cast<std::size_t>(largest / 64 + 1), 0) {}
  // Does not test the range: only rowids from 0 to the constructor's largest may be added.
  void add(std::int64_t rowid) { bits_[index(rowid)] |= bit(rowid); }
  // The index walks also meet clips newer than the largest match, so the range is tested before
  // the word is read.
  bool contains(std::int64_t rowid) const {
    return rowid >= 0 && index(rowid) < bits_.size() && (bits_[index(rowid)] & bit(rowid)) != 0;
  }

 private:
  // Rowid 130 is bit 2 of word 2.
  static std::size_t index(std::int64_t rowid) { return static_cast<std::size_t>(rowid) / 64; }
  static std::uint64_t bit(std::int64_t rowid) { return std::uint64_t{1} << (static_cast<std::uint64_t>(rowid) % 64); }
  std::vector<std::uint64_t> bits_;
};

// Few matches: each one's type and source, by rowid.
Result<void> by_lookups(sqlite::Connection& conn, const std::vector<std::int64_t>& matched, const FacetFilters& filters,
                        HistoryFacets& facets) {
  auto fetch = conn.prepare("SELECT c.content_type, c.source_id FROM clips c WHERE c.rowid = ?");
  if (!fetch) return std::unexpected(fetch.error());
  std::vector<std::string> seen;
  for (const std::int64_t rowid : matched) {
    if (auto r = fetch->reset(); !r) return r;
    if (auto bound = fetch->bind_int64(1, rowid); !bound) return bound;
    auto read = sqlite::for_each_row(*fetch, [&](const sqlite::Statement& row) -> Result<void> {
      auto type = row.column_text(0);
      if (!type) return std::unexpected(type.error());
      auto source = row.column_optional_text(1);
      if (!source) return std::unexpected(source.error());
      // A clip without a source compares unequal to a set source filter and is not counted.
      if (!filters.source_id || *source == filters.source_id) {
        ++facets.type_counts[*type];
        ++facets.type_total;
      }
      // Comes after the source comparison because it moves the text away. It tests only the type
      // filter, so sources other than the filtered one can still be available.
      if (*source && (!filters.content_type || *type == *filters.content_type)) seen.push_back(std::move(**source));
      return {};
    });
    if (!read) return read;
  }
  // The binary search needs the sorted order; repeated sources do no harm.
  std::sort(seen.begin(), seen.end());
  for (auto& source : facets.sources) source.available = std::binary_search(seen.begin(), seen.end(), source.id);
  return {};
}

// Steps `stmt` (one rowid a row) to its end, or until `stop` answers true.
template <class OnRowid>
Result<void> each_rowid(sqlite::Statement& stmt, OnRowid&& on_rowid) {
  for (;;) {
    auto step = stmt.step();
    if (!step) return std::unexpected(step.error());
    if (*step == sqlite::Step::Done) return {};
    auto rowid = stmt.column_int64(0);
    if (!rowid) return std::unexpected(rowid.error());
    // Stopping here leaves the statement in the middle of its rows, so it must be reset before it
    // is bound again.
    if (on_rowid(*rowid)) return {};
  }
}

// Many matches: the type index walked one type at a time (the types found
// by a seek each), the source index for each listed source until its first
// match of the filtered type.
Result<void> by_walks(sqlite::Connection& conn, const std::vector<std::int64_t>& matched, const FacetFilters& filters,
                      HistoryFacets& facets) {
  // The matches are ascending, so the last is the largest and sizes the set. An empty list would
  // have no last element; facets_of_rowids returns before that.
  RowidSet all(matched.back());
  for (const std::int64_t rowid : matched) all.add(rowid);

  auto of_source = conn.prepare("SELECT c.rowid FROM clips c INDEXED BY idx_clips_source WHERE c.source_id = ?");
  if (!of_source) return std::unexpected(of_source.error());
  const RowidSet* counted = &all;
  std::optional<RowidSet> from_source;
  // Narrowing the matches to the filtered source beforehand leaves the type walk a single test per
  // entry to count by.
  if (filters.source_id) {
    from_source.emplace(matched.back());
    if (auto bound = of_source->bind_text(1, std::string_view(*filters.source_id)); !bound) return bound;
    auto walked = each_rowid(*of_source, [&](std::int64_t rowid) {
      if (all.contains(rowid)) from_source->add(rowid);
      return false;
    });
    if (!walked) return walked;
    counted = &*from_source;
  }

  // Each round asks for the smallest type above the last one: with types a and b the bound goes
  // from empty to a to b, and then MIN is NULL, which ends the loop.
  auto next_type = conn.prepare("SELECT MIN(c.content_type) FROM clips c WHERE c.content_type > ?");
  if (!next_type) return std::unexpected(next_type.error());
  auto of_type = conn.prepare("SELECT c.rowid FROM clips c INDEXED BY idx_clips_type WHERE c.content_type = ?");
  if (!of_type) return std::unexpected(of_type.error());
  // The matches of the filtered type. It stays empty when no clip has that type, and then no
  // source is available.
  std::optional<RowidSet> typed;
  if (filters.content_type) typed.emplace(matched.back());
  std::string type;  // every type sorts after the empty text (the table's CHECK names them)
  for (;;) {
    if (auto r = next_type->reset(); !r) return r;
    if (auto bound = next_type->bind_text(1, std::string_view(type)); !bound) return bound;
    auto found =
        sqlite::read_one_row(*next_type, [](const sqlite::Statement& row) { return row.column_optional_text(0); });
    if (!found) return std::unexpected(found.error());
    if (!*found) break;
    type = std::move(**found);
    const bool filtered = typed && type == *filters.content_type;
    std::uint64_t n = 0;
    if (auto r = of_type->reset(); !r) return r;
    if (auto bound = of_type->bind_text(1, std::string_view(type)); !bound) return bound;
    auto walked = each_rowid(*of_type, [&](std::int64_t rowid) {
      if (counted->contains(rowid)) ++n;
      // Tests against all matches, not the counted ones: the source filter must not narrow the
      // availability.
      if (filtered && all.contains(rowid)) typed->add(rowid);
      return false;
    });
    if (!walked) return walked;
    // A type without a counted match gets no entry, as in by_lookups.
    if (n > 0) {
      facets.type_counts[type] += n;
      facets.type_total += n;
    }
  }

  const RowidSet& available = typed ? *typed : all;
  for (auto& source : facets.sources) {
    // A source without clips has no rows, so the callback would not run to clear an earlier value.
    source.available = false;
    // The statement may have been stepped for the source filter or the source before, and SQLite
    // refuses to bind one that was not reset.
    if (auto r = of_source->reset(); !r) return r;
    if (auto bound = of_source->bind_text(1, std::string_view(source.id)); !bound) return bound;
    auto walked = each_rowid(*of_source, [&](std::int64_t rowid) {
      source.available = available.contains(rowid);
      return source.available;
    });
    if (!walked) return walked;
  }
  return {};
}

}  // namespace

Result<void> facets_of_rowids(sqlite::Connection& conn, const std::vector<std::int64_t>& matched, std::uint64_t clips,
                              const FacetFilters& filters, HistoryFacets& facets) {
  if (matched.empty()) {
    for (auto& source : facets.sources) source.available = false;
    return {};
  }
  // Lookups win up to about one match in 333 clips: with 1,000,000 clips the walks are priced at
  // 300,000, which equals 3,000 lookups.
  const double lookups = static_cast<double>(matched.size()) * kLookupPerMatch;
  // The clip count is approximate, so it is raised to the number of matches when it falls below
  // that.
  const double walks = static_cast<double>(std::max<std::uint64_t>(clips, matched.size())) * kWalkPerEntry;
  return lookups <= walks ? by_lookups(conn, matched, filters, facets) : by_walks(conn, matched, filters, facets);
}

}  // namespace jorvabel::storage::database::plans
