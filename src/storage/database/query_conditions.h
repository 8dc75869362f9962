// Filter conditions of the history queries. Every condition is one of a few
// fixed SQL texts with "?" placeholders; the values travel separately and are
// bound, so nothing a user types ever becomes part of the SQL text.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "error/app_error.h"
#include "history/model/query.h"

namespace jorvabel::storage::sqlite {
class Connection;
class Statement;
}

namespace jorvabel::storage::database {

// A value bound to one placeholder: text or a 64-bit integer.
using QueryParam = std::variant<std::string, std::int64_t>;

// Condition texts and their parameters, both in placeholder order.
struct QueryConditions {
  std::vector<std::string> conditions;
  std::vector<QueryParam> params;
};

// The source filter's condition text; facets append it per listed source.
inline constexpr std::string_view kSourceCondition = "c.source_id = ?";

// Conditions for `query`, in this order: favourites scope, one per search
// term (terms split at runs of Unicode white space; a term of fewer than 3
// scalar values is a LIKE over the three indexed columns, a longer one an
// FTS phrase), content type and source (only when the flags ask and the value
// is set; an empty source id filters nothing), since (always when set).
QueryConditions query_conditions(const history::model::HistoryQuery& query, bool include_content_type,
                                 bool include_source);

// The search terms of a query text: the pieces between runs of Unicode white
// space and NUL characters. A NUL separates terms as white space does: FTS5
// and LIKE stop reading at a NUL, so a term holding one could only fail
// ("unterminated string") or lose its end. NUL in stored text reads as a space
// too (search_support.h).
std::vector<std::string_view> search_terms(std::string_view text);

// The term as one FTS5 phrase: quotes doubled, the whole in quotes, so FTS5
// query syntax in the term is taken literally (a substring match under the
// trigram tokenizer).
std::string fts_phrase(std::string_view term);

// Below this many scalar values the trigram index cannot answer a term, so it
// is a LIKE over the three indexed columns.
inline constexpr std::size_t kMinFtsTermChars = 3;

// `term` with "\" doubled and "%", "_" escaped by "\", for LIKE ... ESCAPE '\'.
std::string like_pattern(std::string_view term);

// " WHERE " followed by the conditions joined with " AND "; empty text when
// there is none.
std::string where_clause(std::span<const std::string> conditions);

// Binds `params` to the placeholders 1..n of `statement`. Fails with Storage.
error::Result<void> bind_params(sqlite::Statement& statement, std::span<const QueryParam> params);

// The facets' type counts: sets facets.type_counts to the number of clips of
// each content type that `filter` selects (alias "c") and adds each to
// facets.type_total. Fails with Storage.
error::Result<void> count_types_where(sqlite::Connection& conn, const QueryConditions& filter,
                                      history::model::HistoryFacets& facets);

}  // namespace jorvabel::storage::database
