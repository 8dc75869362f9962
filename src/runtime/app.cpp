/*
 * Passes events, posted jobs and the exit request on to the platform, wrapping each posted job so
 * that an exception in it does not reach the main loop.
 */
#include "runtime/app.h"

#include "runtime/panic.h"

namespace jorvabel::runtime {

App::App(platform::Platform platform, std::vector<std::string> args)
    : platform_(std::move(platform)), args_(std::move(args)) {}

// Runtime's own destructor calls shutdown again, which then finds no threads left to join.
App::~App() { runtime_.shutdown(); }

error::Result<void> App::emit(std::string_view name, std::string_view payload_json) {
  return platform_.events->deliver(name, payload_json);
}

bool App::is_main_thread() const { return platform_.main_loop->is_main_thread(); }

error::Result<void> App::post(std::function<void()> job) {
  return platform_.main_loop->post([job = std::move(job)] { run_guarded(job); });
}

void App::exit(int status) { platform_.main_loop->quit(status); }

}  // namespace jorvabel::runtime
