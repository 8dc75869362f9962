// The program's one JSON model: the strict reader and the compact writer
// that stored records, IPC arguments and replies, event payloads and the
// drivers' output go through. nlohmann-json's SAX parser reads; this layer
// keeps object members in document order with repeated keys, so record
// readers can refuse a repeated known key, and enforces the nesting limit.
#pragma once

#include <array>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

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
struct Member;
using Array = std::vector<Value>;
using Object = std::vector<Member>;  // document order, repeated keys kept

struct Value {
  // Integers without fraction or exponent are Int (negative) or UInt;
  // everything else numeric is double.
  std::variant<std::nullptr_t, bool, std::int64_t, std::uint64_t, double, std::string, Array, Object> data;
  // Position of the value's first character in the input (0 when unknown).
  std::size_t line = 0;
  std::size_t column = 0;

  // Built in code: null, a boolean, a number (signed integers as Int,
  // unsigned as UInt), a text, an array or an object.
  Value() = default;
  Value(std::nullptr_t);
  // Exactly a bool: a pointer never becomes a boolean Value.
  template <std::same_as<bool> B>
  Value(B b) : data(b) {}
  template <std::integral T>
    requires(!std::same_as<T, bool>)
  Value(T n);
  Value(double d);
  // Texts are explicit, so a text never picks a reader's Value overload
  // over its text one.
  explicit Value(std::string s);
  explicit Value(std::string_view s);
  explicit Value(const char* s);
  Value(Array a);
  Value(Object o);
  // none as null.
  template <class T>
  Value(const std::optional<T>& value);

  bool is_null() const;
  const Object* object() const;
  const Array* array() const;
  const std::string* string() const;
  const bool* boolean() const;
  // The value as an unsigned integer if it is one (no fraction, no exponent,
  // not negative; "-0" reads as 0) and does not exceed `max`.
  std::optional<std::uint64_t> as_unsigned(std::uint64_t max = UINT64_MAX) const;

  // Equal contents, members in the same order; integers compare by value
  // whether held signed or not, positions are not compared.
  friend bool operator==(const Value& a, const Value& b);
};

// A key and its value, named as std::pair names them. Our own type rather
// than std::pair: clang, with libstdc++ 12, cannot instantiate a pair whose
// second member holds a vector of such pairs.
struct Member {
  std::string first;
  Value second;
  friend bool operator==(const Member&, const Member&) = default;
};

// Defined here, where Member is complete.
inline Value::Value(std::nullptr_t) : data(nullptr) {}
inline Value::Value(double d) : data(d) {}
inline Value::Value(std::string s) : data(std::move(s)) {}
inline Value::Value(std::string_view s) : data(std::string(s)) {}
inline Value::Value(const char* s) : data(std::string(s)) {}
inline Value::Value(Array a) : data(std::move(a)) {}
inline Value::Value(Object o) : data(std::move(o)) {}
template <std::integral T>
  requires(!std::same_as<T, bool>)
Value::Value(T n) {
  if constexpr (std::is_signed_v<T>) {
    data = static_cast<std::int64_t>(n);
  } else {
    data = static_cast<std::uint64_t>(n);
  }
}
template <class T>
Value::Value(const std::optional<T>& value) : Value(value ? Value(*value) : Value(nullptr)) {}
inline bool Value::is_null() const { return std::holds_alternative<std::nullptr_t>(data); }
inline const Object* Value::object() const { return std::get_if<Object>(&data); }
inline const Array* Value::array() const { return std::get_if<Array>(&data); }
inline const std::string* Value::string() const { return std::get_if<std::string>(&data); }
inline const bool* Value::boolean() const { return std::get_if<bool>(&data); }

// An array of `items`, each made a Value.
template <class Range>
Array array_of(const Range& items) {
  Array out;
  for (const auto& item : items) out.push_back(Value(item));
  return out;
}

inline constexpr std::size_t kMaxDepth = 128;

// Parses exactly one JSON value; space, tab, LF and CR may surround it,
// nothing else. Nesting deeper than kMaxDepth is an error.
std::expected<Value, Error> parse(std::string_view text);

// The form a map would give: every object's members in ascending byte order
// of their keys, a repeated key keeping its last value. Stored records keep
// the members they do not know in this form.
Value sorted(const Value& value);

// Compact text (no spaces, no line breaks), members in the object's own
// order. Never fails: invalid UTF-8 inside a string is written as U+FFFD, a
// number that is not finite as null.
std::string write(const Value& value);
void append_value(std::string& out, const Value& value);

// Appends `s` as a JSON string literal, escaped exactly as write() does.
void append_string(std::string& out, std::string_view s);

// The member `key` of `object`, or null. Of repeated keys the last one
// counts, as an object read into a map would have it.
const Value* last_member(const Object& object, std::string_view key);

// ---- Pieces of record readers ----
// Every record reader words its faults the same way and places them at the
// value that caused them, so a stored record and an IPC argument that are
// wrong in the same way get the same message.

// An Error carrying `message` at the position of `v`.
Error error_at(const Value& v, std::string message);

// What `v` is, as a fault message names it: null, boolean `true`,
// integer `5`, floating point `0.5`, string "x", sequence or map.
std::string describe(const Value& v);

// "invalid type: <what v is>, expected <expected>" at `v`.
Error invalid_type(const Value& v, std::string_view expected);

// "duplicate field `<key>`" at `v`, the value of the repeated member.
Error duplicate_field(const Value& v, std::string_view key);

