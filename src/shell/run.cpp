/*
 * Carries the process from its arguments to its exit status. Logging comes first, then the App,
 * then the instance guard, so that a second launch can hand over before any of `setup` runs. After
 * that the main loop holds control until it ends, and update work is stopped before the exit hook.
 * A missing instance folder costs only the guard, while a failed acquire or setup ends the run
 * with 1.
 */
#include "shell/run.h"

#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <variant>

#include "commands/updater/download.h"
#include "runtime/identity.h"
#include "shell/instance_dir.h"
#include "shell/log_file.h"
#include "shell/second_instance.h"
#include "shell/setup.h"
#include "shell/single_instance.h"
#include "support/log.h"

namespace jorvabel::shell {

namespace {

constexpr std::string_view kTarget = "jorvabel_lib";

// The log file in the per-user log directory, then standard error.
void install_logging(const platform::Directories& directories) {
  std::vector<std::shared_ptr<support::log::Sink>> sinks;
  // Kept until the sinks are set, so the warning goes through the sinks just installed.
  std::optional<std::string> problem;
  if (auto dir = directories.log_dir(); !dir) {
    problem = dir.error().text();
  } else if (auto file = LogFileSink::open(*dir, fmt::format("{}.log", runtime::identity::kProductName)); !file) {
    problem = file.error().text();
  } else {
    sinks.push_back(*file);
  }
  sinks.push_back(support::log::stderr_sink());
  support::log::set_sinks(std::move(sinks));
  if (problem) support::log::warn(kTarget, "logging to standard error only: {}", *problem);
}

}  // namespace

int run(platform::Platform platform, std::vector<std::string> args, RunHooks hooks) {
  install_logging(*platform.directories);
  auto app = std::make_unique<runtime::App>(std::move(platform), args);

  // Declared after `app`, so it is destroyed first on every return; the callback's raw pointer
  // relies on that order. Declared outside the branch, it holds the guard until `run` returns.
  std::unique_ptr<SingleInstance> instance;
  auto dir = instance_dir({std::getenv("XDG_RUNTIME_DIR"), std::getenv("TMPDIR"), ::geteuid()}, runtime::identity::kIdentifier);
  if (!dir) {
    support::log::warn(kTarget, "running without the single-instance guard: {}", dir.error().text());
  } else {
    runtime::App* handle = app.get();
    auto acquired = SingleInstance::acquire(*dir, runtime::identity::kIdentifier, args,
                                            [handle](std::vector<std::string> second, std::string) {
                                              on_second_instance(*handle, second);
                                            });
    if (!acquired) {
      support::log::error(kTarget, "single instance: {}", acquired.error().text());
      return 1;
    }
    // The running instance has the arguments now, so this process leaves without setup or hooks.
    if (std::holds_alternative<SingleInstance::HandedOver>(*acquired)) return 0;
    instance = std::move(std::get<SingleInstance::Primary>(*acquired).instance);
  }

  // Success here also covers start-up failure mode, in which the loop still runs to serve the
  // failure window.
  if (auto started = setup(*app); !started) {
    support::log::error(kTarget, "{}", started.error());
    return 1;
  }
  if (hooks.on_ready) hooks.on_ready(*app);
  int status = app->platform().main_loop->run();
  // Comes before the exit hook because that hook may end the process and never return.
  commands::updater::stop_update_work(*app);
  if (hooks.on_exit) hooks.on_exit(*app, status);
  return status;
}

}  // namespace jorvabel::shell
