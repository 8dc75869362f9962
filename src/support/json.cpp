#include "support/json.h"

#include <fmt/format.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <iterator>

#include <nlohmann/json.hpp>

namespace jorvabel::support::json {
namespace {

constexpr std::string_view kBom = "\xEF\xBB\xBF";

bool is_json_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// Finds where each value starts. nlohmann's SAX events carry no positions,
// but they arrive in document order and only after the text before them was
// accepted, so a cursor that steps over structure, keys and scalars of
// valid JSON stays in step with them.
class Positions {
 public:
  explicit Positions(std::string_view text) : text_(text) {}

  struct Where {
    std::size_t offset, line, column;
  };

  // Moves to the next value and returns where it starts; scalars are stepped over.
  Where value(bool scalar) {
    skip_structure();
    const Where start{pos_, line_, pos_ - line_start_ + 1};
    if (scalar) skip_scalar();
    else if (pos_ < text_.size()) ++pos_;  // '[' or '{'
    return start;
  }
  void key() {
    skip_structure();
    skip_scalar();
  }
  // 1-based line and column (in bytes) of any offset, counted afresh.
  std::pair<std::size_t, std::size_t> line_column(std::size_t offset) const {
    if (offset > text_.size()) offset = text_.size();
    std::size_t line = 1;
    std::size_t line_start = 0;
    for (std::size_t i = 0; i < offset; ++i) {
      if (text_[i] == '\n') {
        ++line;
        line_start = i + 1;
      }
    }
    return {line, offset - line_start + 1};
  }

 private:
  void skip_structure() {
    while (pos_ < text_.size()) {
      const char c = text_[pos_];
      if (!(is_json_space(c) || c == ',' || c == ':' || c == ']' || c == '}')) break;
      // Line breaks of valid JSON stand only here, never inside a token.
      if (c == '\n') {
        ++line_;
        line_start_ = pos_ + 1;
      }
      ++pos_;
    }
  }
  void skip_scalar() {
    if (pos_ < text_.size() && text_[pos_] == '"') {
      ++pos_;
      while (pos_ < text_.size() && text_[pos_] != '"') pos_ += text_[pos_] == '\\' ? 2 : 1;
      ++pos_;
      return;
    }
    while (pos_ < text_.size()) {
      const char c = text_[pos_];
      if (is_json_space(c) || c == ',' || c == ']' || c == '}') break;
      ++pos_;
    }
  }

  std::string_view text_;
  std::size_t pos_ = 0;
  std::size_t line_ = 1;
  std::size_t line_start_ = 0;
};

class Builder final : public nlohmann::json_sax<nlohmann::json> {
 public:
  explicit Builder(std::string_view text) : positions_(text) {}

  bool null() override { return add(Value{nullptr}, true); }
  bool boolean(bool v) override { return add(Value{v}, true); }
  bool number_integer(number_integer_t v) override { return add(Value{std::int64_t{v}}, true); }
  bool number_unsigned(number_unsigned_t v) override { return add(Value{std::uint64_t{v}}, true); }
  // nlohmann itself refuses a number too large for a double.
  bool number_float(number_float_t v, const string_t&) override { return add(Value{double{v}}, true); }
  bool string(string_t& v) override { return add(Value{std::move(v)}, true); }
  bool binary(binary_t&) override {
    fail_at(0, "unexpected binary value");
    return false;
  }
  bool start_object(std::size_t) override { return open(Value{Object{}}); }
  bool start_array(std::size_t) override { return open(Value{Array{}}); }
  bool end_object() override { return close(); }
  bool end_array() override { return close(); }
  bool key(string_t& k) override {
    positions_.key();
    Object& members = std::get<Object>(stack_.back()->data);
    members.emplace_back();
    members.back().first = std::move(k);
    return true;
  }
  bool parse_error(std::size_t position, const std::string&, const nlohmann::detail::exception& ex) override {
    // nlohmann's text reads "[json.exception.parse_error.101] parse error at
    // line 1, column 4: syntax error ..." or "[json.exception.out_of_range.406]
    // number overflow ..."; keep the description, as Error carries the
    // position itself.
    std::string message = ex.what();
    if (message.starts_with("[json.exception.")) {
      const auto close = message.find("] ");
      if (close != std::string::npos) message.erase(0, close + 2);
    }
    if (message.starts_with("parse error")) {
      const auto column = message.find("column ");
      const auto colon = column == std::string::npos ? std::string::npos : message.find(": ", column);
      if (colon != std::string::npos) message.erase(0, colon + 2);
    }
    fail_at(position == 0 ? 0 : position - 1, std::move(message));
    return false;
  }

