/*
 * Wraps one owned sqlite3_stmt handle and turns SQLite's return codes into error::Result values. A
 * caller binds, then steps or runs, reads columns while step() answers Row, and calls reset()
 * before binding again, since SQLite refuses a bind on a statement stepped since its last reset.
 * Binders pass their code through check(); getters test the stored type before reading, because
 * SQLite would otherwise convert the value silently. The optional variants add only the NULL case
 * and leave the rest to the plain ones.
 */
#include "storage/sqlite/statement.h"

#include <sqlite3.h>

#include <utility>

#include <fmt/format.h>

namespace jorvabel::storage::sqlite {
namespace {

const char* type_name(int type) {
  switch (type) {
    case SQLITE_INTEGER: return "Integer";
    case SQLITE_FLOAT: return "Real";
    case SQLITE_TEXT: return "Text";
    case SQLITE_BLOB: return "Blob";
    default: return "Null";
  }
}

// The message comes from the connection, which keeps only its latest error, so this must run right
// after the call that gave `rc`.
error::Result<void> check(sqlite3_stmt* stmt, int rc) {
  if (rc != SQLITE_OK) return std::unexpected(error::AppError::from_sqlite(sqlite3_db_handle(stmt), rc));
  return {};
}

}  // namespace

Statement::Statement(Statement&& other) noexcept : stmt_(std::exchange(other.stmt_, nullptr)) {}

// Without the self-assignment test, the handle would be finalized and then stored again, leaving a
// dangling pointer.
Statement& Statement::operator=(Statement&& other) noexcept {
  if (this != &other) {
    if (stmt_) sqlite3_finalize(stmt_);
    stmt_ = std::exchange(other.stmt_, nullptr);
  }
  return *this;
}

Statement::~Statement() {
  if (stmt_) sqlite3_finalize(stmt_);
}

error::Result<void> Statement::bind_text(int index, std::string_view value) {
  // A non-null pointer even for "" so SQLite stores an empty text, not NULL.
  const char* data = value.data() ? value.data() : "";
  // The length is passed along, so the view needs no terminating NUL.
  return check(stmt_, sqlite3_bind_text64(stmt_, index, data, value.size(), SQLITE_TRANSIENT, SQLITE_UTF8));
}

error::Result<void> Statement::bind_blob(int index, std::span<const std::uint8_t> value) {
  // sqlite3_bind_blob64 with a null pointer would bind NULL; an empty blob
  // must stay an empty blob.
  if (value.empty()) return check(stmt_, sqlite3_bind_zeroblob(stmt_, index, 0));
  return check(stmt_, sqlite3_bind_blob64(stmt_, index, value.data(), value.size(), SQLITE_TRANSIENT));
}

error::Result<void> Statement::bind_int64(int index, std::int64_t value) {
  return check(stmt_, sqlite3_bind_int64(stmt_, index, value));
}

error::Result<void> Statement::bind_double(int index, double value) {
  return check(stmt_, sqlite3_bind_double(stmt_, index, value));
}

error::Result<void> Statement::bind_null(int index) { return check(stmt_, sqlite3_bind_null(stmt_, index)); }

error::Result<void> Statement::bind_text(int index, const std::optional<std::string>& value) {
  // The explicit string_view picks the plain overload; a bare std::string would convert equally
  // well to either one and be ambiguous.
  return value ? bind_text(index, std::string_view(*value)) : bind_null(index);
}

error::Result<void> Statement::bind_int64(int index, std::optional<std::int64_t> value) {
  return value ? bind_int64(index, *value) : bind_null(index);
}

error::Result<Step> Statement::step() {
  int rc = sqlite3_step(stmt_);
  if (rc == SQLITE_ROW) return Step::Row;
  if (rc == SQLITE_DONE) return Step::Done;
  // The failed step leaves the statement needing a reset; do it here so the
  // statement can be stepped again, but report the step's own error.
  auto err = error::AppError::from_sqlite(sqlite3_db_handle(stmt_), rc);
  // The code this returns only repeats the step's error, so it is dropped.
  sqlite3_reset(stmt_);
  return std::unexpected(std::move(err));
}

// On success the statement is left at Done, so a loop that binds new values must call reset()
// first, as migrate_v4_to_v5 does.
error::Result<void> Statement::run() {
  for (;;) {
    auto s = step();
    if (!s) return std::unexpected(s.error());
    if (*s == Step::Done) return {};
  }
}

// sqlite3_reset reports the error of the preceding step, but step() has already reset after a
// failure, so an old error does not surface here a second time.
error::Result<void> Statement::reset() { return check(stmt_, sqlite3_reset(stmt_)); }

// A NULL in the second column, created_at, gives "Invalid column type Null at index: 1, name:
// created_at (expected Text)".
error::AppError Statement::type_error(int index, int wanted) const {
  const char* name = sqlite3_column_name(stmt_, index);
  return error::AppError::storage(fmt::format("Invalid column type {} at index: {}, name: {} (expected {})",
                                              type_name(sqlite3_column_type(stmt_, index)), index,
                                              name ? name : "?", type_name(wanted)));
}

error::Result<std::string> Statement::column_text(int index) const {
  if (sqlite3_column_type(stmt_, index) != SQLITE_TEXT) return std::unexpected(type_error(index, SQLITE_TEXT));
  // The text is fetched before its byte count, so the count belongs to the UTF-8 form. SQLite's
  // pointer lasts only until the next step, reset or finalize, hence the copy.
  const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, index));
  int n = sqlite3_column_bytes(stmt_, index);
  return std::string(p ? p : "", static_cast<std::size_t>(n));
}

