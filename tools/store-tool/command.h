// store-tool's subcommands (their table is in main.cpp) and the helpers they
// share.
#pragma once

#include <cstddef>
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
using CommandFn = error::Result<std::string> (*)(std::span<const std::string_view> args);

struct Command {
  std::string_view name;
  std::string_view usage;  // "hotkey CHORD"
  // How many arguments `run` takes, both bounds included.
  std::size_t min_args;
  std::size_t max_args;
  CommandFn run;
};

// The subcommands, one file each (<name>_cmd.cpp); main.cpp lists them.
error::Result<std::string> run_candidates(std::span<const std::string_view> args);
error::Result<std::string> run_capture(std::span<const std::string_view> args);
error::Result<std::string> run_clip_page(std::span<const std::string_view> args);
error::Result<std::string> run_facets(std::span<const std::string_view> args);
error::Result<std::string> run_get(std::span<const std::string_view> args);
error::Result<std::string> run_hold(std::span<const std::string_view> args);
error::Result<std::string> run_hotkey(std::span<const std::string_view> args);
error::Result<std::string> run_open(std::span<const std::string_view> args);
error::Result<std::string> run_query(std::span<const std::string_view> args);
error::Result<std::string> run_settings_get(std::span<const std::string_view> args);
error::Result<std::string> run_settings_normalize(std::span<const std::string_view> args);
error::Result<std::string> run_settings_record_check(std::span<const std::string_view> args);
error::Result<std::string> run_settings_set_language(std::span<const std::string_view> args);
error::Result<std::string> run_settings_skip(std::span<const std::string_view> args);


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
