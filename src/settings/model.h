// The user's settings record: one JSON object stored as text under the key
// "app", sent whole to the front end and received whole from it. Keys the
// program does not know are carried through every read and write, so a newer
// front end's settings survive an older back end.
#pragma once

#include <cstdint>
#include <expected>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

#include "support/json.h"

namespace jorvabel::settings::model {

enum class Theme : std::uint8_t { Light, Dark, System };
enum class LanguagePreference : std::uint8_t { ZhCn, En, System };
enum class TrayClickAction : std::uint8_t { Recent, History };

// The text forms, which are all that reaches the table or the front end:
// "light"/"dark"/"system", "zh-CN"/"en"/"system", "recent"/"history".
std::string_view to_text(Theme theme);
std::string_view to_text(LanguagePreference language);
std::string_view to_text(TrayClickAction action);

// Fields in declared order, which is also the order they are written in. A
// default-constructed record is the default record.
struct Settings {
  std::optional<std::uint32_t> retention_days = 30;  // none: no age limit
  std::optional<std::uint32_t> history_limit = 500;  // none: no count limit
  bool move_used_to_top = true;
  bool restore_browse_position = false;
  bool preserve_search_conditions = false;
  bool trim_whitespace = false;
  bool file_preview_enabled = false;
  bool launch_at_login = false;
  std::string hotkey = "Control+Command+C";  // any text; validated elsewhere
  Theme theme = Theme::System;
  LanguagePreference language = LanguagePreference::System;
  TrayClickAction tray_click_action = TrayClickAction::Recent;
  bool check_updates = true;
  std::optional<std::string> last_update_check;
  std::optional<std::string> skipped_update_version;
  // Every member whose key is none of the fifteen above, ordered by key bytes,
  // each value in sorted form (support::json::sorted: members ordered by key
  // as well).
  std::map<std::string, support::json::Value> extra;

  // The record the store uses when none is stored.
  static Settings defaults();

  bool operator==(const Settings&) const = default;
};

// Appends the compact JSON form: the fifteen known keys in declared order
// (none as null), then the `extra` members by key. Cannot fail.
void write_json(std::string& out, const Settings& settings);
// The same form as a fresh string.
std::string to_json(const Settings& settings);

// Reads stored text holding exactly one object (surrounding JSON whitespace
// allowed). Members are read in document order; a repeated known key, a wrong
// type, a count outside 0..4294967295 or a missing required key is an error
// with the position where it was found. Unknown keys go to `extra`, the last
// of a repeated unknown key winning.
std::expected<Settings, support::json::Error> read_settings(std::string_view text);
// Reads an already parsed value by the same rules, in its members' order.
std::expected<Settings, support::json::Error> read_settings(const support::json::Value& value);
// One language preference as the record holds it ("en", "zh-CN", "system").
std::expected<LanguagePreference, support::json::Error> read_language_preference(const support::json::Value& value);

// The reader the settings table finds for this record type.
inline std::expected<Settings, support::json::Error> read_json(std::type_identity<Settings>, std::string_view text) {
  return read_settings(text);
}

}  // namespace jorvabel::settings::model
