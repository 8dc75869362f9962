/*
 * Translates a history query into fixed SQL conditions and the values bound to them.
 * query_conditions appends each condition together with its values, where_clause joins the texts
 * in that order, and bind_params numbers the values in the same order. A condition added or moved
 * without its values would shift every later value to the wrong placeholder. count_types_where
 * shows the whole path, from joined text to bound statement to rows.
 */
#include "storage/database/query_conditions.h"

#include <fmt/format.h>

#include "storage/sqlite/bind.h"
#include "storage/sqlite/connection.h"
#include "storage/sqlite/statement.h"
#include "support/rfc3339.h"
#include "support/unicode.h"

namespace jorvabel::storage::database {
namespace {

constexpr std::string_view kFavoritesCondition = "c.favorited_at IS NOT NULL";
// Has three placeholders, so query_conditions pushes the pattern three times. Each term gets a
// subquery of its own, so two terms may match in different columns of one clip.
constexpr std::string_view kShortTermCondition =
    "c.id IN (SELECT clip_id FROM clips_fts WHERE plain_text LIKE ? ESCAPE '\\' OR preview LIKE ? ESCAPE '\\' OR "
    "source_name LIKE ? ESCAPE '\\')";
constexpr std::string_view kLongTermCondition = "c.id IN (SELECT clip_id FROM clips_fts WHERE clips_fts MATCH ?)";
constexpr std::string_view kContentTypeCondition = "c.content_type = ?";
// The times are stored as text and compared as text, so the bound value has to be in the stored
// form.
constexpr std::string_view kSinceCondition = "c.last_used_at >= ?";

}  // namespace

// The term say"hi becomes "say""hi", with the outer quotes part of the result.
std::string fts_phrase(std::string_view term) {
  std::string phrase = "\"";
  for (const char ch : term) {
    if (ch == '"') phrase += '"';
    phrase += ch;
  }
  phrase += '"';
  return phrase;
}

// The terms are views into the given text, which must outlive them.
std::vector<std::string_view> search_terms(std::string_view text) {
  std::vector<std::string_view> terms;
  for (std::string_view piece : support::unicode::split_white_space(text)) {
    while (!piece.empty()) {
      const std::size_t nul = piece.find('\0');
      // A NUL at the front gives no term, so neighbouring NULs leave no empty ones: ab, two NULs
      // and cd give ab and cd.
      if (nul != 0) terms.push_back(piece.substr(0, nul));
      if (nul == std::string_view::npos) break;
      piece.remove_prefix(nul + 1);
    }
  }
  return terms;
}

// Turns 50% into 50\%. Going byte by byte is sound in UTF-8, where the bytes of a longer character
// never equal these ASCII signs. The caller adds the outer wildcards.
std::string like_pattern(std::string_view term) {
  std::string out;
  out.reserve(term.size());
  for (const char ch : term) {
    if (ch == '\\' || ch == '%' || ch == '_') out += '\\';
    out += ch;
  }
  return out;
}

QueryConditions query_conditions(const history::model::HistoryQuery& query, bool include_content_type,
                                 bool include_source) {
  QueryConditions out;
  if (query.favorites_only) out.conditions.emplace_back(kFavoritesCondition);
  for (const std::string_view term : search_terms(query.query)) {
    // Counts scalar values rather than bytes: é followed by a is 3 bytes but 2 scalar values, so
    // it goes to LIKE.
    if (support::unicode::scalar_count(term) < kMinFtsTermChars) {
      out.conditions.emplace_back(kShortTermCondition);
      std::string pattern = "%" + like_pattern(term) + "%";
      for (int column = 0; column < 3; ++column) out.params.emplace_back(pattern);
    } else {
      out.conditions.emplace_back(kLongTermCondition);
      out.params.emplace_back(fts_phrase(term));
    }
  }
  if (include_content_type && query.content_type) {
    out.conditions.emplace_back(kContentTypeCondition);
    out.params.emplace_back(std::string(history::model::to_text(*query.content_type)));
  }
  if (include_source && query.source_id && !query.source_id->empty()) {
    out.conditions.emplace_back(kSourceCondition);
    out.params.emplace_back(*query.source_id);
  }
  if (query.since) {
    out.conditions.emplace_back(kSinceCondition);
    out.params.emplace_back(support::rfc3339::format_stored(*query.since));
  }
  return out;
}

std::string where_clause(std::span<const std::string> conditions) {
  if (conditions.empty()) return {};
  // The leading space lets the clause follow a table alias directly.
  std::string out = " WHERE ";
  for (std::size_t i = 0; i < conditions.size(); ++i) {
    if (i > 0) out += " AND ";
    out += conditions[i];
  }
  return out;
}

error::Result<void> bind_params(sqlite::Statement& statement, std::span<const QueryParam> params) {
  int index = 1;
  for (const QueryParam& param : params) {
    // The visit picks the bind_value overload for the type the variant holds; SQLite numbers
    // placeholders from 1.
    auto bound = std::visit([&](const auto& value) { return sqlite::bind_value(statement, index, value); }, param);
    if (!bound) return bound;
    ++index;
  }
  return {};
}

error::Result<void> count_types_where(sqlite::Connection& conn, const QueryConditions& filter,
                                      history::model::HistoryFacets& facets) {
  auto stmt = conn.prepare(
      fmt::format("SELECT content_type, COUNT(*) FROM clips c{} GROUP BY content_type", where_clause(filter.conditions)));
  if (!stmt) return std::unexpected(stmt.error());
  if (auto bound = bind_params(*stmt, filter.params); !bound) return std::unexpected(bound.error());
  return sqlite::for_each_row(*stmt, [&](const sqlite::Statement& row) -> error::Result<void> {
    auto type = row.column_text(0);
    if (!type) return std::unexpected(type.error());
    auto count = row.column_uint64(1);
    if (!count) return std::unexpected(count.error());
    // The count is assigned but the total is added to, so the total equals the sum only if it
    // starts at zero.
    facets.type_counts[std::move(*type)] = *count;
    facets.type_total += *count;
    return {};
  });
}

}  // namespace jorvabel::storage::database
