// A prepared statement, owned. Values are always bound by 1-based index,
// never pasted into SQL text; columns are read by 0-based index.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <type_traits>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "error/app_error.h"

struct sqlite3_stmt;

namespace jorvabel::storage::sqlite {

enum class Step { Row, Done };

class Statement {
 public:
  Statement(Statement&& other) noexcept;
  Statement& operator=(Statement&& other) noexcept;
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;
  ~Statement();

  // Binders copy the value into SQLite (SQLITE_TRANSIENT), so the argument
  // need not outlive the call. An index out of range fails with Storage.
  error::Result<void> bind_text(int index, std::string_view value);
  error::Result<void> bind_blob(int index, std::span<const std::uint8_t> value);
  error::Result<void> bind_int64(int index, std::int64_t value);
  error::Result<void> bind_double(int index, double value);
  error::Result<void> bind_null(int index);
  // NULL when empty, else the value.
  error::Result<void> bind_text(int index, const std::optional<std::string>& value);
  error::Result<void> bind_int64(int index, std::optional<std::int64_t> value);

  // Runs one step: Row while a result row is available, then Done.
  // Constraint violations, busy databases and the like fail with Storage.
  error::Result<Step> step();
  // Steps to the end, for statements whose rows are not wanted.
  error::Result<void> run();
  // Makes the statement runnable again; bindings are kept.
  error::Result<void> reset();

  // Typed getters for the current row. Each fails with Storage when the
  // column is NULL or not of the stored type named (text, blob, integer,
  // real), so a damaged row is reported instead of being read as empty.
  error::Result<std::string> column_text(int index) const;
  error::Result<std::vector<std::uint8_t>> column_blob(int index) const;
  error::Result<std::int64_t> column_int64(int index) const;
  // An integer that must not be negative.
  error::Result<std::uint64_t> column_uint64(int index) const;
  // An integer read as a truth value (0 false, anything else true).
  error::Result<bool> column_bool(int index) const;
  // A real; an integer is widened.
  error::Result<double> column_double(int index) const;
  // As above, but NULL gives none; any other wrong type still fails.
  error::Result<std::optional<std::string>> column_optional_text(int index) const;
  error::Result<std::optional<std::vector<std::uint8_t>>> column_optional_blob(int index) const;
  error::Result<std::optional<std::int64_t>> column_optional_int64(int index) const;

  bool column_is_null(int index) const;
  int column_count() const;
  // The 0-based index of the result column called `name` (its alias when the
  // SELECT gives one); Storage when no column has that name.
  error::Result<int> column_index(std::string_view name) const;

 private:
  friend class Connection;
  explicit Statement(sqlite3_stmt* stmt) : stmt_(stmt) {}
  error::AppError type_error(int index, int wanted) const;
  sqlite3_stmt* stmt_ = nullptr;
};

// ---- Stepping through rows ----
// Every loop over result rows goes through these, so a failed step is never
// mistaken for the end of the rows.

// Steps `stmt` to its end, calling `on_row(const Statement&)` (answering
// error::Result<void>) on every row. The first failure, of a step or of
// `on_row`, stops the walk and is the result.
template <class OnRow>
error::Result<void> for_each_row(Statement& stmt, OnRow&& on_row) {
  for (;;) {
    auto step = stmt.step();
    if (!step) return std::unexpected(std::move(step.error()));
    if (*step == Step::Done) return {};
    if (error::Result<void> r = std::invoke(on_row, std::as_const(stmt)); !r) return r;
  }
}

// The value `read(const Statement&)` (answering error::Result<T>) makes of
// each row, in row order; the first failure is the result.
template <class Read>
auto read_rows(Statement& stmt, Read&& read)
    -> error::Result<std::vector<typename std::invoke_result_t<Read&, const Statement&>::value_type>> {
  std::vector<typename std::invoke_result_t<Read&, const Statement&>::value_type> rows;
  auto walked = for_each_row(stmt, [&](const Statement& row) -> error::Result<void> {
    auto value = std::invoke(read, row);
    if (!value) return std::unexpected(std::move(value.error()));
    rows.push_back(std::move(*value));
    return {};
  });
  if (!walked) return std::unexpected(std::move(walked.error()));
  return rows;
}

// The value `read` makes of the first row; none when there is no row. Later
// rows are left unread.
template <class Read>
auto read_first_row(Statement& stmt, Read&& read)
    -> error::Result<std::optional<typename std::invoke_result_t<Read&, const Statement&>::value_type>> {
  using Value = typename std::invoke_result_t<Read&, const Statement&>::value_type;
  auto step = stmt.step();
  if (!step) return std::unexpected(std::move(step.error()));
  if (*step == Step::Done) return std::optional<Value>();
  auto value = std::invoke(read, std::as_const(stmt));
  if (!value) return std::unexpected(std::move(value.error()));
  return std::optional<Value>(std::move(*value));
}

// As read_first_row, for statements that always answer a row (a COUNT, an
// EXISTS, an expression): no row at all is Storage "Query returned no rows".
template <class Read>
auto read_one_row(Statement& stmt, Read&& read)
    -> error::Result<typename std::invoke_result_t<Read&, const Statement&>::value_type> {
  auto first = read_first_row(stmt, std::forward<Read>(read));
  if (!first) return std::unexpected(std::move(first.error()));
  if (!*first) return std::unexpected(error::AppError::storage("Query returned no rows"));
  return std::move(**first);
}

}  // namespace jorvabel::storage::sqlite
