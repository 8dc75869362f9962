// What the store's own query plans rely on, beyond the schema of version 10:
// a few added indexes on clips, and the full-text invariant, under which the
// full-text index answers "which clips" by rowid alone.
//
// The full-text invariant: clips_fts holds exactly one row per clip, whose
// rowid is the clip's rowid and whose clip_id is the clip's id, and its text
// columns hold no NUL character. Every writer keeps it (clip_writes.cpp); a
// database from elsewhere (an older program, a migration that rebuilt the
// table) is checked once and realigned. The added indexes are created after
// that, last, so their presence records that the check was made and a later
// open does no work for it. The writers that address full-text rows by
// clip_id keep the invariant too where it holds: SQLite gives a row inserted
// without a rowid one more than the largest in its table, in clips and in
// the full-text table alike, so a check's answer stays true while they write.
//
// The short-term index (short_terms.h), clips_short, indexes the full-text
// table's stored rows (clips_fts_content) under the same rowids: each writer
// that writes a full-text row gives clips_short the same values, and removes
// a row's values from it (they must be the indexed ones) before the
// full-text row changes. It is filled in rowid order (search_build.h): the
// writers keep it exact for the rows filled so far, up to a watermark, and
// leave the rows above it to the fill. It is built again where its row count
// differs from the full-text table's (a build without it wrote there); where
// it cannot be, short terms stay LIKE scans.
//
// Opening only looks (assess_search): what is missing is built by the steps
// below, each in transactions of its own, on a background connection
// (search_build.h), while the store answers with the Reference statements.
#pragma once

#include <chrono>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "error/app_error.h"

namespace jorvabel::storage::sqlite {
class Connection;
}

namespace jorvabel::storage::database {

// Which statements the history queries run.
enum class SearchPlans {
  // The added indexes exist and the full-text invariant holds.
  Indexed,
  // Neither can be relied on: the statements of the query operations as
  // they were first written, which need neither.
  Reference,
};

// The watermark of a short-term index that holds every row.
inline constexpr std::int64_t kAllRows = std::numeric_limits<std::int64_t>::max();

// What the store may rely on now, and what opening and the build did.
struct SearchSupport {
  SearchPlans plans = SearchPlans::Reference;
  // The full-text invariant holds: writers address full-text rows by rowid.
  bool aligned = false;
  // clips_short holds exactly the full-text rows whose rowid is at most
  // this (kAllRows: every row); none while the writers must leave it alone.
  std::optional<std::int64_t> short_through;
  bool short_terms = false;  // clips_short answers short terms (Indexed only)
  bool building = false;     // work is left to the background build
  bool checked = false;      // the invariant was checked on this open
  bool realigned = false;    // ... and the full-text table was rebuilt
  bool short_built = false;  // clips_short was (re)built on this open
  bool long_terms = false;   // long terms are read through their covering trigrams (long_terms.h)

  // True when a write to the full-text row `rowid` must also write clips_short.
  bool short_indexed(std::int64_t rowid) const { return short_through && rowid <= *short_through; }
};

// The work an open leaves to do, in this order.
struct SearchWork {
  enum class ShortIndex { Keep, Create, Reset };
  bool check = false;  // check (and realign) the invariant, then create the added indexes
  ShortIndex short_index = ShortIndex::Keep;
  bool any() const { return check || short_index != ShortIndex::Keep; }
};

struct SearchState {
  SearchSupport support;  // what may be used until the work is done
  SearchWork work;
};

// Registers the short-term tokenizer on `conn` and reads (writes nothing)
// what exists: the support usable at once and the work left. A failure is
// logged and answers Reference with no work: the database stays usable with
// the slower statements.
SearchState assess_search(sqlite::Connection& conn);

// ---- The steps of the build, each on the connection given ----

// True when the invariant holds, read in one read transaction.
error::Result<bool> check_invariant(sqlite::Connection& conn);
// Builds the full-text table again from clips under their rowids, in one
// "BEGIN IMMEDIATE" transaction.
error::Result<void> realign(sqlite::Connection& conn);
// The added indexes, each its own statement.
std::vector<std::string_view> added_indexes();
// The name an index statement creates, for the log.
std::string_view index_name(std::string_view sql);
// Runs one CREATE INDEX in its own "BEGIN IMMEDIATE" transaction.
error::Result<void> create_index(sqlite::Connection& conn, std::string_view sql);
// Creates clips_short empty, or empties the one there, in one transaction;
// the fill below puts the rows in.
error::Result<void> reset_short_terms(sqlite::Connection& conn, bool present);

struct ShortSlice {
  std::int64_t through = 0;  // the new watermark
  std::uint64_t rows = 0;    // rows indexed by this slice
  bool done = false;         // no row above `through` was left
};
// Indexes, in one "BEGIN IMMEDIATE" transaction, the full-text rows above
// `after` in rowid order, `batch` rows at a time, until `budget` has passed
// or none are left. The caller makes the new watermark known to the writers
// before they write again.
error::Result<ShortSlice> fill_short_slice(sqlite::Connection& conn, std::int64_t after, std::int64_t batch,
                                           std::chrono::milliseconds budget);

// The number of rows of the full-text table, as FTS5 keeps it beside its
// index (updated in the transaction of every insert and delete): under the
// full-text invariant the number of clips, read from one record instead of
// counting every entry of an index.
error::Result<std::uint64_t> full_text_rows(sqlite::Connection& conn);

// The text the full-text table keeps for a clip's plain text, preview or
// source name: the value with every NUL replaced by a space. The full-text
// tokenizer and LIKE stop at a NUL, so text after one could never be found;
// as a space the NUL separates words, as it does in search terms.
std::optional<std::string> search_copy(const std::optional<std::string>& text);
std::string search_copy(const std::string& text);

}  // namespace jorvabel::storage::database
