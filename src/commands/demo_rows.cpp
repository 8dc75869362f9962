/*
 * Registers the demo-mode commands as sync rows, each passing the shared states to its command
 * function and turning the result into a reply through mode_reply. Because they are sync, a switch
 * runs on the calling thread and the page is answered only once it is complete or has failed.
 */
#include "commands/demo/demo_commands.h"
#include "commands/dispatch.h"
#include "commands/rows.h"
#include "state/app_state.h"
#include "window/panel_states.h"

namespace jorvabel::commands {
namespace {

// Success answers a JSON string, so Demo reaches the page as demo in double quotes.
Reply mode_reply(const error::Result<demo::RuntimeMode>& mode) {
  if (!mode) return Reply::app_error(mode.error());
  return Reply::value(to_json_text(demo::to_text(*mode)));
}

}  // namespace

void add_demo_rows(CommandTable& table) {
  table.add(sync_row(
      "enter_demo_mode",
      [](runtime::App& app, state::AppState& state, window::PreviewState& preview) {
        return mode_reply(demo::enter_demo_mode(app, state, preview));
      },
      Shared<state::AppState>{}, Shared<window::PreviewState>{"previewState"}));

  table.add(sync_row(
      "exit_demo_mode",
      [](runtime::App& app, state::AppState& state, window::PreviewState& preview) {
        return mode_reply(demo::exit_demo_mode(app, state, preview));
      },
      Shared<state::AppState>{}, Shared<window::PreviewState>{"previewState"}));

  // The page asks at every start and whenever the main panel is shown.
  table.add(sync_row(
      "get_runtime_mode",
      [](runtime::App&, state::AppState& state) { return mode_reply(demo::get_runtime_mode(state)); },
      Shared<state::AppState>{}));
}

}  // namespace jorvabel::commands
