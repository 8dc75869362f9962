// The program's one handler for command calls from the pages.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "commands/row.h"
#include "runtime/app.h"

namespace jorvabel::commands {

class CommandTable {
 public:
  // Adds a row; a name already present is a programming error and replaces nothing.
  void add(Row row);
  // The row whose name equals `name` byte for byte, or null.
  const Row* find(std::string_view name) const;
  const std::vector<Row>& rows() const { return rows_; }

 private:
  std::vector<Row> rows_;
};

// The table of every command whose body exists (commands/table.cpp).
CommandTable build_command_table();

// Answers `call` through `respond` exactly once: a Sync row now, on the
// calling (main) thread; an Async row later, from a worker. Answers false,
// without answering, for a name that is in no row; the caller then answers
// not_found_text(name). A body that panics is answered PLATFORM_ERROR.
bool dispatch_command(runtime::App& app, const CommandTable& table, Call call, Responder respond);

}  // namespace jorvabel::commands
