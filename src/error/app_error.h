// The one error type of the back end. Every fallible operation returns
// std::expected<T, AppError>; only the code ever reaches the front end, the
// display text only the log.
#pragma once

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <system_error>
#include <type_traits>
#include <utility>
#include <variant>

#include <fmt/format.h>

#include "support/json.h"

struct sqlite3;

namespace jorvabel::error {

class AppError {
 public:
  // Variants in declared order; the order is part of the debug form only.
  enum class Kind : std::uint8_t {
    NotFound,
    Validation,
    Storage,
    DatabaseTooNew,
    DatabaseInvalid,
    DatabaseInUse,
    Clipboard,
    Platform,
    Hotkey,
    HotkeyUnavailable,
  };

  static AppError not_found();
  static AppError validation(std::string text);
  static AppError storage(std::string text);
  // `version` is the schema version found in the file, `required` the lowest
  // program schema version the file says can open it.
  static AppError database_too_new(std::uint32_t version, std::uint32_t required);
  static AppError database_invalid(std::string text);
  static AppError database_in_use();
  static AppError clipboard(std::string text);
  static AppError platform(std::string text);
  // `code` must be one of the four "HOTKEY_*" rejection codes (static text).
  static AppError hotkey(std::string_view code);
  static AppError hotkey_unavailable(std::string text);

  // A failed SQLite call: Storage carrying SQLite's own text for the
  // connection's last error (or for `rc` when there is no connection).
  static AppError from_sqlite(sqlite3* db, int rc);
  // A failed system or file-system call: Storage carrying the system's text
  // for the code.
  static AppError from_system(const std::error_code& code);
  // A JSON read or write failure: Storage carrying the JSON error's text.
  static AppError from_json(std::string_view json_error_text);

  Kind kind() const { return kind_; }
  // The carried text of the text-carrying variants; empty for the others.
  const std::string& text() const { return text_; }
  std::uint32_t version() const { return version_; }
  std::uint32_t required() const { return required_; }

  // The upper-case code sent to the front end (for Hotkey, the carried code).
  std::string_view code() const;
  // The English display text, used in log lines.
  std::string message() const;
  // Debug form: the variant name with its carried values.
  std::string debug() const;

  // What a failed command answers the page: {"code": code()}.
  support::json::Value to_ipc_error() const;
  // The line a failed command leaves in the log (commands/reply.h writes it
  // at error level under kIpcLogTarget): "IPC error CODE", for
  // HOTKEY_UNAVAILABLE "IPC error CODE: global-shortcut plugin: TEXT".
  std::string ipc_log_message() const;
  static constexpr std::string_view kIpcLogTarget = "jorvabel_lib::error";

  bool operator==(const AppError&) const = default;

 private:
  AppError(Kind kind, std::string text = {}) : kind_(kind), text_(std::move(text)) {}

  Kind kind_;
  std::string text_;  // carried text; for Hotkey, the code
  std::uint32_t version_ = 0;
  std::uint32_t required_ = 0;
};

// What every fallible operation answers: std::expected with an AppError,
// marked [[nodiscard]] so that a dropped result, and with it a failure that
// nobody looked at, does not compile (warnings are errors).
template <class T>
class [[nodiscard]] Result : public std::expected<T, AppError> {
  using Base = std::expected<T, AppError>;

 public:
  using Base::Base;
  // From the plain form, as and_then/transform and the like answer it.
  Result(Base base) : Base(std::move(base)) {}

  // std::expected's comparisons (with a result, a value or an unexpected),
  // declared on this type so that a Result operand is an exact match and
  // never leaves a choice between std::expected's own overloads.
  template <class U>
  friend bool operator==(const Result& a, const U& b) {
    if constexpr (std::is_base_of_v<Base, U>) {
      return static_cast<const Base&>(a) == static_cast<const Base&>(b);
    } else {
      return static_cast<const Base&>(a) == b;
    }
  }
};

}  // namespace jorvabel::error

// "{}" of an AppError writes its display text, as log lines show it.
template <>
struct fmt::formatter<jorvabel::error::AppError> : fmt::formatter<std::string_view> {
  template <class FormatContext>
  auto format(const jorvabel::error::AppError& e, FormatContext& ctx) const {
    return fmt::formatter<std::string_view>::format(e.message(), ctx);
  }
};
