/*
 * Looks a call up by name and runs its handler at once or on a worker, turning anything thrown
 * into an error reply so the page still gets its answer.
 */
#include "commands/dispatch.h"

#include <exception>

#include "runtime/panic.h"

namespace jorvabel::commands {

void CommandTable::add(Row row) {
  if (find(row.name) != nullptr) return;
  rows_.push_back(std::move(row));
}

// The pointer leads into rows_, so a later add can leave it dangling; the table must be complete
// before calls are dispatched.
const Row* CommandTable::find(std::string_view name) const {
  for (const auto& row : rows_)
    if (row.name == name) return &row;
  return nullptr;
}

namespace {

Reply run_row(runtime::App& app, const Row& row, const Call& call) {
  try {
    return row.handler(app, call);
  } catch (...) {
    auto message = runtime::log_panic(std::current_exception());
    return Reply::app_error(error::AppError::platform("task panicked: " + message));
  }
}

}  // namespace

bool dispatch_command(runtime::App& app, const CommandTable& table, Call call, Responder respond) {
  const Row* row = table.find(call.name);
  if (row == nullptr) return false;
  if (row->mode == Mode::Sync) {
    respond(run_row(app, *row, call));
    return true;
  }
  // The row lives in the table, which outlives every call.
  bool started = app.runtime().spawn([&app, row, call = std::move(call), respond]() mutable {
    respond(run_row(app, *row, call));
  });
  // The task got a copy of respond, so this one still works when spawn refuses.
  if (!started) respond(Reply::app_error(error::AppError::platform("task was cancelled")));
  return true;
}

}  // namespace jorvabel::commands
