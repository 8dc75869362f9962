// store-tool subcommands register themselves here, one file each, and share
// the helpers below.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "error/app_error.h"

namespace jorvabel::storage::database {
class Database;
}

namespace jorvabel::tools {

// A subcommand gets its own arguments (after the subcommand name) and answers
// the text to print on standard output (a trailing newline is added), or the
// error whose code is printed instead.
using CommandFn = std::function<error::Result<std::string>(std::span<const std::string_view> args)>;

struct Command {
  std::string_view name;
  std::string_view usage;  // "hotkey CHORD"
  // How many arguments `run` takes, both bounds included.
  std::size_t min_args;
  std::size_t max_args;
  CommandFn run;
};

// Adds a subcommand at static-initialisation time; see REGISTER_COMMAND.
bool register_command(Command command);

// A Validation error "usage: <usage>" unless `args` holds from min_args to
// max_args arguments. Checked before `run` is called, so a command may read
// its first min_args arguments without counting them.
error::Result<void> check_usage(const Command& command, std::span<const std::string_view> args);

// Opens the store at `path`, creating or migrating it as the program does
// at start-up; fails with the store's own error.
error::Result<std::shared_ptr<storage::database::Database>> open_database(std::string_view path);

// Reads all of standard input.
std::string read_stdin();

}  // namespace jorvabel::tools

#define JORVABEL_CONCAT_INNER(a, b) a##b
#define JORVABEL_CONCAT(a, b) JORVABEL_CONCAT_INNER(a, b)
// REGISTER_COMMAND(name, usage, min_args, max_args, fn)
#define REGISTER_COMMAND(name, usage, min_args, max_args, fn)                  \
  static const bool JORVABEL_CONCAT(registered_, __LINE__) =                   \
      ::jorvabel::tools::register_command({name, usage, min_args, max_args, fn})
