#include "support/json.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

namespace jorvabel::support::json {
namespace {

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
  // The nlohmann form keeps the last of a repeated key, keys in byte order.
  EXPECT_EQ(write(to_nlohmann(*v)), R"({"a":2,"b":3})");
}

TEST(JsonRead, NestingLimit) {
  for (char open : {'[', '{'}) {
    const char close = open == '[' ? ']' : '}';
    SCOPED_TRACE(open);
    EXPECT_TRUE(parse(nested(kMaxDepth, open, close)).has_value());
    auto too_deep = parse(nested(kMaxDepth + 1, open, close));
    ASSERT_FALSE(too_deep.has_value());
    EXPECT_EQ(too_deep.error().message, "nesting deeper than 128 levels");
    EXPECT_EQ(too_deep.error().line, 1u);
    // The 129th opening bracket is where the fault lies.
    const std::size_t per_level = open == '[' ? 1 : 5;
    EXPECT_EQ(too_deep.error().column, kMaxDepth * per_level + 1);
  }
  // Far deeper input fails the same way instead of exhausting the stack.
  EXPECT_FALSE(parse(nested(100000, '[', ']')).has_value());
}

TEST(JsonRead, ExactlyOneValueWithJsonWhitespaceAround) {
  EXPECT_TRUE(parse(" \t\r\n{\"a\":[1, 2]}\n\r\t ").has_value());
  for (std::string_view text : {"", "   ", "{} {}", "{}x", "1 2", "[1,]", "{\"a\":1,}", "\v1", "1\f",
                                "\xEF\xBB\xBF{}", "{'a':1}", "[1] // note", "nul", "[\"\xFF\"]", "[\"\\ud800\"]",
                                "01", "+1", ".5", "NaN", "[1e400]"}) {
    SCOPED_TRACE(text);
    auto v = parse(text);
    ASSERT_FALSE(v.has_value());
    EXPECT_FALSE(v.error().message.empty());
    EXPECT_EQ(v.error().message.find("json.exception"), std::string::npos) << v.error().message;
  }
}

TEST(JsonRead, ErrorsCarryTheirPosition) {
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

std::string at(std::size_t line, std::size_t column) { return fmt::format("{}:{}", line, column); }

TEST(JsonRead, ValuesCarryTheirPosition) {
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
  EXPECT_EQ(parse("18446744073709551615")->as_unsigned(), UINT64_MAX);
}

TEST(JsonConvert, RoundTripThroughNlohmannForm) {
  auto v = parse(R"({"z":[null,true,-3,7,1.5,"s"],"a":{}})");
  ASSERT_TRUE(v.has_value());
  const nlohmann::json n = to_nlohmann(*v);
  EXPECT_TRUE(n["z"][2].is_number_integer());
  EXPECT_TRUE(n["z"][3].is_number_unsigned());
  EXPECT_TRUE(n["z"][4].is_number_float());
  EXPECT_EQ(write(n), R"({"a":{},"z":[null,true,-3,7,1.5,"s"]})");
  const Value back = from_nlohmann(n);
  EXPECT_EQ(back.object()->at(0).first, "a");
  EXPECT_EQ(to_nlohmann(back), n);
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
    std::string out = "x";
    append_string(out, c.in);
    EXPECT_EQ(out, "x" + c.out);
    EXPECT_EQ(write(nlohmann::json(c.in)), c.out);
  }
}

// Record readers word their faults through these; which fault a value gets
// (a wrong value or a wrong kind) and where it is placed matter to callers.
TEST(JsonRecordReading, UnsignedFaultsNameTheValueAndItsPosition) {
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
  auto null = read_optional_unsigned<std::uint32_t>(Value{nullptr}, "u32");
  ASSERT_TRUE(null.has_value());
  EXPECT_EQ(*null, std::nullopt);
  auto max = read_optional_unsigned<std::uint64_t>(Value{std::uint64_t{UINT64_MAX}}, "u64");
  ASSERT_TRUE(max.has_value());
  EXPECT_EQ(*max, std::optional<std::uint64_t>{UINT64_MAX});
  auto over = read_optional_unsigned<std::uint32_t>(Value{std::uint64_t{1} << 32}, "u32");
  ASSERT_FALSE(over.has_value());
  EXPECT_EQ(over.error().message, "invalid value: integer `4294967296`, expected u32");
}

}  // namespace
}  // namespace jorvabel::support::json