// A whole number in 0..max. An integer outside it is an "invalid value"; any
// other kind (a fraction too, so 5.0 is refused) an "invalid type". Both name
// `expected` ("u32", "u64").
std::expected<std::uint64_t, Error> read_unsigned(const Value& v, std::uint64_t max, std::string_view expected);

// null as none, otherwise read_unsigned up to the largest T.
template <std::unsigned_integral T>
std::expected<std::optional<T>, Error> read_optional_unsigned(const Value& v, std::string_view expected) {
  if (v.is_null()) return std::optional<T>{};
  auto n = read_unsigned(v, std::numeric_limits<T>::max(), expected);
  if (!n) return std::unexpected(n.error());
  return std::optional<T>{static_cast<T>(*n)};
}

// A string; any other kind is an invalid type, "expected a string".
std::expected<std::string, Error> read_string(const Value& v);

// A boolean; any other kind is an invalid type, "expected a boolean".
std::expected<bool, Error> read_bool(const Value& v);

// null as none, otherwise read_string.
std::expected<std::optional<std::string>, Error> read_optional_string(const Value& v);

// Moves a read value into `target`, or hands the reading fault on:
// `case kName: return assign(record.name, read_string(v));`.
template <class T, class U>
std::expected<void, Error> assign(T& target, std::expected<U, Error> result) {
  if (!result) return std::unexpected(std::move(result.error()));
  target = std::move(*result);
  return {};
}

// ---- Enumerations stored as texts ----
// An enumeration's texts are an array in enumerator order: texts[i] is the
// enumerator with the value i.

// The enumerator whose text is `text` (exact, case-sensitive), or none.
template <class E, std::size_t N>
std::optional<E> enum_from_text(const std::array<std::string_view, N>& texts, std::string_view text) {
  for (std::size_t i = 0; i < N; ++i) {
    if (texts[i] == text) return static_cast<E>(i);
  }
  return std::nullopt;
}

// "unknown variant `<text>`, expected one of `a`, `b`" at `v`.
Error unknown_variant(const Value& v, std::string_view text, std::span<const std::string_view> texts);

// One of `texts`, as its enumerator. A text that is none of them is an
// unknown_variant; any other kind of value an invalid type naming `name`
// ("enum Theme").
template <class E, std::size_t N>
std::expected<E, Error> read_enum_text(const Value& v, const std::array<std::string_view, N>& texts,
                                       std::string_view name) {
  const std::string* s = v.string();
  if (s == nullptr) return std::unexpected(invalid_type(v, name));
  if (auto e = enum_from_text<E>(texts, *s)) return *e;
  return std::unexpected(unknown_variant(v, *s, texts));
}

// ---- The record kit: one object reader and one object writer ----
// Every record (history, settings, store-tool's own forms) reads and writes
// its objects through these two, so key handling and separators live here.

// What read_members does with a member whose key is not a known one.
inline constexpr auto skip_unknown = [](const std::string&, const Value&) {};

// Walks `object`'s members in document order. A member whose key is keys[i]
// goes to read_field(i, value), answering std::expected<void, Error>; a known
// key may come once, a repeat is duplicate_field at its value. Any other
// member goes to on_unknown(key, value), which keeps or drops it (answering
// void) or refuses it (answering std::expected<void, Error>). The first error
// stops the walk. Answers, per known key, whether it was present.
template <std::size_t N, class ReadField, class OnUnknown>
std::expected<std::array<bool, N>, Error> read_members(const Object& object,
                                                       const std::array<std::string_view, N>& keys,
                                                       ReadField&& read_field, OnUnknown&& on_unknown) {
  std::array<bool, N> seen{};
  for (const auto& [key, value] : object) {
    std::size_t field = 0;
    while (field < N && keys[field] != key) ++field;
    if (field == N) {
      if constexpr (std::is_void_v<decltype(on_unknown(key, value))>) {
        on_unknown(key, value);
      } else {
        std::expected<void, Error> kept = on_unknown(key, value);
        if (!kept) return std::unexpected(std::move(kept.error()));
      }
      continue;
    }
    if (seen[field]) return std::unexpected(duplicate_field(value, key));
    seen[field] = true;
    std::expected<void, Error> read = read_field(field, value);
    if (!read) return std::unexpected(std::move(read.error()));
  }
  return seen;
}

// Appends one compact JSON object to `out`: "{" when constructed, then each
// member as it is added ("," before all but the first), "}" on finish().
class ObjectWriter {
 public:
  // `out` must outlive the writer.
  explicit ObjectWriter(std::string& out);
  // Starts a member: the separator, the key as a string literal and ":".
  // The caller appends the value to the answer at once.
  std::string& key(std::string_view key);
  void string(std::string_view key, std::string_view value);
  // null when none.
  void optional_string(std::string_view key, const std::optional<std::string>& value);
  void number(std::string_view key, std::uint64_t value);
  // null when none.
  void optional_number(std::string_view key, std::optional<std::uint64_t> value);
  void boolean(std::string_view key, bool value);
  // Closes the object; the writer must not be used afterwards.
  void finish();

 private:
  std::string& out_;
  bool first_ = true;
};

// Appends "[", each item written by write_item(out, item) with "," between,
// and "]".
template <class Range, class WriteItem>
void write_array(std::string& out, const Range& items, WriteItem&& write_item) {
  out += '[';
  bool first = true;
  for (const auto& item : items) {
    if (!first) out += ',';
    first = false;
    write_item(out, item);
  }
  out += ']';
}

// Appends a number in decimal.
void append_number(std::string& out, std::uint64_t value);

}  // namespace jorvabel::support::json
