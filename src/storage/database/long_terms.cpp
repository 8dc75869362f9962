#include "storage/database/long_terms.h"

#include <sqlite3.h>

#include <algorithm>
#include <climits>
#include <memory>
#include <utility>

#include <fmt/format.h>

#include "storage/database/fts5_api.h"
#include "storage/database/query_conditions.h"
#include "storage/sqlite/connection.h"
#include "support/unicode.h"

namespace jorvabel::storage::database {
namespace {

using error::Result;

// The type of the pointer a statement hands its check (sqlite3_bind_pointer).
constexpr const char* kJobType = "jorvabel_long_terms";

// How many rowids are kept as a vector grows before room for all is taken.
constexpr std::size_t kFirstRows = 8192;

// A position as one number, ordered as FTS5 lists them: column, then offset.
std::int64_t position_key(int column, int offset) {
  return (static_cast<std::int64_t>(column) << 32) | static_cast<std::uint32_t>(offset);
}

// One phrase's positions in the current row, read in their order (FTS5
// lists a phrase's positions by column, then offset) as far as asked.
class PositionCursor {
 public:
  PositionCursor(const Fts5ExtensionApi* api, Fts5Context* fts) : api_(api), fts_(fts) {}

  int first(int phrase) {
    const int rc = api_->xPhraseFirst(fts_, phrase, &iter_, &column_, &offset_);
    key_ = column_ >= 0 ? position_key(column_, offset_) : kEnd;
    return rc;
  }
  std::int64_t key() const { return key_; }
  // Steps to the first position at `key` or past it (kEnd when there is none).
  std::int64_t seek(std::int64_t key) {
    while (key_ < key) {
      // xPhraseNext reads on from the column and offset it last gave.
      api_->xPhraseNext(fts_, &iter_, &column_, &offset_);
      const std::int64_t next = column_ >= 0 ? position_key(column_, offset_) : kEnd;
      // Positions always ascend; a list that did not would end the walk
      // rather than loop.
      key_ = next > key_ ? next : kEnd;
    }
    return key_;
  }

  static constexpr std::int64_t kEnd = INT64_MAX;

 private:
  const Fts5ExtensionApi* api_;
  Fts5Context* fts_;
  Fts5PhraseIter iter_{};
  int column_ = 0;
  int offset_ = 0;
  std::int64_t key_ = kEnd;
};

// What one statement's check works with: the terms, and the rowids that
// passed.
struct CheckJob {
  std::span<const std::vector<CoverTrigram>> terms;
  int phrases = 0;  // the statement's phrases: every trigram of every term
  std::vector<std::int64_t> rowids;
  std::size_t most = 0;  // how many rows can pass at most
  RowidRange range;      // the statement's rowids: no row beyond passes
  std::vector<PositionCursor> cursors;
};

// Whether one column of the current row holds each trigram of `term` at its
// offset from a common start: the first trigram's positions are walked, the
// others' followed along them, until one start holds them all. `cursors`:
// room the rows of one statement share; `rc`: an error reading positions.
bool term_holds(const Fts5ExtensionApi* api, Fts5Context* fts, const std::vector<CoverTrigram>& term,
                std::vector<PositionCursor>& cursors, int& rc) {
  if (term.size() < 2) return true;
  cursors.assign(term.size(), PositionCursor(api, fts));
  for (std::size_t i = 0; i < term.size(); ++i) {
    if (rc = cursors[i].first(term[i].phrase); rc != SQLITE_OK) return false;
  }
  PositionCursor& anchor = cursors.front();
  while (anchor.key() != PositionCursor::kEnd) {
    const std::int64_t start = anchor.key();
    // The first start the other trigrams allow: each must stand at its
    // offset from it.
    std::int64_t next_start = start;
    for (std::size_t i = 1; i < term.size(); ++i) {
      const std::int64_t at = cursors[i].seek(start + term[i].offset);
      if (at == PositionCursor::kEnd) return false;
      next_start = std::max(next_start, at - term[i].offset);
    }
    if (next_start == start) return true;
    anchor.seek(next_start);
  }
  return false;
}

// long_term_check(table, job): 1 when the current row holds every term of
// the job (whose rowid it then keeps), else 0. With no term, every row.
void check_row(const Fts5ExtensionApi* api, Fts5Context* fts, sqlite3_context* ctx, int count, sqlite3_value** args) {
  auto* job = count == 1 ? static_cast<CheckJob*>(sqlite3_value_pointer(args[0], kJobType)) : nullptr;
  if (job == nullptr || (job->phrases > 0 && api->xPhraseCount(fts) != job->phrases)) {
    sqlite3_result_error(ctx, "long_term_check: the statement's terms are missing", -1);
    return;
  }
  const std::int64_t rowid = api->xRowid(fts);
  if (rowid < job->range.first || rowid > job->range.last) {
    sqlite3_result_int(ctx, 0);
    return;
  }
  for (const auto& term : job->terms) {
    int rc = SQLITE_OK;
    const bool holds = term_holds(api, fts, term, job->cursors, rc);
    if (rc != SQLITE_OK) {
      sqlite3_result_error_code(ctx, rc);
      return;
    }
    if (!holds) {
      sqlite3_result_int(ctx, 0);
      return;
    }
  }
  // Room for every row that can pass, once the first few thousand did:
  // growing by copies costs more than the check when a third of a million
  // clips match, and a search that finds few never takes that much.
  const std::size_t kept = job->rowids.size();
  if (kept >= kFirstRows && kept == job->rowids.capacity() && job->most > kept) job->rowids.reserve(job->most);
  job->rowids.push_back(rowid);
  sqlite3_result_int(ctx, 1);
}

// Where each character of a valid UTF-8 text begins.
std::vector<std::size_t> character_starts(std::string_view text) {
  std::vector<std::size_t> starts;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) starts.push_back(i);
  }
  return starts;
}

}  // namespace

