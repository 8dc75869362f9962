// What the store's own query plans rely on, beyond the schema of version 10:
// a few added indexes on clips, and the full-text invariant, under which the
// full-text index answers "which clips" by rowid alone.
//
// The full-text invariant: clips_fts holds exactly one row per clip, whose
// rowid is the clip's rowid and whose clip_id is the clip's id, and its text
// columns hold no NUL character. Every writer keeps it (clip_writes.cpp); a
// database from elsewhere (an older program, a migration that rebuilt the
// table) is checked once and realigned in one transaction. The added indexes
// are created in that same transaction, last, so their presence records that
// the check was made and a later open does no work for it.
//
// The short-term index (short_terms.h), clips_short, indexes the full-text
// table's stored rows (clips_fts_content) under the same rowids: each writer
// that writes a full-text row gives clips_short the same values, and removes
// a row's values from it (they must be the indexed ones) before the
// full-text row changes. It is built where missing, in the same transaction,
// and built again where its row count differs from the full-text table's (a
// build without it wrote there); where it cannot be, short terms stay LIKE
// scans.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "error/app_error.h"

namespace jorvabel::storage::sqlite {
class Connection;
}

namespace jorvabel::storage::database {

// Which statements the history queries and the clip writers run.
enum class SearchPlans {
  // The added indexes exist and the full-text invariant holds.
  Indexed,
  // Neither can be relied on: the statements of the query and write
  // operations as they were first written, which need neither.
  Reference,
};

// What opening found and did, for the log and for the benchmark.
struct SearchSupport {
  SearchPlans plans = SearchPlans::Reference;
  bool checked = false;     // the invariant was checked on this open
  bool realigned = false;   // ... and the full-text table was rebuilt
  bool short_terms = false;  // clips_short answers short terms (Indexed only)
  bool short_built = false;  // ... and was (re)built on this open
  bool long_terms = false;   // long terms are read through their covering trigrams (long_terms.h)
};

// Makes sure of the indexes and the invariant (see above) on a database of
// the current schema, in one "BEGIN IMMEDIATE" transaction when anything is
// missing; nothing is written when all indexes exist. A failure is logged and
// answers Reference: the database stays usable with the slower statements.
SearchSupport prepare_search(sqlite::Connection& conn);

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
