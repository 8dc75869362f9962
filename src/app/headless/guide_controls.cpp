// The permission guide and the file manager as the outside world meets
// them: the user closes the guide, and a test reads the drags and reveals.
#include "commands/reply.h"
#include "headless/driver.h"

namespace jorvabel::headless_driver {
namespace {

using support::json::Array;
using support::json::Object;
using support::json::Value;

// The label the guide's window goes by in app_windows. switch_failure takes the same text as a
// service name.
constexpr std::string_view kGuide = "permission-guide";

}  // namespace

// Everything comes from a single snapshot, so the members belong together. Title, size and the
// like are taken from the options in it, visibility, focus and the counts from the snapshot
// itself.
Value guide_window_json(Fakes& fakes) {
  auto guide = fakes.app_windows->snapshot(kGuide);
  if (!guide) return nullptr;
  const auto& options = guide->options;
  return Object{{"url", Value(options.url)},
                {"title", Value(options.title)},
                {"width", options.inner_size.width},
                {"height", options.inner_size.height},
                {"resizable", options.resizable},
                {"always_on_top", options.always_on_top},
                {"appearance", Value(options.appearance)},
                {"visible", guide->visible},
                {"focused", guide->focused},
                {"builds", guide->builds},
                {"shows", guide->shows},
                {"closes", guide->closes}};
}

// Only guide_close goes through the main thread. drags and reveals are read and answered on the
// calling thread, so a test should wait for the answer to its earlier command before it asks for
// them.
bool run_guide_control(Driver& d, const std::string& id, std::string_view verb, const support::json::Object&) {
  if (verb == "guide_close") {
    // The answer is the result of user_close as JSON true or false. If the post is refused, the
    // job does not run and the error below is the only answer.
    auto posted = d.app().post([&d, id] { d.out().ok(id, d.fakes().app_windows->user_close(kGuide) ? "true" : "false"); });
    if (!posted) d.out().err(id, commands::to_json_text(posted.error().text()));
  } else if (verb == "drags") {
    Array list;
    for (const auto& drag : d.fakes().app_windows->drags()) {
      list.emplace_back(Object{{"window", Value(drag.label)},
                               {"path", Value(drag.path.string())},
                               {"x", drag.square.x},
                               {"y", drag.square.y},
                               {"width", drag.square.width},
                               {"height", drag.square.height}});
    }
    d.out().ok(id, support::json::write(list));
  } else if (verb == "reveals") {
    Array list;
    for (const auto& path : d.fakes().file_manager->revealed()) list.emplace_back(Value(path.string()));
    d.out().ok(id, support::json::write(list));
  } else {
    // Nothing has been answered at this point, so the caller can offer the verb to the next
    // handler.
    return false;
  }
  return true;
}

}  // namespace jorvabel::headless_driver