std::optional<CoveredTerms> cover_terms(std::span<const std::string> terms) {
  if (terms.empty()) return std::nullopt;
  CoveredTerms out;
  int phrases = 0;
  for (const std::string& term : terms) {
    if (support::unicode::to_valid_utf8(term) != term) return std::nullopt;
    std::vector<std::size_t> starts = character_starts(term);
    const int n = static_cast<int>(starts.size());
    if (n < 3) return std::nullopt;
    starts.push_back(term.size());
    std::vector<int> offsets;
    for (int at = 0; at + 3 <= n; at += 3) offsets.push_back(at);
    if (offsets.back() + 3 < n) offsets.push_back(n - 3);
    std::vector<CoverTrigram> trigrams;
    for (const int at : offsets) {
      const std::size_t from = starts[static_cast<std::size_t>(at)];
      const std::string_view trigram = std::string_view(term).substr(from, starts[static_cast<std::size_t>(at) + 3] - from);
      if (!out.expression.empty()) out.expression += " AND ";
      out.expression += fts_phrase(trigram);
      trigrams.push_back({phrases++, at});
    }
    out.terms.push_back(std::move(trigrams));
  }
  return out;
}

error::Result<void> register_long_term_check(sqlite::Connection& conn) {
  auto api = fts5_api_of(conn);
  if (!api) return std::unexpected(api.error());
  const std::string name(kLongTermCheck);
  if (int rc = (*api)->xCreateFunction(*api, name.c_str(), nullptr, check_row, nullptr); rc != SQLITE_OK) {
    return std::unexpected(error::AppError::from_sqlite(conn.handle(), rc));
  }
  return {};
}

error::Result<std::vector<std::int64_t>> kept_rowids(sqlite::Connection& conn, std::string_view table,
                                                    const std::string& expression,
                                                    std::span<const std::vector<CoverTrigram>> terms, std::size_t most,
                                                    RowidRange range, std::size_t limit) {
  CheckJob job;
  job.terms = terms;
  job.most = most;
  job.range = range;
  for (const auto& term : terms) job.phrases += static_cast<int>(term.size());
  // The statement is raw: the wrapper binds no pointers.
  sqlite3* db = conn.handle();
  // `table` is one of the store's own table names, never outside input.
  // FTS5 reads only the lists' entries within the rowid bounds, in rowid
  // order: a limit keeps the first rows that pass and reads no further.
  // Without bounds the statement has none to test on every row.
  const bool bounded = range.first != INT64_MIN || range.last != INT64_MAX;
  const std::string matched = fmt::format("FROM {0} WHERE {0} MATCH ?1{2} AND {1}({0}, ?2)", table, kLongTermCheck,
                                          bounded ? " AND rowid >= ?3 AND rowid <= ?4" : "");
  const std::string sql = limit == 0 ? "SELECT COUNT(*) " + matched
                                     : fmt::format("SELECT COUNT(*) FROM (SELECT 1 {} LIMIT {})", matched, limit);
  sqlite3_stmt* raw = nullptr;
  if (int rc = sqlite3_prepare_v2(db, sql.c_str(), -1, &raw, nullptr); rc != SQLITE_OK) {
    return std::unexpected(error::AppError::from_sqlite(db, rc));
  }
  const std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)> stmt(raw, sqlite3_finalize);
  if (int rc = sqlite3_bind_text(raw, 1, expression.data(), static_cast<int>(expression.size()), SQLITE_STATIC);
      rc != SQLITE_OK) {
    return std::unexpected(error::AppError::from_sqlite(db, rc));
  }
  if (int rc = sqlite3_bind_pointer(raw, 2, &job, kJobType, nullptr); rc != SQLITE_OK) {
    return std::unexpected(error::AppError::from_sqlite(db, rc));
  }
  for (const auto& [index, bound] : {std::pair{3, range.first}, std::pair{4, range.last}}) {
    if (!bounded) break;
    if (int rc = sqlite3_bind_int64(raw, index, bound); rc != SQLITE_OK) {
      return std::unexpected(error::AppError::from_sqlite(db, rc));
    }
  }
  if (int rc = sqlite3_step(raw); rc != SQLITE_ROW) return std::unexpected(error::AppError::from_sqlite(db, rc));
  if (static_cast<std::uint64_t>(sqlite3_column_int64(raw, 0)) != job.rowids.size()) {
    return std::unexpected(error::AppError::storage("long-term check kept another number of rows than it passed"));
  }
  if (!std::is_sorted(job.rowids.begin(), job.rowids.end())) std::sort(job.rowids.begin(), job.rowids.end());
  return std::move(job.rowids);
}

}  // namespace jorvabel::storage::database
