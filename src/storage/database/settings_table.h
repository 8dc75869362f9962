// Typed access to the settings table: whole records as compact JSON text,
// one row a key. These are free templates over the record type, defined here
// where they are declared; they turn records into text and back around the
// text-level methods of Database (settings_table.cpp), so the connection is
// held only for the SQL itself.
#pragma once

#include <concepts>
#include <expected>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include "error/app_error.h"
#include "storage/database/database.h"
#include "support/json.h"

namespace jorvabel::storage::database {

// What a record stored in the settings table supplies, beside its own type
// (found by argument-dependent lookup, so storage knows no record type):
//   std::string to_json(const Record&)                       compact JSON text, cannot fail
//   std::expected<Record, support::json::Error>
//       read_json(std::type_identity<Record>, std::string_view)   the reader of that text
// and, for update_setting only,
//   static Record Record::defaults()                         the record when none is stored
template <class Record>
concept SettingRecord = requires(const Record& record, std::string_view text) {
  { to_json(record) } -> std::convertible_to<std::string>;
  { read_json(std::type_identity<Record>{}, text) } -> std::same_as<std::expected<Record, support::json::Error>>;
};

// The record stored under `key`; none when no row has it. Text the record's
// reader refuses is Storage with the reader's text; the row stays as it is.
// The text is parsed after the connection mutex is released.
template <SettingRecord Record>
error::Result<std::optional<Record>> get_setting(Database& db, std::string_view key) {
  auto text = db.get_setting_text(key);
  if (!text) return std::unexpected(std::move(text.error()));
  if (!*text) return std::optional<Record>();
  auto record = read_json(std::type_identity<Record>{}, **text);
  if (!record) return std::unexpected(error::AppError::from_json(record.error().text()));
  return std::optional<Record>(std::move(*record));
}

// Inserts or replaces the row in SQLite's automatic transaction.
template <SettingRecord Record>
error::Result<void> set_setting(Database& db, std::string_view key, const Record& record) {
  return db.set_setting_text(key, to_json(record));
}

// Read-modify-write in one "BEGIN IMMEDIATE" transaction: the stored record
// (Record::defaults() when absent) gets `change` (void(Record&), cannot fail)
// and is written back. Answers the record as written. The stored text is
// parsed inside the transaction and a text the reader refuses rolls back, so
// an unreadable row is never replaced by defaults here; on any failure the
// row is unchanged and no transaction stays open.
template <SettingRecord Record, class Change>
  requires requires { { Record::defaults() } -> std::same_as<Record>; }
error::Result<Record> update_setting(Database& db, std::string_view key, Change&& change) {
  std::optional<Record> written;
  auto rewrite = [&](const std::optional<std::string>& stored) -> error::Result<std::string> {
    Record record = Record::defaults();
    if (stored) {
      auto read = read_json(std::type_identity<Record>{}, *stored);
      if (!read) return std::unexpected(error::AppError::from_json(read.error().text()));
      record = std::move(*read);
    }
    std::invoke(change, record);
    std::string text = to_json(record);
    written = std::move(record);
    return text;
  };
  if (auto done = db.update_setting_text(key, rewrite); !done) return std::unexpected(std::move(done.error()));
  return std::move(*written);
}

}  // namespace jorvabel::storage::database
