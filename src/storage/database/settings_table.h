// The typed settings-table operations of Database: templates over the record
// type that turn records into text and back around the text-level methods
// (settings_table.cpp). A record type takes part by specialising
// SettingRecord; the settings record's specialisation stands below.
#pragma once

#include <expected>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "error/app_error.h"
#include "settings/model.h"
#include "storage/database/database.h"
#include "support/json.h"

namespace jorvabel::storage::database {

// What a record stored in the settings table provides:
//   static std::string write(const Record&);        compact JSON text, cannot fail
//   static std::expected<Record, support::json::Error> read(std::string_view);
//   static Record defaults();                       the record when none is stored
//                                                   (needed by update_setting only)
template <class Record>
struct SettingRecord;

template <>
struct SettingRecord<settings::model::Settings> {
  static std::string write(const settings::model::Settings& s) { return settings::model::to_json_text(s); }
  static std::expected<settings::model::Settings, support::json::Error> read(std::string_view text) {
    return settings::model::from_json_text(text);
  }
  static settings::model::Settings defaults() { return settings::model::Settings::defaults(); }
};

// The text is parsed after the connection mutex is released.
template <class Record>
error::Result<std::optional<Record>> Database::get_setting(std::string_view key) {
  auto text = get_setting_text(key);
  if (!text) return std::unexpected(std::move(text.error()));
  if (!*text) return std::optional<Record>();
  auto record = SettingRecord<Record>::read(**text);
  if (!record) return std::unexpected(error::AppError::from_json(record.error().text()));
  return std::optional<Record>(std::move(*record));
}

template <class Record>
error::Result<void> Database::set_setting(std::string_view key, const Record& record) {
  return set_setting_text(key, SettingRecord<Record>::write(record));
}

// The stored text is parsed inside the transaction; a text the reader refuses
// rolls back, so an unreadable row is never replaced by defaults here.
template <class Record, class Change>
error::Result<Record> Database::update_setting(std::string_view key, Change&& change) {
  std::optional<Record> written;
  auto rewrite = [&](const std::optional<std::string>& stored) -> error::Result<std::string> {
    Record record = SettingRecord<Record>::defaults();
    if (stored) {
      auto read = SettingRecord<Record>::read(*stored);
      if (!read) return std::unexpected(error::AppError::from_json(read.error().text()));
      record = std::move(*read);
    }
    std::invoke(change, record);
    std::string text = SettingRecord<Record>::write(record);
    written = std::move(record);
    return text;
  };
  if (auto done = update_setting_text(key, rewrite); !done) return std::unexpected(std::move(done.error()));
  return std::move(*written);
}

}  // namespace jorvabel::storage::database
