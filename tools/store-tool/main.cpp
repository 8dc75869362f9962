// store-tool: a developer's window onto the store. Results go to standard
// output; on failure it exits 1, prints only the error code on standard
// output and the error's message on standard error.
#include <algorithm>
#include <cstdio>
#include <iostream>
#include <map>
#include <string>
#include <vector>

#include "tools/store-tool/command.h"

namespace jorvabel::tools {
namespace {

std::map<std::string_view, Command>& registry() {
  static std::map<std::string_view, Command> commands;
  return commands;
}

void print_usage() {
  std::cerr << "usage: store-tool COMMAND [ARGS...]\n";
  for (const auto& [name, command] : registry()) std::cerr << "  store-tool " << command.usage << "\n";
}

error::Result<std::string> run_command(const Command& command, std::span<const std::string_view> args) {
  if (auto usage = check_usage(command, args); !usage) return std::unexpected(usage.error());
  return command.run(args);
}

}  // namespace

bool register_command(Command command) {
  registry().emplace(command.name, std::move(command));
  return true;
}

}  // namespace jorvabel::tools

int main(int argc, char** argv) {
  using namespace jorvabel::tools;
  auto it = argc < 2 ? registry().end() : registry().find(argv[1]);
  if (it == registry().end()) {
    std::cout << "VALIDATION_ERROR\n";
    if (argc >= 2) std::cerr << "unknown command: " << argv[1] << "\n";
    print_usage();
    return 1;
  }
  const Command& command = it->second;
  std::vector<std::string_view> args(argv + 2, argv + argc);
  auto result = run_command(command, args);
  if (!result) {
    std::cout << result.error().code() << "\n";
    std::cerr << result.error().message() << "\n";
    return 1;
  }
  std::cout << *result << "\n";
  return 0;
}