  std::optional<Error>& error() { return error_; }
  Value& root() { return root_; }

 private:
  bool open(Value v) {
    if (stack_.size() >= kMaxDepth) {
      fail_at(positions_.value(false).offset, fmt::format("nesting deeper than {} levels", kMaxDepth));
      return false;
    }
    Value* placed = place(std::move(v), false);
    stack_.push_back(placed);
    return true;
  }
  bool close() {
    stack_.pop_back();
    return true;
  }
  bool add(Value v, bool scalar) {
    place(std::move(v), scalar);
    return true;
  }
  // Puts a value where the document puts it: the root, the next array
  // element, or the value of the member whose key came last.
  Value* place(Value v, bool scalar) {
    const auto where = positions_.value(scalar);
    v.line = where.line;
    v.column = where.column;
    if (stack_.empty()) {
      root_ = std::move(v);
      return &root_;
    }
    Value& parent = *stack_.back();
    if (auto* array = std::get_if<Array>(&parent.data)) {
      array->push_back(std::move(v));
      return &array->back();
    }
    Value& slot = std::get<Object>(parent.data).back().second;
    slot = std::move(v);
    return &slot;
  }
  void fail_at(std::size_t offset, std::string message) {
    const auto [line, column] = positions_.line_column(offset);
    error_ = Error{std::move(message), line, column};
  }

  Positions positions_;
  Value root_;
  // The open arrays and objects, innermost last. Each is the last element
  // of its parent, so appending to the innermost never moves the others.
  std::vector<Value*> stack_;
  std::optional<Error> error_;
};

// Appends the bytes of `s` to a JSON string body: invalid UTF-8 becomes
// U+FFFD (a broken sequence once, its breaking byte read again as a start),
// control characters are escaped, everything else is copied.
void append_escaped(std::string& out, std::string_view s) {
  constexpr std::string_view kReplacement = "\xEF\xBF\xBD";
  auto byte = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
  std::size_t i = 0;
  while (i < s.size()) {
    const unsigned char c = byte(i);
    if (c < 0x80) {
      switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\b': out += "\\b"; break;
        case '\f': out += "\\f"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
          if (c < 0x20) {
            fmt::format_to(std::back_inserter(out), "\\u{:04x}", c);
          } else {
            out += static_cast<char>(c);
          }
      }
      ++i;
      continue;
    }
    // The length of the sequence and the range its second byte must be in.
    std::size_t length = 0;
    unsigned char low = 0x80, high = 0xBF;
    if (c >= 0xC2 && c <= 0xDF) {
      length = 2;
    } else if (c >= 0xE0 && c <= 0xEF) {
      length = 3;
      if (c == 0xE0) low = 0xA0;
      if (c == 0xED) high = 0x9F;
    } else if (c >= 0xF0 && c <= 0xF4) {
      length = 4;
      if (c == 0xF0) low = 0x90;
      if (c == 0xF4) high = 0x8F;
    }
    if (length == 0) {  // not a start byte
      out += kReplacement;
      ++i;
      continue;
    }
    std::size_t taken = 1;
    while (taken < length && i + taken < s.size()) {
      const unsigned char next = byte(i + taken);
      if (next < (taken == 1 ? low : 0x80) || next > (taken == 1 ? high : 0xBF)) break;
      ++taken;
    }
    if (taken == length) {
      out.append(s.substr(i, length));
    } else {
      out += kReplacement;  // the breaking byte, if any, starts anew
    }
    i += taken;
  }
}

// A double as the compact form writes it: the shortest digits that read
// back as the same value; plain notation with ".0" for a whole number up to
// 15 digits and for fractions down to 0.0001, else d.ddde+XX.
void append_double(std::string& out, double value) {
  if (!std::isfinite(value)) {
    out += "null";
    return;
  }
  if (value == 0) {
    out += std::signbit(value) ? "-0.0" : "0.0";
    return;
  }
  std::array<char, 64> buffer{};
  auto [end, ec] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value, std::chars_format::scientific);
  std::string_view text(buffer.data(), static_cast<std::size_t>(end - buffer.data()));
  if (text.front() == '-') {
    out += '-';
    text.remove_prefix(1);
  }
  const auto e = text.find('e');
  std::string digits;
  for (char ch : text.substr(0, e))
    if (ch != '.') digits += ch;
  int exponent = 0;
  std::from_chars(text.data() + e + 1 + (text[e + 1] == '+' ? 1 : 0), text.data() + text.size(), exponent);
  const int length = static_cast<int>(digits.size());
  const int point = exponent + 1;  // digits before the decimal point
  constexpr int kMinPoint = -4, kMaxPoint = 15;
  if (length <= point && point <= kMaxPoint) {
    out += digits;
    out.append(static_cast<std::size_t>(point - length), '0');
    out += ".0";
  } else if (0 < point && point <= kMaxPoint) {
    out += digits.substr(0, static_cast<std::size_t>(point));
    out += '.';
    out += digits.substr(static_cast<std::size_t>(point));
  } else if (kMinPoint < point && point <= 0) {
    out += "0.";
    out.append(static_cast<std::size_t>(-point), '0');
    out += digits;
  } else {
    out += digits.front();
    if (length > 1) {
      out += '.';
      out += digits.substr(1);
    }
    fmt::format_to(std::back_inserter(out), "e{}{:02}", exponent < 0 ? '-' : '+', exponent < 0 ? -exponent : exponent);
  }
}

}  // namespace

