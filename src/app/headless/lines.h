// The input lines both drivers share (docs/headless.md): reading a line and
// handing a page's call to the router, exactly as a page's web view does.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "bridge/router.h"
#include "headless/output.h"
#include "runtime/app.h"
#include "support/json.h"

namespace jorvabel::headless_driver {

// One input line read as a JSON object, with its "id" as JSON text.
struct Line {
  std::string id;
  support::json::Value value;
  const support::json::Object& object() const { return *value.object(); }
};

// Reads a line that is not blank (and counts it as one to answer). A line
// that is not one JSON object is answered here; a blank line is passed over.
// Both give none.
std::optional<Line> read_line(Output& out, std::string_view text);

// A page's call: {"cmd": NAME, "args": ...} (the line is the bridge message,
// its "id" and "window" beside it) or {"message": TEXT} (the message as a
// page posts it). Routed on the main thread, in input order, and answered
// with the line's id. False, without answering, for a line of neither form.
// After a restart call it returns only once the main thread has run it (the
// exec failed), so no later line is read by the image being replaced.
bool post_page_call(runtime::App& app, bridge::Router& router, Output& out, Line& line);

}  // namespace jorvabel::headless_driver
