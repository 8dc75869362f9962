// The line protocol of jorvabel-headless (docs/headless.md): command calls
// go to the dispatcher on the main thread, control lines act on the fakes
// as the outside world would.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "bridge/router.h"
#include "headless/lines.h"
#include "headless/output.h"
#include "platform/headless/desktop.h"
#include "platform/headless/glib_main_loop.h"
#include "runtime/app.h"
#include "support/json.h"

namespace jorvabel::headless_driver {

// The fakes behind the Platform, kept typed for the control lines.
struct Fakes : platform::headless::HeadlessDesktop {
  std::shared_ptr<platform::headless::GlibMainLoop> main_loop;

  // Every fake, made on the calling (main) thread.
  static Fakes make();
  platform::Platform platform(std::shared_ptr<platform::EventSink> events) const;
};

class Driver {
 public:
  Driver(Output& out, Fakes fakes, runtime::App& app);

  // Handles one input line; called on the reader thread, in input order.
  void handle(std::string_view line);

  Output& out() { return out_; }
  Fakes& fakes() { return fakes_; }
  runtime::App& app() { return app_; }

 private:
  void control(std::string id, std::string_view verb, const support::json::Object& line);

  Output& out_;
  Fakes fakes_;
  runtime::App& app_;
  bridge::Router router_;
};

// ---- pieces shared by the control verbs (controls.cpp) ----

// The member `key` of `line`, or null (the last of repeated keys).
inline const support::json::Value* member(const support::json::Object& line, std::string_view key) {
  return support::json::last_member(line, key);
}

// Switches the failure of one fake operation on or off ("fail"/"unfail",
// and JORVABEL_HEADLESS_FAIL at start). Answers the problem for an unknown
// service or operation.
std::optional<std::string> switch_failure(Fakes& fakes, std::string_view service, std::string_view operation,
                                          const std::string& text, bool on);

// Runs one control verb. Answers through `driver.out()` with `id`, now or
// later; false for a verb it does not know.
bool run_control(Driver& driver, const std::string& id, std::string_view verb, const support::json::Object& line);

// The preview window's verbs and the store's parameter limit
// (preview_controls.cpp); false for a verb it does not know.
bool run_preview_control(Driver& driver, const std::string& id, std::string_view verb,
                         const support::json::Object& line);

// The permission guide's verbs (guide_controls.cpp): guide_close, drags,
// reveals; false for a verb it does not know.
bool run_guide_control(Driver& driver, const std::string& id, std::string_view verb,
                       const support::json::Object& line);
// windows."permission-guide" of `inspect`: null while there is none.
support::json::Value guide_window_json(Fakes& fakes);

}  // namespace jorvabel::headless_driver