std::string Error::text() const {
  if (line == 0) return message;
  return fmt::format("{} at line {} column {}", message, line, column);
}

bool operator==(const Value& a, const Value& b) {
  const auto* ai = std::get_if<std::int64_t>(&a.data);
  const auto* au = std::get_if<std::uint64_t>(&a.data);
  const auto* bi = std::get_if<std::int64_t>(&b.data);
  const auto* bu = std::get_if<std::uint64_t>(&b.data);
  if (ai && bu) return *ai >= 0 && static_cast<std::uint64_t>(*ai) == *bu;
  if (au && bi) return *bi >= 0 && static_cast<std::uint64_t>(*bi) == *au;
  return a.data == b.data;
}

std::optional<std::uint64_t> Value::as_unsigned(std::uint64_t max) const {
  if (const auto* u = std::get_if<std::uint64_t>(&data)) {
    if (*u <= max) return *u;
    return std::nullopt;
  }
  // Only "-0" reads as a non-negative Int.
  if (const auto* i = std::get_if<std::int64_t>(&data)) {
    if (*i >= 0 && static_cast<std::uint64_t>(*i) <= max) return static_cast<std::uint64_t>(*i);
  }
  return std::nullopt;
}

std::expected<Value, Error> parse(std::string_view text) {
  // nlohmann would step over a byte-order mark; only JSON whitespace may
  // stand around the value.
  if (text.starts_with(kBom)) return std::unexpected(Error{"unexpected byte-order mark", 1, 1});
  Builder builder(text);
  // nlohmann takes a NUL byte outside a string for the end of the input and
  // would accept whatever follows it unread; JSON has no place for one
  // (inside a string it must be escaped as \u0000).
  if (const auto nul = text.find('\0'); nul != std::string_view::npos) {
    const auto [line, column] = Positions(text).line_column(nul);
    return std::unexpected(Error{"unexpected NUL byte", line, column});
  }
  bool ok = false;
  try {
    ok = nlohmann::json::sax_parse(text.begin(), text.end(), &builder, nlohmann::json::input_format_t::json,
                                   /*strict=*/true, /*ignore_comments=*/false);
  } catch (const std::exception& e) {
    return std::unexpected(Error{e.what(), 0, 0});
  }
  if (!ok || builder.error()) {
    if (builder.error()) return std::unexpected(std::move(*builder.error()));
    return std::unexpected(Error{"invalid JSON text", 0, 0});
  }
  return std::move(builder.root());
}

void append_value(std::string& out, const Value& value) {
  struct Visitor {
    std::string& out;
    void operator()(std::nullptr_t) const { out += "null"; }
    void operator()(bool v) const { out += v ? "true" : "false"; }
    void operator()(std::int64_t v) const { fmt::format_to(std::back_inserter(out), "{}", v); }
    void operator()(std::uint64_t v) const { fmt::format_to(std::back_inserter(out), "{}", v); }
    void operator()(double v) const { append_double(out, v); }
    void operator()(const std::string& v) const { append_string(out, v); }
    void operator()(const Array& a) const {
      write_array(out, a, [](std::string& o, const Value& item) { append_value(o, item); });
    }
    void operator()(const Object& o) const {
      ObjectWriter writer(out);
      for (const auto& [key, item] : o) append_value(writer.key(key), item);
      writer.finish();
    }
  };
  std::visit(Visitor{out}, value.data);
}

std::string write(const Value& value) {
  std::string out;
  append_value(out, value);
  return out;
}

const Value* last_member(const Object& object, std::string_view key) {
  const Value* found = nullptr;
  for (const auto& [name, value] : object)
    if (name == key) found = &value;
  return found;
}

void append_string(std::string& out, std::string_view s) {
  out += '"';
  append_escaped(out, s);
  out += '"';
}

