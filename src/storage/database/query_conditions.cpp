#include "storage/database/query_conditions.h"

#include <optional>
#include <utility>

#include "storage/sqlite/bind.h"
#include "storage/sqlite/statement.h"
#include "support/rfc3339.h"
#include "support/unicode.h"

namespace jorvabel::storage::database {
namespace {

constexpr std::string_view kFavoritesCondition = "c.favorited_at IS NOT NULL";
constexpr std::string_view kShortTermCondition =
    "c.id IN (SELECT clip_id FROM clips_fts WHERE plain_text LIKE ? ESCAPE '\\' OR preview LIKE ? ESCAPE '\\' OR "
    "source_name LIKE ? ESCAPE '\\')";
constexpr std::string_view kLongTermCondition = "c.id IN (SELECT clip_id FROM clips_fts WHERE clips_fts MATCH ?)";
constexpr std::string_view kContentTypeCondition = "c.content_type = ?";
constexpr std::string_view kSinceCondition = "c.last_used_at >= ?";


// Decodes one UTF-8 sequence at the start of `text` (never empty). A byte
// that does not start a valid sequence is taken alone as a non-space unit,
// so bad input can never join or hide terms.
std::pair<char32_t, std::size_t> decode(std::string_view text) {
  const auto b0 = static_cast<unsigned char>(text[0]);
  std::size_t len = 0;
  char32_t c = 0;
  char32_t min = 0;
  if (b0 < 0x80) return {b0, 1};
  if ((b0 & 0xE0) == 0xC0) { len = 2; c = b0 & 0x1F; min = 0x80; }
  else if ((b0 & 0xF0) == 0xE0) { len = 3; c = b0 & 0x0F; min = 0x800; }
  else if ((b0 & 0xF8) == 0xF0) { len = 4; c = b0 & 0x07; min = 0x10000; }
  else return {0xFFFD, 1};
  if (text.size() < len) return {0xFFFD, 1};
  for (std::size_t i = 1; i < len; ++i) {
    const auto b = static_cast<unsigned char>(text[i]);
    if ((b & 0xC0) != 0x80) return {0xFFFD, 1};
    c = (c << 6) | (b & 0x3F);
  }
  if (c < min || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return {0xFFFD, 1};
  return {c, len};
}

// The pieces of `text` between runs of White_Space.
std::vector<std::string_view> white_space_pieces(std::string_view text) {
  std::vector<std::string_view> terms;
  std::optional<std::size_t> start;
  std::size_t pos = 0;
  while (pos < text.size()) {
    const auto [c, len] = decode(text.substr(pos));
    if (support::unicode::is_white_space(c)) {
      if (start) terms.push_back(text.substr(*start, pos - *start));
      start.reset();
    } else if (!start) {
      start = pos;
    }
    pos += len;
  }
  if (start) terms.push_back(text.substr(*start));
  return terms;
}

}  // namespace

std::string fts_phrase(std::string_view term) {
  std::string phrase = "\"";
  for (const char ch : term) {
    if (ch == '"') phrase += '"';
    phrase += ch;
  }
  phrase += '"';
  return phrase;
}

std::vector<std::string_view> search_terms(std::string_view text) {
  std::vector<std::string_view> terms;
  for (std::string_view piece : white_space_pieces(text)) {
    while (!piece.empty()) {
      const std::size_t nul = piece.find('\0');
      if (nul != 0) terms.push_back(piece.substr(0, nul));
      if (nul == std::string_view::npos) break;
      piece.remove_prefix(nul + 1);
    }
  }
  return terms;
}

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
    auto bound = std::visit([&](const auto& value) { return sqlite::bind_value(statement, index, value); }, param);
    if (!bound) return bound;
    ++index;
  }
  return {};
}

}  // namespace jorvabel::storage::database
