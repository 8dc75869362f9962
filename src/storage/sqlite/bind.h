// Binding several values in one call: bind_all(stmt, a, b, c) binds a to ?1,
// b to ?2 and c to ?3, stopping at the first failure; execute() prepares,
// binds and runs a statement that gives no rows.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <type_traits>
#include <vector>

#include "storage/sqlite/connection.h"
#include "storage/sqlite/statement.h"

namespace jorvabel::storage::sqlite {

template <class T>
struct is_optional : std::false_type {};
template <class T>
struct is_optional<std::optional<T>> : std::true_type {};

// Text-like values bind as text, bool as 0/1, integers as int64, floating
// values as real, byte vectors and spans as blobs, nullptr and an empty
// optional as NULL.
template <class T>
error::Result<void> bind_value(Statement& stmt, int index, const T& value) {
  using U = std::remove_cvref_t<T>;
  if constexpr (std::is_same_v<U, bool>) {
    return stmt.bind_int64(index, value ? 1 : 0);
  } else if constexpr (std::is_integral_v<U>) {
    static_assert(std::is_signed_v<U> || sizeof(U) < sizeof(std::int64_t), "would wrap above INT64_MAX");
    return stmt.bind_int64(index, static_cast<std::int64_t>(value));
  } else if constexpr (std::is_floating_point_v<U>) {
    return stmt.bind_double(index, value);
  } else if constexpr (std::is_same_v<U, std::nullptr_t>) {
    return stmt.bind_null(index);
  } else if constexpr (std::is_same_v<U, std::vector<std::uint8_t>> || std::is_same_v<U, std::span<const std::uint8_t>>) {
    return stmt.bind_blob(index, std::span<const std::uint8_t>(value));
  } else if constexpr (is_optional<U>::value) {
    if (!value) return stmt.bind_null(index);
    return bind_value(stmt, index, *value);
  } else {
    return stmt.bind_text(index, std::string_view(value));
  }
}

template <class... Args>
error::Result<void> bind_all(Statement& stmt, const Args&... args) {
  error::Result<void> result;
  int index = 1;
  ((result = result ? bind_value(stmt, index++, args) : result), ...);
  return result;
}

// Prepares `sql` (one statement), binds `args` to ?1.., and runs it to the
// end; the first failure of the three is the result.
template <class... Args>
error::Result<void> execute(Connection& conn, std::string_view sql, const Args&... args) {
  auto stmt = conn.prepare(sql);
  if (!stmt) return std::unexpected(stmt.error());
  if (auto r = bind_all(*stmt, args...); !r) return r;
  return stmt->run();
}

}  // namespace jorvabel::storage::sqlite