Value sorted(const Value& value) {
  if (const auto* array = value.array()) {
    Array out;
    out.reserve(array->size());
    for (const auto& item : *array) out.push_back(sorted(item));
    return out;
  }
  const auto* object = value.object();
  if (object == nullptr) return value;
  Object out;
  for (const auto& [key, item] : *object) {
    auto at = std::ranges::lower_bound(out, key, {}, &Member::first);
    if (at != out.end() && at->first == key) {
      at->second = sorted(item);  // a later repeat replaces an earlier one
    } else {
      out.emplace(at, key, sorted(item));
    }
  }
  return out;
}

Error error_at(const Value& v, std::string message) { return Error{std::move(message), v.line, v.column}; }

std::string describe(const Value& v) {
  struct Visitor {
    std::string operator()(std::nullptr_t) const { return "null"; }
    std::string operator()(bool b) const { return fmt::format("boolean `{}`", b); }
    std::string operator()(std::int64_t n) const { return fmt::format("integer `{}`", n); }
    std::string operator()(std::uint64_t n) const { return fmt::format("integer `{}`", n); }
    std::string operator()(double d) const { return fmt::format("floating point `{}`", d); }
    std::string operator()(const std::string& s) const { return fmt::format("string \"{}\"", s); }
    std::string operator()(const Array&) const { return "sequence"; }
    std::string operator()(const Object&) const { return "map"; }
  };
  return std::visit(Visitor{}, v.data);
}

Error invalid_type(const Value& v, std::string_view expected) {
  return error_at(v, fmt::format("invalid type: {}, expected {}", describe(v), expected));
}

Error duplicate_field(const Value& v, std::string_view key) {
  return error_at(v, fmt::format("duplicate field `{}`", key));
}

std::expected<std::uint64_t, Error> read_unsigned(const Value& v, std::uint64_t max, std::string_view expected) {
  // as_unsigned also takes a non-negative integer held as signed, as a value
  // built in code and converted from nlohmann form may be.
  if (auto n = v.as_unsigned(max)) return *n;
  if (std::holds_alternative<std::int64_t>(v.data) || std::holds_alternative<std::uint64_t>(v.data)) {
    return std::unexpected(error_at(v, fmt::format("invalid value: {}, expected {}", describe(v), expected)));
  }
  return std::unexpected(invalid_type(v, expected));
}

std::expected<std::string, Error> read_string(const Value& v) {
  if (const std::string* s = v.string()) return *s;
  return std::unexpected(invalid_type(v, "a string"));
}

std::expected<bool, Error> read_bool(const Value& v) {
  if (const bool* b = v.boolean()) return *b;
  return std::unexpected(invalid_type(v, "a boolean"));
}

std::expected<std::optional<std::string>, Error> read_optional_string(const Value& v) {
  if (v.is_null()) return std::optional<std::string>{};
  auto s = read_string(v);
  if (!s) return std::unexpected(std::move(s.error()));
  return std::optional<std::string>{std::move(*s)};
}

Error unknown_variant(const Value& v, std::string_view text, std::span<const std::string_view> texts) {
  std::string accepted;
  for (std::size_t i = 0; i < texts.size(); ++i) accepted += fmt::format("{}`{}`", i == 0 ? "" : ", ", texts[i]);
  return error_at(v, fmt::format("unknown variant `{}`, expected one of {}", text, accepted));
}

void append_number(std::string& out, std::uint64_t value) { fmt::format_to(std::back_inserter(out), "{}", value); }

ObjectWriter::ObjectWriter(std::string& out) : out_(out) { out_ += '{'; }

std::string& ObjectWriter::key(std::string_view key) {
  if (!first_) out_ += ',';
  first_ = false;
  append_string(out_, key);
  out_ += ':';
  return out_;
}

void ObjectWriter::string(std::string_view key, std::string_view value) { append_string(this->key(key), value); }

void ObjectWriter::optional_string(std::string_view key, const std::optional<std::string>& value) {
  if (value) {
    string(key, *value);
  } else {
    this->key(key) += "null";
  }
}

void ObjectWriter::number(std::string_view key, std::uint64_t value) { append_number(this->key(key), value); }

void ObjectWriter::optional_number(std::string_view key, std::optional<std::uint64_t> value) {
  if (value) {
    number(key, *value);
  } else {
    this->key(key) += "null";
  }
}

void ObjectWriter::boolean(std::string_view key, bool value) { this->key(key) += value ? "true" : "false"; }

void ObjectWriter::finish() { out_ += '}'; }

}  // namespace jorvabel::support::json
