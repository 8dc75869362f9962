/*
 * Checks argument counts, opens the store and reads standard input on behalf of the subcommands.
 * The helpers keep no state between calls.
 */
#include "tools/store-tool/command.h"

#include <filesystem>
#include <iostream>
#include <iterator>

#include <fmt/format.h>

#include "storage/database/database.h"

namespace jorvabel::tools {

error::Result<void> check_usage(const Command& command, std::span<const std::string_view> args) {
  if (args.size() < command.min_args || args.size() > command.max_args) {
    return std::unexpected(error::AppError::validation(fmt::format("usage: {}", command.usage)));
  }
  return {};
}

error::Result<std::shared_ptr<storage::database::Database>> open_database(std::string_view path) {
  return storage::database::Database::open(std::filesystem::path(path));
}

std::string read_stdin() {
  // The stream buffer is read byte by byte without skipping whitespace, so spaces and newlines
  // reach the caller; empty input gives an empty string.
  return std::string(std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>());
}

}  // namespace jorvabel::tools
