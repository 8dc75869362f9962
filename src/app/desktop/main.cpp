// jorvabel: the program on the Linux desktop (X11, GTK 3, WebKitGTK 4.1).
// Options: --autostart (started at login: the panel stays hidden),
// --control-stdin (driven by JSON lines, see desktop/control.h),
// --automation (the web views accept a WebDriver session; tests only).
#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <iostream>
#include <memory>
#include <thread>

#include "assets/builtin_icons.h"
#include "bridge/router.h"
#include "config/frontend_assets.h"
#include "config/test_hooks.h"
#include "desktop/control.h"
#include "desktop/page_shell.h"
#include "platform/common/xdg_directories.h"
#include "platform/glib/main_loop.h"
#include "platform/linux/desktop.h"
#include "platform/linux/inherited_children.h"
#include "platform/linux/page_events.h"
#include "platform/linux/toolkit_start.h"
#include "platform/linux/web_renderer.h"
#include "runtime/identity.h"
#include "runtime/executable_path.h"
#include "shell/run.h"

using namespace jorvabel;

namespace {

bool has_flag(const std::vector<std::string>& args, std::string_view flag) {
  return std::find(args.begin() + 1, args.end(), flag) != args.end();
}

// Events go to every page and, when driven by control lines, to the output too.
class TeeEvents final : public platform::EventSink {
 public:
  TeeEvents(std::shared_ptr<platform::EventSink> pages, headless_driver::Output* out)
      : pages_(std::move(pages)), out_(out) {}
  error::Result<void> deliver(std::string_view name, std::string_view payload_json) override {
    if (out_) (void)headless_driver::OutputEvents(*out_).deliver(name, payload_json);
    return pages_->deliver(name, payload_json);
  }

 private:
  std::shared_ptr<platform::EventSink> pages_;
  headless_driver::Output* out_;
};

}  // namespace

int main(int argc, char** argv) {
  // Xlib must be made thread-safe before anything opens a display.
  platform::linux_desktop::init_threads();
  std::vector<std::string> args(argv, argv + argc);
  runtime::capture_executable_path(args.empty() ? std::string_view() : std::string_view(args[0]));
  // After a restart, the previous image's web processes finish (and store
  // the pages' localStorage) before this image starts its own.
  (void)platform::linux_desktop::wait_for_inherited_children(std::chrono::seconds(5));
  if (!platform::linux_desktop::init_gtk(argc, argv)) {
    std::fprintf(stderr, "jorvabel needs a graphical display: DISPLAY is not set or cannot be opened\n");
    return 1;
  }
  platform::linux_desktop::choose_web_renderer();
  bool controlled = has_flag(args, "--control-stdin");

  auto loop = std::make_shared<platform::glib::GlibMainLoop>();
  auto directories = std::make_shared<platform::common::XdgDirectories>(std::string(runtime::identity::kIdentifier));
  const auto& test_hooks = config::test_hooks();  // empty unless a test build
  static config::FrontendAssets assets(config::embedded_frontend(), test_hooks.feed_origin);

  platform::linux_desktop::DesktopOptions options;
  options.identifier = std::string(runtime::identity::kIdentifier);
  options.product_name = std::string(runtime::identity::kProductName);
  options.executable = runtime::executable_path() ? runtime::executable_path()->string() : std::string();
  auto data_dir = directories->data_dir();
  auto cache_dir = directories->cache_dir();
  if (!data_dir || !cache_dir) {
    std::fprintf(stderr, "jorvabel: %s\n", (!data_dir ? data_dir.error() : cache_dir.error()).text().c_str());
    return 1;
  }
  options.data_dir = *data_dir / "webview";
  options.cache_dir = *cache_dir / "webview";
  options.automation = has_flag(args, "--automation");
  options.feed_origin = test_hooks.feed_origin;
  if (int seconds = 0; !test_hooks.panels_quiet.empty()) {
    const char* end = test_hooks.panels_quiet.data() + test_hooks.panels_quiet.size();
    auto [last, failed] = std::from_chars(test_hooks.panels_quiet.data(), end, seconds);
    if (failed == std::errc() && last == end && seconds > 0) options.panels_quiet = std::chrono::seconds(seconds);
  }
  auto icon = assets::app_icon_png();
  options.app_icon_png.assign(icon.begin(), icon.end());

  headless_driver::Output out;
  // The web views hand every bridge message to the router, which waits
  // for setup to return before it runs any.
  bridge::Router router;
  struct Messages final : platform::linux_desktop::PageMessages {
    bridge::Router& router;
    explicit Messages(bridge::Router& r) : router(r) {}
    void message(const std::string& window, std::string text, Reply reply) override {
      router.message(window, text, [reply = std::move(reply)](commands::Reply answer) {
        reply(answer.ok, std::move(answer.json));
      });
    }
  } messages(router);
  auto desktop = std::make_unique<platform::linux_desktop::LinuxDesktop>(options, assets, messages, loop);

  platform::Platform platform;
  platform.main_loop = loop;
  platform.directories = directories;
  platform.events = std::make_shared<TeeEvents>(
      std::make_shared<platform::linux_desktop::PageEvents>(desktop->windows), controlled ? &out : nullptr);
  desktop->install(platform);
  platform.page_shell = std::make_shared<desktop_app::DesktopPageShell>(desktop->windows);

  std::unique_ptr<desktop_app::ControlDriver> driver;
  shell::RunHooks hooks;
  hooks.on_ready = [&](runtime::App& app) {
    router.ready(app);
    if (!controlled) return;
    out.line(R"({"ready":true})");
    driver = std::make_unique<desktop_app::ControlDriver>(out, *desktop, app, router);
    headless_driver::read_input_lines(app, out, [d = driver.get()](std::string_view line) { d->handle(line); });
  };
  hooks.on_exit = headless_driver::exit_flushed;
  return shell::run(std::move(platform), std::move(args), std::move(hooks));
}
