// The clips a query's terms select through the full-text indexes, as the
// history plans read them: all long terms in one MATCH of clips_fts, all
// short terms in one MATCH of clips_short (short_terms.h). Under the
// full-text invariant both tables' rowids are the clips' rowids.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "error/app_error.h"
#include "storage/database/query_conditions.h"

namespace jorvabel::storage::sqlite {
class Connection;
}

namespace jorvabel::storage::database::plans {

// How the MATCHes of the terms meet the clips rows.
enum class MatchJoin {
  // The matches drive: each clip fetched by its rowid, then sorted.
  Lookup,
  // The matches kept aside once; the order index is walked and each entry
  // checked against them.
  Walk,
  // The order index is walked and the full-text index asked about each entry.
  Probe,
};

// A clip is selected when every set MATCH holds a row under its rowid.
struct Matches {
  std::optional<std::string> long_terms;   // FTS5 expression on clips_fts
  std::optional<std::string> short_terms;  // FTS5 expression on clips_short

  explicit operator bool() const { return long_terms || short_terms; }
  // Each set MATCH as (table, expression).
  std::vector<std::pair<std::string_view, std::string>> parts() const;
};

// Appends one condition (and its parameter) per MATCH of `m` on the rowid
// expression `rowid`, in the form `join` reads best.
void add_match_conditions(const Matches& m, MatchJoin join, std::string_view rowid, QueryConditions& out);

// The number of clips `m` selects (`m` must be set): a count of the index
// alone for one MATCH, of the rowids both hold for two.
error::Result<std::uint64_t> match_count(sqlite::Connection& conn, const Matches& m);

// What one read of the matches found: their number, and the rowids
// themselves (ascending) unless there were more than the cap.
struct MatchRead {
  std::uint64_t count = 0;
  std::optional<std::vector<std::int64_t>> rowids;
};

// The matches of `m`, read once: the rowids while there are at most `cap`
// of them; past the cap the rest are counted, not kept (they are better
// counted than read), from where the read stopped.
error::Result<MatchRead> match_rowids(sqlite::Connection& conn, const Matches& m, std::uint64_t cap);

}  // namespace jorvabel::storage::database::plans
