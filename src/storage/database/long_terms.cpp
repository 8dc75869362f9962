#include "storage/database/long_terms.h"

#include <sqlite3.h>

#include <algorithm>
#include <memory>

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

// What one statement's check works with: the terms, a buffer per phrase for
// its positions in the current row, and the rowids that passed.
struct CheckJob {
  std::span<const std::vector<CoverTrigram>> terms;
  std::vector<bool> needed;  // phrases whose positions decide (those of terms of two trigrams or more)
  std::vector<std::vector<std::int64_t>> positions;
  std::vector<std::int64_t> rowids;
  std::size_t most = 0;  // how many rows can pass at most
};

// How many rowids are kept as a vector grows before room for all is taken.
constexpr std::size_t kFirstRows = 8192;

// A position as one number, ordered as FTS5 lists them: column, then offset.
std::int64_t position_key(int column, int offset) {
  return (static_cast<std::int64_t>(column) << 32) | static_cast<std::uint32_t>(offset);
}

// True when one column holds each trigram of `term` at its offset from a
// common start.
bool term_holds(const std::vector<CoverTrigram>& term, const std::vector<std::vector<std::int64_t>>& positions) {
  if (term.size() < 2) return true;
  for (const std::int64_t start : positions[static_cast<std::size_t>(term.front().phrase)]) {
    const bool all = std::all_of(term.begin() + 1, term.end(), [&](const CoverTrigram& t) {
      const auto& at = positions[static_cast<std::size_t>(t.phrase)];
      return std::binary_search(at.begin(), at.end(), start + t.offset);
    });
    if (all) return true;
  }
  return false;
}

// long_term_check(table, job): 1 when the current row holds every term of
// the job (whose rowid it then keeps), else 0. With no term, every row.
void check_row(const Fts5ExtensionApi* api, Fts5Context* fts, sqlite3_context* ctx, int count, sqlite3_value** args) {
  auto* job = count == 1 ? static_cast<CheckJob*>(sqlite3_value_pointer(args[0], kJobType)) : nullptr;
  if (job == nullptr || (!job->positions.empty() && api->xPhraseCount(fts) != static_cast<int>(job->positions.size()))) {
    sqlite3_result_error(ctx, "long_term_check: the statement's terms are missing", -1);
    return;
  }
  for (std::size_t i = 0; i < job->positions.size(); ++i) {
    auto& at = job->positions[i];
    at.clear();
    if (!job->needed[i]) continue;
    Fts5PhraseIter iter;
    int column = 0;
    int offset = 0;
    if (int rc = api->xPhraseFirst(fts, static_cast<int>(i), &iter, &column, &offset); rc != SQLITE_OK) {
      sqlite3_result_error_code(ctx, rc);
      return;
    }
    for (; column >= 0; api->xPhraseNext(fts, &iter, &column, &offset)) at.push_back(position_key(column, offset));
    if (!std::is_sorted(at.begin(), at.end())) std::sort(at.begin(), at.end());
  }
  for (const auto& term : job->terms) {
    if (!term_holds(term, job->positions)) {
      sqlite3_result_int(ctx, 0);
      return;
    }
  }
  // Room for every row that can pass, once the first few thousand did:
  // growing by copies costs more than the check when a third of a million
  // clips match, and a search that finds few never takes that much.
  const std::size_t kept = job->rowids.size();
  if (kept >= kFirstRows && kept == job->rowids.capacity() && job->most > kept) job->rowids.reserve(job->most);
  job->rowids.push_back(api->xRowid(fts));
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
                                                    std::span<const std::vector<CoverTrigram>> terms, std::size_t most) {
  CheckJob job;
  job.terms = terms;
  job.most = most;
  std::size_t phrases = 0;
  for (const auto& term : terms) phrases += term.size();
  job.positions.resize(phrases);
  job.needed.assign(phrases, false);
  for (const auto& term : terms) {
    if (term.size() < 2) continue;
    for (const CoverTrigram& t : term) job.needed[static_cast<std::size_t>(t.phrase)] = true;
  }
  // The statement is raw: the wrapper binds no pointers.
  sqlite3* db = conn.handle();
  // `table` is one of the store's own table names, never outside input.
  const std::string sql = fmt::format("SELECT COUNT(*) FROM {0} WHERE {0} MATCH ?1 AND {1}({0}, ?2)", table, kLongTermCheck);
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
  if (int rc = sqlite3_step(raw); rc != SQLITE_ROW) return std::unexpected(error::AppError::from_sqlite(db, rc));
  if (static_cast<std::uint64_t>(sqlite3_column_int64(raw, 0)) != job.rowids.size()) {
    return std::unexpected(error::AppError::storage("long-term check kept another number of rows than it passed"));
  }
  if (!std::is_sorted(job.rowids.begin(), job.rowids.end())) std::sort(job.rowids.begin(), job.rowids.end());
  return std::move(job.rowids);
}

}  // namespace jorvabel::storage::database
