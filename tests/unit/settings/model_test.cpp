// The settings record: defaults, the strict text reader, the parsed-value
// reader and the writer that keeps unknown keys.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "settings/model.h"

namespace jorvabel::settings::model {
namespace {

// A value built with nlohmann-json in the test, as the reader's model holds
// it: members in the object's (ascending) order, integers keeping their sign.
support::json::Value value_of(const nlohmann::json& j) {
  using T = nlohmann::json::value_t;
  // Signed and unsigned integers stay separate alternatives, so the settings reader meets both a
  // negative count and a positive count held as signed. Arrays and objects recurse, which carries
  // the same mapping down to nested values.
  switch (j.type()) {
    case T::boolean: return j.get<bool>();
    case T::number_integer: return j.get<std::int64_t>();
    case T::number_unsigned: return j.get<std::uint64_t>();
    case T::number_float: return j.get<double>();
    case T::string: return support::json::Value(j.get<std::string>());
    case T::array: {
      support::json::Array a;
      for (const auto& item : j) a.push_back(value_of(item));
      return a;
    }
    case T::object: {
      support::json::Object o;
      for (const auto& [k, item] : j.items()) o.emplace_back(k, value_of(item));
      return o;
    }
    // JSON null lands here, as does any nlohmann type without a case above, such as binary.
    default: return nullptr;
  }
}

// The five members that must be present, without braces so that a test can append more members
// before closing the object. Each value differs from the default record (launch_at_login is true
// here and false there), so a reader that filled in defaults instead of reading would be caught.
const std::string kRequired =
    R"("launch_at_login":true,"hotkey":"Alt+Space","theme":"light","language":"zh-CN","check_updates":false)";

// A record's text from its members.
std::string written(std::string_view tail) { return "{" + std::string(tail) + "}"; }

// The whole text is compared, which fixes the key order, the compact form without spaces, and null
// for the two optional values that are not set.
TEST(SettingsWriteTest, DefaultRecordHoldsEveryKeyInOrder) {
  EXPECT_EQ(to_json(Settings::defaults()),
            written(R"("retention_days":30,"history_limit":500,"move_used_to_top":true,)"
                    R"("restore_browse_position":false,"preserve_search_conditions":false,"trim_whitespace":false,)"
                    R"("file_preview_enabled":false,"launch_at_login":false,"hotkey":"Control+Command+C",)"
                    R"("theme":"system","language":"system","tray_click_action":"recent","check_updates":true,)"
                    R"("last_update_check":null,"skipped_update_version":null)"));
}

// The expected record starts from a plain Settings and changes only the five required fields. The
// other ten must therefore come out of the reader equal to the type's own initial values, such as
// 30 days and 500 entries.
TEST(SettingsReadTest, OnlyRequiredKeysTakeTheAbsentValues) {
  auto s = read_settings("{" + kRequired + "}");
  ASSERT_TRUE(s.has_value()) << s.error().text();
  Settings want;
  want.launch_at_login = true;
  want.hotkey = "Alt+Space";
  want.theme = Theme::Light;
  want.language = LanguagePreference::ZhCn;
  want.check_updates = false;
  EXPECT_EQ(*s, want);
  EXPECT_EQ(to_json(*s),
            written(R"("retention_days":30,"history_limit":500,"move_used_to_top":true,)"
                    R"("restore_browse_position":false,"preserve_search_conditions":false,"trim_whitespace":false,)"
                    R"("file_preview_enabled":false,"launch_at_login":true,"hotkey":"Alt+Space",)"
                    R"("theme":"light","language":"zh-CN","tray_click_action":"recent","check_updates":false,)"
                    R"("last_update_check":null,"skipped_update_version":null)"));
}

// Each case is read twice, with its members after and before the required ones, and each record is
// then written and read again.
TEST(SettingsReadTest, FieldValues) {
  struct Case {
    std::string members;  // added to the required keys
    void (*check)(const Settings&);
  };
  // An explicit null means no limit, which is not the same as an absent key: absent retention_days
  // gives 30, null gives nullopt. 4294967295 is the largest 32-bit count. An enum may also be an
  // object with the variant as its single key and null as its value. "Theme" differs in case from
  // the known key, so it goes to extra and theme stays light. A repeated unknown key keeps its
  // last value, unlike a repeated known key, which is refused.
  const Case cases[] = {
      {R"("retention_days":null)", [](const Settings& s) { EXPECT_EQ(s.retention_days, std::nullopt); }},
      {R"("history_limit":null)", [](const Settings& s) { EXPECT_EQ(s.history_limit, std::nullopt); }},
      {R"("history_limit":4294967295)", [](const Settings& s) { EXPECT_EQ(s.history_limit, 4294967295u); }},
      {R"("retention_days":0)", [](const Settings& s) { EXPECT_EQ(s.retention_days, 0u); }},
      {R"("tray_click_action":"history")",
       [](const Settings& s) { EXPECT_EQ(s.tray_click_action, TrayClickAction::History); }},
      {R"("theme":{"dark":null})", [](const Settings& s) { EXPECT_EQ(s.theme, Theme::Dark); }},
      {R"("language":{"en":null})", [](const Settings& s) { EXPECT_EQ(s.language, LanguagePreference::En); }},
      {R"("language":"system","theme":"system")",
       [](const Settings& s) {
         EXPECT_EQ(s.language, LanguagePreference::System);
         EXPECT_EQ(s.theme, Theme::System);
       }},
      {R"("last_update_check":"2026-01-01T00:00:00+00:00","skipped_update_version":"1.2.3")",
       [](const Settings& s) {
         EXPECT_EQ(s.last_update_check, "2026-01-01T00:00:00+00:00");
         EXPECT_EQ(s.skipped_update_version, "1.2.3");
       }},
      {R"("Theme":"dark")",
       [](const Settings& s) {
         EXPECT_EQ(s.theme, Theme::Light);
         EXPECT_EQ(s.extra.at("Theme"), support::json::Value("dark"));
       }},
      {R"("zz":1,"zz":[2])", [](const Settings& s) { EXPECT_EQ(s.extra.at("zz"), support::json::Value(support::json::Array{2})); }},
  };
  for (const Case& c : cases) {
    // The case's members stand in for the required ones they name.
    std::string required;
    for (std::string_view member : {R"("launch_at_login":true)", R"("hotkey":"Alt+Space")", R"("theme":"light")",
                                    R"("language":"zh-CN")", R"("check_updates":false)"}) {
      // The key keeps its quotes, so the search below is exact: for "theme":"light" it is "theme"
      // with both quotes. That text does not occur in the "Theme" case, so the required theme
      // stays in that record.
      std::string_view key = member.substr(0, member.find(':'));
      // A required member that the case also names is left out, because a known key given twice
      // would be refused. No case names more than two of the five, so the list never ends up empty
      // and the comma joined on below is always valid.
      if (c.members.find(key) == std::string::npos) required += (required.empty() ? "" : ",") + std::string(member);
    }
    // Known keys may come before or after the required ones.
    for (std::string text : {"{" + required + "," + c.members + "}", "{" + c.members + "," + required + "}"}) {
      auto s = read_settings(text);
      ASSERT_TRUE(s.has_value()) << text << ": " << s.error().text();
      c.check(*s);
      // Writing and reading back gives the same record.
      auto again = read_settings(to_json(*s));
      ASSERT_TRUE(again.has_value()) << to_json(*s);
      EXPECT_EQ(*again, *s) << text;
    }
  }
}

// The object form of an enum is accepted on reading only; the writer gives the plain string. Unset
// limits are written as null and not left out, since an absent key would read back as 30 or 500.
TEST(SettingsWriteTest, NoneIsWrittenAsNullAndEnumObjectAsText) {
  auto s = read_settings(R"({"retention_days":null,"history_limit":null,"launch_at_login":false,"hotkey":"x",)"
                     R"("theme":{"dark":null},"language":"en","check_updates":true})");
  ASSERT_TRUE(s.has_value()) << s.error().text();
  std::string text = to_json(*s);
  EXPECT_TRUE(text.starts_with(R"({"retention_days":null,"history_limit":null,)")) << text;
  EXPECT_NE(text.find(R"("theme":"dark")"), std::string::npos) << text;
}

// Order goes by byte value: Z (0x5A), _ (0x5F), a (0x61), z (0x7A), then é, whose first UTF-8 byte
// is 0xC3. Sorting also reaches objects inside arrays, as the y and x members show.
TEST(SettingsWriteTest, UnknownKeysFollowInByteOrderWithNestedObjectsOrdered) {
  auto s = read_settings("{" + kRequired +
                          R"(,"zeta":1,"alpha":{"b":1,"a":[{"y":null,"x":true}]},"Zed":"s","é":2.5,"_":-3})");
  ASSERT_TRUE(s.has_value()) << s.error().text();
  std::string text = to_json(*s);
  EXPECT_TRUE(text.ends_with(R"("skipped_update_version":null,"Zed":"s","_":-3,)"
                             R"("alpha":{"a":[{"x":true,"y":null}],"b":1},"zeta":1,"é":2.5})"))
      << text;
}

// Each text is refused, and the message has to contain the given fragment; the wording around that
// fragment is left open.
TEST(SettingsReadTest, Refusals) {
  struct Case {
    std::string text;
    std::string in_message;
  };
  // Leaves out only theme, so a case can append its own theme without causing a duplicate field.
  const std::string no_theme = R"("launch_at_login":true,"hotkey":"x","language":"en","check_updates":true)";
  // When several keys are missing, the first in record order is named: "{}" reports
  // launch_at_login, not all five. Counts must be integers from 0 to 4294967295, so -1 and
  // 4294967296 fall just outside, and 500.0 is refused for being a fraction form even though its
  // value is whole. A wrongly cased "Theme" does not satisfy the required theme.
  const Case cases[] = {
      {"{}", "missing field `launch_at_login`"},
      {R"({"launch_at_login":true})", "missing field `hotkey`"},
      {R"({"launch_at_login":true,"hotkey":"x","theme":"dark","language":"en"})", "missing field `check_updates`"},
      {R"({"launch_at_login":true,"hotkey":"x","language":"en","check_updates":true})", "missing field `theme`"},
      {R"({"launch_at_login":true,"hotkey":"x","theme":"dark","check_updates":true})", "missing field `language`"},
      {"{" + no_theme + R"(,"Theme":"dark"})", "missing field `theme`"},
      {"{" + kRequired + R"(,"hotkey":"y"})", "duplicate field `hotkey`"},
      {"{" + kRequired + R"(,"retention_days":1,"retention_days":1})", "duplicate field `retention_days`"},
      {"{" + no_theme + R"(,"theme":"Dark"})", "unknown variant `Dark`"},
      {"{" + no_theme + R"(,"theme":""})", "unknown variant ``"},
      {"{" + no_theme + R"(,"theme":{"dark":1}})", "unit"},
      {"{" + no_theme + R"(,"theme":{}})", "Theme"},
      {"{" + no_theme + R"(,"theme":{"dark":null,"light":null}})", "Theme"},
      {"{" + no_theme + R"(,"theme":{"Dark":null}})", "unknown variant `Dark`"},
      {"{" + no_theme + R"(,"theme":null})", "Theme"},
      {R"({"launch_at_login":true,"hotkey":"x","theme":"dark","language":"zh-cn","check_updates":true})",
       "unknown variant `zh-cn`"},
      {"{" + kRequired + R"(,"tray_click_action":"Recent"})", "unknown variant"},
      {"{" + kRequired + R"(,"history_limit":-1})", "u32"},
      {"{" + kRequired + R"(,"history_limit":4294967296})", "u32"},
      {"{" + kRequired + R"(,"history_limit":500.0})", "u32"},
      {"{" + kRequired + R"(,"retention_days":"30"})", "u32"},
      {"{" + kRequired + R"(,"move_used_to_top":null})", "boolean"},
      {"{" + kRequired + R"(,"trim_whitespace":1})", "boolean"},
      {R"({"launch_at_login":true,"hotkey":null,"theme":"dark","language":"en","check_updates":true})", "string"},
      {"{" + kRequired + R"(,"last_update_check":5})", "string"},
      {"[]", "struct Settings"},
      {"\"settings\"", "struct Settings"},
  };
  for (const Case& c : cases) {
    auto s = read_settings(c.text);
    ASSERT_FALSE(s.has_value()) << c.text;
    EXPECT_NE(s.error().message.find(c.in_message), std::string::npos) << c.text << ": " << s.error().message;
  }
}

// Space, tab, carriage return and line feed are accepted around the object. Anything else after it
// is an error, even a second complete record, and so is empty input.
TEST(SettingsReadTest, OnlyJsonWhitespaceMaySurroundTheObject) {
  const std::string record = "{" + kRequired + "}";
  EXPECT_TRUE(read_settings(" \t\r\n" + record + "\n ").has_value());
  EXPECT_FALSE(read_settings(record + " x").has_value());
  EXPECT_FALSE(read_settings(record + record).has_value());
  EXPECT_FALSE(read_settings("").has_value());
}

// An unknown value is kept, so it is parsed in full and counts towards the nesting limit. The two
// depths, 100 accepted and 200 refused, bracket the limit without fixing its exact value.
TEST(SettingsReadTest, NestingBeyondTheLimitInAnUnknownValueIsRefused) {
  std::string deep = std::string(200, '[') + std::string(200, ']');
  EXPECT_FALSE(read_settings("{" + kRequired + R"(,"deep":)" + deep + "}").has_value());
  std::string fine = std::string(100, '[') + std::string(100, ']');
  EXPECT_TRUE(read_settings("{" + kRequired + R"(,"deep":)" + fine + "}").has_value());
}

// Lines and columns count from 1. On the second line the quoted key takes columns 1 to 8 and the
// colon column 9, so the 7 is at column 10. The wrong type is reported although other required
// keys are missing too.
TEST(SettingsReadTest, ErrorPointsAtTheOffendingValue) {
  auto s = read_settings("{\"launch_at_login\":true,\n\"hotkey\":7}");
  ASSERT_FALSE(s.has_value());
  EXPECT_EQ(s.error().line, 2u);
  EXPECT_EQ(s.error().column, 10u);
}

// Exercises the overload that takes a parsed value instead of text; it must give the same fields,
// extras and error messages.
TEST(SettingsValueReadTest, SameRulesOnAParsedObject) {
  // A parsed object holds each key once: the later "hotkey" is the one read.
  auto parsed = nlohmann::json::parse("{" + kRequired + R"(,"hotkey":"Command+K","zeta":{"b":1,"a":2}})");
  auto s = read_settings(value_of(parsed));
  ASSERT_TRUE(s.has_value()) << s.error().text();
  EXPECT_EQ(s->hotkey, "Command+K");
  EXPECT_EQ(s->extra.at("zeta"), *support::json::parse(R"({"a":2,"b":1})"));
  // Writing the record and reading it through the text overload ties the two readers together.
  auto again = read_settings(to_json(*s));
  ASSERT_TRUE(again.has_value()) << to_json(*s);
  EXPECT_EQ(*again, *s);

  // Built in code, counts may be held as signed integers.
  nlohmann::json built = parsed;
  built["history_limit"] = 7;
  // The cast makes nlohmann store a signed integer. The value is the largest 32-bit count, so the
  // upper bound has to hold for signed input as well.
  built["retention_days"] = nlohmann::json(static_cast<std::int64_t>(4294967295));
  s = read_settings(value_of(built));
  ASSERT_TRUE(s.has_value()) << s.error().text();
  EXPECT_EQ(s->history_limit, 7u);
  EXPECT_EQ(s->retention_days, 4294967295u);

  struct Case {
    nlohmann::json value;
    std::string in_message;
  };
  // Each bad value is a copy of the good object with one change, so the message can only come from
  // that change.
  nlohmann::json missing = parsed;
  missing.erase("language");
  nlohmann::json negative = parsed;
  negative["history_limit"] = -1;
  nlohmann::json fractional = parsed;
  // The value stays a floating-point number through value_of, and the reader refuses it by its
  // type, as it does 500.0 in text.
  fractional["history_limit"] = 500.0;
  nlohmann::json bad_theme = parsed;
  bad_theme["theme"] = "Dark";
  const Case cases[] = {
      {nlohmann::json::array(), "struct Settings"},
      {nlohmann::json::object(), "missing field `launch_at_login`"},
      {missing, "missing field `language`"},
      {negative, "u32"},
      {fractional, "u32"},
      {bad_theme, "unknown variant `Dark`"},
  };
  for (const Case& c : cases) {
    auto read = read_settings(value_of(c.value));
    ASSERT_FALSE(read.has_value()) << c.value.dump();
    EXPECT_NE(read.error().message.find(c.in_message), std::string::npos) << c.value.dump() << ": "
                                                                          << read.error().message;
  }
}

}  // namespace
}  // namespace jorvabel::settings::model
