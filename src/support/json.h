// The strict JSON reader and the compact writer that stored records and
// IPC arguments go through. nlohmann-json parses; this layer keeps object
// members in document order with repeated keys, so record readers can refuse
// a repeated known key, and enforces the nesting limit.
#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

namespace jorvabel::support::json {

// A reading fault: a message and the 1-based position where it was found.
struct Error {
  std::string message;
  std::size_t line = 0;
  std::size_t column = 0;
  // "message at line L column C" (position left out when unknown).
  std::string text() const;
};

struct Value;
using Array = std::vector<Value>;
using Member = std::pair<std::string, Value>;
using Object = std::vector<Member>;  // document order, repeated keys kept

struct Value {
  // Integers without fraction or exponent are Int (negative) or UInt;
  // everything else numeric is double.
  std::variant<std::nullptr_t, bool, std::int64_t, std::uint64_t, double, std::string, Array, Object> data;
  // Position of the value's first character in the input (0 when unknown).
  std::size_t line = 0;
  std::size_t column = 0;

  bool is_null() const { return std::holds_alternative<std::nullptr_t>(data); }
  const Object* object() const { return std::get_if<Object>(&data); }
  const Array* array() const { return std::get_if<Array>(&data); }
  const std::string* string() const { return std::get_if<std::string>(&data); }
  const bool* boolean() const { return std::get_if<bool>(&data); }
  // The value as an unsigned integer if it is one (no fraction, no exponent,
  // not negative; "-0" reads as 0) and does not exceed `max`.
  std::optional<std::uint64_t> as_unsigned(std::uint64_t max = UINT64_MAX) const;
};

inline constexpr std::size_t kMaxDepth = 128;

// Parses exactly one JSON value; space, tab, LF and CR may surround it,
// nothing else. Nesting deeper than kMaxDepth is an error.
std::expected<Value, Error> parse(std::string_view text);

// To nlohmann form: objects keep one member per key (the last one wins) in
// ascending byte order of the key.
nlohmann::json to_nlohmann(const Value& value);
// From nlohmann form: members in ascending key order.
Value from_nlohmann(const nlohmann::json& value);

// Compact text (no spaces, no line breaks), object keys in the object's own
// order (nlohmann::json objects: ascending byte order). Never fails: invalid
// UTF-8 inside a string is written as U+FFFD.
std::string write(const nlohmann::json& value);

// Appends `s` as a JSON string literal, escaped exactly as write() does.
void append_string(std::string& out, std::string_view s);

}  // namespace jorvabel::support::json
