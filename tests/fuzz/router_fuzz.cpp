// The page-call router of the program running on the headless platform, on
// any message text from any window: every call is answered exactly once, the
// answer is valid JSON, and a name neither command table holds is refused.
// The first byte picks the calling window, the rest is the message as the
// page posts it.
//
// The program runs as jorvabel-headless runs it (shell::run with the
// in-process fakes, its folders in a fresh temporary home) on a thread of its
// own; each input is posted to it and its answer awaited with a deadline.
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

#include "bridge/plugin_commands.h"
#include "bridge/router.h"
#include "commands/dispatch.h"
#include "commands/reply.h"
#include "fuzz/check.h"
#include "platform/headless/desktop.h"
#include "platform/event_sink.h"
#include "platform/headless/glib_main_loop.h"
#include "platform/common/xdg_directories.h"
#include "runtime/identity.h"
#include "shell/run.h"
#include "support/json.h"
#include "support/log.h"

using namespace jorvabel;

namespace {

constexpr std::array<std::string_view, 7> kWindows{"main", "quick", "preview", "permission-guide", "settings", "",
                                                   "elsewhere"};

// Calls that end the program, replace its image, install a download or wait
// on the network: the run must go on, here and offline.
constexpr std::array<std::string_view, 6> kLeftOut{
    "quit_app",       "plugin:process|restart",    "plugin:updater|check",
    "start_update_download", "install_downloaded_update", "cancel_update_download"};

// Below libFuzzer's own time limit per input (-timeout=10 in run_target.sh).
constexpr auto kAnswerDeadline = std::chrono::seconds(8);

// Events the calls send: each payload must be JSON as well.
class CheckedEvents : public platform::EventSink {
 public:
  error::Result<void> deliver(std::string_view, std::string_view payload_json) override {
    FUZZ_CHECK(support::json::parse(payload_json).has_value());
    return {};
  }
};

struct Program {
  std::thread runner;
  bool stopping = false;
  std::mutex mutex;
  std::condition_variable changed;
  runtime::App* app = nullptr;
  std::unique_ptr<bridge::Router> router;
  commands::CommandTable program_table = commands::build_command_table();
  commands::CommandTable shell_table = bridge::build_plugin_table();
  std::uint64_t answers = 0;
  commands::Reply last;
};

Program* program = nullptr;
std::string* fresh_home = nullptr;

// A fresh home with the XDG folders in it, for this process only.
void use_fresh_home() {
  char home[] = "/tmp/jorvabel-router-fuzz-XXXXXX";
  if (::mkdtemp(home) == nullptr) std::abort();
  fresh_home = new std::string(home);
  ::setenv("HOME", home, 1);
  for (const char* name : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME"}) ::unsetenv(name);
  std::string runtime_dir = std::string(home) + "/run";
  if (::mkdir(runtime_dir.c_str(), 0700) != 0) std::abort();
  ::setenv("XDG_RUNTIME_DIR", runtime_dir.c_str(), 1);
}

void start_program() {
  program = new Program();
  program->runner = std::thread([] {
    auto loop = std::make_shared<platform::headless::GlibMainLoop>();
    platform::headless::HeadlessDesktop desktop;
    platform::Platform p;
    p.main_loop = loop;
    p.events = std::make_shared<CheckedEvents>();
    p.directories = std::make_shared<platform::common::XdgDirectories>(std::string(runtime::identity::kIdentifier));
    desktop.install(p);
    shell::RunHooks hooks;
    hooks.on_ready = [](runtime::App& app) {
      // Nothing to read in the commands' log lines here; they only slow the run.
      support::log::set_sinks({});
      std::lock_guard lock(program->mutex);
      program->router = std::make_unique<bridge::Router>();
      program->router->ready(app);
      program->app = &app;
      program->changed.notify_all();
    };
    int status = shell::run(std::move(p), {"jorvabel"}, std::move(hooks));
    std::lock_guard lock(program->mutex);
    if (program->stopping) return;
    std::fprintf(stderr, "the program ended during the run (status %d)\n", status);
    std::abort();
  });
  std::unique_lock lock(program->mutex);
  if (!program->changed.wait_for(lock, std::chrono::seconds(60), [] { return program->app != nullptr; })) {
    std::fprintf(stderr, "the program was not ready within 60 s\n");
    std::abort();
  }
}

// At the end of the run: the program's loop ends and its thread is joined
// before the process's own objects go.
void stop_program() {
  {
    std::lock_guard lock(program->mutex);
    program->stopping = true;
  }
  program->app->exit(0);
  program->runner.join();
  std::error_code ignored;
  std::filesystem::remove_all(*fresh_home, ignored);
}

// Whether the message names a call left out of the run, in any member.
bool left_out(std::string_view text) {
  auto parsed = support::json::parse(text);
  const auto* object = parsed ? parsed->object() : nullptr;
  if (object == nullptr) return false;
  for (const auto& [key, value] : *object) {
    if (key != "cmd" || value.string() == nullptr) continue;
    for (auto name : kLeftOut)
      if (*value.string() == name) return true;
  }
  return false;
}

// The call's name when the message is an object with exactly one text "cmd".
std::optional<std::string> called_name(std::string_view text) {
  auto parsed = support::json::parse(text);
  const auto* object = parsed ? parsed->object() : nullptr;
  if (object == nullptr) return std::nullopt;
  std::optional<std::string> name;
  for (const auto& [key, value] : *object) {
    if (key != "cmd") continue;
    if (name || value.string() == nullptr) return std::nullopt;
    name = *value.string();
  }
  return name;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  use_fresh_home();
  start_program();
  std::atexit(stop_program);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::string window(kWindows[data[0] % kWindows.size()]);
  const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
  if (left_out(text)) return 0;

  std::unique_lock lock(program->mutex);
  const std::uint64_t before = program->answers;
  auto posted = program->app->post([window, text] {
    program->router->message(window, text, [](commands::Reply reply) {
      std::lock_guard lock(program->mutex);
      ++program->answers;
      program->last = std::move(reply);
      program->changed.notify_all();
    });
  });
  FUZZ_CHECK(posted.has_value());
  const bool answered =
      program->changed.wait_for(lock, kAnswerDeadline, [before] { return program->answers > before; });
  FUZZ_CHECK(answered);
  // A second answer to this call, or a late one to an earlier call, shows
  // here or at the next input.
  FUZZ_CHECK(program->answers == before + 1);

  const commands::Reply reply = program->last;
  lock.unlock();
  FUZZ_CHECK(support::json::parse(reply.json).has_value());
  if (auto name = called_name(text);
      name && program->program_table.find(*name) == nullptr && program->shell_table.find(*name) == nullptr) {
    FUZZ_CHECK(!reply.ok);
  }
  return 0;
}
