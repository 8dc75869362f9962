/*
 * Builds the fakes and the platform made from them, then routes each input line: a page call is
 * tried first, then a "ctl" verb, and a line that is neither gets an error. The constructor
 * readies the router with the app before a line can be handled.
 */
#include "headless/driver.h"

#include "commands/reply.h"
#include "platform/common/xdg_directories.h"
#include "runtime/identity.h"

namespace jorvabel::headless_driver {

Fakes Fakes::make() {
  Fakes f;
  f.main_loop = std::make_shared<platform::headless::GlibMainLoop>();
  return f;
}

platform::Platform Fakes::platform(std::shared_ptr<platform::EventSink> events) const {
  platform::Platform p;
  p.main_loop = main_loop;
  p.events = std::move(events);
  p.directories = std::make_shared<platform::common::XdgDirectories>(std::string(runtime::identity::kIdentifier));
  install(p);
  return p;
}

Driver::Driver(Output& out, Fakes fakes, runtime::App& app) : out_(out), fakes_(std::move(fakes)), app_(app) {
  router_.ready(app);
}

void Driver::handle(std::string_view text) {
  auto line = read_line(out_, text);
  if (!line) return;
  if (post_page_call(app_, router_, out_, *line)) return;
  if (const auto* ctl = member(line->object(), "ctl"); ctl && ctl->string())
    return control(line->id, *ctl->string(), line->object());
  out_.err(line->id, commands::to_json_text("a line needs a \"cmd\" or a \"ctl\" text"));
}

void Driver::control(std::string id, std::string_view verb, const support::json::Object& line) {
  // The && stops at the first handler that knows the verb, so the others do not see it.
  // run_control passes unknown verbs on to the preview handler, so this error means that all three
  // declined.
  if (!run_guide_control(*this, id, verb, line) && !run_control(*this, id, verb, line))
    out_.err(id, commands::to_json_text("unknown control verb " + std::string(verb)));
}

}  // namespace jorvabel::headless_driver
