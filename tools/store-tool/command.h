// store-tool subcommands register themselves here, one file each.
#pragma once

#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "error/app_error.h"

namespace jorvabel::tools {

// A subcommand gets its own arguments (after the subcommand name) and answers
// the text to print on standard output (a trailing newline is added), or the
// error whose code is printed instead.
using CommandFn = std::function<error::Result<std::string>(std::span<const std::string_view> args)>;

struct Command {
  std::string_view name;
  std::string_view usage;  // "hotkey CHORD"
  CommandFn run;
};

// Adds a subcommand at static-initialisation time; see REGISTER_COMMAND.
bool register_command(Command command);

// Reads all of standard input.
std::string read_stdin();

}  // namespace jorvabel::tools

#define JORVABEL_CONCAT_INNER(a, b) a##b
#define JORVABEL_CONCAT(a, b) JORVABEL_CONCAT_INNER(a, b)
#define REGISTER_COMMAND(name, usage, fn) \
  static const bool JORVABEL_CONCAT(registered_, __LINE__) = ::jorvabel::tools::register_command({name, usage, fn})
