// Both readers run on support::json values: stored text keeps repeated keys
// in document order, so a second "hotkey" can be refused rather than silently
// replace the first; a parsed command argument is converted with its members
// in ascending key order, which only decides which of several faults is named.
#include "settings/model.h"

#include <array>
#include <utility>

#include <fmt/core.h>

namespace jorvabel::settings::model {
namespace {

// Value, Error and the pieces every record reader shares.
using namespace support::json;

constexpr std::array<std::string_view, 3> kThemeTexts = {"light", "dark", "system"};
constexpr std::array<std::string_view, 3> kLanguageTexts = {"zh-CN", "en", "system"};
constexpr std::array<std::string_view, 2> kTrayTexts = {"recent", "history"};

// Known keys in declared order; the index is the field number used below.
enum Field {
  kRetentionDays,
  kHistoryLimit,
  kMoveUsedToTop,
  kRestoreBrowsePosition,
  kPreserveSearchConditions,
  kTrimWhitespace,
  kFilePreviewEnabled,
  kLaunchAtLogin,
  kHotkey,
  kTheme,
  kLanguage,
  kTrayClickAction,
  kCheckUpdates,
  kLastUpdateCheck,
  kSkippedUpdateVersion,
  kFieldCount,
};

constexpr std::array<std::string_view, kFieldCount> kKeys = {
    "retention_days",       "history_limit",   "move_used_to_top", "restore_browse_position",
    "preserve_search_conditions", "trim_whitespace", "file_preview_enabled", "launch_at_login",
    "hotkey",               "theme",           "language",         "tray_click_action",
    "check_updates",        "last_update_check", "skipped_update_version",
};

// Tested in this order once the object has been walked.
constexpr std::array<Field, 5> kRequired = {kLaunchAtLogin, kHotkey, kTheme, kLanguage, kCheckUpdates};

// A count: null for none, otherwise a whole number in 0..4294967295.
std::expected<std::optional<std::uint32_t>, Error> read_count(const Value& v) {
  return read_optional_unsigned<std::uint32_t>(v, "u32");
}

// An enumeration: one of its texts, or an object whose single member has
// such a text as key and null as value.
template <class E, std::size_t N>
std::expected<E, Error> read_enum(const Value& v, const std::array<std::string_view, N>& texts, std::string_view name) {
  const auto* members = v.object();
  if (members == nullptr) return read_enum_text<E>(v, texts, name);
  if (members->size() != 1) {
    return std::unexpected(error_at(v, fmt::format("invalid value: map of {} members, expected {} as a string or a "
                                                   "map with a single key",
                                                   members->size(), name)));
  }
  const auto& [key, inner] = members->front();
  auto e = enum_from_text<E>(texts, key);
  if (!e) return std::unexpected(unknown_variant(v, key, texts));
  if (!inner.is_null()) return std::unexpected(invalid_type(inner, "unit variant"));
  return *e;
}

std::expected<void, Error> read_field(Settings& s, Field field, const Value& v) {
  switch (field) {
    case kRetentionDays: return assign(s.retention_days, read_count(v));
    case kHistoryLimit: return assign(s.history_limit, read_count(v));
    case kMoveUsedToTop: return assign(s.move_used_to_top, read_bool(v));
    case kRestoreBrowsePosition: return assign(s.restore_browse_position, read_bool(v));
    case kPreserveSearchConditions: return assign(s.preserve_search_conditions, read_bool(v));
    case kTrimWhitespace: return assign(s.trim_whitespace, read_bool(v));
    case kFilePreviewEnabled: return assign(s.file_preview_enabled, read_bool(v));
    case kLaunchAtLogin: return assign(s.launch_at_login, read_bool(v));
    case kHotkey: return assign(s.hotkey, read_string(v));
    case kTheme: return assign(s.theme, read_enum<Theme>(v, kThemeTexts, "enum Theme"));
    case kLanguage: return assign(s.language, read_enum<LanguagePreference>(v, kLanguageTexts, "enum LanguagePreference"));
    case kTrayClickAction: return assign(s.tray_click_action, read_enum<TrayClickAction>(v, kTrayTexts, "enum TrayClickAction"));
    case kCheckUpdates: return assign(s.check_updates, read_bool(v));
    case kLastUpdateCheck: return assign(s.last_update_check, read_optional_string(v));
    case kSkippedUpdateVersion: return assign(s.skipped_update_version, read_optional_string(v));
    case kFieldCount: break;
  }
  return {};
}

std::expected<Settings, Error> read_record(const Value& value) {
  const auto* members = value.object();
  if (members == nullptr) return std::unexpected(invalid_type(value, "struct Settings"));
  // Keys that may be missing take the defaults' values, which are exactly
  // the values a reader puts in for an absent key.
  Settings s = Settings::defaults();
  auto seen = read_members(
      *members, kKeys, [&](std::size_t field, const Value& member) { return read_field(s, static_cast<Field>(field), member); },
      [&](const std::string& key, const Value& member) {
        s.extra.insert_or_assign(key, support::json::sorted(member));
      });
  if (!seen) return std::unexpected(std::move(seen.error()));
  for (Field field : kRequired) {
    if (!(*seen)[field]) return std::unexpected(error_at(value, fmt::format("missing field `{}`", kKeys[field])));
  }
  return s;
}

}  // namespace

std::string_view to_text(Theme theme) { return kThemeTexts[static_cast<std::size_t>(theme)]; }
std::string_view to_text(LanguagePreference language) { return kLanguageTexts[static_cast<std::size_t>(language)]; }
std::string_view to_text(TrayClickAction action) { return kTrayTexts[static_cast<std::size_t>(action)]; }

Settings Settings::defaults() { return Settings{}; }

void write_json(std::string& out, const Settings& s) {
  // Every known key is written, in declared order; none becomes null.
  ObjectWriter object(out);
  object.optional_number(kKeys[kRetentionDays], s.retention_days);
  object.optional_number(kKeys[kHistoryLimit], s.history_limit);
  object.boolean(kKeys[kMoveUsedToTop], s.move_used_to_top);
  object.boolean(kKeys[kRestoreBrowsePosition], s.restore_browse_position);
  object.boolean(kKeys[kPreserveSearchConditions], s.preserve_search_conditions);
  object.boolean(kKeys[kTrimWhitespace], s.trim_whitespace);
  object.boolean(kKeys[kFilePreviewEnabled], s.file_preview_enabled);
  object.boolean(kKeys[kLaunchAtLogin], s.launch_at_login);
  object.string(kKeys[kHotkey], s.hotkey);
  object.string(kKeys[kTheme], to_text(s.theme));
  object.string(kKeys[kLanguage], to_text(s.language));
  object.string(kKeys[kTrayClickAction], to_text(s.tray_click_action));
  object.boolean(kKeys[kCheckUpdates], s.check_updates);
  object.optional_string(kKeys[kLastUpdateCheck], s.last_update_check);
  object.optional_string(kKeys[kSkippedUpdateVersion], s.skipped_update_version);
  for (const auto& [name, value] : s.extra) support::json::append_value(object.key(name), value);
  object.finish();
}

std::string to_json(const Settings& settings) {
  std::string out;
  write_json(out, settings);
  return out;
}

std::expected<Settings, Error> read_settings(std::string_view text) {
  auto parsed = support::json::parse(text);
  if (!parsed) return std::unexpected(parsed.error());
  return read_record(*parsed);
}

std::expected<Settings, Error> read_settings(const Value& value) { return read_record(value); }

std::expected<LanguagePreference, Error> read_language_preference(const Value& value) {
  return read_enum<LanguagePreference>(value, kLanguageTexts, "enum LanguagePreference");
}

}  // namespace jorvabel::settings::model
