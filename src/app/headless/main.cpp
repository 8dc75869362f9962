// jorvabel-headless: the program's own run, start-up and dispatcher on the
// in-process platform, driven by JSON lines (docs/headless.md).
#include <cstdio>
#include <algorithm>
#include <cstdlib>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

#include "headless/driver.h"
#include "headless/x11.h"
#include "runtime/executable_path.h"
#include "shell/run.h"
#include "startup/startup_failure.h"

using namespace jorvabel;

int main(int argc, char** argv) {
  std::vector<std::string> args(argv, argv + argc);
  runtime::capture_executable_path(args.empty() ? std::string_view() : std::string_view(args[0]));
  headless_driver::Output out;
  auto fakes = headless_driver::Fakes::make();
  // Failures in force from the start: "service/operation/text" entries
  // separated by ";" (the text may be left out).
  if (const char* failures = std::getenv("JORVABEL_HEADLESS_FAIL")) {
    std::string_view rest = failures;
    while (!rest.empty()) {
      auto entry = rest.substr(0, rest.find(';'));
      rest.remove_prefix(std::min(rest.size(), entry.size() + 1));
      auto slash = entry.find('/');
      if (slash == std::string_view::npos) continue;
      auto service = entry.substr(0, slash);
      auto operation = entry.substr(slash + 1);
      auto text_at = operation.find('/');
      std::string text = text_at == std::string_view::npos ? "injected failure" : std::string(operation.substr(text_at + 1));
      operation = operation.substr(0, text_at);
      if (auto problem = headless_driver::switch_failure(fakes, service, operation, text, true)) {
        std::fprintf(stderr, "JORVABEL_HEADLESS_FAIL: %s\n", problem->c_str());
        return 2;
      }
    }
  }
  auto platform = fakes.platform(std::make_shared<headless_driver::OutputEvents>(out));
  if (std::ranges::find(args, std::string("--x11")) != args.end()) headless_driver::use_x11(platform);
  std::unique_ptr<headless_driver::Driver> driver;

  shell::RunHooks hooks;
  hooks.on_ready = [&](runtime::App& app) {
    bool failed = app.states().has<startup::StartupFailure>();
    out.line(failed ? R"({"ready":true,"mode":"startup_failure"})" : R"({"ready":true,"mode":"normal"})");
    driver = std::make_unique<headless_driver::Driver>(out, fakes, app);
    // Input is read only from here on, so no line is handled before setup
    // has returned.
    headless_driver::read_input_lines(app, out, [d = driver.get()](std::string_view line) { d->handle(line); });
  };
  hooks.on_exit = headless_driver::exit_flushed;
  int status = shell::run(std::move(platform), std::move(args), std::move(hooks));
  std::fflush(stdout);
  return status;
}
