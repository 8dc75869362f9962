// The rows of the clip actions, the asset commands and the preview commands.
#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "assets/preview_resource.h"
#include "commands/dispatch.h"
#include "commands/preview/preview.h"
#include "commands/rows.h"
#include "preview/guide_examples.h"
#include "runtime/runtime.h"
#include "state/app_state.h"
#include "window/panel_states.h"
#include "workflows/clip_actions/delete_and_clear.h"

namespace jorvabel::commands {

// The guide's example kinds as the page sends them, in enumerator order.
constexpr std::array<std::string_view, 3> kGuideExampleTexts = {"image", "link", "text"};

// Has to be declared before add_preview_rows, where the Arg for the example instantiates it.
template <>
struct ArgReader<::jorvabel::preview::GuideExample> {
  static std::expected<::jorvabel::preview::GuideExample, support::json::Error> read(const support::json::Value& v) {
    // The position in kGuideExampleTexts picks the enumerator: "link" is at index 1 and reads as
    // the enumerator with value 1. Reordering the texts or the enum alone would map a text to a
    // different example.
    return support::json::read_enum_text<::jorvabel::preview::GuideExample>(v, kGuideExampleTexts,
                                                                           "enum GuideExample");
  }
};

namespace {

using assets::PreviewResource;
using state::AppState;
using state::HistoryEnvironment;

// Runs an asset operation on the blocking pool against the environment in
// force. The job owns a copy of the runtime handle (copies share the one
// lock and state) and its arguments, nothing borrowed from the call.
template <class Op>
Reply asset_reply(runtime::App& app, const AppState& state, Op op) {
  // The operation is moved into the job, so whatever it needs must be captured by value; the
  // getters below copy id and index for this reason.
  auto job = [runtime = state.history_runtime, op = std::move(op)]() {
    // The environment is looked up when the job runs on the pool, not when it is queued, and env
    // is used only within this callback. The operation's result is returned out of it by value.
    return runtime.with_current([&](const HistoryEnvironment& env) { return op(env.asset_service); });
  };
  auto joined = runtime::run_blocking(app.runtime(), std::move(job));
  // There are two layers of outcome: the outer one tells whether the job itself could be run, the
  // inner one, handled by reply, is the asset operation's own result. Both errors end up as an
  // AppError answer with its log line.
  if (!joined) return Reply::app_error(joined.error());
  return reply(*joined);
}

}  // namespace

// The asset getters are async rows whose work goes to the blocking pool through asset_reply. The
// other rows are sync: their bodies run on the main thread, and the call is not answered until
// they return.
void add_preview_rows(CommandTable& table) {
  table.add(sync_row(
      "delete_clip",
      [](runtime::App& app, AppState& state, std::string id) {
        // with_current returns before reply is entered, so the JSON text is built, or the error
        // logged, after the environment has been let go.
        return reply(state.history_runtime.with_current([&](const HistoryEnvironment& env) {
          // The preview service is passed along with the history service, both taken from the same
          // environment, so the workflow acts on one consistent pair.
          return workflows::clip_actions::delete_clip(*app.platform().directories, env.history_service,
                                                      env.preview_service, id);
        }));
      },
      Shared<AppState>{}, Arg<std::string>{"id"}));

  table.add(sync_row(
      "set_clip_favorite",
      [](runtime::App&, AppState& state, std::string id, bool favorite) {
        // favorite is the wanted state and not a toggle, so repeating the call asks for the same
        // state again. It is a required argument: leaving it out is rejected instead of being read
        // as false.
        return reply(state.history_runtime.with_current(
            [&](const HistoryEnvironment& env) { return env.history_service.set_favorite(id, favorite); }));
      },
      Shared<AppState>{}, Arg<std::string>{"id"}, Arg<bool>{"favorite"}));

  table.add(sync_row(
      "clear_history",
      [](runtime::App& app, AppState& state) {
        // Takes no argument from the page, so the whole request is the command name; the scope is
        // the environment in force at the time of the call.
        return reply(state.history_runtime.with_current([&](const HistoryEnvironment& env) {
          return workflows::clip_actions::clear_history(*app.platform().directories, *app.platform().files, env.history_service,
                                                        env.preview_service);
        }));
      },
      Shared<AppState>{}));

  table.add(async_row(
      "get_clip_asset",
      [](runtime::App& app, AppState& state, std::string id) {
        return asset_reply(app, state, [id](const assets::AssetService& s) { return s.asset(id); });
      },
      Shared<AppState>{}, Arg<std::string>{"id"}));

  table.add(async_row(
      "get_clip_file_asset",
      [](runtime::App& app, AppState& state, std::string id, std::uint64_t index) {
        // The index is required here, unlike in preview_clip, where a missing one means 0. It is
        // read as an unsigned 64-bit number before the job is queued.
        return asset_reply(app, state, [id, index](const assets::AssetService& s) { return s.file_asset(id, index); });
      },
      Shared<AppState>{}, Arg<std::string>{"id"}, Arg<std::uint64_t>{"index"}));

  table.add(async_row(
      "get_clip_thumbnail",
      [](runtime::App& app, AppState& state, std::string id) {
        return asset_reply(app, state, [id](const assets::AssetService& s) { return s.thumbnail(id); });
      },
      Shared<AppState>{}, Arg<std::string>{"id"}));

  table.add(async_row(
      "get_source_app_icon",
      [](runtime::App& app, AppState& state, std::string id) {
        return asset_reply(app, state, [id](const assets::AssetService& s) { return s.source_app_icon(id); });
      },
      Shared<AppState>{}, Arg<std::string>{"id"}));

  table.add(sync_row(
      "preview_clip",
      [](runtime::App& app, AppState& state, window::PreviewState& preview_state, std::string id,
         std::optional<std::uint64_t> index) {
        // The optional index is handed on unresolved, because preview_clip applies the default of
        // 0 for both its log line and the workflow.
        return reply(preview::preview_clip(app.platform(), state, preview_state, id, index));
      },
      Shared<AppState>{}, Shared<window::PreviewState>{"previewState"}, Arg<std::string>{"id"},
      OptArg<std::uint64_t>{"index"}));

  table.add(sync_row(
      "open_clip_link",
      [](runtime::App& app, AppState& state, std::string id, std::optional<bool> origin_only) {
        return reply(state.history_runtime.with_current([&](const HistoryEnvironment& env) {
          // A missing or null originOnly is passed as false. The opener comes from the platform,
          // while the clip is looked up by id through the environment's preview service.
          return env.preview_service.open_link(*app.platform().opener, id, origin_only.value_or(false));
        }));
      },
      Shared<AppState>{}, Arg<std::string>{"id"}, OptArg<bool>{"originOnly"}));

  table.add(sync_row(
      "preview_onboarding_example",
      [](runtime::App& app, AppState& state, window::PreviewState& preview_state, ::jorvabel::preview::GuideExample example,
         bool open) {
        // open has no default, so a call without it is rejected before any preview is closed. The
        // example is likewise read first, and an unknown text never reaches the body.
        return reply(preview::preview_onboarding_example(app.platform(), state, preview_state, example, open));
      },
      Shared<AppState>{}, Shared<window::PreviewState>{"previewState"}, Arg<::jorvabel::preview::GuideExample>{"example"},
      Arg<bool>{"open"}));
}

}  // namespace jorvabel::commands
