/*
 * Builds the texts with which a call is refused and finds a call's arguments by key, for the input
 * handling in the row templates.
 */
#include "commands/row.h"

namespace jorvabel::commands {

std::string missing_key_text(std::string_view command, std::string_view key) {
  // The key and the command each appear twice: key "id" of "get_clip" gives "invalid args `id` for
  // command `get_clip`: command get_clip missing required key id".
  return fmt::format("invalid args `{}` for command `{}`: command {} missing required key {}", key, command, command,
                     key);
}

std::string invalid_arg_text(std::string_view command, std::string_view key, std::string_view reader_message) {
  return fmt::format("invalid args `{}` for command `{}`: {}", key, command, reader_message);
}

std::string missing_state_text(std::string_view command, std::string_view input) {
  return fmt::format("state not managed for field `{}` on command `{}`: the state has not been registered", input,
                     command);
}

std::string not_found_text(std::string_view command) { return fmt::format("Command {} not found", command); }

namespace detail {

const support::json::Value* find_arg(const Call& call, std::string_view key) {
  const auto* object = call.args.object();
  // With arguments that are not an object, a required argument is reported as missing and an
  // optional one counts as absent.
  if (object == nullptr) return nullptr;
  // When a key is repeated, the last one wins.
  return support::json::last_member(*object, key);
}

}  // namespace detail

}  // namespace jorvabel::commands
