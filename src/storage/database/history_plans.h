// The store's own plans for the history browser's reads, used where the
// added indexes exist and the full-text invariant holds (search_support.h).
// Each answers exactly what the statements of history_queries.cpp answer on
// the same database; they differ only in how much of it they read:
//  - all long terms go into one MATCH, addressed by rowid, so the full-text
//    index answers "which clips" without reading its stored text;
//  - a count with no condition but the terms comes from the full-text table
//    alone (one row per clip);
//  - with no condition but the terms, the matches are read once and all
//    kept (long terms through a few trigrams each and a check of their
//    offsets, long_terms.h): their number is the total, and a walk of the
//    order index meets them for the page;
//  - a page either fetches and sorts the matches or walks the order index,
//    whichever the count of matches says is cheaper; with no other condition
//    the matches, when few enough to keep, are read once, for the total and
//    for the walk;
//  - short terms are one MATCH of the short-term index (short_terms.h),
//    met with the long terms' MATCH by rowid; without that index, LIKE over
//    the full-text table's stored rows, looked up by rowid while the order
//    index is walked;
//  - facets read the source and type indexes, one seek per source; with
//    no condition but the terms, the matches are read once and their types
//    and sources come from those indexes (matched_facets.h).
#pragma once

#include <optional>
#include <string_view>

#include "error/app_error.h"
#include "history/model/query.h"
#include "storage/database/term_matches.h"

namespace jorvabel::storage::sqlite {
class Connection;
}

namespace jorvabel::storage::database {
class MatchReaders;
}

namespace jorvabel::storage::database::plans {

// One page for `query`, whose page, page size and length are already checked.
// `short_index`: clips_short answers short terms (SearchSupport::short_terms).
// The join is chosen from the count of matches unless `join` names one (the
// differential test holds every join to the same answers). `long_check`:
// the connection has the long-term check (SearchSupport::long_terms), which
// also keeps every match of a MATCH in one read; without it, matches beyond
// what is worth keeping are counted, not kept. `readers`: where given, the
// long terms' MATCH of a large history is read in slices at once on them
// (match_readers.h).
error::Result<history::model::HistoryPage> query_history(sqlite::Connection& conn,
                                                         const history::model::HistoryQuery& query, bool short_index,
                                                         std::optional<MatchJoin> join = std::nullopt,
                                                         bool long_check = true, MatchReaders* readers = nullptr);

// Type counts, source list and availability, as Database::history_facets.
// `long_check` and `readers` as for query_history.
error::Result<history::model::HistoryFacets> history_facets(sqlite::Connection& conn,
                                                            const history::model::HistoryQuery& query,
                                                            std::string_view source_query, bool short_index,
                                                            bool long_check = true, MatchReaders* readers = nullptr);

}  // namespace jorvabel::storage::database::plans
