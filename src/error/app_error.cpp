/*
 * Creates errors through named factories and renders them for three audiences. Factories fix the
 * kind and store either a text or the two version numbers; the from_ functions turn library
 * failures into Storage errors. The code and its JSON form go to the page, the message and debug
 * forms are for people, and the IPC log line is built on the code. Each rendering switches over
 * the kind, so a new kind needs a case in code(), message() and debug().
 */
#include "error/app_error.h"

#include <fmt/format.h>
#include <sqlite3.h>


namespace jorvabel::error {
namespace {


// Quotes a carried text for the debug form, escaping what would make the
// form ambiguous.
std::string debug_quoted(std::string_view text) {
  std::string out = "\"";
  for (char c : text) {
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        // The cast matters where char is signed: a UTF-8 byte such as 0xE9 would otherwise be
        // negative and pass for a control character. Bytes from 0x20 up are copied as they are, so
        // non-ASCII text stays readable.
        if (static_cast<unsigned char>(c) < 0x20) {
          out += fmt::format("\\u{{{:x}}}", static_cast<unsigned>(c));
        } else {
          out += c;
        }
    }
  }
  out += '"';
  return out;
}

}  // namespace

AppError AppError::not_found() { return AppError(Kind::NotFound); }
AppError AppError::validation(std::string text) { return AppError(Kind::Validation, std::move(text)); }
AppError AppError::storage(std::string text) { return AppError(Kind::Storage, std::move(text)); }

// The numbers go into their own fields and the text stays empty; message() and debug() read them
// from there.
AppError AppError::database_too_new(std::uint32_t version, std::uint32_t required) {
  AppError e(Kind::DatabaseTooNew);
  e.version_ = version;
  e.required_ = required;
  return e;
}

AppError AppError::database_invalid(std::string text) { return AppError(Kind::DatabaseInvalid, std::move(text)); }
AppError AppError::database_in_use() { return AppError(Kind::DatabaseInUse); }
AppError AppError::clipboard(std::string text) { return AppError(Kind::Clipboard, std::move(text)); }
AppError AppError::platform(std::string text) { return AppError(Kind::Platform, std::move(text)); }
AppError AppError::hotkey(std::string_view code) { return AppError(Kind::Hotkey, std::string(code)); }
AppError AppError::hotkey_unavailable(std::string text) {
  return AppError(Kind::HotkeyUnavailable, std::move(text));
}

// `rc` is used only when the connection is absent or reports no error. SQLite owns the message
// buffer and may overwrite it on the next call with that connection, so the text is copied into
// the error straight away.
AppError AppError::from_sqlite(sqlite3* db, int rc) {
  // The connection's message describes its most recent failure; when that
  // has already been reset (it reads "not an error") or there is no
  // connection, the text for the result code is the best there is.
  if (db != nullptr && sqlite3_errcode(db) != SQLITE_OK) return storage(sqlite3_errmsg(db));
  // For SQLITE_BUSY, for example, this gives "database is locked".
  return storage(sqlite3_errstr(rc));
}

AppError AppError::from_system(const std::error_code& code) { return storage(code.message()); }

// Copies the view, so the caller's buffer need not outlive the error.
AppError AppError::from_json(std::string_view json_error_text) { return storage(std::string(json_error_text)); }

std::string_view AppError::code() const {
  switch (kind_) {
    case Kind::NotFound: return "NOT_FOUND";
    case Kind::Validation: return "VALIDATION_ERROR";
    case Kind::Storage: return "STORAGE_ERROR";
    case Kind::DatabaseTooNew: return "DATABASE_TOO_NEW";
    case Kind::DatabaseInvalid: return "DATABASE_INVALID";
    case Kind::DatabaseInUse: return "DATABASE_IN_USE";
    case Kind::Clipboard: return "CLIPBOARD_ERROR";
    case Kind::Platform: return "PLATFORM_ERROR";
    // This view points into the error's own string, unlike the literals of the other kinds, so it
    // must not be used after the error is destroyed or assigned to.
    case Kind::Hotkey: return text_;
    case Kind::HotkeyUnavailable: return "HOTKEY_UNAVAILABLE";
  }
  // Reached only if the kind holds a value outside the enumeration; such an error is reported as a
  // storage failure.
  return "STORAGE_ERROR";
}

std::string AppError::message() const {
  switch (kind_) {
    case Kind::NotFound: return "The requested item was not found";
    case Kind::Validation: return fmt::format("The request is invalid: {}", text_);
    case Kind::Storage: return fmt::format("Storage operation failed: {}", text_);
    case Kind::DatabaseTooNew:
      return fmt::format(
          "Database schema {} requires storage version {} or newer; upgrade Jorvabel. Your data has been preserved.",
          version_, required_);
    case Kind::DatabaseInvalid:
      return fmt::format("Database structure is not supported: {}. Your data has been preserved.", text_);
    case Kind::DatabaseInUse: return "The database is in use by another Jorvabel instance. Close it and try again.";
    case Kind::Clipboard: return fmt::format("Clipboard operation failed: {}", text_);
    case Kind::Platform: return fmt::format("Platform integration failed: {}", text_);
    // The carried rejection code is left out here; code() and debug() show it.
    case Kind::Hotkey: return "Hotkey validation failed";
    case Kind::HotkeyUnavailable: return fmt::format("Hotkey unavailable: {}", text_);
  }
  return {};
}

std::string AppError::debug() const {
  switch (kind_) {
    case Kind::NotFound: return "NotFound";
    case Kind::Validation: return fmt::format("Validation({})", debug_quoted(text_));
    case Kind::Storage: return fmt::format("Storage({})", debug_quoted(text_));
    // With version 9 and required 7 this reads "DatabaseTooNew { version: 9, required: 7 }".
    case Kind::DatabaseTooNew: return fmt::format("DatabaseTooNew {{ version: {}, required: {} }}", version_, required_);
    case Kind::DatabaseInvalid: return fmt::format("DatabaseInvalid({})", debug_quoted(text_));
    case Kind::DatabaseInUse: return "DatabaseInUse";
    case Kind::Clipboard: return fmt::format("Clipboard({})", debug_quoted(text_));
    case Kind::Platform: return fmt::format("Platform({})", debug_quoted(text_));
    case Kind::Hotkey: return fmt::format("Hotkey({})", debug_quoted(text_));
    case Kind::HotkeyUnavailable: return fmt::format("HotkeyUnavailable({})", debug_quoted(text_));
  }
  return {};
}

// Only the code goes in; the carried text, which may hold paths or SQLite messages, stays on this
// side.
support::json::Value AppError::to_ipc_error() const {
  return support::json::Object{{"code", support::json::Value(code())}};
}

// HotkeyUnavailable alone adds its text. For the other kinds the line shows just the code, so
// their detail has to be logged through message() or debug().
std::string AppError::ipc_log_message() const {
  if (kind_ == Kind::HotkeyUnavailable) return fmt::format("IPC error {}: global-shortcut plugin: {}", code(), text_);
  return fmt::format("IPC error {}", code());
}

}  // namespace jorvabel::error
