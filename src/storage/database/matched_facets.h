// The facets of a search whose matches are in hand (their rowids): each
// match's type and source read from the type and source indexes, or by rowid
// where the matches are few, never through the full-text index again.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "error/app_error.h"
#include "history/model/query.h"

namespace jorvabel::storage::sqlite {
class Connection;
}

namespace jorvabel::storage::database::plans {

// The filters the facets leave out in part: the type counts keep the source
// filter, the sources' availability keeps the type filter.
struct FacetFilters {
  std::optional<std::string> source_id;
  std::optional<std::string> content_type;
};

// Adds to `facets` the type counts of the clips in `matched` (rowids
// ascending, no repeats) that meet the source filter, and marks each of
// `facets.sources` available when a clip in `matched` of the filtered type
// has it. `clips` is about the number of clips (for the choice of reads).
error::Result<void> facets_of_rowids(sqlite::Connection& conn, const std::vector<std::int64_t>& matched,
                                     std::uint64_t clips, const FacetFilters& filters,
                                     history::model::HistoryFacets& facets);

}  // namespace jorvabel::storage::database::plans
