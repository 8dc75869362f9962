// The store's own plans for the history browser's reads, used where the
// added indexes exist and the full-text invariant holds (search_support.h).
// Each answers exactly what the statements of history_queries.cpp answer on
// the same database; they differ only in how much of it they read:
//  - all long terms go into one MATCH, addressed by rowid, so the full-text
//    index answers "which clips" without reading its stored text;
//  - a count with no condition but the terms comes from the full-text table
//    alone (one row per clip);
//  - a page either fetches and sorts the matches or walks the order index,
//    whichever the count of matches says is cheaper;
//  - short terms are LIKE over the full-text table's stored rows, looked up
//    by rowid while the order index is walked;
//  - facets read the source and type indexes, one seek per source.
#pragma once

#include <optional>
#include <string_view>

#include "error/app_error.h"
#include "history/model/query.h"

namespace jorvabel::storage::sqlite {
class Connection;
}

namespace jorvabel::storage::database::plans {

// How the one MATCH of all long terms meets the clips rows.
enum class MatchJoin {
  // The matches drive: each clip fetched by its rowid, then sorted.
  Lookup,
  // The matches kept aside once; the order index is walked and each entry
  // checked against them.
  Walk,
  // The order index is walked and the full-text index asked about each entry.
  Probe,
};

// One page for `query`, whose page, page size and length are already checked.
// The join is chosen from the count of matches unless `join` names one (the
// differential test holds every join to the same answers).
error::Result<history::model::HistoryPage> query_history(sqlite::Connection& conn,
                                                         const history::model::HistoryQuery& query,
                                                         std::optional<MatchJoin> join = std::nullopt);

// Type counts, source list and availability, as Database::history_facets.
error::Result<history::model::HistoryFacets> history_facets(sqlite::Connection& conn,
                                                            const history::model::HistoryQuery& query,
                                                            std::string_view source_query);

}  // namespace jorvabel::storage::database::plans
