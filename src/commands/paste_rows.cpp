#include <optional>
#include <string>

#include "clipboard/system/system_clipboard.h"
#include "commands/dispatch.h"
#include "commands/rows.h"
#include "runtime/runtime.h"
#include "state/app_state.h"
#include "workflows/paste_clip/paste_clip.h"

namespace jorvabel::commands {

void add_paste_rows(CommandTable& table) {
  // The paste waits for another application to come to the front: it runs
  // on the blocking pool, under the history runtime's read lock, and reaches
  // the windows only through the main-thread bridge.
  table.add(async_row(
      "paste_clip",
      [](runtime::App& app, std::string window, state::AppState& state, std::string id,
         std::optional<bool> plain_text) {
        auto outcome = runtime::run_blocking(app.runtime(), [&app, &state, &window, &id, plain_text] {
          return state.history_runtime.with_current([&](const state::HistoryEnvironment& env) {
            clipboard::system::SystemClipboard clipboard(app.platform().pasteboard);
            return workflows::paste_clip::paste_clip(app, clipboard, env.history_service, state.paste_controller,
                                                     state.settings_service, window, id, plain_text.value_or(false));
          });
        });
        if (!outcome) return Reply::app_error(outcome.error());
        return reply(*outcome);
      },
      CallingWindow{}, Shared<state::AppState>{}, Arg<std::string>{"id"}, OptArg<bool>{"plainText"}));
}

}  // namespace jorvabel::commands
