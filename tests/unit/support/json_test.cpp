/*
 * Pins down how JSON text becomes a tree of values, how that tree is sorted and written back, and
 * how numbers are read out of it with worded errors. Parsed values carry one-based line and column
 * positions, which the record readers pass on in their faults. Objects keep document order and
 * repeated keys until they are sorted. The writer's strings and doubles are compared byte for byte
 * with nlohmann-json.
 */
#include "support/json.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

namespace jorvabel::support::json {
namespace {

// Each object level needs a key, so depth 2 with braces gives {"k":{"k":1}}, while brackets give
// [[1]]. The inner value adds no level of its own.
std::string nested(std::size_t depth, char open, char close, std::string_view inner = "1") {
  std::string s;
  for (std::size_t i = 0; i < depth; ++i) s += open == '{' ? std::string("{\"k\":") : std::string(1, open);
  s += inner;
  s += std::string(depth, close);
  return s;
}

TEST(JsonRead, KeepsMembersInDocumentOrderWithRepeats) {
  auto v = parse(R"({"b":1,"a":2,"b":3})");
  ASSERT_TRUE(v.has_value()) << v.error().text();
  const Object* o = v->object();
  ASSERT_NE(o, nullptr);
  ASSERT_EQ(o->size(), 3u);
  EXPECT_EQ((*o)[0].first, "b");
  EXPECT_EQ((*o)[1].first, "a");
  EXPECT_EQ((*o)[2].first, "b");
  EXPECT_EQ((*o)[2].second.as_unsigned(), 3u);
  // The map form keeps the last of a repeated key, keys in byte order.
  EXPECT_EQ(write(sorted(*v)), R"({"a":2,"b":3})");
  EXPECT_EQ(write(*v), R"({"b":1,"a":2,"b":3})");
}

TEST(JsonRead, NestingLimit) {
  for (char open : {'[', '{'}) {
    const char close = open == '[' ? ']' : '}';
    SCOPED_TRACE(open);
    EXPECT_TRUE(parse(nested(kMaxDepth, open, close)).has_value());
    // One level past the limit must fail although the brackets balance, so the refusal comes from
    // depth and not from syntax.
    auto too_deep = parse(nested(kMaxDepth + 1, open, close));
    ASSERT_FALSE(too_deep.has_value());
    EXPECT_EQ(too_deep.error().message, "nesting deeper than 128 levels");
    EXPECT_EQ(too_deep.error().line, 1u);
    // The 129th opening bracket is where the fault lies.
    const std::size_t per_level = open == '[' ? 1 : 5;
    // A brace level is the five characters {"k": and a bracket level is one. With 128 levels
    // accepted, the next opener stands at column 641 for objects and 129 for arrays.
    EXPECT_EQ(too_deep.error().column, kMaxDepth * per_level + 1);
  }
  // Far deeper input fails the same way instead of exhausting the stack.
  EXPECT_FALSE(parse(nested(100000, '[', ']')).has_value());
}

TEST(JsonRead, ExactlyOneValueWithJsonWhitespaceAround) {
  EXPECT_TRUE(parse(" \t\r\n{\"a\":[1, 2]}\n\r\t ").has_value());
  // Vertical tab, form feed and a byte order mark are not JSON whitespace. The list also holds a
  // raw invalid UTF-8 byte, an escaped lone surrogate, and 1e400, which is valid grammar but too
  // large for a double.
  for (std::string_view text : {"", "   ", "{} {}", "{}x", "1 2", "[1,]", "{\"a\":1,}", "\v1", "1\f",
                                "\xEF\xBB\xBF{}", "{'a':1}", "[1] // note", "nul", "[\"\xFF\"]", "[\"\\ud800\"]",
                                "01", "+1", ".5", "NaN", "[1e400]"}) {
    SCOPED_TRACE(text);
    auto v = parse(text);
    ASSERT_FALSE(v.has_value());
    EXPECT_FALSE(v.error().message.empty());
    // The library's exception prefix must not leak into messages meant for users of this reader.
    EXPECT_EQ(v.error().message.find("json.exception"), std::string::npos) << v.error().message;
  }
}

TEST(JsonRead, ErrorsCarryTheirPosition) {
  // Columns count from 1 and restart after a line break. The cases with a NUL byte give an
  // explicit length, since a view built from the bare literal would end at that byte and hide the
  // rest from the parser.
  struct Case {
    std::string_view text;
    std::size_t line, column;
  } cases[] = {
      {"[1,]", 1, 4},
      {"{\n  \"a\": tru\n}", 2, 11},  // the line break where "true" should go on
      {"{}\n\n  x", 3, 3},
      // A NUL byte is refused where it stands, also after a complete value
      // (the reader once stopped there and accepted the text).
      {std::string_view("{\"a\":1}\0garbage", 15), 1, 8},
      {std::string_view("[1,\n \0]", 7), 2, 2},
      {std::string_view("[\"a\0\"]", 6), 1, 4},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    auto v = parse(c.text);
    ASSERT_FALSE(v.has_value());
    EXPECT_EQ(v.error().line, c.line) << v.error().text();
    EXPECT_EQ(v.error().column, c.column) << v.error().text();
    EXPECT_TRUE(v.error().text().ends_with(fmt::format(" at line {} column {}", c.line, c.column)));
  }
  EXPECT_EQ((Error{"boom", 0, 0}).text(), "boom");
}

// Joining both numbers lets one comparison cover a position and show line and column together when
// it fails.
std::string at(std::size_t line, std::size_t column) { return fmt::format("{}:{}", line, column); }

TEST(JsonRead, ValuesCarryTheirPosition) {
  // The string holds a comma and closing brackets, which must not be taken for structure. A
  // container's position is its opening bracket, and a member's value is placed at the value, not
  // at its key: the array is at 2:8 although its key starts at 2:3.
  auto v = parse("{\n  \"a\": [true, \"x,]}\"],\n  \"b\": {\"c\": -2.5}\n}");
  ASSERT_TRUE(v.has_value()) << v.error().text();
  EXPECT_EQ(v->line, 1u);
  EXPECT_EQ(v->column, 1u);
  const Object& o = *v->object();
  const Array& a = *o[0].second.array();
  EXPECT_EQ(at(o[0].second.line, o[0].second.column), at(2, 8));
  EXPECT_EQ(at(a[0].line, a[0].column), at(2, 9));
  EXPECT_EQ(at(a[1].line, a[1].column), at(2, 15));
  const Value& c = (*o[1].second.object())[0].second;
  EXPECT_EQ(at(c.line, c.column), at(3, 14));
}

TEST(JsonRead, NumberKinds) {
  struct Case {
    std::string_view text;
    // Index 2 is a signed integer, 3 an unsigned one and 4 a double. A minus sign selects signed,
    // even for -0, while a fraction or exponent selects double, even for a whole number such as
    // 5e2. One past the largest 64-bit unsigned value also falls to double, so it no longer reads
    // as an integer.
    std::size_t kind;  // index into Value::data
    std::optional<std::uint64_t> as_u32;
  } cases[] = {
      {"0", 3, 0u},
      {"4294967295", 3, 4294967295u},
      {"4294967296", 3, std::nullopt},
      {"-1", 2, std::nullopt},
      {"-0", 2, 0u},
      {"500.0", 4, std::nullopt},
      {"5e2", 4, std::nullopt},
      {"1E0", 4, std::nullopt},
      {"18446744073709551615", 3, std::nullopt},
      {"18446744073709551616", 4, std::nullopt},
      {"-9223372036854775808", 2, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    auto v = parse(c.text);
    ASSERT_TRUE(v.has_value()) << v.error().text();
    EXPECT_EQ(v->data.index(), c.kind);
    EXPECT_EQ(v->as_unsigned(UINT32_MAX), c.as_u32);
  }
  // Without an argument the limit is the full 64-bit range, so the value refused as 32-bit above
  // is returned here.
  EXPECT_EQ(parse("18446744073709551615")->as_unsigned(), UINT64_MAX);
}

TEST(JsonSorted, OrdersEveryObjectAndKeepsKinds) {
  // Sorting must reach objects inside arrays and leave array order alone. The key z comes before
  // z2 because a prefix sorts first, and the repeated b keeps its last value, 2.
  auto v = parse(R"({"z":[null,true,-3,7,1.5,"s",{"y":1,"x":2}],"a":{},"z2":{"b":1,"b":2}})");
  ASSERT_TRUE(v.has_value());
  const Value s = sorted(*v);
  EXPECT_EQ(write(s), R"({"a":{},"z":[null,true,-3,7,1.5,"s",{"x":2,"y":1}],"z2":{"b":2}})");
  const Array& z = *s.object()->at(1).second.array();
  EXPECT_TRUE(std::holds_alternative<std::int64_t>(z[2].data));
  EXPECT_TRUE(std::holds_alternative<std::uint64_t>(z[3].data));
  EXPECT_TRUE(std::holds_alternative<double>(z[4].data));
  // Equal values whatever their positions; integers compare by value.
  EXPECT_EQ(*parse("[1, {\"a\": -2}]"), Value(Array{1u, Object{{"a", -2}}}));
  EXPECT_EQ(Value(2), Value(2u));
  // Converting -1 to unsigned would give the same bits as the largest value, so mixed-sign
  // comparison has to check the sign first.
  EXPECT_NE(Value(-1), Value(UINT64_MAX));
  // Equality of objects depends on member order; sort both sides first where order should not
  // count.
  EXPECT_NE(*parse(R"({"a":1,"b":2})"), *parse(R"({"b":2,"a":1})"));
}

TEST(JsonWrite, EscapesStringsLikeTheWriter) {
  struct Case {
    std::string in, out;
  } cases[] = {
      {"plain", R"("plain")"},
      {"q\"b\\s/", R"("q\"b\\s/")"},
      {"\n\r\t\b\f", R"("\n\r\t\b\f")"},
      {std::string("\x01\x1f\x00", 3), R"("\u0001\u001f\u0000")"},
      {"caf\xC3\xA9 \xF0\x9F\x98\x80", "\"caf\xC3\xA9 \xF0\x9F\x98\x80\""},
      {"bad\xFF", "\"bad\xEF\xBF\xBD\""},
  };
  for (const auto& c : cases) {
    // The initial x shows that the function appends and keeps what the buffer already holds.
    std::string out = "x";
    append_string(out, c.in);
    EXPECT_EQ(out, "x" + c.out);
    EXPECT_EQ(write(Value(c.in)), c.out);
  }
}

// Stored records are written byte for byte as before the writer was our
// own: strings (broken UTF-8 included) and doubles as nlohmann-json dumps them.
TEST(JsonWrite, SameBytesAsTheReferenceWriter) {
  // Indent -1 gives compact output and false leaves non-ASCII text unescaped. The replace handler
  // is needed because the default one throws on invalid UTF-8, while these inputs must yield
  // replacement characters.
  const auto reference = [](const nlohmann::json& j) {
    return j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  };
  // The inputs cover overlong forms, sequences cut short at the end or by a plain letter,
  // surrogates, code points above U+10FFFF and stray continuation bytes. They matter because
  // writers can differ in how many replacement characters one broken sequence yields.
  for (std::string s : {std::string("\xE0\x80"), std::string("\xE0\xA0"), std::string("a\xC0\xAF" "b"),
                        std::string("\xED\xA0\x80"), std::string("\xF4\x90\x80\x80"), std::string("\xF0\x9F\x98"),
                        std::string("\xF0\x9F\x98x"), std::string("\x80\xBF"), std::string("\xC3"),
                        std::string("\x7F\xC3\xA9\xE2\x82\xAC"), std::string("\xF5\xFE\xFF")}) {
    SCOPED_TRACE(reference(s));
    EXPECT_EQ(write(Value(s)), reference(s));
  }
  // The powers of ten lie on both sides of the switch between plain and exponent notation.
  // Negative zero, the smallest subnormal and the largest finite double cover the extremes.
  for (double d : {0.0, -0.0, 1.0, -1.5, 0.1, 1e-4, 1e-5, 123456789012345.0, 1e15, 1e16, 1.5e16, 1e21, 1e100,
                   5e-324, 1.7976931348623157e308, 2.5e-7, 3.14159, 1.0 / 3, 100.0, 12345.678}) {
    SCOPED_TRACE(d);
    EXPECT_EQ(write(Value(d)), reference(d));
  }
}

// Record readers word their faults through these; which fault a value gets
// (a wrong value or a wrong kind) and where it is placed matter to callers.
TEST(JsonRecordReading, UnsignedFaultsNameTheValueAndItsPosition) {
  // An integer outside the range is a wrong value; anything else that is not an integer is a wrong
  // type. Hence 5.0 is a type fault although it is whole, and its message shows it as 5.
  struct Case {
    std::string text;
    std::string message;  // empty: read as 0..4294967295
  } cases[] = {
      {"4294967295", ""},
      {"-0", ""},
      {"4294967296", "invalid value: integer `4294967296`, expected u32"},
      {"-1", "invalid value: integer `-1`, expected u32"},
      {"5.0", "invalid type: floating point `5`, expected u32"},
      {"null", "invalid type: null, expected u32"},
      {"true", "invalid type: boolean `true`, expected u32"},
      {R"("7")", R"(invalid type: string "7", expected u32)"},
      {"[7]", "invalid type: sequence, expected u32"},
      {R"({"n":7})", "invalid type: map, expected u32"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    auto v = parse("\n  " + c.text);
    ASSERT_TRUE(v.has_value()) << v.error().text();
    auto n = read_unsigned(*v, UINT32_MAX, "u32");
    if (c.message.empty()) {
      EXPECT_TRUE(n.has_value()) << n.error().text();
      continue;
    }
    ASSERT_FALSE(n.has_value());
    EXPECT_EQ(n.error().message, c.message);
    EXPECT_EQ(n.error().line, 2u);
    EXPECT_EQ(n.error().column, 3u);
  }
}

TEST(JsonRecordReading, OptionalUnsignedTakesNullAndTheWholeRangeOfItsType) {
  // Null succeeds with an empty optional, which callers can tell apart from a failed read.
  auto null = read_optional_unsigned<std::uint32_t>(Value{nullptr}, "u32");
  ASSERT_TRUE(null.has_value());
  EXPECT_EQ(*null, std::nullopt);
  auto max = read_optional_unsigned<std::uint64_t>(Value{std::uint64_t{UINT64_MAX}}, "u64");
  ASSERT_TRUE(max.has_value());
  EXPECT_EQ(*max, std::optional<std::uint64_t>{UINT64_MAX});
  // The limit follows from the template type: 2 to the power 32 is one more than a 32-bit result
  // can hold, so it is refused and not wrapped to 0.
  auto over = read_optional_unsigned<std::uint32_t>(Value{std::uint64_t{1} << 32}, "u32");
  ASSERT_FALSE(over.has_value());
  EXPECT_EQ(over.error().message, "invalid value: integer `4294967296`, expected u32");
}

}  // namespace
}  // namespace jorvabel::support::json
