// Demo mode: entering swaps a freshly seeded demo history into the runtime's
// demo slot, leaving empties it; the settings are never swapped. Building
// happens before the runtime's write lock is taken; closing the preview,
// clearing the old demo's files and the swap happen under it, and the two
// events go out after it is released.
#pragma once

#include <string_view>

#include "error/app_error.h"
#include "runtime/app.h"
#include "state/app_state.h"
#include "window/panel_states.h"

namespace jorvabel::commands::demo {

enum class RuntimeMode { Real, Demo };

// "real" or "demo".
std::string_view to_text(RuntimeMode mode);

// A failure after the new history was built throws it away (its preview
// cache and directory removed) and leaves the history in force as it was.
error::Result<RuntimeMode> enter_demo_mode(runtime::App& app, state::AppState& state, window::PreviewState& preview);
// A failure leaves demo mode on with its data intact.
error::Result<RuntimeMode> exit_demo_mode(runtime::App& app, state::AppState& state, window::PreviewState& preview);
error::Result<RuntimeMode> get_runtime_mode(state::AppState& state);

// "runtime_mode_changed" with the mode, then "history_changed"
// {"latest_id":null}; failures to send are ignored.
void notify(runtime::App& app, RuntimeMode mode);

}  // namespace jorvabel::commands::demo