error::Result<std::vector<std::uint8_t>> Statement::column_blob(int index) const {
  if (sqlite3_column_type(stmt_, index) != SQLITE_BLOB) return std::unexpected(type_error(index, SQLITE_BLOB));
  const auto* p = static_cast<const std::uint8_t*>(sqlite3_column_blob(stmt_, index));
  int n = sqlite3_column_bytes(stmt_, index);
  // SQLite answers a null pointer for a zero-length blob, which is a valid empty value here and
  // not a failure.
  if (!p || n == 0) return std::vector<std::uint8_t>{};
  return std::vector<std::uint8_t>(p, p + n);
}

error::Result<std::int64_t> Statement::column_int64(int index) const {
  if (sqlite3_column_type(stmt_, index) != SQLITE_INTEGER) return std::unexpected(type_error(index, SQLITE_INTEGER));
  return static_cast<std::int64_t>(sqlite3_column_int64(stmt_, index));
}

error::Result<std::uint64_t> Statement::column_uint64(int index) const {
  auto v = column_int64(index);
  if (!v) return std::unexpected(v.error());
  // A cast alone would turn -1 into 18446744073709551615.
  if (*v < 0) {
    const char* name = sqlite3_column_name(stmt_, index);
    return std::unexpected(error::AppError::storage(
        fmt::format("Integer {} out of range at index: {}, name: {}", *v, index, name ? name : "?")));
  }
  return static_cast<std::uint64_t>(*v);
}

// NULL or text fails in column_int64 instead of reading as false.
error::Result<bool> Statement::column_bool(int index) const {
  auto v = column_int64(index);
  if (!v) return std::unexpected(v.error());
  return *v != 0;
}

error::Result<double> Statement::column_double(int index) const {
  int type = sqlite3_column_type(stmt_, index);
  // Both numeric types pass, so a stored 3 reads as 3.0, though the error names only Real as
  // expected.
  if (type != SQLITE_FLOAT && type != SQLITE_INTEGER) return std::unexpected(type_error(index, SQLITE_FLOAT));
  return sqlite3_column_double(stmt_, index);
}

error::Result<std::optional<std::string>> Statement::column_optional_text(int index) const {
  if (column_is_null(index)) return std::optional<std::string>{};
  return column_text(index);
}

error::Result<std::optional<std::vector<std::uint8_t>>> Statement::column_optional_blob(int index) const {
  if (column_is_null(index)) return std::optional<std::vector<std::uint8_t>>{};
  return column_blob(index);
}

error::Result<std::optional<std::int64_t>> Statement::column_optional_int64(int index) const {
  if (column_is_null(index)) return std::optional<std::int64_t>{};
  return column_int64(index);
}

bool Statement::column_is_null(int index) const { return sqlite3_column_type(stmt_, index) == SQLITE_NULL; }

int Statement::column_count() const { return sqlite3_column_count(stmt_); }

// The comparison is exact, including case, and the first of several equal names wins. Names are
// known once the statement is prepared, so no row is needed.
error::Result<int> Statement::column_index(std::string_view name) const {
  const int count = sqlite3_column_count(stmt_);
  for (int i = 0; i < count; ++i) {
    const char* column = sqlite3_column_name(stmt_, i);
    // A null name must be skipped, as comparing a string_view with a null pointer is undefined.
    if (column != nullptr && name == column) return i;
  }
  return std::unexpected(error::AppError::storage(fmt::format("no result column named {}", name)));
}

}  // namespace jorvabel::storage::sqlite
