#include "commands/reply.h"

#include "support/log.h"

namespace jorvabel::commands {

Reply Reply::app_error(const error::AppError& e) {
  // Every error that reaches a page leaves exactly one line behind.
  support::log::error(error::AppError::kIpcLogTarget, "{}", e.ipc_log_message());
  return {false, support::json::write(e.to_ipc_error())};
}

Reply Reply::text_error(std::string_view text) { return {false, to_json_text(text)}; }

std::string to_json_text(std::string_view text) {
  std::string out;
  support::json::append_string(out, text);
  return out;
}

}  // namespace jorvabel::commands
