#include "headless/driver.h"

#include "commands/reply.h"
#include "platform/xdg_directories.h"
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
  p.directories = std::make_shared<platform::XdgDirectories>(std::string(runtime::identity::kIdentifier));
  install(p);
  return p;
}

const support::json::Value* member(const support::json::Object& line, std::string_view key) {
  const support::json::Value* found = nullptr;
  for (const auto& [name, value] : line)
    if (name == key) found = &value;
  return found;
}

Driver::Driver(Output& out, Fakes fakes, runtime::App& app)
    : out_(out), fakes_(std::move(fakes)), app_(app), table_(commands::build_command_table()) {}

void Driver::handle(std::string_view text) {
  if (text.find_first_not_of(" \t\r") == std::string_view::npos) return;  // blank line
  out_.expect_answer();  // every non-blank line is answered once
  auto parsed = support::json::parse(text);
  if (!parsed || parsed->object() == nullptr) {
    out_.err("null", commands::to_json_text(parsed ? std::string("a line must be one JSON object")
                                                   : "malformed line: " + parsed.error().text()));
    return;
  }
  const auto& line = *parsed->object();
  const auto* id_value = member(line, "id");
  std::string id = id_value ? support::json::write(support::json::to_nlohmann(*id_value)) : "null";
  if (const auto* cmd = member(line, "cmd"); cmd && cmd->string()) return command(std::move(id), line);
  if (const auto* ctl = member(line, "ctl"); ctl && ctl->string()) return control(std::move(id), *ctl->string(), line);
  out_.err(id, commands::to_json_text("a line needs a \"cmd\" or a \"ctl\" text"));
}

void Driver::command(std::string id, const support::json::Object& line) {
  commands::Call call;
  call.name = *member(line, "cmd")->string();
  if (const auto* window = member(line, "window"); window && window->string()) call.window = *window->string();
  if (const auto* args = member(line, "args")) {
    call.args = *args;
  } else {
    call.args.data = support::json::Object{};
  }
  // Calls reach the dispatcher on the main thread, in input order.
  auto posted = app_.post([this, id, call = std::move(call)]() mutable {
    answer_call(app_, table_, out_, id, std::move(call));
  });
  if (!posted) out_.err(id, commands::to_json_text(posted.error().text()));
}

void Driver::control(std::string id, std::string_view verb, const support::json::Object& line) {
  if (!run_control(*this, id, verb, line))
    out_.err(id, commands::to_json_text("unknown control verb " + std::string(verb)));
}

}  // namespace jorvabel::headless_driver
