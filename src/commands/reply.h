// What a command answers: a JSON result, or an error value. Both are carried
// as compact JSON text, exactly as the page receives them.
#pragma once

#include <concepts>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

#include "error/app_error.h"
#include "settings/model.h"
#include "support/json.h"

namespace jorvabel::commands {

struct Reply {
  bool ok = true;
  std::string json = "null";  // the result, or the error value

  static Reply value(std::string json_text) { return {true, std::move(json_text)}; }
  static Reply null() { return {true, "null"}; }
  // {"code": ...}; writes the "IPC error" line, as every AppError answer does.
  static Reply app_error(const error::AppError& e);
  // A bare JSON string: the update-download commands' errors and the shell's
  // own rejections (neither writes a log line).
  static Reply text_error(std::string_view text);
};

// JSON text of a result. Records with an ADL-visible
// `write_json(std::string&, const T&)` (the history and settings records)
// need no overload here; other types add one beside their own JSON form.
inline std::string to_json_text(std::nullptr_t) { return "null"; }
inline std::string to_json_text(bool b) { return b ? "true" : "false"; }
template <std::unsigned_integral T>
  requires(!std::same_as<T, bool>)
std::string to_json_text(T n) {
  return std::to_string(n);
}
std::string to_json_text(std::string_view text);
inline std::string to_json_text(const std::string& text) { return to_json_text(std::string_view(text)); }
inline std::string to_json_text(const char* text) { return to_json_text(std::string_view(text)); }
template <class T>
std::string to_json_text(const std::optional<T>& value) {
  return value ? to_json_text(*value) : "null";
}
template <class T>
  requires requires(std::string& out, const T& v) { write_json(out, v); }
std::string to_json_text(const T& value) {
  std::string out;
  write_json(out, value);
  return out;
}

// The answer to a body's outcome: its JSON form, or the AppError's answer.
template <class T>
Reply reply(const error::Result<T>& outcome) {
  if (!outcome) return Reply::app_error(outcome.error());
  if constexpr (std::is_void_v<T>) {
    return Reply::null();
  } else {
    return Reply::value(to_json_text(*outcome));
  }
}

}  // namespace jorvabel::commands
