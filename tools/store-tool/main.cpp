// store-tool: a developer's window onto the store. Results go to standard
// output; on failure it exits 1, prints only the error code on standard
// output and the error's message on standard error.
#include <algorithm>
#include <array>
#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

#include "tools/store-tool/command.h"

namespace jorvabel::tools {
namespace {

// Every subcommand, in name order (the order the usage text lists them).
constexpr std::array kCommands = {
    Command{"candidates", "candidates DB CUTOFF KEEP", 3, 3, run_candidates},
    Command{"capture", "capture DB < clip.json", 1, 1, run_capture},
    Command{"clip-page", "clip-page DB ID PAGE_SIZE", 3, 3, run_clip_page},
    Command{"facets", "facets DB JSON [SOURCE_QUERY]", 2, 3, run_facets},
    Command{"get", "get DB ID", 2, 2, run_get},
    Command{"hold", "hold DB SECONDS", 2, 2, run_hold},
    Command{"hotkey", "hotkey CHORD", 1, 1, run_hotkey},
    Command{"open", "open DB", 1, 1, run_open},
    Command{"query", "query DB JSON", 2, 2, run_query},
    Command{"settings-get", "settings-get DB", 1, 1, run_settings_get},
    Command{"settings-normalize", "settings-normalize < RECORD", 0, 0, run_settings_normalize},
    Command{"settings-record-check", "settings-record-check DB", 1, 1, run_settings_record_check},
    Command{"settings-set-language", "settings-set-language DB LANG", 2, 2, run_settings_set_language},
    Command{"settings-skip", "settings-skip DB VERSION", 2, 2, run_settings_skip},
};

// Finds an exact, case-sensitive match on the name, or gives null. The pointer leads into
// kCommands, which lasts as long as the program, so the caller may keep it.
const Command* find_command(std::string_view name) {
  auto it = std::ranges::find(kCommands, name, &Command::name);
  return it == kCommands.end() ? nullptr : &*it;
}

// Writes to standard error, so that standard output holds nothing but the error code.
void print_usage() {
  std::cerr << "usage: store-tool COMMAND [ARGS...]\n";
  for (const Command& command : kCommands) std::cerr << "  store-tool " << command.usage << "\n";
}

// The count has to be checked before `run`, because the subcommands index `args` without looking
// at its size.
error::Result<std::string> run_command(const Command& command, std::span<const std::string_view> args) {
  if (auto usage = check_usage(command, args); !usage) return std::unexpected(usage.error());
  return command.run(args);
}

}  // namespace
}  // namespace jorvabel::tools

int main(int argc, char** argv) {
  using namespace jorvabel::tools;
  // argv[1] is read only when it exists; a call without a subcommand takes the same path as an
  // unknown name, but prints just the usage.
  const Command* command = argc < 2 ? nullptr : find_command(argv[1]);
  if (!command) {
    std::cout << "VALIDATION_ERROR\n";
    if (argc >= 2) std::cerr << "unknown command: " << argv[1] << "\n";
    print_usage();
    return 1;
  }
  // argc is at least 2 here, so the range is valid: "store-tool open" gives no arguments, which
  // check_usage refuses, and "store-tool get a.db 7" gives "a.db" and "7". The views point into
  // argv, which outlives the command.
  std::vector<std::string_view> args(argv + 2, argv + argc);
  auto result = run_command(*command, args);
  if (!result) {
    std::cout << result.error().code() << "\n";
    std::cerr << result.error().message() << "\n";
    return 1;
  }
  std::cout << *result << "\n";
  return 0;
}
